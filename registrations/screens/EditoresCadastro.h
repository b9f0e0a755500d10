#pragma once
// The editors of the registration screens and their values: texts (typed
// upper case where the registry keeps upper case), whole and decimal numbers
// in the Brazilian notation, fixed lists whose items begin with their code,
// and a code editor with its search button and the description beside it.
// Also the search dialog over a statement, as the pickers open it.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace core {
class Tdm;
}
namespace db {
class TQuery;
}

namespace registrations {

enum class TCargaLista;

QLineEdit* NovoTexto(QWidget* pai, bool maiusculas);
QWidget* NovoMemo(QWidget* pai, bool maiusculas);
QLineEdit* NovoInteiro(QWidget* pai);
QLineEdit* NovoDecimal(QWidget* pai, int decimais);
QComboBox* NovaLista(QWidget* pai, const QStringList& itens);
// The items of a fixed list as its editor shows them.
QStringList Itens(const std::vector<std::string>& itens);
QWidget* NovaCaixa(QWidget* pai, const QString& rotulo);
// A date editor (dd/mm/yyyy); empty means no date.
QLineEdit* NovaData(QWidget* pai);

// The text of a line or memo editor.
std::string TextoDe(const QWidget* editor);
// The text of a line editor without the spaces around it.
std::string Aparado(const QLineEdit* editor);
// A whole or decimal number typed (Brazilian notation); an empty or
// unreadable editor gives null when `nuloSeVazio`, else 0.
rtl::Variant InteiroDe(const QWidget* editor, bool nuloSeVazio);
rtl::Variant DecimalDe(const QWidget* editor, bool nuloSeVazio);
void PorTexto(QWidget* editor, const std::string& texto);
void PorDecimal(QWidget* editor, const rtl::Variant& valor, int decimais);
bool MarcadoDe(const QWidget* caixa);
void Marcar(QWidget* caixa, bool marcado);
// The date typed in a date editor, null when empty or not a date.
rtl::Variant DataDe(const QWidget* editor);
// Shows a date in a date editor; a null or zero date (no date) empties it.
void PorData(QWidget* editor, const rtl::Variant& valor);

// The chosen item's code (its first `tamanho` characters, or its whole text
// when 0); null when nothing is chosen.
rtl::Variant CodigoDaLista(const QComboBox* lista, int tamanho);
// Chooses the item of a stored value; no match (or null) chooses nothing.
void SelecionarNaLista(QComboBox* lista, const rtl::Variant& valor, int tamanho, TCargaLista carga);

// A code editor with the search button at its right and the description
// label after it ("Edit" + nome, "btn" + nome, "Label" + nome).
struct TCampoCodigo {
  QWidget* Painel = nullptr;
  QLineEdit* Edit = nullptr;
  QToolButton* Botao = nullptr;
  QLabel* Rotulo = nullptr;
  void Limpar();
  void Definir(const std::string& codigo, const std::string& descricao);
};
TCampoCodigo NovoCampoCodigo(QWidget* pai, const QString& nome, bool somenteLeitura = false);

// A field offered by the search dialog: name, caption, width in characters
// and display format (both optional).
struct TCampoDialogo {
  TCampoDialogo(std::string nome, std::string rotulo = {}, int largura = 0, std::string formato = {})
      : Nome(std::move(nome)), Rotulo(std::move(rotulo)), Largura(largura), Formato(std::move(formato)) {}
  std::string Nome;
  std::string Rotulo;
  int Largura;
  std::string Formato;
};
// "Novo" of a search dialog: registers a row and gives its key, nullopt
// when nothing was saved (IncluirNaTela does it in a registry screen).
using TIncluirRegistro = std::function<std::optional<std::int64_t>(QWidget* pai)>;

// Opens `consulta` (its statement and parameters set by the caller), shows
// the search dialog over it and returns true when a row was chosen: the
// query's current row. `maximizado` shows the dialog maximised; `incluir`
// offers "Novo", whose row (by its ID) is then the one chosen.
bool PesquisarNoDialogo(core::Tdm& dm, db::TQuery& consulta, const std::vector<TCampoDialogo>& campos,
                        const QString& titulo, bool maximizado = false, const TIncluirRegistro& incluir = {});


}  // namespace registrations
