#pragma once
// A seeded station day for the cashier tests: a company, two fuel products
// and two shop products, three nozzles (the third on a price table), four
// sellers (ANA with two cards), the previous opening 9 with its end
// readings, the conferred opening 10 with fuellings, coupons, items,
// tenders, card and wallet entries, bleedings, expenses and station-account
// entries, and opening 11 of the same day whose rows must never count.
//
// The figures the tests expect are worked out by hand in the comments of
// the seed below.

#include <cctype>
#include <string>

#include "core/tests/DataModuleFixture.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"

namespace cashier_test {

inline const rtl::TDateTime kDia = rtl::TDateTime::EncodeDate(2024, 3, 5);

class DiaCaixaTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Semear();
  }

  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }
  double Valor(const std::string& sql) { return Conn().ExecScalar(sql).AsFloat(); }

  void Sql(const std::string& sql) { Conn().ExecSQL(sql); }
  // A statement with the day (:D), the day before (:ONTEM) and the day's
  // times (:H10, :H11) as parameters.
  void Datado(const std::string& sql) {
    const auto usa = [&sql](const char* nome) {
      const std::string marca = std::string(":") + nome;
      for (std::size_t at = sql.find(marca); at != std::string::npos; at = sql.find(marca, at + 1)) {
        const std::size_t fim = at + marca.size();
        if (fim == sql.size() || !(std::isalnum(static_cast<unsigned char>(sql[fim])) || sql[fim] == '_')) return true;
      }
      return false;
    };
    db::TParams p;
    if (usa("D")) p.Add("D").SetAsDate(kDia);
    if (usa("ONTEM")) p.Add("ONTEM").SetAsDate(kDia.IncDay(-1));
    if (usa("H10")) p.Add("H10").SetAsDateTime(kDia + 10.0 / 24);
    if (usa("H11")) p.Add("H11").SetAsDateTime(kDia + 11.0 / 24);
    if (usa("HONTEM")) p.Add("HONTEM").SetAsDateTime(kDia.IncDay(-1) + 10.0 / 24);
    Conn().ExecSQL(sql, p);
  }

private:
  void Semear() {
    db::TTransaction t(Conn());
    Sql("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, NOMEFANTASIA, RAMO, CNPJ, IE, ENDERECO, NUMERO, "
        "BAIRRO, CIDADE, UF, FONE1) VALUES (1, 'POSTO MODELO LTDA', 'POSTO MODELO', 2, '11222333000181', "
        "'9012345678', 'RUA A', '100', 'CENTRO', 'CURITIBA', 'PR', '4133334444')");
    Sql("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (7, 'CAIXA1')");
    Datado("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (9, 7, :ONTEM, 1)");
    Datado("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (10, 7, :D, 1)");
    Datado("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (11, 7, :D, 1)");

    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES (1, '2', 'GASOLINA COMUM', 5.79)");
    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES (2, '2', 'ETANOL', 3.99)");
    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES (3, '0', 'REFRIGERANTE', 5.00)");
    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES (4, NULL, 'OLEO MOTOR', 30.00)");
    Sql("INSERT INTO BICOS (NRBICO, NRTANQUE, NRBOMBA, CODIGO) VALUES (1, 1, 1, 1)");
    Sql("INSERT INTO BICOS (NRBICO, NRTANQUE, NRBOMBA, CODIGO) VALUES (2, 2, 1, 2)");
    Sql("INSERT INTO BICOS (NRBICO, NRTANQUE, NRBOMBA, CODIGO, TABELA_PRECO) VALUES (3, 1, 2, 1, 1)");

    Sql("INSERT INTO VENDEDOR (ID, NOME) VALUES (1, 'ANA')");
    Sql("INSERT INTO VENDEDOR (ID, NOME) VALUES (2, 'BETO')");
    Sql("INSERT INTO VENDEDOR (ID, NOME) VALUES (3, 'CAIO')");
    Sql("INSERT INTO VENDEDOR (ID, NOME) VALUES (4, 'DIEGO')");
    Sql("INSERT INTO CARTAO_ID (ID_VENDEDOR, IDENTFID) VALUES (1, 'A1')");
    Sql("INSERT INTO CARTAO_ID (ID_VENDEDOR, IDENTFID) VALUES (1, 'A2')");
    Sql("INSERT INTO CARTAO_ID (ID_VENDEDOR, IDENTFID) VALUES (2, 'B1')");

    // Previous opening: nozzle 1 closed at 1000 litres, nozzle 2 without an end reading.
    Datado("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EI, EF) "
           "VALUES (:ONTEM, 9, 1, 1, 1, 900, 1000)");
    Datado("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EI) "
           "VALUES (:ONTEM, 9, 2, 2, 1, 500)");

    // Fuellings of opening 10. Gasoline (nozzle 1): 20 l 115,80 (A1) + 10 l 57,90 - 0,90 (A2)
    // = 30 l 172,80, and a 5 l calibration (28,95, B1). Ethanol (nozzle 2): 30 l 119,70 + 0,30
    // (B1) + 4 l 15,96 with an unknown card = 34 l 135,96. Fuel total 308,76.
    const char* abast =
        "INSERT INTO BICOSABASTHIST (ID, NRBICO, DATA, HORA, TOTAL_LITROS, PRECO_UNITARIO, TOTAL_PAGAR, "
        "DESCONTO, ACRESCIMO, ENCERRANTE_ANTERIOR, ENCERRANTE, CARTAO, CUPOM, ID_CAIXA) VALUES ";
    Datado(std::string(abast) + "(1, 1, :D, :H10, 20, 5.79, 115.80, NULL, NULL, 1000, 1020, 'A1', '100', 10)");
    Datado(std::string(abast) + "(2, 1, :D, :H10, 10, 5.79, 57.90, 0.90, 0, 1020, 1030, 'A2', '101', 10)");
    Datado(std::string(abast) + "(3, 2, :D, :H10, 30, 3.99, 119.70, 0, 0.30, 500, 530, 'B1', '102', 10)");
    Datado(std::string(abast) + "(4, 1, :D, :H10, 5, 5.79, 28.95, NULL, NULL, 1030, 1035, 'B1', 'F', 10)");
    Datado(std::string(abast) + "(5, 2, :D, :H10, 4, 3.99, 15.96, NULL, NULL, 530, 534, 'XX', NULL, 10)");
    Datado(std::string(abast) + "(6, 1, :D, :H11, 100, 5.79, 579.00, NULL, NULL, 1035, 1135, 'A1', '200', 11)");

    const char* cupom =
        "INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, DATAHORA, CANCELADO, NOME, NUMERONFCE) VALUES ";
    Datado(std::string(cupom) + "(100, 'S1', 10, :D, :H10, 'N', 'JOAO', 5001)");
    Datado(std::string(cupom) + "(101, 'S1', 10, :D, :H10, NULL, NULL, 5002)");
    Datado(std::string(cupom) + "(102, 'S1', 10, :D, :H10, 'N', 'TRANSPORTES X', 5003)");
    Datado(std::string(cupom) + "(103, 'S1', 10, :D, :H10, 'S', NULL, 5004)");
    Datado(std::string(cupom) + "(104, 'S1', 10, :D, :H10, 'N', NULL, 5005)");
    Datado(std::string(cupom) + "(200, 'S1', 11, :D, :H11, 'N', NULL, 5006)");

    // Shop: 10,00 (ANA, 2 units, 0,50 discount) + 30,00 (BETO, 1,00 surcharge) + 20,00 (CAIO, on
    // the cancelled coupon 103: only the item's own flag counts) = 60,00 in 7 units; 5,00 cancelled.
    const char* item =
        "INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_CAIXA, ID_PRODUTO, DESCRICAO, QTD, VALOR, VALOR_LIQ, "
        "DESCONTO, DESCONTO_RAT, ACRESCIMO, ACRESCIMO_RAT, CANCELADO, SEQ_ABAST, BICO, ID_VENDEDOR, "
        "IDF_VENDEDOR) VALUES ";
    Sql(std::string(item) + "(100, 'S1', 1, 10, 1, 'GASOLINA COMUM', 20, 5.79, 115.80, 0, 0, 0, 0, 'N', 1, 1, 0, 'A1')");
    Sql(std::string(item) + "(100, 'S1', 2, 10, 3, 'REFRIGERANTE', 2, 5.25, 10.00, 0.20, 0.30, 0, 0, 'N', NULL, NULL, 1, NULL)");
    Sql(std::string(item) + "(101, 'S1', 1, 10, 1, 'GASOLINA COMUM', 10, 5.79, 57.00, 0.90, 0, 0, 0, NULL, 2, 1, 0, 'A2')");
    Sql(std::string(item) + "(102, 'S1', 1, 10, 2, 'ETANOL', 30, 3.99, 120.00, 0, 0, 0.30, 0, 'N', 3, 2, 0, 'B1')");
    Sql(std::string(item) + "(102, 'S1', 2, 10, 4, 'OLEO MOTOR', 1, 29.00, 30.00, 0, 0, 0, 1.00, 'N', NULL, NULL, 2, NULL)");
    Sql(std::string(item) + "(102, 'S1', 3, 10, 3, 'REFRIGERANTE', 1, 5.00, 5.00, 0, 0, 0, 0, 'S', NULL, NULL, 2, NULL)");
    Sql(std::string(item) + "(103, 'S1', 1, 10, 3, 'REFRIGERANTE', 4, 5.00, 20.00, 0, 0, 0, 0, 'N', NULL, NULL, 3, NULL)");
    Sql(std::string(item) + "(104, 'S1', 1, 10, 2, 'ETANOL', 4, 3.99, 15.96, 0, 0, 0, 0, 'N', 5, 2, 0, 'XX')");
    Sql(std::string(item) + "(200, 'S1', 1, 11, 1, 'GASOLINA COMUM', 100, 5.79, 579.00, 0, 0, 0, 0, 'N', 6, 1, 0, 'A1')");

    // Tenders. Vouchers: 50,00 (100) + two of 50,00 (102) = 150,00; the voucher of the cancelled
    // coupon 103 does not count. Cheque 50,00 (102).
    const char* forma = "INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, VALOR, CANCELADO, ID_CAIXA, DESCRICAO) VALUES ";
    Sql(std::string(forma) + "(100, 'S1', 1, 75.80, 'N', 10, 'DINHEIRO')");
    Sql(std::string(forma) + "(100, 'S1', 2, 50.00, 'N', 10, 'VALE')");
    Sql(std::string(forma) + "(101, 'S1', 1, 57.00, 'N', 10, 'CARTAO')");
    Sql(std::string(forma) + "(102, 'S1', 1, 50.00, 'N', 10, 'VALE')");
    Sql(std::string(forma) + "(102, 'S1', 2, 50.00, 'N', 10, 'VALE')");
    Sql(std::string(forma) + "(102, 'S1', 3, 50.00, NULL, 10, 'CHEQUE')");
    Sql(std::string(forma) + "(103, 'S1', 1, 20.00, 'N', 10, 'VALE')");
    Sql(std::string(forma) + "(104, 'S1', 1, 15.96, 'N', 10, 'CARTEIRA DIGITAL')");
    Sql(std::string(forma) + "(200, 'S1', 1, 579.00, 'N', 11, 'VALE')");

    // Cards: ELO_DEB 57,00 (101) and ELO DEBITO 20,00 (cancelled 103, counted) = ELO DEBITO
    // 77,00; the 99,00 entry of the day before is not counted. Wallet: PIX 15,96.
    const char* cartao =
        "INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, ID_BANDEIRA, NOME_BANDEIRA, NSU, REDE, HOST, DTHORA_TEF, "
        "VALOR, PARCELA) VALUES ";
    Datado(std::string(cartao) + "(1, 101, 'S1', 1, 'ELO', '111', 'REDECARD', 'ELO_DEB', :H10, 57.00, 1)");
    Datado(std::string(cartao) + "(3, 103, 'S1', 1, 'ELO', '333', 'REDECARD', 'ELO DEBITO', :H10, 20.00, 1)");
    Datado(std::string(cartao) + "(5, 104, 'S1', 2, 'VISA', '555', 'REDECARD', 'VISA', :HONTEM, 99.00, 1)");
    Datado("INSERT INTO CF_CARTEIRAS_FPG (COO, SERIAL, NOME_CARTEIRA, ID_VENDA, TIPO_PG, DTHORA, VALOR, CANCELADO) "
           "VALUES (104, 'S1', 'PIX', '1041', 'Carteira Digital', :H10, 15.96, 'N')");

    // Bleedings and expenses: DINHEIRO 100,00 (ANA) + 20,00 = 120,00; LANCHE 10,00 (DIEGO).
    Datado("INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_VENDEDOR) "
           "VALUES (1, 10, :D, 100.00, 'DINHEIRO', 'SANGRIA', 1)");
    Datado("INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_VENDEDOR) "
           "VALUES (3, 10, :D, 20.00, 'DINHEIRO', 'SANGRIA', 0)");
    Datado("INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_VENDEDOR) "
           "VALUES (5, 10, :D, 10.00, 'LANCHE', 'DESPESA', 4)");
    Datado("INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_VENDEDOR) "
           "VALUES (7, 11, :D, 999.00, 'DINHEIRO', 'SANGRIA', 1)");
    // Station account: a 30,00 surplus (credit, ANA) and a 50,00 shortage (debit, BETO).
    Datado("INSERT INTO CONTAS_POSTO (DATA, DESCRICAO, VALOR, ID_TURNO, TIPO, ID_CONTA, GRUPO, ID_VENDEDOR) "
           "VALUES (:D, 'SOBRA ANA', 30.00, 10, 'C', 1, 'SOBRA', 1)");
    Datado("INSERT INTO CONTAS_POSTO (DATA, DESCRICAO, VALOR, ID_TURNO, TIPO, ID_CONTA, GRUPO, ID_VENDEDOR) "
           "VALUES (:D, 'FALTA BETO', 50.00, 10, 'D', 1, 'FALTA', 2)");
    t.Commit();
  }
};

}  // namespace cashier_test
