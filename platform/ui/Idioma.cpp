/*
 * Makes Brazilian Portuguese the default locale and, once an application object exists, sets up
 * the file dialogs and loads Qt's own texts into it. The translator hangs on the application as a
 * named child, and that name is how a later call finds it already installed.
 */
#include "platform/ui/Idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/ui/DialogoArquivo.h"

namespace ui {

namespace {

constexpr const char* kTraducaoQt = "qtbase_pt_BR";

bool InstalarTraducao(QCoreApplication& app, const QLocale& idioma) {
  if (app.findChild<QTranslator*>(kTraducaoQt, Qt::FindDirectChildrenOnly)) return true;
  auto* traducao = new QTranslator(&app);
  traducao->setObjectName(kTraducaoQt);
  if (!traducao->load(idioma, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QString::fromStdString(PastaTraducoesQt()))) {
    // A failed load leaves no child behind, so a later call tries again instead of finding a
    // useless translator.
    delete traducao;
    return false;
  }
  QCoreApplication::installTranslator(traducao);
  return true;
}

}  // namespace

std::string PastaTraducoesQt() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString(); }

bool UsarPortuguesDoBrasil() {
  const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
  QLocale::setDefault(brasil);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // A second call (a test suite's next case) keeps what the first installed.
  InstalarDialogosDeArquivo(*app);
  return InstalarTraducao(*app, brasil);
}

}  // namespace ui
