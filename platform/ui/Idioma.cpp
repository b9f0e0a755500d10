#include "platform/ui/Idioma.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace {

constexpr const char* kTraducaoQt = "qtbase_pt_BR";
constexpr const char* kDialogosDeArquivo = "DatasDosDialogosDeArquivo";
constexpr int kColunaData = 3;  // of QFileSystemModel

// Qt's file dialog writes modification dates in the system's locale, which
// the program leaves alone (it would change the C library's too): its list
// shows them in the program's own.
class TDatasNoIdioma : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == kColunaData)
      if (const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return QLocale().toString(arquivos->lastModified(mapToSource(index)), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
  }
};

class TDialogosDeArquivo : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Show)
      if (auto* dialogo = qobject_cast<QFileDialog*>(objeto); dialogo && !dialogo->proxyModel())
        dialogo->setProxyModel(new TDatasNoIdioma(dialogo));
    return false;
  }
};

bool InstalarTraducao(QCoreApplication& app, const QLocale& idioma) {
  if (app.findChild<QTranslator*>(kTraducaoQt, Qt::FindDirectChildrenOnly)) return true;
  auto* traducao = new QTranslator(&app);
  traducao->setObjectName(kTraducaoQt);
  if (!traducao->load(idioma, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QString::fromStdString(PastaTraducoesQt()))) {
    delete traducao;
    return false;
  }
  QCoreApplication::installTranslator(traducao);
  return true;
}

void InstalarDatasDosDialogos(QCoreApplication& app) {
  if (app.findChild<TDialogosDeArquivo*>(kDialogosDeArquivo, Qt::FindDirectChildrenOnly)) return;
  auto* filtro = new TDialogosDeArquivo(&app);
  filtro->setObjectName(kDialogosDeArquivo);
  app.installEventFilter(filtro);
}

}  // namespace

std::string PastaTraducoesQt() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString(); }

bool UsarPortuguesDoBrasil() {
  const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
  QLocale::setDefault(brasil);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // A second call (a test suite's next case) keeps what the first installed.
  InstalarDatasDosDialogos(*app);
  return InstalarTraducao(*app, brasil);
}

}  // namespace ui
