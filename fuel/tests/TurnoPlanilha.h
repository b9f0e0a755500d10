#pragma once
// The seeded station day of the cashier tests with what the worksheet needs
// besides: the conferred readings of openings 10 and 11, four payment forms,
// customers and open vouchers of opening 10, and a worksheet module.
//
// Importing openings 10 and 11 (hand-worked):
//   nozzle 001: EI 1000 (opening 10), EF 1135 (opening 11), calibration 5 ->
//               130 l x 5,79 (the product's price) = 752,70
//   nozzle 002: EI 500, EF 534 -> 34 l x 3,99 = 135,66
//   nozzle 003: no readings -> 0
//   A = 888,36; shop items not cancelled and not fuel: 10,00 + 30,00 + 20,00 = B = 60,00
//   vouchers linked: only handle 1 (50,00): 2 is a card acquirer's, 3 has no
//   balance, 4 is in another shift, 5 is of another opening.

#include <memory>

#include "cashier/tests/DiaCaixa.h"
#include "fuel/dmPlanilha.h"

namespace fuel_test {

class TurnoPlanilhaTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    Dm().FEmpresa = 1;
    Dm().FIDUsuario = 7;
    Datado("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EI, EF, AFERICAO, PRECO) "
           "VALUES (:D, 10, 1, 1, 1, 1000, 1035, 5, 5.79)");
    Datado("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EI, EF, AFERICAO, PRECO) "
           "VALUES (:D, 10, 2, 2, 1, 500, 534, 0, 3.99)");
    Datado("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EI, EF, AFERICAO, PRECO) "
           "VALUES (:D, 11, 1, 1, 1, 1035, 1135, 0, 5.79)");
    Sql("UPDATE BICOS SET NOME = 'GASOLINA COMUM' WHERE CODIGO = 1");
    Sql("UPDATE BICOS SET NOME = 'ETANOL' WHERE CODIGO = 2");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (1, 'DINHEIRO', 2)");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (2, 'CHEQUE', 3)");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (3, 'VALE', 4)");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO, ID_CONTA) VALUES (4, 'CARTAO', 0)");
    Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, CPF_CNPJ) VALUES (50, 'TRANSPORTES X', '11444777000161')");
    Sql("INSERT INTO CLIENTES (ID, RAZAOSOCIAL) VALUES (60, 'ADQUIRENTE')");
    Sql("INSERT INTO CF_BANDEIRA (ID, DESCRICAO, ID_CLIENTE, TAXA) VALUES (1, 'ELO', 60, 2)");
    const char* vale =
        "INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, FK_CLIENTE, TIPO, NUMEROCAIXA, "
        "ID_TURNO, VALE) VALUES ";
    Datado(std::string(vale) + "(1, '1', :D, 50, 50, 50, 'V', 10, NULL, '900')");
    Datado(std::string(vale) + "(2, '1', :D, 57, 57, 60, 'V', 10, NULL, NULL)");
    Datado(std::string(vale) + "(3, '1', :D, 40, 0, 50, 'V', 10, NULL, NULL)");
    Datado(std::string(vale) + "(4, '1', :D, 30, 30, 50, 'V', 10, 99, NULL)");
    Datado(std::string(vale) + "(5, '1', :D, 20, 20, 50, 'V', 12, NULL, NULL)");
    planilha_ = std::make_unique<fuel::Tdmplanilha>(Dm());
  }
  void TearDown() override {
    planilha_.reset();
    DiaCaixaTest::TearDown();
  }

  fuel::Tdmplanilha& Planilha() { return *planilha_; }

  // Sets a physical-cash line of the current shift.
  void Caixa(const std::string& forma, double valor) {
    db::TTable& c = Planilha().DESPESAS_POSTO;
    ASSERT_TRUE(c.Locate("DESCRICAO", {rtl::Variant(forma)})) << forma;
    c.Edit();
    c.FieldByName("VALOR").SetAsFloat(valor);
    c.Post();
  }

private:
  std::unique_ptr<fuel::Tdmplanilha> planilha_;
};

}  // namespace fuel_test
