#include "platform/ui/DialogoArquivo.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>

#include "platform/db/OpenFiles.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Seams.h"

namespace ui {

namespace {

constexpr const char* kDialogosDeArquivo = "DialogosDeArquivo";
constexpr const char* kGuardaDosDados = "GuardaDosDados";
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

// What the program lives on while it runs: a file of a database it has open
// (with its WAL, shared memory, journal and lock), the databases and settings
// of the data folder, and every folder that holds one of them. Renamed,
// moved or deleted, the program loses committed data or its settings.
bool Contem(const QString& pasta, const QString& caminho) {
  if (pasta.isEmpty() || caminho.isEmpty()) return false;
  return caminho == pasta || caminho.startsWith(pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/'));
}

bool DoPrograma(const QString& caminho) {
  if (caminho.isEmpty()) return false;
  const std::string arquivo = caminho.toStdString();
  if (db::IsOpenDatabaseFile(arquivo) || db::IsOpenDatabaseLock(arquivo)) return true;
  const QFileInfo info(caminho);
  if (info.isSymLink()) return false;  // the link goes, what it names stays
  const QString dados = QFileInfo(QString::fromStdString(rtl::DataFolder())).canonicalFilePath();
  if (info.isDir()) return Contem(info.canonicalFilePath(), dados) || db::HoldsOpenDatabase(arquivo);
  if (dados.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != dados) return false;
  return db::IsDataFileName(info.fileName().toStdString());
}

// The dialog's list, between it and its file-system model. Its dates in the
// program's locale: Qt's dialog writes them in the system's, which the
// program leaves alone (it would change the C library's too). And the
// program's own files (DoPrograma) are neither renamed (F2 and "Rename" edit
// a line through here), nor dragged onto a folder, nor moved by a drop.
class TListaDoDialogo : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == kColunaData)
      if (const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return QLocale().toString(arquivos->lastModified(mapToSource(index)), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    constexpr Qt::ItemFlags kMexe = Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    if ((f & kMexe) && DaLinha(index)) f &= ~kMexe;
    return f;
  }

  // Nor is another file renamed to one of their names (a stray "-journal"
  // beside a database would be taken for its own).
  bool setData(const QModelIndex& index, const QVariant& valor, int role) override {
    if (role == Qt::EditRole && index.isValid()) {
      if (DaLinha(index)) return false;
      const QString pasta = QFileInfo(index.data(QFileSystemModel::FilePathRole).toString()).absolutePath();
      if (DoPrograma(QDir(pasta).filePath(valor.toString()))) return false;
    }
    return QIdentityProxyModel::setData(index, valor, role);
  }

  bool canDropMimeData(const QMimeData* dados, Qt::DropAction acao, int linha, int coluna,
                       const QModelIndex& pai) const override {
    return !TrazDoPrograma(dados) && QIdentityProxyModel::canDropMimeData(dados, acao, linha, coluna, pai);
  }

  bool dropMimeData(const QMimeData* dados, Qt::DropAction acao, int linha, int coluna,
                    const QModelIndex& pai) override {
    return !TrazDoPrograma(dados) && QIdentityProxyModel::dropMimeData(dados, acao, linha, coluna, pai);
  }

  // Asked of every line as it is painted: each path is looked at once.
  bool Protegido(const QString& caminho) const {
    auto conhecido = conhecidos_.constFind(caminho);
    if (conhecido == conhecidos_.constEnd()) conhecido = conhecidos_.insert(caminho, DoPrograma(caminho));
    return *conhecido;
  }

private:
  bool DaLinha(const QModelIndex& index) const {
    return index.isValid() && Protegido(index.data(QFileSystemModel::FilePathRole).toString());
  }

  bool TrazDoPrograma(const QMimeData* dados) const {
    if (!dados) return false;
    for (const QUrl& url : dados->urls())
      if (url.isLocalFile() && Protegido(QDir::cleanPath(url.toLocalFile()))) return true;
    return false;
  }

  mutable QHash<QString, bool> conhecidos_;
};

// Delete (the Delete key, the context menu) acts on the lines chosen and goes
// straight to the file-system model, which deletes (a folder with all it
// holds) unless it is read-only: it is made so when the context menu is asked
// for or the key pressed over a choice that holds a file of the program's,
// and the context menu then offers neither "Rename" nor "Delete". A choice
// without any lets it write again; "New Folder" stays as the folder allows.
class TGuardaDosDados final : public QObject {
public:
  TGuardaDosDados(QFileDialog& dialogo, QFileSystemModel& arquivos)
      : QObject(&dialogo), dialogo_(dialogo), arquivos_(arquivos) {
    setObjectName(kGuardaDosDados);
    connect(&dialogo, &QFileDialog::directoryEntered, this, &TGuardaDosDados::Liberar);
  }

  // Follows the list's choice and its requests (a dialog given another
  // proxy model has a new choice).
  void Acompanhar() {
    for (QAbstractItemView* vista : dialogo_.findChildren<QAbstractItemView*>()) {
      if (vista->model() != dialogo_.proxyModel() && vista->model() != &arquivos_) continue;
      vista->installEventFilter(this);
      vista->viewport()->installEventFilter(this);
    }
    for (QShortcut* atalho : dialogo_.findChildren<QShortcut*>()) atalho->installEventFilter(this);
    auto* lista = dialogo_.findChild<QListView*>(QStringLiteral("listView"));
    QItemSelectionModel* escolha = lista ? lista->selectionModel() : nullptr;
    if (!escolha || escolha == escolha_) return;
    if (escolha_) disconnect(escolha_, nullptr, this, nullptr);
    escolha_ = escolha;
    connect(escolha, &QItemSelectionModel::selectionChanged, this, &TGuardaDosDados::Liberar);
    connect(escolha, &QItemSelectionModel::currentChanged, this, &TGuardaDosDados::Liberar);
  }

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::ContextMenu || tipo == QEvent::Shortcut ||
        ((tipo == QEvent::KeyPress || tipo == QEvent::ShortcutOverride) &&
         static_cast<QKeyEvent*>(evento)->matches(QKeySequence::Delete)))
      Conferir();
    return QObject::eventFilter(objeto, evento);
  }

private:
  bool EscolhaDoPrograma() const {
    if (!escolha_) return false;
    const auto* lista = dynamic_cast<const TListaDoDialogo*>(escolha_->model());
    QModelIndexList linhas = escolha_->selectedIndexes();
    linhas.append(escolha_->currentIndex());
    for (const QModelIndex& linha : linhas) {
      if (!linha.isValid()) continue;
      const QString caminho = linha.data(QFileSystemModel::FilePathRole).toString();
      if (lista ? lista->Protegido(caminho) : DoPrograma(caminho)) return true;
    }
    return false;
  }

  void Conferir() { SomenteLeitura(EscolhaDoPrograma()); }

  void Liberar() {
    if (arquivos_.isReadOnly() && !EscolhaDoPrograma()) SomenteLeitura(false);
    NovaPasta();
  }

  void SomenteLeitura(bool doPrograma) {
    const bool somenteLeitura = doPrograma || dialogo_.testOption(QFileDialog::ReadOnly);
    if (arquivos_.isReadOnly() != somenteLeitura) arquivos_.setReadOnly(somenteLeitura);
  }

  // "New Folder" only adds. The dialog sets it from the model as it enters
  // a folder; here it follows the folder alone, not a choice made read-only.
  void NovaPasta() {
    if (auto* novaPasta = dialogo_.findChild<QToolButton*>(QStringLiteral("newFolderButton")))
      novaPasta->setEnabled(!dialogo_.testOption(QFileDialog::ReadOnly) &&
                            QFileInfo(dialogo_.directory().absolutePath()).permission(QFile::WriteUser));
  }

  QFileDialog& dialogo_;
  QFileSystemModel& arquivos_;
  QPointer<QItemSelectionModel> escolha_;
};

// Before the dialog's model takes in the entries of a folder: it does so in
// this thread, on the events that follow the dialog's making or showing.
void PrepararDialogo(QFileDialog& d) {
  if (!d.testOption(QFileDialog::DontUseNativeDialog)) d.setOption(QFileDialog::DontUseNativeDialog);
  if (d.iconProvider() != &Icones()) d.setIconProvider(&Icones());
  if (!d.proxyModel()) d.setProxyModel(new TListaDoDialogo(&d));
  auto* guarda = d.findChild<TGuardaDosDados*>(kGuardaDosDados, Qt::FindDirectChildrenOnly);
  if (!guarda)
    if (auto* arquivos = d.findChild<QFileSystemModel*>()) guarda = new TGuardaDosDados(d, *arquivos);
  if (guarda) guarda->Acompanhar();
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
