// Complete notes checked against the official layout-4.00 schema: one base
// note and, per case, the change that brings in the groups under test. Each
// note must be written without alerts and pass nfe_v4.00.xsd.

#include <gtest/gtest.h>

#include "nfe/model/tests/CasosSchema.h"
#include "nfe/model/tests/NotaTeste.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

class NotaNoSchema : public TesteComFuso, public testing::WithParamInterface<CasoSchema> {};

TEST_P(NotaNoSchema, ValidaSemAlertas) {
  PULAR_SEM_SCHEMAS();
  TNFe n;
  PreencherNota(n);
  Assinar(n);
  TNFeW w(n);
  GetParam().alterar(n, w);
  EXPECT_TRUE(w.GerarXml()) << Listar(w.Gerador.ListaDeAlertas);
  std::string erros;
  EXPECT_TRUE(ValidaNoSchema(w.Gerador.ArquivoFormatoXML, "nfe_v4.00.xsd", erros))
      << erros << "\n" << w.Gerador.ArquivoFormatoXML;
}

INSTANTIATE_TEST_SUITE_P(Notas, NotaNoSchema, testing::ValuesIn(TodosOsCasos()),
                         [](const testing::TestParamInfo<CasoSchema>& i) { return i.param.nome; });

}  // namespace
