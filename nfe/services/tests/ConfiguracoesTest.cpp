// Settings of the NF-e component: setters with their clamps and checks, the
// library table, Assign, the INI round trip with encrypted secrets, and the
// document folders.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/crypto/CryptoSupport.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/DFeSSL.h"
#include "tests/TestSupport.h"

using namespace nfe;

namespace {

// Exercises TConfiguracoesNFe in memory and through an INI file, mostly by calling a setter and
// reading back what was kept. Preencher fills one object for both the INI round trip and the
// Assign case, so the values asserted there come from it. ChaveCryptINI has to be set before
// GravarIni or LerIni, because the secrets are ciphered under it. Objects built over a TDFeSSL
// also show that values pass on to that facade. The closing case pins CifrarComChave, which the
// old-file case uses to build its input.
TEST(Configuracoes, UFValidaOuErroComONome) {
  TConfiguracoesNFe c;
  EXPECT_EQ(c.WebServices().UF(), "SP");
  EXPECT_EQ(c.WebServices().UFCodigo(), 35);
  c.WebServices().UF("RS");
  EXPECT_EQ(c.WebServices().UFCodigo(), 43);
  // Codes are matched exactly as written: "rs" is refused although "RS" is valid. The message has
  // to quote the refused text, so for the empty string the search is for two adjacent quotes.
  for (const char* invalida : {"rs", "XX", "", "EX", "S"}) {
    try {
      c.WebServices().UF(invalida);
      ADD_FAILURE() << invalida;
    } catch (const EFiscDFeException& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + invalida + "\""), std::string::npos) << e.what();
    }
    // A refused value must leave both the state and its code untouched, still RS and 43. A setter
    // that stored first and checked afterwards would fail here.
    EXPECT_EQ(c.WebServices().UF(), "RS");
    EXPECT_EQ(c.WebServices().UFCodigo(), 43);
  }
}

TEST(Configuracoes, TentativasEIntervaloComLimites) {
  TConfiguracoesNFe c;
  // Zero attempts is not accepted as a value: it turns into 5, while 3 is kept as given.
  c.WebServices().Tentativas(0);
  EXPECT_EQ(c.WebServices().Tentativas(), 5);
  c.WebServices().Tentativas(3);
  EXPECT_EQ(c.WebServices().Tentativas(), 3);
  // 1000 is the floor: 500 is raised to it, and 1001, just above, passes unchanged.
  c.WebServices().IntervaloTentativas(500);
  EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);
  c.WebServices().IntervaloTentativas(1001);
  EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1001u);
}

TEST(Configuracoes, TabelaDeBibliotecas) {
  TConfiguracoesNFe c;
  TGeralConf& g = c.Geral();
  // The steps build on each other. The general choice fills in the specific libraries; changing
  // one of those works the general choice out again. WinINet among the OpenSSL parts matches no
  // known set, so it reads libCustom, and putting the HTTP part back restores libOpenSSL.
  g.SSLLib(TSSLLib::libOpenSSL);
  EXPECT_EQ(g.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
  g.SSLHttpLib(TSSLHttpLib::httpWinINet);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
  g.SSLHttpLib(TSSLHttpLib::httpOpenSSL);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libOpenSSL);
  g.SSLLib(TSSLLib::libWinCrypt);
  EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libWinCrypt);
}

TEST(Configuracoes, SepararPorMesEDia) {
  TConfiguracoesNFe c;
  TArquivosConf& a = c.Arquivos();
  // Day folders live inside month folders, so the two flags are tied: turning the day on turns the
  // month on, and turning the month off takes the day with it.
  a.SepararPorDia(true);
  EXPECT_TRUE(a.SepararPorMes());
  a.SepararPorMes(false);
  EXPECT_FALSE(a.SepararPorDia());
}

TEST(Configuracoes, PastasPorData) {
  testing_support::TempDir pasta;
  const rtl::TDateTime data = rtl::TDateTime::EncodeDate(2024, 3, 5);
  struct Caso {
    bool ano, mes, dia;
    const char* sub;
  };
  // Without a year folder the month carries the year, "202403"; with one it shrinks to "03" below
  // "2024". The day adds a further level.
  for (const Caso& caso : {Caso{false, true, false, "202403"}, Caso{true, true, false, "2024/03"},
                           Caso{true, true, true, "2024/03/05"}}) {
    TConfiguracoesNFe c;
    c.Arquivos().PathSalvar(pasta.Path().string());
    c.Arquivos().SepararPorAno = caso.ano;
    // Month goes before day because the day setter can switch the month on. In the first two rows
    // the later SepararPorDia(false) must leave the month as it was.
    c.Arquivos().SepararPorMes(caso.mes);
    c.Arquivos().SepararPorDia(caso.dia);
    // The first argument is empty, and the result then hangs from PathSalvar.
    const std::string r = c.Arquivos().GetPath("", "NFe", "", "", data);
    EXPECT_EQ(r, pasta.Path().string() + "/" + caso.sub);
    // GetPath also creates the folder, nested levels included, so callers can write into the
    // result straight away.
    EXPECT_TRUE(std::filesystem::is_directory(r));
  }
}

TEST(Configuracoes, PastaDoModeloComLiteral) {
  testing_support::TempDir pasta;
  TConfiguracoesNFe c;
  c.Arquivos().PathSalvar(pasta.Path().string());
  c.Arquivos().AdicionarLiteral = true;
  // Model 65 selects the NFCe folder name, added because AdicionarLiteral is on. The empty date
  // leaves no trace in the path.
  EXPECT_EQ(c.Arquivos().GetPathNFe({}, "", "", 65), pasta.Path().string() + "/NFCe");
  TConfiguracoesNFe v;
  EXPECT_EQ(v.Arquivos().PathSalvar().substr(v.Arquivos().PathSalvar().size() - 5), "Docs/");
}

TEST(Configuracoes, CodigosNFe) {
  TConfiguracoesNFe c;
  c.Geral().ModeloDF(TdfModeloDF::moNFCe);
  EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);
  // The identifier is kept as six digits padded with zeros: "7" becomes "000007", and text that is
  // no number becomes all zeros instead of raising an error.
  c.Geral().IdCSC("7");
  EXPECT_EQ(c.Geral().IdCSC(), "000007");
  c.Geral().IdCSC("abc");
  EXPECT_EQ(c.Geral().IdCSC(), "000000");
  c.Geral().CSC("  CODIGO-CSC  ");
  EXPECT_EQ(c.Geral().CSC(), "CODIGO-CSC");
  // A format with no marker would lose the alert's message, so the standard format takes its
  // place. The message marker alone is enough for a custom format to be kept.
  c.Geral().FormatoAlerta("sem marcador");
  EXPECT_EQ(c.Geral().FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  c.Geral().FormatoAlerta("%MSG%!");
  EXPECT_EQ(c.Geral().FormatoAlerta(), "%MSG%!");
}

TEST(Configuracoes, FusoManual) {
  TConfiguracoesNFe c;
  c.WebServices().TimeZoneConf(TTimeZoneModoDeteccao::tzManual, "-04:00");
  EXPECT_EQ(c.WebServices().TimeZoneConf().TimeZoneStr, "-04:00");
  // Each entry breaks one part of the sign, hh:mm shape: a one-digit hour, no sign, a dash for the
  // colon, an hour beyond the day and minutes beyond 59.
  for (const char* ruim : {"-4:00", "03:00", "-03-00", "-25:00", "-03:75"})
    EXPECT_THROW(c.WebServices().TimeZoneConf(TTimeZoneModoDeteccao::tzManual, ruim), EFiscDFeException) << ruim;
  // Manual mode without a text still ends up with a six-character offset, the length of "-04:00".
  // Only the length is checked, not which offset was filled in.
  c.WebServices().TimeZoneConf(TTimeZoneModoDeteccao::tzManual);
  EXPECT_EQ(c.WebServices().TimeZoneConf().TimeZoneStr.size(), 6u);
  // The text belongs to manual mode only: passed with tzUF it is dropped, not stored for later.
  c.WebServices().TimeZoneConf(TTimeZoneModoDeteccao::tzUF, "-04:00");
  EXPECT_EQ(c.WebServices().TimeZoneConf().TimeZoneStr, "");
}

// The settings as the company screen fills them.
void Preencher(TConfiguracoesNFe& c) {
  // A reader needs this same key to get the three secrets below back from the INI.
  c.ChaveCryptINI = "chave-da-instalacao";
  c.Geral().SSLLib(TSSLLib::libOpenSSL);
  c.Geral().ModeloDF(TdfModeloDF::moNFCe);
  c.Geral().IdCSC("12");
  c.Geral().CSC("CSC-SECRETO-123");
  c.Geral().RetirarAcentos = false;
  c.WebServices().UF("MG");
  c.WebServices().Ambiente = TdfTipoAmbiente::taProducao;
  c.WebServices().Tentativas(7);
  c.WebServices().ProxyHost("proxy.local");
  c.WebServices().ProxyPass("PROXY-SECRETO");
  c.Certificados().Senha("PFX-SECRETO");
  c.Certificados().ArquivoPFX("/certificados/empresa.pfx");
  // The blanks and lower case are deliberate: the setter normalises the serial number, and the INI
  // case expects "5A17".
  c.Certificados().NumeroSerie(" 5a 17 ");
  // Also switches SepararPorMes on, which the INI case checks after reading.
  c.Arquivos().SepararPorDia(true);
  c.Arquivos().PathNFe = "/docs/nfe";
  c.RespTec().IdCSRT = 1;
}

TEST(Configuracoes, IniComSegredosCifrados) {
  testing_support::TempDir pasta;
  const std::string arquivo = pasta.File("FiscNFe.ini");
  {
    // The writing objects end with this block, so everything read afterwards can come only from
    // the file.
    TConfiguracoesNFe c;
    Preencher(c);
    rtl::TIniFile ini(arquivo);
    c.GravarIni(ini);
  }
  const std::string texto = testing_support::ReadFile(arquivo);
  // Searches the raw file, not the parsed values, so a secret stored under any section or key
  // would be found.
  for (const char* segredo : {"CSC-SECRETO-123", "PROXY-SECRETO", "PFX-SECRETO"})
    EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo << " is written in the clear";
  EXPECT_NE(texto.find("enc1:"), std::string::npos);

  TDFeSSL ssl;
  // Built over a facade so that LerIni is seen to apply values through the setters; plain
  // assignment to fields would leave ssl empty.
  TConfiguracoesNFe lida(&ssl);
  lida.ChaveCryptINI = "chave-da-instalacao";
  lida.LerIni(rtl::TIniFile(arquivo));
  EXPECT_EQ(lida.Geral().CSC(), "CSC-SECRETO-123");
  EXPECT_EQ(lida.WebServices().ProxyPass(), "PROXY-SECRETO");
  EXPECT_EQ(lida.Certificados().Senha(), "PFX-SECRETO");
  EXPECT_EQ(lida.Certificados().NumeroSerie(), "5A17");
  EXPECT_EQ(lida.Geral().IdCSC(), "000012");
  EXPECT_EQ(lida.Geral().ModeloDF(), TdfModeloDF::moNFCe);
  EXPECT_EQ(lida.Geral().SSLLib(), TSSLLib::libOpenSSL);
  EXPECT_FALSE(lida.Geral().RetirarAcentos);
  EXPECT_EQ(lida.WebServices().UF(), "MG");
  EXPECT_EQ(lida.WebServices().Tentativas(), 7);
  EXPECT_EQ(lida.WebServices().Ambiente, TdfTipoAmbiente::taProducao);
  EXPECT_TRUE(lida.Arquivos().SepararPorMes());
  EXPECT_EQ(lida.Arquivos().PathNFe, "/docs/nfe");
  EXPECT_EQ(lida.RespTec().IdCSRT, 1);
  EXPECT_EQ(ssl.ProxyHost, "proxy.local");  // the setters reached the facade
  EXPECT_EQ(ssl.ArquivoPFX(), "/certificados/empresa.pfx");

  TConfiguracoesNFe outraChave;
  // A wrong key must raise an error instead of yielding garbage as a password. With no key at all,
  // as below, reading goes on and the secret is left empty.
  outraChave.ChaveCryptINI = "outra";
  EXPECT_THROW(outraChave.LerIni(rtl::TIniFile(arquivo)), EFiscDFeException);

  TConfiguracoesNFe semChave;
  semChave.LerIni(rtl::TIniFile(arquivo));
  EXPECT_EQ(semChave.Geral().CSC(), "");
}

TEST(Configuracoes, SegredoDeArquivoAntigoEhLidoERecifrado) {
  testing_support::TempDir pasta;
  const std::string arquivo = pasta.File("antigo.ini");
  const std::string chave = "chave-da-instalacao";
  // Builds a value in the older form: ciphered with the key, then Base64, with no "enc1:" in
  // front. LerIni has to tell the two forms apart by that prefix.
  const std::string antigo = CifrarComChave("SENHA-ANTIGA", chave);
  rtl::TIniFile(arquivo).WriteString("DFe", "Senha", core::crypto::Base64Encode({antigo.begin(), antigo.end()}));

  TConfiguracoesNFe c;
  c.ChaveCryptINI = chave;
  c.LerIni(rtl::TIniFile(arquivo));
  EXPECT_EQ(c.Certificados().Senha(), "SENHA-ANTIGA");
  rtl::TIniFile ini(arquivo);
  c.GravarIni(ini);
  // rfind with position 0 is a starts-with test: saving must have replaced the old form with the
  // prefixed one.
  EXPECT_EQ(rtl::TIniFile(arquivo).ReadString("DFe", "Senha", "").rfind("enc1:", 0), 0u);
  TConfiguracoesNFe relida;
  relida.ChaveCryptINI = chave;
  relida.LerIni(rtl::TIniFile(arquivo));
  EXPECT_EQ(relida.Certificados().Senha(), "SENHA-ANTIGA");
}

TEST(Configuracoes, AssignCopiaPelosSetters) {
  TConfiguracoesNFe de;
  Preencher(de);
  TDFeSSL ssl;
  TConfiguracoesNFe para(&ssl);
  // The target has its own facade and the source has none, so the proxy host found in ssl can only
  // have come through the target's setters.
  para.Assign(de);
  EXPECT_EQ(para.Geral().CSC(), "CSC-SECRETO-123");
  EXPECT_EQ(para.WebServices().UF(), "MG");
  EXPECT_EQ(para.Certificados().Senha(), "PFX-SECRETO");
  EXPECT_EQ(para.Arquivos().PathNFe, "/docs/nfe");
  EXPECT_EQ(ssl.ProxyHost, "proxy.local");
  EXPECT_FALSE(para.Geral().IdentarXML);
}

TEST(CifrarComChave, DuasVezesDevolveOValor) {
  // The cipher is its own inverse: the same call with the same key both hides and restores a
  // value.
  EXPECT_EQ(CifrarComChave(CifrarComChave("senha", "k1"), "k1"), "senha");
  EXPECT_EQ(CifrarComChave("aaa", "a"), "aaa");  // equal bytes stay
  // An empty text or an empty key returns the input as it was.
  EXPECT_EQ(CifrarComChave("", "k"), "");
  EXPECT_EQ(CifrarComChave("x", ""), "x");
}

}  // namespace
