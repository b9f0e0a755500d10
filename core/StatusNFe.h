#pragma once
// The NF-e component as the main menu sees it: the company's NF-e settings
// copied into it and the state service's status asked through it. The menu
// knows only the narrow INFeStatus; the component stays behind this class.

#include <memory>
#include <string>

#include "core/MenuServices.h"

namespace db {
class TDataSet;
}
namespace nfe {
class TFiscNFe;
}

namespace core {

class SecretCipher;
class Tdm;

// The company record (a row of CONTRIBUINTE) into the component's settings.
// The certificate password and the CSC may be stored encrypted.
void CopiarConfiguracaoNFe(const db::TDataSet& contribuinte, nfe::TFiscNFe& componente, const SecretCipher& cifra);

class TStatusNFe : public INFeStatus {
public:
  explicit TStatusNFe(Tdm& dm);
  ~TStatusNFe() override;

  nfe::TFiscNFe& FiscNFe() { return *componente_; }

  // The settings of the logged-in company; a failure is kept and raised by
  // the next status request, so the menu shows it.
  void LerConfiguracao() override;
  bool StatusServico(std::string& xMotivo) override;
  void MarcarServidorNfe() override { ServidorNfe = true; }

  bool ServidorNfe = false;

private:
  Tdm& dm_;
  std::unique_ptr<nfe::TFiscNFe> componente_;
  std::string erroConfiguracao_;
};

}  // namespace core
