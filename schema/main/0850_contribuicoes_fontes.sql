-- What the EFD-Contribuições generation reads besides the notes: the natures
-- of operation of the products and the fiscal printers' daily reductions
-- (the coupons' company, protocols, printer, unit and rate come from 0800).
-- The two tables are shared with other tax files, hence IF NOT EXISTS.
CREATE TABLE IF NOT EXISTS NATUREZA (
  CODIGO INTEGER NOT NULL PRIMARY KEY,
  DESCRICAO VARCHAR(100)
);

CREATE TABLE IF NOT EXISTS CF_RZ (
  SERIAL VARCHAR(60) NOT NULL,
  DATA_MOVIMENTO DATE NOT NULL,
  CRO VARCHAR(10),
  CRZ INTEGER,
  COO_INICIAL INTEGER,
  COO_FINAL INTEGER,
  GT_INICIAL NUMERIC(18,4),
  GT_FINAL NUMERIC(18,4),
  VENDABRUTA NUMERIC(18,4),
  PRIMARY KEY (SERIAL, DATA_MOVIMENTO)
);
