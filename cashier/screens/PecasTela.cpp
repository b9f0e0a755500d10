/*
 * Helpers that screens call to build a grid, total a list, convert a stored colour, report a
 * failure and let the user pick a record. The two footer functions walk the dataset by row index
 * through RowValue, without moving its cursor themselves. The two searches each run their own
 * query, show it in a modal dialog and read the choice from the record the query is left on.
 */
#include "cashier/screens/PecasTela.h"

#include <exception>

#include "core/Exec.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/ui/Seams.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/screens/EditoresCadastro.h"

namespace cashier {

core::TGridDados* NovaGrade(QWidget* pai, db::TDataSet& dados, const char* nome,
                            std::vector<core::TGridDados::TColuna> colunas) {
  auto* modelo = new ui::TDataSetModel(&dados);
  auto* grade = new core::TGridDados(modelo, QString::fromUtf8(nome), pai);
  // The grid needs the model in its constructor, so the model is created without a parent and
  // handed over afterwards; from here it is destroyed with the grid.
  modelo->setParent(grade);
  grade->DefinirColunas(std::move(colunas));
  return grade;
}

// A null value adds zero to the sum but its row still counts, and a closed dataset gives a sum and
// a count of zero.
std::string TextoRodape(db::TDataSet& dados, const std::string& campoSoma, bool comQuantidade) {
  double soma = 0;
  int linhas = 0;
  if (dados.Active()) {
    for (int i = 0; i < dados.RecordCount(); ++i) {
      const db::TField& campo = dados.FieldByName(campoSoma);
      soma += dados.RowValue(i, campo.Index()).IsNull() ? 0.0 : dados.RowValue(i, campo.Index()).AsFloat();
      ++linhas;
    }
  }
  const std::string total = rtl::FormatFloat("###,###,##0.00", soma);
  return comQuantidade ? "Qtd: " + std::to_string(linhas) + "   " + total : total;
}

std::string TextoRodapePorGrupo(db::TDataSet& dados, const std::string& campoGrupo, const std::string& campoSoma,
                                const std::function<std::string(const std::string&)>& nomeGrupo) {
  std::vector<std::pair<std::string, double>> grupos;
  if (dados.Active()) {
    const int grupo = dados.FieldByName(campoGrupo).Index();
    const int soma = dados.FieldByName(campoSoma).Index();
    for (int i = 0; i < dados.RecordCount(); ++i) {
      const std::string valor = dados.RowValue(i, grupo).AsString();
      const std::string nome = nomeGrupo ? nomeGrupo(valor) : valor;
      const rtl::Variant parcela = dados.RowValue(i, soma);
      // Only the last group is compared, so the rows must arrive ordered by group: C 10, C 5, D 3
      // gives C 15 and D 3, while C, D, C would list C twice. The comparison uses the displayed
      // name, so neighbouring values with the same name share one sum.
      if (grupos.empty() || grupos.back().first != nome) grupos.emplace_back(nome, 0.0);
      grupos.back().second += parcela.IsNull() ? 0.0 : parcela.AsFloat();
    }
  }
  std::string texto;
  for (const auto& [nome, total] : grupos)
    texto += (texto.empty() ? "" : "   ") + nome + ": " + rtl::FormatFloat("###,###,##0.00", total);
  return texto;
}

// Red is the lowest byte and blue the third: 0xFF8000 gives red 0, green 128 and blue 255.
QColor CorBGR(int cor) { return QColor(cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF); }

void MostrarErro(const std::string& prefixo, const std::exception& erro) {
  core::TExec::ShowMess(prefixo + erro.what(), "Erro", {"OK"}, core::MessError);
}

std::optional<TPessoaEscolhida> PesquisarPessoa(core::Tdm& dm, QWidget* pai, int tipoCad, bool soAtivas,
                                                const std::string& titulo) {
  db::TQuery pessoas(dm.RESTDataBase);
  // COALESCE makes a person whose INATIVO is null count as active.
  pessoas.SetSQL(std::string("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = :TIPO_CAD") +
                 (soAtivas ? " AND COALESCE(INATIVO, 'N') <> 'S'" : "") + " ORDER BY RAZAOSOCIAL");
  pessoas.ParamByName("TIPO_CAD").SetAsInteger(tipoCad);
  if (!registrations::PesquisarNoDialogo(dm, pessoas, {{"RAZAOSOCIAL", "Nome", 40}, {"ID", "Código", 8}},
                                         QString::fromStdString(titulo)))
    return std::nullopt;
  return TPessoaEscolhida{static_cast<int>(pessoas.FieldByName("ID").AsInteger()),
                          pessoas.FieldByName("RAZAOSOCIAL").AsString()};
}

std::optional<TPessoaEscolhida> PesquisarProduto(core::Tdm& dm, QWidget* pai, bool soCombustiveis) {
  db::TQuery produtos(dm.RESTDataBase);
  // Declared after the query, so it is destroyed first, while the fields its list points to still
  // exist.
  core::TFormPesquisaPadrao pesquisa(dm, pai);
  if (soCombustiveis) {
    produtos.SetSQL("SELECT ID, DESCRICAO FROM PRODUTOS WHERE TIPO = '2' ORDER BY DESCRICAO");
    produtos.Open();
    for (const char* campo : {"ID", "DESCRICAO"}) pesquisa.ListaField().Add(&produtos.FieldByName(campo));
    pesquisa.setWindowTitle(QStringLiteral("Pesquisa Produto"));
  } else {
    produtos.SetSQL("SELECT DESCRICAO, EAN, ID, VALOR_VENDA, ESTOQUE, NCM, TIPO FROM PRODUTOS ORDER BY DESCRICAO");
    produtos.Open();
    produtos.FieldByName("DESCRICAO").DisplayLabel = "Descrição";
    produtos.FieldByName("DESCRICAO").DisplayWidth = 50;
    produtos.FieldByName("VALOR_VENDA").DisplayLabel = "Preço Venda";
    produtos.FieldByName("VALOR_VENDA").DisplayFormat = "###,###,##0.000";
    for (const char* campo : {"DESCRICAO", "EAN", "ID", "VALOR_VENDA", "ESTOQUE", "NCM"})
      pesquisa.ListaField().Add(&produtos.FieldByName(campo));
    pesquisa.setWindowTitle(QStringLiteral("Pesquisa de Produtos"));
    pesquisa.setWindowState(Qt::WindowMaximized);
  }
  pesquisa.dsPesquisa->SetDataSet(&produtos);
  // Accepting an empty list counts as no choice, since there is no record to read the code from.
  if (ui::ShowModal(pesquisa) != QDialog::Accepted || produtos.IsEmpty()) return std::nullopt;
  return TPessoaEscolhida{static_cast<int>(produtos.FieldByName("ID").AsInteger()),
                          produtos.FieldByName("DESCRICAO").AsString()};
}

}  // namespace cashier
