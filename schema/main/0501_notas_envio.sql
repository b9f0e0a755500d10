-- The signed note as it went to the tax authority, kept while its answer is
-- not known, so that the note is resolved by a protocol query and never sent
-- again under the same number; and whether the note's stock has been moved.
ALTER TABLE TNOTA ADD COLUMN XML_ENVIADO TEXT;
ALTER TABLE TNOTA ADD COLUMN ESTOQUE_BAIXADO VARCHAR(1);  -- "S" once the stock of an authorised note was lowered
