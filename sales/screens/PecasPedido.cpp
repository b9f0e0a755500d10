/*
 * Small helpers shared by the order screens: opening the registration of a seller or customer,
 * making buttons, showing messages and questions, and choosing a product's grade. They wrap the
 * core, ui and registrations functions so that the screens use the same captions, icons and
 * answers.
 */
#include "sales/screens/PecasPedido.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/ui/InputQuery.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/screens/FormCadVendedorNew.h"
#include "sales/ProdutoPedido.h"

namespace sales {

// Returns no value when the registrations module does not exist, because the registration form
// needs a reference to it.
std::optional<std::int64_t> IncluirVendedor(core::Tdm& dm, QWidget* pai) {
  if (!registrations::dmCadastros) return std::nullopt;
  registrations::TFormCadVendedorNew cadastro(dm, *registrations::dmCadastros, pai);
  return registrations::IncluirNaTela(dm, cadastro, "actVendedores");
}

std::optional<std::int64_t> IncluirCliente(core::Tdm& dm, QWidget* pai, const std::string& documento) {
  if (!registrations::dmCadastros) return std::nullopt;
  registrations::TFormCadClienteNew cadastro(dm, *registrations::dmCadastros, pai);
  // Type 1 is also what the customer search in TFormTroca filters on (TIPO_CAD = 1), so a customer
  // added from there belongs to the same list.
  cadastro.FTipo_cad = 1;
  cadastro.FDocumento = documento;
  return registrations::IncluirNaTela(dm, cadastro, "actClientes");
}

QPushButton* NovoBotao(QWidget* pai, const QString& texto, const char* nome) {
  QPushButton* botao = ui::NovoBotao(pai, texto, nome);
  // A click leaves the focus in the editor being used. Key handling that depends on focusWidget(),
  // as in TFormSenhaPedido, therefore still works after a button is pressed.
  botao->setFocusPolicy(Qt::NoFocus);
  return botao;
}


void Sucesso(const std::string& texto) { core::Aviso(texto, core::MessConfirma); }

void Erro(const std::string& texto) { core::TExec::ShowMess(texto, "Erro", {"OK"}, core::MessError); }

int Pergunta(const std::string& texto, const std::vector<std::string>& botoes, const std::string& titulo) {
  return core::TExec::ShowMess(texto, titulo, botoes, core::MessPergunta);
}

// The answer is the button's position, so "SIM" must stay first: 0 is yes, and any other result
// counts as no.
bool Confirma(const std::string& texto) { return Pergunta(texto, {"SIM", "NÃO"}) == 0; }

std::optional<std::string> Perguntar(QWidget* pai, const std::string& titulo, const std::string& rotulo,
                                     const std::string& padrao) {
  return ui::PerguntarTexto(pai, Q(titulo), Q(rotulo), Q(padrao));
}

// produto goes in as the base product, whose ID selects the grades, and comes out as the chosen
// grade. It is replaced only on success; a cancelled search or a grade that cannot be located
// returns false and leaves it as it was.
bool EscolherGrade(core::Tdm& dm, TProdutosPedido& produtos, TProdutoPedido& produto, bool maximizada) {
  db::TQuery grades(dm.Conexao, "sqlGrades");
  grades.SetSQL("SELECT DESCRICAO, ID_GRADE, VALOR, ESTOQUE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :ID ORDER BY ID_GRADE");
  grades.ParamByName("ID").SetAsInteger(produto.ID);
  if (!registrations::PesquisarNoDialogo(
          dm, grades,
          {{"DESCRICAO", "Descrição", 50}, {"ID_GRADE"}, {"VALOR", "Preço Venda", 0, "###,###,##0.00"}, {"ESTOQUE"}},
          QStringLiteral("Pesquisa de Produtos"), maximizada))
    return false;
  // The search row holds just a few columns, so the full product record is fetched again by its
  // ID_GRADE.
  std::optional<TProdutoPedido> grade = produtos.LocalizarGrade(grades.FieldByName("ID_GRADE").AsString());
  if (!grade) return false;
  produto = *grade;
  return true;
}

}  // namespace sales
