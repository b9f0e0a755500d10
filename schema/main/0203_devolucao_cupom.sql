-- Returns of NFC-e lines: what was taken back of each line of a front-end
-- coupon, beside the line (the coupon tables are the front end's own).
CREATE TABLE CF_CUPOM_ITEM_DEV (
  COO INTEGER NOT NULL,
  SERIAL VARCHAR(60) NOT NULL,
  ITEM INTEGER NOT NULL,
  DATA_DEVOLUCAO TIMESTAMP,
  ID_USUARIO_DEV INTEGER,
  QTD_DEVOLUCAO DOUBLE PRECISION,
  VALOR_DEVOLUCAO NUMERIC(18,4),
  ESTOQUE_I DOUBLE PRECISION,
  PRIMARY KEY (COO, SERIAL, ITEM)
);
