#pragma once
// What the main menu uses of the subsystems built above the core: the
// screens its actions open and the NF-e and payment-provider services shown
// in its bottom bar. The entry routine fills them with what this program
// has; an action whose screen is missing stays registered and disabled.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace core {

// Creates the screen of a menu action with every setting the screen needs
// before it is shown (order type, filters of the master-data module, ...).
// The menu shows it modally, sized to the menu when it is a full-window
// screen, and frees it.
using TCriarTela = std::function<std::unique_ptr<QDialog>(QWidget* menu)>;

// The NF-e component of the invoice data module, as the menu's certificate
// and service-status check uses it.
class INFeStatus {
public:
  virtual ~INFeStatus() = default;
  // Loads the component's settings from the company record; traps its own errors.
  virtual void LerConfiguracao() = 0;
  // The state service's status request: true when it answered, with its
  // reason text in xMotivo; raises with the reason on failure.
  virtual bool StatusServico(std::string& xMotivo) = 0;
  // The NF-e service may be used (the menu only ever sets this).
  virtual void MarcarServidorNfe() = 0;
};

struct TMenuServices {
  // By the object name of the action or of the button with its own handler
  // ("btnConsultas", "btnArquivosFiscais").
  std::map<std::string, TCriarTela> Telas;
  // Empty while the program has no NF-e component.
  std::shared_ptr<INFeStatus> NFe;
  // Prepares the payment-provider client after a login (Tdm::ConectaGerencianet)
  // and gives the text of the boleto label; nothing hides the label.
  std::function<std::optional<std::string>()> ConectaGerencianet;
};

}  // namespace core
