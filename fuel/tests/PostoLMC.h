#pragma once
// A station for the fuel-book tests: two fuels (GASOLINA COMUM in tanks 1
// and 2, ETANOL in tank 3, one nozzle per tank), a cashier opening per day
// of March 2024 with its nozzle readings, and the inbound notes of days 1
// and 3. The figures of each day are worked out in LivroLMCTest.cpp.

#include <memory>
#include <string>

#include "core/tests/DataModuleFixture.h"
#include "fuel/DMLMC.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"

namespace fuel_test {

inline rtl::TDateTime Marco(int dia) { return rtl::TDateTime::EncodeDate(2024, 3, dia); }

class PostoLMCTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Dm().FEmpresa = 1;
    Semear();
    lmc_ = std::make_unique<fuel::TDMLMC>(Dm());
    lmc_->DataModuleCreate();
  }
  void TearDown() override {
    lmc_.reset();
    DataModuleTest::TearDown();
  }

  fuel::TDMLMC& Lmc() { return *lmc_; }
  void Sql(const std::string& sql, const db::TParams& p = {}) { Conn().ExecSQL(sql, p); }
  double Valor(const std::string& sql) {
    const rtl::Variant v = Conn().ExecScalar(sql);
    return v.IsNull() ? 0.0 : v.AsFloat();
  }
  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }
  // The page id of a fuel and day (0 when there is none).
  int Pagina(int produto, int dia) {
    db::TParams p;
    p.Add("P").SetAsInteger(produto);
    p.Add("D").SetAsDateTime(Marco(dia));
    const rtl::Variant v = Conn().ExecScalar("SELECT CODIGO_LMC FROM LMC WHERE PRODUTO = :P AND DATA = :D", p);
    return v.IsNull() ? 0 : static_cast<int>(v.AsInteger());
  }
  double Cabecalho(int produto, int dia, const std::string& coluna) {
    return Valor("SELECT " + coluna + " FROM LMC WHERE CODIGO_LMC = " + std::to_string(Pagina(produto, dia)));
  }
  double Tanque(int produto, int dia, const std::string& tanque, const std::string& coluna) {
    return Valor("SELECT " + coluna + " FROM LMC_FECHAMENTO WHERE NRTANQUE = '" + tanque +
                 "' AND CODIGO_LMC = " + std::to_string(Pagina(produto, dia)));
  }
  // The day's nozzle readings of its opening (the opening's id is the day).
  void Leitura(int dia, int bico, double ei, double ef, double afericao, double preco) {
    db::TParams p;
    p.Add("D").SetAsDate(Marco(dia));
    p.Add("C").SetAsInteger(dia);
    p.Add("B").SetAsInteger(bico);
    p.Add("EI").SetAsFloat(ei);
    p.Add("EF").SetAsFloat(ef);
    p.Add("A").SetAsFloat(afericao);
    p.Add("P").SetAsFloat(preco);
    Sql("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EI, EF, AFERICAO, PRECO) "
        "VALUES (:D, :C, :B, :B, 1, :EI, :EF, :A, :P)",
        p);
  }
  // An inbound note entered in the afternoon of `diaEntrada`.
  void Nota(int handle, int numero, int diaEntrada, rtl::TDateTime emissao) {
    db::TParams p;
    p.Add("H").SetAsInteger(handle);
    p.Add("N").SetAsInteger(numero);
    p.Add("E").SetAsDateTime(Marco(diaEntrada) + 14.5 / 24);
    p.Add("M").SetAsDateTime(emissao);
    Sql("INSERT INTO TNOTA (HANDLE, CTIPONFE, NUMERONF, DDATAEMIT, DDATAENTSAIDA, ID_CONTRIBUINTE) "
        "VALUES (:H, '2', :N, :M, :E, 1)",
        p);
  }
  void NotaTanque(int handle, const std::string& tanque, double litros) {
    db::TParams p;
    p.Add("H").SetAsInteger(handle);
    p.Add("T").SetAsString(tanque);
    p.Add("Q").SetAsFloat(litros);
    Sql("INSERT INTO TNOTATANQUE (TNOTA, NRTANQUE, QTD, SALDO) VALUES (:H, :T, :Q, :Q)", p);
  }

private:
  void Semear() {
    db::TTransaction t(Conn());
    Sql("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, NOMEFANTASIA, RAMO, CNPJ, IE, IM, ENDERECO, NUMERO, COMPLEMENTO, "
        "BAIRRO, CIDADE, UF, CEP) VALUES (1, 'POSTO MODELO LTDA', 'POSTO MODELO', 2, '11222333000181', '9012345678', "
        "'4455', 'RUA A', '100', 'LOJA 1', 'CENTRO', 'CURITIBA', 'PR', '80000-000')");
    Sql("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (7, 'CAIXA1')");
    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES (1, '2', 'GASOLINA COMUM', 5.00)");
    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES (2, '2', 'ETANOL', 4.00)");
    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA, SEM_LMC) VALUES (3, '2', 'ARLA', 3.00, 'S')");
    Sql("INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES (4, '0', 'REFRIGERANTE', 5.00)");
    Sql("INSERT INTO TANQUES (NRTANQUE, VOLUME, ID_PRODUTO, ID_CONTRIBUINTE) VALUES (1, 15000, 1, 1)");
    Sql("INSERT INTO TANQUES (NRTANQUE, VOLUME, ID_PRODUTO, ID_CONTRIBUINTE) VALUES (2, 10000, 1, 1)");
    Sql("INSERT INTO TANQUES (NRTANQUE, VOLUME, ID_PRODUTO, ID_CONTRIBUINTE) VALUES (3, 10000, 2, 1)");
    for (int bico = 1; bico <= 3; ++bico)
      Sql("INSERT INTO BICOS (NRBICO, NRTANQUE, NRBOMBA, CODIGO, ID_CONTRIBUINTE) VALUES (" + std::to_string(bico) +
          ", " + std::to_string(bico) + ", 1, " + (bico == 3 ? "2" : "1") + ", 1)");
    for (int dia = 1; dia <= 5; ++dia) {
      db::TParams p;
      p.Add("ID").SetAsInteger(dia);
      p.Add("D").SetAsDate(Marco(dia));
      Sql("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (:ID, 7, :D, 1)", p);
    }
    // Day 1: a 10-litre calibration on nozzle 1; nozzle 3 without a price in the opening.
    Leitura(1, 1, 1000, 1500, 10, 5.10);
    Leitura(1, 2, 2000, 2200, 0, 5.10);
    Leitura(1, 3, 3000, 3300, 0, 0);
    // Day 2: a 5-litre calibration on nozzle 3.
    Leitura(2, 1, 1500, 1800, 0, 5.10);
    Leitura(2, 2, 2200, 2400, 0, 5.10);
    Leitura(2, 3, 3300, 3500, 5, 4.20);
    // Day 3: nozzle 2 has no reading.
    Leitura(3, 1, 1800, 2000, 0, 5.10);
    Leitura(3, 3, 3500, 3600, 0, 4.20);
    // Day 4.
    Leitura(4, 1, 2000, 2100, 0, 5.10);
    Leitura(4, 3, 3600, 3650, 0, 4.20);
    // Note 1001 issued on 29/02 and entered on day 1, note 1002 on day 1, note 1003 on day 3.
    Nota(1, 1001, 1, rtl::TDateTime::EncodeDate(2024, 2, 29));
    NotaTanque(1, "001", 5000);
    NotaTanque(1, "003", 4000);
    Nota(2, 1002, 1, Marco(1));
    NotaTanque(2, "2", 3000);
    Nota(3, 1003, 3, Marco(3));
    NotaTanque(3, "002", 1000);
    // An outbound note of day 3 is no receipt.
    db::TParams saida;
    saida.Add("E").SetAsDateTime(Marco(3) + 0.5);
    Sql("INSERT INTO TNOTA (HANDLE, CTIPONFE, NUMERONF, DDATAEMIT, DDATAENTSAIDA, ID_CONTRIBUINTE) "
        "VALUES (9, '1', 9009, :E, :E, 1)", saida);
    NotaTanque(9, "001", 777);
    t.Commit();
  }

  std::unique_ptr<fuel::TDMLMC> lmc_;
};

}  // namespace fuel_test
