// The customer screen's web lookups: a company by its CNPJ, a person by CPF
// and birth date, an address by its CEP, and the messages that say why a
// lookup failed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <memory>

#include "platform/net/tests/TestCertificates.h"
#include "platform/rtl/Format.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/tests/CadastroFixture.h"
#include "tests/TestSupport.h"
#include "tests/lookup/ServidorConsultas.h"

namespace {

using registrations::TFormCadClienteNew;

constexpr const char* kTokenCliente = "0123456789ABCDEFGHIJKLMNOPQR";
constexpr const char* kCNPJConsultado = "11222333000181";
constexpr const char* kCPFConsultado = "52998224725";
// Compared with the whole message, so a change to the screen's question must be made here as well.
constexpr const char* kPergunta = "Deseja buscar dados automático?";

// Drives the customer form against a loopback TLS service. Tests type into the fields and call the
// form's exit handlers themselves, then look at three places: the fields, the messages the base
// fixture collects in mensagens_, and the requests the service logged.
class FormCadClienteConsultaTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    servidor_->TokenHubDev(kTokenCliente);
    auto& cliente = Cad().HUBDEVClient;
    cliente.Url = servidor_->UrlHubDev();
    cliente.Token = kTokenCliente;
    // The service's certificate is self-signed, so the client can verify it only when it is given
    // as its own authority.
    cliente.Http.Tls.CaFile = cert_.CertFile.string();
    // The answer comes in the form a person would read: mixed case, a lower-case uf and a
    // punctuated CEP. It has no municipality code and no telephone. Its CEP without punctuation,
    // 80020310, is the key of the next answer, which does bring the code.
    servidor_->RespostaHubDev("CNPJ", kCNPJConsultado, R"({"return":"OK","result":{"nome":"Posto Boa Viagem Ltda",
        "fantasia":"Posto Boa Viagem","abertura":"05/03/2001","logradouro":"Rua Xv de Novembro","numero":"100",
        "complemento":"Sala 2","bairro":"Centro","municipio":"Curitiba","uf":"pr","cep":"80.020-310",
        "email":"contato@posto.com.br","inscricoes_estaduais":[{"ie_uf_origem":"90.123.456-78"}]}})");
    servidor_->RespostaHubDev("CEP", "80020310", R"({"return":"OK","result":{"logradouro":"Rua Xv de Novembro",
        "bairro":"Centro","localidade":"Curitiba","uf":"PR","ibge":"4106902"}})");
    servidor_->RespostaHubDev("CPF", kCPFConsultado, R"({"return":"OK","result":{"nome_da_pf":"Ana de Souza"}})");
  }

  // Opens a form on a new customer of the given kind and hands it to the test. The change handler
  // is called directly, so the kind is in force before any document number is typed.
  std::unique_ptr<TFormCadClienteNew> Incluindo(const char* pessoa) {
    auto f = std::make_unique<TFormCadClienteNew>(Dm(), Cad());
    f->show();
    f->Ac_Incluir->trigger();
    Escolher(f->Lista("PESSOA"), pessoa);
    f->cbxPessoaChange();
    return f;
  }

  std::string Texto(TFormCadClienteNew& f, const char* coluna) { return f.Linha(coluna)->text().toStdString(); }
  // Reads the service's log, so it must not be called once a test has reset servidor_.
  std::size_t Consultas() const { return servidor_->ConsultasHubDev().size(); }

  // The certificate needs this directory and the service needs the certificate, so the three must
  // stay in this order.
  testing_support::TempDir certificados_;
  net::testing::TTestCertificate cert_ = net::testing::MakeSelfSigned(certificados_.Path(), "consultas", "localhost",
                                                                      "DNS:localhost,IP:127.0.0.1");
  std::unique_ptr<testing_lookup::ServidorConsultas> servidor_ = std::make_unique<testing_lookup::ServidorConsultas>(
      "CHAVE", testing_lookup::CertificadoServidor{cert_.CertFile.string(), cert_.KeyFile.string()});
};

TEST_F(FormCadClienteConsultaTest, ACompanyIsFilledFromItsCnpjAndItsPostalCode) {
  auto f = Incluindo("J");
  // Typed before the lookup and expected empty after it: the company's data replaces the telephone
  // even though the answer brings none.
  f->Linha("FONE1")->setText("4133330000");
  f->Linha("CPF_CNPJ")->setText(kCNPJConsultado);
  f->EditCPFCNPJExit();
  // No reply was scripted, and the fields are filled all the same, so the question counts as
  // accepted by default.
  ASSERT_EQ(Ultima(), kPergunta);
  EXPECT_EQ(mensagens_.Messages().back().title, "Pergunta");
  EXPECT_EQ(Texto(*f, "RAZAOSOCIAL"), "POSTO BOA VIAGEM LTDA");
  EXPECT_EQ(Texto(*f, "NOMEFANTASIA"), "POSTO BOA VIAGEM");
  EXPECT_EQ(Texto(*f, "ENDERECO"), "RUA XV DE NOVEMBRO");
  EXPECT_EQ(Texto(*f, "NUMERO"), "100");
  EXPECT_EQ(Texto(*f, "COMPLEMENTO"), "SALA 2");
  EXPECT_EQ(Texto(*f, "BAIRRO"), "CENTRO");
  EXPECT_EQ(Texto(*f, "CIDADE"), "CURITIBA");
  EXPECT_EQ(Texto(*f, "UF"), "PR");
  EXPECT_EQ(Texto(*f, "CEP"), "80020310");
  EXPECT_EQ(Texto(*f, "EMAIL"), "CONTATO@POSTO.COM.BR");
  EXPECT_EQ(Texto(*f, "FONE1"), "");
  // The company's answer has no such code. It comes from the second request, made with the CEP
  // that the first one brought.
  EXPECT_EQ(Texto(*f, "CODMUN"), "4106902");  // from the postal-code lookup
  // Taken from the list of state registrations, with 90.123.456-78 reduced to its digits.
  EXPECT_EQ(f->EditRGIE->text(), "9012345678");
  EXPECT_EQ(rtl::DateToStr(f->Valor("DATA_NASC").AsDateTime()), "05/03/2001");
  // One request for the company and one for its postal code, the latter sent as digits only.
  ASSERT_EQ(Consultas(), 2u);
  EXPECT_EQ(servidor_->ConsultasHubDev()[1].Valor, "80020310");

  // What the lookup filled is saved as typed.
  f->Ac_Salvar->trigger();
  // UltimoID is set when the save worked; otherwise the last message tells why.
  ASSERT_TRUE(f->UltimoID) << Ultima();
  EXPECT_EQ(Valor("SELECT RAZAOSOCIAL || '|' || IE || '|' || CODMUN FROM CLIENTES").AsString(),
            "POSTO BOA VIAGEM LTDA|9012345678|4106902");
}

TEST_F(FormCadClienteConsultaTest, NoLookupUnlessTheUserWantsItAndAPersonNeedsABirthDate) {
  auto empresa = Incluindo("J");
  // Picks the second button of the next message, counting from 0.
  mensagens_.Script({1});  // "NÃO"
  empresa->Linha("CPF_CNPJ")->setText(kCNPJConsultado);
  empresa->EditCPFCNPJExit();
  EXPECT_EQ(Ultima(), kPergunta);
  EXPECT_TRUE(Texto(*empresa, "RAZAOSOCIAL").empty());
  EXPECT_EQ(Consultas(), 0u);

  auto pessoa = Incluindo("F");
  pessoa->Linha("CPF_CNPJ")->setText(kCPFConsultado);
  // The count is compared because Ultima() would still return the question asked for the company.
  const std::size_t antes = mensagens_.Messages().size();
  pessoa->EditCPFCNPJExit();  // no birth date: nothing is asked
  EXPECT_EQ(mensagens_.Messages().size(), antes);
  EXPECT_EQ(Consultas(), 0u);

  // With a birth date loaded, leaving the same field again now asks, and the date goes to the
  // service as dd/mm/yyyy.
  pessoa->Carregar("DATA_NASC", rtl::StrToDate("01/02/1990"));
  pessoa->EditCPFCNPJExit();
  EXPECT_EQ(Ultima(), kPergunta);
  EXPECT_EQ(Texto(*pessoa, "RAZAOSOCIAL"), "ANA DE SOUZA");
  // A person has no trade name in the answer, so the one name fills both fields.
  EXPECT_EQ(Texto(*pessoa, "NOMEFANTASIA"), "ANA DE SOUZA");
  ASSERT_EQ(Consultas(), 1u);
  EXPECT_EQ(servidor_->ConsultasHubDev()[0].Data, "01/02/1990");
}

TEST_F(FormCadClienteConsultaTest, LeavingThePostalCodeFillsTheAddress) {
  auto f = Incluindo("F");
  f->Linha("CEP")->setText("80020310");
  f->EditCEPExit();
  EXPECT_EQ(Texto(*f, "ENDERECO"), "RUA XV DE NOVEMBRO");
  EXPECT_EQ(Texto(*f, "BAIRRO"), "CENTRO");
  EXPECT_EQ(Texto(*f, "CIDADE"), "CURITIBA");
  EXPECT_EQ(Texto(*f, "UF"), "PR");
  EXPECT_EQ(Texto(*f, "CODMUN"), "4106902");
  // Unlike the CNPJ and the CPF, the postal code is looked up without asking first.
  EXPECT_TRUE(mensagens_.Messages().empty());
}

// The address is looked up once per CEP typed: leaving the field again keeps
// what was corrected by hand; another CEP is looked up again.
TEST_F(FormCadClienteConsultaTest, LeavingThePostalCodeAgainKeepsTheCorrectedAddress) {
  auto f = Incluindo("F");
  f->Linha("CEP")->setText("80020310");
  f->EditCEPExit();
  ASSERT_EQ(Texto(*f, "BAIRRO"), "CENTRO");
  f->Linha("BAIRRO")->setText("CENTRO HISTORICO");
  f->EditCEPExit();
  EXPECT_EQ(Texto(*f, "BAIRRO"), "CENTRO HISTORICO");
  EXPECT_EQ(Consultas(), 1u);
  // Leaving the field empty makes the form forget the last CEP and sends nothing. The same number
  // typed afterwards counts as new, which takes the requests from 1 to 2 and not to 3.
  f->Linha("CEP")->clear();
  f->EditCEPExit();
  f->Linha("CEP")->setText("80020310");
  f->EditCEPExit();
  EXPECT_EQ(Texto(*f, "BAIRRO"), "CENTRO") << "typed again, it is looked up again";
  EXPECT_EQ(Consultas(), 2u);
  EXPECT_TRUE(mensagens_.Messages().empty());
}

// Without the look-up service the screen says so once, with what to do, and
// then lets the address be typed: no message on each leaving nor on each customer.
TEST_F(FormCadClienteConsultaTest, AMissingLookupServiceIsToldOnce) {
  Cad().HUBDEVClient.Url.clear();
  auto f = Incluindo("F");
  // The same CEP twice and then another one, so neither repeating nor changing it may bring the
  // message back.
  for (const char* cep : {"80020310", "80020310", "01310100"}) {
    f->Linha("CEP")->setText(cep);
    f->EditCEPExit();
  }
  f->Ac_IncluirExecute();
  f->Linha("CEP")->setText("80010000");
  f->EditCEPExit();
  // One message for four departures from the field, the last of them on a second customer in the
  // same form.
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  EXPECT_NE(Ultima().find("URL_HUBDEV"), std::string::npos) << Ultima();
  EXPECT_NE(Ultima().find("Preencha o endereço à mão"), std::string::npos) << Ultima();
  EXPECT_EQ(Consultas(), 0u);
}

// Each failure names the lookup and says why, and the typed data stays.
TEST_F(FormCadClienteConsultaTest, AFailedLookupSaysWhyAndKeepsWhatWasTyped) {
  // Kept apart so that each turn can restore the address without asking the service for it.
  const std::string endereco = servidor_->UrlHubDev();
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    const char* motivo;
  };
  // The case that stops the service must stay last, because nothing in the loop starts it again.
  const Caso casos[] = {
      {"sem chave", [&] { Cad().HUBDEVClient.Token.clear(); }, "TOKEN_HUBDEV"},
      {"sem endereço", [&] { Cad().HUBDEVClient.Url.clear(); }, "URL_HUBDEV"},
      {"chave recusada", [&] { Cad().HUBDEVClient.Token = "OUTRA"; }, "Token Inválido"},
      {"fora do ar", [&] { servidor_.reset(); }, "sem conexão com o serviço de consulta"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Undoes what the case before changed, so that each failure has a single cause.
    Cad().HUBDEVClient.Url = endereco;
    Cad().HUBDEVClient.Token = kTokenCliente;
    caso.preparar();
    auto f = Incluindo("J");
    f->Linha("RAZAOSOCIAL")->setText("DIGITADO");
    f->Linha("CPF_CNPJ")->setText(kCNPJConsultado);
    f->EditCPFCNPJExit();
    // Copied now, because the postal-code lookup further down puts a newer message in its place.
    const std::string mensagem = Ultima();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(mensagem.rfind("Erro ao consultar CNPJ: ", 0), 0u) << mensagem;
    EXPECT_NE(mensagem.find(caso.motivo), std::string::npos) << mensagem;
    EXPECT_EQ(mensagens_.Messages().back().title, "Erro");
    EXPECT_EQ(Texto(*f, "RAZAOSOCIAL"), "DIGITADO");

    // The postal code fails for the same cause but under its own name, and the address stays
    // empty.
    f->Linha("CEP")->setText("80020310");
    f->EditCEPExit();
    EXPECT_EQ(Ultima().rfind("Erro ao consultar CEP: ", 0), 0u) << Ultima();
    EXPECT_TRUE(Texto(*f, "ENDERECO").empty());
  }
}

TEST_F(FormCadClienteConsultaTest, AnUnknownPostalCodeOfTheCompanyIsReportedAsTheMunicipalityLookup) {
  // Replaces the answer registered in SetUp for this CNPJ. No answer exists for 99999999, so the
  // company is found and only the second request fails.
  servidor_->RespostaHubDev("CNPJ", kCNPJConsultado, R"({"return":"OK","result":{"nome":"Posto","cep":"99.999-999"}})");
  auto f = Incluindo("J");
  f->Linha("CPF_CNPJ")->setText(kCNPJConsultado);
  f->EditCPFCNPJExit();
  EXPECT_EQ(Ultima(), "Erro ao consultar IBGE: o serviço de consulta recusou o pedido: Não encontrado");
  // What the first lookup brought stays in the form. Only the municipality code is missing, since
  // it depended on the request that failed.
  EXPECT_EQ(Texto(*f, "RAZAOSOCIAL"), "POSTO");
  EXPECT_EQ(Texto(*f, "CEP"), "99999999");
  EXPECT_TRUE(Texto(*f, "CODMUN").empty());
}

}  // namespace
