-- PostgreSQL reads a name's first three characters and then the rest of the
-- text typed from the same index, in name order, without going to the
-- table's rows: a text that begins many names lists its first screenful as
-- soon as it has read it, instead of reading and sorting every name that
-- begins with its first three characters.
-- Lines ending in --@postgresql are read by PostgreSQL only.

DROP INDEX IX_PRODUTOS_PESQUISA_INICIO3;                                                   --@postgresql
CREATE INDEX IX_PRODUTOS_PESQUISA_INICIO3 ON PRODUTOS_PESQUISA                             --@postgresql
  ((SUBSTR(NOME_MAIUSCULO, 1, 3)), NOME, ID_PRODUTO, ID_GRADE) INCLUDE (NOME_MAIUSCULO);   --@postgresql

-- The bar codes and references that contain the digits keyed, found through
-- trigram indexes (where the database has pg_trgm), as SQLite finds them
-- through its own: the code of a product that is not active is looked for
-- inside the other products' codes without reading them all.
DO $$ BEGIN                                                             --@postgresql
  IF EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm') THEN --@postgresql
    CREATE INDEX IX_PRODUTOS_EAN_TRIGRAMAS                              --@postgresql
      ON PRODUTOS USING GIN (EAN gin_trgm_ops);                         --@postgresql
    CREATE INDEX IX_PRODUTOS_REFERENCIA_TRIGRAMAS                       --@postgresql
      ON PRODUTOS USING GIN (REFERENCIA gin_trgm_ops);                  --@postgresql
  END IF;                                                               --@postgresql
END $$;                                                                 --@postgresql
