/*
 * Shows the bill of a table as plain text and prints it. The opener sets FID and FPessoas first;
 * FormShow then loads the table, builds the lines and keeps them in linhas_, so the printout has
 * the same lines as the screen.
 */
#include "sales/screens/FormConferenciaMesa.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "sales/MesaPedido.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

TFormConferenciaMesa::TFormConferenciaMesa(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent)
    : TFormPadrao(dm, parent), pedido_(pedido) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormConferenciaMesa", {420, 560}, [this] { reject(); });
  LabelTitulo = moldura.Titulo;
  vRel = new QPlainTextEdit(this);
  vRel->setObjectName(QStringLiteral("vRel"));
  vRel->setReadOnly(true);
  // A fixed-width font keeps columns in the text aligned; the style hint picks a similar font
  // where Monospace is missing.
  QFont fixa(QStringLiteral("Monospace"));
  fixa.setStyleHint(QFont::TypeWriter);
  vRel->setFont(fixa);
  moldura.Layout->addWidget(vRel, 1);
  auto* botoes = new QHBoxLayout();
  btnimprimir = NovoBotao(this, QStringLiteral("Imprimir"), "btnimprimir");
  btnFechar = NovoBotao(this, QStringLiteral("Fechar"), "btnFechar");
  botoes->addStretch();
  botoes->addWidget(btnimprimir);
  botoes->addWidget(btnFechar);
  moldura.Layout->addLayout(botoes);
  connect(btnimprimir, &QPushButton::clicked, this, &TFormConferenciaMesa::btnimprimirClick);
  connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormConferenciaMesa::FormShow() {
  TFormPadrao::FormShow();
  TContaMesa conta = CarregarMesa(pedido_, FID);
  // The number of people comes from the opener and replaces what CarregarMesa put there, so it
  // must be set before the lines are built.
  conta.Pessoas = FPessoas;
  setWindowTitle(Q("Conferência " + conta.TipoRestaurante));
  LabelTitulo->setText(windowTitle());
  linhas_ = LinhasConferenciaMesa(conta);
  QString texto;
  for (const std::string& linha : linhas_) texto += Q(linha) + QLatin1Char('\n');
  vRel->setPlainText(texto);
}

void TFormConferenciaMesa::btnimprimirClick() {
  // Printing ends the dialog as accepted; the close button and the cross reject it.
  dm_.EnviarImpressao(linhas_);
  accept();
}

}  // namespace sales
