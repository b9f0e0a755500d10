/*
 * Searches the cashier openings and acts on the selected one: closes its shift, opens its
 * conference or shows its coupons. The screen keeps no copy of the list: Pesquisar reloads
 * dm_.sqlCaixa2, the grid displays it, and its current record is the row that the actions use.
 * AtualizarBotoes follows that record whenever the row moves or the list is reloaded. After a
 * closing or a conference the search runs again, so the grid shows what was written.
 */
#include "cashier/screens/FormFechamentoCaixa.h"

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cashier/screens/FormConsultaVendas.h"
#include "cashier/screens/FormFechamentoCaixa_item.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

// The value is 240 in each of its three colour bytes (240 * 65536 + 240 * 256 + 240), so
// blue-green-red and red-green-blue order give the same grey.
constexpr int kCorLinhaPar = 15790320;


// The grid's even rows in light grey.
class TModeloCaixas : public ui::TDataSetModel {
public:
  using TDataSetModel::TDataSetModel;
  QVariant data(const QModelIndex& index, int role) const override {
    // Model rows count from 0, so the row with index 1, the second on the screen, is the first
    // grey one. Other roles go to the base model unchanged.
    if (role == Qt::BackgroundRole && (index.row() + 1) % 2 == 0) return CorBGR(kCorLinhaPar);
    return TDataSetModel::data(index, role);
  }
};

}  // namespace

// Empty until some other module assigns it. That must happen before the screen is built, because
// the constructor decides then whether the button shows.
std::function<std::unique_ptr<QDialog>(core::Tdm&, QWidget*)> TFormFechamentoCaixa::RelatorioFaltas;

TFormFechamentoCaixa::TFormFechamentoCaixa(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormFechamentoCaixa", {900, 560}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Seleção de Caixas"));
  LabelTitulo = moldura.Titulo;

  auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
  auto* layoutFiltros = new QHBoxLayout(filtros);
  auto* status = new QGroupBox(QStringLiteral("Status"), filtros);
  auto* layoutStatus = new QHBoxLayout(status);
  rbTodos = new QRadioButton(QStringLiteral("Todos"), status);
  rbPendente = new QRadioButton(QStringLiteral("Pendente"), status);
  rbConferido = new QRadioButton(QStringLiteral("Conferido"), status);
  // The default status takes part in the search that FormShow runs, so the screen opens on
  // openings without a conference date.
  rbPendente->setChecked(true);
  for (QRadioButton* r : {rbTodos, rbPendente, rbConferido}) layoutStatus->addWidget(r);
  layoutFiltros->addWidget(status);
  DataInicial = new ui::TDateEdit(filtros);
  DataFinal = new ui::TDateEdit(filtros);
  DataInicial->setObjectName("DataInicial");
  DataFinal->setObjectName("DataFinal");
  for (QDateEdit* d : {DataInicial, DataFinal}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  EditNumeroInicial = new QLineEdit(filtros);
  EditNumeroInicial->setObjectName("EditNumeroInicial");
  EditNumeroFinal = new QLineEdit(filtros);
  EditNumeroFinal->setObjectName("EditNumeroFinal");
  layoutFiltros->addWidget(new QLabel(QStringLiteral("Data Inicial"), filtros));
  layoutFiltros->addWidget(DataInicial);
  layoutFiltros->addWidget(new QLabel(QStringLiteral("Data Final"), filtros));
  layoutFiltros->addWidget(DataFinal);
  layoutFiltros->addWidget(new QLabel(QString::fromUtf8("Número Inicial"), filtros));
  layoutFiltros->addWidget(EditNumeroInicial);
  layoutFiltros->addWidget(new QLabel(QString::fromUtf8("Número Final"), filtros));
  layoutFiltros->addWidget(EditNumeroFinal);
  btnPesquisar = ui::NovoBotaoPesquisa(filtros, QStringLiteral("Pesquisar"), "btnPesquisar");
  layoutFiltros->addWidget(btnPesquisar);
  moldura.Layout->addWidget(filtros);

  auto* lista = new QGroupBox(QStringLiteral("Lista de Caixas"), this);
  auto* layoutLista = new QVBoxLayout(lista);
  // The grid needs the model when it is built, so the model starts without a parent and is handed
  // to the grid just after, to be freed with it. The query stays with the data module.
  auto* modelo = new TModeloCaixas(&dm.sqlCaixa2);
  GridCaixas = new core::TGridDados(modelo, QStringLiteral("GridCaixas"), lista);
  modelo->setParent(GridCaixas);
  GridCaixas->DefinirColunas({{"ID", "Caixa Nº", 9}, {"NOMEUSUARIO", "Operador", 20}, {"HORA", "Abertura", 16},
                              {"HORA_FECHA", "Fechamento", 16}, {"FLAG_CONF", "Conferido", 9},
                              {"DATA_CONF", "Data", 16}, {"USUARIO_CONF", "Responsável", 20}});
  layoutLista->addWidget(GridCaixas);
  moldura.Layout->addWidget(lista, 1);

  auto* botoes = new QHBoxLayout();
  btnConferencia = NovoBotao(this, "Conferência", "btnConferencia");
  btnFecharCaixa = NovoBotao(this, "Fechar Caixa", "btnFecharCaixa");
  btnRelatorioFaltas = NovoBotao(this, "Relatório de Faltas", "btnRelatorioFaltas");
  btnRelatorioFaltas->setVisible(static_cast<bool>(RelatorioFaltas));
  btnCupons = NovoBotao(this, "Cupons", "btnCupons");
  for (QPushButton* b : {btnConferencia, btnFecharCaixa, btnRelatorioFaltas, btnCupons}) botoes->addWidget(b);
  moldura.Layout->addLayout(botoes);

  connect(btnPesquisar, &QPushButton::clicked, this, &TFormFechamentoCaixa::Pesquisar);
  connect(btnConferencia, &QPushButton::clicked, this, &TFormFechamentoCaixa::Conferencia);
  connect(btnFecharCaixa, &QPushButton::clicked, this, &TFormFechamentoCaixa::FecharCaixa);
  connect(btnCupons, &QPushButton::clicked, this, &TFormFechamentoCaixa::Cupons);
  connect(btnRelatorioFaltas, &QPushButton::clicked, this, &TFormFechamentoCaixa::RelatorioDeFaltas);
  connect(GridCaixas, &QAbstractItemView::doubleClicked, this, &TFormFechamentoCaixa::Conferencia);
  // Whether a shift can still be closed depends on the current row, so moving the row has to
  // refresh the buttons. A model reset needs the same, since a new list may be empty.
  connect(modelo, &ui::TDataSetModel::CurrentRowMoved, this, [this](int) { AtualizarBotoes(); });
  connect(modelo, &QAbstractItemModel::modelReset, this, &TFormFechamentoCaixa::AtualizarBotoes);
  AtualizarBotoes();
}

void TFormFechamentoCaixa::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  DataInicial->setDate(QDate::currentDate());
  DataFinal->setDate(QDate::currentDate());
  // Today's openings waiting for their conference show at once: an empty
  // list on a day with openings looked like no opening at all.
  Pesquisar();
}

// Sets the buttons from the current record. With no record the conference and coupon buttons are
// disabled, and the closing button is hidden without its field being read, since the && stops
// first. It shows only for a row with no closing time.
void TFormFechamentoCaixa::AtualizarBotoes() {
  db::TQuery& caixas = dm_.sqlCaixa2;
  const bool temCaixa = caixas.Active() && !caixas.IsEmpty();
  btnConferencia->setEnabled(temCaixa);
  btnCupons->setEnabled(temCaixa);
  btnFecharCaixa->setVisible(temCaixa && caixas.FieldByName("HORA_FECHA").IsNull());
}

void TFormFechamentoCaixa::Pesquisar() {
  db::TQuery& caixas = dm_.sqlCaixa2;
  std::string sql =
      "SELECT U.NOMEUSUARIO, C.ID, C.ID_USUARIO, C.DATA, C.HORA, C.SALDO_INICIAL, C.DATA_FECHA, C.HORA_FECHA, "
      "C.DATA_LIVRO, C.FLAG_CONF, C.DATA_CONF, C.ID_USUARIO_CONF, C.USUARIO_CONF, C.ID_CONTRIBUINTE "
      "FROM CAIXA C INNER JOIN USUARIO U ON U.ID = C.ID_USUARIO WHERE C.DATA BETWEEN :D1 AND :D2";
  // The first number switches the number filter on. The same flag decides below whether N1 and N2
  // are filled, because these parameters exist in the statement only when the condition was added.
  const bool porNumero = !rtl::Trim(EditNumeroInicial->text().toStdString()).empty();
  if (porNumero) sql += " AND C.ID BETWEEN :N1 AND :N2";
  if (rbPendente->isChecked()) sql += " AND C.DATA_CONF IS NULL";
  if (rbConferido->isChecked()) sql += " AND C.DATA_CONF IS NOT NULL";
  sql += " ORDER BY C.DATA, U.NOMEUSUARIO, C.ID";
  try {
    // The query is closed before its text changes, and the parameters are set after it, since they
    // belong to the new statement.
    caixas.Close();
    caixas.SetSQL(sql);
    caixas.ParamByName("D1").SetAsDate(DataDe(DataInicial->date()));
    caixas.ParamByName("D2").SetAsDate(DataDe(DataFinal->date()));
    if (porNumero) {
      caixas.ParamByName("N1").SetAsInteger(rtl::StrToIntDef(rtl::Trim(EditNumeroInicial->text().toStdString()), 0));
      caixas.ParamByName("N2").SetAsInteger(rtl::StrToIntDef(rtl::Trim(EditNumeroFinal->text().toStdString()), 0));
    }
    caixas.Open();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao pesquisar os caixas: ", e);
  }
  // Runs after a failed search too: the old list was closed, and the buttons must not go on
  // offering its rows.
  AtualizarBotoes();
}

void TFormFechamentoCaixa::FecharCaixa() {
  db::TQuery& caixas = dm_.sqlCaixa2;
  // The slot checks the record itself and does not rely on the button being hidden, so a shift
  // that already has a closing time keeps it.
  if (!caixas.Active() || caixas.IsEmpty() || !caixas.FieldByName("HORA_FECHA").IsNull()) return;
  // The answer is the position of the button: 0 is "SIM", and any other result leaves the shift
  // open.
  if (core::TExec::ShowMess("Confirma o Fechamento Deste Turno?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  try {
    // Date and time are taken from the data module, so its reading is refreshed before they are
    // copied into the parameters.
    dm_.LerHoraHoje();
    db::TParams p;
    p.Add("DATA_FECHA").SetAsDate(dm_.sqlDataHojedata().AsDateTime());
    p.Add("HORA_FECHA").SetAsDateTime(dm_.sqlHoraHojehora().AsDateTime());
    p.Add("ID").SetAsInteger(caixas.FieldByName("ID").AsInteger());
    dm_.Conexao.ExecSQL("UPDATE CAIXA SET DATA_FECHA = :DATA_FECHA, HORA_FECHA = :HORA_FECHA WHERE ID = :ID", p);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao fechar o caixa: ", e);
    return;
  }
  core::TExec::ShowMess("CAIXA FECHADO COM SUCESSO!", "AVISO", {"OK"}, core::MessConfirma);
  // The new search brings in the closing time, which hides the closing button for this shift.
  Pesquisar();
}

void TFormFechamentoCaixa::Conferencia() {
  db::TQuery& caixas = dm_.sqlCaixa2;
  if (!caixas.Active() || caixas.IsEmpty()) return;
  // The id is kept as text before the dialog opens, because the search afterwards replaces the
  // record it came from. For id 12 the caption begins with "12-", followed by the operator's name.
  const std::string id = caixas.FieldByName("ID").AsString();
  const std::string nomes = id + "-" + caixas.FieldByName("NOMEUSUARIO").AsString();
  TFormFechamentoCaixa_item conferencia(dm_, this);
  if (dm_.vLoginWidth > 0 && dm_.vLoginHeight > 0) conferencia.resize(dm_.vLoginWidth, dm_.vLoginHeight);
  conferencia.setWindowTitle(Q("Conferência de Caixa(s): " + nomes));
  // These fields and the save button's state must be set before the dialog is shown: its FormShow
  // reads them to load the opening and to decide whether saving is allowed.
  conferencia.FNomesCaixas = nomes;
  conferencia.FID_CAIXA = id;
  conferencia.FDATAS = rtl::DateToStr(caixas.FieldByName("DATA").AsDateTime());
  conferencia.BtnSalvarConferencia->setVisible(true);
  conferencia.BtnSalvarConferencia->setEnabled(caixas.FieldByName("FLAG_CONF").AsString() != "S");
  conferencia.BtnIncSangria->setEnabled(true);
  ui::ShowModal(conferencia);
  // A conference saved shows in the list at once, on the same opening.
  Pesquisar();
  // The reload loses the row, so it is looked up again by id. With "Pendente" selected, an opening
  // just conferred has left the list and is not found.
  if (caixas.Active()) caixas.Locate("ID", {rtl::StrToIntDef(id, 0)});
  AtualizarBotoes();
}

void TFormFechamentoCaixa::Cupons() {
  db::TQuery& caixas = dm_.sqlCaixa2;
  if (!caixas.Active() || caixas.IsEmpty()) return;
  TFormConsultaVendas cupons(dm_, this);
  try {
    // The coupons are loaded before the window is shown, so a failure ends with the message and no
    // empty window.
    cupons.AbrirCaixa(static_cast<int>(caixas.FieldByName("ID").AsInteger()));
  } catch (const std::exception& e) {
    MostrarErro("Erro ao carregar os cupons: ", e);
    return;
  }
  ui::ShowModal(cupons);
}

void TFormFechamentoCaixa::RelatorioDeFaltas() {
  if (!RelatorioFaltas) return;
  // The factory may return null, and then nothing opens. Otherwise the dialog is owned here and
  // freed once it closes.
  if (std::unique_ptr<QDialog> relatorio = RelatorioFaltas(dm_, this)) ui::ShowModal(*relatorio);
}

}  // namespace cashier
