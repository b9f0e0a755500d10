-- A company's consumer invoices with an authorisation protocol, by movement
-- day and number: the EFD-Contribuições file lists a month of them in that
-- order, read from here as they stand instead of sorted day by day.
CREATE INDEX IX_CF_CUPOM_NFCE_DIA_NUMERO ON CF_CUPOM (ID_CONTRIBUINTE, DATA_MOVIMENTO, COO)
  WHERE ECF_TIPO = 'NFC-E' AND COALESCE(PROTOCOLONFCE, '') <> '';
