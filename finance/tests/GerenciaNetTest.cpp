// The payment provider's client against the loopback stand-in of the
// provider's API.

#include <gtest/gtest.h>

#include "finance/provider/RespostaProvedor.h"
#include "finance/provider/dmBoleto.h"
#include "finance/tests/ProvedorFixture.h"
#include "platform/net/NetError.h"

namespace {

using finance::LerRespostaProvedor;
using finance::ParametrosCobranca;
using finance_test::TProvedorTeste;

// Drives the payment client over HTTPS against a local server that records each request,
// authorisation and refusal, so the tests check both what the client returns and what it sent.
// Most tests start with Conectar, which configures the client and authorises it once, then send
// operations by name through GerenciaNetRequest and parse the reply text with LerRespostaProvedor.
// A fresh fixture per test starts the server's counters at zero, and the client's clock moves only
// when a test advances it.
class GerenciaNetTest : public ::testing::Test {
protected:
  TProvedorTeste provedor;
  finance::TGerenciaNet& Cliente() { return *provedor.cliente; }
  testing_provedor::ServidorProvedor& Servidor() { return provedor.servidor; }
};

TEST_F(GerenciaNetTest, AuthorisationSendsTheClientCredentialsAndSaysWhetherATokenCame) {
  // Conectar authorises once itself and drops the answer, so a wrong secret does not throw here.
  // With the explicit call that follows, the wrong secret is tried twice, hence the two problems
  // counted at the end.
  provedor.Conectar("segredo errado");
  EXPECT_EQ(Cliente().GerenciaNetAuthorize(), "Fail to connect");
  EXPECT_TRUE(Cliente().GerenciaNetTokenExpired());

  provedor.Conectar();
  EXPECT_EQ(Cliente().GerenciaNetAuthorize(), "Connected");
  EXPECT_FALSE(Cliente().GerenciaNetTokenExpired());
  const auto pedidos = Servidor().Requisicoes();
  ASSERT_FALSE(pedidos.empty());
  EXPECT_EQ(pedidos.back().Corpo, R"({"grant_type":"client_credentials"})");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(pedidos.back().Autorizacao.rfind("Basic ", 0), 0u);
  // Only the wrong secret was refused.
  ASSERT_EQ(Servidor().Problemas().size(), 2u);
  EXPECT_EQ(Servidor().Problemas()[0], "authorize: wrong client credentials");
}

TEST_F(GerenciaNetTest, AnOperationBeforeTheConfigurationIsRefusedAsNotConfigured) {
  try {
    // Conectar was not called, so the client has no credentials or address; the operation must
    // throw before anything goes out.
    Cliente().GerenciaNetRequest("detailCharge", ParametrosCobranca("1001"), {});
    FAIL() << "an unconfigured client sent a request";
  } catch (const core::EProvedorNaoConfigurado& e) {
    EXPECT_NE(std::string(e.what()).find("a cobrança por boleto não está configurada"), std::string::npos);
  }
  EXPECT_TRUE(Servidor().Requisicoes().empty());
  // Authorising reports the same missing configuration as text, where an operation throws.
  EXPECT_EQ(Cliente().GerenciaNetAuthorize(), "Fail to connect");
}

TEST_F(GerenciaNetTest, AnExpiredTokenIsRenewedBeforeTheRequest) {
  provedor.Conectar();
  EXPECT_EQ(Servidor().Autorizacoes(), 1);
  Cliente().GerenciaNetRequest("detailCharge", ParametrosCobranca("1001"), {});
  // Still one authorisation: the request reused the token that Conectar obtained.
  EXPECT_EQ(Servidor().Autorizacoes(), 1);

  // The provider's tokens last 600 s; the client renews them a little before.
  provedor.relogio.Avancar(std::chrono::seconds(575));
  // After 575 of the 600 seconds the token still has 25 left, yet it already counts as expired.
  EXPECT_TRUE(Cliente().GerenciaNetTokenExpired());
  Cliente().GerenciaNetRequest("detailCharge", ParametrosCobranca("1001"), {});
  EXPECT_EQ(Servidor().Autorizacoes(), 2);
  EXPECT_EQ(Servidor().Requisicoes().back().Autorizacao, "Bearer token-2");
  // No refused token means the renewal came from the client's own clock, ahead of the request, and
  // not as a reaction to a refusal.
  EXPECT_EQ(Servidor().TokensRecusados(), 0);
}

TEST_F(GerenciaNetTest, ATokenTheProviderDroppedIsRenewedOnceAndTheRequestRepeated) {
  provedor.Conectar();
  // Only the server forgets the token. The client's clock has not moved, so it still sends the old
  // one, is refused once, authorises again and repeats the request.
  Servidor().ExpirarTokens();
  const auto resposta = LerRespostaProvedor(Cliente().GerenciaNetRequest("detailCharge", ParametrosCobranca("1001"), {}));
  EXPECT_EQ(Servidor().TokensRecusados(), 1);
  EXPECT_EQ(Servidor().Autorizacoes(), 2);
  // The charge does not exist: the provider's refusal, not the token's.
  EXPECT_FALSE(resposta.Aceita);
  EXPECT_EQ(resposta.MensagemRecusa("Erro ao Consultar Cobrança "),
            "Erro ao Consultar Cobrança 3500010 charge_not_found Charge not found");
}

TEST_F(GerenciaNetTest, RefusalsAndAnswersWithoutACodeNeverReadAsAccepted) {
  provedor.Conectar();
  // Here the description is an object and not plain text. The expected message keeps only its
  // "message" part and leaves the property name out.
  Servidor().RecusarProxima(400, {{"code", 3500034},
                                  {"error", "validation_error"},
                                  {"error_description", {{"property", "/id"}, {"message", "Propriedade inválida"}}}});
  const auto recusa = LerRespostaProvedor(Cliente().GerenciaNetRequest("settleCharge", ParametrosCobranca("7"), {}));
  EXPECT_FALSE(recusa.Aceita);
  // Reduced to ASCII: each accented letter becomes one "?".
  EXPECT_EQ(recusa.MensagemRecusa(""), "3500034 validation_error Propriedade inv?lida");

  // A charge id that is no number reaches no route: an empty 404.
  const auto semRota = LerRespostaProvedor(Cliente().GerenciaNetRequest("detailCharge", ParametrosCobranca("x/y"), {}));
  EXPECT_FALSE(semRota.Aceita);
  // The reply had no body to take a code from, so this one is the HTTP status.
  EXPECT_EQ(semRota.Codigo, "404");

  // An unknown operation name is a caller's mistake: it throws instead of giving a reply to parse.
  EXPECT_THROW(Cliente().GerenciaNetRequest("deleteEverything", {}, {}), std::invalid_argument);
}

TEST_F(GerenciaNetTest, AProviderThatDoesNotAnswerIsANetworkError) {
  // A closed port answers nothing.
  testing_support::WriteFile(provedor.pasta.Path() / "config.json",
                             R"({"url": {"sandbox": "https://localhost:1"}})");
  provedor.cliente->ConfigureService(finance_test::kClientId, finance_test::kClientSecret, "sandbox", "config.json");
  // The same unreachable address shows up in two ways: authorising gives a text, an operation
  // throws ENetError. Callers have to handle both.
  EXPECT_EQ(Cliente().GerenciaNetAuthorize(), "Fail to connect");
  EXPECT_THROW(Cliente().GerenciaNetRequest("detailCharge", ParametrosCobranca("1"), {}), net::ENetError);
}

TEST_F(GerenciaNetTest, SettingsMustNameHttpsAddressesInTheDataFolder) {
  testing_support::WriteFile(provedor.pasta.Path() / "config.json", R"({"url": {"api": "http://localhost:80"}})");
  EXPECT_THROW(Cliente().ConfigureService("a", "b", "api", "config.json"), std::runtime_error);
  EXPECT_FALSE(Cliente().Configurado());
  // A path that climbs out of the data folder is an invalid argument, while bad contents in a
  // permitted file are a runtime error.
  EXPECT_THROW(Cliente().ConfigureService("a", "b", "api", "../config.json"), std::invalid_argument);
  testing_support::WriteFile(provedor.pasta.Path() / "config.json", "not json");
  EXPECT_THROW(Cliente().ConfigureService("a", "b", "api", "config.json"), std::runtime_error);

  // Without a settings file the provider's published addresses serve.
  std::filesystem::remove(provedor.pasta.Path() / "config.json");
  Cliente().ConfigureService("a", "b", "sandbox", "config.json");
  EXPECT_EQ(Cliente().UrlBase(), "https://sandbox.gerencianet.com.br");
  Cliente().ConfigureService("a", "b", "api", "config.json");
  EXPECT_EQ(Cliente().UrlBase(), "https://api.gerencianet.com.br");
  // The download host differs from the API host set above and is still the provider's: the domain
  // at the end of the host name decides. The next address only begins with that name and belongs
  // to example.net.
  EXPECT_TRUE(Cliente().EnderecoDoProvedor("https://download.gerencianet.com.br/v1/boleto.pdf"));
  EXPECT_FALSE(Cliente().EnderecoDoProvedor("https://gerencianet.com.br.example.net/boleto.pdf"));
}

TEST_F(GerenciaNetTest, OnlyHttpsAddressesOfTheProvidersHostsAreItsOwn) {
  provedor.Conectar();
  struct Caso {
    const char* url;
    bool proprio;
  };
  for (const Caso& caso : {Caso{"https://localhost:8443/boleto/1.pdf", true}, Caso{"HTTPS://LOCALHOST/x", true},
                           Caso{"https://pdf.localhost/1", true}, Caso{"http://localhost/boleto.pdf", false},
                           Caso{"https://localhost.example.com/1", false}, Caso{"https://evillocalhost/1", false},
                           Caso{"https://user@localhost/1", false}, Caso{"https://example.com/?localhost", false},
                           Caso{"file:///etc/passwd", false}, Caso{"javascript:alert(1)", false}, Caso{"", false}}) {
    EXPECT_EQ(Cliente().EnderecoDoProvedor(caso.url), caso.proprio) << caso.url;
  }
}

TEST(RespostaProvedor, ReadsTheCodeAsTextAndSurvivesAnythingElse) {
  EXPECT_TRUE(LerRespostaProvedor(R"(  {"code":"200","data":{"status":"paid"}} )").Aceita);
  EXPECT_EQ(LerRespostaProvedor(R"({"code":200,"data":{"status":"paid"}})").TextoDados("status"), "paid");
  // The code is compared whole: 2000 begins with 200 but is no success.
  EXPECT_FALSE(LerRespostaProvedor(R"({"code":2000})").Aceita);
  const auto lixo = LerRespostaProvedor("<html>Bad gateway</html>");
  EXPECT_FALSE(lixo.Aceita);
  // A reply that is not JSON becomes a refusal with this error instead of an exception.
  EXPECT_EQ(lixo.Erro, "invalid_reply");
  // The two accented letters take two bytes each and give one "?" each; the lone byte FF, which is
  // not valid UTF-8, gives one too.
  EXPECT_EQ(finance::ApenasAscii("a\xC3\xA7\xC3\xA3o \xFF!"), "a??o ?!");
}

}  // namespace
