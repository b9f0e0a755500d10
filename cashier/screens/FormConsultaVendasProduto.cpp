/*
 * Adds to the shared product history screen the sales columns, the sales query and a rewrite of
 * the product's cost. A product arrives by search or by typed code, and both ways end in
 * CarregaCompra. The rewrite covers the product and period given by Periodo, then reloads the
 * list.
 */
#include "cashier/screens/FormConsultaVendasProduto.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/screens/PecasTela.h"
#include "cashier/Sangria.h"
#include "core/Exec.h"
#include "core/dm.h"
#include "platform/ui/InputQuery.h"

namespace cashier {

namespace {

using core::Aviso;

}  // namespace

TFormConsultaVendasProduto::TFormConsultaVendasProduto(core::Tdm& dm, QWidget* parent)
    : TFormHistoricoProduto(dm, "FormConsultaVendasProduto", "Consulta Vendas", parent) {
  MontarGrade({{"NUMEROPEDIDO", "Nº Pedido/Coo"},
               {"NOME", "Cliente"},
               {"DESCRICAO_ADIC", "Grade"},
               {"VL_CUSTO", "Custo"},
               {"QTD", "Quantidade"},
               {"UN", "Unidade"},
               {"VALOR", "Valor"},
               {"DESCONTO", "Desc."},
               {"ACRESCIMO", "Acres."},
               {"TOTAL", "Total"},
               {"DATA_PAG", "Data"},
               {"CANCELADO", "Canc."},
               {"TIPO_PEDIDO", "Tipo/Num ECF"}});
  btnAlterarCusto = NovoBotao(this, "Alterar Preço Custo", "AdvGlowButton1");
  rodape_->addWidget(btnAlterarCusto);
  // Held in a replaceable function so the question can be answered without the dialog. Cancelling
  // gives nullopt, which differs from confirming an empty text.
  PerguntarCusto = [this]() -> std::optional<QString> {
    QString texto;
    if (!ui::InputQuery(QStringLiteral("Informe o valor do custo."), QStringLiteral("Informe o valor do custo"),
                        texto, this))
      return std::nullopt;
    return texto;
  };
  connect(btnPesquisaProduto, &QPushButton::clicked, this, &TFormConsultaVendasProduto::btnPesquisaProdutoClick);
  // editingFinished fires on Enter and on loss of focus. The result of CodProdExit is dropped
  // here; it serves direct callers.
  connect(CodProd, &QLineEdit::editingFinished, this, [this] { CodProdExit(); });
  connect(btnAlterarCusto, &QPushButton::clicked, this, &TFormConsultaVendasProduto::AdvGlowButton1Click);
}

void TFormConsultaVendasProduto::Abrir(const TPeriodoProduto& periodo) { AbrirVendasProduto(sqlConsulta, periodo); }

void TFormConsultaVendasProduto::btnPesquisaProdutoClick() {
  if (const auto produto = PesquisarProduto(dm_, this)) {
    CodProd->setText(QString::number(produto->Id));
    NomeProduto->setText(Q(produto->Nome));
    CarregaCompra(produto->Id);
  }
}

// An empty code counts as valid and loads nothing, so the user can leave the field blank. An
// unknown code warns, takes the focus back and returns false without reloading the list.
bool TFormConsultaVendasProduto::CodProdExit() {
  if (CodProd->text().trimmed().isEmpty()) return true;
  db::TQuery q(dm_.RESTDataBase);
  q.SetSQL("SELECT DESCRICAO FROM PRODUTOS WHERE ID = :ID");
  q.ParamByName("ID").SetAsInteger(CodigoDigitado());
  q.Open();
  if (q.IsEmpty()) {
    Aviso("Produto não encontrado!");
    CodProd->setFocus();
    return false;
  }
  NomeProduto->setText(Q(q.FieldByName("DESCRICAO").AsString()));
  CarregaCompra(CodigoDigitado());
  return true;
}

void TFormConsultaVendasProduto::AdvGlowButton1Click() {
  const std::optional<QString> resposta = PerguntarCusto();
  if (!resposta) return;
  const double custo = ValorSangria(resposta->toStdString());
  // Zero and negative costs are refused before anything is written.
  if (custo <= 0) {
    Aviso("Valor de custo inválido!");
    return;
  }
  bool ok = false;
  // The whole text must be a number: "12" passes, while "12a" or an empty field leaves ok false
  // and stops the change.
  const int produto = CodProd->text().trimmed().toInt(&ok);
  if (!ok) {
    Aviso("Código do produto inválido!");
    return;
  }
  try {
    AlterarCustoProduto(dm_, Periodo(produto), custo);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao alterar o custo: ", e);
    return;
  }
  // Reached only when the change succeeded, so the list is read again with the new cost.
  CarregaCompra(produto);
}

}  // namespace cashier
