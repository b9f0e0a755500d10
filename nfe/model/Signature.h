#pragma once
// Values of an enveloped XML signature and the writer of its Signature
// element. Signing itself is done on the finished text by the signing layer,
// which gives the values it wrote in this record.

#include <string>

#include "nfe/model/Gerador.h"

namespace nfe {

class TSignature {
public:
  TGerador Gerador;
  std::string URI;  // "#NFe" + the 44 key digits for a note
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;

  bool Assinada() const { return !DigestValue.empty() && !SignatureValue.empty() && !X509Certificate.empty(); }

  // Writes the block into Gerador.ArquivoFormatoXML; true when no alert arose.
  bool GerarXML();
};

}  // namespace nfe
