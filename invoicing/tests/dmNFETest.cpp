// The invoice data module: settings from the company record, the note list's
// status text, the status window and the look-ups.

#include <gtest/gtest.h>

#include <vector>

#include "core/dm.h"
#include "platform/crypto/SecretCipher.h"
#include "invoicing/NFeStatusMenu.h"
#include "invoicing/tests/NotaFixture.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"

using namespace invoicing_test;
using nfe::TdfTipoEmissao;

namespace {

class DmNFETest : public NotaTest {};

TEST_F(DmNFETest, ConfiguracaoDaEmpresa) {
  ASSERT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
  nfe::TConfiguracoesNFe& conf = NFE().FiscNFe1.Configuracoes();
  EXPECT_EQ(conf.WebServices().UF(), "SP");
  EXPECT_EQ(conf.WebServices().Ambiente, nfe::TdfTipoAmbiente::taHomologacao);
  EXPECT_EQ(conf.Geral().FormaEmissao, TdfTipoEmissao::teNormal);
  EXPECT_EQ(conf.Geral().VersaoDF, nfe::TdfVersaoDF::ve400);
  EXPECT_EQ(conf.Geral().SSLLib(), nfe::TSSLLib::libOpenSSL);
  EXPECT_EQ(conf.WebServices().AguardarConsultaRet, 5000u);
  EXPECT_EQ(conf.WebServices().Tentativas(), 5);
  EXPECT_EQ(conf.WebServices().TimeOut(), 30000);
  EXPECT_FALSE(conf.Geral().ValidarDigest);
  EXPECT_FALSE(conf.Geral().Salvar);
  // The certificate of the record opens with its password.
  EXPECT_EQ(NFE().FiscNFe1.SSL().CertCNPJ(), testing_support::CadeiaTeste().CNPJ);

  Empresa({{"CERTIFICADO_AMBIENTE", 0}});
  EXPECT_EQ(conf.WebServices().Ambiente, nfe::TdfTipoAmbiente::taProducao);
}

TEST_F(DmNFETest, ContingenciaPelaUF) {
  Empresa({{"UF", "BA"}, {"CERTIFICADO_FORMAEMISSAO", 1}});
  EXPECT_EQ(NFE().FiscNFe1.Configuracoes().Geral().FormaEmissao, TdfTipoEmissao::teSVCRS);
  Empresa({{"UF", "SP"}});
  EXPECT_EQ(NFE().FiscNFe1.Configuracoes().Geral().FormaEmissao, TdfTipoEmissao::teSVCAN);
}

TEST_F(DmNFETest, BibliotecasMantidasComMenosUm) {
  Empresa({{"CERTIFICADO_TIPO_EMISSAO", 0}});
  EXPECT_EQ(NFE().FiscNFe1.Configuracoes().Geral().SSLLib(), nfe::TSSLLib::libNone);
  Empresa({{"CERTIFICADO_TIPO_EMISSAO", -1}});
  EXPECT_EQ(NFE().FiscNFe1.Configuracoes().Geral().SSLLib(), nfe::TSSLLib::libNone);
  invoicing::TdmNFE novo(Dm(), Cad());  // a fresh module keeps the OpenSSL set
  novo.LerConfiguracao();
  EXPECT_EQ(novo.FiscNFe1.Configuracoes().Geral().SSLLib(), nfe::TSSLLib::libOpenSSL);
}

// A bad value is reported by name and blocks NF-e work until it is fixed.
TEST_F(DmNFETest, ValorInvalidoBloqueiaNFe) {
  struct Caso {
    const char* coluna;
    rtl::Variant valor;
    const char* trecho;
  };
  for (const Caso& c : {Caso{"CERTIFICADO_FORMAEMISSAO", 2, "Forma de emissão"},
                        Caso{"CERTIFICADO_AMBIENTE", 5, "Ambiente"}, Caso{"UF", "XX", "UF"},
                        Caso{"CERTIFICADO_TIPO_EMISSAO", 9, "Bibliotecas"},
                        Caso{"CERTIFICADO_VERSAODF", 7, "Versão"}}) {
    const rtl::Variant antes = Conn().ExecScalar(std::string("SELECT ") + c.coluna + " FROM CONTRIBUINTE");
    Empresa({{c.coluna, c.valor}});
    EXPECT_FALSE(NFE().Configurado()) << c.coluna;
    EXPECT_NE(NFE().ErroConfiguracao().find(c.trecho), std::string::npos) << NFE().ErroConfiguracao();
    EXPECT_THROW(NFE().ExigirConfiguracao(), nfe::EFiscDFeException);
    EXPECT_THROW(Enviar().GerarNFe(1, false, *std::make_unique<nfe::TNFe>()), nfe::EFiscDFeException);
    Empresa({{c.coluna, antes}});
    EXPECT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
  }
}

// A new installation's company row has only its name: the status bar says to
// register the company, not that an empty UF is invalid. Once a CNPJ or a UF
// is there, each bad value is named again.
TEST_F(DmNFETest, EmpresaAindaNaoCadastradaDizOQueFazer) {
  Empresa({{"CNPJ", rtl::Variant()}, {"UF", rtl::Variant()}});
  EXPECT_FALSE(NFE().Configurado());
  EXPECT_EQ(NFE().ErroConfiguracao(), invoicing::kEmpresaNaoCadastrada);
  EXPECT_NE(NFE().ErroConfiguracao().find("Configurações → Empresa"), std::string::npos);
  EXPECT_THROW(NFE().ExigirConfiguracao(), nfe::EFiscDFeException);

  Empresa({{"CNPJ", "11222333000181"}});
  EXPECT_FALSE(NFE().Configurado());
  EXPECT_NE(NFE().ErroConfiguracao().find("UF inválida"), std::string::npos) << NFE().ErroConfiguracao();
  Empresa({{"UF", "SP"}});
  EXPECT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
}

// The company screen's save reaches the module at once (a new installation
// fills the NF-e page after the start): what is sent next takes it. Another
// company saved on that screen leaves the run's settings alone.
TEST_F(DmNFETest, EmpresaGravadaValeAoSalvar) {
  Empresa({{"UF", "XX"}});
  ASSERT_FALSE(NFE().Configurado());
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET UF = 'SP', CERTIFICADO_AMBIENTE = 0 WHERE ID = 1");
  Cad().Contribuinte.Refresh();  // as the screen's save leaves it
  Dm().FEmpresa = 1;
  Dm().Alterado(core::Tdm::TAlteracao::Empresa);
  EXPECT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
  EXPECT_EQ(NFE().FiscNFe1.Configuracoes().WebServices().Ambiente, nfe::TdfTipoAmbiente::taProducao);

  Inserir("CONTRIBUINTE", {{"ID", 2}, {"RAZAOSOCIAL", "OUTRA EMPRESA"}, {"UF", "XX"}});
  Cad().Contribuinte.Refresh();
  ASSERT_TRUE(Cad().Contribuinte.Locate("ID", {rtl::Variant(2)}));
  Dm().Alterado(core::Tdm::TAlteracao::Empresa);
  EXPECT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
}

TEST_F(DmNFETest, SenhaGuardadaCifrada) {
  Empresa({{"CERTIFICADO_SENHA", "cifrada"}});
  NFE().DecifrarSegredo = [](const std::string& guardado) {
    return guardado == "cifrada" ? testing_support::CadeiaTeste().Senha : guardado;
  };
  NFE().LerConfiguracao();
  EXPECT_EQ(NFE().FiscNFe1.SSL().CertCNPJ(), testing_support::CadeiaTeste().CNPJ);
}

TEST_F(DmNFETest, SituacaoNaListaDeNotas) {
  Nota(1, kConsumidorSP);
  Nota(2, kConsumidorSP, {{"CTIPONFE", "2"}});
  Nota(3, kConsumidorSP, {{"CPROTOCOLO", "135240000000001"}, {"CSTAT", 100}});
  Nota(4, kConsumidorSP, {{"CPROTOCOLO", "135240000000002"}, {"CSTAT", 302}, {"MSG_RETORNO", "Uso Denegado"}});
  Nota(5, kConsumidorSP, {{"CPROTOCOLO", "135240000000003"}, {"CPROTCANCELAMENTO", "135240000000004"}});
  db::TQuery& lista = NFE().sqlConsultaNota;
  lista.SetSQL("SELECT * FROM TNOTA ORDER BY HANDLE");
  lista.Open();
  std::vector<std::string> situacoes;
  for (lista.First(); !lista.Eof(); lista.Next()) situacoes.push_back(lista.FieldByName("SITUACAO").AsString());
  EXPECT_EQ(situacoes, (std::vector<std::string>{"AGUARDANDO", "ENTRADA MANUAL", "AUTORIZADA", "DENEGADA",
                                                 "CANCELADA"}));
}

TEST_F(DmNFETest, JanelaDeStatus) {
  struct Janela : invoicing::IJanelaStatus {
    std::vector<std::string> eventos;
    void Mostrar(const std::string& t) override { eventos.push_back(t); }
    void Esconder() override { eventos.push_back("<escondida>"); }
    void ProcessarMensagens() override { eventos.push_back("<mensagens>"); }
  } janela;
  NFE().JanelaStatus = &janela;
  NFE().FiscNFe1StatusChange(nfe::TStatusFiscNFe::stNFeConsulta);
  NFE().FiscNFe1StatusChange(nfe::TStatusFiscNFe::stNFeEvento);
  NFE().FiscNFe1StatusChange(nfe::TStatusFiscNFe::stIdle);
  EXPECT_EQ(janela.eventos, (std::vector<std::string>{"Consultando NFe...", "<mensagens>", "<mensagens>",
                                                      "<escondida>", "<mensagens>"}));
}

TEST_F(DmNFETest, ChavesEConsultas) {
  const auto h1 = NFE().CreateHandle("TNOTA");
  EXPECT_EQ(NFE().CreateCodigo("TNOTA"), h1 + 1);
  EXPECT_EQ(NFE().RetornaHandleCFOP("5102"), 5102);
  EXPECT_EQ(NFE().RetornaHandleCFOP("5.102"), 0);
  EXPECT_EQ(NFE().RetornaHandleCFOP("1999"), 0);
  EXPECT_EQ(NFE().RetornaDescricaoCFOP(6102), "VENDA DE MERCADORIA A OUTRO ESTADO");
  EXPECT_EQ(NFE().RetornaDescricaoCFOP(1), "");
  EXPECT_EQ(NFE().RetornaEmailTransportadora(kTransportadora), "contato@exemplo.com.br");
  EXPECT_EQ(NFE().RetornaEmailTransportadora(999), "");
}

}  // namespace

namespace {

// The menu's status request through the module's component, on the
// authority's stand-in, with the secrets stored encrypted.
TEST_F(DmNFETest, StatusDoServicoPeloMenu) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  const core::SecretCipher cifra(core::SecretCipher::Key{7});
  Empresa({{"CERTIFICADO_SENHA", cifra.Encrypt(testing_support::CadeiaTeste().Senha)},
           {"CERTIFICADO_ID_CSC", cifra.Encrypt("CSC-DE-TESTE-0001")}, {"CERTIFICADO_ID_TOKEN", "2"}});
  NFE().DecifrarSegredo = [cifra](const std::string& guardado) { return cifra.Decrypt(guardado); };
  invoicing::TNFeStatusMenu menu(NFE());
  menu.LerConfiguracao();
  ASSERT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
  EXPECT_EQ(NFE().FiscNFe1.Configuracoes().Geral().CSC(), "CSC-DE-TESTE-0001");
  EXPECT_EQ(NFE().FiscNFe1.Configuracoes().Geral().IdCSC(), "000002");

  testing_sefaz::TServidorSefaz sefaz;
  NFE().FiscNFe1.Configuracoes().WebServices().Params = sefaz.Servicos("NFe_SP_H");
  NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
  std::string motivo;
  ASSERT_TRUE(menu.StatusServico(motivo));
  EXPECT_EQ(motivo, "Servico em Operacao");
  EXPECT_EQ(sefaz.Pedidos(), 1);
  menu.MarcarServidorNfe();
  EXPECT_TRUE(NFE().ServidorNfe);

  // A company record the settings cannot be loaded from stops the request.
  Empresa({{"UF", "XX"}});
  EXPECT_THROW(menu.StatusServico(motivo), nfe::EFiscDFeException);
}

// The authorities of the servers' chain are a setting of the company: an
// unverified server, and a setting that cannot be read, say what to install
// and where; the chain's folder, with other files in it, is trusted.
TEST_F(DmNFETest, AutoridadesDosServidoresPelaEmpresa) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  testing_sefaz::TServidorSefaz sefaz;
  invoicing::TNFeStatusMenu menu(NFE());
  const auto status = [&]() -> std::string {
    NFE().FiscNFe1.Configuracoes().WebServices().Params = sefaz.Servicos("NFe_SP_H");
    std::string motivo;
    try {
      menu.StatusServico(motivo);
    } catch (const nfe::EFiscDFeException& e) {
      return e.what();
    }
    return motivo;
  };
  const std::string semCadeia = status();
  EXPECT_NE(semCadeia.find("Certificado do servidor da SEFAZ não verificado"), std::string::npos) << semCadeia;
  EXPECT_NE(semCadeia.find("ICP-Brasil"), std::string::npos) << semCadeia;
  EXPECT_NE(semCadeia.find("CONFIG. NFE → \"Autoridades Certificadoras (ICP-Brasil)\""), std::string::npos)
      << semCadeia;

  testing_support::TempDir pasta;
  testing_support::WriteFile(pasta.File("ac-raiz.crt"),
                             testing_support::ReadFile(testing_support::CadeiaTeste().ArquivoCaPem));
  testing_support::WriteFile(pasta.File("LEIAME.txt"), "cadeia de teste");
  Empresa({{"CERTIFICADO_PATHCA", pasta.Path().string()}});
  EXPECT_EQ(NFE().FiscNFe1.SSL().CaArquivo, pasta.Path().string());
  EXPECT_EQ(status(), "Servico em Operacao");

  Empresa({{"CERTIFICADO_PATHCA", pasta.File("nao-existe.pem")}});
  const std::string ilegivel = status();
  EXPECT_NE(ilegivel.find("Autoridades certificadoras da NF-e ilegíveis: "), std::string::npos) << ilegivel;
  EXPECT_NE(ilegivel.find("nao-existe.pem"), std::string::npos) << ilegivel;
}

// The notes' times carry the offset of the company's state, and the module's
// clock is the wall clock there, whatever the computer's time zone.
TEST_F(DmNFETest, RelogioDaEmpresa) {
  const nfe::TWebServicesConf& ws = NFE().FiscNFe1.Configuracoes().WebServices();
  EXPECT_EQ(ws.TimeZoneConf().Modo, nfe::TTimeZoneModoDeteccao::tzUF);
  const double agora = NFE().Agora().Value();
  const double sp = nfe::AgoraNoFuso({nfe::TTimeZoneModoDeteccao::tzManual, "-03:00"}, 35).Value();
  EXPECT_NEAR(agora, sp, 1.0 / 24 / 60) << "SP keeps UTC-3";
  Empresa({{"UF", "AM"}});
  EXPECT_NEAR(NFE().Agora().Value(), sp - 1.0 / 24, 1.0 / 24 / 60) << "AM is an hour behind";
}

}  // namespace
