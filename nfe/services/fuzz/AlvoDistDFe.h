#pragma once
// What the distribution harness runs, shared with the test that replays the
// inputs which once failed: the input is one distributed document, sent in a
// batch before a good summary. Whatever the input, the batch must be read,
// the input kept read or kept with its error (nothing half read), and the
// summary after it read whole.

#include <string>
#include <string_view>

#include "nfe/services/Compactacao.h"
#include "nfe/services/DistDFeInt.h"

namespace nfe::fuzz {

inline constexpr std::string_view kChaveDoResumoBom = "35240511444777000161550010000055041123456780";

inline std::string DocZip(const std::string& NSU, std::string_view documento) {
  return "<docZip NSU=\"" + NSU + "\" schema=\"resNFe_v1.01.xsd\">" + CodificarBase64(ComprimirGzip(documento)) +
         "</docZip>";
}

// Reads the batch [input, good summary] into `ret`.
inline void LerLote(std::string_view documento, TRetDistDFeInt& ret) {
  const std::string bom = "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" +
                          std::string(kChaveDoResumoBom) +
                          "</chNFe><CNPJ>11444777000161</CNPJ><xNome>DISTRIBUIDORA</xNome><IE>110042490114</IE>"
                          "<dhEmi>2024-05-01T10:20:30-03:00</dhEmi><tpNF>1</tpNF><vNF>1500.00</vNF>"
                          "<digVal>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</digVal><dhRecbto>2024-05-01T10:21:00-03:00"
                          "</dhRecbto><nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
  ret.Leitor.Arquivo("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
                     "<verAplic>AN</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
                     "<dhResp>2024-05-02T08:00:00-03:00</dhResp><ultNSU>000000000000002</ultNSU>"
                     "<maxNSU>000000000000002</maxNSU><loteDistDFeInt>" +
                     DocZip("000000000000001", documento) + DocZip("000000000000002", bom) +
                     "</loteDistDFeInt></retDistDFeInt>");
  ret.LerXml();
}

// What is wrong with a batch read by LerLote; empty when nothing is.
inline std::string ConferirLote(const TRetDistDFeInt& ret) {
  if (ret.docZip.Count() != 2) return "o lote não tem os dois documentos";
  const TdocZipCollectionItem& entrada = ret.docZip.Items(0);
  if (!entrada.Erro.empty() && (!entrada.XML.empty() || !entrada.resDFe.chDFe.empty()))
    return "documento com erro e lido em parte: " + entrada.Erro;
  const TdocZipCollectionItem& bom = ret.docZip.Items(1);
  if (!bom.Erro.empty() || bom.resDFe.chDFe != kChaveDoResumoBom || bom.resDFe.vNF != rtl::Currency::FromInt(1500))
    return "o resumo depois do documento não foi lido: " + bom.Erro;
  return {};
}

}  // namespace nfe::fuzz
