// Several stations sending the same pending notes at the same moment, each a
// process of its own on the test's database (SQLite file or PostgreSQL):
// every note is numbered once, received by the authority once and stored
// with the number its signed XML and access key carry; the series has no gap
// and the stock of each note moves once.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "invoicing/EnvioNFe.h"
#include "invoicing/tests/SefazFixture.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using namespace invoicing;
using namespace invoicing_test;

namespace {

constexpr int kNotas = 20;
constexpr int kEstacoes = 3;

// Another station: its own connections to the test's databases and its own
// data modules, as a second program opens them.
struct TEstacao {
  TEstacao(const db::ConnectionParams& principal, const db::ConnectionParams& auditoria, const std::string& pasta,
           const testing_sefaz::TServidorSefaz& sefaz) {
    dm.vCaminho = pasta;
    dm.Conexao.SetParams(principal);
    dm.Conexao.Open();
    dm.ConnAuditoria.SetParams(auditoria);
    dm.ConnAuditoria.Open();
    dm.RESTDataBase.Open("", 0, "", "");
    dm.FNomeUsuario = "SUPERVISOR";
    dm.LerDataHoje();
    cad = std::make_unique<registrations::TdmCadastros>(dm);
    cad->DataModuleCreate();
    nfe = std::make_unique<TdmNFE>(dm, *cad);
    nfe->DataModuleCreate();
    ConfigurarSefaz(*nfe, sefaz);
    enviar = std::make_unique<TdmEnviarNFE>(*nfe);
    enviar->Agora = [] { return rtl::TDateTime::EncodeDateTime(2024, 3, 15, 14, 0, 0); };
    envio = std::make_unique<TEnvioNFe>(*nfe, *enviar);
  }
  core::Tdm dm;
  std::unique_ptr<registrations::TdmCadastros> cad;
  std::unique_ptr<TdmNFE> nfe;
  std::unique_ptr<TdmEnviarNFE> enviar;
  std::unique_ptr<TEnvioNFe> envio;
};

class EnvioConcorrenteTest : public NotaSefazTest {
protected:
  void SetUp() override {
    NotaSefazTest::SetUp();
    if (IsSkipped()) return;
    for (int h = 2; h <= kNotas; ++h) {
      Nota(h, kConsumidorSP, {{"NUMERONF", rtl::Variant()}});
      Item(100 + 2 * h, h);
      Item(101 + 2 * h, h);
      Totais(h, 2);
    }
  }

  // Stations that each send notes 1..kNotas in order, all starting at once;
  // the exit codes of their processes.
  std::vector<int> EnviarEmEstacoes() {
    int largada[2];
    if (::pipe(largada) != 0) return {};
    std::vector<pid_t> filhos;
    for (int i = 0; i < kEstacoes; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(largada[1]);
        int codigo = 0;
        try {
          TEstacao estacao(MainParams(), AuditParams(), TempFolder(), *sefaz_);
          char c;
          while (::read(largada[0], &c, 1) > 0) {
          }
          for (int h = 1; h <= kNotas; ++h) {
            try {
              estacao.envio->EnviarNota(h, false, true);
            } catch (const std::exception&) {
              // Another station holds the note: it is that station's.
            }
          }
        } catch (...) {
          codigo = 2;
        }
        ::_exit(codigo);
      }
      filhos.push_back(pid);
    }
    ::close(largada[0]);
    ::close(largada[1]);  // they start
    std::vector<int> codigos;
    for (const pid_t pid : filhos) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      codigos.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
    }
    return codigos;
  }

  std::string Da(int h, const char* coluna) {
    const rtl::Variant v =
        Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTA WHERE HANDLE = :H", {{"H", h}});
    return v.IsNull() ? std::string() : v.AsString();
  }
};

// The text of the first element `tag` of an XML.
std::string Elemento(const std::string& xml, const std::string& tag) {
  const std::size_t inicio = xml.find("<" + tag + ">");
  if (inicio == std::string::npos) return {};
  const std::size_t de = inicio + tag.size() + 2;
  return xml.substr(de, xml.find("</" + tag + ">", de) - de);
}

TEST_F(EnvioConcorrenteTest, CadaNotaEhNumeradaEEnviadaUmaVezSemBuracoNaSerie) {
  const std::vector<int> codigos = EnviarEmEstacoes();
  EXPECT_EQ(codigos, std::vector<int>(kEstacoes, 0)) << db::fixture::TestEngineName();

  std::vector<long long> numeros;
  for (int h = 1; h <= kNotas; ++h) {
    SCOPED_TRACE("nota " + std::to_string(h));
    EXPECT_EQ(Da(h, "FLAG_RETORNO"), "P") << Da(h, "MSG_RETORNO");
    const std::string numero = Da(h, "NUMERONF");
    const std::string xml = Da(h, "XML_RETORNO");
    const std::string chave = Da(h, "CCHAVENFE");
    ASSERT_EQ(chave.size(), 44u) << Da(h, "MSG_RETORNO");
    EXPECT_EQ(Elemento(xml, "nNF"), numero);
    EXPECT_EQ(chave.substr(25, 9), rtl::PadLeft(numero, 9, '0'));
    EXPECT_NE(xml.find("Id=\"NFe" + chave + "\""), std::string::npos);
    EXPECT_EQ(Elemento(xml, "chNFe"), chave);
    numeros.push_back(rtl::StrToIntDef(numero, 0));
  }
  std::sort(numeros.begin(), numeros.end());
  std::vector<long long> serie(kNotas);
  for (int i = 0; i < kNotas; ++i) serie[i] = i + 1;
  EXPECT_EQ(numeros, serie) << "numbers lost or given twice";
  EXPECT_EQ(SeqNFe(), kNotas);
  EXPECT_EQ(sefaz_->NotasRecebidas(), kNotas) << "a note went out from two stations";
  EXPECT_DOUBLE_EQ(Estoque(), 100.0 - 4 * kNotas) << "a note's stock moved twice or not at all";
}

}  // namespace
