-- The reference data loaded into the database: one row per official code
-- table (NCM, CEST, CFOP, ANP) with the date of the source it came from, and
-- one row for the first registry rows (units, payment forms, card brands).
-- The program compares these versions with the data it ships when it opens
-- the database.
CREATE TABLE DADOS_REFERENCIA (
  DADOS VARCHAR(20) NOT NULL PRIMARY KEY,
  VERSAO VARCHAR(20) NOT NULL,
  CODIGOS INTEGER,
  CARREGADO_EM TIMESTAMP
);

-- Official NCM texts run to some 1,500 characters and CEST texts past 600.
-- SQLite keeps the declared size as the field size, so its tables are rebuilt.
CREATE TABLE COD_NCM_LARGA (NCM VARCHAR(10) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(2000));  --@sqlite
INSERT INTO COD_NCM_LARGA (NCM, DESCRICAO) SELECT NCM, DESCRICAO FROM COD_NCM;               --@sqlite
DROP TABLE COD_NCM;                                                                         --@sqlite
ALTER TABLE COD_NCM_LARGA RENAME TO COD_NCM;                                                --@sqlite
ALTER TABLE COD_NCM ALTER COLUMN DESCRICAO TYPE VARCHAR(2000);                              --@postgresql

CREATE TABLE COD_CEST_LARGA (CEST VARCHAR(10) NOT NULL, NCM VARCHAR(10) NOT NULL, DESCRICAO VARCHAR(2000), PRIMARY KEY (CEST, NCM));  --@sqlite
INSERT INTO COD_CEST_LARGA (CEST, NCM, DESCRICAO) SELECT CEST, NCM, DESCRICAO FROM COD_CEST;                                          --@sqlite
DROP TABLE COD_CEST;                                                                                                                  --@sqlite
ALTER TABLE COD_CEST_LARGA RENAME TO COD_CEST;                                                                                        --@sqlite
ALTER TABLE COD_CEST ALTER COLUMN DESCRICAO TYPE VARCHAR(2000);                                                                       --@postgresql
