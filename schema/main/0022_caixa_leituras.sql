-- What a cashier opening's conference records: the totalizer readings of
-- each nozzle, and the cash counted per payment form.

CREATE TABLE CAIXA_BICOS (
  DATA DATE NOT NULL,
  ID_CAIXA INTEGER NOT NULL,
  NRBICO INTEGER NOT NULL,
  NRTANQUE INTEGER,
  NRBOMBA INTEGER,
  EI DOUBLE PRECISION,           -- opening totalizer (litres)
  EF DOUBLE PRECISION,           -- closing totalizer, keyed in by the user
  VENDAS DOUBLE PRECISION,       -- litres of the opening's fuellings, calibrations excluded
  VENDASVALOR DOUBLE PRECISION,
  PERDAS DOUBLE PRECISION,
  AFERICAO DOUBLE PRECISION,     -- litres of the calibration fuellings
  PRECO DOUBLE PRECISION,
  ID_CONTRIBUINTE INTEGER,
  PRIMARY KEY (NRBICO, DATA, ID_CAIXA)
);

CREATE INDEX IX_CAIXA_BICOS_CAIXA ON CAIXA_BICOS (ID_CAIXA);

CREATE TABLE CAIXAFISICO (
  DATA TIMESTAMP,
  ID_CAIXA INTEGER NOT NULL,
  INDICE VARCHAR(10) NOT NULL,   -- payment form position, or "B" + card brand id
  DESCRICAO VARCHAR(50),
  VALOR DOUBLE PRECISION,        -- counted
  VALOR_CALC DOUBLE PRECISION,   -- what the sales give
  PRIMARY KEY (ID_CAIXA, INDICE)
);
