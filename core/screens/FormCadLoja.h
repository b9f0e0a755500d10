#pragma once
// "Cadastro de Lojas": the shops of the installation, that is every company
// row (CONTRIBUINTE), with their identification and address, on the
// record-editing base.

#include "core/screens/base/FormCadPadrao.h"

namespace registrations {
class TdmCadastros;
}

namespace core {

class TFormCadLoja : public TFormCadPadrao {
  Q_OBJECT
public:
  TFormCadLoja(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);
};

}  // namespace core
