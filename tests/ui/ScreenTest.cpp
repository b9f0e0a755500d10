#include "tests/ui/ScreenTest.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFontMetrics>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <cstdlib>

#include "platform/ui/Application.h"
#include "platform/ui/Idioma.h"

namespace testing_ui {

namespace {
constexpr int kMensagemErro = 4;  // the error kind of the program's message box
}  // namespace

QApplication& App() {
  static int argc = 1;
  static char name[] = "trumo-tests";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Never destroyed: Qt's own globals may go first at exit. The screens run
  // in the program's own language and locale.
  static ui::TApplication* app = [] {
    auto* nova = new ui::TApplication(argc, argv);
    // What the program's message box would show goes to the test's recorder;
    // with none, an exception that reached the event loop fails the test.
    nova->SetReporter([](const std::string& texto) {
      if (const ui::MessageHandler& handler = ui::CurrentMessageHandler())
        handler(ui::MessageRequest{texto, "Erro", {"OK"}, kMensagemErro});
      else
        ADD_FAILURE() << texto;
    });
    ui::UsarPortuguesDoBrasil();
    return nova;
  }();
  return *app;
}

void DigitarData(QWidget* editor, const QString& texto) {
  auto* campo = qobject_cast<QLineEdit*>(editor);
  if (!campo) campo = editor->findChild<QLineEdit*>();
  ASSERT_NE(campo, nullptr) << "not a date editor";
  // A click lands only on a window that is on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
  editor->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor->window()));
  QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() - 3, campo->height() / 2));
  QTest::keyClicks(editor, texto);
  editor->clearFocus();
}

QString TextoVisivel(QLineEdit& caixa) {
  const int meio = caixa.height() / 2;
  const int inicio = caixa.cursorPositionAt(QPoint(0, meio));
  const int fim = caixa.cursorPositionAt(QPoint(caixa.width() - 1, meio));
  return caixa.displayText().mid(inicio, fim - inicio);
}

QString TextoVisivel(const QAbstractItemView& grade, const QModelIndex& celula) {
  // The item delegate's own margins (QCommonStyle): the focus frame's and one pixel.
  const int margem = grade.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grade) + 1;
  const QVariant fonte = celula.data(Qt::FontRole);
  const QFontMetrics metricas(fonte.isValid() ? fonte.value<QFont>() : grade.font());
  // A column partly scrolled out of the grid shows only the part inside it.
  const int largura = grade.visualRect(celula).intersected(grade.viewport()->rect()).width() - 2 * margem;
  return metricas.elidedText(celula.data(Qt::DisplayRole).toString(), grade.textElideMode(), largura);
}

bool MostrarPasta(QFileDialog& dialogo, const QString& pasta) {
  auto* arquivos = dialogo.findChild<QFileSystemModel*>();
  if (!arquivos) return false;
  const QString caminho = QDir(pasta).absolutePath();
  QSignalSpy carregadas(arquivos, &QFileSystemModel::directoryLoaded);
  dialogo.setDirectory(caminho);
  if (!dialogo.isVisible()) dialogo.show();
  const bool listada = QTest::qWaitFor([&] {
    for (const QList<QVariant>& carregada : carregadas)
      if (QDir(carregada.at(0).toString()).absolutePath() == caminho) return true;
    return false;
  });
  // What the list paints of each entry.
  const QModelIndex raiz = arquivos->index(caminho);
  for (int linha = 0; linha < arquivos->rowCount(raiz); ++linha) {
    (void)arquivos->index(linha, 0, raiz).data(Qt::DecorationRole);
    (void)arquivos->index(linha, 2, raiz).data(Qt::DisplayRole);
  }
  QTest::qWait(50);
  return listada;
}

ModalAnswerer::ModalAnswerer()
    : scope_([this](QDialog& dialog) -> std::optional<int> {
        ++count_;
        for (auto& answer : answers_)
          if (std::optional<int> result = answer(dialog)) return result;
        ADD_FAILURE() << "unexpected modal dialog " << dialog.metaObject()->className();
        return QDialog::Rejected;
      }) {}

void EsperaDentroDaMoldura(QWidget& tela, std::initializer_list<QWidget*> pecas, int margem) {
  for (QWidget* peca : pecas) {
    const QRect r(peca->mapTo(&tela, QPoint(0, 0)), peca->size());
    const std::string nome = peca->objectName().toStdString();
    EXPECT_GE(r.left(), margem) << nome << " touches the left edge";
    EXPECT_GE(tela.width() - 1 - r.right(), margem) << nome << " touches the right edge";
    EXPECT_GE(tela.height() - 1 - r.bottom(), margem) << nome << " touches the bottom edge";
  }
}

}  // namespace testing_ui
