-- The label list of the label screen: one row per product, or per variant
-- of a product sold in variants (ID_GRADE empty for a product without), shared
-- by every station of the database.
CREATE TABLE ETIQUETAS (
  ID_PRODUTO INTEGER NOT NULL,
  ID_GRADE VARCHAR(20) NOT NULL DEFAULT '',
  DESCRICAO VARCHAR(100),
  VALOR DOUBLE PRECISION,
  REFERENCIA VARCHAR(100),
  EAN VARCHAR(30),
  ID_CONTRIBUINTE INTEGER,
  PRIMARY KEY (ID_PRODUTO, ID_GRADE)
);
