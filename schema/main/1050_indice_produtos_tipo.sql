-- The fuel book lists the fuels (and the scale export the weighed goods)
-- of the product table by their type at every start, without reading
-- every product.
CREATE INDEX IX_PRODUTOS_TIPO ON PRODUTOS (TIPO);
