-- The variant a coupon item sold (as on an order item), shown in the
-- product's sales history.
ALTER TABLE CF_CUPOM_ITEM ADD COLUMN ID_GRADE VARCHAR(20);
ALTER TABLE CF_CUPOM_ITEM ADD COLUMN DESCRICAO_ADIC VARCHAR(100);
