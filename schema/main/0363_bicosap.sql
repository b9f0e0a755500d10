-- The nozzle position list read by the pump-concentrator integration: one
-- row per registered nozzle, rebuilt on request; the status, price and
-- litres are the integration's to fill.
CREATE TABLE BICOSAP (
  NRTANQUE VARCHAR(3),
  NRBICO VARCHAR(3),
  STATUS VARCHAR(20),
  PRECO_LITRO NUMERIC(18,4),
  LITRAGEM DOUBLE PRECISION,
  CODIGO INTEGER,
  NOME VARCHAR(75),
  NRBICO_CONCENTRADOR VARCHAR(2),
  POSICAO_ST_CONCENTRADOR INTEGER,
  NRBOMBA VARCHAR(3),
  TABELA_PRECO VARCHAR(30),
  ID_CONTRIBUINTE INTEGER
);
