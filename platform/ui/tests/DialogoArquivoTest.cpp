// The program's file dialogs list folders without reading the files in them.
// Qt's default icon provider opens every file it lists to guess its type, and
// the close() that follows drops every POSIX lock the process holds on that
// file: over the data folder (or the folder above it) SQLite's locks on the
// database went, and another process that opened the database then took it
// for its own, checkpointed and deleted the WAL still being written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"
#include "tests/TestSupport.h"
#include "tests/db/OutroProcessoSqlite.h"
#include "tests/ui/ScreenTest.h"

namespace {

using db::fixture::ArquivosSqlite;
using db::fixture::BloqueiosPosix;
using db::fixture::ConsultaDeOutroProcesso;
using db::fixture::Inode;
using ui::Q;

class DialogoArquivoTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
    std::filesystem::create_directories(Dados());
    testing_support::WriteFile(Dados() + "/relatorio.pdf", "%PDF-1.4\n");
    testing_support::WriteFile(Dados() + "/LEIAME", "texto\n");
    db::ConnectionParams params;
    params.Database = Banco();
    conexao_ = std::make_unique<db::TConnection>(params);
    conexao_->Open();
    conexao_->ExecSQL("CREATE TABLE NOTAS (ID INTEGER PRIMARY KEY, TEXTO VARCHAR(20))");
    conexao_->ExecSQL("INSERT INTO NOTAS (TEXTO) VALUES ('antes')");
  }

  std::string Dados() const { return pasta_.File("dados"); }
  std::string Banco() const { return Dados() + "/trumo.db"; }
  int Bloqueios() const { return BloqueiosPosix(ArquivosSqlite(Banco())); }

  testing_support::TempDir pasta_;
  std::unique_ptr<db::TConnection> conexao_;
};

TEST_F(DialogoArquivoTest, ListingTheDataFolderOrTheOneAboveKeepsTheDatabaseLocks) {
  const int antes = Bloqueios();
  ASSERT_GT(antes, 0) << "SQLite holds no lock: nothing to guard";
  ui::TDialogoArquivo abrir, filtrado, salvar, pasta;
  abrir.Titulo = QStringLiteral("Abrir");
  filtrado.Filtro = QStringLiteral("PDF (*.pdf)");
  salvar.Modo = ui::TModoArquivo::Salvar;
  salvar.Sufixo = QStringLiteral("txt");
  salvar.Arquivo = QStringLiteral("a.txt");
  pasta.Modo = ui::TModoArquivo::Pasta;
  struct TCaso {
    const char* Nome;
    ui::TDialogoArquivo Dialogo;
  };
  const TCaso casos[] = {{"abrir", abrir}, {"abrir com filtro", filtrado}, {"salvar", salvar}, {"pasta", pasta}};
  for (const TCaso& caso : casos) {
    int mostrados = 0;
    ui::ScopedModalHandler respostas([&](QDialog& dialogo) -> std::optional<int> {
      auto* arquivos = qobject_cast<QFileDialog*>(&dialogo);
      if (!arquivos) return QDialog::Rejected;
      EXPECT_EQ(arquivos->iconProvider(), &ui::IconesPeloNome()) << caso.Nome;
      EXPECT_TRUE(arquivos->testOption(QFileDialog::DontUseNativeDialog)) << caso.Nome;
      for (const std::string& pasta : {Dados(), pasta_.Path().string()}) {
        EXPECT_TRUE(testing_ui::MostrarPasta(*arquivos, Q(pasta))) << caso.Nome << " " << pasta;
        const int listando = Bloqueios();
        std::cout << "[bloqueios] " << caso.Nome << " em " << pasta << ": antes " << antes << ", listando "
                  << listando << "\n";
        EXPECT_EQ(listando, antes) << caso.Nome << " over " << pasta;
      }
      ++mostrados;
      return QDialog::Rejected;
    });
    EXPECT_EQ(ui::EscolherNoDisco(nullptr, caso.Dialogo), std::nullopt) << caso.Nome;
    EXPECT_EQ(mostrados, 1) << caso.Nome;
    EXPECT_EQ(Bloqueios(), antes) << caso.Nome << ", once closed";
  }

  // Another process opens the database, reads and checkpoints: the program's
  // WAL stays, and what the program writes next is what others read.
  const ino_t wal = Inode(Banco() + "-wal");
  ASSERT_NE(wal, 0u);
  EXPECT_EQ(ConsultaDeOutroProcesso(Banco(), "SELECT COUNT(*) FROM NOTAS"), "1");
  EXPECT_EQ(Inode(Banco() + "-wal"), wal) << "the live WAL was deleted";
  conexao_->ExecSQL("INSERT INTO NOTAS (TEXTO) VALUES ('depois')");
  EXPECT_EQ(ConsultaDeOutroProcesso(Banco(), "SELECT COUNT(*) FROM NOTAS WHERE TEXTO = 'depois'"), "1");
  conexao_.reset();
  db::ConnectionParams params;
  params.Database = Banco();
  db::TConnection reaberta(params);
  reaberta.Open();
  EXPECT_EQ(reaberta.ExecScalar("SELECT COUNT(*) FROM NOTAS").AsInteger(), 2);
}

// A database file is never handed to the caller, who would open it (an XML
// read, a PDF written over it): the dialog says why and stays open.
TEST_F(DialogoArquivoTest, TheDatabaseFilesCannotBeChosen) {
  const int antes = Bloqueios();
  for (const std::string& arquivo : ArquivosSqlite(Banco())) {
    for (ui::TModoArquivo modo : {ui::TModoArquivo::Abrir, ui::TModoArquivo::Salvar}) {
      std::vector<QString> avisos;
      bool aberto = false;
      ui::ScopedModalHandler respostas([&](QDialog& dialogo) -> std::optional<int> {
        if (auto* aviso = qobject_cast<QMessageBox*>(&dialogo)) {
          avisos.push_back(aviso->text());
          return QMessageBox::Ok;
        }
        auto* arquivos = qobject_cast<QFileDialog*>(&dialogo);
        if (!arquivos) return QDialog::Rejected;
        arquivos->setDirectory(Q(Dados()));
        arquivos->selectFile(Q(arquivo));
        arquivos->show();
        static_cast<QDialog*>(arquivos)->accept();  // as "Abrir" or "Salvar" does
        aberto = arquivos->isVisible();
        return arquivos->result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
      });
      ui::TDialogoArquivo dialogo;
      dialogo.Modo = modo;
      EXPECT_EQ(ui::EscolherNoDisco(nullptr, dialogo), std::nullopt) << arquivo;
      EXPECT_TRUE(aberto) << arquivo;
      ASSERT_EQ(avisos.size(), 1u) << arquivo;
      EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("O arquivo ") + QFileInfo(Q(arquivo)).fileName() +
                                       QStringLiteral(" é da base de dados em uso pelo programa")))
          << avisos[0].toStdString();
    }
    // Answered without the dialog's own button, it is still refused.
    ui::ScopedModalHandler escolhe([&](QDialog& dialogo) -> std::optional<int> {
      if (auto* arquivos = qobject_cast<QFileDialog*>(&dialogo)) arquivos->selectFile(Q(arquivo));
      return QDialog::Accepted;
    });
    EXPECT_EQ(ui::EscolherNoDisco(nullptr, {}), std::nullopt) << arquivo;
  }
  // Any other file of the data folder is chosen as usual.
  ui::ScopedModalHandler escolhe([&](QDialog& dialogo) -> std::optional<int> {
    if (auto* arquivos = qobject_cast<QFileDialog*>(&dialogo)) arquivos->selectFile(Q(Dados() + "/relatorio.pdf"));
    return QDialog::Accepted;
  });
  EXPECT_EQ(ui::EscolherNoDisco(nullptr, {}), Dados() + "/relatorio.pdf");
  EXPECT_EQ(Bloqueios(), antes);
}

// The data folder of the test's program (TRUMO_HOME) while it lives.
class TPastaDeDados {
public:
  explicit TPastaDeDados(const std::string& pasta) {
    if (const char* antes = std::getenv("TRUMO_HOME")) antes_ = antes;
    ::setenv("TRUMO_HOME", pasta.c_str(), 1);
  }
  ~TPastaDeDados() {
    if (antes_) ::setenv("TRUMO_HOME", antes_->c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
  }

private:
  std::optional<std::string> antes_;
};

// Answers the dialog's own questions ("Are you sure you want to delete...?",
// shown by Qt outside the modal seam) with Yes, and keeps their texts.
class TRespondeSim {
public:
  TRespondeSim() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Textos.push_back(caixa->text());
        caixa->button(QMessageBox::Yes) ? caixa->button(QMessageBox::Yes)->click() : caixa->reject();
      }
    });
    timer_.start();
  }
  std::vector<QString> Textos;

private:
  QTimer timer_;
};

// The list's line of a file or folder, the folder shown.
QModelIndex Linha(QAbstractItemView& lista, const QString& nome) {
  QModelIndex achada;
  (void)QTest::qWaitFor([&] {
    for (int i = 0; i < lista.model()->rowCount(lista.rootIndex()); ++i) {
      const QModelIndex linha = lista.model()->index(i, 0, lista.rootIndex());
      if (linha.data().toString() == nome) achada = linha;
    }
    return achada.isValid();
  });
  return achada;
}

// The editor of a name in the dialog's list (or its detail view), while one
// is open.
QLineEdit* Editor(QFileDialog& dialogo) {
  QLineEdit* aberto = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QLineEdit* editor : dialogo.findChildren<QLineEdit*>())
          if (editor->isVisible() && editor->parent() != &dialogo) aberto = editor;
        return aberto != nullptr;
      },
      200);
  return aberto;
}

struct TMenu {
  bool Renomear = false, Apagar = false;
};

// A right click on the line, as the mouse does it: the press chooses the
// line, the window system then asks for the context menu. What the menu
// offers; it is closed again.
TMenu CliqueDireito(QAbstractItemView& lista, const QModelIndex& linha) {
  const QPoint ponto = lista.visualRect(linha).center();
  QTest::mousePress(lista.viewport(), Qt::RightButton, {}, ponto);
  QTest::mouseRelease(lista.viewport(), Qt::RightButton, {}, ponto);
  TMenu oferecido;
  bool visto = false;
  // The dialog runs its menu in a loop of its own: read there, then closed.
  QTimer leitor;
  leitor.setInterval(10);
  QObject::connect(&leitor, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* acao : menu->actions()) {
      if (acao->objectName() == QStringLiteral("qt_rename_action")) oferecido.Renomear = acao->isEnabled();
      if (acao->objectName() == QStringLiteral("qt_delete_action")) oferecido.Apagar = acao->isEnabled();
    }
    visto = true;
    menu->close();
  });
  leitor.start();
  QContextMenuEvent pedido(QContextMenuEvent::Mouse, ponto, lista.viewport()->mapToGlobal(ponto));
  QApplication::sendEvent(lista.viewport(), &pedido);
  EXPECT_TRUE(QTest::qWaitFor([&] { return visto; })) << "no context menu";
  // The dialog's keys work again once its window is back from the menu (the
  // window system gives it back; the offscreen one is asked to).
  lista.window()->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(lista.window()));
  return oferecido;
}

// The list of the dialog renames (F2, the context menu), deletes (the Delete
// key, the context menu) and moves (a drag) what is chosen in it: never a
// file the program lives on while it runs (a lost WAL loses what was
// committed, a renamed data folder leaves the program on a new, empty one).
// Every other file is renamed and deleted as before, and "New Folder" works.
TEST_F(DialogoArquivoTest, TheListNeitherRenamesNorDeletesTheProgramsFiles) {
  const TPastaDeDados dados(Dados());
  testing_support::WriteFile(Dados() + "/Instalacao.ini", "[INSTALACAO]\n");
  testing_support::WriteFile(Dados() + "/alias.db", "perfis");
  testing_support::WriteFile(Banco() + ".travas", "");
  std::filesystem::create_directories(Dados() + "/XML");
  const int antes = Bloqueios();
  const ino_t wal = Inode(Banco() + "-wal");
  ASSERT_NE(wal, 0u);
  struct TCaso {
    std::string Pasta;
    const char* Nome;
  };
  const TCaso doPrograma[] = {{Dados(), "trumo.db"},         {Dados(), "trumo.db-wal"},
                              {Dados(), "trumo.db-shm"},     {Dados(), "trumo.db.travas"},
                              {Dados(), "Instalacao.ini"},   {Dados(), "alias.db"},
                              {pasta_.Path().string(), "dados"}};
  TRespondeSim respostas;
  int mostrados = 0;
  ui::ScopedModalHandler dialogo([&](QDialog& d) -> std::optional<int> {
    auto* arquivos = qobject_cast<QFileDialog*>(&d);
    if (!arquivos) return QDialog::Rejected;
    ++mostrados;
    EXPECT_TRUE(testing_ui::MostrarPasta(*arquivos, Q(Dados())));
    arquivos->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(arquivos));
    // In either of the list's views (the dialog keeps the one last used).
    for (const auto modo : {QFileDialog::Detail, QFileDialog::List}) {
      arquivos->setViewMode(modo);
      auto* vista = modo == QFileDialog::List
                        ? static_cast<QAbstractItemView*>(arquivos->findChild<QListView*>(QStringLiteral("listView")))
                        : arquivos->findChild<QTreeView*>(QStringLiteral("treeView"));
      if (!vista) {
        ADD_FAILURE() << "no list";
        return QDialog::Rejected;
      }
      for (const TCaso& caso : doPrograma) {
        SCOPED_TRACE(std::string(caso.Nome) + (modo == QFileDialog::List ? " (lista)" : " (detalhes)"));
        if (arquivos->directory().absolutePath() != Q(caso.Pasta)) {
          EXPECT_TRUE(testing_ui::MostrarPasta(*arquivos, Q(caso.Pasta)));
        }
        const QModelIndex linha = Linha(*vista, QString::fromUtf8(caso.Nome));
        if (!linha.isValid()) {
          ADD_FAILURE() << "not listed";
          continue;
        }
        const TMenu menu = CliqueDireito(*vista, linha);
        EXPECT_FALSE(menu.Renomear);
        EXPECT_FALSE(menu.Apagar);
        vista->setFocus();
        QTest::keyClick(vista, Qt::Key_Delete);
        QTest::keyClick(vista, Qt::Key_F2);
        if (QLineEdit* nome = Editor(*arquivos)) {
          ADD_FAILURE() << "renaming";
          nome->selectAll();
          QTest::keyClicks(nome, QStringLiteral("outro"));
          QTest::keyClick(nome, Qt::Key_Return);
          QTest::qWait(20);
        }
        EXPECT_TRUE(std::filesystem::exists(caso.Pasta + "/" + caso.Nome));
        EXPECT_FALSE(std::filesystem::exists(caso.Pasta + "/outro"));
      }
    }
    auto* lista = arquivos->findChild<QListView*>(QStringLiteral("listView"));
    EXPECT_TRUE(respostas.Textos.empty()) << respostas.Textos.front().toStdString();

    // Dropped onto a folder of the list (from the list itself or from a file
    // manager), the WAL is not moved there.
    if (arquivos->directory().absolutePath() != Q(Dados())) {
      EXPECT_TRUE(testing_ui::MostrarPasta(*arquivos, Q(Dados())));
    }
    const QModelIndex xml = Linha(*lista, QStringLiteral("XML"));
    QMimeData arrastado;
    arrastado.setUrls({QUrl::fromLocalFile(Q(Banco() + "-wal"))});
    EXPECT_FALSE(lista->model()->canDropMimeData(&arrastado, Qt::MoveAction, -1, -1, xml));
    EXPECT_FALSE(lista->model()->dropMimeData(&arrastado, Qt::MoveAction, -1, -1, xml));
    EXPECT_FALSE(lista->model()->flags(Linha(*lista, QStringLiteral("trumo.db-wal"))) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(std::filesystem::exists(Banco() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(Dados() + "/XML/trumo.db-wal"));

    // Nor is another file renamed to one of their names.
    {
      const QModelIndex leiame = Linha(*lista, QStringLiteral("LEIAME"));
      EXPECT_FALSE(lista->model()->setData(leiame, QStringLiteral("trumo.db-journal")));
      EXPECT_FALSE(lista->model()->setData(leiame, QStringLiteral("params.ini")));
      EXPECT_FALSE(std::filesystem::exists(Banco() + "-journal"));
      EXPECT_FALSE(std::filesystem::exists(Dados() + "/params.ini"));
    }

    // Any other file: renamed and deleted as the user asks.
    if (arquivos->directory().absolutePath() != Q(Dados())) {
      EXPECT_TRUE(testing_ui::MostrarPasta(*arquivos, Q(Dados())));
    }
    QModelIndex outro = Linha(*lista, QStringLiteral("LEIAME"));
    EXPECT_TRUE(CliqueDireito(*lista, outro).Renomear);
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_F2);
    EXPECT_NE(Editor(*arquivos), nullptr);
    if (QLineEdit* nome = Editor(*arquivos)) {
      nome->selectAll();
      QTest::keyClicks(nome, QStringLiteral("LEIA-ME.txt"));
      QTest::keyClick(nome, Qt::Key_Return);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Dados() + "/LEIA-ME.txt"); }));
    outro = Linha(*lista, QStringLiteral("relatorio.pdf"));
    EXPECT_TRUE(CliqueDireito(*lista, outro).Apagar);
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Delete);
    EXPECT_FALSE(std::filesystem::exists(Dados() + "/relatorio.pdf"));
    EXPECT_EQ(respostas.Textos.size(), 1u);
    arquivos->activateWindow();  // back from the question
    EXPECT_TRUE(QTest::qWaitForWindowActive(arquivos));
    // A new folder, named as it is made.
    auto* novaPasta = arquivos->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
    EXPECT_TRUE(novaPasta && novaPasta->isEnabled()) << (novaPasta ? "disabled" : "no New Folder");
    if (novaPasta) QTest::mouseClick(novaPasta, Qt::LeftButton);
    EXPECT_NE(Editor(*arquivos), nullptr);
    if (QLineEdit* nome = Editor(*arquivos)) {
      nome->selectAll();
      QTest::keyClicks(nome, QStringLiteral("Exportados"));
      QTest::keyClick(nome, Qt::Key_Return);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::is_directory(Dados() + "/Exportados"); }));
    return QDialog::Rejected;
  });
  ui::TDialogoArquivo salvar;
  salvar.Modo = ui::TModoArquivo::Salvar;
  EXPECT_EQ(ui::EscolherNoDisco(nullptr, salvar), std::nullopt);
  EXPECT_EQ(mostrados, 1);

  // The program's database goes on for it and for another process.
  EXPECT_EQ(Bloqueios(), antes);
  EXPECT_EQ(Inode(Banco() + "-wal"), wal);
  EXPECT_EQ(ConsultaDeOutroProcesso(Banco(), "SELECT COUNT(*) FROM NOTAS"), "1");
  EXPECT_EQ(Inode(Banco() + "-wal"), wal) << "the live WAL was deleted";
  conexao_->ExecSQL("INSERT INTO NOTAS (TEXTO) VALUES ('depois')");
  EXPECT_EQ(ConsultaDeOutroProcesso(Banco(), "SELECT COUNT(*) FROM NOTAS WHERE TEXTO = 'depois'"), "1");
}

// Qt's own dialog, which Qt opens by itself too (the print dialog's "print to
// file" button): it gets the same provider when it is shown.
TEST_F(DialogoArquivoTest, QtsOwnFileDialogsGetTheSameProvider) {
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
  const int antes = Bloqueios();
  QFileDialog dialogo;
  EXPECT_TRUE(testing_ui::MostrarPasta(dialogo, Q(Dados())));
  EXPECT_EQ(dialogo.iconProvider(), &ui::IconesPeloNome());
  EXPECT_EQ(Bloqueios(), antes);
}

// The type column in the program's words, and the dates in its locale, not
// in the system's ("16 Dec 2026").
TEST_F(DialogoArquivoTest, TheListSpeaksPortuguese) {
  std::filesystem::create_directories(Dados() + "/XML");
  QFileDialog dialogo(nullptr, QString(), Q(Dados()));
  dialogo.setViewMode(QFileDialog::Detail);
  ASSERT_TRUE(testing_ui::MostrarPasta(dialogo, Q(Dados())));
  auto* lista = dialogo.findChild<QTreeView*>("treeView");
  ASSERT_NE(lista, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lista->model()->rowCount(lista->rootIndex()) >= 5; }));
  std::map<QString, QModelIndex> linhas;
  for (int i = 0; i < lista->model()->rowCount(lista->rootIndex()); ++i) {
    const QModelIndex nome = lista->model()->index(i, 0, lista->rootIndex());
    linhas[nome.data().toString()] = nome;
  }
  const auto coluna = [&](const char* arquivo, int coluna) {
    EXPECT_TRUE(linhas.count(QString::fromUtf8(arquivo))) << arquivo;
    return linhas[QString::fromUtf8(arquivo)].siblingAtColumn(coluna).data().toString();
  };
  EXPECT_EQ(coluna("XML", 2), QStringLiteral("Pasta"));
  EXPECT_EQ(coluna("LEIAME", 2), QStringLiteral("Arquivo"));
  EXPECT_EQ(coluna("trumo.db-shm", 2), QStringLiteral("Arquivo DB-SHM"));
  EXPECT_FALSE(coluna("relatorio.pdf", 2).isEmpty());
  const QDateTime alterado = QFileInfo(Q(Dados() + "/relatorio.pdf")).lastModified();
  EXPECT_EQ(coluna("relatorio.pdf", 3), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(alterado, QLocale::ShortFormat));
}

}  // namespace
