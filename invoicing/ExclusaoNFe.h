#pragma once
// Deleting a note and its rows: refused for an outbound note the tax
// authority knows (or whose situation cannot be asked), done in one
// transaction otherwise.

#include <string>

namespace invoicing {

class TdmNFE;

class TExclusaoNFe {
public:
  explicit TExclusaoNFe(TdmNFE& dmNFE);

  // Why the note cannot be deleted (empty: it can). Asks the authority for
  // an outbound note with a key; no answer refuses the deletion.
  std::string Recusa(int vHandle);
  // Deletes the note, its items, tank volumes, coupon references and the
  // instalments without a provider charge, all or nothing.
  void Excluir(int vHandle);

private:
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
