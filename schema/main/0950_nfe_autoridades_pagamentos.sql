-- The authorities that the tax authority's servers are checked against (a
-- PEM or DER certificate file, or a folder of them), kept with the
-- company's NF-e settings: the servers chain to the Brazilian public-key
-- infrastructure, which the system's bundle does not carry.
ALTER TABLE CONTRIBUINTE ADD COLUMN CERTIFICADO_PATHCA VARCHAR(500);

-- Whether a tender of a note was paid at once (0) or on credit (1).
ALTER TABLE TNOTAPAGAMENTO ADD COLUMN INDPAG INTEGER;
