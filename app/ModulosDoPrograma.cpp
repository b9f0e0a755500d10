/*
 * Makes the run's data modules one after another and publishes each in a global pointer that the
 * screens read. Some modules hold references to earlier ones, as Notas does to Cadastros and
 * NfeDespesa to Despesas, so the order of creation is fixed and Soltar undoes it backwards.
 */
#include "app/ModulosDoPrograma.h"

#include "core/SegredosEmpresa.h"
#include "core/dm.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/expenses/screens/FormNFEDespesa.h"
#include "finance/provider/dmBoleto.h"
#include "finance/sms/dmSMS.h"
#include "fuel/DMLMC.h"
#include "fuel/dmPlanilha.h"
#include "invoicing/dmNFE.h"
#include "registrations/dmCadastros.h"
#include "sales/dmpedido.h"

namespace app {

TModulosDoPrograma::TModulosDoPrograma(core::Tdm& dm, core::IProvedorBoleto& provedorBoleto,
                                       invoicing::IJanelaStatus* janelaStatus) {
  try {
    // The fuel book's module comes right after the main one; it opens its
    // lists once the database is there.
    Livro = std::make_unique<fuel::TDMLMC>(dm);
    // Published before its own start-up runs, so code reached from DataModuleCreate already finds
    // the module through the global.
    fuel::DMLMC = Livro.get();
    Livro->DataModuleCreate();
    Cadastros = std::make_unique<registrations::TdmCadastros>(dm);
    registrations::dmCadastros = Cadastros.get();
    Cadastros->DataModuleCreate();
    // The invoice data module once the company profile is confirmed; its
    // settings come from the company record, whose secrets are encrypted
    // under the station's key.
    Notas = std::make_unique<invoicing::TdmNFE>(dm, *Cadastros);
    invoicing::dmNFE = Notas.get();
    // The status window and the decryption function must be in place before DataModuleCreate,
    // which loads the settings.
    Notas->JanelaStatus = janelaStatus;
    Notas->DecifrarSegredo = core::DecifrarSegredoEmpresa;
    Notas->DataModuleCreate();
    Boletos = std::make_unique<finance::TdmBoleto>(dm, provedorBoleto);
    finance::dmBoleto = Boletos.get();
    Pedidos = std::make_unique<sales::Tdmpedido>(dm);
    sales::dmpedido = Pedidos.get();
    Pedidos->DataModuleCreate();
    Despesas = std::make_unique<finance::Tdmdespesas>(dm);
    finance::dmdespesas = Despesas.get();
    Despesas->DataModuleCreate();
    Sms = std::make_unique<finance::TdmSMS>(dm);
    finance::dmSMS = Sms.get();
    NfeDespesa = std::make_unique<finance::TFormNFEDespesa>(dm, *Despesas);
    finance::FormNFEDespesa = NfeDespesa.get();
    Planilha = std::make_unique<fuel::Tdmplanilha>(dm);
    fuel::dmplanilha = Planilha.get();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws. Without this call the
    // members would still be freed, but the globals would go on pointing at them.
    Soltar();
    throw;
  }
}

TModulosDoPrograma::~TModulosDoPrograma() { Soltar(); }

// Each global is cleared before its module is destroyed, so nothing run during the destruction
// finds a dying object. Resetting an empty pointer does nothing, which lets this serve a half-made
// set too.
void TModulosDoPrograma::Soltar() {
  fuel::dmplanilha = nullptr;
  Planilha.reset();
  finance::FormNFEDespesa = nullptr;
  NfeDespesa.reset();
  finance::dmSMS = nullptr;
  Sms.reset();
  finance::dmdespesas = nullptr;
  Despesas.reset();
  sales::dmpedido = nullptr;
  Pedidos.reset();
  finance::dmBoleto = nullptr;
  Boletos.reset();
  invoicing::dmNFE = nullptr;
  Notas.reset();
  registrations::dmCadastros = nullptr;
  Cadastros.reset();
  fuel::DMLMC = nullptr;
  Livro.reset();
}

}  // namespace app
