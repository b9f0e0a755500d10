/*
 * Shows the purchase orders of a period, or a single one by number, above the items of the current
 * order. The filter boxes lead to CarregarCompras, which runs the list's query again and then
 * MostrarItens; moving to another row runs MostrarItens alone. Both buttons open a
 * TFormComprasItem as a modal screen over the shared pedido_.cdsItem, and the list is read again
 * once it closes, whether or not anything was saved.
 */
#include "purchasing/orders/screens/FormCompras.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"
#include "purchasing/orders/screens/FormComprasItem.h"
#include "purchasing/orders/PedidoCompra.h"
#include "registrations/screens/EditoresCadastro.h"
#include "sales/dmpedido.h"
#include "sales/screens/PecasPedido.h"

namespace purchasing {

using sales::Q;
using sales::S;

TFormCompras::TFormCompras(core::Tdm& dm, sales::Tdmpedido& pedido, QWidget* parent)
    : core::TFormPadrao(dm, parent),
      pedido_(pedido),
      compras_(dm.RESTDataBase, "sqlCompra"),
      itens_(dm.RESTDataBase, "sqlCompraItem") {
  // The login's size is used when both of its sides are known; otherwise the screen opens at 1100
  // by 680.
  const QSize tamanho = dm.vLoginWidth > 0 && dm.vLoginHeight > 0 ? QSize(dm.vLoginWidth, dm.vLoginHeight)
                                                                 : QSize(1100, 680);
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormCompras", tamanho, [this] { reject(); }, "SpeedButton1");
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  setWindowTitle(QStringLiteral("Pedido de Compras"));
  LabelTitulo = moldura.Titulo;

  auto* filtro = new QHBoxLayout();
  pData = registrations::NovaData(this);
  pData->setObjectName(QStringLiteral("pData"));
  pData2 = registrations::NovaData(this);
  pData2->setObjectName(QStringLiteral("pData2"));
  pNumero = sales::NovoEditor(this, "pNumero");
  ui::ApenasNumeros(pNumero);
  filtro->addWidget(sales::NovoRotulo(this, QStringLiteral("Data Inicial")));
  filtro->addWidget(pData);
  filtro->addWidget(sales::NovoRotulo(this, QStringLiteral("Data Final")));
  filtro->addWidget(pData2);
  filtro->addWidget(sales::NovoRotulo(this, QString::fromUtf8("Nº Pedido")));
  filtro->addWidget(pNumero);
  filtro->addStretch(1);
  btnLancamento = sales::NovoBotao(this, QString::fromUtf8("LANÇAMENTO"), "btnLancamento");
  btnAlteracao = sales::NovoBotao(this, QString::fromUtf8("ALTERAÇÃO"), "btnAlteracao");
  filtro->addWidget(btnLancamento);
  filtro->addWidget(btnAlteracao);
  corpo->addLayout(filtro);

  // The model holds a pointer to compras_, which as a member lives as long as the screen. The
  // query has no SQL yet at this point; FormShow brings the first load.
  modeloCompras_ = std::make_unique<ui::TDataSetModel>(&compras_);
  Grid = new core::TGridDados(modeloCompras_.get(), QStringLiteral("Grid"), this);
  Grid->DefinirColunas({{"ID", "Nº Pedido", 8},
                        {"DATA_CADASTRO", "Data Inclusão", 10},
                        {"CPF_CNPJ", "CPF / CNPJ", 14},
                        {"NOME", "Fornecedor", 30},
                        {"FONE1", "Fone", 12},
                        {"FONE2", "Celular", 12},
                        {"PLACA", "Placa", 8},
                        {"MODELO", "Modelo", 10},
                        {"ANO", "Ano", 5},
                        {"TOTAL", "Total", 10},
                        {"COO", "Seq. Cupom", 8},
                        {"DATA_PAG", "Data Pag.", 10},
                        {"DATA_EMISSAO", "Data Emissão Cupom", 10},
                        {"CANCELADO", "Cancelado", 5}});
  corpo->addWidget(Grid, 2);
  modeloItens_ = std::make_unique<ui::TDataSetModel>(&itens_);
  GridItens = new core::TGridDados(modeloItens_.get(), QStringLiteral("GridItens"), this);
  GridItens->DefinirColunas({{"ITEM", "Item", 5},
                             {"ID_PRODUTO", "Cód.", 8},
                             {"DESCRICAO", "Descrição", 35},
                             {"DESCRICAO_ADIC", "Complemento", 15},
                             {"UN", "UN", 4},
                             {"QTD", "QTD", 8},
                             {"VALOR", "Valor", 10},
                             {"TOTAL", "Total", 10}});
  corpo->addWidget(GridItens, 1);
  LabelRegistros = sales::NovoRotulo(this, QString(), "LabelRegistros");
  corpo->addWidget(LabelRegistros);

  // Both dates start as today, so the first list shows the orders registered today.
  dm.LerDataHoje();
  const rtl::Variant hoje = dm.sqlDataHojedata().Value();
  registrations::PorData(pData, hoje);
  registrations::PorData(pData2, hoje);

  // editingFinished comes with Enter and also when the box loses the focus, so a changed date
  // takes effect either way. The number box listens to Enter alone.
  connect(pData, &QLineEdit::editingFinished, this, [this] { CarregarCompras(); });
  connect(pData2, &QLineEdit::editingFinished, this, [this] { CarregarCompras(); });
  connect(pNumero, &QLineEdit::returnPressed, this, [this] {
    CarregarCompras();
    // With the text selected, the next number typed replaces this one.
    pNumero->selectAll();
  });
  // Qt gives a view a new selection model when its model is replaced, so this connection holds
  // only while the grid keeps the model it was built with.
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MostrarItens(); });
  connect(btnLancamento, &QPushButton::clicked, this, [this] { btnLancamentoClick(); });
  connect(btnAlteracao, &QPushButton::clicked, this, [this] { btnAlteracaoClick(); });
}

TFormCompras::~TFormCompras() {
  // The grids are child widgets, deleted by the base class after this class's members are gone.
  // Without the detaching they would still point to models already destroyed.
  Grid->setModel(nullptr);
  GridItens->setModel(nullptr);
}

void TFormCompras::FormShow() {
  core::TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  CarregarCompras();
}

void TFormCompras::CarregarCompras() {
  // A typed number wins over the dates. Only an empty box selects by period; a text that does not
  // convert becomes 0 and looks for order 0.
  const std::string numero = rtl::Trim(S(pNumero->text()));
  const rtl::Variant inicio = registrations::DataDe(pData), fim = registrations::DataDe(pData2);
  // The full name is needed because the method of the same name hides the namespace's function.
  purchasing::CarregarCompras(compras_,
                              numero.empty() ? std::nullopt : std::optional<std::int64_t>(rtl::StrToIntDef(numero, 0)),
                              inicio.IsNull() ? rtl::TDateTime() : inicio.AsDateTime(),
                              fim.IsNull() ? rtl::TDateTime() : fim.AsDateTime());
  LabelRegistros->setText(
      Q("Quantidade de Registros: " + rtl::FormatFloat("0000", static_cast<double>(compras_.RecordCount()))));
  compras_.First();
  // Called directly and not left to the row signal, which does not come when the current row stays
  // the same after a reload.
  MostrarItens();
}

void TFormCompras::MostrarItens() {
  if (!compras_.Active() || compras_.IsEmpty()) {
    // Closing the query empties the lower grid, so the items of the order shown before do not
    // linger there.
    itens_.Close();
    return;
  }
  CarregarItensCompra(itens_, compras_.FieldByName("ID").AsInteger());
}

void TFormCompras::Lancar(TFormComprasItem& entrada) {
  entrada.resize(size());
  ui::ShowModal(entrada);
}

void TFormCompras::btnLancamentoClick() {
  // cdsItem is shared with the order module, and rows left in it would become items of the new
  // order.
  pedido_.cdsItem.EmptyDataSet();
  {
    // The inner block destroys the entry screen, and its grid over cdsItem with it, before the
    // list is read again.
    TFormComprasItem entrada(dm_, pedido_, this);
    entrada.pOperacao = "I";
    Lancar(entrada);
  }
  CarregarCompras();
}

void TFormCompras::btnAlteracaoClick() {
  if (!compras_.Active() || compras_.IsEmpty()) {
    sales::Aviso("Favor escolher um pedido.");
    return;
  }
  {
    TFormComprasItem entrada(dm_, pedido_, this);
    entrada.pOperacao = "A";
    // The order may have been removed since the list was read. The notice is then the same as for
    // no choice, and the entry screen is not shown.
    if (!entrada.CarregarPedido(compras_.FieldByName("ID").AsInteger())) {
      sales::Aviso("Favor escolher um pedido.");
      return;
    }
    Lancar(entrada);
  }
  CarregarCompras();
}

}  // namespace purchasing
