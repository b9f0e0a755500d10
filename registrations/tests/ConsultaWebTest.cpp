// The company, person and postal-code web lookup against the loopback service.
#include <gtest/gtest.h>

#include <memory>

#include "core/InstallationSettings.h"
#include "core/dm.h"
#include "platform/net/HttpClient.h"
#include "platform/net/tests/TestCertificates.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SystemInfo.h"
#include "registrations/dmCadastros.h"
#include "registrations/tests/CadastroFixture.h"
#include "tests/TestSupport.h"
#include "tests/lookup/ServidorConsultas.h"

namespace {

// The service and the client both get this token. The expected addresses in
// EachKindAsksItsAddressWithTheToken repeat its text literally, so a change here must be made
// there too.
constexpr const char* kToken = "0123456789ABCDEFGHIJKLMNOPQR";

// Gives each test its own loopback service over TLS and points the client inside Cad() at it, with
// the same token on both sides. A test then changes one thing, such as the token, the address or
// the answer, and reads the result from HubDevConsulta, HubDevMotivo and the service's log of
// requests.
class ConsultaWebTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    servidor_->TokenHubDev(kToken);
    auto& cliente = Cad().HUBDEVClient;
    cliente.Url = servidor_->UrlHubDev();
    cliente.Token = kToken;
    // The certificate is self-signed, so verification passes only because it is named here as its
    // own authority. AnyAnswerButOkIsAnErrorAndKeepsTheTables clears this field and the same
    // lookup then fails.
    cliente.Http.Tls.CaFile = cert_.CertFile.string();
  }

  std::string Campo(db::TDataSet& tabela, const char* nome) { return tabela.FieldByName(nome).AsString(); }

  // The order of these three members matters: the certificate is written into this directory and
  // the service starts from the certificate's files. Destruction runs backwards, so the service
  // stops before its files go.
  testing_support::TempDir certificados_;
  net::testing::TTestCertificate cert_ = net::testing::MakeSelfSigned(certificados_.Path(), "consultas", "localhost",
                                                                      "DNS:localhost,IP:127.0.0.1");
  // Held by pointer so that a test can stop the service halfway with reset().
  std::unique_ptr<testing_lookup::ServidorConsultas> servidor_ = std::make_unique<testing_lookup::ServidorConsultas>(
      "CHAVE", testing_lookup::CertificadoServidor{cert_.CertFile.string(), cert_.KeyFile.string()});
};

TEST_F(ConsultaWebTest, TypedValuesReachTheServiceEncodedAndTheTokenInTheAddress) {
  // The value holds a space, an ampersand, an equals sign and accented letters. Sent unencoded,
  // its "&cpf=1" would read as a second cpf parameter.
  const std::string cpf = "123 456&cpf=1 ção";
  servidor_->RespostaHubDev("CPF", cpf, R"({"return":"OK","result":{"nome_da_pf":"José da Silva"}})");
  EXPECT_EQ(Cad().HubDevConsulta(cpf, "CPF", "01/02/1990", ""), "OK");
  EXPECT_EQ(Campo(Cad().cdsHUBDEV, "nome_da_pf"), "José da Silva");
  const auto consultas = servidor_->ConsultasHubDev();
  ASSERT_EQ(consultas.size(), 1u);
  EXPECT_EQ(consultas[0].Valor, cpf);
  EXPECT_EQ(consultas[0].Data, "01/02/1990");
  // The space becomes %20, & becomes %26 and = becomes %3D. Each accented letter is two UTF-8
  // bytes, so ç gives %C3%A7 and ã gives %C3%A3, and the slashes of the date become %2F.
  EXPECT_EQ(consultas[0].Alvo,
            std::string("/v2/cpf/?cpf=123%20456%26cpf%3D1%20%C3%A7%C3%A3o&data=01%2F02%2F1990&token=") + kToken);
  EXPECT_EQ(consultas[0].Token, kToken);
  EXPECT_EQ(consultas[0].Autorizacao, "") << "the token travels in the address only";
}

// Each kind's address as the service reads it.
TEST_F(ConsultaWebTest, EachKindAsksItsAddressWithTheToken) {
  struct Caso {
    const char *tipo, *valor, *alvo;
  };
  // With an empty date the address has no data parameter at all. Only the company lookup adds
  // ie=1, after the token, which asks for the state registrations.
  const Caso casos[] = {
      {"CEP", "80010000", "/v2/cep/?cep=80010000&token=0123456789ABCDEFGHIJKLMNOPQR"},
      {"CNPJ", "11222333000181", "/v2/cnpj/?cnpj=11222333000181&token=0123456789ABCDEFGHIJKLMNOPQR&ie=1"},
  };
  for (const Caso& c : casos) {
    servidor_->RespostaHubDev(c.tipo, c.valor, R"({"return":"OK","result":{"nome":"X"}})");
    EXPECT_EQ(Cad().HubDevConsulta(c.valor, c.tipo, "", ""), "OK") << c.tipo << ": " << Cad().HubDevMotivo;
    // The log grows with each turn of the loop, so the last entry is the request just made.
    EXPECT_EQ(servidor_->ConsultasHubDev().back().Alvo, c.alvo);
  }
}

// The service refuses a request without its token in the address (a header
// does not stand for it) or with another one; the user reads why, never the
// token, whatever the service or the network says.
TEST_F(ConsultaWebTest, ARefusedTokenIsToldWithoutShowingIt) {
  // This request goes round HubDevConsulta in order to send the token in a header alone. It has
  // its own options, so it must name the certificate too, or it would fail in the TLS handshake
  // and never reach the service.
  net::THttpOptions opcoes;
  opcoes.Tls.CaFile = cert_.CertFile.string();
  const net::THttpResponse semToken = net::THttpClient(opcoes).Get(
      servidor_->UrlHubDev() + "/v2/cep/?cep=80010000", {{"Authorization", std::string("Bearer ") + kToken}});
  EXPECT_NE(semToken.Body.find("\"NOK\""), std::string::npos) << semToken.Body;

  servidor_->RespostaHubDev("CEP", "80010000", R"({"return":"OK","result":{"localidade":"Curitiba"}})");
  // As long as the right token, 28 characters, so only the content tells them apart.
  const std::string outro = "ZYXWVUTSRQPONMLKJIHGFEDCBA98";
  Cad().HUBDEVClient.Token = outro;
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "Erro");
  EXPECT_EQ(Cad().HubDevMotivo, "o serviço de consulta recusou o pedido: Token Inválido");

  Cad().HUBDEVClient.Token = kToken;
  // Here the service itself repeats the token in its message. The reason shown to the user must
  // carry *** in its place and keep the rest of the text.
  servidor_->RespostaHubDev("CEP", "80010001",
                            std::string(R"({"return":"NOK","message":"token )") + kToken + R"( expirado"})");
  EXPECT_EQ(Cad().HubDevConsulta("80010001", "CEP", "", ""), "Erro");
  EXPECT_EQ(Cad().HubDevMotivo, "o serviço de consulta recusou o pedido: token *** expirado");

  servidor_.reset();  // no service any more: the network's reason
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "Erro");
  EXPECT_NE(Cad().HubDevMotivo.find("sem conexão"), std::string::npos) << Cad().HubDevMotivo;
  // The token is part of the request address, so a network error that quoted the address would
  // show it.
  EXPECT_EQ(Cad().HubDevMotivo.find(kToken), std::string::npos) << Cad().HubDevMotivo;
}

// An address that is not https:// is refused before anything is sent: the
// token would travel in the clear.
TEST_F(ConsultaWebTest, APlainHttpAddressIsRefusedBeforeSending) {
  // Built without a certificate, this service speaks plain HTTP. It knows the token and has a good
  // answer ready, so the scheme of the address is the only cause left for the failure.
  testing_lookup::ServidorConsultas http("CHAVE");
  http.TokenHubDev(kToken);
  http.RespostaHubDev("CEP", "80010000", R"({"return":"OK","result":{"localidade":"Curitiba"}})");
  Cad().HUBDEVClient.Url = http.UrlHubDev();
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "Erro");
  EXPECT_NE(Cad().HubDevMotivo.find("https://"), std::string::npos) << Cad().HubDevMotivo;
  // The empty log shows that the refusal came from the client and not from the service.
  EXPECT_TRUE(http.ConsultasHubDev().empty());
}

// The address and token typed in Instalacao.ini while the program runs are
// the ones the next lookup takes: the user reads what is wrong with them, not
// that they are missing, and once corrected the lookup goes.
TEST_F(ConsultaWebTest, SettingsTypedWhileTheProgramRunsAreTakenByTheNextLookup) {
  Cad().HUBDEVClient.Url.clear();  // as started before the settings were typed
  Cad().HUBDEVClient.Token.clear();
  testing_lookup::ServidorConsultas http("CHAVE");
  // Writes both keys to the settings file and tells Cad() nothing, so the lookup has to read the
  // file by itself.
  const auto digitar = [&](const std::string& url) {
    rtl::TIniFile ini(rtl::PathJoin(Dm().vCaminho, core::InstallationSettings::kFileName));
    ini.WriteString("CONSULTAS", "URL_HUBDEV", url);
    ini.WriteString("CONSULTAS", "TOKEN_HUBDEV", kToken);
  };
  servidor_->RespostaHubDev("CEP", "80010000", R"({"return":"OK","result":{"localidade":"Curitiba"}})");

  digitar(http.UrlHubDev());
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "Erro");
  EXPECT_NE(Cad().HubDevMotivo.find("precisa começar com https://"), std::string::npos) << Cad().HubDevMotivo;
  EXPECT_TRUE(http.ConsultasHubDev().empty());

  // The corrected address replaces the refused one without a restart, so the lookup must not hold
  // on to the first one it took.
  digitar(servidor_->UrlHubDev());
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "OK") << Cad().HubDevMotivo;
  ASSERT_EQ(servidor_->ConsultasHubDev().size(), 1u);
  EXPECT_EQ(servidor_->ConsultasHubDev()[0].Token, kToken);
}

TEST_F(ConsultaWebTest, ACompanyBringsItsStateRegistrations) {
  // Each entry of the list becomes a row of cdsHUBDEVIE. The table is left on its first row, which
  // is why Campo reads 901234567 and not 999.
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
  // A good lookup comes first to put Curitiba in the table. Any later answer that wrote to it
  // would show.
  servidor_->RespostaHubDev("CEP", "80010000", R"({"return":"OK","result":{"localidade":"Curitiba"}})");
  ASSERT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "OK");
  struct Caso {
    const char* cep;
    const char* corpo;
  };
  // A refusal, a status in the wrong case, no status, JSON that is not an object, and text that is
  // not JSON. The second and third carry a result with "Outra", which would reach the table if the
  // status were not checked first and compared exactly.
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
  // The reason left over from the last case, the one that is not JSON.
  EXPECT_EQ(Cad().HubDevMotivo, "o serviço de consulta deu uma resposta que não pôde ser lida");
  ASSERT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "OK");
  EXPECT_EQ(Cad().HubDevMotivo, "") << "a lookup that worked leaves no reason behind";
  // The kind is compared with its case. An unknown one gives an empty string, which is neither
  // "OK" nor "Erro".
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "cep", "", ""), "");  // not one of the three kinds
  Cad().HUBDEVClient.Http.Tls.CaFile.clear();  // an unverified server is not trusted
  EXPECT_EQ(Cad().HubDevConsulta("80010000", "CEP", "", ""), "Erro");
}

}  // namespace
