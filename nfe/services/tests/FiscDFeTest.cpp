// Component base: the services table lookup with its redirections and errors,
// schema files by version, saving XML and the error exit.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/FiscDFe.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include "tests/SmallDisk.h"
#include "tests/TestSupport.h"

using namespace nfe;
using testing_support::TempDir;

namespace {

// A small table that points at loopback servers.
const char* kTabela =
    "; test table\r\n"
    "[NFe_AC_P]\r\nUsar=NFe_SVRS_P\r\n"
    "[NFe_SVRS_P]\r\nNfeAutorizacao_4.00=https://127.0.0.1:8443/autorizacao\r\n"
    "NfeStatusServico_3.10=https://127.0.0.1:8443/status310\r\n"
    "[NFe_MA_H]\r\nUsar=NFe_SVAN_H\r\nNfeConsultaCadastro_2.0=https://127.0.0.1:8443/cadastro\r\n"
    "[NFe_SVAN_H]\r\nNfeAutorizacao_4.00=https://127.0.0.1:8443/svan\r\n"
    "[NFCe_MG_P]\r\nNfeConsultaCadastro_4.00=\r\nNfeStatusServico_4.00=https://127.0.0.1:8443/mg\r\n"
    "[NFe_XX_P]\r\nUsar=NFe_YY_P\r\n[NFe_YY_P]\r\nUsar=NFe_XX_P\r\n"
    "[NFe_ZZ_P]\r\nUsar=NFe_NADA_P\r\n"
    "[NFe_BA_P]\r\nNfeStatusServico_4.00=https://127.0.0.1:8443/ba\r\nSoapAction=SOAP_V4_BA\r\n"
    "[SOAP_V4_BA]\r\nNfeStatusServico_4.00=http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\r\n";

// A component that knows the registry-query schema, as the NF-e one does.
class TComponenteTeste : public TFiscDFe {
public:
  // Loads kTabela into the component's own settings, so every look-up in these tests reads this
  // table. Splitting on '\n' leaves a '\r' at the end of each line, which would otherwise become
  // part of the section names and addresses.
  TComponenteTeste() {
    std::vector<std::string> linhas;
    for (std::string& l : rtl::Split(kTabela, '\n')) {
      // The empty check comes first because back() on an empty string is undefined, and a split
      // can yield empty lines.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      linhas.push_back(l);
    }
    Configuracoes().WebServices().Params = linhas;
  }
  // Ties the service name to the base name of its schema files: "consCad" here leads to
  // consCad_v2.00.xsd in the schema folder. Services without a known schema answer with an empty
  // name.
  std::string SchemaDoLayout(const std::string& servico) const override {
    return servico == "NfeConsultaCadastro" ? "consCad" : "";
  }
};

// The section name is built from model, state and environment: "NFe", "AC" and taProducao give
// NFe_AC_P. That section holds only Usar=NFe_SVRS_P, so the address has to come from the section
// it points to.
TEST(ServicosDoComponente, AchaPorRedirecionamentoEVersao) {
  TComponenteTeste c;
  double versao = 4.00;
  std::string url;
  c.LerServicoDeParams("NFe", "AC", TdfTipoAmbiente::taProducao, "NfeAutorizacao", versao, url);
  EXPECT_EQ(url, "https://127.0.0.1:8443/autorizacao");
  EXPECT_DOUBLE_EQ(versao, 4.00);

  // versao goes in as the version wanted and comes out as the version found. NFe_SVRS_P lists the
  // status service only under 3.10, so a request for 4.00 gets that address and versao drops to
  // 3.10. It must be set again before each call.
  versao = 4.00;
  c.LerServicoDeParams("NFe", "AC", TdfTipoAmbiente::taProducao, "NfeStatusServico", versao, url);
  EXPECT_EQ(url, "https://127.0.0.1:8443/status310");
  EXPECT_DOUBLE_EQ(versao, 3.10);

  // The longer overload also gives the SOAP action. NFe_BA_P names the section SOAP_V4_BA in its
  // SoapAction key, and the action stands there under the same service and version key as the
  // address.
  std::string servico, acao;
  versao = 4.00;
  c.LerServicoDeParams("NFe", "BA", TdfTipoAmbiente::taProducao, "NfeStatusServico", versao, url, servico, acao);
  EXPECT_EQ(acao, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");
}

// The only consCad schema in the folder is 2.00, so a request for 4.00 ends at 2.00, and the table
// key written as "_2.0" still matches. NFe_MA_H has both a Usar line and its own registry-query
// address; its own entry is the one used.
TEST(ServicosDoComponente, VersaoPeloSchemaEncontrado) {
  TempDir pasta;
  testing_support::WriteFile(pasta.File("consCad_v2.00.xsd"), "<x/>");
  TComponenteTeste c;
  c.Configuracoes().Arquivos().PathSchemas(pasta.Path().string());
  double versao = 4.00;
  std::string url;
  c.LerServicoDeParams("NFe", "MA", TdfTipoAmbiente::taHomologacao, "NfeConsultaCadastro", versao, url);
  EXPECT_EQ(url, "https://127.0.0.1:8443/cadastro");
  EXPECT_DOUBLE_EQ(versao, 2.00);
}

TEST(ServicosDoComponente, TresMensagensDeErro) {
  TComponenteTeste c;
  // Runs one look-up and turns its outcome into text. "sem erro" stands for a look-up that did not
  // throw, so a missing error fails the comparison and shows in the test output.
  const auto mensagem = [&c](const std::string& uf, TdfTipoAmbiente amb, const std::string& servico,
                             const std::string& modelo = "NFe") {
    double versao = 4.00;
    std::string url;
    try {
      c.LerServicoDeParams(modelo, uf, amb, servico, versao, url);
    } catch (const EFiscDFeException& e) {
      return std::string(e.what());
    }
    return std::string("sem erro");
  };
  // NFCe_MG_P has the key NfeConsultaCadastro_4.00 with nothing after the equals sign. An empty
  // address counts as not found, and the message names the service and the section searched.
  EXPECT_EQ(mensagem("MG", TdfTipoAmbiente::taProducao, "NfeConsultaCadastro", "NFCe"),
            "URL para o serviço \"NfeConsultaCadastro\" não encontrada na sessão \"NFCe_MG_P\" no arquivo \"FiscServicos\"");
  // NFe_XX_P points to NFe_YY_P, which points back to NFe_XX_P. The look-up must notice the circle
  // instead of following it for ever.
  EXPECT_EQ(mensagem("XX", TdfTipoAmbiente::taProducao, "NfeAutorizacao"),
            "Redirecionamento circular detectado: Sessão \"NFe_XX_P\" no arquivo \"FiscServicos\"");
  // NFe_ZZ_P exists but sends the look-up to a section that does not. The message names the
  // missing target, not the section that pointed to it.
  EXPECT_EQ(mensagem("ZZ", TdfTipoAmbiente::taProducao, "NfeAutorizacao"),
            "Sessão \"NFe_NADA_P\", não encontrada no arquivo \"FiscServicos\"");
  // Empty arguments are refused with messages of their own, instead of turning into a section name
  // that nobody would find in the table.
  EXPECT_EQ(mensagem("", TdfTipoAmbiente::taProducao, "NfeAutorizacao"), "UF não pode ser vazia");
  EXPECT_EQ(mensagem("AC", TdfTipoAmbiente::taProducao, "NfeAutorizacao", ""), "ModeloDFe não pode ser vazio");
}

// The table built into the program: every state reaches an authorisation
// address in both environments, for both models.
TEST(ServicosDoComponente, TabelaEmbutidaCobreTodosOsEstados) {
  TConfiguracoesNFe conf;
  TFiscDFe c;
  c.Configuracoes().WebServices().ResourceName = "FiscNFeServicos";
  // No file stands behind this path, so the addresses come from the built-in table that
  // ResourceName selects.
  c.Configuracoes().Arquivos().IniServicos("/nao/existe.ini");
  for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                         "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RS", "RR", "SC", "SE", "SP", "TO"})
    for (const char* modelo : {"NFe", "NFCe"})
      for (auto amb : {TdfTipoAmbiente::taProducao, TdfTipoAmbiente::taHomologacao}) {
        // Reset on every pass, because the look-up writes the version it found back into versao
        // and a lower one would carry over to the next state.
        double versao = 4.00;
        std::string url;
        c.LerServicoDeParams(modelo, uf, amb, "NfeAutorizacao", versao, url);
        EXPECT_EQ(url.rfind("https://", 0), 0u) << modelo << " " << uf;
        EXPECT_DOUBLE_EQ(versao, 4.00);
      }
}

// The folder also holds an event schema and a text file; neither may be taken for a version of
// "nfe".
TEST(SchemasDoComponente, VersaoExataOuAMaiorAbaixo) {
  TempDir pasta;
  for (const char* nome : {"nfe_v3.10.xsd", "nfe_v4.00.xsd", "envEvento_v1.00.xsd", "leiame.txt"})
    testing_support::WriteFile(pasta.File(nome), "<x/>");
  TFiscDFe c;
  c.Configuracoes().Arquivos().PathSchemas(pasta.Path().string());
  double v = 4.00;
  EXPECT_EQ(c.LocalizarArquivoSchema("nfe", v), pasta.Path().string() + "/nfe_v4.00.xsd");
  // Between 3.10 and 4.00 the lower one is chosen, never a newer one: 3.50 gives nfe_v3.10.xsd,
  // and v is changed to 3.10 so that the caller knows which version it got.
  v = 3.50;
  EXPECT_EQ(c.LocalizarArquivoSchema("nfe", v), pasta.Path().string() + "/nfe_v3.10.xsd");
  EXPECT_DOUBLE_EQ(v, 3.10);
  // Nothing is at or below 2.00. The answer is an empty name with v set to 0, not an exception;
  // the exception is kept for a folder without schemas.
  v = 2.00;
  EXPECT_EQ(c.LocalizarArquivoSchema("nfe", v), "");
  EXPECT_DOUBLE_EQ(v, 0);
  // The conversions between file name, text and number: the text form has two decimals, so 4
  // becomes "4.00", and a decimal comma is read like a point.
  EXPECT_EQ(TFiscDFe::VersaoDoSchema("envEvento_v1.00.xsd"), "1.00");
  EXPECT_EQ(TFiscDFe::VersaoParaTexto(4), "4.00");
  EXPECT_DOUBLE_EQ(TFiscDFe::TextoParaVersao("3,10"), 3.10);

  // A folder without schemas: the message says what goes there and where
  // the folder is set.
  TempDir vazia;
  c.Configuracoes().Arquivos().PathSchemas(vazia.Path().string());
  v = 4.00;
  try {
    c.LocalizarArquivoSchema("nfe", v);
    // Reached only when no exception came; without it the test would pass silently in that case.
    ADD_FAILURE() << "an empty schema folder was accepted";
  } catch (const EFiscDFeException& e) {
    const std::string msg = e.what();
    // rfind with position 0 can match only at the start of the text, so this tests the beginning
    // of the message. The other two checks accept their words at any place.
    EXPECT_EQ(msg.rfind("Nenhum arquivo de Schema encontrado na pasta: \r\n" + vazia.Path().string(), 0), 0u) << msg;
    EXPECT_NE(msg.find("pacote oficial de schemas da NF-e 4.00 (PL_009"), std::string::npos) << msg;
    EXPECT_NE(msg.find("CONFIG. NFE → \"Diretórios com os arquivos XSD(Schemas)\""), std::string::npos) << msg;
  }
}

// The services table in the data folder, when there is one, stands for the
// table built into the program.
TEST(ServicosDoComponente, ArquivoDaPastaDeDadosSubstituiATabela) {
  TempDir dados;
  testing_support::WriteFile(dados.File("FiscNFeServicos.ini"),
                             "[NFe_SP_H]\r\nNfeAutorizacao_4.00=https://sefaz.exemplo/NFeAutorizacao4\r\n");
  // The value is copied before setenv, which may invalidate the pointer getenv returned. The
  // pointer itself is used later only to tell an unset variable from one that was set, even to an
  // empty text.
  const char* antes = std::getenv("TRUMO_HOME");
  const std::string anterior = antes ? antes : "";
  // Must come before the look-up, which finds the data folder through this variable.
  setenv("TRUMO_HOME", dados.Path().string().c_str(), 1);
  TFiscDFe c;
  c.Configuracoes().WebServices().ResourceName = "FiscNFeServicos";
  double versao = 4.00;
  std::string url;
  c.LerServicoDeParams("NFe", "SP", TdfTipoAmbiente::taHomologacao, "NfeAutorizacao", versao, url);
  // Restored before the checks, since the environment belongs to the whole process and later tests
  // would otherwise look in a folder that is gone.
  if (antes) setenv("TRUMO_HOME", anterior.c_str(), 1);
  else unsetenv("TRUMO_HOME");
  // After the look-up, IniServicos gives the path of the table that was used.
  EXPECT_EQ(c.Configuracoes().Arquivos().IniServicos(), dados.File("FiscNFeServicos.ini"));
  EXPECT_EQ(url, "https://sefaz.exemplo/NFeAutorizacao4");
}

// The table is taken from the data folder as it stands when a service is
// looked up: a file put there, changed or removed while the program runs
// (after the status check at the start has used the table) counts from the
// next look-up on. A table the caller gave stays.
TEST(ServicosDoComponente, ArquivoDaPastaDeDadosValeDesdeAProximaConsulta) {
  TempDir dados;
  const char* antes = std::getenv("TRUMO_HOME");
  const std::string anterior = antes ? antes : "";
  setenv("TRUMO_HOME", dados.Path().string().c_str(), 1);
  TFiscDFe c;
  c.Configuracoes().WebServices().ResourceName = "FiscNFeServicos";
  // Always asks the same component c, so a table remembered from an earlier call would show as an
  // outdated address. The version is set afresh on each call because the look-up may change it.
  const auto url = [&c] {
    double versao = 4.00;
    std::string u;
    c.LerServicoDeParams("NFe", "SP", TdfTipoAmbiente::taHomologacao, "NfeAutorizacao", versao, u);
    return u;
  };
  // The answers are collected first and checked at the end, once the environment variable is back
  // to its former value.
  const std::string embutida = url();
  const auto arquivo = [&](const std::string& endereco) {
    testing_support::WriteFile(dados.File("FiscNFeServicos.ini"),
                               "[NFe_SP_H]\r\nNfeAutorizacao_4.00=" + endereco + "\r\n");
  };
  arquivo("https://sefaz.exemplo/NFeAutorizacao4");
  const std::string posto = url();
  arquivo("https://sefaz.exemplo/outra/NFeAutorizacao4");
  const std::string alterado = url();
  // With the file gone the look-up must return to the built-in table, so this answer has to equal
  // the first one.
  std::filesystem::remove(dados.File("FiscNFeServicos.ini"));
  const std::string removido = url();
  // From here on the table comes from the caller. The file written next holds another address for
  // the same section and service, and must not win over it.
  c.Configuracoes().WebServices().Params = {"[NFe_SP_H]", "NfeAutorizacao_4.00=https://dada.exemplo/ws"};
  arquivo("https://sefaz.exemplo/NFeAutorizacao4");
  const std::string dada = url();
  if (antes) setenv("TRUMO_HOME", anterior.c_str(), 1);
  else unsetenv("TRUMO_HOME");
  EXPECT_EQ(embutida.rfind("https://", 0), 0u);
  EXPECT_NE(embutida.find("fazenda.sp.gov.br"), std::string::npos) << embutida;
  EXPECT_EQ(posto, "https://sefaz.exemplo/NFeAutorizacao4");
  EXPECT_EQ(alterado, "https://sefaz.exemplo/outra/NFeAutorizacao4");
  EXPECT_EQ(removido, embutida);
  EXPECT_EQ(dada, "https://dada.exemplo/ws");
}

// The authorities' setting goes to the SSL facade at once and is kept in
// the settings file like the certificate's.
TEST(CertificadosDoComponente, AutoridadesDosServidores) {
  TFiscDFe c;
  // The setting is checked on SSL() straight after the setter, with no connection or other call
  // between them.
  c.Configuracoes().Certificados().CaArquivo("/etc/icp-brasil");
  EXPECT_EQ(c.SSL().CaArquivo, "/etc/icp-brasil");
  // The settings travel through an INI held in memory. The second component starts without the
  // setting, so the value on its SSL facade can only have come from LerIni.
  rtl::TIniFile ini = rtl::TIniFile::FromText("");
  c.Configuracoes().GravarIni(ini);
  TFiscDFe outro;
  outro.Configuracoes().LerIni(ini);
  EXPECT_EQ(outro.SSL().CaArquivo, "/etc/icp-brasil");
}

TEST(GravarDoComponente, DeclaracaoECodificacao) {
  TempDir pasta;
  TFiscDFe c;
  c.Configuracoes().Arquivos().PathSalvar(pasta.Path().string());
  // A text without an XML declaration gets the UTF-8 one in front. With no folder given, the file
  // goes to PathSalvar.
  ASSERT_TRUE(c.Gravar("a.xml", "<a>é</a>"));
  EXPECT_EQ(testing_support::ReadFile(pasta.File("a.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>é</a>");
  // Byte E9 is é in windows-1252. With false as the last argument the content is converted to
  // UTF-8 and the declaration is replaced to match; changing only one of the two would leave a
  // file that parsers misread.
  ASSERT_TRUE(c.Gravar("b.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><b>\xE9</b>", "", false));
  EXPECT_EQ(testing_support::ReadFile(pasta.File("b.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><b>é</b>");
  // A folder given in the call takes the place of PathSalvar and is created when it does not
  // exist. The "<->" marks are dropped from the saved text.
  ASSERT_TRUE(c.Gravar("c.xml", "<c><-><-></c>", pasta.File("sub")));
  EXPECT_EQ(testing_support::ReadFile(pasta.File("sub/c.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c></c>");
}

// A stored note of about `bytes` bytes, whole only with its closing tag.
std::string NotaDe(std::size_t bytes, char recheio) {
  // The fixed tags add a little to the filler, so the note is slightly longer than `bytes`.
  // Different filler letters make two notes differ along their whole length.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc><NFe><infNFe Id=\"NFe35\" x=\"" +
         std::string(bytes, recheio) + "\"/></NFe></nfeProc>";
}

// The files of a folder, but the filler of a full disk.
std::vector<std::string> Arquivos(const std::filesystem::path& pasta) {
  // Directory order is not defined, so the result can be compared directly only when at most one
  // name is expected.
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator(pasta))
    if (e.path().filename() != ".enchimento") nomes.push_back(e.path().filename().string());
  return nomes;
}

// A disk of 400 kB holding a note of 300 kB: a note of 600 kB does not fit.
// The save says so and the old note stays whole under its name.
TEST(GravarDoComponente, DiscoCheioMantemANotaAnteriorInteira) {
  testing_support::SmallDisk disco(400 * 1024);
  TFiscDFe c;
  c.Configuracoes().Arquivos().PathSalvar(disco.Path().string());
  const std::string antiga = NotaDe(300 * 1024, 'a');
  ASSERT_TRUE(c.Gravar("nota-procNFe.xml", antiga));
  // The second save uses the same name as the first, so a save that wrote straight over the file
  // would already have destroyed the old note when space ran out.
  try {
    c.Gravar("nota-procNFe.xml", NotaDe(600 * 1024, 'b'));
    ADD_FAILURE() << "a note larger than the disk was saved";
  } catch (const EFiscDFeException& e) {
    const std::string texto = e.what();
    EXPECT_EQ(texto.rfind("Erro ao salvar.", 0), 0u) << texto;
    // The failure depends on how SmallDisk sets its limit: a mounted disk reports that it is full,
    // otherwise the error is about the file size. Either way the message begins with "Erro ao
    // salvar."
    EXPECT_NE(texto.find(disco.Mounted() ? "disco cheio" : "excede o tamanho"), std::string::npos) << texto;
  }
  EXPECT_EQ(testing_support::ReadFile(disco.File("nota-procNFe.xml")), antiga);
  // A part-written file under another name must not stay behind either: the note is the only file
  // left.
  EXPECT_EQ(Arquivos(disco.Path()), std::vector<std::string>{"nota-procNFe.xml"});
}

// A process saving the note over and over, killed 30 times at any moment:
// the file under the name is always one whole note, never empty or cut.
TEST(GravarDoComponente, MortoNoMeioDaGravacaoNuncaDeixaANotaCortada) {
  TempDir pasta;
  // The two notes differ in filler and in size, 2 MB and 3 MB, so a cut file or a mixture of both
  // equals neither. Their size also stretches each write, which gives the kill more chance to land
  // inside one.
  const std::string a = NotaDe(2 << 20, 'a'), b = NotaDe(3 << 20, 'b');
  const std::string arquivo = pasta.File("nota-procNFe.xml");
  {
    // The first note is saved before any child starts, so a whole file is there even when a child
    // dies before finishing its first save.
    TFiscDFe c;
    c.Configuracoes().Arquivos().PathSalvar(pasta.Path().string());
    ASSERT_TRUE(c.Gravar("nota-procNFe.xml", a));
  }
  int cortadas = 0;
  for (int i = 0; i < 30; ++i) {
    const pid_t filho = ::fork();
    if (filho == 0) {
      TFiscDFe c;
      c.Configuracoes().Arquivos().PathSalvar(pasta.Path().string());
      // The child never leaves this loop, so it does not run on into the rest of the test; only
      // the signal ends it. It starts with b, so its first save already replaces a different note.
      for (int n = 0;; ++n) c.Gravar("nota-procNFe.xml", n % 2 ? a : b);
    }
    // The remainder is taken before the sum, so the waits spread over 5 to 44 ms: i = 0 waits 5, i
    // = 5 waits 40, and i = 6 waits 7, since 42 % 40 is 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * i % 40));
    ::kill(filho, SIGKILL);
    ::waitpid(filho, nullptr, 0);
    // Read only after waitpid has returned: by then the child is gone and can no longer change the
    // file.
    const std::string lido = testing_support::ReadFile(arquivo);
    if (lido != a && lido != b) ++cortadas;
  }
  EXPECT_EQ(cortadas, 0) << "kills that left the note empty or cut";
}

TEST(GravarDoComponente, FalhaPassaPeloLog) {
  TFiscDFe c;
  std::string linha;
  // The handler sets tratado to true, which marks the error as dealt with: Gravar then returns
  // false instead of throwing. Without a handler the same kind of error leaves as an
  // EFiscDFeException, as the last check shows.
  c.OnGerarLog = [&linha](const std::string& l, bool& tratado) {
    linha = l;
    tratado = true;
  };
  // An empty file name is refused, and the reason is added on a second line of the message.
  EXPECT_FALSE(c.Gravar("", "<a/>"));
  EXPECT_EQ(linha, "ERRO: Erro ao salvar.\r\nNome de arquivo não informado");
  c.OnGerarLog = nullptr;
  EXPECT_THROW(c.GerarException("falhou"), EFiscDFeException);
}

}  // namespace
