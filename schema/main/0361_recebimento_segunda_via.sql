-- The share of the receipt's discount that each settled title took, so that
-- the second copy of a receipt prints the discount the first copy printed.
ALTER TABLE TNOTADUPLICATA_REC ADD COLUMN DESCONTO NUMERIC(18,4);
