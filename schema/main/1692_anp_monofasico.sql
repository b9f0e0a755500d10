-- The single-phase fuel table as the official copy ships it and the
-- accountant keeps it: the unit the amount per unit is of, the day that
-- amount applies from and the agreement that sets it.
ALTER TABLE COD_ANP_MONO ADD COLUMN UNIDADE VARCHAR(6);
ALTER TABLE COD_ANP_MONO ADD COLUMN VIGENCIA_INICIO DATE;
ALTER TABLE COD_ANP_MONO ADD COLUMN NORMA VARCHAR(200);
