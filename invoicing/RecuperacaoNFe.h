#pragma once
// The situation of a note at the tax authority, and the recovery of its
// protocols by that query: the authorisation (or denial) and the
// cancellation, recognised by their status codes. The XML stored as the
// authorised one is the note that went out, with the protocol whose digest
// matches its signature; it is never rebuilt from the rows. A query without
// a protocol leaves the note pending, and the stock moves once per change
// of state.

#include <string>

#include "invoicing/EnvioNFe.h"

namespace invoicing {

class TdmNFE;

struct TSituacaoNFe {
  std::string Protocolo;  // of the authorisation or denial; empty when none came
  std::string Mensagem;   // the authority's reason, or "Erro: " + the failure
  int cStat = 0;
};

class TRecuperacaoNFe {
public:
  explicit TRecuperacaoNFe(TdmNFE& dmNFE);

  // Asks the authority for the note's key; traps every failure into Mensagem.
  TSituacaoNFe ConsultarSituacaoNFe(int vHandle);

  // Queries the note and stores what the authority knows of it: the
  // protocol with the authorised XML ("P"), the cancellation protocol and
  // its event, or, without a protocol, the answer with the note left
  // pending. vMoverEstoque: stock handling of outbound notes on; the stock
  // moves in the transaction that stores the protocol. A failure stores "E"
  // with its message and changes neither protocol nor stock.
  TEnvioNota Recuperar(int vHandle, bool vMoverEstoque);

  // An XML file's note taken as the note's authorised XML: only when it is
  // that note (its key), its signature verifies and its protocol matches
  // (key and digest), or when a protocol query confirms it. Anything else
  // is refused with the reason and nothing is written.
  TEnvioNota ImportarXml(int vHandle, const std::string& texto);

private:
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
