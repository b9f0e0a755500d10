-- What the management reports read beyond the point-of-sale tables: the
-- fuelling's net amount and its unit cost (rewritten by the general sales
-- report's cost run from the purchase notes), and the unit cost of a coupon
-- item at the moment of sale.
ALTER TABLE BICOSABASTHIST ADD COLUMN TOTAL_LIQUIDO NUMERIC(18,4);
ALTER TABLE BICOSABASTHIST ADD COLUMN VL_CUSTO NUMERIC(18,4);
ALTER TABLE CF_CUPOM_ITEM ADD COLUMN VL_CUSTO NUMERIC(18,4);

CREATE INDEX IX_BICOSABASTHIST_BICO_DATA ON BICOSABASTHIST (NRBICO, DATA);
