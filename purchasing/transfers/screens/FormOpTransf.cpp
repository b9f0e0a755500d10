/*
 * Lets the user choose an origin and a destination bucket by radio button, gathers the products in
 * a modal picker, stores the transfer and previews its document. The radio ids are the indices of
 * the option arrays, and they go unchanged into the validation and into TTransferencia. The lines
 * travel through the item dataset of the shared order module: ConfirmarClick empties it, the
 * picker's run fills it and GravarTransferencia reads it. The dialog ends as accepted only once
 * the transfer is stored.
 */
#include "purchasing/transfers/screens/FormOpTransf.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/report/Preview.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Seams.h"
#include "purchasing/transfers/TransferenciaEstoque.h"
#include "registrations/dmCadastros.h"
#include "sales/DocumentosPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/FormNovoPedido2.h"
#include "sales/screens/PecasPedido.h"

namespace purchasing {

using sales::Q;

namespace {

// N is deduced from the array, so an added option gets its button without further change. The id
// of a button is its array index, which checkedId() returns later. The button group is a child of
// the box and is destroyed with it.
template <std::size_t N>
QGroupBox* Grupo(QWidget* pai, const char* nome, const QString& titulo, const char* const (&itens)[N],
                 QButtonGroup*& botoes) {
  auto* caixa = new QGroupBox(titulo, pai);
  caixa->setObjectName(QString::fromLatin1(nome));
  auto* layout = new QVBoxLayout(caixa);
  botoes = new QButtonGroup(caixa);
  for (std::size_t i = 0; i < N; ++i) {
    auto* radio = new QRadioButton(QString::fromUtf8(itens[i]), caixa);
    botoes->addButton(radio, static_cast<int>(i));
    layout->addWidget(radio);
  }
  return caixa;
}

// An index that has no button, such as -1, clears the choice instead.
void Escolher(QButtonGroup* botoes, int indice) {
  if (QAbstractButton* b = botoes->button(indice)) {
    b->setChecked(true);
    return;
  }
  // No choice: the group must let go of its checked button.
  botoes->setExclusive(false);
  for (QAbstractButton* b : botoes->buttons()) b->setChecked(false);
  botoes->setExclusive(true);
}

}  // namespace

// The data modules are kept by reference and must outlive the dialog.
TFormOpTransf::TFormOpTransf(core::Tdm& dm, registrations::TdmCadastros& cad, sales::Tdmpedido& pedido,
                             QWidget* parent)
    : core::TFormPadrao(dm, parent), cad_(cad), pedido_(pedido) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormOpTransf", {520, 360}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Transferências de Produtos"));
  LabelTitulo = moldura.Titulo;
  // The body keeps the other screens' margins (the frame's layout is flush).
  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 8, 10, 10);
  corpo->setSpacing(6);
  moldura.Layout->addLayout(corpo, 1);
  auto* grupos = new QHBoxLayout();
  OpOrigem = Grupo(this, "OpOrigem", QStringLiteral("Origem"), kOrigensTransf, origens_);
  OpDestino = Grupo(this, "OpDestino", QStringLiteral("Destino"), kDestinosTransf, destinos_);
  grupos->addWidget(OpOrigem);
  grupos->addWidget(OpDestino);
  corpo->addLayout(grupos);
  Label1 = sales::NovoRotulo(this, QStringLiteral("..."), "Label1");
  corpo->addWidget(Label1);
  auto* botoes = new QHBoxLayout();
  btnConfirmar = sales::NovoBotao(this, QStringLiteral("CONFIRMAR"), "AdvGlowButton2");
  btnCancelar = sales::NovoBotao(this, QStringLiteral("CANCELAR"), "AdvGlowButton6");
  botoes->addWidget(btnConfirmar);
  botoes->addWidget(btnCancelar);
  corpo->addLayout(botoes);
  // idClicked comes from a user's click, not from setChecked, so EscolherDestino does not open the
  // person search; code that wants it calls OpDestinoClick itself.
  connect(destinos_, &QButtonGroup::idClicked, this, [this] { OpDestinoClick(); });
  connect(btnConfirmar, &QPushButton::clicked, this, [this] { ConfirmarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

int TFormOpTransf::Origem() const { return origens_->checkedId(); }
int TFormOpTransf::Destino() const { return destinos_->checkedId(); }
void TFormOpTransf::EscolherOrigem(int indice) { Escolher(origens_, indice); }
void TFormOpTransf::EscolherDestino(int indice) { Escolher(destinos_, indice); }

void TFormOpTransf::FormShow() {
  core::TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
}

// A cancelled search drops the earlier customer as well as the radio choice, so OUTROS cannot stay
// selected with nobody behind it.
void TFormOpTransf::OpDestinoClick() {
  if (Destino() != kDestinoOutros) return;
  if (const auto cliente = cashier::PesquisarPessoa(dm_, this, 1, false)) {
    FID_Cliente = cliente->Id;
    FRAZAO = cliente->Nome;
    Label1->setText(Q(FRAZAO));
    return;
  }
  FID_Cliente = 0;
  FRAZAO.clear();
  Label1->clear();
  EscolherDestino(-1);
}

void TFormOpTransf::ConfirmarClick() {
  const std::string recusa = ValidarTransferencia(Origem(), Destino());
  if (!recusa.empty()) {
    sales::Aviso(recusa);
    return;
  }
  {
    // The dataset is shared with the order module, so lines left there would otherwise be
    // transferred too.
    pedido_.cdsItem.EmptyDataSet();
    sales::TFormNovoPedido2 itens(dm_, pedido_, this);  // type "X": the list only
    if (ui::ShowModal(itens) != QDialog::Accepted) return;
  }
  const bool outros = Destino() == kDestinoOutros;
  // A customer picked earlier stays in the fields when the user moves on to a bucket; it is passed
  // on only while OUTROS is the destination.
  const TTransferencia t{Origem(), Destino(), outros ? FID_Cliente : 0, outros ? FRAZAO : std::string()};
  std::int64_t numero = 0;
  try {
    numero = GravarTransferencia(dm_, cad_, t, pedido_.cdsItem);
  } catch (const std::exception& e) {
    sales::Aviso(std::string("Erro ao transferir produtos: ") + e.what());
    // Nothing was stored, so the dialog stays open with its choices for another try.
    return;
  }
  try {
    sales::TOpcoesDocumento opcoes;
    opcoes.OcultarRegistro = pedido_.FOcultaCampos;
    opcoes.Impressao = rtl::TDateTime::Now();
    const report::TPreparedReport nota = sales::PrepararRelTransf(
        sales::LerEmpresaDocumento(dm_), sales::LerTransferencia(dm_, numero), opcoes);
    report::ShowPreview(nota, {});
  } catch (const std::exception& e) {
    // The transfer is already stored here. A failing document is only reported and the dialog
    // still closes, because confirming again would move the stock twice.
    sales::Aviso(std::string("Erro ao transferir produtos: ") + e.what());
  }
  accept();
}

}  // namespace purchasing
