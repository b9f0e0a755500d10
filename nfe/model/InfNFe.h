#pragma once
// Identification of the document: the Id ("NFe" + access key) and the layout version.

#include <string>

namespace nfe {

class TInfNFe {
public:
  std::string ID;

  // An unset version reads as 2.00 everywhere.
  double Versao() const { return versao_ > 0 ? versao_ : 2.00; }
  void Versao(double versao) { versao_ = versao; }
  // The version as an XML attribute, with a point whatever the locale: versao="4.00".
  std::string VersaoStr() const;

private:
  double versao_ = 0;
};

}  // namespace nfe
