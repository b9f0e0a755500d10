-- The tank's short description ("DESC. RES."), kept with its registration.
ALTER TABLE TANQUES ADD COLUMN DESC_RES VARCHAR(30);
