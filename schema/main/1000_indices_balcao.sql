-- A scanned or typed code is found by its equal value on the column's own
-- index; only a longer value can otherwise contain it, and these find those
-- (and test them) without reading the whole product table.
CREATE INDEX IX_PRODUTOS_EAN_TAMANHO ON PRODUTOS ((LENGTH(EAN)), EAN);
CREATE INDEX IX_PRODUTOS_REFERENCIA_TAMANHO ON PRODUTOS ((LENGTH(REFERENCIA)), REFERENCIA);

-- The live search narrows the products to those whose description,
-- reference or bar code begins with a case form of the first one or two
-- characters typed.
CREATE INDEX IX_PRODUTOS_DESCRICAO_INICIAL ON PRODUTOS ((COALESCE(SUBSTR(DESCRICAO, 1, 1), '')));
CREATE INDEX IX_PRODUTOS_REFERENCIA_INICIAL ON PRODUTOS ((COALESCE(SUBSTR(REFERENCIA, 1, 1), '')));
CREATE INDEX IX_PRODUTOS_EAN_INICIAL ON PRODUTOS ((COALESCE(SUBSTR(EAN, 1, 1), '')));
CREATE INDEX IX_PRODUTOS_DESCRICAO_INICIO ON PRODUTOS ((COALESCE(SUBSTR(DESCRICAO, 1, 2), '')));
CREATE INDEX IX_PRODUTOS_REFERENCIA_INICIO ON PRODUTOS ((COALESCE(SUBSTR(REFERENCIA, 1, 2), '')));
CREATE INDEX IX_PRODUTOS_EAN_INICIO ON PRODUTOS ((COALESCE(SUBSTR(EAN, 1, 2), '')));
