#include "platform/ui/DialogoArquivo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>

#include "platform/db/OpenFiles.h"
#include "platform/ui/Seams.h"

namespace ui {

namespace {

constexpr const char* kDialogosDeArquivo = "DialogosDeArquivo";
constexpr int kColunaData = 3;  // of QFileSystemModel

// Icons and type texts from the name and the directory entry (stat), never
// from the file's contents.
class TIconesPeloNome final : public QFileIconProvider {
public:
  using QFileIconProvider::icon;

  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    const QMimeType tipo = TipoPeloNome(info);
    if (!tipo.isDefault()) {
      QIcon doTema = QIcon::fromTheme(tipo.iconName(), QIcon::fromTheme(tipo.genericIconName()));
      if (!doTema.isNull()) return doTema;
    }
    return icon(File);
  }

  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return QStringLiteral("Unidade");
    if (info.isDir()) return QStringLiteral("Pasta");
    const QMimeType tipo = TipoPeloNome(info);
    if (tipo.isDefault() || tipo.comment().isEmpty())
      return info.suffix().isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + info.suffix().toUpper();
    return tipo.comment();
  }

private:
  QMimeType TipoPeloNome(const QFileInfo& info) const {
    return tipos_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  }

  QMimeDatabase tipos_;
};

TIconesPeloNome& Icones() {
  static TIconesPeloNome icones;
  return icones;
}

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

// Before the dialog's model takes in the entries of a folder: it does so in
// this thread, on the events that follow the dialog's making or showing.
void PrepararDialogo(QFileDialog& d) {
  if (!d.testOption(QFileDialog::DontUseNativeDialog)) d.setOption(QFileDialog::DontUseNativeDialog);
  if (d.iconProvider() != &Icones()) d.setIconProvider(&Icones());
  if (!d.proxyModel()) d.setProxyModel(new TDatasNoIdioma(&d));
}

class TDialogosDeArquivo : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Show)
      if (auto* dialogo = qobject_cast<QFileDialog*>(objeto)) PrepararDialogo(*dialogo);
    return false;
  }
};

// A file of a database the program has open is never chosen: whatever the
// caller did with it next (read it as an XML, write a PDF over it) would
// open it behind SQLite's back.
std::optional<QString> ArquivoDeBase(const QStringList& escolhidos) {
  for (const QString& arquivo : escolhidos)
    if (db::IsOpenDatabaseFile(arquivo.toStdString())) return arquivo;
  return std::nullopt;
}

class TDialogoDoPrograma final : public QFileDialog {
public:
  using QFileDialog::QFileDialog;

  void accept() override {
    if (const auto arquivo = ArquivoDeBase(selectedFiles())) {
      QMessageBox aviso(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("O arquivo %1 é da base de dados em uso pelo programa e não pode ser "
                                       "escolhido aqui. Escolha outro arquivo.")
                            .arg(QFileInfo(*arquivo).fileName()),
                        QMessageBox::Ok, this);
      ShowModal(aviso);
      return;
    }
    QFileDialog::accept();
  }
};

void Configurar(QFileDialog& d, const TDialogoArquivo& o) {
  d.setObjectName(o.Nome);
  switch (o.Modo) {
    case TModoArquivo::Abrir:
      d.setAcceptMode(QFileDialog::AcceptOpen);
      d.setFileMode(QFileDialog::ExistingFile);
      break;
    case TModoArquivo::Salvar:
      d.setAcceptMode(QFileDialog::AcceptSave);
      d.setFileMode(QFileDialog::AnyFile);
      break;
    case TModoArquivo::Pasta:
      d.setAcceptMode(QFileDialog::AcceptOpen);
      d.setFileMode(QFileDialog::Directory);
      d.setOption(QFileDialog::ShowDirsOnly);
      break;
  }
  if (!o.Filtro.isEmpty()) d.setNameFilter(o.Filtro);
  if (!o.Sufixo.isEmpty()) d.setDefaultSuffix(o.Sufixo);
  if (!o.Pasta.isEmpty()) d.setDirectory(o.Pasta);
  if (!o.Arquivo.isEmpty()) d.selectFile(o.Arquivo);
}

}  // namespace

const QAbstractFileIconProvider& IconesPeloNome() { return Icones(); }

std::optional<std::string> EscolherNoDisco(QWidget* pai, const TDialogoArquivo& dialogo) {
  TDialogoDoPrograma d(pai, dialogo.Titulo);
  PrepararDialogo(d);
  Configurar(d, dialogo);
  if (ShowModal(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  if (ArquivoDeBase(d.selectedFiles())) return std::nullopt;
  return d.selectedFiles().front().toStdString();
}

void InstalarDialogosDeArquivo(QCoreApplication& app) {
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  if (app.findChild<TDialogosDeArquivo*>(kDialogosDeArquivo, Qt::FindDirectChildrenOnly)) return;
  auto* filtro = new TDialogosDeArquivo(&app);
  filtro->setObjectName(kDialogosDeArquivo);
  app.installEventFilter(filtro);
}

}  // namespace ui
