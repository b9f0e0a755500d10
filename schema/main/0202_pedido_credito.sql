-- The credit notes a closing used: what it took from each note, so that
-- cancelling or reopening the order gives the balance back.
CREATE TABLE QX_PEDIDO_CREDITO (
  ID INTEGER NOT NULL,
  TIPO_PEDIDO VARCHAR(1) NOT NULL,
  ID_NOTA INTEGER NOT NULL,
  VALOR NUMERIC(18,4),
  PRIMARY KEY (ID, TIPO_PEDIDO, ID_NOTA)
);
