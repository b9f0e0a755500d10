/*
 * Builds the XML request that manages NFC-e security codes and reads the service's answer back
 * into fields. The two halves share no state: a caller fills the request's fields and generates
 * the text, then later puts the received answer into the reader and has it parsed.
 */
#include "nfe/services/AdmCSCNFCe.h"

#include "nfe/services/LeituraRespostas.h"
#include "nfe/services/TextoXml.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

}  // namespace

bool TAdmCSCNFCe::GerarXML() {
  TGerador& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.wGrupo("admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + Versao + "\"");
  g.wCampo(T::tcStr, "AP03", "tpAmb", 1, 1, 1, TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(T::tcStr, "AP04", "indOp", 1, 1, 1, IndOperacaoToStr(indOP), "Indicador de Operação");
  g.wCampo(T::tcStr, "AP05", "raizCNPJ", 8, 8, 1, raizCNPJ, "Raiz do CNPJ");
  if (indOP == TdfIndOperacao::ioRevogaCSC) {
    // The identifier goes out with at least six digits, so a shorter number is padded with zeros
    // on the left: 7 becomes "000007". A longer one is left whole.
    std::string id = std::to_string(idCsc);
    if (id.size() < 6) id.insert(0, 6 - id.size(), '0');
    g.wGrupo("dadosCsc");
    g.wCampo(T::tcStr, "AP07", "idCsc", 6, 6, 1, id, "Identificador do CSC");
    g.wCampo(T::tcStr, "AP08", "codigoCsc", 16, 16, 1, codigoCsc, "Código do CSC");
    g.wGrupo("/dadosCsc");
  }
  g.wGrupo("/admCscNFCe");
  return g.ListaDeAlertas.empty();
}

std::string TAdmCSCNFCe::ObterNomeArquivo() const {
  return PrefixoArquivoDoMomento(rtl::TDateTime::Now()) + "-ped-csc.xml";
}

bool TRetAdmCSCNFCe::LerXml() {
  try {
    TLeitor& l = Leitor;
    if (respostas::Recusado(l.Arquivo())) return false;
    l.Grupo(l.Arquivo());
    if (l.rExtrai(1, "retAdmCscNFCe").empty()) return false;
    versao = l.rAtributo("versao").AsString();
    bool ok = false;
    tpAmb = StrToTipoAmbiente(ok, respostas::Texto(l, "tpAmb"));
    indOP = StrToIndOperacao(ok, respostas::Texto(l, "indOp"));
    cStat = respostas::Inteiro(l, "cStat");
    xMotivo = respostas::Texto(l, "xMotivo");
    // The single fields are read before this loop because each extraction moves the reader into
    // one dadosCsc group, counted from 1; the first empty result ends the list.
    for (int i = 1; !l.rExtrai(2, "dadosCsc", "", i).empty(); ++i) {
      TRetdadosCscCollectionItem& item = dadosCsc.New();
      item.idCsc = respostas::Inteiro(l, "idCsc");
      item.codigoCsc = respostas::Texto(l, "codigoCsc");
    }
    if (dadosCsc.Count() == 0) dadosCsc.New();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace nfe
