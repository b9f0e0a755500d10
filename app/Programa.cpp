#include "app/Programa.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <iostream>
#include <memory>
#include <string>

#include "app/MenuScreens.h"
#include "app/ModulosDoPrograma.h"
#include "core/screens/base/DialogosTela.h"
#include "core/Exec.h"
#include "core/screens/base/FormBackground.h"
#include "core/screens/base/FormMenu.h"
#include "core/dm.h"
#include "core/screens/FormColorService.h"
#include "core/screens/FormEscolha.h"
#include "core/screens/PasswordDlg2.h"
#include "finance/provider/GerenciaNet.h"
#include "invoicing/screens/FrmStatus.h"
#include "platform/db/IndicesDeTexto.h"
#include "platform/report/screens/ReportScreens.h"
#include "platform/ui/Application.h"
#include "platform/ui/Idioma.h"
#include "sales/ProdutoPedido.h"

namespace app {

namespace {

// Debug aid for display-less checks: writes a picture of the screen to the
// file every half second while the program runs.
void GrabScreenInto(const QString& file) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [file] {
    if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(file);
  });
  timer->start(500);
}

}  // namespace

int Executar(int argc, char** argv, const QString& screenshot) {
  ui::TApplication aplicacao(argc, argv);
  aplicacao.SetReporter([](const std::string& texto) { core::TExec::ShowMess(texto, "Erro", {"OK"}, core::MessError); });
  if (!ui::UsarPortuguesDoBrasil())
    std::cerr << "As traduções do Qt para o português não foram encontradas em " << ui::PastaTraducoesQt()
              << " (pacote qt6-translations-l10n): os diálogos do sistema ficam em inglês.\n";
  if (!screenshot.isEmpty()) GrabScreenInto(screenshot);
  // The screens that widget-free code asks through.
  report::InstallReportScreens();
  core::InstalarDialogos();

  auto modulo = std::make_unique<core::Tdm>();
  core::dm = modulo.get();
  // The payment provider's client, configured after the login.
  finance::TGerenciaNet provedorBoleto;
  modulo->SetProvedorBoleto(&provedorBoleto);
  modulo->DataModuleCreate();
  if (!modulo->FConfirma) return 0;

  // The modules of the run, in the start-up order. A start-up that stopped
  // has no database to open them on: the program ends with the loop.
  invoicing::TfrmStatus janelaStatus;
  std::unique_ptr<TModulosDoPrograma> modulos;
  if (!modulo->TerminationRequested()) {
    try {
      modulos = std::make_unique<TModulosDoPrograma>(*modulo, provedorBoleto, &janelaStatus);
    } catch (const std::exception& e) {
      core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
      modulo->RequestTermination();
    }
  }

  // While the program runs, the desk's search rows saved out of order are
  // numbered again and SQLite's full-text indexes merged in the background
  // as products are saved.
  std::unique_ptr<db::TCompactacaoContinua> compactacao;
  if (modulos && modulo->Conexao.Connected())
    compactacao = std::make_unique<db::TCompactacaoContinua>(
        modulo->Conexao.Params(), std::vector<db::TCompactacaoContinua::TTarefa>{sales::TProdutosPedido::TarefaDeOrdenar()});

  // The small dialogs that screens share, hidden between uses.
  core::TFormEscolha escolha;
  core::TFormColorService colorService(*modulo);
  core::TPasswordDlg2 senha;
  core::FormEscolha = &escolha;
  core::FormColorService = &colorService;
  core::PasswordDlg2 = &senha;

  // The main form; its first showing asks for the login.
  core::TFormMenu menu(*modulo, MenuServices(*modulo));
  core::TFormBackground fundoModal;
  if (modulo->TerminationRequested()) {
    QTimer::singleShot(0, &aplicacao, &QCoreApplication::quit);
    return aplicacao.exec();
  }
  menu.show();
  return aplicacao.exec();
}

}  // namespace app
