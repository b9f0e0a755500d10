/*
 * Searches the audit database and shows two logs in two tabs, both limited by the same pair of
 * dates. FormShow sets the dates and fills the table and field lists; after that each filter
 * button builds its SQL, binds the values and hands the query to Mostrar, which opens it and gives
 * it to the grid's model. sqlTemp serves the lists alone, so refilling them does not disturb the
 * results on screen. The field list depends on the chosen table and is rebuilt whenever that
 * changes.
 */
#include "core/screens/FormLog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Dialect.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"

namespace core {

namespace {

// Both the entry shown in the lists and the value the filters test for "no restriction", so the
// two must stay the same text.
constexpr const char* kTodos = "TODOS";

// The parent given here owns the editor, as Qt deletes children with their parent.
QDateEdit* EditorData(const char* nome, QWidget* pai) {
  auto* editor = new ui::TDateEdit(pai);
  editor->setObjectName(nome);
  editor->setCalendarPopup(true);
  editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  return editor;
}

QLineEdit* EditorTexto(const char* nome, QWidget* pai) {
  auto* editor = new QLineEdit(pai);
  editor->setObjectName(nome);
  return editor;
}

std::string Texto(const QComboBox* lista) { return lista->currentText().toStdString(); }

// The typed text anywhere in the column, compared in upper case.
std::string Contem(const QLineEdit* editor) {
  // The SQL puts UPPER around the column, so the text has to be in upper case too or it would not
  // match. A condition that uses this pattern must also append Dialect::LikeEscape, as both
  // searches do.
  return db::Dialect::LikeContains(rtl::UpperCase(editor->text().toStdString()));
}

}  // namespace

// All three queries run on the audit connection, not on the main database. The constructor reads
// nothing from it; the lists wait for FormShow and the grids for a filter button.
TFormLog::TFormLog(Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent),
      sqlConsulta(dm.ConnAuditoria, "sqlConsulta"),
      sqlConsultaLog(dm.ConnAuditoria, "sqlConsultaLog"),
      sqlTemp(dm.ConnAuditoria, "sqlTemp") {
  setWindowTitle(QStringLiteral("Controle de Log"));
  const TMoldura moldura = MontarMoldura(*this, "FormLog", {1000, 640}, [this] { close(); });
  LabelTitulo = moldura.Titulo;
  btnFechar = moldura.Fechar;

  auto* filtros = new QFormLayout();
  filtros->setContentsMargins(12, 8, 12, 4);
  Data1 = EditorData("Data1", this);
  data2 = EditorData("data2", this);
  auto* periodo = new QHBoxLayout();
  periodo->addWidget(Data1);
  periodo->addWidget(new QLabel(QStringLiteral("Até"), this));
  periodo->addWidget(data2);
  periodo->addStretch();
  filtros->addRow(QStringLiteral("Período de"), periodo);
  cbxSituacao = new QComboBox(this);
  cbxSituacao->setObjectName("cbxSituacao");
  for (const char* operacao : {kTodos, "ALTERAÇÃO", "INCLUSÃO", "EXCLUSÃO"})
    cbxSituacao->addItem(QString::fromUtf8(operacao));
  filtros->addRow(QStringLiteral("Operação"), cbxSituacao);
  cbxTabelas = new QComboBox(this);
  cbxTabelas->setObjectName("cbxTabelas");
  filtros->addRow(QStringLiteral("Tabelas"), cbxTabelas);
  cbxCampos = new QComboBox(this);
  cbxCampos->setObjectName("cbxCampos");
  filtros->addRow(QStringLiteral("Campos"), cbxCampos);
  EditAnterior = EditorTexto("EditAnterior", this);
  filtros->addRow(QStringLiteral("VALOR ANTERIOR"), EditAnterior);
  EditAlterado = EditorTexto("EditAlterado", this);
  filtros->addRow(QStringLiteral("VALOR ALTERADO"), EditAlterado);
  btnFiltrar = new QPushButton(QStringLiteral("FILTRAR"), this);
  btnFiltrar->setObjectName("btnFiltrar");
  filtros->addRow(QString(), btnFiltrar);
  moldura.Layout->addLayout(filtros);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  auto* alteracoes = new QWidget(PageControl1);
  auto* alteracoesLayout = new QVBoxLayout(alteracoes);
  alteracoesLayout->addWidget(new QLabel(QStringLiteral("HISTÓRICO DE ALTERAÇÕES E INCLUSÕES"), alteracoes));
  // The model is tied to its query here, and Mostrar hands it the same query again after each
  // successful open.
  dsConsulta_ = new ui::TDataSetModel(&sqlConsulta, this);
  GridAlteracoes = new TGridDados(dsConsulta_, "GridAlteracoes", alteracoes);
  alteracoesLayout->addWidget(GridAlteracoes, 1);
  PageControl1->addTab(alteracoes, QStringLiteral("LOG - ALTERAÇÕES"));

  auto* funcoes = new QWidget(PageControl1);
  auto* funcoesLayout = new QVBoxLayout(funcoes);
  funcoesLayout->addWidget(new QLabel(QStringLiteral("HISTÓRICO DE FUNÇÕES"), funcoes));
  auto* pesquisa = new QHBoxLayout();
  pesquisa->addWidget(new QLabel(QStringLiteral("PESQUISAR FUNÇÃO"), funcoes));
  EditFuncao = EditorTexto("EditFuncao", funcoes);
  pesquisa->addWidget(EditFuncao, 1);
  btnFiltrarLog = new QPushButton(QStringLiteral("FILTRAR"), funcoes);
  btnFiltrarLog->setObjectName("btnFiltrarLog");
  pesquisa->addWidget(btnFiltrarLog);
  funcoesLayout->addLayout(pesquisa);
  dsConsultaLog_ = new ui::TDataSetModel(&sqlConsultaLog, this);
  GridFuncoes = new TGridDados(dsConsultaLog_, "GridFuncoes", funcoes);
  funcoesLayout->addWidget(GridFuncoes, 1);
  PageControl1->addTab(funcoes, QStringLiteral("LOG - FUNÇÕES"));
  moldura.Layout->addWidget(PageControl1, 1);

  // Fires on a change made by the user or by code, except while PreencherLista blocks the signals
  // of the list it fills.
  connect(cbxTabelas, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cbxTabelasChange(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
  connect(btnFiltrarLog, &QPushButton::clicked, this, [this] { btnFiltrarLogClick(); });
}

// Restarts the period and the two lists at each showing. The operation and the text filters are
// not reset here, and neither log query is run.
void TFormLog::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  // The date comes from the data module's query, not from the workstation's clock.
  const QDate hoje = ui::QDataDe(dm_.sqlDataHojedata().AsDateTime());
  // The period starts as the business date.
  Data1->setDate(hoje);
  data2->setDate(hoje);
  PreencherLista(cbxTabelas, "TABELA", {});
  // Called by hand because PreencherLista fills cbxTabelas with its signals blocked. Without this
  // the field list would still belong to the table chosen before.
  cbxTabelasChange();
}

// The values come from the whole year of the business date, whatever period is set on the screen:
// with a business date in 2024, from 1 January to 31 December 2024. `coluna` is joined into the
// SQL as a name, which a parameter cannot carry, so callers must pass a fixed column name; here
// these are "TABELA" and "CAMPO". `tabela` counts only for "CAMPO".
void TFormLog::PreencherLista(QComboBox* lista, const std::string& coluna, const std::string& tabela) {
  const int ano = dm_.sqlDataHojedata().AsDateTime().Year();
  // clear and addItem change the current index. Unblocked, refilling cbxTabelas would run
  // cbxTabelasChange, and with it another query, in the middle of the refill.
  QSignalBlocker bloqueio(lista);
  lista->clear();
  lista->addItem(QString::fromUtf8(kTodos));
  if (coluna == "CAMPO" && tabela == kTodos) return;
  sqlTemp.Close();
  sqlTemp.SetSQL("SELECT DISTINCT " + coluna + " FROM AUDITORIA WHERE DATA BETWEEN :INICIO AND :FIM" +
                 (coluna == "CAMPO" ? " AND TABELA = :TABELA" : "") + " ORDER BY " + coluna);
  sqlTemp.ParamByName("INICIO").SetAsDate(rtl::TDateTime::EncodeDate(ano, 1, 1));
  sqlTemp.ParamByName("FIM").SetAsDate(rtl::TDateTime::EncodeDate(ano, 12, 31));
  // The parameter exists only in the "CAMPO" form of the SQL, so it is bound under the same
  // condition that added it.
  if (coluna == "CAMPO") sqlTemp.ParamByName("TABELA").SetAsString(tabela);
  sqlTemp.Open();
  for (sqlTemp.First(); !sqlTemp.Eof(); sqlTemp.Next())
    if (!sqlTemp.Fields(0).IsNull()) lista->addItem(QString::fromStdString(sqlTemp.Fields(0).AsString()));
  sqlTemp.Close();
}

void TFormLog::cbxTabelasChange() {
  const std::string tabela = Texto(cbxTabelas);
  PreencherLista(cbxCampos, "CAMPO", tabela.empty() ? kTodos : tabela);
}

// Builds the SQL and its values side by side. With operation "INCLUSÃO", a chosen table and the
// rest untouched, the text gains " AND OPERACAO = :OPERACAO AND TABELA = :TABELA" and `valores`
// holds those two pairs.
void TFormLog::btnFiltrarClick() {
  std::string sql = "SELECT * FROM AUDITORIA WHERE DATA BETWEEN :INICIO AND :FIM";
  // Values wait here because the parameters can be bound only once the full text has been given to
  // SetSQL.
  std::vector<std::pair<std::string, std::string>> valores;
  // `condicao` names its value :NAME.
  auto filtro = [&](bool usar, const std::string& condicao, const std::string& nome, const std::string& valor) {
    if (!usar) return;
    sql += " AND " + condicao;
    valores.push_back({nome, valor});
  };
  const std::string contem = db::Dialect::LikeEscape;
  filtro(Texto(cbxSituacao) != kTodos, "OPERACAO = :OPERACAO", "OPERACAO", Texto(cbxSituacao));
  filtro(!Texto(cbxTabelas).empty() && Texto(cbxTabelas) != kTodos, "TABELA = :TABELA", "TABELA", Texto(cbxTabelas));
  filtro(!Texto(cbxCampos).empty() && Texto(cbxCampos) != kTodos, "CAMPO = :CAMPO", "CAMPO", Texto(cbxCampos));
  // Trim only decides whether the filter applies: a field of blanks adds none. The text itself
  // goes to Contem untrimmed, so a leading space is part of what is searched.
  filtro(!rtl::Trim(EditAnterior->text().toStdString()).empty(), "UPPER(VALOR_ANTERIOR) LIKE :ANTERIOR" + contem,
         "ANTERIOR", Contem(EditAnterior));
  filtro(!rtl::Trim(EditAlterado->text().toStdString()).empty(), "UPPER(VALOR_ALTERADO) LIKE :ALTERADO" + contem,
         "ALTERADO", Contem(EditAlterado));
  sqlConsulta.Close();
  // The order goes on last, since each filter extends the WHERE clause.
  sqlConsulta.SetSQL(sql + " ORDER BY ID");
  sqlConsulta.ParamByName("INICIO").SetAsDate(ui::DataDe(Data1->date()));
  sqlConsulta.ParamByName("FIM").SetAsDate(ui::DataDe(data2->date()));
  for (const auto& [nome, valor] : valores) sqlConsulta.ParamByName(nome).SetAsString(valor);
  Mostrar(sqlConsulta, dsConsulta_);
}

// Shares the period with the other tab but ignores its operation, table, field and value filters.
// The text condition is always part of the SQL, even when EditFuncao is empty.
void TFormLog::btnFiltrarLogClick() {
  sqlConsultaLog.Close();
  sqlConsultaLog.SetSQL(
      "SELECT * FROM LOG WHERE UPPER(FUNCAO) LIKE :FUNCAO" + std::string(db::Dialect::LikeEscape) +
      " AND DATA BETWEEN :INICIO AND :FIM ORDER BY ID");
  sqlConsultaLog.ParamByName("FUNCAO").SetAsString(Contem(EditFuncao));
  sqlConsultaLog.ParamByName("INICIO").SetAsDate(ui::DataDe(Data1->date()));
  sqlConsultaLog.ParamByName("FIM").SetAsDate(ui::DataDe(data2->date()));
  Mostrar(sqlConsultaLog, dsConsultaLog_);
}

// Common end of both searches: the caller must have closed the query, set its SQL and bound every
// parameter. Both logs need columns named DATA and HORA, as the types and formats are set by name.
void TFormLog::Mostrar(db::TQuery& consulta, ui::TDataSetModel* modelo) {
  consulta.SetFieldType("DATA", db::TFieldType::Date);
  consulta.SetFieldType("HORA", db::TFieldType::DateTime);
  try {
    consulta.Open();
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Não foi possível ler o log: ") + e.what(), "Erro", {"OK"}, MessError);
    // Leaves before the formats and the model are touched, as there is no open result to show.
    return;
  }
  consulta.FieldByName("HORA").DisplayFormat = "hh:nn";
  consulta.FieldByName("DATA").DisplayFormat = "dd/mm/yyyy";
  modelo->SetDataSet(&consulta);
}

}  // namespace core
