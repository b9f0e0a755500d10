-- What the coupon selection for an NF-e reads of the front end's coupons
-- beyond what the tax files read: the non-fiscal mark and the company of
-- each item.
ALTER TABLE CF_CUPOM ADD COLUMN NAOFISCAL VARCHAR(1);
ALTER TABLE CF_CUPOM_ITEM ADD COLUMN ID_CONTRIBUINTE INTEGER;
