#pragma once
// What the readers of the authority's answers and of stored documents share:
// typed fields through the tag reader or the document object, status codes,
// the signature block, and the refusal of texts that declare a DTD or entities.

#include <algorithm>
#include <initializer_list>
#include <string>

#include "nfe/model/Signature.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/readers/Leitor.h"

namespace nfe::respostas {

inline std::string Texto(TLeitor& l, const char* tag) { return l.rCampo(TdfTipoCampo::tcStr, tag).AsString(); }
inline int Inteiro(TLeitor& l, const char* tag) {
  return static_cast<int>(l.rCampo(TdfTipoCampo::tcInt, tag).AsInteger());
}
inline rtl::TDateTime DataHora(TLeitor& l, const char* tag) {
  return l.rCampo(TdfTipoCampo::tcDatHor, tag).AsDateTime();
}
inline TdfTipoAmbiente Ambiente(TLeitor& l) {
  bool ok = false;
  return StrToTipoAmbiente(ok, Texto(l, "tpAmb"));
}

// Whether a status code is one of those listed.
inline bool Em(int cStat, std::initializer_list<int> codigos) {
  return std::find(codigos.begin(), codigos.end(), cStat) != codigos.end();
}

// Content kinds of the document object's reader (ConteudoDoNo).
inline constexpr int kTexto = 0, kInteiro = 1, kData = 3, kDataHora = 4;

// The fiscal layouts declare no DTD, and an entity declaration is how a
// document would expand itself: such a text is not read at all.
inline bool Recusado(const std::string& texto) {
  return texto.find("<!DOCTYPE") != std::string::npos || texto.find("<!ENTITY") != std::string::npos;
}

// The values of the Signature group last cut by the reader.
inline void LerAssinatura(TLeitor& l, TSignature& s) {
  s.URI = l.rAtributo("Reference URI=").AsString();
  s.DigestValue = Texto(l, "DigestValue");
  s.SignatureValue = Texto(l, "SignatureValue");
  s.X509Certificate = Texto(l, "X509Certificate");
}

}  // namespace nfe::respostas
