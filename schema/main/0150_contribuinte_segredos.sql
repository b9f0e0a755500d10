-- The company record's secrets (payment-provider and PIX ids, the provider's
-- access key) are kept encrypted, as its passwords and tokens already are:
-- their columns take the longer encrypted text.
-- Lines ending in --@sqlite / --@postgresql are read by that engine only.

ALTER TABLE CONTRIBUINTE ALTER COLUMN CLIENTID_GN TYPE VARCHAR(500);      --@postgresql
ALTER TABLE CONTRIBUINTE ALTER COLUMN ACCESSKEY_SHIPAY TYPE VARCHAR(500); --@postgresql
ALTER TABLE CONTRIBUINTE ALTER COLUMN PIX_APP_DEVKEY TYPE VARCHAR(500);   --@postgresql
ALTER TABLE CONTRIBUINTE ALTER COLUMN PIX_CLIENTID TYPE VARCHAR(500);     --@postgresql
