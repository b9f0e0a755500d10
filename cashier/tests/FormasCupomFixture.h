#pragma once
// The seeded day with what the tender corrections need: payment forms, a
// card brand, a customer with a vehicle, instalments, a cheque, wallet and
// card entries of the coupons.

#include "cashier/tests/DiaCaixa.h"

namespace cashier_test {

class FormasCupomTest : public DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    Dm().TermOnline = true;
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (1, 'DINHEIRO')");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (2, 'CARTAO CREDITO')");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (3, 'Vale Cliente')");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (4, 'CHEQUE')");
    Sql("INSERT INTO CF_BANDEIRA (ID, DESCRICAO, PRAZO, TAXA) VALUES (7, 'MASTERCARD', 30, 2.5)");
    Sql("INSERT INTO CF_BANDEIRA (ID, DESCRICAO, PRAZO, TAXA) VALUES (8, 'VISA', 1, 1.0)");
    Sql("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, CPF_CNPJ, DIAS) VALUES (30, 1, 'TRANSPORTES X LTDA', "
        "'11444777000161', 15)");
    Sql("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, CPF_CNPJ, INATIVO) VALUES (31, 1, 'INATIVO SA', '1', 'S')");
    Sql("UPDATE CF_CUPOM SET ID_CLIENTE = 30, CPF_CNPJ = '11444777000161' WHERE COO = 102");
    // Coupon 102's voucher instalments: one still open, one already paid. Coupon 102 of
    // another station's serial must never be touched.
    Datado("INSERT INTO TNOTADUPLICATA (HANDLE, N_CUPOM, SERIAL, NVALOR, SALDO, FK_CLIENTE, TIPO) "
           "VALUES (501, 102, 'S1', 100, 100, 30, 'V')");
    Datado("INSERT INTO TNOTADUPLICATA (HANDLE, N_CUPOM, SERIAL, NVALOR, SALDO, FK_CLIENTE, TIPO, DATA_PAG_ULT) "
           "VALUES (503, 102, 'S1', 50, 0, 30, 'V', :D)");
    Datado("INSERT INTO TNOTADUPLICATA (HANDLE, N_CUPOM, SERIAL, NVALOR, SALDO, FK_CLIENTE, TIPO) "
           "VALUES (505, 102, 'S9', 70, 70, 30, 'V')");
    Sql("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, CANCELADO) VALUES (102, 'S9', 10, 'N')");
    Sql("INSERT INTO CF_CHEQUE (COO, SERIAL, BANCO, VALOR) VALUES (102, 'S1', '001', 50)");
    Sql("INSERT INTO CF_CHEQUE (COO, SERIAL, BANCO, VALOR) VALUES (102, 'S9', '237', 50)");
    // Coupon 101's card tender came from the payment terminal (entry 1: no NUMDOC).
  }

  long long Replicacoes(const std::string& onde = "1 = 1") {
    return Contar("SELECT COUNT(*) FROM REPLICACAO WHERE " + onde);
  }
  std::string Texto(const std::string& sql) { return Conn().ExecScalar(sql).AsString(); }
};

}  // namespace cashier_test
