-- A company's authorised consumer invoices of a period (those with a
-- number, a key and an authorisation protocol), found by their movement day
-- without reading each coupon of the period: the tax files read a month of
-- them item by item.
CREATE INDEX IX_CF_CUPOM_NFCE_PERIODO ON CF_CUPOM (ID_CONTRIBUINTE, DATA_MOVIMENTO, COO, SERIAL)
  WHERE COALESCE(NUMERONFCE, 0) <> 0 AND COALESCE(CHAVENFCE, '') <> '' AND COALESCE(PROTOCOLONFCE, '') <> '';
