#pragma once
// The inventory screens as the stock report opens them.

#include <string>

class QWidget;

namespace core {
class Tdm;
}

namespace purchasing {

// The counting of inventory `id`, modal; true when it was closed.
bool DigitarInventario(core::Tdm& dm, QWidget* pai, const std::string& id);
// The chooser, modal; the chosen inventory, or 0.
long long EscolherInventario(core::Tdm& dm, QWidget* pai);

}  // namespace purchasing
