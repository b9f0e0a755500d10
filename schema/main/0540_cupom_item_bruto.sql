-- The gross value of a coupon item (unit price times quantity, before its
-- discounts and surcharges), which a note built from coupons takes as the
-- item's gross value.
ALTER TABLE CF_CUPOM_ITEM ADD COLUMN VL_TOTAL_PROD NUMERIC(18,4);
