/*
 * Runs a search dialog over a dataset that the caller attaches to dsPesquisa, with the searchable
 * fields in FListaField; both must be set after construction and before the dialog is shown.
 * FormShow turns each field into a row with an editor and into a grid column. Enter in that list
 * makes conditions of the filled rows and installs them as the dataset's filter. The answer is not
 * returned as a value: FConfirma says that a record was chosen, and the dataset's current row is
 * that record. Every way of closing through done clears the editors and takes the filter off while
 * keeping that row current.
 */
#include "core/screens/base/FormPesquisaPadrao.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>
#include <vector>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"

namespace core {

namespace {

using TCondicao = std::function<bool(const db::TField&)>;

// A typed value the filter cannot use; the text is shown as it stands.
class EValorInvalido : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// Gives one element per Unicode character, so "_" in a pattern stands for one letter even where
// UTF-8 needs two bytes, as in "Ã". Field and pattern both pass through here, which makes the
// search ignore case.
std::u32string Maiusculas(const std::string& texto) {
  const QList<uint> pontos = QString::fromStdString(texto).toUpper().toUcs4();
  return std::u32string(pontos.begin(), pontos.end());
}

// SQL's LIKE: "%" any run of characters, "_" any one character.
bool Like(const std::u32string& texto, const std::u32string& padrao) {
  // Matches without recursion: curinga remembers the last "%" met and marca the text position up
  // to which it has absorbed. On a mismatch the "%" takes one more character and the rest of the
  // pattern is tried again. "BANANA" against "%NA" first matches the NA in the middle, still has
  // text left, and so moves on until the final NA ends both.
  std::size_t t = 0, p = 0, curinga = std::u32string::npos, marca = 0;
  while (t < texto.size()) {
    if (p < padrao.size() && (padrao[p] == U'_' || padrao[p] == texto[t])) {
      ++t;
      ++p;
    } else if (p < padrao.size() && padrao[p] == U'%') {
      curinga = p++;
      marca = t;
    } else if (curinga != std::u32string::npos) {
      p = curinga + 1;
      t = ++marca;
    } else {
      return false;
    }
  }
  while (p < padrao.size() && padrao[p] == U'%') ++p;
  // With the text used up, the pattern matches only if nothing but "%" was left in it, as that can
  // stand for no characters.
  return p == padrao.size();
}

// The day of a value typed day/month/year, read by position as the filter
// always has: month from characters 4-5, day from 1-2, year from 7 on.
rtl::TDateTime DiaDigitado(const std::string& valor, const std::string& rotulo) {
  // "05/03/2024" gives "05", "03" and "2024"; the characters between them are not looked at. Day
  // and month need two digits: "5/3/2024" yields "5/" as the day and is refused.
  const std::string texto = rtl::Trim(valor);
  const auto parte = [&texto](std::size_t inicio, std::size_t tamanho) {
    // The bound is tested because substr throws when the start lies past the end, as with a value
    // of only two characters.
    return inicio < texto.size() ? texto.substr(inicio, tamanho) : std::string();
  };
  const std::string dia = parte(0, 2), mes = parte(3, 2), ano = parte(6, std::string::npos);
  rtl::TDateTime data;
  // The digits and the length of the year are checked before stoi, which would throw on other text
  // or on a number too large. TryEncodeDate then decides whether the three parts form a date.
  if (rtl::IsAllDigits(dia) && rtl::IsAllDigits(mes) && rtl::IsAllDigits(ano) && ano.size() <= 4 &&
      rtl::TDateTime::TryEncodeDate(std::stoi(ano), std::stoi(mes), std::stoi(dia), data))
    return data;
  throw EValorInvalido("Favor informar uma data válida (dd/mm/aaaa) para " + rotulo);
}

// The condition of one filled row; an empty function for a type the filter ignores.
TCondicao Condicao(const db::TField& campo, const std::string& valor) {
  // The typed value is converted once, here, and the returned function carries the result to be
  // tested against each row. A null field never matches. Invalid input throws before a filter is
  // built.
  const std::string numeroInvalido = "Favor informar um número válido para " + campo.Label();
  switch (campo.DataType()) {
    case db::TFieldType::String:
    case db::TFieldType::Memo: {
      // The added "%" makes the text a prefix: "caf" finds "Café". Typing "%" in front finds it
      // further inside the value as well. Unlike numbers and dates, the text is not trimmed, so
      // typed spaces count.
      const std::u32string padrao = Maiusculas(valor + "%");
      return [padrao](const db::TField& f) { return !f.IsNull() && Like(Maiusculas(f.AsString()), padrao); };
    }
    case db::TFieldType::Integer: {
      long long numero = 0;
      if (!rtl::TryStrToInt(rtl::Trim(valor), numero)) throw EValorInvalido(numeroInvalido);
      return [numero](const db::TField& f) { return !f.IsNull() && f.AsInteger() == numero; };
    }
    case db::TFieldType::Float: {
      double numero = 0;
      if (!rtl::TryStrToFloat(rtl::Trim(valor), numero)) throw EValorInvalido(numeroInvalido);
      return [numero](const db::TField& f) { return !f.IsNull() && f.AsFloat() == numero; };
    }
    case db::TFieldType::DateTime: {
      const rtl::TDateTime dia = DiaDigitado(valor, campo.Label());
      return [dia](const db::TField& f) { return !f.IsNull() && f.AsDateTime() == dia; };
    }
    default:
      // ListaPesquisaKeyPress tests the function for emptiness and leaves such a row out of the
      // filter.
      return {};
  }
}

}  // namespace

// Both models start without a dataset. FormShow gives dsFicha_ its own, while dsPesquisa waits for
// the caller.
TFormPesquisaPadrao::TFormPesquisaPadrao(Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const TMoldura moldura = MontarMoldura(*this, "FormPesquisaPadrao", {900, 520}, [this] { reject(); });
  LabelTitulo = moldura.Titulo;
  btnFechar = moldura.Fechar;
  QVBoxLayout* layout = moldura.Layout;

  auto* corpo = new QHBoxLayout();
  corpo->setContentsMargins(6, 6, 6, 6);
  ListaPesquisa = new QTableWidget(0, 2, this);
  ListaPesquisa->setObjectName("ListaPesquisa");
  ListaPesquisa->setHorizontalHeaderLabels(
      {QStringLiteral("Campo de Pesquisa"), QStringLiteral("Informação de Pesquisa")});
  ListaPesquisa->verticalHeader()->hide();
  ListaPesquisa->horizontalHeader()->setStretchLastSection(true);
  ListaPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListaPesquisa->setFixedWidth(340);
  corpo->addWidget(ListaPesquisa);

  auto* direita = new QVBoxLayout();
  dsPesquisa = new ui::TDataSetModel(nullptr, this);
  GridPesquisa = new TGridDados(dsPesquisa, "GridPesquisa", this);
  direita->addWidget(GridPesquisa, 3);
  dsFicha_ = new ui::TDataSetModel(nullptr, this);
  GridFicha = new TGridDados(dsFicha_, "GridFicha", this);
  GridFicha->DefinirColunas({{"CAMPO", "", 0}, {"VALOR", "INFORMAÇÃO", 0}});
  GridFicha->hide();
  direita->addWidget(GridFicha, 1);
  corpo->addLayout(direita, 1);
  layout->addLayout(corpo, 1);
  auto* rodape = new QHBoxLayout();
  rodape->setContentsMargins(6, 0, 6, 6);
  btnNovo = new QPushButton(QStringLiteral("Novo"), this);
  btnNovo->setObjectName("btnNovo");
  btnNovo->setToolTip(QString::fromUtf8("Cadastrar um registro que não está na lista e escolhê-lo"));
  // Without this, Enter elsewhere in the dialog could press the button, as Qt makes push buttons
  // of a dialog auto-default.
  btnNovo->setAutoDefault(false);
  btnNovo->hide();
  connect(btnNovo, &QPushButton::clicked, this, &TFormPesquisaPadrao::btnNovoClick);
  rodape->addWidget(btnNovo);
  rodape->addStretch();
  layout->addLayout(rodape);

  connect(GridPesquisa, &QTableView::doubleClicked, this, [this](const QModelIndex& indice) {
    // The dataset must stand on the clicked row before the choice is confirmed, since that row is
    // the answer.
    dsPesquisa->MoveToRow(indice.row());
    GridPesquisaDblClick();
  });
  FormCreate();
}

TFormPesquisaPadrao::~TFormPesquisaPadrao() = default;

// Runs in the constructor, so fields added by the caller afterwards are kept.
void TFormPesquisaPadrao::FormCreate() { FListaField = TListaField(); }

// Null for a row out of range or one without an editor, so callers test the result.
QLineEdit* TFormPesquisaPadrao::EditorValor(int linha) const {
  if (linha < 0 || linha >= ListaPesquisa->rowCount()) return nullptr;
  return qobject_cast<QLineEdit*>(ListaPesquisa->cellWidget(linha, 1));
}

// Prepares each showing from scratch. The confirmation is reset so that an earlier choice does not
// count again, and a filter still active is switched off so that the search starts from all rows.
void TFormPesquisaPadrao::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  FConfirma = false;
  db::TDataSet* dados = dsPesquisa->DataSet();
  if (dados) {
    dados->SetFiltered(false);
    if (!dados->Active()) dados->Open();
  }
  // The second grid appears only for a dataset named PRODUTOS, in any case, and only when the
  // caller supplied FichaProdutos.
  const bool produtos = dados && rtl::UpperCase(dados->Name()) == "PRODUTOS" && FichaProdutos;
  dsFicha_->SetDataSet(produtos ? FichaProdutos : nullptr);
  GridFicha->setVisible(produtos);

  ListaPesquisa->setRowCount(0);
  std::vector<TGridDados::TColuna> colunas;
  // Row i of the list is always field i of FListaField; ListaPesquisaKeyPress relies on this to
  // find the field for an editor.
  for (int i = 0; i < FListaField.Count(); ++i) {
    const db::TField* campo = FListaField.Items(i);
    ListaPesquisa->insertRow(i);
    auto* nome = new QTableWidgetItem(QString::fromStdString(campo->Label()));
    nome->setFlags(Qt::ItemIsEnabled);
    ListaPesquisa->setItem(i, 0, nome);
    auto* valor = new QLineEdit(ListaPesquisa);
    valor->setObjectName(QString::fromStdString("Valor_" + campo->FieldName()));
    valor->setFrame(false);
    ListaPesquisa->setCellWidget(i, 1, valor);
    colunas.push_back({campo->FieldName(), "", 0});
  }
  ListaPesquisa->resizeColumnToContents(0);
  GridPesquisa->DefinirColunas(std::move(colunas));
  btnNovo->setVisible(static_cast<bool>(Incluir));
  if (EditorValor(0)) EditorValor(0)->setFocus();
}

// Lets Incluir create a record and then chooses it. A missing key means the creation was given up,
// and the dialog stays as it was. The filter goes off first, or it could hide the new record from
// Locate, which on success also makes it the current row.
void TFormPesquisaPadrao::btnNovoClick() {
  db::TDataSet* dados = dsPesquisa->DataSet();
  if (!Incluir || !dados) return;
  const std::optional<rtl::Variant> chave = Incluir(this);
  if (!chave) return;
  try {
    dados->SetFiltered(false);
    if (dados->Active())
      dados->Refresh();  // a statement runs again
    else
      dados->Open();
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Erro ao pesquisar: ") + e.what(), "Erro", {"OK"}, MessError);
    return;
  }
  if (!dados->Locate(CampoChave, {*chave})) {
    // Saved, but outside what this search lists (an inactive record).
    TExec::ShowMess("O registro " + chave->AsString() + " foi salvo, mas não faz parte desta pesquisa.", "Aviso",
                    {"OK"}, MessAviso);
    return;
  }
  FConfirma = true;
  accept();
}

// The focus normally sits in an editor inside the table, not in the table itself, so descendants
// count too.
bool TFormPesquisaPadrao::NaLista(const QWidget* widget) const {
  return widget && (widget == ListaPesquisa || ListaPesquisa->isAncestorOf(widget));
}

// Replaces the base handler without calling it: Enter searches from the list and chooses from the
// grid. The key is cleared before acting so that it goes no further; with the focus elsewhere it
// is left as it came.
void TFormPesquisaPadrao::FormKeyPress(QChar& Key) {
  if (Key == QChar(kEsc)) {
    Key = QChar();
    reject();
  } else if (Key == QChar(kEnter)) {
    const QWidget* foco = focusWidget();
    if (NaLista(foco)) {
      Key = QChar();
      ListaPesquisaKeyPress();
    } else if (foco == GridPesquisa) {
      Key = QChar();
      GridPesquisaDblClick();
    }
  }
}

// All conditions are built before the filter is touched, so an invalid value leaves the previous
// result on screen.
void TFormPesquisaPadrao::ListaPesquisaKeyPress() {
  db::TDataSet* dados = dsPesquisa->DataSet();
  if (!dados) return;
  try {
    std::vector<std::pair<int, TCondicao>> condicoes;
    for (int i = 0; i < ListaPesquisa->rowCount() && i < FListaField.Count(); ++i) {
      const std::string valor = EditorValor(i) ? EditorValor(i)->text().toStdString() : std::string();
      if (rtl::Trim(valor).empty()) continue;
      const db::TField* campo = FListaField.Items(i);
      // The field's own index in the dataset is stored, not i, because the filter reads from the
      // dataset's row, where the search fields may stand in another order.
      if (TCondicao condicao = Condicao(*campo, valor)) condicoes.emplace_back(campo->Index(), std::move(condicao));
    }
    // The filter holds no reference to the dialog; the dialog takes it off
    // again when it closes.
    dados->SetFilter([condicoes](const db::TDataSet& linha) {
      // Each filled row must hold, so a name and a code together narrow the result.
      for (const auto& [indice, condicao] : condicoes)
        if (!condicao(linha.Fields(indice))) return false;
      return true;
    });
    // With all editors blank the filter is switched off and the full list returns.
    dados->SetFiltered(!condicoes.empty());
    dados->First();
  } catch (const EValorInvalido& e) {
    TExec::ShowMess(e.what(), "Aviso", {"OK"}, MessAviso);
    return;
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Erro ao pesquisar: ") + e.what(), "Erro", {"OK"}, MessError);
    return;
  }
  // A single hit is taken as the choice at once, First having made it current. With none or
  // several the dialog stays open.
  if (dados->RecordCount() == 1) {
    FConfirma = true;
    accept();
  }
}

// Confirms the current row; reached by double click and by Enter in the grid.
void TFormPesquisaPadrao::GridPesquisaDblClick() {
  // With no row there is nothing to choose.
  const db::TDataSet* dados = dsPesquisa->DataSet();
  if (!dados || !dados->Active() || dados->IsEmpty()) return;
  FConfirma = true;
  accept();
}

void TFormPesquisaPadrao::FormClose() {
  for (int i = 0; i < ListaPesquisa->rowCount(); ++i)
    if (QLineEdit* valor = EditorValor(i); valor && !valor->text().isEmpty()) valor->clear();
}

// The bookmark is taken while the filter is still on, because switching it off may move the
// current row. It is followed only if still valid.
void TFormPesquisaPadrao::TirarFiltro() {
  db::TDataSet* dados = dsPesquisa->DataSet();
  if (!dados || !dados->Active() || !dados->Filtered()) return;
  // The row chosen stays current for the caller.
  const db::TBookmark escolhida = dados->GetBookmark();
  dados->SetFiltered(false);
  dados->SetFilter(nullptr);
  if (!escolhida.Empty() && dados->BookmarkValid(escolhida)) dados->GotoBookmark(escolhida);
}

// Both accept and reject end here in Qt, so the caller gets its dataset back unfiltered after a
// choice and after giving up. This happens before the base call, which ends the dialog.
void TFormPesquisaPadrao::done(int resultado) {
  FormClose();
  TirarFiltro();
  TFormPadrao::done(resultado);
}

}  // namespace core
