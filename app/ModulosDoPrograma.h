#pragma once
// The data modules of a run after the main one, made in the program's
// start-up order and each published where the screens look for it. They go
// in the reverse order, and their published places are cleared with them.
// The executable, the start-up benchmark and the tests that walk the
// program's own road make them here.

#include <memory>

namespace core {
class Tdm;
class IProvedorBoleto;
}  // namespace core
namespace registrations {
class TdmCadastros;
}
namespace fuel {
class TDMLMC;
class Tdmplanilha;
}  // namespace fuel
namespace invoicing {
class TdmNFE;
class IJanelaStatus;
}  // namespace invoicing
namespace finance {
class TdmBoleto;
class Tdmdespesas;
class TdmSMS;
class TFormNFEDespesa;
}  // namespace finance
namespace sales {
class Tdmpedido;
}

namespace app {

class TModulosDoPrograma {
public:
  // Throws what a module's start-up throws, the modules made until then let go.
  TModulosDoPrograma(core::Tdm& dm, core::IProvedorBoleto& provedorBoleto, invoicing::IJanelaStatus* janelaStatus);
  ~TModulosDoPrograma();
  TModulosDoPrograma(const TModulosDoPrograma&) = delete;
  TModulosDoPrograma& operator=(const TModulosDoPrograma&) = delete;

  std::unique_ptr<fuel::TDMLMC> Livro;
  std::unique_ptr<registrations::TdmCadastros> Cadastros;
  std::unique_ptr<invoicing::TdmNFE> Notas;
  std::unique_ptr<finance::TdmBoleto> Boletos;
  std::unique_ptr<sales::Tdmpedido> Pedidos;
  std::unique_ptr<finance::Tdmdespesas> Despesas;
  std::unique_ptr<finance::TdmSMS> Sms;
  std::unique_ptr<finance::TFormNFEDespesa> NfeDespesa;
  std::unique_ptr<fuel::Tdmplanilha> Planilha;

private:
  void Soltar();
};

}  // namespace app
