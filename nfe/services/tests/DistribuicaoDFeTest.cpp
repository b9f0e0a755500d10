// DF-e distribution and the free request against the authority's stand-in:
// the documents of a batch expanded, named by their key or event id and
// saved inside the download folder; a document whose key would leave the
// folder is not saved; a document that cannot be read (one that expands
// beyond the cap, an amount out of range, one cut short) is reported and the
// others of its batch are saved; the NSU goes out with its 15 digits; the
// free request reaches only hosts of the services table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/DistDFeInt.h"
#include "nfe/services/WebServices.h"
#include "nfe/services/tests/ComponenteTeste.h"

using namespace nfe;
using namespace nfe_teste;
namespace fs = std::filesystem;

namespace {

std::string ResumoDaNota(const std::string& chave) {
  return "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + chave +
         "</chNFe><CNPJ>11444777000161</CNPJ><xNome>DISTRIBUIDORA DE COMBUSTIVEIS</xNome><IE>110042490114</IE>"
         "<dhEmi>2024-05-01T10:20:30-03:00</dhEmi><tpNF>1</tpNF><vNF>1500.00</vNF>"
         "<digVal>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</digVal><dhRecbto>2024-05-01T10:21:00-03:00</dhRecbto>"
         "<nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

class Distribuicao : public ComponenteTeste {
protected:
  void SetUp() override {
    ComponenteTeste::SetUp();
    if (IsSkipped()) return;
    nfe_.Configuracoes().Arquivos().DownloadDFe.PathDownload = (pasta_.Path() / "download").string();
  }

  // Every file under the test's folder.
  std::vector<fs::path> Arquivos() const {
    std::vector<fs::path> r;
    for (const auto& f : fs::recursive_directory_iterator(pasta_.Path()))
      if (f.is_regular_file()) r.push_back(f.path());
    return r;
  }
};

TEST_F(Distribuicao, DocumentosSalvosNaPastaEChaveHostilRecusada) {
  const std::string chave = MontarChaveAcesso(35, 1, 5501, 1, 12345678, 55, kDataHoraTeste, "11444777000161");
  sefaz_.Distribuir("000000000000101", "resNFe_v1.01.xsd", ResumoDaNota(chave));
  sefaz_.Distribuir("000000000000102", "resNFe_v1.01.xsd", ResumoDaNota("../../../../tmp/trumo-hostil"));
  std::vector<std::string> log;
  nfe_.OnGerarLog = [&](const std::string& linha, bool&) { log.push_back(linha); };
  ASSERT_TRUE(nfe_.DistribuicaoDFePorUltNSU(35, "11222333000181", "100"));
  // The NSU goes out with all its digits.
  EXPECT_TRUE(Contem(sefaz_.UltimoPedido(), "<ultNSU>000000000000100</ultNSU>")) << sefaz_.UltimoPedido();
  EXPECT_EQ(sefaz_.RecusadosPeloSchema(), 0);

  TDistribuicaoDFe& dist = nfe_.WebServices().DistribuicaoDFe();
  ASSERT_EQ(dist.retDistDFeInt().docZip.Count(), 2);
  EXPECT_EQ(dist.retDistDFeInt().cStat, 138);
  EXPECT_EQ(dist.retDistDFeInt().ultNSU, "000000000000102");
  ASSERT_EQ(dist.ListaArqs().size(), 1u);
  const fs::path salvo = dist.ListaArqs().front();
  EXPECT_EQ(salvo.filename().string(), chave + "-resNFe.xml");
  const fs::path pasta = fs::weakly_canonical(pasta_.Path() / "download");
  EXPECT_EQ(fs::weakly_canonical(salvo).string().rfind(pasta.string(), 0), 0u) << salvo;
  EXPECT_TRUE(Contem(testing_support::ReadFile(salvo), "<chNFe>" + chave + "</chNFe>"));
  EXPECT_FALSE(fs::exists("/tmp/trumo-hostil-resNFe.xml"));
  for (const fs::path& f : Arquivos()) EXPECT_EQ(f.string().find("hostil"), std::string::npos) << f;
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return Contem(l, "NSU 000000000000102"); }));
}

TEST_F(Distribuicao, DocumentoIlegivelNaoCustaOsOutrosDoLote) {
  // Blanks compress to almost nothing: a small payload that would swell past the cap.
  std::string enorme = ResumoDaNota(MontarChaveAcesso(35, 1, 5502, 1, 12345678, 55, kDataHoraTeste, "11444777000161"));
  enorme.insert(enorme.find("</resNFe>"), std::string(kLimiteDocZip + 1, ' '));
  std::string foraDaMoeda = ResumoDaNota(MontarChaveAcesso(35, 1, 5503, 1, 12345678, 55, kDataHoraTeste, "11444777000161"));
  foraDaMoeda.replace(foraDaMoeda.find("1500.00"), 7, "99999999999999999999.00");
  // Cut short inside <vNF>: the tag reader would take it for a summary with no key.
  std::string cortado = ResumoDaNota(MontarChaveAcesso(35, 1, 5505, 1, 12345678, 55, kDataHoraTeste, "11444777000161"));
  cortado.resize(cortado.find("<vNF>") + 7);
  const std::string chave = MontarChaveAcesso(35, 1, 5504, 1, 12345678, 55, kDataHoraTeste, "11444777000161");
  sefaz_.Distribuir("000000000000201", "resNFe_v1.01.xsd", enorme);
  sefaz_.Distribuir("000000000000202", "resNFe_v1.01.xsd", foraDaMoeda);
  sefaz_.Distribuir("000000000000203", "resNFe_v1.01.xsd", cortado);
  sefaz_.Distribuir("000000000000204", "resNFe_v1.01.xsd", ResumoDaNota(chave));
  std::vector<std::string> log;
  nfe_.OnGerarLog = [&](const std::string& linha, bool&) { log.push_back(linha); };
  ASSERT_TRUE(nfe_.DistribuicaoDFePorUltNSU(35, "11222333000181", "200"));

  const TRetDistDFeInt& ret = nfe_.WebServices().DistribuicaoDFe().retDistDFeInt();
  ASSERT_EQ(ret.docZip.Count(), 4);
  for (int i : {0, 1, 2}) {
    const TdocZipCollectionItem& ruim = ret.docZip.Items(i);
    SCOPED_TRACE(ruim.NSU);
    EXPECT_TRUE(Contem(ruim.Erro, "NSU " + ruim.NSU)) << ruim.Erro;
    EXPECT_TRUE(ruim.XML.empty());
    EXPECT_TRUE(ruim.resDFe.chDFe.empty());  // nothing half read is left to save
    EXPECT_FALSE(ruim.InfZip.empty());
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return Contem(l, ruim.Erro); }));
  }
  EXPECT_TRUE(Contem(ret.docZip.Items(1).Erro, "vNF")) << ret.docZip.Items(1).Erro;
  EXPECT_TRUE(Contem(ret.docZip.Items(2).Erro, "mal formado ou incompleto")) << ret.docZip.Items(2).Erro;
  EXPECT_TRUE(ret.docZip.Items(3).Erro.empty());
  const auto& salvos = nfe_.WebServices().DistribuicaoDFe().ListaArqs();
  ASSERT_EQ(salvos.size(), 1u);
  EXPECT_EQ(fs::path(salvos.front()).filename().string(), chave + "-resNFe.xml");
  EXPECT_TRUE(fs::exists(salvos.front()));
}

TEST_F(Distribuicao, RequisicaoLivreSoParaHostsDaTabela) {
  TNFeEnvioWebService& envio = nfe_.WebServices().EnvioWebService();
  envio.XMLEnvio = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                   "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
  envio.URLEnvio = sefaz_.Url("/ws/NFeStatusServico4.asmx");
  envio.SoapActionEnvio = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";
  ASSERT_TRUE(envio.Executar()) << envio.RetornoWS;
  EXPECT_TRUE(Contem(envio.RetWS, "<cStat>107</cStat>")) << envio.RetWS;
  EXPECT_EQ(envio.Versao(), "4.00");

  const int pedidos = sefaz_.Pedidos();
  testing_sefaz::TServidorSefaz outro;
  for (const std::string& url : {outro.Url("/ws/NFeStatusServico4.asmx"), std::string("file:///etc/passwd"),
                                 std::string("https://127.0.0.1.exemplo.invalid/ws")}) {
    SCOPED_TRACE(url);
    envio.URLEnvio = url;
    EXPECT_THROW(envio.Executar(), EFiscDFeException);
  }
  EXPECT_EQ(sefaz_.Pedidos(), pedidos);
  EXPECT_EQ(outro.Pedidos(), 0);
}

}  // namespace
