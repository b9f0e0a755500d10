-- The correction letters (CC-e) of the notes, with their processing state
-- and the event sequence each accepted letter was registered under.
CREATE TABLE TNOTACCE (
  HANDLE INTEGER NOT NULL PRIMARY KEY,
  TNOTA INTEGER NOT NULL,
  OBS VARCHAR(500),
  DATA TIMESTAMP,
  FLAG_ENVIAR VARCHAR(1),
  FLAG_RETORNO VARCHAR(1),   -- "P" accepted, "E" failed, null pending
  MSG_RETORNO TEXT,
  PROTOCOLO VARCHAR(30),
  NSEQEVENTO INTEGER
);
CREATE INDEX IX_TNOTACCE_NOTA ON TNOTACCE (TNOTA);
INSERT INTO NUMERADOR (TABELA, SEQUENCIAL) VALUES ('TNOTACCE', 0);
