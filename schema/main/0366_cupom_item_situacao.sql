-- The tax situation of a coupon item ("T" taxed, "F" tax substitution, "I"
-- exempt, "N" not taxed), summed per situation by the ECF summary map.
ALTER TABLE CF_CUPOM_ITEM ADD COLUMN STB VARCHAR(1);
