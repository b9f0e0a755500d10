-- SQLite's trigram indexes of the product search are merged in the
-- background a few pages at a time (platform/db/IndicesDeTexto.h): two
-- segments of one level are enough for a merge, so that an index saved
-- product by product keeps about one segment for each order of size, and a
-- search reads a few of them instead of dozens.
-- Lines ending in --@sqlite are read by SQLite only.

INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS (PRODUTOS_PESQUISA_TRIGRAMAS, rank) VALUES ('usermerge', 2); --@sqlite
INSERT INTO PRODUTOS_CODIGOS_TRIGRAMAS (PRODUTOS_CODIGOS_TRIGRAMAS, rank) VALUES ('usermerge', 2);   --@sqlite
