#pragma once
// Every file dialog of the program is made here.
//
// It is Qt's own dialog (never the desktop's, which lists files its own way)
// with an icon provider that gives icons and types from the file's name
// alone. Qt's default provider opens and reads the first bytes of every file
// it lists to guess its type, and a close() on any descriptor of a file drops
// every POSIX lock the process holds on it: a dialog listing the data folder
// (or the folder above it) would drop SQLite's locks on the database, and the
// next process to open it would believe it is alone, checkpoint and delete
// the live WAL. Shown through the modal seam, so tests answer it.
//
// The file dialogs Qt opens by itself (the print dialog's "print to file"
// button) get the same provider when they are shown, and Qt's own dialogs
// stay in use program-wide (InstalarDialogosDeArquivo).

#include <QString>
#include <optional>
#include <string>

class QAbstractFileIconProvider;
class QCoreApplication;
class QWidget;

namespace ui {

enum class TModoArquivo {
  Abrir,   // an existing file
  Salvar,  // a file to write, existing or new
  Pasta,   // an existing folder
};

struct TDialogoArquivo {
  TModoArquivo Modo = TModoArquivo::Abrir;
  QString Titulo{};
  QString Filtro{};   // Qt's name filters, ";;" between them: "PDF (*.pdf)"; empty: every file
  QString Sufixo{};   // added to a name typed without one
  QString Pasta{};    // where it opens; empty: where the last one was left
  QString Arquivo{};  // the name proposed
  QString Nome{};     // the dialog's object name
};

// Shows the dialog; the path chosen, nothing when it was cancelled. A file of
// a database the program has open is refused (db::IsOpenDatabaseFile): the
// dialog says so and stays open. Its list renames, deletes and moves files
// as Qt's dialog does, but none the program lives on while it runs: the
// files and locks of its open databases, the databases and settings files of
// the data folder, and the folders that hold any of them.
std::optional<std::string> EscolherNoDisco(QWidget* pai, const TDialogoArquivo& dialogo);

// The provider every dialog of the program uses (the tests check it).
const QAbstractFileIconProvider& IconesPeloNome();

// Qt's own file dialogs program-wide, each one with the provider and with
// its list's dates in the program's locale when it is shown. Set up once by
// ui::UsarPortuguesDoBrasil; a second call keeps what the first installed.
void InstalarDialogosDeArquivo(QCoreApplication& app);

}  // namespace ui
