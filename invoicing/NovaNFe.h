#pragma once
// A note redone from a cancelled or denied one for the NF-e editor: its
// head copied without number, key, protocols, XML and flags, with keys of
// its own; its items, instalments and referenced coupons loaded by the
// editor from the note it came from.

#include <map>
#include <string>

#include "platform/rtl/Variant.h"

namespace invoicing {

class TdmNFE;

struct TNovaNFe {
  // TNOTA columns of the new note's head.
  std::map<std::string, rtl::Variant> Nota;
  // The note whose items, instalments and coupons the new one takes (0: none).
  int NotaOrigem = 0;
  // "1" outbound, "2" inbound: the type the editor starts with.
  std::string CTIPONFE = "1";
};

// Why the note cannot be redone (empty: it can): only a cancelled or a
// denied note is replaced by a new one.
std::string RecusaRefazer(TdmNFE& dmNFE, int vHandle);

// The new note made from vHandle, with its keys from the numbering (HANDLE
// and CODIGO of "TNOTA"); raises EFiscDFeException with the refusal.
TNovaNFe RefazerNFe(TdmNFE& dmNFE, int vHandle);

}  // namespace invoicing
