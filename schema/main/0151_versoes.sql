-- The installed versions of the program and of the IBPT table, one row per
-- program and station (APP "TABELAIBPT" for the table).

CREATE TABLE VERSOES (
  APP VARCHAR(100) NOT NULL,
  ESTACAO VARCHAR(100) NOT NULL,
  VERSAO VARCHAR(30) NOT NULL,
  DATA_VERSAO DATE,
  DATA_ATUALIZACAO DATE,
  PRIMARY KEY (APP, ESTACAO)
);
