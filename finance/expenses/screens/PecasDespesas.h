#pragma once
// What the expense screens share: the whole-number code typed into an
// editor and the supplier picker.

class QLineEdit;
class QWidget;

namespace core {
class Tdm;
}
namespace registrations {
class TdmCadastros;
struct TCampoCodigo;
}

namespace finance {

// The code typed; 0 when empty or not a positive whole number.
int CodigoDigitado(const QLineEdit* edit);

// The supplier registration as a picker; the chosen ID and RAZAOSOCIAL go into the editor.
void EscolherFornecedor(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* pai,
                        registrations::TCampoCodigo& campo);

}  // namespace finance
