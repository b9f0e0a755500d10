-- The bar codes and references that contain a text of three characters or
-- more, on SQLite: a trigram index of every product's codes under its ID,
-- so that the first product by code whose bar code holds the digits keyed
-- is its first match, without reading every bar code. Case is folded here
-- and compared again on the product's own row.
-- Lines ending in --@sqlite are read by SQLite only.

CREATE VIRTUAL TABLE PRODUTOS_CODIGOS_TRIGRAMAS USING fts5(                             --@sqlite
  EAN, REFERENCIA, content = 'PRODUTOS', content_rowid = 'ID', tokenize = 'trigram');   --@sqlite
INSERT INTO PRODUTOS_CODIGOS_TRIGRAMAS (PRODUTOS_CODIGOS_TRIGRAMAS) VALUES ('rebuild'); --@sqlite
CREATE TRIGGER TG_PRODUTOS_CODIGOS_I AFTER INSERT ON PRODUTOS BEGIN                     --@sqlite
  INSERT INTO PRODUTOS_CODIGOS_TRIGRAMAS (rowid, EAN, REFERENCIA) VALUES (NEW.ID, NEW.EAN, NEW.REFERENCIA); --@sqlite
END;                                                                                    --@sqlite
CREATE TRIGGER TG_PRODUTOS_CODIGOS_D AFTER DELETE ON PRODUTOS BEGIN                     --@sqlite
  INSERT INTO PRODUTOS_CODIGOS_TRIGRAMAS (PRODUTOS_CODIGOS_TRIGRAMAS, rowid, EAN, REFERENCIA) --@sqlite
    VALUES ('delete', OLD.ID, OLD.EAN, OLD.REFERENCIA);                                 --@sqlite
END;                                                                                    --@sqlite
CREATE TRIGGER TG_PRODUTOS_CODIGOS_U AFTER UPDATE OF ID, EAN, REFERENCIA ON PRODUTOS    --@sqlite
  WHEN OLD.ID IS NOT NEW.ID OR OLD.EAN IS NOT NEW.EAN OR OLD.REFERENCIA IS NOT NEW.REFERENCIA BEGIN --@sqlite
  INSERT INTO PRODUTOS_CODIGOS_TRIGRAMAS (PRODUTOS_CODIGOS_TRIGRAMAS, rowid, EAN, REFERENCIA) --@sqlite
    VALUES ('delete', OLD.ID, OLD.EAN, OLD.REFERENCIA);                                 --@sqlite
  INSERT INTO PRODUTOS_CODIGOS_TRIGRAMAS (rowid, EAN, REFERENCIA) VALUES (NEW.ID, NEW.EAN, NEW.REFERENCIA); --@sqlite
END;                                                                                    --@sqlite

-- A code that no product has is then looked for as a variant's code and a
-- variant's bar code, each through its own index.
CREATE INDEX IX_PRODUTOS_GRADE_ID_GRADE ON PRODUTOS_GRADE (ID_GRADE);
CREATE INDEX IX_PRODUTOS_GRADE_BARRAS ON PRODUTOS_GRADE (GRADE_BARRAS);
