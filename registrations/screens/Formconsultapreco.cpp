/*
 * Shows products in a grid fed by TConsultaProdutos, searched by code on Enter or by name while
 * typing. Both searches refill the same result query, which the grid displays and whose current
 * row the caller reads through sqlp(). FConfirma decides whether a row can be chosen: without it,
 * the paths that would accept do nothing and the screen only informs. The options are read at the
 * time of each search or key, so they may be set after construction.
 */
#include "registrations/screens/Formconsultapreco.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/MolduraTela.h"
#include "core/screens/base/PecasCadastro.h"
#include "core/dm.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"

namespace registrations {

namespace {
constexpr char16_t kEsc = 27;
}

TFormconsultapreco::TFormconsultapreco(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), consulta_(dm.RESTDataBase) {
  setWindowTitle(QStringLiteral("Consulta Produto"));
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "Formconsultapreco", {1000, 600}, [this] { reject(); });
  LabelTitulo = moldura.Titulo;
  LabelTitulo->setText(windowTitle());
  btnFechar = moldura.Fechar;

  auto* painel = new QLabel(QString::fromUtf8("CONSULTA PREÇO"), this);
  painel->setObjectName("LabelPainel");
  painel->setAlignment(Qt::AlignCenter);
  moldura.Layout->addWidget(painel);

  auto* edicoes = new QHBoxLayout();
  EditBarras = new QLineEdit(this);
  EditBarras->setObjectName("EditBarras");
  EditBarras->setPlaceholderText(QString::fromUtf8("Código de Barras/Referência"));
  ui::DigitarMaiusculas(EditBarras);
  EditNome = new QLineEdit(this);
  EditNome->setObjectName("EditNome");
  EditNome->setPlaceholderText(QString::fromUtf8("Descrição"));
  ui::DigitarMaiusculas(EditNome);
  edicoes->addWidget(EditBarras, 1);
  edicoes->addWidget(EditNome, 2);
  moldura.Layout->addLayout(edicoes);

  // The model works directly on the look-up's own query, so each search shows up here and the
  // grid's current row is the row the caller gets.
  GridConsulta = new core::TGridDados(new ui::TDataSetModel(&consulta_.Linhas(), this), "GridConsulta", this);
  GridConsulta->DefinirColunas({{"ID", "Código", 8},
                                {"EAN", "Cód. Barras", 14},
                                {"REFERENCIA", "Referência", 12},
                                {"ID_GRADE", "Cód. Grade", 12},
                                {"nome", "Descrição", 50},
                                {"LOCALIZACAO", "Localização", 12},
                                {"valor_venda", "Preço", 10},
                                {"estoque", "Estoque", 8},
                                {"qtd_deposito", "Depósito", 8}});
  moldura.Layout->addWidget(GridConsulta, 1);
  // FichaProdutos is a static pointer that may be null; the second grid exists only if it was set
  // before this screen was created.
  if (db::TDataSet* ficha = core::TFormPesquisaPadrao::FichaProdutos) {
    auto* gridFicha = new core::TGridDados(new ui::TDataSetModel(ficha, this), "GridFicha", this);
    gridFicha->DefinirColunas({{"CAMPO", "Ficha", 30}, {"VALOR", "Informação", 50}});
    gridFicha->setMaximumHeight(140);
    moldura.Layout->addWidget(gridFicha);
  }

  connect(EditBarras, &QLineEdit::returnPressed, this, [this] { EditBarrasEnter(); });
  // textEdited reports the user's typing but not setText, so filling the editor from code does not
  // by itself start a search.
  connect(EditNome, &QLineEdit::textEdited, this, [this] { EditNomeChange(); });
  // Active is tested first because Enter can be pressed before a search has opened the query.
  connect(EditNome, &QLineEdit::returnPressed, this, [this] {
    if (FConfirma && sqlp().Active() && sqlp().RecordCount() == 1) accept();
  });
  connect(GridConsulta, &QTableView::doubleClicked, this, [this](const QModelIndex& indice) {
    // The cursor must be on the clicked row before Escolher accepts, since the caller reads the
    // current row.
    GridConsulta->Modelo()->MoveToRow(indice.row());
    Escolher();
  });
  for (QWidget* w : {static_cast<QWidget*>(EditBarras), static_cast<QWidget*>(EditNome),
                     static_cast<QWidget*>(GridConsulta)})
    w->installEventFilter(this);
}

TFormconsultapreco::~TFormconsultapreco() = default;

// An empty editor passes the focus on to the name search. As a picker, a code matching one row
// closes the screen, while a bar code whose product has two variants gives two rows and leaves it
// open for a choice.
void TFormconsultapreco::EditBarrasEnter() {
  const std::string texto = rtl::Trim(EditBarras->text().toStdString());
  if (texto.empty()) {
    EditNome->setFocus();
    return;
  }
  // Copied before each search because the caller sets vInativo after the constructor has run.
  consulta_.vInativo = vInativo;
  consulta_.PorCodigo(texto);
  EditBarras->selectAll();  // the next scan replaces it
  if (FConfirma && sqlp().RecordCount() == 1) accept();
}

// Does not accept a single match, as the user may still be typing; Enter in EditNome does that.
void TFormconsultapreco::EditNomeChange() {
  consulta_.vInativo = vInativo;
  consulta_.PorNome(EditNome->text().toStdString());
}

// Does nothing in a plain consultation, before the first search or on an empty list, so Accepted
// from here means there is a current row.
void TFormconsultapreco::Escolher() {
  if (FConfirma && sqlp().Active() && !sqlp().IsEmpty()) accept();
}

void TFormconsultapreco::FormKeyPress(QChar& Key) {
  // Enter belongs to the edits and the grid; Esc closes without a choice.
  if (Key == QChar(kEsc)) {
    // Key is a reference, so the caller sees the cleared character.
    Key = QChar();
    reject();
  }
}

// Returning true consumes the key, so the focused widget does not handle it as well; everything
// else goes on to the base class.
bool TFormconsultapreco::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress) {
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if ((objeto == EditBarras || objeto == EditNome) && tecla->key() == Qt::Key_Down) {
      GridConsulta->setFocus();
      return true;
    }
    // In a picker's grid a character (Enter too) chooses the current row.
    const bool caractere = !tecla->text().isEmpty() && tecla->text()[0] != QChar(kEsc);
    // caractere comes before text()[0] so that an empty text is not indexed. Arrow keys have no
    // text and still move through the rows, "A" or a space chooses, and Tab is neither printable
    // nor Enter, so it passes through.
    if (objeto == GridConsulta && FConfirma && caractere &&
        (tecla->text()[0].isPrint() || tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
      Escolher();
      return true;
    }
  }
  return TFormPadrao::eventFilter(objeto, evento);
}

}  // namespace registrations
