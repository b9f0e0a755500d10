#pragma once
// The stored documents of a note as the actions use them: the authorised
// XML (only the note the protocol names: key and signature digest checked),
// the event documents (cancellation, correction letter), and their PDFs
// written under a name of the caller's folder.

#include <functional>
#include <string>

namespace db {
class TConnection;
}

namespace nfe {
class NotaFiscal;
class TFiscNFe;
class TNFe;
}  // namespace nfe

namespace invoicing {

class TdmNFE;

// Why the loaded note is not the authorised note of that key (empty: it
// is): its protocol must name the key and carry the digest of its signature.
std::string ConferirXmlAutorizado(const nfe::NotaFiscal& nota, const std::string& chave);

// Empties the component's notes and loads the note's authorised XML; raises
// EFiscDFeException when it cannot be read or is not the authorised one.
nfe::NotaFiscal& CarregarNotaAutorizada(nfe::TFiscNFe& componente, const std::string& xml, const std::string& chave);

// Empties the event list and reads an event document into it; raises
// EFiscDFeException when it holds no event.
void CarregarEvento(nfe::TFiscNFe& componente, const std::string& xmlEvento);

// Runs the PDF writer `gerar` (a DANFE or an event report of the linked
// A4 DANFE) with the PDF going to `arquivo`; the DANFE's folder is restored
// afterwards, also on failure. Returns the file written.
std::string GerarPdfEm(TdmNFE& dmNFE, const std::string& arquivo, const std::function<void()>& gerar);

// The DANFE of a note to a customer of PE, MT or RJ names the coupons the
// note refers to (TNOTACUPOM of `handle`) after the note's additional
// information: "CUPONS: ECF: 001 - COO: 000077| ECF: 002 - COO: 000078", on a
// line of its own when there is information before it, and "CUPONS: " alone
// without coupons. `nota` is the loaded note the DANFE prints: the stored
// XML stays as it is. Another state's note is left alone.
void CitarCuponsNoDanfe(db::TConnection& conexao, int handle, const std::string& uf, nfe::TNFe& nota);

// A file name made of the key's digits only (prefix + digits + suffix), so
// that a stored key can never point outside the folder it is written to.
std::string NomeArquivoDaChave(const std::string& prefixo, const std::string& chave, const std::string& sufixo);

}  // namespace invoicing
