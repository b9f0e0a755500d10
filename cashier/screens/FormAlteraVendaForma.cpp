/*
 * Lets the user pick the new kind of a coupon's tender and gathers what that kind needs before
 * anything is written. Each payment button ends in Alterar, which checks the old tender, asks for
 * the amount, collects the kind's details and hands all of it to TTrocaForma. FItem decides the
 * mode: from 1 up the selected tender is changed, below that one is added. A refusal, a cancelled
 * prompt or an error returns to the open form, so another kind can be tried; success stores the
 * tender's number in FItem and closes it.
 */
#include "cashier/screens/FormAlteraVendaForma.h"

#include <QDate>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/screens/FormDadosCartao.h"
#include "cashier/screens/FormDadosCarteira.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/FormPesquisaPadrao.h"
#include "core/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/InputQuery.h"
#include "registrations/screens/EditoresCadastro.h"
#include "platform/ui/Seams.h"
#include "sales/screens/FormChequePedido.h"

namespace cashier {

namespace {

using core::Aviso;

}  // namespace

TFormAlteraVendaForma::TFormAlteraVendaForma(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormAlteraVendaForma", {320, 380}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Forma de pagamento"));
  LabelTitulo = moldura.Titulo;
  auto* botoes = new QVBoxLayout();
  botoes->setContentsMargins(12, 12, 12, 12);
  btnDin = NovoBotao(this, "DINHEIRO", "btnDin");
  btnCartao = NovoBotao(this, "CARTÃO", "btnCartao");
  btnVale = NovoBotao(this, "VALE", "btnVale");
  btnCheque = NovoBotao(this, "CHEQUE", "btnCheque");
  btnCarteira = NovoBotao(this, "CARTEIRA DIGITAL", "AdvGlowButton2");
  btnSair = NovoBotao(this, "SAIR", "AdvGlowButton1");
  for (QPushButton* b : {btnDin, btnCartao, btnVale, btnCheque, btnCarteira, btnSair}) {
    b->setMinimumHeight(40);
    botoes->addWidget(b);
  }
  moldura.Layout->addLayout(botoes);
  connect(btnDin, &QPushButton::clicked, this, &TFormAlteraVendaForma::btnDinClick);
  connect(btnCartao, &QPushButton::clicked, this, &TFormAlteraVendaForma::btnCartaoClick);
  connect(btnVale, &QPushButton::clicked, this, &TFormAlteraVendaForma::btnValeClick);
  connect(btnCheque, &QPushButton::clicked, this, &TFormAlteraVendaForma::btnChequeClick);
  connect(btnCarteira, &QPushButton::clicked, this, &TFormAlteraVendaForma::AdvGlowButton2Click);
  connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAlteraVendaForma::FormShow() {
  TFormPadrao::FormShow();
  // Copied at show time, so a window title set after construction also reaches the frame's label.
  LabelTitulo->setText(windowTitle());
}

bool TFormAlteraVendaForma::PerguntarValor(double& valor) {
  // The old amount is offered only in change mode and when the caller supplied FormaAtual; an
  // added tender starts with an empty box.
  QString texto = FItem >= 1 && FormaAtual ? Q(rtl::FormatFloat("###,###,##0.00", FormaAtual->Valor)) : QString();
  if (!ui::InputQuery(QStringLiteral("Informe o valor"), QStringLiteral("Informe o Valor"), texto, this)) return false;
  valor = ValorDigitado(texto.toStdString());
  // Zero and negative amounts are refused. The prompt is not repeated: Alterar stops and the user
  // has to press a button again.
  if (valor > 0) return true;
  Aviso("Favor informar o valor.");
  return false;
}

bool TFormAlteraVendaForma::ColherVale(TDadosVale& vale) {
  QString numero, placa, km;
  // The || chain stops at the first cancelled prompt, so the later ones do not appear. Confirming
  // an empty text is accepted and stored as empty.
  if (!ui::InputQuery(QStringLiteral("Informe o Numero do Vale"), QStringLiteral("Informe o Numero do Vale"), numero, this) ||
      !ui::InputQuery(QStringLiteral("Informe o PLACA"), QStringLiteral("Informe a PLACA"), placa, this) ||
      !ui::InputQuery(QStringLiteral("Informe o KM"), QStringLiteral("Informe a KM"), km, this))
    return false;
  // The struct is filled before the customer is picked, so it may be half set when the method
  // returns false. That does no harm because Alterar then drops the whole of dados.
  vale.NumeroVale = numero.toStdString();
  vale.Placa = placa.toStdString();
  vale.Km = km.toStdString();

  db::TQuery clientes(dm_.RESTDataBase, "Clientes");
  clientes.SetSQL(
      "SELECT RAZAOSOCIAL, ID, DIAS, CPF_CNPJ FROM CLIENTES WHERE TIPO_CAD = 1 AND COALESCE(INATIVO, 'N') <> 'S' "
      "ORDER BY RAZAOSOCIAL");
  // The customer's data is read from the query's current record after the search returns true, so
  // the query must stay alive and on that record until the last field is copied.
  if (!registrations::PesquisarNoDialogo(dm_, clientes, {{"RAZAOSOCIAL", "Nome", 40}, {"ID", "Código", 8}},
                                         QStringLiteral("Pesquisa de Clientes")))
    return false;
  vale.IdCliente = static_cast<int>(clientes.FieldByName("ID").AsInteger());
  vale.RazaoSocial = clientes.FieldByName("RAZAOSOCIAL").AsString();
  vale.CpfCnpj = clientes.FieldByName("CPF_CNPJ").AsString();
  // A customer without a term gets 0 days, which makes the voucher due on the coupon's movement
  // day.
  vale.Dias = clientes.FieldByName("DIAS").IsNull() ? 0 : static_cast<int>(clientes.FieldByName("DIAS").AsInteger());
  return true;
}

// Cash needs no details and returns at once. The other kinds fill only their own member of dados,
// and a cancelled dialog ends in that kind's message from the rule table.
bool TFormAlteraVendaForma::ColherDados(TDestinoForma destino, TDadosForma& dados) {
  bool ok = true;
  switch (destino) {
    case TDestinoForma::Dinheiro:
      return true;
    case TDestinoForma::Carteira: {
      TFormDadosCarteira dialogo(dm_, this);
      ok = ui::ShowModal(dialogo) == QDialog::Accepted;
      if (ok) dados.Carteira = dialogo.Carteira();
      break;
    }
    case TDestinoForma::Cartao: {
      TFormDadosCartao dialogo(dm_, this);
      ok = ui::ShowModal(dialogo) == QDialog::Accepted;
      if (ok) dados.Cartao = dialogo.Dados();
      break;
    }
    case TDestinoForma::Cheque: {
      sales::TFormChequePedido dialogo(dm_, this);
      ok = ui::ShowModal(dialogo) == QDialog::Accepted;
      if (ok)
        dados.Cheque = {dialogo.EditBanco->text().toStdString(), dialogo.EditAgencia->text().toStdString(),
                        dialogo.EditConta->text().toStdString(), dialogo.EditCheque->text().toStdString(),
                        dialogo.EditNome->text().toStdString(), DataDe(dialogo.EditData->date())};
      break;
    }
    case TDestinoForma::Vale:
      ok = ColherVale(dados.Vale);
      break;
  }
  if (!ok) Aviso(Regra(destino).Cancelado);
  return ok;
}

void TFormAlteraVendaForma::Alterar(TDestinoForma destino) {
  const TRegraDestino& regra = Regra(destino);
  // Adding a tender changes no other tender.
  const std::optional<TFormaAntiga> antiga = FItem >= 1 ? FormaAtual : std::nullopt;
  TCupomForma cupom = Cupom;
  // The key always comes from FCoo and FSerial; whatever Cupom carries in Chave is overwritten.
  // Only its opening and dates are used.
  cupom.Chave = {FCoo, FSerial};
  try {
    // Both refusals come before the prompts, so the user types nothing for a change that cannot
    // happen. Without an old tender neither applies.
    if (antiga && MesmaClasse(destino, antiga->Descricao)) return Aviso(regra.Recusa);
    // The database is asked about a terminal entry only when the rule demands it and the old
    // tender is a card. Changing a card to a digital wallet skips this test, since that rule has
    // VerificaTEF false.
    if (regra.VerificaTEF && antiga && FormaCartao(antiga->Descricao) && TemCartaoTEF(dm_, cupom.Chave))
      return Aviso("Não é possível alterar uma forma de pagamento feita pelo \"TEF\".");
  } catch (const std::exception& e) {
    return MostrarErro("Erro ao alterar: ", e);
  }
  double valor = 0;
  if (!PerguntarValor(valor)) return;
  TDadosForma dados;
  if (!ColherDados(destino, dados)) return;

  TTrocaForma troca(dm_, [](const std::string& pergunta) {
    // The result is the position of the pressed button, so 0 stands for "SIM"; reordering the
    // captions would turn the answers round.
    return core::TExec::ShowMess(pergunta, "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) == 0;
  });
  // An unset Sorteio must not be copied: it would replace the default draw with an empty function,
  // which throws when called.
  if (Sorteio) troca.Sorteio = Sorteio;
  try {
    // When Gravar throws, the assignment does not happen, so FItem keeps its value and a second
    // attempt runs in the same mode.
    FItem = troca.Gravar(cupom, FItem, antiga, destino, valor, dados);
  } catch (const std::exception& e) {
    return MostrarErro("Erro ao alterar: ", e);
  }
  accept();
}

}  // namespace cashier
