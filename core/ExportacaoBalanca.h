#pragma once
// The product file that shop scales read: one line per product of type 5
// ("5-BALANÇA-CARGA"), fields without separators, lines ended by CR LF, in
// the stations' code page (Latin-1).

#include <string>

#include "platform/rtl/Currency.h"

namespace db {
class TCustomConnection;
}

namespace core {

class TExportacaoBalanca {
public:
  // Code (the id, at least 6 digits), "P", the first 22 characters of the
  // description padded with blanks, the price as "###,###,##0.00" without
  // its commas padded to 7 with zeros; nothing is cut. UTF-8, no line end.
  static std::string Linha(long long id, const std::string& descricao, rtl::Currency valorVenda);

  // Writes the file of every scale product read through `rest`, replacing an
  // existing one; raises std::runtime_error when it cannot be written.
  static void Gerar(db::TCustomConnection& rest, const std::string& arquivo);
};

}  // namespace core
