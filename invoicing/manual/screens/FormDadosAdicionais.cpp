/*
 * Edits one long text column of a dataset row in a plain text box, for either the note or one of
 * its items. FormShow turns the stored CR LF text into box lines, and btnGravarClick turns it back
 * and posts it to the row. The row must be current before the dialog is shown and must stay so
 * until it closes, because the dialog holds a reference to the dataset and looks the column up by
 * name each time.
 */
#include "invoicing/manual/screens/FormDadosAdicionais.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/screens/base/MolduraTela.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Strings.h"

namespace invoicing::manual {

namespace {
constexpr int kMaximoDigitado = 500;
}

TFormDadosAdicionais::TFormDadosAdicionais(core::Tdm& dm, db::TDataSet& nota, QWidget* parent)
    : TFormDadosAdicionais(dm, nota, "CINFADCPL", "FormDadosAdicionais", "Dados Adicionais NF-e", parent) {}

TFormDadosAdicionais::TFormDadosAdicionais(core::Tdm& dm, db::TDataSet& linha, const char* coluna, const char* nome,
                                           const char* titulo, QWidget* parent)
    : TFormPadrao(dm, parent), linha_(linha), coluna_(coluna) {
  const core::TMoldura moldura = core::MontarMoldura(*this, nome, {640, 360}, [this] { reject(); }, "SpeedButton1");
  QVBoxLayout* interior = core::CorpoDaMoldura(moldura);
  setWindowTitle(QString::fromUtf8(titulo));
  LabelTitulo = moldura.Titulo;
  LabelTitulo->setObjectName("LabelTitulo");
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  interior->addWidget(Memo1, 1);
  // Typing stops at the limit; a longer stored text is shown whole.
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    // FormShow also triggers this signal, and the focus test tells that apart from typing. A
    // stored text of 620 characters is therefore shown whole, but the first typed change cuts it
    // to 500.
    if (!Memo1->hasFocus()) return;
    const QString texto = Memo1->toPlainText();
    if (texto.size() <= kMaximoDigitado) return;
    // Setting the text would emit textChanged again from inside this handler. It also puts the
    // cursor at the start, hence the move to the end.
    const QSignalBlocker bloqueio(Memo1);
    Memo1->setPlainText(texto.left(kMaximoDigitado));
    Memo1->moveCursor(QTextCursor::End);
  });
  auto* botoes = new QHBoxLayout();
  btnGravar = cashier::NovoBotao(this, "Gravar", "btnGravar");
  btnFechar = cashier::NovoBotao(this, "Fechar", "btnFechar");
  botoes->addWidget(btnGravar);
  botoes->addWidget(btnFechar);
  interior->addLayout(botoes);
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
}

void TFormDadosAdicionais::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  const db::TField& f = linha_.FieldByName(coluna_);
  QString texto = QString::fromStdString(f.IsNull() ? std::string() : f.AsString());
  texto.replace("\r\n", "\n");
  // Removes just the one line end that saving adds: "a" is stored as "a\r\n" and comes back as
  // "a". Blank lines the user typed at the end survive.
  if (texto.endsWith('\n')) texto.chop(1);
  Memo1->setPlainText(texto);
}

void TFormDadosAdicionais::btnGravarClick() {
  std::string texto;
  const QString memo = Memo1->toPlainText();
  // Splitting an empty text would still give one line and store a lone CR LF, so an empty box
  // stores an empty string.
  if (!memo.isEmpty())
    for (const QString& linha : memo.split('\n')) texto += linha.toStdString() + "\r\n";
  // A row already being edited or inserted keeps its state and its pending changes.
  if (linha_.State() == db::TDataSetState::Browse) linha_.Edit();
  linha_.FieldByName(coluna_).SetAsString(texto);
  linha_.Post();
  accept();
}

void TFormDadosAdicionais::btnFecharClick() {
  // Clears the widget alone; the dataset keeps its text.
  Memo1->clear();
  reject();
}

TFormDadosAdicionaisProduto::TFormDadosAdicionaisProduto(core::Tdm& dm, db::TDataSet& item, QWidget* parent)
    : TFormDadosAdicionais(dm, item, "CINFADPROD", "FormDadosAdicionaisProduto", "Dados Adicionais do Produto",
                           parent) {}

}  // namespace invoicing::manual
