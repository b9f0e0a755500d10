-- SQLite's trigram index hands its matches over in the order of their row
-- number. Each search row gets a number of its own, ORDEM, that grows with
-- the row's place in name order (NOME, ID_PRODUTO, ID_GRADE), and the
-- trigram index is kept under it: the first screenful of a text found
-- inside many names is then the index's first matches, read without going
-- through the others. A row that finds no free number between its
-- neighbours gets a negative one (minus its ID), out of order, and the
-- search reads those apart. PostgreSQL's trigram index is left as it is.
-- Lines ending in --@sqlite are read by SQLite only.

DROP TRIGGER TG_PRODUTOS_PESQUISA_TRIGRAMAS_I;                                          --@sqlite
DROP TRIGGER TG_PRODUTOS_PESQUISA_TRIGRAMAS_D;                                          --@sqlite
DROP TABLE PRODUTOS_PESQUISA_TRIGRAMAS;                                                 --@sqlite
ALTER TABLE PRODUTOS_PESQUISA ADD COLUMN ORDEM INTEGER;                                 --@sqlite
-- The rows there are numbered 2^32 apart, room for the products to come.
UPDATE PRODUTOS_PESQUISA SET ORDEM = R.N * 4294967296 FROM (                            --@sqlite
  SELECT ID, ROW_NUMBER() OVER (ORDER BY NOME, ID_PRODUTO, ID_GRADE) AS N              --@sqlite
  FROM PRODUTOS_PESQUISA) R WHERE R.ID = PRODUTOS_PESQUISA.ID;                          --@sqlite
CREATE UNIQUE INDEX IX_PRODUTOS_PESQUISA_ORDEM ON PRODUTOS_PESQUISA (ORDEM);            --@sqlite
CREATE VIRTUAL TABLE PRODUTOS_PESQUISA_TRIGRAMAS USING fts5(                            --@sqlite
  NOME_MAIUSCULO, REFERENCIA_MAIUSCULA, content = 'PRODUTOS_PESQUISA', content_rowid = 'ORDEM', --@sqlite
  tokenize = 'trigram case_sensitive 1');                                               --@sqlite
INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS (PRODUTOS_PESQUISA_TRIGRAMAS) VALUES ('rebuild'); --@sqlite

-- The index follows a row's number.
CREATE TRIGGER TG_PRODUTOS_PESQUISA_TRIGRAMAS_D AFTER DELETE ON PRODUTOS_PESQUISA       --@sqlite
  WHEN OLD.ORDEM IS NOT NULL BEGIN                                                      --@sqlite
  INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS                                               --@sqlite
    (PRODUTOS_PESQUISA_TRIGRAMAS, rowid, NOME_MAIUSCULO, REFERENCIA_MAIUSCULA)          --@sqlite
    VALUES ('delete', OLD.ORDEM, OLD.NOME_MAIUSCULO, OLD.REFERENCIA_MAIUSCULA);         --@sqlite
END;                                                                                    --@sqlite
CREATE TRIGGER TG_PRODUTOS_PESQUISA_TRIGRAMAS_U AFTER UPDATE OF ORDEM ON PRODUTOS_PESQUISA --@sqlite
  BEGIN                                                                                 --@sqlite
  INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS                                               --@sqlite
    (PRODUTOS_PESQUISA_TRIGRAMAS, rowid, NOME_MAIUSCULO, REFERENCIA_MAIUSCULA)          --@sqlite
    SELECT 'delete', OLD.ORDEM, OLD.NOME_MAIUSCULO, OLD.REFERENCIA_MAIUSCULA            --@sqlite
    WHERE OLD.ORDEM IS NOT NULL;                                                        --@sqlite
  INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS (rowid, NOME_MAIUSCULO, REFERENCIA_MAIUSCULA) --@sqlite
    SELECT NEW.ORDEM, NEW.NOME_MAIUSCULO, NEW.REFERENCIA_MAIUSCULA                      --@sqlite
    WHERE NEW.ORDEM IS NOT NULL;                                                        --@sqlite
END;                                                                                    --@sqlite

-- A new row's number, between the numbers of the rows before and after it
-- in name order: 2^32 from its neighbour at either end of the order, else
-- 2^20 after the one before, or half way when they are nearer (the first
-- row of all takes 2^62, the middle). With no number free there, it and the
-- 63 rows after it are numbered again, evenly up to the next row numbered;
-- where even those are too near, they are left out of order.
CREATE TRIGGER TG_PRODUTOS_PESQUISA_TRIGRAMAS_I AFTER INSERT ON PRODUTOS_PESQUISA BEGIN  --@sqlite
  UPDATE PRODUTOS_PESQUISA SET ORDEM = CASE                                              --@sqlite
      WHEN L.DEPOIS IS NULL THEN COALESCE(L.ANTES + 4294967296, 4611686018427387904)     --@sqlite
      WHEN L.ANTES IS NULL AND L.DEPOIS >= 4294967296 THEN L.DEPOIS - 4294967296         --@sqlite
      ELSE COALESCE(L.ANTES, -1) + MIN((L.DEPOIS - COALESCE(L.ANTES, -1)) / 2, 1048576) END --@sqlite
  FROM (SELECT (SELECT A.ORDEM FROM PRODUTOS_PESQUISA A                                  --@sqlite
          WHERE A.ORDEM >= 0 AND (A.NOME, A.ID_PRODUTO, A.ID_GRADE) < (NEW.NOME, NEW.ID_PRODUTO, NEW.ID_GRADE) --@sqlite
          ORDER BY A.NOME DESC, A.ID_PRODUTO DESC, A.ID_GRADE DESC LIMIT 1) AS ANTES,    --@sqlite
        (SELECT D.ORDEM FROM PRODUTOS_PESQUISA D                                         --@sqlite
          WHERE D.ORDEM >= 0 AND (D.NOME, D.ID_PRODUTO, D.ID_GRADE) > (NEW.NOME, NEW.ID_PRODUTO, NEW.ID_GRADE) --@sqlite
          ORDER BY D.NOME, D.ID_PRODUTO, D.ID_GRADE LIMIT 1) AS DEPOIS) L                --@sqlite
  WHERE PRODUTOS_PESQUISA.ID = NEW.ID AND (L.DEPOIS IS NULL OR L.DEPOIS - COALESCE(L.ANTES, -1) >= 2); --@sqlite
  INSERT INTO PRODUTOS_PESQUISA_RENUMERA                                                 --@sqlite
    SELECT ID, NOME, ID_PRODUTO, ID_GRADE FROM PRODUTOS_PESQUISA WHERE ID = NEW.ID AND ORDEM IS NULL; --@sqlite
END;                                                                                     --@sqlite
-- The numbering again around a row (a view that holds nothing, its trigger
-- doing the work).
CREATE VIEW PRODUTOS_PESQUISA_RENUMERA AS SELECT ID, NOME, ID_PRODUTO, ID_GRADE FROM PRODUTOS_PESQUISA WHERE 0 = 1; --@sqlite
CREATE TRIGGER TG_PRODUTOS_PESQUISA_RENUMERA INSTEAD OF INSERT ON PRODUTOS_PESQUISA_RENUMERA BEGIN --@sqlite
  UPDATE PRODUTOS_PESQUISA SET ORDEM = -ID WHERE ORDEM >= 0 AND ID IN (                  --@sqlite
    SELECT D.ID FROM PRODUTOS_PESQUISA D                                                 --@sqlite
      WHERE (D.NOME, D.ID_PRODUTO, D.ID_GRADE) > (NEW.NOME, NEW.ID_PRODUTO, NEW.ID_GRADE) --@sqlite
      ORDER BY D.NOME, D.ID_PRODUTO, D.ID_GRADE LIMIT 63);                               --@sqlite
  UPDATE PRODUTOS_PESQUISA SET ORDEM = R.NOVA FROM (                                     --@sqlite
    SELECT W.ID, L.PASSO, L.ANTES + L.PASSO * ROW_NUMBER() OVER (ORDER BY W.NOME, W.ID_PRODUTO, W.ID_GRADE) AS NOVA --@sqlite
    FROM PRODUTOS_PESQUISA W, (SELECT J.ANTES, CASE WHEN J.DEPOIS IS NULL THEN 4294967296 ELSE (J.DEPOIS - J.ANTES) / 65 END AS PASSO --@sqlite
      FROM (SELECT COALESCE((SELECT A.ORDEM FROM PRODUTOS_PESQUISA A                     --@sqlite
          WHERE A.ORDEM >= 0 AND (A.NOME, A.ID_PRODUTO, A.ID_GRADE) < (NEW.NOME, NEW.ID_PRODUTO, NEW.ID_GRADE) --@sqlite
          ORDER BY A.NOME DESC, A.ID_PRODUTO DESC, A.ID_GRADE DESC LIMIT 1), -1) AS ANTES, --@sqlite
        (SELECT D.ORDEM FROM PRODUTOS_PESQUISA D                                         --@sqlite
          WHERE D.ORDEM >= 0 AND (D.NOME, D.ID_PRODUTO, D.ID_GRADE) > (NEW.NOME, NEW.ID_PRODUTO, NEW.ID_GRADE) --@sqlite
          ORDER BY D.NOME, D.ID_PRODUTO, D.ID_GRADE LIMIT 1) AS DEPOIS) J) L             --@sqlite
    WHERE (W.ID = NEW.ID OR W.ID IN (SELECT D.ID FROM PRODUTOS_PESQUISA D                --@sqlite
      WHERE (D.NOME, D.ID_PRODUTO, D.ID_GRADE) > (NEW.NOME, NEW.ID_PRODUTO, NEW.ID_GRADE) --@sqlite
      ORDER BY D.NOME, D.ID_PRODUTO, D.ID_GRADE LIMIT 63))) R                            --@sqlite
  WHERE PRODUTOS_PESQUISA.ID = R.ID AND R.PASSO >= 1;                                    --@sqlite
  UPDATE PRODUTOS_PESQUISA SET ORDEM = -ID WHERE ID = NEW.ID AND ORDEM IS NULL;          --@sqlite
END;                                                                                     --@sqlite
