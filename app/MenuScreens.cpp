#include "app/MenuScreens.h"

#include <QDialog>
#include <memory>

#include "core/FormParametros.h"
#include "core/dm.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadClassFiscalNew.h"

namespace {

// A screen that works on the master-data module.
template <class TTela>
core::TCriarTela Cadastro(core::Tdm& dm) {
  return [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<TTela>(dm, *registrations::dmCadastros, menu);
  };
}

}  // namespace

core::TMenuServices MenuServices(core::Tdm& dm) {
  core::TMenuServices servicos;
  servicos.Telas["actParametros"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<core::TFormParametros>(dm, menu);
  };
  servicos.Telas["actClassificacaoFiscal"] = Cadastro<registrations::TFormCadClassFiscalNew>(dm);
  return servicos;
}
