/*
 * Drives the counting loop: a code or a description leads to an item, Enter in the quantity stores
 * its count, and the focus returns for the next one. The data work lies in Contagem, while the
 * form passes on the typed text and shows refusals as messages. FormShow opens the inventory named
 * by vIDInventario; when that fails the items stay closed, and the handlers that use them test
 * Active() first. Group, sub-group and description meet in FiltrarItens, which reads the three
 * fields afresh. btnExportarClick ends the work by closing the inventory and accepting the dialog.
 */
#include "purchasing/stock/screens/FormDigitaInventario.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "purchasing/stock/screens/PecasEstoque.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FiltroGrupos.h"

namespace purchasing {

TFormDigitaInventario::TFormDigitaInventario(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), Contagem(dm) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormDigitaInventario", {1000, 640}, [this] { reject(); },
                                                     "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Digitação de Inventário"));
  LabelTitulo = moldura.Titulo;
  // The body keeps the other screens' margins (the frame is flush with its edge).
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  corpo->setSpacing(6);
  moldura.Layout->addLayout(corpo, 1);

  auto* cabecalho = new QHBoxLayout();
  cabecalho->setSpacing(6);
  LabelNumero = NovoRotulo(this, QString(), "LabelNumero");
  LabelData = NovoRotulo(this, QString(), "LabelData");
  LabelTituloInventario = NovoRotulo(this, QString(), "LabelTituloInventario");
  for (auto [legenda, valor] : {std::pair{"Número do Inventário:", LabelNumero}, {"Data Abertura", LabelData},
                                {"Titulo do Inventário:", LabelTituloInventario}}) {
    cabecalho->addWidget(NovoRotulo(this, legenda));
    cabecalho->addWidget(valor);
    cabecalho->addSpacing(18);
  }
  cabecalho->addStretch();
  corpo->addLayout(cabecalho);

  auto* campos = new QGridLayout();
  EditCodigo = NovoTexto(this, "EditCodigo");
  eDITprODUTO = NovoTexto(this, "eDITprODUTO");
  EditEstoque = new QDoubleSpinBox(this);
  EditEstoque->setObjectName(QStringLiteral("EditEstoque"));
  // QDoubleSpinBox starts with two decimals and a maximum of 99.99, too little for stock counts.
  // The decimals are set before the range because the limits are rounded to them. Negative
  // quantities can be typed.
  EditEstoque->setDecimals(4);
  EditEstoque->setRange(-1e9, 1e9);
  EditEstoque->setButtonSymbols(QAbstractSpinBox::NoButtons);
  EditIDGrupo = NovoTexto(this, "EditIDGrupo");
  EditIDSubGrupo = NovoTexto(this, "EditIDSubGrupo");
  LabelGrupo = NovoRotulo(this, QString(), "LabelGrupo");
  LabelSubGrupo = NovoRotulo(this, QString(), "LabelSubGrupo");
  SpeedButton2 = NovoBotaoPesquisa(this, "SpeedButton2");
  SpeedButton3 = NovoBotaoPesquisa(this, "SpeedButton3");
  campos->addWidget(NovoRotulo(this, "Código de Barras/Código"), 0, 0);
  campos->addWidget(EditCodigo, 1, 0);
  campos->addWidget(NovoRotulo(this, "Descriçâo"), 0, 1);
  campos->addWidget(eDITprODUTO, 1, 1);
  campos->addWidget(NovoRotulo(this, "Estoque"), 0, 2);
  campos->addWidget(EditEstoque, 1, 2);
  campos->addWidget(NovoRotulo(this, "Grupo"), 2, 0);
  campos->addLayout(NovaLinha({EditIDGrupo, SpeedButton2, LabelGrupo}), 3, 0);
  campos->addWidget(NovoRotulo(this, "Sub-Grupo"), 2, 1);
  campos->addLayout(NovaLinha({EditIDSubGrupo, SpeedButton3, LabelSubGrupo}), 3, 1);
  corpo->addLayout(campos);

  auto* modelo = new ui::TDataSetModel(&Contagem.INVENTARIO_ITEM, this);
  // A QTD_ATUAL typed in the grid is posted through the same BeforePost as one typed in
  // EditEstoque, so SALDO follows either way. The snapshot and the computed columns cannot be
  // edited.
  modelo->SetEditableFields({"VALOR_CUSTO", "VALOR_VENDA", "QTD_ATUAL"});
  GridProdutos = new core::TGridDados(modelo, "GridProdutos", this);
  PermitirEdicao(*GridProdutos);
  corpo->addWidget(GridProdutos, 1);

  btnExportar = NovoBotao(this, "Gravar", "btnExportar");
  btnFechar = NovoBotao(this, "Fechar", "btnFechar");
  auto* botoes = NovaLinha({btnExportar, btnFechar});
  // The stretch at index 0 pushes both buttons to the right edge.
  botoes->insertStretch(0);
  corpo->addLayout(botoes);

  connect(EditCodigo, &QLineEdit::returnPressed, this, &TFormDigitaInventario::EditCodigoKeyPress);
  connect(eDITprODUTO, &QLineEdit::returnPressed, this, &TFormDigitaInventario::eDITprODUTOKeyPress);
  // editingFinished comes on Enter and also when the field loses the focus. The focus test lets
  // Enter alone store a count; without it, clicking elsewhere would write the shown quantity to
  // the current item.
  connect(EditEstoque, &QAbstractSpinBox::editingFinished, this, [this] {
    if (EditEstoque->hasFocus()) EditEstoqueKeyPress();
  });
  // textEdited reports typing but not clear() or setText(), so code that empties this field has to
  // call FiltrarItens itself.
  connect(eDITprODUTO, &QLineEdit::textEdited, this, [this] { FiltrarItens(); });
  // Checked on leaving the field or on Enter, not at each key, because a half-typed code would be
  // looked up as another group.
  connect(EditIDGrupo, &QLineEdit::editingFinished, this, &TFormDigitaInventario::EditIDGrupoExit);
  connect(EditIDSubGrupo, &QLineEdit::editingFinished, this, &TFormDigitaInventario::EditIDSubGrupoExit);
  connect(SpeedButton2, &QToolButton::clicked, this, &TFormDigitaInventario::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TFormDigitaInventario::SpeedButton3Click);
  connect(btnExportar, &QPushButton::clicked, this, &TFormDigitaInventario::btnExportarClick);
  connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
}

// The order matters: the grid's columns and formats depend on Estoque(), which is known after
// Abrir has succeeded. On a refusal the form stays on screen without items.
void TFormDigitaInventario::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  try {
    Contagem.Abrir(vIDInventario);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  MostrarCabecalho();
  // The snapshot column differs by inventory: ESTOQUE when the shop is counted, QTD_DEPOSITO for
  // the warehouse.
  GridProdutos->DefinirColunas({{"ID_PRODUTO", "Cód.", 8},
                                {"DESCRICAO", "Descrição", 40, true},
                                {"VALOR_CUSTO", "Vlr. Custo", 10},
                                {"VALOR_VENDA", "Vlr. Venda", 10},
                                {Contagem.Estoque().ColunaItem, "Estoque Ant.", 10},
                                {"QTD_ATUAL", "Qtd. Atual", 10},
                                {"SALDO", "Saldo", 10},
                                {"TOTAL", "Total Custo", 12},
                                {"TOTALVENDA", "Total Venda", 12}});
  db::TDataSet& itens = Contagem.INVENTARIO_ITEM;
  for (const char* campo : {"TOTAL", "TOTALVENDA"}) itens.FieldByName(campo).DisplayFormat = "###,###,##0.00";
  // Prices as money (a third decimal when the price has one), stocks without trailing zeros.
  for (const char* preco : {"VALOR_CUSTO", "VALOR_VENDA"}) itens.FieldByName(preco).DisplayFormat = "###,###,##0.00#";
  for (const std::string& quantidade : {Contagem.Estoque().ColunaItem, std::string("QTD_ATUAL"), std::string("SALDO")})
    if (db::TField* campo = itens.FindField(quantidade)) campo->DisplayFormat = "###,###,##0.###";
  EditCodigo->setFocus();
}

// Needs the head row that a successful Abrir leaves open.
void TFormDigitaInventario::MostrarCabecalho() {
  db::TDataSet& cabeca = Contagem.INVENTARIO;
  LabelNumero->setText(QString::fromStdString(cabeca.FieldByName("ID").AsString()));
  LabelData->setText(QString::fromStdString(rtl::FormatDateTime("dd/mm/yyyy", cabeca.FieldByName("DATA").AsDateTime())));
  LabelTituloInventario->setText(QString::fromStdString(cabeca.FieldByName("TITULO").AsString()));
}

void TFormDigitaInventario::EditCodigoKeyPress() {
  // A description filter left from an earlier search could hide the product, so it is dropped
  // before the lookup. The group and sub-group filters stay, and a product outside them is
  // reported as not found.
  if (!eDITprODUTO->text().isEmpty()) {
    eDITprODUTO->clear();
    FiltrarItens();
  }
  if (!Contagem.INVENTARIO_ITEM.Active()) return;
  // The field then shows what was resolved: the EAN of product 42 turns into 42, and a code
  // without a match stays as typed.
  EditCodigo->setText(QString::fromStdString(Contagem.CodigoDoProduto(rtl::Trim(Texto(EditCodigo)))));
  // Finding the product also makes its row current, and EditEstoqueKeyPress writes to the current
  // row.
  if (Contagem.LocalizarProduto(Texto(EditCodigo))) {
    EditEstoque->setFocus();
    EditEstoque->selectAll();
    return;
  }
  core::TExec::ShowMess("Produto não encontrado!", "Aviso", {"OK"}, core::MessAviso);
  EditCodigo->setFocus();
  EditCodigo->selectAll();
}

// No lookup here: the count will go to the row that is current in the filtered grid.
void TFormDigitaInventario::eDITprODUTOKeyPress() { EditEstoque->setFocus(); }

// Stores into the current row, whether a code, the filter or a click in the grid chose it. A
// filter that leaves no rows ends it here.
void TFormDigitaInventario::EditEstoqueKeyPress() {
  if (!Contagem.INVENTARIO_ITEM.Active() || Contagem.INVENTARIO_ITEM.IsEmpty()) return;
  try {
    Contagem.GravarContagem(EditEstoque->value());
  } catch (const std::exception& e) {
    // Gives up the edit that the failed post left open; the typed quantity stays in the field for
    // another try.
    Contagem.INVENTARIO_ITEM.Cancel();
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  // Setting the value from code does not emit editingFinished, so this stores no second count.
  EditEstoque->setValue(0);
  // Its text selected, so that the next code typed or scanned replaces it.
  QLineEdit* proximo = eDITprODUTO->text().isEmpty() ? EditCodigo : eDITprODUTO;
  // The user goes back to the way of searching in use: the description when it holds text, else
  // the code. The spin box loses the focus here, and its editingFinished is then ignored by the
  // focus test.
  proximo->setFocus();
  proximo->selectAll();
}

void TFormDigitaInventario::EditIDGrupoExit() {
  registrations::ConferirGrupo(dm_, EditIDGrupo, LabelGrupo);
  FiltrarItens();
}

void TFormDigitaInventario::EditIDSubGrupoExit() {
  // An empty sub-group passes this test, so clearing the field refilters without it.
  if (EditIDGrupo->text().trimmed().isEmpty() && !EditIDSubGrupo->text().trimmed().isEmpty()) {
    core::TExec::ShowMess("Selecione primeiro o Grupo.", "Aviso", {"OK"}, core::MessAviso);
    EditIDSubGrupo->clear();
    return;
  }
  registrations::ConferirSubGrupo(dm_, EditIDGrupo, EditIDSubGrupo, LabelSubGrupo);
  FiltrarItens();
}

// Without dmCadastros no choice is offered. Texts set from code do not emit editingFinished, so
// the filter is applied by hand, after a cancelled choice too.
void TFormDigitaInventario::SpeedButton2Click() {
  if (registrations::dmCadastros)
    if (const auto grupo = registrations::EscolherGrupo(dm_, *registrations::dmCadastros, this)) {
      EditIDGrupo->setText(QString::fromStdString(grupo->Codigo));
      LabelGrupo->setText(QString::fromStdString(grupo->Descricao));
    }
  FiltrarItens();
}

// A sub-group is chosen within a group, so the group's field must be filled first and is handed to
// the choice.
void TFormDigitaInventario::SpeedButton3Click() {
  if (EditIDGrupo->text().trimmed().isEmpty()) {
    core::TExec::ShowMess("Selecione primeiro o Grupo.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  if (const auto subGrupo = registrations::EscolherSubGrupo(dm_, this, EditIDGrupo)) {
    EditIDSubGrupo->setText(QString::fromStdString(subGrupo->Codigo));
    LabelSubGrupo->setText(QString::fromStdString(subGrupo->Descricao));
  }
  FiltrarItens();
}

// The fields can be used even when Abrir has refused the inventory, and then there are no rows to
// filter.
void TFormDigitaInventario::FiltrarItens() {
  if (!Contagem.INVENTARIO_ITEM.Active()) return;
  Contagem.Filtrar(Texto(EditIDGrupo), Texto(EditIDSubGrupo), Texto(eDITprODUTO));
}

void TFormDigitaInventario::btnExportarClick() {
  if (!Contagem.INVENTARIO_ITEM.Active()) return;
  // Answers are compared by their position in the list: 0 is "SIM", and any other result leaves
  // the stock untouched.
  if (core::TExec::ShowMess(
          "Atenção este procedimento vai ajustar o estoque de acordo com o informado. Deseja continuar?", "Aviso",
          {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  try {
    // Fechar has undone its work when it throws, so the form stays open with the counts kept. The
    // message completes the prefix below, as in "Erro ao finalizar inventário: o inventário já foi
    // finalizado."
    Contagem.Fechar();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao finalizar inventário: ") + e.what(), "Aviso", {"OK"},
                          core::MessAviso);
    return;
  }
  // The closing changed these tables by direct SQL, so data sets already open would go on showing
  // the old stock. Those not active are left closed.
  if (registrations::dmCadastros)
    for (db::TDataSet* ds : {static_cast<db::TDataSet*>(&registrations::dmCadastros->Produtos),
                             static_cast<db::TDataSet*>(&registrations::dmCadastros->produtos_transf),
                             static_cast<db::TDataSet*>(&registrations::dmCadastros->PRODUTOS_GRADE)})
      if (ds->Active()) ds->Refresh();
  accept();
}

}  // namespace purchasing
