// The service status query through the SOAP client, against the tax
// authority's stand-in on loopback HTTPS: a verified answer, and the
// transport refusals (untrusted server, wrong host name, late answer,
// expired certificate, an address without TLS).

#include <gtest/gtest.h>

#include <filesystem>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NFeStatusServico.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/sefaz/ServidorSefaz.h"

using namespace nfe;
using testing_sefaz::TServidorSefaz;
using testing_support::TCadeiaTeste;

namespace {

class StatusServico : public testing::Test {
protected:
  void SetUp() override {
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  }

  // A component configured for SP homologation, reaching the server given.
  void Configurar(TFiscNFe& c, const TServidorSefaz& servidor, const TCadeiaTeste& certificado) {
    TConfiguracoesNFe& conf = c.Configuracoes();
    conf.WebServices().UF("SP");
    conf.WebServices().Ambiente = TdfTipoAmbiente::taHomologacao;
    conf.WebServices().TimeOut(3000);
    conf.WebServices().Salvar = true;
    conf.WebServices().Params = {"[NFe_SP_H]", "NfeStatusServico_4.00=" + servidor.Url("/ws/NFeStatusServico4.asmx")};
    conf.Certificados().DadosPFX(certificado.Pfx);
    conf.Certificados().Senha(certificado.Senha);
    conf.Arquivos().PathSchemas(testing_support::NfeSchemasDir().string());
    conf.Arquivos().PathSalvar(pasta_.Path().string());
    c.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
  }

  testing_support::TempDir pasta_;
};

TEST_F(StatusServico, EmOperacaoComPedidoValidadoNoSchema) {
  TServidorSefaz sefaz;
  TFiscNFe c;
  Configurar(c, sefaz, testing_support::CadeiaTeste());
  TNFeStatusServico status(c);
  ASSERT_TRUE(status.Executar()) << status.RetornoWS;
  EXPECT_EQ(status.cStat, 107);
  EXPECT_EQ(status.cUF, 35);
  EXPECT_EQ(status.tpAmb, TdfTipoAmbiente::taHomologacao);
  EXPECT_EQ(status.VersaoServico, "4.00");
  EXPECT_EQ(sefaz.RecusadosPeloSchema(), 0);
  // The envelope as the layout asks: SOAP 1.2, the message in nfeDadosMsg of the service's namespace.
  const std::string pedido = sefaz.UltimoPedido();
  EXPECT_NE(pedido.find("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
                        "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                        "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></soap12:Body>"),
            std::string::npos)
      << pedido;
  int salvos = 0;
  for (const auto& f : std::filesystem::directory_iterator(pasta_.Path())) {
    const std::string nome = f.path().filename().string();
    salvos += nome.find("-ped-sta") != std::string::npos || nome.find("-sta") != std::string::npos;
  }
  EXPECT_EQ(salvos, 4);  // request and answer, each bare and in its envelope
}

TEST_F(StatusServico, RecusasDoTransporte) {
  struct Caso {
    const char* nome;
    const TCadeiaTeste& servidor;
    const TCadeiaTeste& cliente;
    int atrasoMs;
    const char* trecho;
    bool chegou;
  };
  const Caso casos[] = {
      {"ServidorNaoConfiavel", testing_support::ServidorNaoConfiavel(), testing_support::CadeiaTeste(), 0,
       "SSL certificate problem", false},
      {"NomeDoServidorErrado", testing_support::ServidorOutroNome(), testing_support::CadeiaTeste(), 0,
       "subject name", false},
      {"RespostaAtrasada", testing_support::ServidorTeste(), testing_support::CadeiaTeste(), 5000, "não respondeu dentro do tempo de espera",
       true},
      {"CertificadoVencido", testing_support::ServidorTeste(), testing_support::CadeiaVencida(), 0,
       "Data de Validade do Certificado já expirou", false},
  };
  for (const Caso& caso : casos) {
    TServidorSefaz sefaz(caso.servidor);
    sefaz.AtrasoMs = caso.atrasoMs;
    TFiscNFe c;
    Configurar(c, sefaz, caso.cliente);
    // A late answer needs only to come after the client's time-out.
    if (caso.atrasoMs > 0) c.Configuracoes().WebServices().TimeOut(1000);
    std::string log;
    c.OnGerarLog = [&log](const std::string& linha, bool& tratado) {
      log += linha + "\n";
      tratado = linha.rfind("ERRO: ", 0) == 0;
    };
    TNFeStatusServico status(c);
    EXPECT_FALSE(status.Executar()) << caso.nome;
    EXPECT_NE(log.find(caso.trecho), std::string::npos) << caso.nome << ": " << log;
    EXPECT_EQ(status.cStat, 0) << caso.nome;
    if (!caso.chegou) {
      EXPECT_EQ(sefaz.Pedidos(), 0) << caso.nome;
    }

  }
}

// An address of the services table that is not https:// would carry the
// company's messages and certificate in the clear: nothing is sent.
TEST_F(StatusServico, EnderecoSemHttpsNaTabelaDeServicosNaoRecebeNada) {
  TServidorSefaz sefaz;
  TFiscNFe c;
  Configurar(c, sefaz, testing_support::CadeiaTeste());
  const std::string https = sefaz.Url("/ws/NFeStatusServico4.asmx");
  c.Configuracoes().WebServices().Params = {"[NFe_SP_H]", "NfeStatusServico_4.00=http" + https.substr(5)};
  std::string log;
  c.OnGerarLog = [&log](const std::string& linha, bool& tratado) {
    log += linha + "\n";
    tratado = linha.rfind("ERRO: ", 0) == 0;
  };
  TNFeStatusServico status(c);
  EXPECT_FALSE(status.Executar());
  EXPECT_NE(log.find("não é https://"), std::string::npos) << log;
  EXPECT_EQ(sefaz.Pedidos(), 0);
}

// The shared authority of RS answers an hour ahead outside daylight saving:
// only its answers are corrected, and only when that far off.
TEST_F(StatusServico, RelogioDaAutoridadeCompartilhadaCorrigido) {
  struct Caso {
    int desvioMin;
    bool dominio;
    int esperadoMin;
  };
  for (const Caso& caso : {Caso{60, true, 0}, Caso{60, false, 60}, Caso{30, true, 30}}) {
    TServidorSefaz sefaz;
    sefaz.DesvioDoRelogioMin = caso.desvioMin;
    TFiscNFe c;
    Configurar(c, sefaz, testing_support::CadeiaTeste());
    TNFeStatusServico status(c);
    if (caso.dominio) status.DominioSVRS = "127.0.0.1";
    ASSERT_TRUE(status.Executar());
    const double minutos =
        (status.dhRecbto.Value() - AgoraNoFuso({TTimeZoneModoDeteccao::tzUF, {}}, 35).Value()) * 24 * 60;
    EXPECT_NEAR(minutos, caso.esperadoMin, 2) << caso.desvioMin << (caso.dominio ? " SVRS" : "");
  }
}

TEST_F(StatusServico, SemLogTratadoOErroSobeAoChamador) {
  TServidorSefaz sefaz(testing_support::ServidorNaoConfiavel());
  TFiscNFe c;
  Configurar(c, sefaz, testing_support::CadeiaTeste());
  TNFeStatusServico status(c);
  EXPECT_THROW(status.Executar(), EFiscDFeException);
}

}  // namespace
