/*
 * Writes the XML text of three queries to the authority and names the file for each. Every
 * GerarXML empties the text and alert list of its own TGerador, then writes root, fields and
 * closing tag in order, so an object can be used again. The status query returns the text; the
 * other two leave it in Gerador.ArquivoFormatoXML and return whether the alert list stayed empty.
 */
#include "nfe/services/RequisicoesNFe.h"

#include "nfe/model/FusoHorario.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

}  // namespace

// Alerts do not show in the returned text; a caller that wants them reads Gerador.ListaDeAlertas
// afterwards.
std::string TConsStatServ::GerarXML() {
  TGerador& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.wGrupo("consStatServ" + tagGrupoMsg + " " + NameSpace + " versao=\"" + Versao + "\"");
  g.wCampo(T::tcStr, "FP03", "tpAmb", 1, 1, 1, TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
  if (GerarcUF) g.wCampo(T::tcInt, "FP04", "cUF", 2, 2, 1, cUF, "Código da UF consultada");
  g.wCampo(T::tcStr, "FP05", "xServ", 6, 6, 1, "STATUS", "Serviço Solicitado");
  g.wGrupo("/consStatServ" + tagGrupoMsg);
  return g.ArquivoFormatoXML;
}

// The name carries the moment to the second: 5 March 2024, 14:07:09 gives
// 20240305140709-ped-sta.xml.
std::string TConsStatServ::ObterNomeArquivo() const {
  return PrefixoArquivoDoMomento(AgoraNaUF(cUF)) + "-ped-sta.xml";
}

bool TConsSitNFe::GerarXML() {
  TGerador& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.wGrupo(std::string("consSitNFe ") + kNameSpaceNFe + " versao=\"" + Versao + "\"");
  g.wCampo(T::tcStr, "EP03", "tpAmb", 1, 1, 1, TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(T::tcStr, "EP04", "xServ", 9, 9, 1, "CONSULTAR", "Serviço Solicitado");
  g.wCampo(T::tcEsp, "EP05", "chNFe", 44, 44, 1, chNFe, "Chave da NFe");
  g.wGrupo("/consSitNFe");
  return g.ListaDeAlertas.empty();
}

std::string TConsSitNFe::ObterNomeArquivo() const { return rtl::OnlyDigits(chNFe) + "-ped-sit.xml"; }

bool TConsReciDFe::GerarXML() {
  TGerador& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  // With tagGrupoMsg at its default NFe the root becomes consReciNFe.
  g.wGrupo("consReci" + tagGrupoMsg + " " + NameSpace + " versao=\"" + Versao + "\"");
  g.wCampo(T::tcStr, "BP03", "tpAmb", 1, 1, 1, TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(T::tcEsp, "BP04", "nRec", 15, 15, 1, nRec, "Numero do recibo");
  g.wGrupo("/consReci" + tagGrupoMsg);
  return g.ListaDeAlertas.empty();
}

std::string TConsReciDFe::ObterNomeArquivo() const { return rtl::OnlyDigits(nRec) + "-ped-rec.xml"; }

}  // namespace nfe
