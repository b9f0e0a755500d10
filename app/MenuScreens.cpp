#include "app/MenuScreens.h"

#include <QDialog>
#include <memory>

#include "cashier/FormFechamentoCaixa.h"
#include "core/FormParametros.h"
#include "core/dm.h"

core::TMenuServices MenuServices(core::Tdm& dm) {
  core::TMenuServices servicos;
  servicos.Telas["actParametros"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<core::TFormParametros>(dm, menu);
  };
  servicos.Telas["actCaixas"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<cashier::TFormFechamentoCaixa>(dm, menu);
  };
  return servicos;
}
