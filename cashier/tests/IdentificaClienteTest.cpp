// The customer identification: its checks, the customer and vehicle
// searches, and the postal-code and municipality lookups against the
// loopback stand-in of their services.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "registrations/FiscCEP.h"
#include "registrations/FiscIBGE.h"
#include "cashier/screens/FormIdentificaCliente.h"
#include "cashier/tests/DiaCaixa.h"
#include "core/FormPesquisaPadrao.h"
#include "core/InstallationSettings.h"
#include "platform/net/NetError.h"
#include "platform/net/tests/TestCertificates.h"
#include "platform/rtl/IniFile.h"
#include "platform/ui/DataSetModel.h"
#include "tests/TestSupport.h"
#include "tests/lookup/ServidorConsultas.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier::TFormIdentificaCliente;

// Drives the customer identification dialog against a loopback HTTPS server that knows two postal
// codes and the municipalities of one state. The fixture points both lookup components of the
// dialog at that server and has them accept its certificate; tests then write into the edits, call
// the exit or click handlers directly and read the edits back. The server's counters tell whether
// a request arrived or was refused, and the message recorder whether the user was told anything.
// Server and dialog share the key below, so changing it on the dialog's side alone gets a request
// refused.
constexpr const char* kChave = "CHAVE-DE-TESTE";

class IdentificaClienteTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    testing_ui::App();
    // The municipality cache file is expected in this folder, so the variable is set before any
    // lookup runs; TearDown removes it again so that later tests do not inherit it.
    setenv("TRUMO_HOME", TempFolder().c_str(), 1);
    servidor_.Endereco("80010000", {"Rua", "XV de Novembro", "Centro", "Curitiba", "PR"});
    servidor_.Endereco("83005000", {"Avenida", "Rui Barbosa", "Centro", "São José dos Pinhais", "PR"});
    servidor_.Municipios("PR", {{4106902, "Curitiba"}, {4125506, "São José dos Pinhais"}});
    dialogo_ = std::make_unique<TFormIdentificaCliente>(Dm());
    dialogo_->FiscCEP1.Url = servidor_.UrlCep();
    dialogo_->FiscCEP1.ChaveAcesso = kChave;
    // The certificate is self-signed, so it has to act as its own authority; without it the TLS
    // check would reject the loopback server.
    dialogo_->FiscCEP1.Opcoes.Tls.CaFile = cert_.CertFile.string();
    dialogo_->FiscIBGE1.Url = servidor_.UrlIbge();
    dialogo_->FiscIBGE1.Opcoes.Tls.CaFile = cert_.CertFile.string();
    dialogo_->show();
  }
  void TearDown() override {
    // The dialog is built on the base fixture's data module, so it goes before the base tears
    // down.
    dialogo_.reset();
    unsetenv("TRUMO_HOME");
    DiaCaixaTest::TearDown();
  }
  TFormIdentificaCliente& D() { return *dialogo_; }
  std::string T(const QLineEdit* e) { return e->text().toStdString(); }

  // Declaration order matters here: the folder must exist before the certificate is written into
  // it, and the certificate before the server gets its files. Destruction runs the other way
  // round.
  testing_support::TempDir certificados_;
  net::testing::TTestCertificate cert_ = net::testing::MakeSelfSigned(certificados_.Path(), "consultas", "localhost",
                                                                      "DNS:localhost,IP:127.0.0.1");
  testing_lookup::ServidorConsultas servidor_{
      kChave, testing_lookup::CertificadoServidor{cert_.CertFile.string(), cert_.KeyFile.string()}};
  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<TFormIdentificaCliente> dialogo_;
};

TEST_F(IdentificaClienteTest, ThePostalCodeFillsTheAddressAndTheMunicipalityCode) {
  D().EditCEP->setText("80010-000");
  // The server only knows "80010000", so the lookup has to drop the hyphen before asking.
  D().EditCEPExit();
  EXPECT_EQ(T(D().EditEndereco), "RUA XV DE NOVEMBRO");
  EXPECT_EQ(T(D().EditBairro), "CENTRO");
  EXPECT_EQ(T(D().EditCidade), "CURITIBA");
  EXPECT_EQ(T(D().EditUF), "PR");
  // The address registered on the server has no municipality code; this one comes from the second
  // lookup, by state and city name.
  EXPECT_EQ(T(D().EditCMun), "4106902");
  EXPECT_TRUE(mensagens_.Messages().empty());

  // Accents and case do not matter; the state's list is kept in the cache file.
  D().EditCEP->setText("83005000");
  D().EditCEPExit();
  EXPECT_EQ(T(D().EditCidade), "SÃO JOSÉ DOS PINHAIS");
  EXPECT_EQ(T(D().EditCMun), "4125506");
  // Two postal codes of the same state cost one municipality request: the second city was resolved
  // from the list already kept.
  EXPECT_EQ(servidor_.ConsultasIbge(), 1);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TempFolder()) / "FiscIBGE.txt"));

  D().EditCidade->setText("SAO JOSE DOS PINHAIS");
  // Cleared first, so that the code found below can only come from leaving the state field.
  D().EditCMun->clear();
  D().EditUFExit();
  EXPECT_EQ(T(D().EditCMun), "4125506");
}

TEST_F(IdentificaClienteTest, AnUnresolvedPostalCodeOrARefusedKeyLeavesTheFieldsAsTheyWere) {
  D().EditEndereco->setText("RUA DIGITADA");
  D().EditCEP->setText("99999999");
  D().EditCEPExit();
  EXPECT_EQ(T(D().EditEndereco), "RUA DIGITADA");

  D().FiscCEP1.ChaveAcesso = "OUTRA";
  D().EditCEP->setText("80010000");
  D().EditCEPExit();
  EXPECT_EQ(T(D().EditEndereco), "RUA DIGITADA");
  // Only the wrong key counts as refused; the unknown postal code before it was asked with the
  // right one.
  EXPECT_EQ(servidor_.Recusadas(), 1);

  D().FiscCEP1.Url = "https://127.0.0.1:1/web_cep.php";  // nobody there
  // The edit still holds 80010000, so this is a real attempt on a dead port. A failed connection
  // must neither change the address nor show a message.
  D().EditCEPExit();
  EXPECT_EQ(T(D().EditEndereco), "RUA DIGITADA");
  EXPECT_TRUE(mensagens_.Messages().empty());
}

// The key travels in the address: a plain http:// service never receives it.
TEST_F(IdentificaClienteTest, ThePostalCodeKeyNeverGoesToAPlainHttpAddress) {
  // Built without a certificate, this server answers over plain http, which the assertion on its
  // address confirms before the test relies on it.
  testing_lookup::ServidorConsultas aberto(kChave);
  aberto.Endereco("80010000", {"Rua", "XV de Novembro", "Centro", "Curitiba", "PR"});
  aberto.Municipios("PR", {{4106902, "Curitiba"}});
  D().FiscCEP1.Url = aberto.UrlCep();
  ASSERT_EQ(D().FiscCEP1.Url.rfind("http://", 0), 0u);
  try {
    // Called directly, the search raises the error; through the exit handler further down the same
    // refusal stays silent.
    D().FiscCEP1.Buscar("80010000");
    ADD_FAILURE() << "the key went over plain http";
  } catch (const net::ENetError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("não é https://"), std::string::npos) << msg;
    EXPECT_EQ(msg.find(kChave), std::string::npos) << msg;
  }
  D().EditEndereco->setText("RUA DIGITADA");
  D().EditCEP->setText("80010000");
  D().EditCEPExit();
  EXPECT_EQ(T(D().EditEndereco), "RUA DIGITADA");
  // Zero requests show that the refusal happens before anything is sent.
  EXPECT_EQ(aberto.ConsultasCep(), 0);

  // The municipality list carries no secret and may come over http; the
  // postal-code service without a key too.
  D().FiscIBGE1.Url = aberto.UrlIbge();
  D().EditCidade->setText("CURITIBA");
  D().EditUF->setText("PR");
  D().EditUFExit();
  EXPECT_EQ(T(D().EditCMun), "4106902");
  D().FiscCEP1.ChaveAcesso.clear();
  EXPECT_TRUE(D().FiscCEP1.Buscar("80010000").empty());  // the service refuses a request without its key
  // One request, and that one refused: without a key the call did go out over http, and it was the
  // server that turned it down.
  EXPECT_EQ(aberto.ConsultasCep(), 1);
  EXPECT_EQ(aberto.Recusadas(), 1);
}

TEST_F(IdentificaClienteTest, OfTwoAddressesTheLastOneStays) {
  D().FiscCEP1BuscaEfetuada({{"Rua", "Um", "Bairro Um", "Curitiba", "PR"}, {"Rua", "Dois", "Bairro Dois", "Curitiba", "PR"}});
  EXPECT_EQ(T(D().EditEndereco), "RUA DOIS");
  EXPECT_EQ(T(D().EditBairro), "BAIRRO DOIS");
}

TEST_F(IdentificaClienteTest, ChecksOfTheFullModeInOrderAndNoneInModeT) {
  // In this mode the dialog accepts with its edits still empty.
  D().vTipoOperacao = "T";
  D().btnPadraoClick();
  EXPECT_EQ(D().result(), QDialog::Accepted);

  TFormIdentificaCliente completo(Dm());
  completo.show();
  const std::pair<QLineEdit*, const char*> passos[] = {
      {completo.EditCNPJ, "Favor Preencher CPF/CNPJ!"}, {completo.EditNome, "Favor Preencher Nome!"},
      {completo.EditCEP, "Favor Preencher CEP!"},       {completo.EditEndereco, "Favor Preencher Endereço!"},
      {completo.EditNumero, "Favor Preencher Número!"}, {completo.EditBairro, "Favor Preencher Bairro!"},
      {completo.EditCMun, "Favor Preencher Código do Município!"}};
  // Each pass expects the message of the first field still empty, then fills it, so the next click
  // must stop one field further on. City and state are not in the table and stay unfilled by it.
  for (const auto& [editor, mensagem] : passos) {
    completo.btnPadraoClick();
    EXPECT_EQ(mensagens_.Texts().back(), mensagem);
    EXPECT_NE(completo.result(), QDialog::Accepted);
    editor->setText("1");
  }
  completo.btnPadraoClick();
  EXPECT_EQ(completo.result(), QDialog::Accepted);
}

TEST_F(IdentificaClienteTest, TheDocumentTakesDigitsOnlyAndTextIsUpperCased) {
  D().EditCNPJ->setFocus();
  // Real key events are needed here, as they pass through the editor's input filtering one by one:
  // "12a.3-4/5" leaves 12345.
  QTest::keyClicks(D().EditCNPJ, "12a.3-4/5");
  EXPECT_EQ(T(D().EditCNPJ), "12345");
  QTest::keyClicks(D().EditNome, "joao");
  EXPECT_EQ(T(D().EditNome), "JOAO");
}

TEST_F(IdentificaClienteTest, ACustomerWithVehiclesLocksThePlateToTheirs) {
  Sql("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, CPF_CNPJ, CIDADE, UF, CODMUN, DIA_VENC, DIAS) "
      "VALUES (40, 1, 'FROTA SA', '11444777000161', 'CURITIBA', 'PR', 4106902, 10, 28)");
  Sql("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, CPF_CNPJ) VALUES (41, 1, 'SEM CARRO', '52998224725')");
  Sql("INSERT INTO CLIENTES_VEICULO (ID_CLIENTE, PLACA, MARCA) VALUES (40, 'AAA1B11', 'VW')");
  Sql("INSERT INTO CLIENTES_VEICULO (ID_CLIENTE, PLACA, MARCA) VALUES (40, 'BBB2C22', 'FIAT')");
  testing_ui::ModalAnswerer dialogos;
  std::vector<std::string> pesquisas, titulos;
  std::string escolher = "FROTA SA";
  // Runs for each search dialog that opens. Returning 1 accepts with the located row current, 0
  // rejects; the name to pick is captured by reference, so the test changes it between clicks, and
  // an empty one cancels.
  dialogos.On<core::TFormPesquisaPadrao>([&](core::TFormPesquisaPadrao& p) {
    pesquisas.push_back(p.windowTitle().toStdString());
    for (int i = 0; i < p.ListaField().Count(); ++i) titulos.push_back(p.ListaField().Items(i)->Label());
    db::TDataSet& dados = *p.dsPesquisa->DataSet();
    if (p.windowTitle() == "Pesquisa de Veiculos") return int(dados.Locate("PLACA", {"BBB2C22"}) ? 1 : 0);
    if (escolher.empty()) return int(QDialog::Rejected);
    return int(dados.Locate("RAZAOSOCIAL", {escolher}) ? 1 : 0);
  });

  D().btnPesquisaClienteClick();
  EXPECT_EQ(pesquisas, (std::vector<std::string>{"Pesquisa de Clientes", "Pesquisa de Veiculos"}));
  EXPECT_EQ(titulos, (std::vector<std::string>{"NOME/RAZÃO SOCIAL", "Código", "CPF/CNPJ", "Dia Venc.", "Placa",
                                               "Marca", "Modelo", "Ano"}))
      << "titles, not column names";
  EXPECT_EQ(D().FIDCliente, 40);
  EXPECT_EQ(D().FDIAS, 28);
  EXPECT_EQ(T(D().EditNome), "FROTA SA");
  EXPECT_EQ(T(D().EditCMun), "4106902");
  EXPECT_FALSE(D().EditNome->isEnabled());
  EXPECT_FALSE(D().EditPlaca->isEnabled());
  EXPECT_EQ(T(D().EditPlaca), "BBB2C22");

  // A cancelled search still offers the vehicles of the customer picked before.
  escolher.clear();
  D().btnPesquisaClienteClick();
  // The cancelled customer search was recorded too, so the vehicle search can only be last if it
  // opened after it.
  EXPECT_EQ(pesquisas.back(), "Pesquisa de Veiculos");

  escolher = "SEM CARRO";
  D().btnPesquisaClienteClick();
  EXPECT_EQ(D().FIDCliente, 41);
  EXPECT_TRUE(D().EditPlaca->isEnabled());

  // Shown again, the dialog opens empty, the document locked while a customer is held.
  D().hide();
  D().show();
  EXPECT_EQ(T(D().EditNome), "");
  EXPECT_FALSE(D().EditCNPJ->isEnabled());
  D().EditCidade->setText("X");
  D().EditCEP->setText("1");
  // Clears the postal code but leaves the city alone.
  D().LimparCampos();
  EXPECT_EQ(T(D().EditCEP), "");
  EXPECT_EQ(T(D().EditCidade), "X");
}

TEST_F(IdentificaClienteTest, TheLookupSettingsOfTheInstallation) {
  const core::InstallationSettings criadas = core::InstallationSettings::Open(TempFolder());
  EXPECT_EQ(criadas.CepAccessKey(), "");
  {
    // The inner scope ends this object before the settings are opened again.
    rtl::TIniFile ini(criadas.FileName());
    ini.WriteString("CONSULTAS", "CHAVE_CEP", "K-123");
    ini.WriteString("CONSULTAS", "URL_CEP", servidor_.UrlCep());
  }
  core::InstallationSettings lidas = core::InstallationSettings::Open(TempFolder());
  EXPECT_EQ(lidas.CepAccessKey(), "K-123");
  lidas.SetSupportPassword("suporte");  // rewrites the file: the lookup settings stay
  EXPECT_EQ(core::InstallationSettings::Open(TempFolder()).CepAccessKey(), "K-123");
  EXPECT_EQ(lidas.CepServiceUrl(), servidor_.UrlCep());
  // Equal keys in both objects show that reopening reads the stored key instead of making a new
  // one.
  EXPECT_EQ(lidas.ScramblerKey(), criadas.ScramblerKey());
}

}  // namespace
