#include "app/Programa.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <iostream>
#include <memory>
#include <string>

#include "app/MenuScreens.h"
#include "core/screens/base/DialogosTela.h"
#include "core/Exec.h"
#include "core/screens/base/FormBackground.h"
#include "core/screens/base/FormMenu.h"
#include "core/SegredosEmpresa.h"
#include "core/dm.h"
#include "core/screens/FormColorService.h"
#include "core/screens/FormEscolha.h"
#include "core/screens/PasswordDlg2.h"
#include "finance/expenses/screens/FormNFEDespesa.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/provider/GerenciaNet.h"
#include "finance/provider/dmBoleto.h"
#include "finance/sms/dmSMS.h"
#include "fuel/DMLMC.h"
#include "fuel/dmPlanilha.h"
#include "invoicing/screens/FrmStatus.h"
#include "invoicing/dmNFE.h"
#include "platform/report/screens/ReportScreens.h"
#include "platform/ui/Application.h"
#include "platform/ui/Idioma.h"
#include "registrations/dmCadastros.h"
#include "sales/dmpedido.h"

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
  std::unique_ptr<registrations::TdmCadastros> cadastros;
  std::unique_ptr<fuel::TDMLMC> livro;
  std::unique_ptr<invoicing::TdmNFE> notas;
  invoicing::TfrmStatus janelaStatus;
  std::unique_ptr<finance::TdmBoleto> boletos;
  std::unique_ptr<sales::Tdmpedido> pedidos;
  std::unique_ptr<finance::Tdmdespesas> despesas;
  std::unique_ptr<finance::TdmSMS> sms;
  std::unique_ptr<finance::TFormNFEDespesa> nfeDespesa;
  std::unique_ptr<fuel::Tdmplanilha> planilha;
  if (!modulo->TerminationRequested()) {
    try {
      // The fuel book's module comes right after the main one; it opens its
      // lists once the database is there.
      livro = std::make_unique<fuel::TDMLMC>(*modulo);
      fuel::DMLMC = livro.get();
      livro->DataModuleCreate();
      cadastros = std::make_unique<registrations::TdmCadastros>(*modulo);
      registrations::dmCadastros = cadastros.get();
      cadastros->DataModuleCreate();
      // The invoice data module once the company profile is confirmed; its
      // settings come from the company record, whose secrets are encrypted
      // under the installation's key.
      notas = std::make_unique<invoicing::TdmNFE>(*modulo, *cadastros);
      invoicing::dmNFE = notas.get();
      notas->JanelaStatus = &janelaStatus;
      notas->DecifrarSegredo = core::DecifrarSegredoEmpresa;
      notas->DataModuleCreate();
      boletos = std::make_unique<finance::TdmBoleto>(*modulo, provedorBoleto);
      finance::dmBoleto = boletos.get();
      pedidos = std::make_unique<sales::Tdmpedido>(*modulo);
      sales::dmpedido = pedidos.get();
      pedidos->DataModuleCreate();
      despesas = std::make_unique<finance::Tdmdespesas>(*modulo);
      finance::dmdespesas = despesas.get();
      despesas->DataModuleCreate();
      sms = std::make_unique<finance::TdmSMS>(*modulo);
      finance::dmSMS = sms.get();
      nfeDespesa = std::make_unique<finance::TFormNFEDespesa>(*modulo, *despesas);
      finance::FormNFEDespesa = nfeDespesa.get();
      planilha = std::make_unique<fuel::Tdmplanilha>(*modulo);
      fuel::dmplanilha = planilha.get();
    } catch (const std::exception& e) {
      core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
      modulo->RequestTermination();
    }
  }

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
