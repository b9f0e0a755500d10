/*
 * Turns a note's stored XML and events into documents that can be printed or mailed.
 * CarregarNotaAutorizada fills the component's note list once ConferirXmlAutorizado accepts the
 * XML, CarregarEvento fills its event list, and GerarPdfEm then runs a callback that prints what
 * was loaded, so loading has to come first. The lists and the report's output path are shared
 * state, replaced or restored on each use.
 */
#include "invoicing/DocumentosNFe.h"

#include "danfe/report/FiscNFeDANFEFR.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace invoicing {

std::string ConferirXmlAutorizado(const nfe::NotaFiscal& nota, const std::string& chave) {
  const nfe::TNFe& n = nota.NFe();
  const std::string digitos = rtl::OnlyDigits(chave);
  // The stored key may carry a prefix, since "NFe" plus 44 digits is reduced to the 44, but NumID
  // is compared as it stands. The length test also keeps an empty key from matching an empty
  // NumID.
  if (digitos.size() != 44 || nota.NumID() != digitos)
    return "O XML não é o da nota selecionada: a chave não confere.";
  if (n.ProcNFe.nProt.empty() || rtl::OnlyDigits(n.ProcNFe.chNFe) != digitos)
    return "O XML não traz o protocolo de autorização desta chave.";
  // Tested for empty first, or an XML with neither digest would pass as a match.
  if (n.ProcNFe.digVal.empty() || n.ProcNFe.digVal != n.Signature.DigestValue)
    return "O digest do protocolo não confere com a assinatura do XML.";
  return {};
}

// The returned reference points into the component's list and is good only until the list is next
// cleared or reloaded.
nfe::NotaFiscal& CarregarNotaAutorizada(nfe::TFiscNFe& componente, const std::string& xml, const std::string& chave) {
  nfe::TNotasFiscais& notas = componente.NotasFiscais();
  notas.Clear();
  if (rtl::Trim(xml).empty() || !notas.LoadFromString(xml, false) || notas.Count() == 0) {
    notas.Clear();
    throw nfe::EFiscDFeException("Não foi possível carregar o XML da Nota Fiscal Eletrônica correspondente!");
  }
  nfe::NotaFiscal& nota = notas.Items(0);
  if (const std::string erro = ConferirXmlAutorizado(nota, chave); !erro.empty()) {
    // Leaves no refused note behind for a later print to pick up.
    notas.Clear();
    throw nfe::EFiscDFeException("O XML guardado não é o da NF-e autorizada. " + erro);
  }
  return nota;
}

void CarregarEvento(nfe::TFiscNFe& componente, const std::string& xmlEvento) {
  componente.EventoNFe().Evento.Clear();
  if (rtl::Trim(xmlEvento).empty() || !componente.EventoNFe().LerXMLFromString(xmlEvento) ||
      componente.EventoNFe().Evento.Count() == 0)
    throw nfe::EFiscDFeException("Não foi possível ler o XML do evento da nota.");
}

std::string GerarPdfEm(TdmNFE& dmNFE, const std::string& arquivo, const std::function<void()>& gerar) {
  danfe::TFiscNFeDANFEFR& danfe = *dmNFE.FiscNFeDANFEFR1;
  const std::string pasta = danfe.PathPDF();
  danfe.PathPDF(arquivo);
  try {
    gerar();
  } catch (...) {
    danfe.PathPDF(pasta);
    throw;
  }
  danfe.PathPDF(pasta);
  // Read after the path is put back, so it has to come from the last print and not from PathPDF.
  return danfe.ArquivoPDF();
}

void CitarCuponsNoDanfe(db::TConnection& conexao, int handle, const std::string& uf, nfe::TNFe& nota) {
  const std::string estado = rtl::UpperCase(rtl::Trim(uf));
  if (estado != "PE" && estado != "MT" && estado != "RJ") return;
  db::TQuery cupons(conexao);
  cupons.SetSQL("SELECT ECF, COO FROM TNOTACUPOM WHERE TNOTA = :H ORDER BY ECF, COO");
  cupons.ParamByName("H").SetAsInteger(handle);
  cupons.Open();
  std::string texto;
  for (cupons.First(); !cupons.Eof(); cupons.Next()) {
    if (!texto.empty()) texto += "| ";
    texto += "ECF: " + rtl::FormatFloat("000", cupons.FieldByName("ECF").AsFloat()) +
             " - COO: " + rtl::FormatFloat("000000", cupons.FieldByName("COO").AsFloat());
  }
  std::string& infCpl = nota.InfAdic.infCpl;
  // Appends to the loaded note, so a second call on the same load would add a second CUPONS text.
  infCpl = (rtl::Trim(infCpl).empty() ? std::string() : infCpl + "\r\n") + "CUPONS: " + texto;
}

std::string NomeArquivoDaChave(const std::string& prefixo, const std::string& chave, const std::string& sufixo) {
  const std::string digitos = rtl::OnlyDigits(chave);
  // Only a key without digits is refused here; the length is not checked.
  if (digitos.empty()) throw nfe::EFiscDFeException("A nota não tem chave de acesso.");
  return prefixo + digitos + sufixo;
}

}  // namespace invoicing
