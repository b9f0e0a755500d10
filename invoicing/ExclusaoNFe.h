#pragma once
// Deleting a note and its rows: refused for an outbound note the tax
// authority knows (or whose situation cannot be asked), done in one
// transaction otherwise.

#include <optional>
#include <string>

#include "invoicing/ParcelasDaNota.h"

namespace db {
class TConnection;
}

namespace finance {
class TdmBoleto;
}

namespace invoicing {

class TdmNFE;

// The number the deletion of a note leaves unused at the authority: the
// year (two digits, of the note's issue), series and number of a note of the
// company's own (not a typed-in entry) numbered and never authorised.
struct TNumeroSemUso {
  int Ano = 0;
  int Serie = 0;
  long long Numero = 0;
};
std::optional<TNumeroSemUso> NumeroSemUso(db::TConnection& conexao, long long vHandle);

class TExclusaoNFe {
public:
  explicit TExclusaoNFe(TdmNFE& dmNFE);

  // Why the note cannot be deleted (empty: it can). Asks the authority for
  // an outbound note with a key; no answer refuses the deletion.
  std::string Recusa(int vHandle);
  // Cancels the note's waiting provider charges (boleto: the provider's
  // module, none when the program has none), then takes back the goods an
  // imported note put into stock and deletes the note, its items, tank
  // volumes, coupon references and the instalments without a charge, all or
  // nothing. The charges' instalments stay.
  TAcertoParcelas Excluir(int vHandle, finance::TdmBoleto* boleto = nullptr);

private:
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
