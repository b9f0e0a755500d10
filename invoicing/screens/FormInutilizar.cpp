/*
 * Keeps the list of NF-e number ranges to be voided and sends a saved range to the authority. The
 * grid page and the detail page both show the current row of the Inutilizar table in the shared
 * data module. New and change put that table into insert or edit state and unlock the edits;
 * saving copies the edits into the row and posts it, and cancelling drops the change. Voiding
 * works on a posted row, then rereads it to show the outcome and offer the receipt. After these
 * steps dsInutilizarDataChange works out again which actions are open.
 */
#include "invoicing/screens/FormInutilizar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/screens/base/ActionManager.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "invoicing/AuditoriaNFe.h"
#include "invoicing/ConsultaNFe.h"
#include "invoicing/InutilizacaoNFe.h"
#include "invoicing/dmNFE.h"
#include "nfe/services/InutNFe.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/dmCadastros.h"

namespace invoicing {

namespace {

QLineEdit* CampoEditavel(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  return e;
}

// The button takes its object name from the action's by swapping the first three letters:
// "actNovo" gives "btnNovo". An action passed here therefore needs a three-letter prefix.
QToolButton* BotaoDaAcao(QWidget* pai, core::TAction* acao) {
  auto* b = new QToolButton(pai);
  b->setObjectName(QStringLiteral("btn") + acao->objectName().mid(3));
  b->setDefaultAction(acao);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// The edits and the columns they stand for.
struct TCampoInutilizar {
  // A pointer to member, so one constant table serves loading, locking and saving. With numero
  // set, the text has to parse as an integer before it reaches the column.
  QLineEdit* TFormInutilizar::*edit;
  const char* coluna;
  bool numero;
};
// Saving follows this order, so the first bad number in it is the one reported. The protocol and
// the return message are left out on purpose: they are shown but not written from the edits.
constexpr TCampoInutilizar kCampos[] = {
    {&TFormInutilizar::edtAno, "ANO", true},
    {&TFormInutilizar::edtModelo, "MODELO", true},
    {&TFormInutilizar::edtSerie, "SERIE", true},
    {&TFormInutilizar::edtNumeroInicial, "NUMERO_INICIAL", true},
    {&TFormInutilizar::edtNumeroFinal, "NUMERO_FINAL", true},
    {&TFormInutilizar::edtJustificativa, "JUSTIFICATIVA", false},
};

// A null column reads as empty text, so callers need just one test for "nothing there".
std::string TextoDaColuna(const db::TDataSet& ds, const char* coluna) {
  const db::TField& f = ds.FieldByName(coluna);
  return f.IsNull() ? std::string() : f.AsString();
}

}  // namespace

TFormInutilizar::TFormInutilizar(core::Tdm& dm, TdmNFE& dmNFE, QWidget* parent)
    : TFormPadrao(dm, parent), dmNFE_(dmNFE) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormInutilizar", {900, 560}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Inutilização de NF-e"));
  moldura.Titulo->setText(windowTitle());
  // Voiding reaches the authority: the profile's functions decide.
  FPerfil = dm.xPerfil;

  auto* gerenciador = new core::TActionManager(this);
  FActionmanagerPadrao = gerenciador;
  // The member pointer is captured by value because the action runs long after this constructor
  // has returned.
  const auto acao = [&](const char* nome, const char* caption, int tag, void (TFormInutilizar::*f)()) {
    return gerenciador->Add(nome, QString::fromUtf8(caption), tag, 9, [this, f](core::TAction&) { (this->*f)(); });
  };
  actNovo = acao("actNovo", "&Novo", kTagNovo, &TFormInutilizar::btnNovoClick);
  actAlterar = acao("actAlterar", "&Alterar", kTagAlterar, &TFormInutilizar::btnAlterarClick);
  actSalvar = acao("actSalvar", "&Salvar", kTagSalvar, &TFormInutilizar::btnSalvarClick);
  actCancelar = acao("actCancelar", "&Cancelar", kTagCancelar, &TFormInutilizar::btnCancelarClick);
  actExcluir = acao("actExcluir", "&Excluir", kTagExcluir, &TFormInutilizar::btnExcluirClick);
  actInutilizar = acao("actInutilizar", "&Inutilizar", kTagInutilizar, &TFormInutilizar::btnInutilizarClick);
  actComprovante = acao("actComprovante", "Comprovante", kTagComprovante, &TFormInutilizar::btnComprovanteCancClick);

  // The body keeps the other screens' margins (the frame is flush with its edge).
  auto* corpo = new QHBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  corpo->setSpacing(6);
  auto* menu = new QVBoxLayout();
  for (core::TAction* a : {actNovo, actAlterar, actSalvar, actCancelar, actExcluir, actInutilizar, actComprovante})
    menu->addWidget(BotaoDaAcao(this, a));
  LabelSemServico = new QLabel(this);
  LabelSemServico->setObjectName("LabelSemServico");
  LabelSemServico->setWordWrap(true);
  LabelSemServico->setMaximumWidth(220);
  LabelSemServico->setStyleSheet("color: #b00000;");
  LabelSemServico->hide();
  menu->addWidget(LabelSemServico);
  menu->addStretch();
  corpo->addLayout(menu);

  Paginas = new QStackedWidget(this);
  Paginas->setObjectName("PageControl1");
  auto* modelo = new ui::TDataSetModel(&dmNFE_.Inutilizar, this);
  Grid = new core::TGridDados(modelo, "DBGrid1", this);
  Grid->DefinirColunas({{"ANO", "Ano", 6}, {"MODELO", "Modelo", 6}, {"SERIE", "Série", 6},
                        {"NUMERO_INICIAL", "Número Inicial", 12}, {"NUMERO_FINAL", "Número Final", 12},
                        {"JUSTIFICATIVA", "Justificativa", 40}, {"PROTOCOLO", "Protocolo", 18}});
  connect(modelo, &ui::TDataSetModel::CurrentRowMoved, this, [this](int) { dsInutilizarDataChange(); });
  // A double click opens the row for reading; the edits stay locked until actAlterar is used.
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
    CarregarCampos();
    Paginas->setCurrentIndex(1);
  });
  Paginas->addWidget(Grid);

  auto* detalhe = new QWidget(this);
  detalhe->setObjectName("Detalhe");
  auto* campos = new QGridLayout(detalhe);
  edtAno = CampoEditavel(detalhe, "edtAno");
  edtModelo = CampoEditavel(detalhe, "edtModelo");
  edtSerie = CampoEditavel(detalhe, "edtSerie");
  edtNumeroInicial = CampoEditavel(detalhe, "edtNumeroInicial");
  edtNumeroFinal = CampoEditavel(detalhe, "edtNumeroFinal");
  edtJustificativa = CampoEditavel(detalhe, "edtJustificativa");
  edtJustificativa->setMaxLength(50);
  edtProtocolo = CampoEditavel(detalhe, "edtProtocolo");
  edtMensagem = CampoEditavel(detalhe, "edtMensagem");
  int linha = 0;
  // Label and edit share a row, and linha advances after the edit: the eight pairs take rows 0 to
  // 7, and the caption below lands in row 8.
  for (auto [rotulo, w] : {std::pair<const char*, QLineEdit*>{"Ano", edtAno}, {"Modelo", edtModelo},
                           {"Série", edtSerie}, {"Número Inicial", edtNumeroInicial},
                           {"Número Final", edtNumeroFinal}, {"Justificativa", edtJustificativa},
                           {"Protocolo", edtProtocolo}, {"Mensagem", edtMensagem}}) {
    campos->addWidget(new QLabel(QString::fromUtf8(rotulo), detalhe), linha, 0);
    campos->addWidget(w, linha++, 1);
  }
  campos->addWidget(new QLabel(QStringLiteral("Dados do Retorno"), detalhe), linha, 0);
  Paginas->addWidget(detalhe);
  corpo->addWidget(Paginas, 1);
  moldura.Layout->addLayout(corpo, 1);

  if (!dmNFE_.Inutilizar.Active()) dmNFE_.Inutilizar.Open();
  // Runs last because it touches the edits, the label and the actions, which must all exist by
  // then.
  Editar(false);
}

// The table belongs to the data module, not to this screen, so an insert or edit still pending is
// cancelled here; otherwise it would stay open for the table's next user.
TFormInutilizar::~TFormInutilizar() {
  if (dmNFE_.Inutilizar.State() != db::TDataSetState::Browse && dmNFE_.Inutilizar.Active()) dmNFE_.Inutilizar.Cancel();
  PararRegistro();
}

void TFormInutilizar::FormShow() {
  TFormPadrao::FormShow();
  dmNFE_.Inutilizar.Refresh();
  Paginas->setCurrentIndex(0);
  dsInutilizarDataChange();
  if (!proposta_) return;
  // The proposal is copied and cleared before anything can return, so it is used for one showing
  // at most, even when the user may not create a record.
  const TNumeroSemUso numero = *proposta_;
  proposta_.reset();
  if (!Liberada(*actNovo)) return;
  // Has to come before the setText calls, since it loads the edits from the new row and would wipe
  // them. A proposed number 120 becomes the range 120 to 120; the model stays at its default, and
  // just the justification is left to type.
  btnNovoClick();
  edtAno->setText(QString::number(numero.Ano));
  edtSerie->setText(QString::number(numero.Serie));
  edtNumeroInicial->setText(QString::number(numero.Numero));
  edtNumeroFinal->setText(QString::number(numero.Numero));
  edtJustificativa->setFocus();
}

// Only stores the range; the next FormShow turns it into a new record. A second call before that
// replaces the first.
void TFormInutilizar::ProporFaixa(const TNumeroSemUso& numero) { proposta_ = numero; }

// Builds the text for the operation log from the current row, such as "NF-e modelo 55 série 1 nº
// 120 a 125 de" and the year. Null columns leave a gap.
std::string TFormInutilizar::FaixaDaLinha() const {
  const db::TTable& t = dmNFE_.Inutilizar;
  return "NF-e modelo " + TextoDaColuna(t, "MODELO") + " série " + TextoDaColuna(t, "SERIE") + " nº " +
         TextoDaColuna(t, "NUMERO_INICIAL") + " a " + TextoDaColuna(t, "NUMERO_FINAL") + " de " +
         TextoDaColuna(t, "ANO");
}

// Returns 0 both for an empty table and for a row whose ID is null; callers take 0 as nothing to
// act on.
long long TFormInutilizar::IdAtual() const {
  const db::TTable& t = dmNFE_.Inutilizar;
  return t.IsEmpty() || t.FieldByName("ID").IsNull() ? 0 : t.FieldByName("ID").AsInteger();
}

// Overwrites whatever is typed in the edits, so during editing it must run before the user starts
// typing, not after.
void TFormInutilizar::CarregarCampos() {
  const db::TTable& t = dmNFE_.Inutilizar;
  for (const TCampoInutilizar& c : kCampos) (this->*c.edit)->setText(QString::fromStdString(TextoDaColuna(t, c.coluna)));
  edtProtocolo->setText(QString::fromStdString(TextoDaColuna(t, "PROTOCOLO")));
  edtMensagem->setText(QString::fromStdString(TextoDaColuna(t, "MSG_RETORNO")));
}

// The flag is set first because dsInutilizarDataChange reads it. Leaving edit mode also reloads
// the edits from the row, so post or cancel the table before calling this with false.
void TFormInutilizar::Editar(bool editando) {
  editando_ = editando;
  for (const TCampoInutilizar& c : kCampos) (this->*c.edit)->setReadOnly(!editando);
  edtProtocolo->setReadOnly(true);
  edtMensagem->setReadOnly(true);
  dsInutilizarDataChange();
}

void TFormInutilizar::dsInutilizarDataChange() {
  const db::TTable& t = dmNFE_.Inutilizar;
  const bool inserindo = t.State() == db::TDataSetState::Insert;
  // A row still being inserted doesn't count as a line: it can't be changed, deleted or sent until
  // it is posted.
  const bool linha = t.Active() && !t.IsEmpty() && !inserindo;
  // A row flagged "P" is finished: changing, deleting and voiding it again are blocked.
  const bool feita = linha && rtl::Trim(TextoDaColuna(t, "FLAG_RETORNO")) == "P";
  const auto bloquear = [](core::TAction* a, bool b) { a->SetBloqueio(core::TAction::PorSituacao, b); };
  bloquear(actNovo, editando_);
  bloquear(actAlterar, editando_ || !linha || feita);
  bloquear(actExcluir, editando_ || !linha || feita);
  bloquear(actSalvar, !editando_);
  bloquear(actCancelar, !editando_);
  bloquear(actInutilizar, editando_ || !linha || feita || !dmNFE_.ServidorNfe);
  // True just when the missing service is the sole thing blocking the voiding, so the reason isn't
  // shown on finished rows or during editing.
  const bool semServico = !editando_ && linha && !feita && !dmNFE_.ServidorNfe;
  LabelSemServico->setText(semServico ? QString::fromStdString(ServicoIndisponivel("Inutilização", dmNFE_.MotivoSemServico))
                                      : QString());
  LabelSemServico->setVisible(semServico);
  // The receipt depends on the protocol, not on the flag.
  bloquear(actComprovante, editando_ || !linha || rtl::Trim(TextoDaColuna(t, "PROTOCOLO")).empty());
  // Skipped while editing, or a data change would replace what the user has typed.
  if (!editando_ && linha) CarregarCampos();
}

void TFormInutilizar::btnNovoClick() {
  db::TTable& t = dmNFE_.Inutilizar;
  // Append comes before the screen is unlocked: if it throws, the edits stay read-only.
  t.Append();
  t.FieldByName("MODELO").SetAsInteger(55);
  db::TTable& empresa = dmNFE_.Cadastros().Contribuinte;
  if (!empresa.Active()) empresa.Open();
  // The series defaults to the one in the company's record: " 2 " gives 2, while blank or
  // non-numeric text gives 0.
  t.FieldByName("SERIE").SetAsInteger(rtl::StrToIntDef(rtl::Trim(TextoDaColuna(empresa, "SERIE_NFE")), 0));
  // The defaults must reach the edits, because saving reads every column in kCampos back from
  // them.
  CarregarCampos();
  Paginas->setCurrentIndex(1);
  Editar(true);
  edtAno->setFocus();
}

void TFormInutilizar::btnAlterarClick() {
  if (IdAtual() == 0) return;
  dmNFE_.Inutilizar.Edit();
  CarregarCampos();
  Paginas->setCurrentIndex(1);
  Editar(true);
  edtAno->setFocus();
}

// Each failure returns with the table still in edit state and the edits unlocked, so the user can
// correct the value or cancel. Columns before a bad one are already set in the row by then, but
// nothing is posted.
void TFormInutilizar::btnSalvarClick() {
  db::TTable& t = dmNFE_.Inutilizar;
  for (const TCampoInutilizar& c : kCampos) {
    const std::string texto = rtl::Trim((this->*c.edit)->text().toStdString());
    long long n = 0;
    db::TField& f = t.FieldByName(c.coluna);
    if (texto.empty()) {
      // An emptied edit stores null rather than zero or empty text.
      f.SetValue({});
    } else if (!c.numero) {
      f.SetAsString(texto);
    } else if (rtl::TryStrToInt(texto, n)) {
      f.SetAsInteger(n);
    } else {
      core::TExec::ShowMess("Valor inválido: " + texto, "Erro", {"OK"}, core::MessError);
      return;
    }
  }
  // Checks the values just copied into the row, so it has to follow the loop. An empty answer
  // means the range is accepted.
  if (const std::string faixa = FaixaInvalida(t.FieldByName("NUMERO_INICIAL").Value(),
                                              t.FieldByName("NUMERO_FINAL").Value());
      !faixa.empty()) {
    core::TExec::ShowMess(faixa, "Aviso", {"OK"}, core::MessAtencao);
    edtNumeroFinal->setFocus();
    return;
  }
  try {
    t.Post();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  // Follows Post, so that the row counts as a line again and the actions are worked out from its
  // saved state.
  Editar(false);
  Paginas->setCurrentIndex(0);
}

void TFormInutilizar::btnCancelarClick() {
  // The table is cancelled first, so Editar reloads the edits from the restored row and not from
  // the abandoned one.
  dmNFE_.Inutilizar.Cancel();
  Editar(false);
  Paginas->setCurrentIndex(0);
}

void TFormInutilizar::btnExcluirClick() {
  if (IdAtual() == 0) return;
  // ShowMess answers with the button's index: 0 is "Sim", and any other answer keeps the row.
  if (core::TExec::ShowMess("Deseja excluir Inutilização?", "Excluíndo...", {"Sim", "Não"}, core::MessPergunta) != 0)
    return;
  dmNFE_.Inutilizar.Delete();
  dsInutilizarDataChange();
}

void TFormInutilizar::btnInutilizarClick() {
  const long long id = IdAtual();
  if (id == 0 || !Liberada(*actInutilizar)) return;
  const TEnvioNota r = TInutilizacaoNFe(dmNFE_).Inutilizar(id);
  // Logged for success and failure alike, and before the refresh, because FaixaDaLinha reads the
  // current row and a refresh may move off it.
  RegistrarOperacao(kTagInutilizar, kOperacaoInutilizacao, FaixaDaLinha(), TextoResultado(r));
  // The outcome stands on the row: its message on the detail page.
  dmNFE_.Inutilizar.Refresh();
  // Goes back to the row that was sent, so the message and the receipt below belong to it.
  dmNFE_.Inutilizar.Locate("ID", {id});
  CarregarCampos();
  dsInutilizarDataChange();
  if (r.Resultado != TResultadoEnvio::Autorizada) {
    // Refused or failed: said, and the row's message shown where it stays.
    Paginas->setCurrentIndex(1);
    core::TExec::ShowMess("Não foi possível inutilizar a numeração: " + r.Mensagem, "Erro", {"OK"},
                          core::MessError);
    return;
  }
  // The receipt is printed at once when the row came back with a protocol; otherwise the screen
  // stays as it is.
  if (!rtl::Trim(TextoDaColuna(dmNFE_.Inutilizar, "PROTOCOLO")).empty()) btnComprovanteCancClick();
}

void TFormInutilizar::btnComprovanteCancClick() {
  const std::string xml = TextoDaColuna(dmNFE_.Inutilizar, "XML_RETORNO");
  try {
    // Printing takes no argument, so the stored reply must be loaded into the component first. An
    // unreadable reply is thrown here to end in the same message box as a printing failure.
    if (!dmNFE_.FiscNFe1.InutNFe().LerXMLFromString(xml))
      throw std::runtime_error("Não foi possível ler o retorno da inutilização.");
    dmNFE_.FiscNFe1.ImprimirInutilizacao();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

}  // namespace invoicing
