/*
 * Builds the input widgets of the registration screens and moves values between them and Variants.
 * The New functions return bare Qt widgets owned by the parent given, and the reading and writing
 * functions find out by qobject_cast which kind they received, so a screen can hold them as plain
 * QWidget pointers. Values go in through PorTexto, PorDecimal, PorData, Marcar or
 * SelecionarNaLista and come back through the matching readers, which turn unreadable input into
 * null, zero or false. PesquisarNoDialogo stands apart: it runs a modal search over the caller's
 * query and leaves the answer as that query's current row.
 */
#include "registrations/screens/EditoresCadastro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>

#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/PecasCadastro.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Pecas.h"
#include "platform/ui/Seams.h"
#include "registrations/screens/FormCadRegistro.h"

namespace registrations {

namespace {

// A memo whose typed letters come out upper case.
void MemoMaiusculo(QPlainTextEdit* memo) {
  // setPlainText fires textChanged again; the second pass finds the text already upper case and
  // returns, which ends the recursion.
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
    const QString texto = memo->toPlainText();
    const QString maiusculo = texto.toUpper();
    if (texto == maiusculo) return;
    QTextCursor cursor = memo->textCursor();
    // Replacing the whole text sends the cursor to the start, so its place is saved and put back.
    // It is limited to the new length because upper-casing can change the number of characters
    // ("ß" becomes "SS").
    const int posicao = cursor.position();
    memo->setPlainText(maiusculo);
    cursor = memo->textCursor();
    cursor.setPosition(std::min(posicao, static_cast<int>(maiusculo.size())));
    memo->setTextCursor(cursor);
  });
}

std::string CodigoDoItem(const QString& item, int tamanho) {
  // "102 - Isento" with tamanho 3 gives "102"; with 0 the whole item is the code. The cut counts
  // QString characters, not UTF-8 bytes.
  const QString codigo = tamanho > 0 ? item.left(tamanho) : item;
  return codigo.toStdString();
}

}  // namespace

QLineEdit* NovoTexto(QWidget* pai, bool maiusculas) {
  auto* edit = new QLineEdit(pai);
  if (maiusculas) ui::DigitarMaiusculas(edit);
  return edit;
}

QWidget* NovoMemo(QWidget* pai, bool maiusculas) {
  auto* memo = new QPlainTextEdit(pai);
  memo->setMaximumHeight(90);
  if (maiusculas) MemoMaiusculo(memo);
  return memo;
}

// No validator here: letters can be typed, and InteiroDe then decides between null and 0.
QLineEdit* NovoInteiro(QWidget* pai) {
  auto* edit = new QLineEdit(pai);
  edit->setMaximumWidth(160);
  return edit;
}

QLineEdit* NovoDecimal(QWidget* pai, int decimais) {
  auto* edit = new QLineEdit(pai);
  edit->setAlignment(Qt::AlignRight);
  edit->setMaximumWidth(160);
  edit->setProperty("decimais", decimais);
  // Only what a Brazilian number is made of can be typed (1.250,50): a
  // letter would be read as no number and saved as 0.
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*(,[0-9]*)?")), edit));
  // The number is shown with its places again once the editor is left; it
  // still counts as typed by the user (setText alone would say it was not).
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, decimais] {
    // Text that does not read as a number stays as typed. The modified flag is taken before
    // setText, which clears it, and restored after.
    double valor = 0;
    if (!rtl::TryStrToFloat(rtl::Trim(edit->text().toStdString()), valor)) return;
    const bool digitado = edit->isModified();
    edit->setText(QString::fromStdString(rtl::FormatFixed(valor, decimais)));
    edit->setModified(digitado);
  });
  return edit;
}

QComboBox* NovaLista(QWidget* pai, const QStringList& itens) {
  auto* lista = new QComboBox(pai);
  lista->addItems(itens);
  // addItems on an empty box selects the first item; without this an untouched list would read as
  // a choice instead of null.
  lista->setCurrentIndex(-1);
  // The long descriptions (CST, CSOSN) made the page wider than the window
  // and cut the box at its arrow: the box is as wide as its widest item up to
  // a limit, and its open list shows items whole.
  lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lista->setMinimumContentsLength(12);
  ui::LarguraDosItens(lista);
  return lista;
}

QWidget* NovaCaixa(QWidget* pai, const QString& rotulo) { return new QCheckBox(rotulo, pai); }

QLineEdit* NovaData(QWidget* pai) {
  auto* edit = new ui::TMaskedDateEdit(pai);
  edit->setMaximumWidth(120);
  return edit;
}

// The cast gives null for a null pointer or a widget that is not a check box, and both read as not
// marked.
bool MarcadoDe(const QWidget* caixa) {
  auto* c = qobject_cast<const QCheckBox*>(caixa);
  return c && c->isChecked();
}

void Marcar(QWidget* caixa, bool marcado) {
  if (auto* c = qobject_cast<QCheckBox*>(caixa)) c->setChecked(marcado);
}

rtl::Variant DataDe(const QWidget* editor) {
  rtl::TDateTime data;
  auto* linha = qobject_cast<const QLineEdit*>(editor);
  if (linha && ui::LerData(*linha, data)) return data;
  return {};
}

void PorData(QWidget* editor, const rtl::Variant& valor) {
  if (auto* linha = qobject_cast<QLineEdit*>(editor))
    ui::MostrarData(*linha, valor.IsNull() ? rtl::TDateTime() : valor.AsDateTime());
}

// A widget of another kind gives empty text, which InteiroDe and DecimalDe then treat like an
// empty editor.
std::string TextoDe(const QWidget* editor) {
  if (auto* linha = qobject_cast<const QLineEdit*>(editor)) return linha->text().toStdString();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(editor)) return memo->toPlainText().toStdString();
  return {};
}

QStringList Itens(const std::vector<std::string>& itens) {
  QStringList lista;
  for (const std::string& item : itens) lista << QString::fromStdString(item);
  return lista;
}

std::string Aparado(const QLineEdit* editor) { return rtl::Trim(editor->text().toStdString()); }

// " 12 " gives 12; "" or "abc" gives null or 0 by nuloSeVazio. Pass true where the column must
// tell "not filled in" from zero.
rtl::Variant InteiroDe(const QWidget* editor, bool nuloSeVazio) {
  long long valor = 0;
  if (rtl::TryStrToInt(rtl::Trim(TextoDe(editor)), valor)) return valor;
  return nuloSeVazio ? rtl::Variant() : rtl::Variant(0);
}

rtl::Variant DecimalDe(const QWidget* editor, bool nuloSeVazio) {
  double valor = 0;
  if (rtl::TryStrToFloat(rtl::Trim(TextoDe(editor)), valor)) return valor;
  return nuloSeVazio ? rtl::Variant() : rtl::Variant(0.0);
}

// At most one of the casts succeeds, and other widgets are ignored. setText also clears a line
// editor's modified flag, so a value shown this way does not count as typed. In a memo made with
// maiusculas the text comes out upper case.
void PorTexto(QWidget* editor, const std::string& texto) {
  if (auto* linha = qobject_cast<QLineEdit*>(editor)) linha->setText(QString::fromStdString(texto));
  if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) memo->setPlainText(QString::fromStdString(texto));
}

void PorDecimal(QWidget* editor, const rtl::Variant& valor, int decimais) {
  PorTexto(editor, valor.IsNull() ? std::string() : rtl::FormatFixed(valor.AsFloat(), decimais));
}

rtl::Variant CodigoDaLista(const QComboBox* lista, int tamanho) {
  if (!lista || lista->currentIndex() < 0) return {};
  return CodigoDoItem(lista->currentText(), tamanho);
}

// Compares the stored value with each item's code in the way carga asks and stops at the first
// match, so of two items with the same code the upper one is chosen. The selection is cleared
// first, which is what remains when nothing matches.
void SelecionarNaLista(QComboBox* lista, const rtl::Variant& valor, int tamanho, TCargaLista carga) {
  lista->setCurrentIndex(-1);
  if (valor.IsNull()) return;
  const std::string texto = valor.AsString();
  for (int i = 0; i < lista->count(); ++i) {
    const std::string codigo = CodigoDoItem(lista->itemText(i), tamanho);
    bool igual = false;
    switch (carga) {
      case TCargaLista::Exata:
        igual = codigo == texto;
        break;
      case TCargaLista::SemCaixa:
        igual = QString::fromStdString(codigo).toUpper() == QString::fromStdString(texto).toUpper();
        break;
      case TCargaLista::Numero: {
        long long a = 0, b = 0;
        // "05" in the list matches a stored "5". Both sides must read as numbers, otherwise two
        // unreadable texts would match as 0 and 0.
        igual = rtl::TryStrToInt(rtl::Trim(codigo), a) && rtl::TryStrToInt(rtl::Trim(texto), b) && a == b;
        break;
      }
      case TCargaLista::DoisPrimeiros:
        // Only the stored side is upper-cased: "sp" finds an item whose code begins "SP", but an
        // item written "sp" would not be found.
        igual = codigo.substr(0, 2) == QString::fromStdString(texto.substr(0, 2)).toUpper().toStdString();
        break;
    }
    if (igual) {
      lista->setCurrentIndex(i);
      return;
    }
  }
}

// ---------------------------------------------------------------- code editor

void TCampoCodigo::Limpar() { Definir({}, {}); }

// Writes through Edit and Rotulo unchecked, so the struct must come from NovoCampoCodigo; a
// default one holds null pointers.
void TCampoCodigo::Definir(const std::string& codigo, const std::string& descricao) {
  Edit->setText(QString::fromStdString(codigo));
  Rotulo->setText(QString::fromStdString(descricao));
}

// The editor, button and label are children of Painel, itself a child of pai, so Qt deletes them
// together. The struct only points at them: copies share the same widgets and must not be used
// after the panel is gone. somenteLeitura stops typing, while the button and Definir still work.
TCampoCodigo NovoCampoCodigo(QWidget* pai, const QString& nome, bool somenteLeitura) {
  TCampoCodigo campo;
  campo.Painel = new QWidget(pai);
  auto* linha = new QHBoxLayout(campo.Painel);
  linha->setContentsMargins(0, 0, 0, 0);
  campo.Edit = new QLineEdit(campo.Painel);
  campo.Edit->setObjectName(QStringLiteral("Edit") + nome);
  campo.Edit->setMaximumWidth(140);
  campo.Edit->setReadOnly(somenteLeitura);
  ui::DigitarMaiusculas(campo.Edit);
  // The icon shows instead of the piece's "...".
  campo.Botao = ui::NovoBotaoPesquisa(campo.Painel, (QStringLiteral("btn") + nome).toUtf8().constData());
  campo.Botao->setIcon(campo.Painel->style()->standardIcon(QStyle::SP_FileDialogContentsView));
  campo.Rotulo = new QLabel(campo.Painel);
  campo.Rotulo->setObjectName(QStringLiteral("Label") + nome);
  // The label takes the width left and never widens the form: official NCM
  // texts run to some 1,500 characters.
  campo.Rotulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  linha->addWidget(campo.Edit);
  linha->addWidget(campo.Botao);
  linha->addWidget(campo.Rotulo, 1);
  return campo;
}

// ---------------------------------------------------------------- dialogs

bool PesquisarNoDialogo(core::Tdm& dm, db::TQuery& consulta, const std::vector<TCampoDialogo>& campos,
                        const QString& titulo, bool maximizado, const TIncluirRegistro& incluir) {
  // The list opens with the caller's statement and nothing a former use left.
  consulta.Close();
  // A filter left on would hide rows from the search, so it is turned off before the opening.
  consulta.SetFiltered(false);
  consulta.Open();
  core::TFormPesquisaPadrao dialogo(dm);
  dialogo.dsPesquisa->SetDataSet(&consulta);
  for (const TCampoDialogo& campo : campos) {
    // Fields are looked up after Open. The caption, width and format are set on the query's own
    // fields, not on copies, so they outlast the dialog; an empty or zero setting leaves the field
    // as it was.
    db::TField& field = consulta.FieldByName(campo.Nome);
    if (!campo.Rotulo.empty()) field.DisplayLabel = campo.Rotulo;
    if (campo.Largura > 0) field.DisplayWidth = campo.Largura;
    if (!campo.Formato.empty()) field.DisplayFormat = campo.Formato;
    dialogo.ListaField().Add(&field);
  }
  // The adapter holds incluir by reference, which is enough because the dialog dies before this
  // function returns. A nullopt passes through as "nothing saved".
  if (incluir)
    dialogo.Incluir = [&incluir](QWidget* pai) -> std::optional<rtl::Variant> {
      const std::optional<std::int64_t> chave = incluir(pai);
      if (!chave) return std::nullopt;
      return rtl::Variant(*chave);
    };
  dialogo.setWindowTitle(titulo);
  if (maximizado) dialogo.setWindowState(Qt::WindowMaximized);
  // Accepting over an empty query is not a choice: there would be no current row for the caller to
  // read.
  const bool escolhido = ui::ShowModal(dialogo) == QDialog::Accepted && !consulta.IsEmpty();
  // The query belongs to the caller and outlives the dialog, so they are parted before the dialog
  // is destroyed. The query stays open on the chosen row.
  dialogo.dsPesquisa->SetDataSet(nullptr);
  return escolhido;
}

}  // namespace registrations
