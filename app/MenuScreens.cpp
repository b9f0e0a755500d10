#include "app/MenuScreens.h"

#include <QDialog>
#include <memory>

#include "core/FormParametros.h"
#include "core/dm.h"

core::TMenuServices MenuServices(core::Tdm& dm) {
  core::TMenuServices servicos;
  servicos.Telas["actParametros"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<core::TFormParametros>(dm, menu);
  };
  return servicos;
}
