/*
 * Gives the NFC-e tests a seeded database, a scripted server and the object that sends the
 * requests, so that a test starts from two known coupons. SetUp fills the tables first and then
 * builds the registration module, the server and the requests object; TearDown releases them in
 * the opposite order, before the data module underneath goes. The SQL helpers read back what a
 * request wrote to the tables, while Cupom and Autorizar bring a coupon to the authorised state
 * before the part under test begins.
 */
#pragma once
// A station (the test certificate's company in SP) with its coupons on a
// fresh database and the NF-e server's stand-in answering their requests:
// coupon 101 of two fuel items (one a calibration pour) and a shop item,
// paid in cash and on an instalment, closing order 7; coupon 102 of one shop
// item without order or instalment.

#include <map>
#include <memory>
#include <string>

#include "core/tests/DataModuleFixture.h"
#include "invoicing/nfce/PedidosNFCe.h"
#include "platform/db/Insert.h"
#include "registrations/dmCadastros.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/nfceserver/ServidorNFCe.h"
#include "tests/ui/ScreenTest.h"

namespace nfce_test {

using TColunas = std::map<std::string, rtl::Variant>;
constexpr const char* kSerial = "PDV01";

class CupomTest : public DataModuleTest {
protected:
  // GTEST_SKIP returns from this function alone: a derived fixture's SetUp goes on unless it asks
  // IsSkipped itself. TearDown still runs after a skip, with the three pointers null.
  void SetUp() override {
    testing_ui::App();
    DataModuleTest::SetUp();
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
    Semear();
    cad_ = std::make_unique<registrations::TdmCadastros>(Dm());
    cad_->DataModuleCreate();
    Dm().FEmpresa = 1;
    Dm().FSerie = kSerial;
    Dm().FiscPosPrinter1.Porta = TempFolder() + "/recibo.prn";
    servidor_ = std::make_unique<testing_nfce::TServidorNFCe>(MainParams());
    pedidos_ = std::make_unique<invoicing::nfce::TPedidosNFCe>(Dm(), *cad_);
    Rapido(*pedidos_);
  }
  void TearDown() override {
    if (servidor_) {
      const auto irregulares = servidor_->Irregularidades();
      // The streamed part is evaluated just when the expectation fails, so front() is not called
      // on an empty list.
      EXPECT_TRUE(irregulares.empty()) << irregulares.front();
    }
    pedidos_.reset();
    servidor_.reset();
    cad_.reset();
    DataModuleTest::TearDown();
  }

  // Short waits, as many of them: the stand-in answers within milliseconds.
  static void Rapido(invoicing::nfce::TPedidosNFCe& p) {
    p.IntervaloMs = 10;
    p.EsperaFinalMs = 20;
    p.IntervaloCancelamentoMs = 10;
    p.Tentativas = 200;
  }

  void Inserir(const std::string& tabela, const TColunas& colunas) {
    db::InsertRow(Conn(), tabela, db::TParamValues(colunas.begin(), colunas.end()));
  }
  rtl::Variant Valor(const std::string& sql) { return Conn().ExecScalar(sql); }
  // NULL comes back as an empty string, so a comparison with "" cannot tell the two apart.
  std::string Texto(const std::string& sql) {
    const rtl::Variant v = Valor(sql);
    return v.IsNull() ? std::string() : v.AsString();
  }
  long long Contar(const std::string& sql) { return Valor(sql).AsInteger(); }

  // Reads the NFC-e number, series and key as they stand at the call, one query per column. They
  // are empty for a coupon not yet sent, so a coupon to be cancelled has to be read after its
  // authorisation.
  invoicing::nfce::TCupomNFCe Cupom(int coo) {
    invoicing::nfce::TCupomNFCe c;
    c.COO = coo;
    c.SERIAL = kSerial;
    const auto campo = [&](const char* nome) {
      return Texto(std::string("SELECT ") + nome + " FROM CF_CUPOM WHERE COO = " + std::to_string(coo));
    };
    c.NUMERONFCE = campo("NUMERONFCE");
    c.SERIENFCE = campo("SERIENFCE");
    c.CHAVENFCE = campo("CHAVENFCE");
    return c;
  }
  // Sends the coupon through the stand-in; the hand-off's answer.
  std::string Autorizar(int coo) { return pedidos_->EnviarNFCE(Cupom(coo)); }

  registrations::TdmCadastros& Cad() { return *cad_; }
  invoicing::nfce::TPedidosNFCe& Pedidos() { return *pedidos_; }
  testing_nfce::TServidorNFCe& Servidor() { return *servidor_; }

private:
  void Semear() {
    const testing_support::TCadeiaTeste& cert = testing_support::CadeiaTeste();
    Inserir("CONTRIBUINTE",
            {{"ID", 1}, {"RAZAOSOCIAL", "EMPRESA TESTE LTDA"}, {"NOMEFANTASIA", "POSTO TESTE"}, {"CNPJ", cert.CNPJ},
             {"IE", "110042490114"}, {"ENDERECO", "AV PAULISTA"}, {"NUMERO", "1000"}, {"BAIRRO", "BELA VISTA"},
             {"CODMUN", 3550308}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}, {"CEP", "01310-100"}, {"REGIME", 3},
             {"RAMO", 2}});
    SeguirChaves("CONTRIBUINTE");
    Inserir("CHAVES", {{"SERIAL", kSerial}});
    for (auto [id, nome, ncm] : {std::tuple{1, "GASOLINA COMUM", "27101259"}, std::tuple{2, "AGUA MINERAL", "22011000"}})
      Inserir("PRODUTOS", {{"ID", id}, {"DESCRICAO", nome}, {"NCM", ncm}, {"UNIDADE", "UN"}, {"CODIGOCFOP", "5656"}});
    const auto data = rtl::TDateTime::EncodeDate(2024, 3, 15);
    const auto hora = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 30, 0);
    // Both coupons get VALOR 2.5, which differs from their item totals of 226 and 3; an expected
    // 3.0 therefore shows that the items were summed.
    for (int coo : {101, 102})
      Inserir("CF_CUPOM", {{"COO", coo}, {"SERIAL", kSerial}, {"ID_CONTRIBUINTE", 1}, {"ID_CAIXA", 5},
                           {"DATA_MOVIMENTO", data}, {"DATAHORA", hora}, {"ECF_TIPO", "NFC-E"}, {"CANCELADO", "N"},
                           {"VALOR", 2.5}, {"INFADICIONALNFCE", "OBRIGADO PELA PREFERENCIA"}});
    const auto item = [&](int coo, int n, int produto, const char* descricao, double qtd, double valor,
                          TColunas extra) {
      // The net value is derived, for example 20 * 5.5 = 110. The extra columns are applied last,
      // so they can replace a default as well as add to it.
      TColunas c = {{"COO", coo}, {"SERIAL", kSerial}, {"ITEM", n}, {"ID_PRODUTO", produto}, {"DESCRICAO", descricao},
                    {"QTD", qtd}, {"VALOR", valor}, {"VALOR_LIQ", qtd * valor}, {"CANCELADO", "N"}, {"ID_CONTRIBUINTE", 1}};
      for (auto& [k, v] : extra) c[k] = v;
      Inserir("CF_CUPOM_ITEM", c);
    };
    // The two readings differ by the quantity: 1254.567 - 1234.567 = 20.
    item(101, 1, 1, "GASOLINA COMUM", 20, 5.5, {{"SEQ_ABAST", 900}, {"BICO", 3}, {"EI", 1234.567}, {"EF", 1254.567}});
    item(101, 2, 1, "GASOLINA COMUM", 20, 5.5,
         {{"SEQ_ABAST", 901}, {"BICO", 4}, {"AFERICAO", "S"}, {"EI", 500.0}, {"EF", 520.0}});
    item(101, 3, 2, "AGUA MINERAL", 2, 3.0, {});
    item(102, 1, 2, "AGUA MINERAL", 1, 3.0, {});
    // 900 - 897 = 3 and 901 - 897 = 4, the same pairs as SEQ_ABAST and BICO in the items above.
    for (int id : {900, 901})
      Inserir("BICOSABAST", {{"ID", id}, {"NRBICO", id - 897}, {"CUPOM", "101"}, {"CUPOM_SN", "1"}});
    SeguirChaves("BICOSABAST");
    // The two tenders cover the items, calibration pour included: 100 + 126 = 226 = 110 + 110 + 6.
    // The order's tender below repeats that sum.
    Inserir("CF_CUPOM_FPG", {{"COO", 101}, {"SERIAL", kSerial}, {"ITEM", 1}, {"VALOR", 100.0}, {"CANCELADO", "N"},
                             {"INDICE", 1}, {"DESCRICAO", "DINHEIRO"}});
    Inserir("CF_CUPOM_FPG", {{"COO", 101}, {"SERIAL", kSerial}, {"ITEM", 2}, {"VALOR", 126.0}, {"CANCELADO", "N"},
                             {"INDICE", 5}, {"DESCRICAO", "A PRAZO"}});
    Inserir("QX_PEDIDO", {{"ID", 7}, {"TIPO_PEDIDO", "P"}, {"COO", 101}, {"SERIAL", kSerial}, {"DATA_PAG", hora},
                          {"DATA_EMISSAO", hora}});
    Inserir("QX_PEDIDO_FPG", {{"ID", 7}, {"TIPO_PEDIDO", "P"}, {"ITEM", 1}, {"VALOR", 226.0}});
  }

  std::unique_ptr<registrations::TdmCadastros> cad_;
  std::unique_ptr<testing_nfce::TServidorNFCe> servidor_;
  std::unique_ptr<invoicing::nfce::TPedidosNFCe> pedidos_;
};

}  // namespace nfce_test
