// The program's file dialogs list folders without reading the files in them.
// Qt's default icon provider opens every file it lists to guess its type, and
// the close() that follows drops every POSIX lock the process holds on that
// file: over the data folder (or the folder above it) SQLite's locks on the
// database went, and another process that opened the database then took it
// for its own, checkpointed and deleted the WAL still being written.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>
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
