#pragma once
// Small pieces the cashier screens share: a read-only grid over a dataset
// with its columns, the footer of a list (sum and count), the theme colour of
// the underline panels, the error box of a failed operation and the people
// and product searches (the named button and the date come from platform/ui).

#include <QColor>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/screens/base/GridDados.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Datas.h"
#include "platform/ui/Pecas.h"
#include "platform/ui/Textos.h"

class QLabel;
class QPushButton;
class QWidget;

namespace core {
class Tdm;
}
namespace db {
class TDataSet;
}
namespace ui {
class TDataSetModel;
}

namespace cashier {

using ui::DataDe;
using ui::NovoBotao;
using ui::Q;

// A grid over `dados` showing `colunas`; the model belongs to the grid.
core::TGridDados* NovaGrade(QWidget* pai, db::TDataSet& dados, const char* nome,
                            std::vector<core::TGridDados::TColuna> colunas);

// "<soma>" or "Qtd: <n>   <soma>" of the field over the dataset's rows.
std::string TextoRodape(db::TDataSet& dados, const std::string& campoSoma, bool comQuantidade);

// "C: <soma>   D: <soma>": the sum of the field per value of `campoGrupo`, in
// row order; `nomeGrupo`, when given, names the group of a value.
std::string TextoRodapePorGrupo(db::TDataSet& dados, const std::string& campoGrupo, const std::string& campoSoma,
                                const std::function<std::string(const std::string&)>& nomeGrupo = {});

// A colour stored as the platform's BGR integer (255 is red).
QColor CorBGR(int cor);

// "<prefixo><reason>" in an error box.
void MostrarErro(const std::string& prefixo, const std::exception& erro);

// A person of CLIENTES chosen in the search dialog.
struct TPessoaEscolhida {
  int Id = 0;
  std::string Nome;
};
// The search dialog (titled "Pesquisa de Clientes" unless another title is
// given) over the people of `tipoCad` (1 customers, 2 suppliers), by name
// and code, inactive ones left out when `soAtivas`; nullopt without a choice.
std::optional<TPessoaEscolhida> PesquisarPessoa(core::Tdm& dm, QWidget* pai, int tipoCad, bool soAtivas,
                                                const std::string& titulo = "Pesquisa de Clientes");

// The search dialog "Pesquisa de Produtos" (maximised) over every product,
// by description, bar code, code, price, stock and NCM, or "Pesquisa
// Produto" over the fuels by code and description; the chosen product's code
// and description, nullopt without a choice.
std::optional<TPessoaEscolhida> PesquisarProduto(core::Tdm& dm, QWidget* pai, bool soCombustiveis = false);

}  // namespace cashier
