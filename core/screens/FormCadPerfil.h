#pragma once
// "Perfil de Usuário": the access profiles (PERFIL) with their discount,
// surcharge and credit limits and their release and view flags.

#include "core/screens/base/FormCadPadrao.h"

namespace registrations {
class TdmCadastros;
}

namespace core {

class TFormCadPerfil : public TFormCadPadrao {
  Q_OBJECT
public:
  TFormCadPerfil(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);
};

}  // namespace core
