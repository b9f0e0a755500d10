-- The gallonage costing: the litres of each day's pump sales of a tank and
-- price allocated to the purchase batches (TNOTATANQUE) that filled it,
-- first in, first out; one row per sales sum and batch.
CREATE TABLE TANQUES_GALONAGEM (
  DATA DATE NOT NULL,
  NRTANQUE VARCHAR(3) NOT NULL,
  ID INTEGER,
  DESCRICAO VARCHAR(500),
  LITROS NUMERIC(18,4),
  PRECO_UNITARIO NUMERIC(18,4),
  TOTAL NUMERIC(18,4),
  CUSTO NUMERIC(18,4),
  NUMERONF VARCHAR(50),
  TNOTA INTEGER
);

CREATE INDEX IX_TANQUES_GALONAGEM_SOMA ON TANQUES_GALONAGEM (DATA, NRTANQUE, PRECO_UNITARIO);
