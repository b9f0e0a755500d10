/*
 * Moves chosen lines from one restaurant table to another. "Filtrar" turns the typed origin into a
 * table ID and loads its lines into cdsItemTransf, the dataset behind the grid. The operator ticks
 * SELECIONAR line by line or all at once, and the confirm button hands both table numbers and that
 * dataset to TransferirItensMesa. The dialog closes as accepted only after that call returns
 * without an exception.
 */
#include "sales/screens/FormTransferenciaMesa.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "sales/GravacaoPedido.h"
#include "sales/MesaPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

TFormTransferenciaMesa::TFormTransferenciaMesa(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent)
    : TFormPadrao(dm, parent), pedido_(pedido) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormTransferenciaMesa", {720, 520}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Transferência de mesa"));
  LabelTitulo = moldura.Titulo;
  LabelTitulo->setText(windowTitle());
  // Sets up the dataset before the model and the grid are attached to it further down.
  CriarItensTransf(pedido_, cdsItemTransf);

  auto* mesas = new QHBoxLayout();
  MesaO = NovoEditor(this, "MesaO");
  MesaD = NovoEditor(this, "MesaD");
  btnNfe = NovoBotao(this, QStringLiteral("Filtrar"), "btnNfe");
  mesas->addWidget(NovoRotulo(this, QStringLiteral("Mesa Origem")));
  mesas->addWidget(MesaO);
  mesas->addWidget(btnNfe);
  mesas->addWidget(NovoRotulo(this, QStringLiteral("Mesa Destino")));
  mesas->addWidget(MesaD);
  moldura.Layout->addLayout(mesas);

  auto* modelo = new ui::TDataSetModel(&cdsItemTransf, this);
  // Only the tick can be changed; quantity and description are there to be read, so a line is
  // chosen as it stands.
  modelo->SetEditableFields({"SELECIONAR"});
  Grid = new core::TGridDados(modelo, "Grid", this);
  Grid->DefinirColunas({{"ITEM", "Item", 5},
                        {"ID_PRODUTO", "CÓDIGO", 8},
                        {"DESCRICAO", "DESCRIÇÃO", 40},
                        {"QTD", "Qtd.", 8},
                        {"SELECIONAR", "", 4}});
  moldura.Layout->addWidget(Grid, 1);

  auto* botoes = new QHBoxLayout();
  chkTodos = new QCheckBox(QStringLiteral("Marcar todos"), this);
  chkTodos->setObjectName(QStringLiteral("chkTodos"));
  AdvGlowButton1 = NovoBotao(this, QString::fromUtf8("Confirmar transferência"), "AdvGlowButton1");
  AdvGlowButton2 = NovoBotao(this, QStringLiteral("Cancelar"), "AdvGlowButton2");
  botoes->addWidget(chkTodos);
  botoes->addStretch();
  botoes->addWidget(AdvGlowButton1);
  botoes->addWidget(AdvGlowButton2);
  moldura.Layout->addLayout(botoes);

  connect(btnNfe, &QPushButton::clicked, this, &TFormTransferenciaMesa::btnNfeClick);
  connect(chkTodos, &QCheckBox::clicked, this, &TFormTransferenciaMesa::chkTodosClick);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TFormTransferenciaMesa::AdvGlowButton1Click);
  connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { reject(); });
}

// Returns true when the box holds more than blanks. Otherwise it shows the caller's message and
// puts the focus in that box, so the caller only has to return.
bool TFormTransferenciaMesa::Preenchida(QLineEdit* mesa, const char* mensagem) {
  if (!rtl::Trim(S(mesa->text())).empty()) return true;
  Aviso(mensagem);
  mesa->setFocus();
  return false;
}

void TFormTransferenciaMesa::btnNfeClick() {
  if (!Preenchida(MesaO, "Favor informar mesa de origem!")) return;
  CarregarItensMesa(pedido_, pedido_.GetIDMesa(rtl::Trim(S(MesaO->text()))), cdsItemTransf);
}

void TFormTransferenciaMesa::chkTodosClick() {
  // Settles a row still being edited in the grid before the loop moves the cursor and opens edits
  // of its own.
  cdsItemTransf.CheckBrowseMode();
  for (cdsItemTransf.First(); !cdsItemTransf.Eof(); cdsItemTransf.Next()) {
    cdsItemTransf.Edit();
    cdsItemTransf.FieldByName("SELECIONAR").SetAsBoolean(chkTodos->isChecked());
    cdsItemTransf.Post();
  }
  // The loop leaves the cursor past the last line; this brings the grid back to the top.
  cdsItemTransf.First();
}

void TFormTransferenciaMesa::AdvGlowButton1Click() {
  // The origin is checked first and || stops there, so with both boxes empty only the origin's
  // message appears.
  if (!Preenchida(MesaO, "Favor informar mesa de origem!") || !Preenchida(MesaD, "Favor informar mesa de destino!"))
    return;
  // A refusal (ERecusaPedido) is shown as a notice in its own words; other exceptions go to the
  // error box with a prefix. Both paths return before accept(), so the dialog stays open for
  // another try.
  try {
    TransferirItensMesa(pedido_, rtl::Trim(S(MesaO->text())), rtl::Trim(S(MesaD->text())), cdsItemTransf);
  } catch (const ERecusaPedido& e) {
    return Aviso(e.what());
  } catch (const std::exception& e) {
    return Erro(std::string("Erro ao transferir itens: ") + e.what());
  }
  Sucesso("Transferência realizada com sucesso!");
  accept();
}

}  // namespace sales
