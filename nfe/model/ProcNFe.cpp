/*
 * Wraps an already signed note and its protocol in one nfeProc element, cutting the note out by
 * text search instead of rebuilding it from fields.
 */
#include "nfe/model/ProcNFe.h"

namespace nfe {

bool TProcNFe::GerarXML() {
  Gerador.ListaDeAlertas.clear();
  Gerador.ArquivoFormatoXML.clear();
  // An empty input gives true with no output, so callers must look at the text as well as at the
  // result.
  if (XML_NFe.empty() || XML_prot.empty()) return true;

  Gerador.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
  Gerador.wGrupo("nfeProc versao=\"" + Versao + "\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
  // Only the note element: a declaration of its own or anything around it is dropped.
  const auto inicio = XML_NFe.find("<NFe xmlns");
  const std::string fechamento = "</NFe>";
  const auto fim = inicio == std::string::npos ? std::string::npos : XML_NFe.find(fechamento, inicio);
  if (fim == std::string::npos)
    Gerador.wAlerta("", "NFe", "NF-e assinada", "Conteúdo inválido");
  else
    Gerador.wTexto(std::string_view(XML_NFe).substr(inicio, fim + fechamento.size() - inicio));
  Gerador.wTexto(XML_prot);
  Gerador.wGrupo("/nfeProc");
  return Gerador.ListaDeAlertas.empty();
}

}  // namespace nfe
