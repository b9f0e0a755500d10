// Every note of the writer's schema tests is written, read back into a fresh
// model and written again: the two texts must be the same bytes, compact and
// indented, bare and as a processed note with its protocol.

#include <gtest/gtest.h>

#include <string>

#include "nfe/model/tests/CasosSchema.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/readers/NFeR.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// Runs each schema case in three forms through write, read and write again, and compares the two
// texts byte by byte. Casos pairs the cases with the forms, the fixture takes one pair at a time,
// and Autorizar adds the protocol that only the processed form has. A value lost in reading shows
// up as a difference in the second text whenever the writer puts it out.
enum class TForma { Compacta, Identada, Processada };

struct CasoIdaEVolta {
  CasoSchema caso;
  TForma forma;
};

// GoogleTest calls this to show a failing parameter by name.
void PrintTo(const CasoIdaEVolta& c, std::ostream* os) { *os << c.caso.nome; }

void Autorizar(TNFe& n) {
  TProcNFe& p = n.ProcNFe;
  p.tpAmb = TdfTipoAmbiente::taProducao;
  p.verAplic = "SP_NFE_PL_009_V4";
  p.chNFe = "35240311222333000181550010000001231456789129";
  p.dhRecbto = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 21, 5);
  p.nProt = "135240000123456";
  p.digVal = "q1qBY4jSCSNiuySvAeDLbmXmtT4=";
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso da NF-e";
}

// These settings live in the writer and not in the note, so reading the XML cannot bring them
// back; without copying them the second text could differ for reasons unrelated to the reader.
std::string Escrever(TNFe& n, TNFeW& w, const TNFeW& modelo) {
  w.IdCSRT = modelo.IdCSRT;
  w.CSRT = modelo.CSRT;
  w.Opcoes = modelo.Opcoes;
  w.Gerador.Opcoes.IdentarXML = modelo.Gerador.Opcoes.IdentarXML;
  w.GerarXml();
  return w.Gerador.ArquivoFormatoXML;
}

class IdaEVolta : public TesteComFuso, public testing::WithParamInterface<CasoIdaEVolta> {};

TEST_P(IdaEVolta, EscritaLeituraEEscritaDaoOsMesmosBytes) {
  TNFe original;
  PreencherNota(original);
  Assinar(original);
  TNFeW w(original);
  w.Gerador.Opcoes.IdentarXML = GetParam().forma == TForma::Identada;
  // The case may change both note and writer, so it has to run before the first text is generated.
  GetParam().caso.alterar(original, w);
  if (GetParam().forma == TForma::Processada) Autorizar(original);
  w.GerarXml();
  const std::string xml = w.Gerador.ArquivoFormatoXML;

  TNFe lida;
  TNFeR leitor(lida);
  leitor.Leitor.Arquivo(xml);
  ASSERT_TRUE(leitor.LerXml());
  TNFeW w2(lida);
  EXPECT_EQ(Escrever(lida, w2, w), xml);
}

std::vector<CasoIdaEVolta> Casos() {
  std::vector<CasoIdaEVolta> r;
  for (const CasoSchema& c : TodosOsCasos()) r.push_back({c, TForma::Compacta});
  for (const CasoSchema& c : TodosOsCasos()) r.push_back({c, TForma::Identada});
  for (const CasoSchema& c : TodosOsCasos()) r.push_back({c, TForma::Processada});
  return r;
}

std::string Nome(const testing::TestParamInfo<CasoIdaEVolta>& i) {
  // Each case appears three times and test names must be unique within the suite, hence the
  // suffix.
  const char* sufixo = i.param.forma == TForma::Compacta ? "" : i.param.forma == TForma::Identada ? "_Identada"
                                                                                                   : "_Processada";
  return i.param.caso.nome + sufixo;
}

INSTANTIATE_TEST_SUITE_P(Notas, IdaEVolta, testing::ValuesIn(Casos()), Nome);

}  // namespace
