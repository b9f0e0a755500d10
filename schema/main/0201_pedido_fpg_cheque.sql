-- The cheque data of a cheque tender of a closed order, one row per tender
-- line of QX_PEDIDO_FPG (made by a later step than the order tables).
CREATE TABLE QX_PEDIDO_FPG_CHEQUE (
  ID INTEGER NOT NULL,
  TIPO_PEDIDO VARCHAR(1) NOT NULL,
  ITEM INTEGER NOT NULL,
  BANCO VARCHAR(10),
  AGENCIA VARCHAR(20),
  CONTA VARCHAR(30),
  CHEQUE VARCHAR(30),
  DATA_CHEQUE DATE,
  PRIMARY KEY (ID, TIPO_PEDIDO, ITEM)
);
