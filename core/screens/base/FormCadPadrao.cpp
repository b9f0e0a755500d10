/*
 * Drives a record screen with two pages: a search list fed by SQLPesquisa and a record page that
 * edits dsDados. The screen listens to both data sets. When the search's row changes,
 * RestringirAoEscolhido reopens dsDados filtered to that row's key; when dsDados changes, its
 * values go to the editors bound in vinculos_ and its state enables or disables the actions.
 * Editors are written back only by a save, through GravarVinculos. A concrete screen binds its
 * editors with VincularCampo and sets up the search with DefinirPesquisa.
 */
#include "core/screens/base/FormCadPadrao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Textos.h"

namespace core {

namespace {

// Sets the key parameters apart from those the table's own filter may use: key ID becomes
// CADPADRAO_ID.
constexpr const char* kPrefixoChave = "CADPADRAO_";
const QColor kCorBloqueado(192, 192, 192);
constexpr TEstiloBotao kBotoes{30, false};

using ui::Q;

}  // namespace

TFormCadPadrao::TFormCadPadrao(Tdm& dm, db::TTable& dados, QWidget* parent)
    : TFormPadrao(dm, parent), dsDados(dados), SQLPesquisa(dm.RESTDataBase, "SQLPesquisa") {
  const TMoldura moldura = MontarMoldura(*this, "FormCadPadrao", {900, 600}, [this] { Ac_FecharExecute(); });
  LabelTitulo = moldura.Titulo;
  btnFechar = moldura.Fechar;

  CriarAcoesCadastro(*this);
  // Makes the handler of one cursor movement, given as a pointer to a TDataSet member. It does
  // nothing until a search is open; a move then reaches dsDados through CurrentRowChanged.
  auto navegar = [this](void (db::TDataSet::*mover)()) {
    return [this, mover](TAction&) {
      if (SQLPesquisa.Active()) (SQLPesquisa.*mover)();
    };
  };
  Ac_Primeiro = NovaAcaoTela(*this, "Ac_Primeiro", QStringLiteral("|<"), {}, navegar(&db::TDataSet::First));
  Ac_Anterior = NovaAcaoTela(*this, "Ac_Anterior", QStringLiteral("<"), {}, navegar(&db::TDataSet::Prior));
  Ac_Proximo = NovaAcaoTela(*this, "Ac_Proximo", QStringLiteral(">"), {}, navegar(&db::TDataSet::Next));
  Ac_Ultimo = NovaAcaoTela(*this, "Ac_Ultimo", QStringLiteral(">|"), {}, navegar(&db::TDataSet::Last));

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  const TPaginaCadastro cadastro = NovaPaginaCadastro(this, "tsCadastro", {Ac_Salvar, Ac_Cancelar}, kBotoes);
  tsCadastro = cadastro.Pagina;
  pnlCadastro = cadastro.Painel;
  tsPesquisa = NovaPaginaPesquisa();
  PageControl1->addTab(tsCadastro, QStringLiteral("Cadastro"));
  PageControl1->addTab(tsPesquisa, QStringLiteral("Pesquisa"));
  PageControl1->tabBar()->hide();
  moldura.Layout->addWidget(PageControl1, 1);

  MontarRelatorio();
  // Listening starts only after the pages and actions exist, because the callbacks use them.
  dsDados.AddListener(this);
  SQLPesquisa.AddListener(this);
  // Must run before the first search, as it records the filter and parameters that the destructor
  // puts back.
  FormCreate();
}

TFormCadPadrao::~TFormCadPadrao() {
  // Unregistered first, so that closing and reopening the table below does not call back into a
  // screen being destroyed.
  SQLPesquisa.RemoveListener(this);
  dsDados.RemoveListener(this);
  // The table belongs to a data module: it leaves this screen with the rows
  // it came with, not narrowed to the last chosen one.
  if (dsDados.FilterSQL() == vOldsql) return;
  // The order counts: drop a pending edit, close, restore the filter, then its parameter values by
  // name, and reopen only if the table was open. Failures are caught because an exception must not
  // leave a destructor.
  try {
    const bool aberta = dsDados.Active();
    if (aberta && Editando()) dsDados.Cancel();
    dsDados.Close();
    dsDados.SetFilterSQL(vOldsql);
    for (int i = 0; i < paramsOriginais_.Count(); ++i)
      if (db::TParam* p = dsDados.Params().FindParam(paramsOriginais_[i].Name())) *p = paramsOriginais_[i];
    if (aberta) dsDados.Open();
  } catch (const std::exception&) {
    // The table stays closed; its next user opens it again.
  }
}

QWidget* TFormCadPadrao::NovaPaginaPesquisa() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("tsPesquisa");
  auto* corpo = new QHBoxLayout(pagina);

  auto* esquerda = new QVBoxLayout();
  // Enter and a new row limit press the button: nothing searches while it is disabled.
  barra_ = NovaBarraPesquisa(pagina, QStringLiteral("Efetuar Pesquisa"), [this] { btnPesquisa->click(); });
  cbxLinhas = barra_.Linhas;
  cbxPesquisa = barra_.Campos;
  EditPesquisa = barra_.Texto;
  btnPesquisa = barra_.Botao;
  connect(btnPesquisa, &QToolButton::clicked, this, [this] { btnPesquisaClick(); });
  for (TAction* acao : {Ac_Primeiro, Ac_Anterior, Ac_Proximo, Ac_Ultimo})
    barra_.Layout->addWidget(NovoBotaoAcao(pagina, acao, kBotoes));
  esquerda->addLayout(barra_.Layout);
  dsGridPesquisa = new ui::TDataSetModel(&SQLPesquisa, this);
  GridPesquisa = new TGridDados(dsGridPesquisa, "GridPesquisa", pagina);
  esquerda->addWidget(GridPesquisa, 1);
  corpo->addLayout(esquerda, 1);
  corpo->addLayout(NovaColunaAcoes(pagina, {Ac_Incluir, Ac_Editar, Ac_Excluir, Ac_Imprimir, Ac_Visualizar},
                                   Ac_Fechar, kBotoes));
  return pagina;
}

// The title text stays empty until Ac_ImprimirExecute fills it, and the logo gets its file in
// FormCreate. Both pointers refer to objects held by Relatorio, so they must not be deleted here.
void TFormCadPadrao::MontarRelatorio() {
  Relatorio.Name = "Relatorio";
  Relatorio.AddDataSet("dsDados", std::make_unique<report::TDataSetSource>(dsDados));
  Relatorio.Title.Height = 22;
  relatorioLogo_ = &Relatorio.Title.AddPicture({0, 0, 40, 20});
  relatorioLogo_->Name = "RelatorioLogo";
  relatorioTitulo_ = &Relatorio.Title.AddText({45, 5, 145, 10}, "");
  relatorioTitulo_->Name = "RelatorioTitulo";
  relatorioTitulo_->Font.Size = 14;
  relatorioTitulo_->Font.Bold = true;
  Relatorio.Title.AddLine({0, 21, 190, 0});
  Relatorio.AddSection("dsDados");
  Relatorio.PageFooter.Height = 6;
  Relatorio.PageFooter.AddLine({0, 0, 190, 0});
  // The two footer texts share the width of 190: the time takes 95 from position 0, the page count
  // 95 from position 95, set against the right edge.
  Relatorio.PageFooter.AddExpression({0, 1, 95, 5}, "FormatDateTime('dd/mm/yyyy hh:nn:ss', Now())");
  auto& pagina = Relatorio.PageFooter.AddExpression({95, 1, 95, 5},
                                                    "'Página ' + Page() + ' de ' + TotalPages()");
  pagina.HAlign = report::THAlign::Right;
}

// ---------------------------------------------------------------- screen

void TFormCadPadrao::FormCreate() {
  // May be null; Ac_IncluirExecute and Ac_EditarExecute test it before use.
  FSetfocus = focusWidget();
  const std::string logo = rtl::PathJoin(dm_.vCaminho, "Logo.jpg");
  std::error_code erro;
  // With the error_code form, a path that cannot be examined counts as a missing logo and does not
  // throw; the picture then keeps no file name.
  if (std::filesystem::exists(logo, erro)) relatorioLogo_->FileName = logo;
  vOldsql = dsDados.FilterSQL();
  paramsOriginais_ = dsDados.Params();
}

void TFormCadPadrao::FormShow() {
  LabelTitulo->setText(windowTitle());
  PageControl1->tabBar()->hide();
  PageControl1->setCurrentWidget(tsPesquisa);
  FPerfil = dm_.xPerfil;
  TFormPadrao::FormShow();
  dsDadosDataChange();
}

// Escape closes the screen, or only warns while a record is being edited. The key is passed by
// reference and cleared first, so it counts as used in both cases.
void TFormCadPadrao::FormKeyPress(QChar& Key) {
  if (Key != QChar(kEsc)) return;
  Key = QChar();
  if (Editando()) {
    TExec::ShowMess("Por favor. Confirme os dados antes de fechar.", "Aviso", {"OK"}, MessAviso);
    return;
  }
  close();
}

// Holds for every way of closing, the close button and the window system included; ignoring the
// event keeps the window open with the edit intact.
void TFormCadPadrao::closeEvent(QCloseEvent* event) {
  if (Editando()) {
    TExec::ShowMess("Favor salvar ou cancelar este cadastro.", "Aviso", {"OK"}, MessAviso);
    event->ignore();
    return;
  }
  TFormPadrao::closeEvent(event);
}

// True for a row being changed and for a new one not yet posted. Closing, the actions and the
// narrowing of the table all depend on it.
bool TFormCadPadrao::Editando() const {
  return dsDados.State() == db::TDataSetState::Edit || dsDados.State() == db::TDataSetState::Insert;
}

// Save and cancel are enabled exactly while a record is being edited; insert, edit and delete
// exactly while none is. The controls tagged kTagEdicao follow the same switch, white while
// editing and grey otherwise.
void TFormCadPadrao::dsDadosDataChange() {
  const bool edicao = Editando();
  Ac_Salvar->setEnabled(edicao);
  Ac_Cancelar->setEnabled(edicao);
  Ac_Incluir->setEnabled(!edicao);
  Ac_Editar->setEnabled(!edicao);
  Ac_Excluir->setEnabled(!edicao);
  ui::Controle(!edicao, this, kTagEdicao, edicao ? QColor(Qt::white) : kCorBloqueado);
}

// ---------------------------------------------------------------- bound editors

void TFormCadPadrao::MostrarCampo(QWidget* editor, const db::TField* campo) {
  // A null reads as empty.
  const bool temValor = campo && campo->DataSet().Active() &&
                        (campo->DataSet().State() != db::TDataSetState::Browse || !campo->DataSet().IsEmpty());
  // temValor is false for a missing field, a closed table and an empty one in Browse, and the
  // editor is then blank. A new row in an empty table does count, since its state is not Browse.
  // Texts are replaced only when they differ, because setText would move the cursor.
  if (auto* texto = qobject_cast<QLineEdit*>(editor)) {
    const QString valor = temValor ? Q(campo->DisplayText()) : QString();
    if (texto->text() != valor) texto->setText(valor);
  } else if (auto* marca = qobject_cast<QCheckBox*>(editor)) {
    // Only "S" checks the box; null and any other value leave it unchecked.
    marca->setChecked(temValor && campo->AsString() == "S");
  } else if (auto* lista = qobject_cast<QComboBox*>(editor)) {
    // findData answers -1 for a value the list does not offer, so that shows as no choice, just
    // like a null.
    const int indice = temValor && !campo->IsNull() ? lista->findData(Q(campo->AsString())) : -1;
    if (lista->currentIndex() != indice) lista->setCurrentIndex(indice);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    const QString valor = temValor ? Q(campo->AsString()) : QString();
    if (memo->toPlainText() != valor) memo->setPlainText(valor);
  }
}

// The reverse of MostrarCampo, told apart by the same editor classes; the table must be in edit or
// insert.
void TFormCadPadrao::GravarCampo(QWidget* editor, db::TField& campo) {
  if (auto* texto = qobject_cast<QLineEdit*>(editor)) {
    const std::string valor = texto->text().toStdString();
    // An empty editor leaves a number or date empty, not 0.
    if (valor.empty() && campo.DataType() != db::TFieldType::String &&
        campo.DataType() != db::TFieldType::Memo)
      campo.Clear();
    else
      campo.SetAsString(valor);
  } else if (auto* marca = qobject_cast<QCheckBox*>(editor)) {
    // The box has no third state, so a null that was shown as unchecked is stored as "N" by the
    // next save.
    campo.SetAsString(marca->isChecked() ? "S" : "N");
  } else if (auto* lista = qobject_cast<QComboBox*>(editor)) {
    // No choice is stored as null, which MostrarCampo shows as no choice again.
    if (lista->currentIndex() < 0) campo.Clear();
    else campo.SetAsString(lista->currentData().toString().toStdString());
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    campo.SetAsString(memo->toPlainText().toStdString());
  }
}

// The binding keeps the field's name and looks the field up at each use, so it holds across the
// closing and reopening of the table. While the field is not found, the editor shows blank.
void TFormCadPadrao::VincularCampo(QLineEdit* editor, const std::string& campo) {
  vinculos_.push_back({editor, campo});
  MostrarCampo(editor, dsDados.FindField(campo));
}

void TFormCadPadrao::VincularCampo(QCheckBox* editor, const std::string& campo) {
  vinculos_.push_back({editor, campo});
  MostrarCampo(editor, dsDados.FindField(campo));
}

void TFormCadPadrao::VincularCampo(QComboBox* editor, const std::string& campo) {
  vinculos_.push_back({editor, campo});
  MostrarCampo(editor, dsDados.FindField(campo));
}

void TFormCadPadrao::VincularCampo(QPlainTextEdit* editor, const std::string& campo) {
  vinculos_.push_back({editor, campo});
  MostrarCampo(editor, dsDados.FindField(campo));
}

// The form layout must already belong to a widget, which becomes the editor's parent;
// RotuloDoEditor later finds the caption through that parent's layout. A field NOME gives the
// object name "EditNOME", and tag 0 means that no tag is set.
QLineEdit* TFormCadPadrao::CampoTexto(QFormLayout* campos, const char* rotulo, const std::string& campo, int tag) {
  auto* editor = new QLineEdit(campos->parentWidget());
  editor->setObjectName(QStringLiteral("Edit") + QString::fromStdString(campo));
  if (tag != 0) ui::SetTag(editor, tag);
  campos->addRow(QString::fromUtf8(rotulo), editor);
  VincularCampo(editor, campo);
  return editor;
}

QCheckBox* TFormCadPadrao::CampoMarca(QFormLayout* campos, const char* rotulo, const std::string& campo, int tag) {
  auto* editor = new QCheckBox(QString::fromUtf8(rotulo), campos->parentWidget());
  editor->setObjectName(QStringLiteral("chk") + QString::fromStdString(campo));
  if (tag != 0) ui::SetTag(editor, tag);
  // The row's label stays empty because the box carries its own text.
  campos->addRow(QString(), editor);
  VincularCampo(editor, campo);
  return editor;
}

// The first editor bound to the field, its name compared with exact case; nullptr when there is
// none.
QWidget* TFormCadPadrao::Editor(const std::string& campo) const {
  for (const TVinculo& vinculo : vinculos_)
    if (vinculo.Campo == campo) return vinculo.Editor;
  return nullptr;
}

void TFormCadPadrao::MostrarVinculos() {
  for (const TVinculo& vinculo : vinculos_)
    if (vinculo.Editor) MostrarCampo(vinculo.Editor, dsDados.FindField(vinculo.Campo));
  // Called last, when the editors already show the current row.
  DadosMostrados();
}

namespace {

// The text a person reads beside (or on) an editor of a form row.
QString RotuloDoEditor(QWidget& editor) {
  if (auto* marca = qobject_cast<QCheckBox*>(&editor)) return marca->text();
  QWidget* pai = editor.parentWidget();
  auto* linhas = pai ? qobject_cast<QFormLayout*>(pai->layout()) : nullptr;
  // An editor that is not in a form layout, or has no label there, gives an empty caption and its
  // column keeps its own title.
  auto* rotulo = linhas ? qobject_cast<QLabel*>(linhas->labelForField(&editor)) : nullptr;
  return rotulo ? rotulo->text() : QString();
}

}  // namespace

// Gives the columns of the search the captions of the editors bound to the same fields: "&Nome"
// becomes "Nome". A column that already has a label keeps it.
void TFormCadPadrao::RotularColunas() {
  for (const TVinculo& vinculo : vinculos_) {
    db::TField* campo = vinculo.Editor ? SQLPesquisa.FindField(vinculo.Campo) : nullptr;
    if (!campo || !campo->DisplayLabel.empty()) continue;
    const QString rotulo = RotuloDoEditor(*vinculo.Editor).remove(QLatin1Char('&')).trimmed();
    if (!rotulo.isEmpty()) campo->DisplayLabel = rotulo.toStdString();
  }
  GridPesquisa->TitulosMudaram();
}

void TFormCadPadrao::GravarVinculos() {
  for (const TVinculo& vinculo : vinculos_)
    if (vinculo.Editor) GravarCampo(vinculo.Editor, dsDados.FieldByName(vinculo.Campo));
}

// ---------------------------------------------------------------- listeners

void TFormCadPadrao::RowsReset(db::TDataSet& dataSet) {
  // A new search result may have another current row, so dsDados is narrowed again.
  if (&dataSet == &SQLPesquisa) return RestringirAoEscolhido();
  MostrarVinculos();
  dsDadosDataChange();
}

void TFormCadPadrao::RowChanged(db::TDataSet& dataSet, int) {
  if (&dataSet == &dsDados) MostrarVinculos();
}

void TFormCadPadrao::CurrentRowChanged(db::TDataSet& dataSet) {
  if (&dataSet == &SQLPesquisa) return RestringirAoEscolhido();
  MostrarVinculos();
}

void TFormCadPadrao::StateChanged(db::TDataSet& dataSet) {
  // The search is only read here, so its state changes neither editors nor actions.
  if (&dataSet != &dsDados) return;
  MostrarVinculos();
  dsDadosDataChange();
}

void TFormCadPadrao::FieldChanged(db::TDataSet& dataSet, db::TField& field) {
  // A value set by code (defaults of a new row) shows in its editor.
  if (&dataSet != &dsDados) return;
  // Refreshes only the editors of this field. Refreshing all of them would overwrite typed values
  // that GravarVinculos has not written yet.
  for (const TVinculo& vinculo : vinculos_)
    if (vinculo.Editor && rtl::SameText(vinculo.Campo, field.FieldName())) MostrarCampo(vinculo.Editor, &field);
}

// Reopens dsDados with just the row chosen in the search, found by its key fields. It does nothing
// while the search is closed or when the table names no key.
void TFormCadPadrao::RestringirAoEscolhido() {
  // Never while the table holds unsaved changes: reopening it would drop them.
  if (restringindo_ || Editando() || !SQLPesquisa.Active() || dsDados.KeyFields().empty()) return;
  // With the original filter "A = 1 OR B = 2" and the keys "ID;LOJA" the condition becomes (A = 1
  // OR B = 2) AND ID = :CADPADRAO_ID AND LOJA = :CADPADRAO_LOJA. The brackets keep the OR from
  // letting other rows past the key test. FSubstituiFiltro leaves the original filter out.
  std::vector<std::string> chaves = rtl::Split(dsDados.KeyFields(), ';');
  std::string condicao = vOldsql.empty() || FSubstituiFiltro ? std::string() : "(" + vOldsql + ")";
  for (std::string& chave : chaves) {
    chave = rtl::Trim(chave);
    if (!condicao.empty()) condicao += " AND ";
    condicao += chave + " = :" + kPrefixoChave + chave;
  }
  // Closing and opening notify the listeners, which could lead back here; the flag stops such a
  // nested run. The handler below does not rethrow, so the flag is cleared after a failure too.
  restringindo_ = true;
  try {
    dsDados.Close();
    dsDados.SetFilterSQL(condicao);
    // No row chosen (an empty search) leaves the table empty.
    for (const std::string& chave : chaves) {
      // In SQL a comparison with null matches no row, which is how the table comes out empty. A
      // key field missing from the search has the same effect, so the search must select every key
      // field.
      const db::TField* valor = SQLPesquisa.IsEmpty() ? nullptr : SQLPesquisa.FindField(chave);
      dsDados.ParamByName(kPrefixoChave + chave).SetValue(valor ? valor->Value() : rtl::Variant());
    }
    dsDados.Open();
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Não foi possivel Fazer a Consulta ") + e.what(), "Erro", {"OK"},
                    MessError);
  }
  restringindo_ = false;
}

// ---------------------------------------------------------------- search

void TFormCadPadrao::DefinirPesquisa(std::string tabela, std::vector<TCampoPesquisa> campos,
                                     std::string ordem) {
  barra_.Definir(std::move(tabela), std::move(campos), std::move(ordem));
}

void TFormCadPadrao::btnPesquisaClick() { Pesquisa(); }

// The labels come second, as the columns to be named are those of the query just run.
void TFormCadPadrao::Pesquisa() {
  barra_.Pesquisar(SQLPesquisa);
  RotularColunas();
}

// ---------------------------------------------------------------- actions

void TFormCadPadrao::Ac_IncluirExecute() {
  if (FSetfocus) FSetfocus->setFocus();
  // The page changes only after the table has gone into insert, so an exception leaves the user on
  // the list.
  dsDados.Insert();
  PageControl1->setCurrentWidget(tsCadastro);
}

void TFormCadPadrao::Ac_EditarExecute() {
  if (FSetfocus) FSetfocus->setFocus();
  dsDados.Edit();
  PageControl1->setCurrentWidget(tsCadastro);
}

// Writes the editors to the row, posts it and returns to the list. An exception on the way skips
// the change of page, so the user stays on the record with what was typed.
void TFormCadPadrao::Ac_SalvarExecute() {
  // An empty table is not put into insert by a save.
  if (!Editando() && !dsDados.IsEmpty()) dsDados.Edit();
  if (Editando()) {
    GravarVinculos();
    dsDados.Post();
  }
  PageControl1->setCurrentWidget(tsPesquisa);
  // Searches again so the list shows the saved values. Post has ended the edit by now, so
  // RestringirAoEscolhido may reopen the table.
  btnPesquisa->click();
}

void TFormCadPadrao::Ac_CancelarExecute() {
  if (TExec::ShowMess("Deseja realmente cancelar e retornar a tela anterior?", "Pergunta",
                      {"SIM", "NÃO"}, MessPergunta) != 0)
    return;
  // Leaving the edit state makes StateChanged show the stored values in the editors again; the
  // list needs no new search, as nothing was saved.
  dsDados.Cancel();
  PageControl1->setCurrentWidget(tsPesquisa);
}

void TFormCadPadrao::Ac_ExcluirExecute() {
  if (TExec::ShowMess("Deseja Excluir este Registro", "Excluíndo...", {"Sim", "Não"},
                      MessAtencao) != 0)
    return;
  // dsDados has been narrowed to the row chosen in the search, so that is the row deleted.
  dsDados.Delete();
  // The list would still offer the deleted row.
  btnPesquisa->click();
}

// Sends the rows dsDados holds, normally the one chosen in the search, to the report's screen
// output; with none it only shows a notice.
void TFormCadPadrao::Ac_ImprimirExecute() {
  if (!dsDados.Active() || dsDados.IsEmpty()) {
    TExec::ShowMess(
        "Não existem dados para impressão.\nEntre em contato com o Administrador do Sistema",
        "Informação", {"OK"}, MessAviso);
    return;
  }
  // Read at each print, so the report carries the title the window has now.
  relatorioTitulo_->Text = windowTitle().toStdString();
  report::TOutputRequest saida;
  saida.Kind = report::TOutputKind::Screen;
  saida.Info.Title = relatorioTitulo_->Text;
  saida.Print.DocumentName = relatorioTitulo_->Text;
  report::SendReport(Relatorio, saida);
}

// Goes through closeEvent, so an unsaved edit still keeps the screen open.
void TFormCadPadrao::Ac_FecharExecute() { close(); }

}  // namespace core
