-- Whether an imported purchase note has put its goods into stock (its items
-- into the products' and variants' shop stock, its tank rows' litres into
-- the tanks): "S" once it has, so that replacing or deleting the note takes
-- back exactly that, and a note imported before stays as it was.
ALTER TABLE TNOTA ADD COLUMN ESTOQUE_ENTRADA VARCHAR(1);
