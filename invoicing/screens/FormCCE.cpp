/*
 * Shows the correction letters of one fiscal note and lets the user create, resend, delete, print
 * or e-mail them. The rows of TNOTACCE live in sqlCCE, which the handlers share: Reabrir loads it,
 * and Ds_sqlCCEDataChange copies the current row to the detail fields and works out which actions
 * are open. Creating, resending and deleting go through TCartaCorrecaoNFe, after which the list is
 * read again, so that the screen and the function log show what was stored. Printing and e-mailing
 * act on the letter in the current row.
 */
#include "invoicing/screens/FormCCE.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/screens/base/ActionManager.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "invoicing/AuditoriaNFe.h"
#include "invoicing/CartaCorrecaoNFe.h"
#include "invoicing/DocumentosNFe.h"
#include "invoicing/EmailNFe.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/RegrasNota.h"
#include "invoicing/dmNFE.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Seams.h"

namespace invoicing {

namespace {

// "Criando Carta de Correção": the free text of the letter; blank, or not of
// the 15 to 1000 characters the layout takes, is refused.
std::string CriarCCE(QWidget* pai) {
  QDialog dialogo(pai);
  dialogo.setObjectName("FormCriarCCE");
  dialogo.setWindowTitle(QString::fromUtf8("Criando Carta de Correção"));
  auto* layout = new QVBoxLayout(&dialogo);
  layout->addWidget(new QLabel(QString::fromUtf8("Informe a correção(Texto Livre)"), &dialogo));
  auto* texto = new QPlainTextEdit(&dialogo);
  texto->setObjectName("Memo1");
  layout->addWidget(texto);
  auto* botoes = new QDialogButtonBox(&dialogo);
  botoes->addButton(QStringLiteral("Enviar"), QDialogButtonBox::AcceptRole)->setObjectName("SpeedButton2");
  botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)->setObjectName("SpeedButton3");
  // The send button runs this check instead of being tied straight to accept, so only a text that
  // passes both tests can close the dialog as accepted.
  QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&] {
    const std::string correcao = texto->toPlainText().toStdString();
    // Refused here, the text stays to be corrected.
    const std::string motivo = rtl::Trim(correcao).empty() ? std::string("Favor informar a descrição da correção!")
                                                           : TCartaCorrecaoNFe::RecusaDoTexto(correcao);
    if (!motivo.empty()) {
      core::TExec::ShowMess(motivo, "Aviso", {"OK"}, core::MessAtencao);
      texto->setFocus();
      return;
    }
    dialogo.accept();
  });
  QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
  layout->addWidget(botoes);
  // A dialog that is cancelled or closed gives an empty string. An accepted text is never blank,
  // so the caller can take blank as given up. The text is returned as typed, without trimming.
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return {};
  return texto->toPlainText().toStdString();
}

}  // namespace

TFormCCE::TFormCCE(core::Tdm& dm, TdmNFE& dmNFE, int vNota, QWidget* parent)
    : TFormPadrao(dm, parent), sqlCCE(dm.Conexao, "sqlCCE"), dmNFE_(dmNFE), nota_(vNota) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormCCE", {820, 540}, [this] { reject(); }, "SpeedButton1");
  QVBoxLayout* interior = core::CorpoDaMoldura(moldura);
  setWindowTitle(QString::fromUtf8("Carta de Correção"));
  moldura.Titulo->setText(windowTitle());
  // A letter is an event at the authority: the profile's functions decide.
  FPerfil = dm.xPerfil;
  // The creation handler calls through this member, so a replacement set after construction takes
  // effect without a dialog being opened.
  PedirCorrecao = CriarCCE;

  auto* gerenciador = new core::TActionManager(this);
  FActionmanagerPadrao = gerenciador;
  actCriar = gerenciador->Add("actCriar", "Criar Carta", kTagCriar, 9, [this](core::TAction&) { SpeedButton2Click(); });
  actReenvio = gerenciador->Add("actReenvio", "Reenvio", kTagReenvio, 9, [this](core::TAction&) { bEnviarClick(); });
  actExcluir = gerenciador->Add("actExcluir", "Excluir Carta", kTagExcluir, 9, [this](core::TAction&) { bExcluirClick(); });
  actVisualizar = gerenciador->Add("actVisualizar", "Visualizar Carta", kTagVisualizar, 9,
                                   [this](core::TAction&) { SpeedButton5Click(); });
  actEmail = gerenciador->Add("actEmail", "Enviar Email", kTagEmail, 9, [this](core::TAction&) { SpeedButton3Click(); });

  auto* corpo = new QHBoxLayout();
  auto* menu = new QVBoxLayout();
  for (core::TAction* a : {actCriar, actReenvio, actExcluir, actVisualizar, actEmail}) {
    auto* b = new QToolButton(this);
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menu->addWidget(b);
  }
  menu->addStretch();
  corpo->addLayout(menu);
  auto* modelo = new ui::TDataSetModel(&sqlCCE, this);
  Grid = new core::TGridDados(modelo, "DBGrid1", this);
  Grid->DefinirColunas({{"HANDLE", "Sequencial", 10}, {"DATA", "Data", 18}});
  // Moving through the grid only refreshes the details and the action states from the row already
  // loaded; it runs no new query.
  connect(modelo, &ui::TDataSetModel::CurrentRowMoved, this, [this](int) { Ds_sqlCCEDataChange(); });
  corpo->addWidget(Grid);
  auto* dados = new QGridLayout();
  edtSequencial = new QLineEdit(this);
  edtData = new QLineEdit(this);
  memoOBS = new QPlainTextEdit(this);
  memoRetorno = new QPlainTextEdit(this);
  for (QLineEdit* e : {edtSequencial, edtData}) e->setReadOnly(true);
  for (QPlainTextEdit* m : {memoOBS, memoRetorno}) m->setReadOnly(true);
  dados->addWidget(new QLabel(QStringLiteral("Dados da Carta"), this), 0, 0, 1, 2);
  dados->addWidget(new QLabel(QStringLiteral("Sequencial"), this), 1, 0);
  dados->addWidget(edtSequencial, 1, 1);
  dados->addWidget(new QLabel(QStringLiteral("Data"), this), 2, 0);
  dados->addWidget(edtData, 2, 1);
  dados->addWidget(new QLabel(QString::fromUtf8("Descrição da Correção"), this), 3, 0);
  dados->addWidget(memoOBS, 3, 1);
  dados->addWidget(new QLabel(QStringLiteral("Dados de Retorno"), this), 4, 0, 1, 2);
  dados->addWidget(memoRetorno, 5, 0, 1, 2);
  corpo->addLayout(dados, 1);
  interior->addLayout(corpo, 1);
}

TFormCCE::~TFormCCE() { PararRegistro(); }

void TFormCCE::FormShow() {
  TFormPadrao::FormShow();
  Reabrir(0);
}

// Loads the note's letters by ascending HANDLE and puts the cursor on the given one; 0 means no
// particular letter, and the cursor stays where opening leaves it. The last call refreshes details
// and actions directly, so an empty list or an unchanged row is covered without waiting for the
// grid to report a move.
void TFormCCE::Reabrir(int handle) {
  sqlCCE.Close();
  sqlCCE.SetSQL(
      "SELECT TNOTACCE.*, TNOTA.NUMERONF FROM TNOTACCE, TNOTA WHERE TNOTACCE.TNOTA = :TNOTA "
      "AND TNOTACCE.TNOTA = TNOTA.HANDLE ORDER BY TNOTACCE.HANDLE");
  sqlCCE.ParamByName("TNOTA").SetValue(nota_);
  sqlCCE.Open();
  if (handle != 0) sqlCCE.Locate("HANDLE", {handle});
  Ds_sqlCCEDataChange();
}

// Zero stands for no letter, whether the query is closed or has no rows. The handlers rely on it
// before they touch the current row.
int TFormCCE::HandleAtual() const {
  return sqlCCE.Active() && !sqlCCE.IsEmpty() ? static_cast<int>(sqlCCE.FieldByName("HANDLE").AsInteger()) : 0;
}

// A letter with flag P is accepted: it can be printed and e-mailed, but no longer resent or
// deleted. With another flag, such as E, it is the reverse. Without a letter all four are blocked,
// because both carta and aceita are false. actCriar is not touched here, since a new letter needs
// no current one.
void TFormCCE::Ds_sqlCCEDataChange() {
  const bool carta = HandleAtual() != 0;
  const bool aceita = carta && rtl::Trim(Texto(sqlCCE, "FLAG_RETORNO")) == "P";
  actReenvio->SetBloqueio(core::TAction::PorSituacao, !carta || aceita);
  actExcluir->SetBloqueio(core::TAction::PorSituacao, !carta || aceita);
  actVisualizar->SetBloqueio(core::TAction::PorSituacao, !aceita);
  actEmail->SetBloqueio(core::TAction::PorSituacao, !aceita);
  edtSequencial->setText(QString::fromStdString(Texto(sqlCCE, "HANDLE")));
  edtData->setText(QString::fromStdString(Texto(sqlCCE, "DATA")));
  memoOBS->setPlainText(QString::fromStdString(Texto(sqlCCE, "OBS")));
  memoRetorno->setPlainText(QString::fromStdString(Texto(sqlCCE, "MSG_RETORNO")));
}

void TFormCCE::SpeedButton2Click() {
  if (!Liberada(*actCriar)) return;
  TCartaCorrecaoNFe cce(dmNFE_);
  // The limit is checked before the text is asked, so nobody writes a letter that cannot be
  // stored. With a maximum of 20, the twentieth letter still passes at a count of 19. The message
  // spells the number out, so it has to follow the constant.
  if (dm_.Conexao.ExecScalar("SELECT COUNT(*) FROM TNOTACCE WHERE TNOTA = :N", {{"N", nota_}}).AsInteger() >=
      TCartaCorrecaoNFe::kMaximoPorNota) {
    core::TExec::ShowMess("Só é permitido 20 cartas de correção por nota!", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  const std::string texto = PedirCorrecao(this);
  // PedirCorrecao can be replaced, so blank is tested again here; giving up sends nothing and logs
  // nothing.
  if (rtl::Trim(texto).empty()) return;
  // Named before: a failure may be the connection's, which reads nothing more.
  const std::string documento = IdentificacaoNota(dm_.Conexao, nota_);
  try {
    // Criar gives the HANDLE of the new letter, and Reabrir moves to it. The log entry written
    // after the try block reads that current row.
    Reabrir(cce.Criar(nota_, texto));
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Aviso", {"OK"}, core::MessAviso);
    RegistrarOperacao(kTagCriar, kOperacaoCarta, documento, core::Tdm::FalhaDaOperacao(e.what()));
    return;
  }
  RegistrarCarta(kTagCriar);
}

// Takes the outcome from the row in sqlCCE, not from the call that sent the letter. Reabrir must
// therefore have run first, or the flag, protocol and message logged would be those from before
// the sending.
void TFormCCE::RegistrarCarta(int tag) {
  RegistrarOperacao(tag, kOperacaoCarta, IdentificacaoNota(dm_.Conexao, nota_) + ", carta " + Texto(sqlCCE, "HANDLE"),
                    TextoResultadoCarta(Texto(sqlCCE, "FLAG_RETORNO"), Texto(sqlCCE, "PROTOCOLO"),
                                        Texto(sqlCCE, "MSG_RETORNO")));
}

void TFormCCE::bEnviarClick() {
  const int h = HandleAtual();
  if (h == 0) {
    core::TExec::ShowMess("Nenhuma carta encontrada!", "Aviso", {"OK"}, core::MessAtencao);
    return;
  }
  if (!Liberada(*actReenvio)) return;
  TCartaCorrecaoNFe(dmNFE_).Reenviar(h);
  // The same letter is read again and kept current, since its flag decides which actions open next
  // and RegistrarCarta logs its fields.
  Reabrir(h);
  RegistrarCarta(kTagReenvio);
}

void TFormCCE::bExcluirClick() {
  const int h = HandleAtual();
  if (h == 0) {
    core::TExec::ShowMess("Nenhuma carta encontrada!", "Aviso", {"OK"}, core::MessAtencao);
    return;
  }
  TCartaCorrecaoNFe(dmNFE_).Excluir(h);
  // The deleted letter can no longer be located, so the list is reopened without a target.
  Reabrir(0);
}

// Loads the note's stored XML first and the letter's event second, then prints the event. The
// note's XML and key come from TNOTA because sqlCCE brings only the number from there. NULL
// becomes an empty string, and whatever the loading or printing throws ends in the message below.
void TFormCCE::SpeedButton5Click() {
  try {
    const rtl::Variant nota =
        dm_.Conexao.ExecScalar("SELECT XML_RETORNO FROM TNOTA WHERE HANDLE = :H", {{"H", nota_}});
    const rtl::Variant chave =
        dm_.Conexao.ExecScalar("SELECT CCHAVENFE FROM TNOTA WHERE HANDLE = :H", {{"H", nota_}});
    nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
    CarregarNotaAutorizada(componente, nota.IsNull() ? std::string() : nota.AsString(),
                           chave.IsNull() ? std::string() : chave.AsString());
    // For this screen MSG_RETORNO of an accepted letter is the source of the event. The action is
    // open only with flag P, as the same column also holds the plain return text of other letters.
    CarregarEvento(componente, Texto(sqlCCE, "MSG_RETORNO"));
    componente.ImprimirEvento();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

void TFormCCE::SpeedButton3Click() {
  const int carta = HandleAtual();
  if (carta == 0) return;
  TEmailNFe email(dmNFE_);
  const rtl::Variant cliente = dm_.Conexao.ExecScalar("SELECT FK_CLIENTE FROM TNOTA WHERE HANDLE = :H", {{"H", nota_}});
  // The customer's address is only the starting value of the question, and the user may change it.
  // A note without a customer asks for code 0.
  QString destino = QString::fromStdString(email.EmailDoCliente(cliente.IsNull() ? 0 : static_cast<int>(cliente.AsInteger())));
  if (!ui::InputQuery(QStringLiteral("Digite o email"), QStringLiteral("Digite o email"), destino, this)) return;
  try {
    {
      // The inner block closes the wait window before the success message opens; on an exception
      // it is closed before the catch runs.
      ui::WaitWindow espera(QStringLiteral("Enviando Email..."));
      email.EnviarCarta(carta, destino.toStdString());
    }
    core::TExec::ShowMess("Email Enviado Com Sucesso", "Aviso", {"OK"}, core::MessConfirma);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro: Email não enviado ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
}

}  // namespace invoicing
