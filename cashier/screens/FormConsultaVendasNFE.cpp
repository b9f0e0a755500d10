/*
 * Lists a period's coupons with the items of the current one and gathers the user's ticks in
 * Selecao, keyed by COO and serial rather than by row. A filter clears the ticks and reloads
 * sqlVendas; each scroll then reloads sqlItens, unless vMarcaTodos holds that back during bulk
 * work. One tick recomputes the total in a worker thread with its own connection, while a filter
 * or a tick of all rows does so on the UI thread. "Gravar" turns the ticks into sqlSelecionado
 * before done() clears them, and SelecionarCuponsNFCe returns that vector to the opener.
 */
#include "cashier/screens/FormConsultaVendasNFE.h"

#include <QBrush>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>

#include "cashier/FormasCupom.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

// The coupons' grid: a tick column over the screen's selection and the rows
// of coupons some note already uses painted yellow.
class TModeloVendas : public ui::TDataSetModel {
public:
  TModeloVendas(db::TDataSet& dados, TFormConsultaVendasNFE& tela) : ui::TDataSetModel(&dados), tela_(tela) {}

  // The colours are tested before the tick column is singled out, so a used coupon is yellow
  // across its whole row. Black text goes with it to stay readable whatever the theme's text
  // colour.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::BackgroundRole && Valor(index.row(), "USADO") == "Sim") return QBrush(Qt::yellow);
    if (role == Qt::ForegroundRole && Valor(index.row(), "USADO") == "Sim") return QBrush(Qt::black);
    if (!Marca(index)) return ui::TDataSetModel::data(index, role);
    // The tick is looked up in the selection by coupon key; the value of SELECIONADO itself is not
    // read. Other roles return nothing, so no number shows beside the box.
    if (role == Qt::CheckStateRole) return tela_.Selecao.Marcado(Chave(index.row())) ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  // Editing is removed from every cell, and only the tick column gains a check box the user can
  // click.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = ui::TDataSetModel::flags(index) & ~Qt::ItemIsEditable;
    return Marca(index) ? f | Qt::ItemIsUserCheckable : f;
  }
  // The value Qt sends is ignored: MarcarCupom has the selection switch the row's state. It also
  // refreshes the rows, so no dataChanged is emitted here.
  bool setData(const QModelIndex& index, const QVariant&, int role) override {
    if (!Marca(index) || role != Qt::CheckStateRole) return false;
    tela_.MarcarCupom(index.row());
    return true;
  }

private:
  // Reads by row number because painting asks for rows other than the current record. A closed
  // dataset or a row out of range gives an empty string, which never equals "Sim".
  std::string Valor(int linha, const char* campo) const {
    db::TDataSet* d = DataSet();
    if (!d || !d->Active() || linha < 0 || linha >= d->RecordCount()) return {};
    return d->RowValue(linha, d->FieldByName(campo).Index()).AsString();
  }
  // Must build the same key as ChaveAtual, or a tick set through the current record would not be
  // found when the row is painted.
  TChaveCupom Chave(int linha) const {
    return {static_cast<int>(rtl::Variant(Valor(linha, "COO")).AsInteger()), Valor(linha, "SERIAL")};
  }
  // Goes by field name, so the tick column can be moved in the grid without changing this model.
  bool Marca(const QModelIndex& index) const {
    const db::TField* campo = FieldOfColumn(index.column());
    return campo && campo->FieldName() == "SELECIONADO";
  }
  TFormConsultaVendasNFE& tela_;
};

// Needs an open dataset placed on the wanted record.
TChaveCupom ChaveAtual(db::TDataSet& d) {
  return {static_cast<int>(d.FieldByName("COO").AsInteger()), d.FieldByName("SERIAL").AsString()};
}

}  // namespace

TFormConsultaVendasNFE::TFormConsultaVendasNFE(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), sqlVendas(dm.RESTDataBase, "sqlVendas"), sqlItens(dm.RESTDataBase, "sqlItens") {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormConsultaVendasNFE", {1100, 640}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Consulta Vendas"));
  moldura.Titulo->setText(windowTitle());

  auto* filtro = new QHBoxLayout();
  Data1 = new ui::TDateEdit(QDate::currentDate(), this);
  data2 = new ui::TDateEdit(QDate::currentDate(), this);
  Data1->setObjectName("Data1");
  data2->setObjectName("data2");
  chkTodos = new QCheckBox(QStringLiteral("Mostrar Todos"), this);
  chkTodos->setObjectName("chkTodos");
  chkProd = new QCheckBox(QStringLiteral("Por Produto"), this);
  chkProd->setObjectName("chkProd");
  LabelProd = new QLabel(QString::fromUtf8("Descrição do Produto"), this);
  EditProd = new QLineEdit(this);
  EditProd->setObjectName("EditProd");
  // Hidden at first to match the unticked chkProd; chkProdClick flips both from here on.
  LabelProd->setVisible(false);
  EditProd->setVisible(false);
  btnFiltro = NovoBotao(this, "Filtrar", "btnFiltro");
  filtro->addWidget(new QLabel(QString::fromUtf8("Período de"), this));
  filtro->addWidget(Data1);
  filtro->addWidget(new QLabel(QString::fromUtf8("Até"), this));
  filtro->addWidget(data2);
  filtro->addWidget(chkTodos);
  filtro->addWidget(chkProd);
  filtro->addWidget(LabelProd);
  filtro->addWidget(EditProd, 1);
  filtro->addWidget(btnFiltro);
  moldura.Layout->addLayout(filtro);

  // Exists to give the grid a column for the check box; the model recognises it by name and draws
  // the tick from Selecao.
  sqlVendas.AddCalcField("SELECIONADO", db::TFieldType::Integer);
  auto* modelo = new TModeloVendas(sqlVendas, *this);
  GridVendas = new core::TGridDados(modelo, QStringLiteral("cxGrid1"), this);
  // Hands the model to the grid, which deletes it as a child.
  modelo->setParent(GridVendas);
  GridVendas->DefinirColunas({{"SELECIONADO", " "},
                              {"NUMERONFCE", "NFC-e"},
                              {"SERIENFCE", "Série"},
                              {"USADO", "Usado"},
                              {"PROTOCOLONFCE", "Protocolo"},
                              {"CHAVENFCE", "Chave"},
                              {"DATA_MOVIMENTO", "Data"},
                              {"DATAHORA", "Hora"},
                              {"NOME", "Cliente"}});
  // HORAABX is computed by a subquery in dsVendasDataChange, so its type is declared here, before
  // the first opening.
  sqlItens.SetFieldType("HORAABX", db::TFieldType::DateTime);
  GridItens = NovaGrade(this, sqlItens, "cxGrid2",
                        {{"ITEM", "Item"},
                         {"CANCELADO", "Cancelado"},
                         {"DESCRICAO", "Descrição"},
                         {"QTD", "Qtd."},
                         {"VALOR_LIQ", "Total"},
                         {"BICO", "Bico"},
                         {"HORAABX", "Hora Abast."},
                         {"GRADE", "Grade"},
                         {"AFERICAO", "Aferição"}});
  auto* divisao = new QSplitter(Qt::Vertical, this);
  divisao->addWidget(GridVendas);
  auto* itens = new QWidget(divisao);
  auto* itensLayout = new QVBoxLayout(itens);
  itensLayout->addWidget(new QLabel(QStringLiteral("ITENS CUPOM"), itens));
  itensLayout->addWidget(GridItens);
  ckMarcaTodos = new QCheckBox(QStringLiteral("Marcar Todos"), itens);
  ckMarcaTodos->setObjectName("ckMarcaTodos");
  itensLayout->addWidget(ckMarcaTodos);
  divisao->addWidget(itens);
  moldura.Layout->addWidget(divisao, 1);

  auto* rodape = new QHBoxLayout();
  LabelTotal = new QLabel(QStringLiteral("R$ 0,00"), this);
  LabelTotal->setObjectName("LabelTotal");
  btnExportar = NovoBotao(this, "Gravar", "btnExportar");
  btnFechar = NovoBotao(this, "Fechar", "btnFechar");
  rodape->addWidget(new QLabel(QStringLiteral("Total Selecionado"), this));
  rodape->addWidget(LabelTotal);
  rodape->addStretch();
  rodape->addWidget(btnExportar);
  rodape->addWidget(btnFechar);
  moldura.Layout->addLayout(rodape);

  connect(btnFiltro, &QPushButton::clicked, this, &TFormConsultaVendasNFE::btnFiltroClick);
  connect(EditProd, &QLineEdit::returnPressed, this, &TFormConsultaVendasNFE::btnFiltroClick);
  // The clicked signal fires on a user's click but not on setChecked, so setting a box from code
  // does not run its handler.
  connect(chkProd, &QCheckBox::clicked, this, &TFormConsultaVendasNFE::chkProdClick);
  connect(ckMarcaTodos, &QCheckBox::clicked, this, &TFormConsultaVendasNFE::ckMarcaTodosClick);
  connect(btnExportar, &QPushButton::clicked, this, &TFormConsultaVendasNFE::btnExportarClick);
  connect(btnFechar, &QPushButton::clicked, this, &TFormConsultaVendasNFE::reject);
  sqlVendas.AfterScroll = [this](db::TDataSet&) { dsVendasDataChange(); };
}

// A std::thread destroyed while joinable ends the program, so the worker is joined before the
// members go.
TFormConsultaVendasNFE::~TFormConsultaVendasNFE() {
  if (total_.joinable()) total_.join();
}

void TFormConsultaVendasNFE::FormShow() {
  TFormPadrao::FormShow();
  vMarcaTodos = "N";
}

void TFormConsultaVendasNFE::btnFiltroClick() {
  ui::TFormWait espera(this);
  espera.SetMensagem(QStringLiteral("Carregando Consulta..."));
  // Suspends dsVendasDataChange while the list loads, so scroll events do not query items for
  // passing rows. Both ways out must set it back to "N", or the items grid would stop following
  // the coupons.
  vMarcaTodos = "S";
  // Cleared before the query, so no coupon of the earlier list stays ticked, even if the new query
  // fails.
  Selecao.Limpar();
  TFiltroVendasNFCe f;
  f.Data1 = DataDe(Data1->date());
  f.Data2 = DataDe(data2->date());
  f.Cliente = ClienteNota;
  f.Todos = chkTodos->isChecked();
  // Without the tick the product filter keeps its default, whatever the edit holds.
  if (chkProd->isChecked()) f.Produto = EditProd->text().toStdString();
  f.Empresa = EmpresaAtual(dm_);
  try {
    AbrirVendasNFCe(dm_, sqlVendas, f);
  } catch (const std::exception& e) {
    vMarcaTodos = "N";
    MostrarErro("Erro ao consultar: ", e);
    return;
  }
  vMarcaTodos = "N";
  // The scroll events were held back during loading, so the first coupon's items are requested
  // here.
  dsVendasDataChange();
  MostrarTotal(TotalSelecionado(dm_.RESTDataBase, Selecao.Cupons()));
}

// Flips the field's present visibility instead of reading the check box. Since isVisible is true
// only while the window is shown too, this relies on the screen being on display. Clearing the
// text keeps an old product out of the next filter.
void TFormConsultaVendasNFE::chkProdClick() {
  EditProd->clear();
  EditProd->setVisible(!EditProd->isVisible());
  LabelProd->setVisible(EditProd->isVisible());
}

void TFormConsultaVendasNFE::MarcarCupom(int linha) {
  if (!sqlVendas.Active() || linha < 0 || linha >= sqlVendas.RecordCount()) return;
  GridVendas->Modelo()->MoveToRow(linha);
  // The key is copied after the move and before Refresh, because it is what finds the same coupon
  // again in the refreshed rows.
  const TChaveCupom cupom = ChaveAtual(sqlVendas);
  Selecao.Alternar(cupom);
  sqlVendas.Refresh();
  sqlVendas.Locate("COO;SERIAL", {rtl::Variant(static_cast<std::int64_t>(cupom.Coo)), rtl::Variant(cupom.Serial)});
  CalcularTotalEmSegundoPlano();
}

void TFormConsultaVendasNFE::CalcularTotalEmSegundoPlano() {
  // Assigning to a thread that is still joinable would end the program. Waiting also keeps totals
  // in order: with two quick ticks, the second waits for the first result to be posted, so the
  // later total is shown last.
  if (total_.joinable()) total_.join();
  QPointer<TFormConsultaVendasNFE> tela(this);
  // The connection parameters and the coupons are copied on the UI thread, so the worker shares
  // neither the selection nor the screen's connection and later ticks cannot change its list.
  total_ = std::thread([tela, parametros = dm_.Conexao.Params(), cupons = Selecao.Cupons()] {
    double total = 0;
    try {
      db::TConnection conexao(parametros);
      conexao.Open();
      total = TotalSelecionado(conexao, cupons);
    } catch (const std::exception&) {
      return;  // the label keeps the last total
    }
    // Widgets may only be touched on the UI thread, so the result is queued there. The QPointer is
    // tested when the event runs and is null if the screen has been destroyed by then.
    QMetaObject::invokeMethod(
        qApp, [tela, total] { if (tela) tela->MostrarTotal(total); }, Qt::QueuedConnection);
  });
}

// Joining guarantees that the result, if there is one, has been queued; processing events then
// delivers it to the label.
void TFormConsultaVendasNFE::AguardarTotal() {
  if (total_.joinable()) total_.join();
  QCoreApplication::processEvents();
}

void TFormConsultaVendasNFE::MostrarTotal(double total) {
  LabelTotal->setText(Q("R$ " + rtl::FormatFloat("###,###,##0.00", total)));
}

void TFormConsultaVendasNFE::ckMarcaTodosClick() {
  if (!sqlVendas.Active()) return;
  ui::TFormWait espera(this);
  espera.SetMensagem(ckMarcaTodos->isChecked() ? QStringLiteral("Marcando Todos...")
                                               : QStringLiteral("Desmarcando Todos..."));
  vMarcaTodos = "S";
  // The loop below processes events, so the screen is disabled to keep a click from filtering or
  // closing it halfway through.
  setEnabled(false);
  const int coo = sqlVendas.FieldByName("COO").Index(), serial = sqlVendas.FieldByName("SERIAL").Index();
  for (int linha = 0; linha < sqlVendas.RecordCount(); ++linha) {
    QCoreApplication::processEvents();
    // Sets the state instead of switching it: with three rows and one already ticked, ticking all
    // leaves all three ticked.
    Selecao.Marcar({static_cast<int>(sqlVendas.RowValue(linha, coo).AsInteger()),
                    sqlVendas.RowValue(linha, serial).AsString()},
                   ckMarcaTodos->isChecked());
  }
  setEnabled(true);
  // Redraws the ticks while item loading is still suspended, hence before vMarcaTodos returns to
  // "N".
  sqlVendas.Refresh();
  vMarcaTodos = "N";
  MostrarTotal(TotalSelecionado(dm_.RESTDataBase, Selecao.Cupons()));
}

void TFormConsultaVendasNFE::dsVendasDataChange() {
  if (vMarcaTodos != "N") return;
  // Closed before the emptiness test, so an empty list does not keep showing the last coupon's
  // items.
  sqlItens.Close();
  if (!sqlVendas.Active() || sqlVendas.IsEmpty()) return;
  // HORAABX is null for an item whose SEQ_ABAST matches no row of BICOSABASTHIST; the item itself
  // is still listed.
  sqlItens.SetSQL("SELECT I.*, (SELECT B.HORA FROM BICOSABASTHIST B WHERE B.ID = I.SEQ_ABAST) AS HORAABX "
                  "FROM CF_CUPOM_ITEM I WHERE I.COO = :COO AND I.SERIAL = :SERIAL "
                  "AND I.ID_CONTRIBUINTE = :EMPRESA ORDER BY I.ITEM");
  sqlItens.ParamByName("COO").SetAsInteger(sqlVendas.FieldByName("COO").AsInteger());
  sqlItens.ParamByName("SERIAL").SetAsString(sqlVendas.FieldByName("SERIAL").AsString());
  sqlItens.ParamByName("EMPRESA").SetAsInteger(EmpresaAtual(dm_));
  sqlItens.Open();
}

void TFormConsultaVendasNFE::btnExportarClick() {
  // Must run before accept(), which goes through done() and clears the ticks. An empty result
  // keeps the screen open.
  sqlSelecionado = LerSelecionados(dm_, Selecao.Cupons(), DataDe(Data1->date()), DataDe(data2->date()));
  if (sqlSelecionado.empty()) {
    core::TExec::ShowMess("Favor selecionar os cupons a serem importados!", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  accept();
}

// Both accept and reject end here, so the worker is joined and the ticks are dropped whichever way
// the screen closes.
void TFormConsultaVendasNFE::done(int resultado) {
  if (total_.joinable()) total_.join();
  Selecao.Limpar();  // the ticks end with the screen; the chosen coupons stay for the opener
  TFormPadrao::done(resultado);
}

// ClienteNota must be set before the screen is shown, since the filter reads it. btnExportarClick
// accepts only a list with entries, so "Gravar" never returns an empty vector.
std::optional<std::vector<TCupomSelecionado>> SelecionarCuponsNFCe(core::Tdm& dm, QWidget* pai, int clienteNota) {
  TFormConsultaVendasNFE selecao(dm, pai);
  selecao.ClienteNota = clienteNota;
  if (ui::ShowModal(selecao) != QDialog::Accepted) return std::nullopt;
  return selecao.sqlSelecionado;
}

}  // namespace cashier
