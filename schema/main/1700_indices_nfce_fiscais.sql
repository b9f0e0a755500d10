-- The tax files read a month's consumer invoices item by item, and each
-- coupon's first tender: these indexes hold the columns they read, so that a
-- month is read from them without looking up each item and tender row.
CREATE INDEX IX_CF_CUPOM_ITEM_FISCAL ON CF_CUPOM_ITEM (COO, SERIAL, CANCELADO, ID_PRODUTO, ALIQ, VALOR_LIQ, DESCONTO);
CREATE INDEX IX_CF_CUPOM_FPG_FORMA ON CF_CUPOM_FPG (COO, SERIAL, ITEM, INDICE);
