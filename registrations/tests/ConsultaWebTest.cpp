// The company, person and postal-code web lookup against the loopback service.
#include <gtest/gtest.h>

#include <memory>

#include "platform/net/tests/TestCertificates.h"
#include "registrations/dmCadastros.h"
#include "registrations/tests/CadastroFixture.h"
#include "tests/TestSupport.h"
#include "tests/lookup/ServidorConsultas.h"

namespace {

constexpr const char* kToken = "0123456789ABCDEFGHIJKLMNOPQR";

class ConsultaWebTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    servidor_->TokenHubDev(kToken);
    auto& cliente = Cad().HUBDEVClient;
    cliente.Url = servidor_->UrlHubDev();
    cliente.Token = kToken;
    cliente.Http.Tls.CaFile = cert_.CertFile.string();
  }

  std::string Campo(db::TDataSet& tabela, const char* nome) { return tabela.FieldByName(nome).AsString(); }

  testing_support::TempDir certificados_;
  net::testing::TTestCertificate cert_ = net::testing::MakeSelfSigned(certificados_.Path(), "consultas", "localhost",
                                                                      "DNS:localhost,IP:127.0.0.1");
  std::unique_ptr<testing_lookup::ServidorConsultas> servidor_ = std::make_unique<testing_lookup::ServidorConsultas>(
      "CHAVE", testing_lookup::CertificadoServidor{cert_.CertFile.string(), cert_.KeyFile.string()});
};

TEST_F(ConsultaWebTest, TypedValuesReachTheServiceEncodedAndTheTokenInAHeader) {
  const std::string cpf = "123 456&cpf=1 ção";
  servidor_->RespostaHubDev("CPF", cpf, R"({"return":"OK","result":{"nome_da_pf":"José da Silva"}})");
  EXPECT_EQ(Cad().HubDevConsulta(cpf, "CPF", "01/02/1990", ""), "OK");
  EXPECT_EQ(Campo(Cad().cdsHUBDEV, "nome_da_pf"), "José da Silva");
  const auto consultas = servidor_->ConsultasHubDev();
  ASSERT_EQ(consultas.size(), 1u);
  EXPECT_EQ(consultas[0].Valor, cpf);
  EXPECT_EQ(consultas[0].Data, "01/02/1990");
  EXPECT_EQ(consultas[0].Alvo, "/v2/cpf/?cpf=123%20456%26cpf%3D1%20%C3%A7%C3%A3o&data=01%2F02%2F1990");
  EXPECT_EQ(consultas[0].Autorizacao, std::string("Bearer ") + kToken);
  EXPECT_FALSE(consultas[0].TokenNoEndereco);
}

TEST_F(ConsultaWebTest, ACompanyBringsItsStateRegistrations) {
  servidor_->RespostaHubDev("CNPJ", "11222333000181", R"({"return":"OK","result":{"nome":"POSTO A",
      "inscricoes_estaduais":[{"ie_uf_origem":"901234567"},{"ie_uf_origem":"999"}]}})");
  servidor_->RespostaHubDev("CNPJ", "11444777000161", R"({"return":"OK","result":{"nome":"POSTO B"}})");
  ASSERT_EQ(Cad().HubDevConsulta("11222333000181", "CNPJ", "", ""), "OK");
  EXPECT_EQ(Cad().cdsHUBDEVIE.RecordCount(), 2);
  EXPECT_EQ(Campo(Cad().cdsHUBDEVIE, "ie_uf_origem"), "901234567");
  EXPECT_NE(servidor_->ConsultasHubDev().back().Alvo.find("&ie=1"), std::string::npos);
  // A company without registrations does not keep the last one's.
  ASSERT_EQ(Cad().HubDevConsulta("11444777000161", "CNPJ", "", ""), "OK");
  EXPECT_EQ(Campo(Cad().cdsHUBDEV, "nome"), "POSTO B");
  EXPECT_EQ(Cad().cdsHUBDEVIE.RecordCount(), 0);
}

TEST_F(ConsultaWebTest, AnyAnswerButOkIsAnErrorAndKeepsTheTables) {
  servidor_->RespostaHubDev("CEP", "80010000", R"({"return":"OK","result":{"localidade":"Curitiba"}})");
  ASSERT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "OK");
  struct Caso {
    const char* cep;
    const char* corpo;
  };
  const Caso casos[] = {
      {"80010001", R"({"return":"NOK","message":"CEP inválido"})"},
      {"80010002", R"({"return":"ok","result":{"localidade":"Outra"}})"},
      {"80010003", R"({"result":{"localidade":"Outra"}})"},
      {"80010004", R"(["return","OK"])"},
      {"80010005", "não é JSON"},
  };
  for (const Caso& caso : casos) {
    servidor_->RespostaHubDev("CEP", caso.cep, caso.corpo);
    EXPECT_EQ(Cad().HubDevConsulta(caso.cep, "CEP", "", ""), "Erro") << caso.corpo;
    EXPECT_EQ(Campo(Cad().cdsHUBDEV, "localidade"), "Curitiba") << caso.corpo;
    EXPECT_FALSE(Cad().HubDevMotivo.empty()) << caso.corpo;
  }
  EXPECT_EQ(Cad().HubDevMotivo, "o serviço de consulta deu uma resposta que não pôde ser lida");
  ASSERT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "OK");
  EXPECT_EQ(Cad().HubDevMotivo, "") << "a lookup that worked leaves no reason behind";
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "cep", "", ""), "");  // not one of the three kinds
  Cad().HUBDEVClient.Http.Tls.CaFile.clear();  // an unverified server is not trusted
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "Erro");
}

}  // namespace
