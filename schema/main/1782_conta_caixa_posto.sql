-- The shift worksheet counts the entries and exits booked to account 2 as
-- the shift's cash. A new database gets that account with its first rows
-- (CAIXA, then CAIXA POSTO). A database that already has accounts gets
-- CAIXA POSTO as account 2 when that number is free; where account 2 is
-- another account (a bank account registered second), it stays as it is and
-- the worksheet names it as the account it counts.
INSERT INTO CONTAS (ID, DESCRICAO)
SELECT 2, 'CAIXA POSTO' WHERE EXISTS (SELECT 1 FROM CONTAS) AND NOT EXISTS (SELECT 1 FROM CONTAS WHERE ID = 2);

-- The next account typed in takes the number after the highest.
SELECT setval(pg_get_serial_sequence('contas', 'id'), (SELECT MAX(ID) FROM CONTAS)) WHERE EXISTS (SELECT 1 FROM CONTAS); --@postgresql
