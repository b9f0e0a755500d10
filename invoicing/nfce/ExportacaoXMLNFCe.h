#pragma once
// The NFC-e XML files of a period: one file per NFC-e of each day (its
// authorised XML, and for a cancelled one also its cancellation event) in
// the folder "XMLNFCE" of the data folder, optionally packed into one new ZIP
// archive that then stays alone in the folder.

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace db {
class TCustomConnection;
}

namespace invoicing::nfce {

// "XMLNFCE" under the data folder, created when missing.
std::string PastaXMLNFCe(const std::string& pastaDados);

// "XMLs_NFCE_" + trade name + "_" + first day + "_" + last day + ".zip"
// (days as ddmmyyyy), the name made safe for a file name.
std::string NomeZipNFCe(const std::string& nomeFantasia, rtl::TDateTime inicio, rtl::TDateTime fim);

// Clears the folder's XML files and writes those of every day from `inicio`
// to `fim`, telling `progresso` each day ("Gerando XML Dia dd/mm/yyyy").
// Returns the files written. Raises for a start after the end and for a
// failed write (with the file's name).
std::vector<std::string> GerarXMLNFCe(db::TCustomConnection& conexao, rtl::TDateTime inicio, rtl::TDateTime fim,
                                      const std::string& pasta,
                                      const std::function<void(const std::string&)>& progresso = {});

// Packs the files into a new archive `zip` (an older one of that name is
// replaced), each deflated under its own name, then removes the folder's
// XML files. Raises when the archive cannot be written.
void CompactarXMLNFCe(const std::vector<std::string>& arquivos, const std::string& zip);

}  // namespace invoicing::nfce
