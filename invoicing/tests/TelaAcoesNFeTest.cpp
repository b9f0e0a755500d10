// The NF-e screen's further actions offscreen: cancelling with the charges
// and the receipt, e-mail, redo through the editor's hook, saving the XML
// and PDF, the batch export, the manifest registration, the list report,
// and the permission check of the registered actions.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "finance/provider/RespostaProvedor.h"
#include "finance/provider/dmBoleto.h"
#include "finance/tests/ProvedorFixture.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/tests/SefazFixture.h"
#include "nfe/model/ChaveAcesso.h"
#include "platform/ui/Seams.h"
#include "tests/smtp/ServidorSmtp.h"
#include "tests/ui/ScreenTest.h"

using namespace invoicing;
using namespace invoicing_test;
namespace fs = std::filesystem;

namespace {

// The screen with its registration step open to the test.
class Tela : public TFormConsultaNFe {
public:
  using TFormConsultaNFe::TFormConsultaNFe;
  using TFormConsultaNFe::CarregarAcoes;
};

class TelaAcoesNFeTest : public NotaSefazTest {
protected:
  // The order matters: the application must exist before any widget, and a skip or failure inside
  // the base SetUp does not stop this function by itself, so IsSkipped is asked before the note is
  // sent.
  void SetUp() override {
    testing_ui::App();
    NotaSefazTest::SetUp();
    if (IsSkipped()) return;
    // Runs before the sending so that rows added by a derived fixture are already there when note
    // 1 is authorised.
    AntesDoEnvio();
    ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
    NFE().ServidorNfe = true;
    tela_ = std::make_unique<Tela>(Dm(), NFE());
    tela_->DefinirTipoNota(TTipoNotaFiltro::Saida);
    // The period must contain the date of note 1, or Posicionar would not find it; the list report
    // prints these same two dates.
    tela_->dt1->setDate(QDate(2024, 3, 1));
    tela_->dt2->setDate(QDate(2024, 3, 31));
    // Records the request instead of opening an editor, so a test can check which note it was
    // asked to copy.
    tela_->AbrirEditorNFe = [this](QWidget*, const TNovaNFe& nova) { editor_.push_back(nova); };
    Posicionar();
  }
  // What note 1 gets before it is sent and authorised.
  virtual void AntesDoEnvio() {}
  // Searches again so that changes made by direct SQL reach the screen, then runs the row-change
  // handler by hand to bring the actions' locks up to date. A failed ASSERT here leaves only this
  // helper, not the calling test.
  void Posicionar() {
    tela_->PesquisarNFe();
    ASSERT_TRUE(NFE().sqlConsultaNota.Locate("HANDLE", {1}));
    tela_->dsPesquisaDataChange();
  }
  // Looks at the lock set by the note's situation alone; a refusal by profile is tested separately
  // through trigger().
  bool Livre(core::TAction* a) { return !a->Bloqueada(core::TAction::PorSituacao); }
  // Answers the file dialogs with these files, in order.
  void Arquivos(testing_ui::ModalAnswerer& modais, std::vector<std::string> arquivos) {
    // Kept in a member because the handler runs after this function has returned.
    arquivos_ = std::move(arquivos);
    modais.On<QFileDialog>([this](QFileDialog& d) {
      // A dialog beyond the prepared answers is cancelled, so an unexpected one leaves no file
      // behind.
      if (arquivos_.empty()) return int(QDialog::Rejected);
      d.selectFile(QString::fromStdString(arquivos_.front()));
      arquivos_.erase(arquivos_.begin());
      return int(QDialog::Accepted);
    });
  }
  // Answers not used yet; each accepted file dialog removes the first.
  std::vector<std::string> arquivos_;

  std::unique_ptr<Tela> tela_;
  // Filled by the AbrirEditorNFe hook, one entry per request.
  std::vector<TNovaNFe> editor_;
};

// Covers both fates of an instalment: number 11 has a charge at the provider, so it stays with the
// status canceled, while number 12 has none and is deleted.
TEST_F(TelaAcoesNFeTest, CancelarCancelaCobrancaExcluiParcelaEImprimeOComprovante) {
  finance_test::TProvedorTeste provedor;
  provedor.Conectar();
  finance::TdmBoleto boleto(Dm(), *provedor.cliente);
  const auto r = finance::LerRespostaProvedor(
      boleto.GerarCobranca(kConsumidorSP, "15/04/2024", "1", rtl::Currency::FromDouble(21.0)));
  ASSERT_TRUE(r.Aceita);
  const std::string cobranca = std::to_string(r.Dados["charge_id"].get<long long>());
  Inserir("TNOTADUPLICATA", {{"HANDLE", 11}, {"TNOTA", 1}, {"NVALOR", 21.0}, {"SALDO", 21.0}, {"TIPO", "V"},
                             {"FK_CLIENTE", kConsumidorSP}, {"ID_COBRANCA", cobranca}, {"STATUS", "waiting"}});
  Inserir("TNOTADUPLICATA", {{"HANDLE", 12}, {"TNOTA", 1}, {"NVALOR", 21.0}, {"SALDO", 21.0}, {"TIPO", "V"},
                             {"FK_CLIENTE", kConsumidorSP}});
  // Must be set before the cancellation, since the screen reaches the provider through this
  // object.
  tela_->Boleto = &boleto;
  EXPECT_FALSE(Livre(tela_->actRefazer)) << "an authorised note is not redone";
  EXPECT_FALSE(Livre(tela_->actComprovanteCanc));

  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  // Accepting without typing keeps the text offered by the screen, which JUSTIFICA_CANC is
  // compared with below.
  modais.On<QInputDialog>([](QInputDialog&) { return int(QDialog::Accepted); });  // the default reason
  int previas = 0;
  // QInputDialog is also a QDialog, so the count of one further down shows that the reason dialog
  // was answered by its own handler and not counted as a preview.
  modais.On<QDialog>([&previas](QDialog&) {
    ++previas;
    return int(QDialog::Accepted);
  });
  tela_->btnCancelarClick();
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P") << Coluna("MSG_RETORNO");
  EXPECT_FALSE(Coluna("CPROTCANCELAMENTO").empty());
  EXPECT_EQ(Coluna("JUSTIFICA_CANC"), "Pedido cancelado pelo cliente");
  EXPECT_EQ(provedor.servidor.Cobranca(std::stoll(cobranca))->Status, "canceled");
  EXPECT_EQ(Conn().ExecScalar("SELECT STATUS FROM TNOTADUPLICATA WHERE HANDLE = 11").AsString(), "canceled");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 12").AsInteger(), 0);
  EXPECT_EQ(previas, 1) << "the cancellation receipt";
  // The streamed front() is evaluated only when the check fails, that is, when there is at least
  // one message.
  EXPECT_TRUE(mensagens.Texts().empty()) << mensagens.Texts().front();

  // Now redone: the editor receives the copy of the cancelled note.
  EXPECT_TRUE(Livre(tela_->actRefazer));
  mensagens.Script({0});  // "SIM"
  tela_->btnRecuperarCancClick();
  EXPECT_TRUE(mensagens.Saw("Deseja refazer a nota cancelada?"));
  // An ASSERT, because the next line indexes the first element.
  ASSERT_EQ(editor_.size(), 1u);
  EXPECT_EQ(editor_[0].NotaOrigem, 1);
}

TEST_F(TelaAcoesNFeTest, EmailSalvarXmlExportarEImprimirALista) {
  testing_smtp::TServidorSmtp smtp("envio@posto.com.br", "senha-smtp");
  // The account repeats the server's own user and password, and the port is asked from the running
  // server rather than fixed.
  Empresa({{"EMAIL_HOST", "127.0.0.1"}, {"EMAIL_PORTA", std::to_string(smtp.Porta())},
           {"EMAIL_USUARIO", "envio@posto.com.br"}, {"EMAIL_SENHA", "senha-smtp"}});
  NFE().TlsEmail.CaFile = smtp.ArquivoCa();
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<QInputDialog>([](QInputDialog& d) {
    EXPECT_EQ(d.textValue().toStdString(), "contato@exemplo.com.br");  // the customer's address offered
    return int(QDialog::Accepted);
  });
  tela_->btnEmailClick();
  EXPECT_TRUE(mensagens.Saw("Email Enviado Com Sucesso")) << mensagens.Texts().front();
  EXPECT_EQ(mensagens.KindOf("Email Enviado Com Sucesso"), core::MessConfirma);
  EXPECT_EQ(smtp.Mensagem().Anexos.size(), 2u);
  EXPECT_TRUE(smtp.Problemas().empty());

  const std::string chave = Coluna("CCHAVENFE");
  // Given without an extension: one answer in the dialog yields both salva.xml and salva.pdf.
  const std::string base = TempFolder() + "/salva";
  // The answers follow the order of the calls below: the single save, the batch export, the list
  // report. For the batch only the folder of the chosen name counts, as the expected paths do not
  // contain "Notas".
  Arquivos(modais, {base, TempFolder() + "/lote/Notas", TempFolder() + "/lista.pdf"});
  tela_->BitBtn3Click();
  EXPECT_EQ(testing_support::ReadFile(base + ".xml"), Coluna("XML_RETORNO"));
  EXPECT_NE(testing_support::PdfText(base + ".pdf").find(Coluna("CPROTOCOLO")), std::string::npos);

  // Ctrl+L: every listed note into XML\ and PDF\ of the chosen folder.
  fs::create_directories(TempFolder() + "/lote");
  tela_->ExportarLoteClick();
  EXPECT_EQ(testing_support::ReadFile(TempFolder() + "/lote/XML/NFE_" + chave + ".xml"), Coluna("XML_RETORNO"));
  EXPECT_TRUE(fs::exists(TempFolder() + "/lote/PDF/NFE_" + chave + ".pdf"));

  std::string aberto;
  // The handler is global and refers to a local string, so it is removed right after the click.
  ui::SetUrlHandler([&aberto](const std::string& url) {
    aberto = url;
    return true;
  });
  tela_->btnExcelClick();
  ui::SetUrlHandler({});
  EXPECT_TRUE(fs::exists(fs::path(Dm().vCaminho) / "Notas.xlsx"));
  EXPECT_NE(aberto.find("Notas.xlsx"), std::string::npos);

  mensagens.Script({1});  // "PDF"
  tela_->btnImprimirClick();
  // The third prepared answer, used up by the report's file dialog.
  const std::string lista = testing_support::PdfText(TempFolder() + "/lista.pdf");
  EXPECT_NE(lista.find("Relatório NF-e de 01/03/2024 até 31/03/2024"), std::string::npos) << lista.substr(0, 300);
  EXPECT_NE(lista.find(chave), std::string::npos);
  EXPECT_NE(lista.find("42,00"), std::string::npos);
}

// Registering the same note twice must leave a single manifest row and show no message on either
// click.
TEST_F(TelaAcoesNFeTest, ManifestoDeNotaDeEntradaUmaVez) {
  // Type and filter have to change together: with the filter still on outgoing notes, Posicionar
  // would not find note 1.
  Conn().ExecSQL("UPDATE TNOTA SET CTIPONFE = '2' WHERE HANDLE = 1");
  tela_->DefinirTipoNota(TTipoNotaFiltro::Entrada);
  Posicionar();
  EXPECT_TRUE(Livre(tela_->actManifesto));
  EXPECT_FALSE(Livre(tela_->actImportar)) << "no download hook in this program";
  testing_ui::MessageRecorder mensagens;
  tela_->btnManifestoClick();
  tela_->btnManifestoClick();
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TMANIFESTO").AsInteger(), 1);
  // The row says SAÍDA although the note is listed under the entry filter, so the two are not
  // meant to match.
  EXPECT_EQ(Conn().ExecScalar("SELECT TIPO_NFE FROM TMANIFESTO").AsString(), "SAÍDA");
  EXPECT_EQ(Conn().ExecScalar("SELECT SITUACAO_NFE FROM TMANIFESTO").AsString(), "AUTORIZADO");
  EXPECT_EQ(Conn().ExecScalar("SELECT PROTOCOLO FROM TMANIFESTO").AsString(), Coluna("CPROTOCOLO"));
  EXPECT_TRUE(mensagens.Texts().empty());
}

TEST_F(TelaAcoesNFeTest, GarantiaMostraANotaDeDevolucao) {
  // Note 2 falls outside both filters, being of type 2 and dated January 2023, while the screen
  // shows outgoing notes of March 2024.
  Nota(2, kEmpresaPR, {{"CTIPONFE", "2"}, {"DDATAEMIT", rtl::TDateTime::EncodeDate(2023, 1, 5)}});
  EXPECT_FALSE(Livre(tela_->actGarantia));
  Conn().ExecSQL("UPDATE TNOTA SET NFGARANTIA_DEV = 2 WHERE HANDLE = 1");
  // The link was written straight to the table, so the lock changes only after the row is read
  // again.
  Posicionar();
  ASSERT_TRUE(Livre(tela_->actGarantia));
  tela_->btnGarantiaClick();
  ASSERT_EQ(NFE().sqlConsultaNota.RecordCount(), 1);
  EXPECT_EQ(NFE().sqlConsultaNota.FieldByName("HANDLE").AsInteger(), 2) << "outside the period and type filters too";
}

TEST_F(TelaAcoesNFeTest, AcaoRecusadaPeloPerfilNaoRoda) {
  // Takes the authorisation off note 1; the same two values are compared at the end to show that
  // the action did nothing.
  Conn().ExecSQL("UPDATE TNOTA SET CPROTOCOLO = '', FLAG_RETORNO = 'E' WHERE HANDLE = 1");
  Posicionar();
  testing_ui::ModalAnswerer modais;
  int logins = 0;
  // The refusal offers another login; pressing its real Cancel button gives the result a user
  // would produce.
  modais.On<core::TFormLogin>([&logins](core::TFormLogin& login) {
    ++logins;
    login.btnCancelar->click();
    return login.result();
  });
  tela_->FPerfil = 77;  // a profile without the screen's functions
  tela_->CarregarAcoes();
  // Proves that the function was registered, so the refusal below does not come from a missing
  // entry.
  EXPECT_GT(Conn().ExecScalar("SELECT COUNT(*) FROM FUNCOES WHERE TAG = :T", {{"T", int(TFormConsultaNFe::kTagRecuperar)}})
                .AsInteger(),
            0);
  // Goes through the action and not the click handler, because the permission check belongs to the
  // action.
  tela_->actRecuperar->trigger();
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "E");
  EXPECT_EQ(Coluna("CPROTOCOLO"), "");
}

// Note 1 refers to two consumer invoices of the counter (coupons 12 and 15
// of ECF 1 and 2).
class DanfeDaTelaTest : public TelaAcoesNFeTest {
protected:
  // The code passed is not zero, so MontarChaveAcesso draws nothing and the keys are the same on
  // each run: coupon 12 gives number 000000012 and code 00000012.
  void AntesDoEnvio() override {
    for (auto [coo, ecf] : {std::pair{12, 1}, std::pair{15, 2}}) {
      Inserir("CF_CUPOM", {{"COO", coo}, {"SERIAL", "CX1"}, {"NUMERONFCE", coo}, {"ECF_TIPO", "NFC-E"},
                           {"CHAVENFCE", "NFe" + nfe::MontarChaveAcesso(35, 1, coo, 1, coo, 65,
                                                                        rtl::TDateTime::EncodeDate(2024, 3, 1),
                                                                        testing_support::CadeiaTeste().CNPJ)}});
      // Ties the coupon to note 1 by its number and ECF, the two values printed on the DANFE.
      Inserir("TNOTACUPOM", {{"TNOTA", 1}, {"COO", coo}, {"ECF", ecf}});
    }
  }
  // The DANFE saved as a PDF through the screen, read back.
  std::string Danfe(const std::string& nome) {
    testing_ui::MessageRecorder mensagens;
    testing_ui::ModalAnswerer modais;
    const std::string arquivo = TempFolder() + "/" + nome + ".pdf";
    Arquivos(modais, {arquivo});
    mensagens.Script({1});  // "Salvar"
    // The tests change the customer and the coupons between calls, so the note is read again
    // before printing.
    Posicionar();
    tela_->btnDanfeClick();
    EXPECT_TRUE(mensagens.Saw("Como deseja gerar o Danfe?"));
    return testing_support::PdfText(arquivo);
  }
};

// For a customer in PE, MT or RJ the DANFE's additional information names
// the coupons ("CUPONS: " alone without any); "Exibe Docs." shows or hides
// the referenced invoices; the stored XML stays as authorised.
TEST_F(DanfeDaTelaTest, TheCouponsAndTheReferencedDocumentsOnTheDanfe) {
  // Kept to show at the end that printing with other data did not touch the stored document.
  const std::string autorizado = Coluna("XML_RETORNO");
  Conn().ExecSQL("UPDATE CLIENTES SET UF = 'PE' WHERE ID = :ID", {{"ID", int(kConsumidorSP)}});
  tela_->cbxDocs->setCurrentIndex(0);  // "Sim"
  std::string pdf = Danfe("pe");
  // The numbers are padded for print: ECF 1 becomes 001 and coupon 12 becomes 000012.
  for (const char* esperado : {"CUPONS: ECF: 001 - COO: 000012", "ECF: 002 - COO: 000015", "NFCe Ref.:"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;

  tela_->cbxDocs->setCurrentIndex(1);  // "Não"
  pdf = Danfe("sem-docs");
  EXPECT_EQ(pdf.find("NFCe Ref.:"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("CUPONS: ECF: 001"), std::string::npos) << pdf;

  Conn().ExecSQL("DELETE FROM TNOTACUPOM");
  pdf = Danfe("sem-cupons");
  EXPECT_NE(pdf.find("CUPONS:"), std::string::npos) << pdf;
  // Padding puts a zero first in these ECF numbers, so this prefix would match either coupon.
  EXPECT_EQ(pdf.find("ECF: 0"), std::string::npos) << pdf;

  Conn().ExecSQL("UPDATE CLIENTES SET UF = 'SP' WHERE ID = :ID", {{"ID", int(kConsumidorSP)}});
  pdf = Danfe("sp");
  EXPECT_EQ(pdf.find("CUPONS:"), std::string::npos) << pdf;
  EXPECT_EQ(Coluna("XML_RETORNO"), autorizado);
}

}  // namespace
