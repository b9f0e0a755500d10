// Field writer: formatting per field type, occurrence and size alerts, text
// preparation, group tracking and the document-number fields.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <optional>
#include <string>

#include "nfe/model/Gerador.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "tests/TestSupport.h"

using nfe::TdfTipoCampo;
using nfe::TGerador;
using rtl::Variant;

namespace {

// One field written by a fresh writer with default options. An occurrence of 1 makes the field
// mandatory and 0 optional; an empty xml means that nothing at all is written.
struct CasoCampo {
  const char* nome;
  TdfTipoCampo tipo;
  int min, max, ocorrencias;
  Variant valor;
  const char* xml;  // what is written for TAG "x"
};

class FormatoDoCampo : public testing::TestWithParam<CasoCampo> {};

TEST_P(FormatoDoCampo, EscreveOTextoDoTipo) {
  const CasoCampo& c = GetParam();
  TGerador g;
  g.wCampo(c.tipo, "Z01", "x", c.min, c.max, c.ocorrencias, c.valor, "campo");
  EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
  // The message is evaluated only when the expectation fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(g.ListaDeAlertas.empty()) << g.ListaDeAlertas.front();
}

// Month, day, hour, minute and second have one digit each, so that a missing leading zero shows.
rtl::TDateTime Data() { return rtl::TDateTime::EncodeDateTime(2024, 3, 7, 9, 5, 4); }

// A half rounds away from zero as the decimal text reads: 2.675 gives 2.68 although its double
// lies just below, and -1.005 gives -1.01. A result of zero loses its minus sign. Currency values
// are in ten-thousandths, so -12345 is -1.2345 and gives -1.23. An optional zero number, zero date
// or midnight is left out, but false is written. A negative occurrence writes nothing and does not
// even check the length; with 2, a blank value is left out where 1 would give an empty element.
INSTANTIATE_TEST_SUITE_P(
    Tipos, FormatoDoCampo,
    testing::Values(
        CasoCampo{"StrAparado", TdfTipoCampo::tcStr, 1, 10, 1, Variant("  abc  "), "<x>abc</x>"},
        CasoCampo{"StrOrigInteiro", TdfTipoCampo::tcStrOrig, 1, 10, 1, Variant(" a"), "<x>a</x>"},
        CasoCampo{"StrOpcionalVazio", TdfTipoCampo::tcStr, 1, 10, 0, Variant(""), ""},
        CasoCampo{"EspDigitos", TdfTipoCampo::tcEsp, 1, 10, 1, Variant("0123"), "<x>0123</x>"},
        CasoCampo{"NumStrComZeros", TdfTipoCampo::tcNumStr, 4, 6, 1, Variant("12"), "<x>0012</x>"},
        CasoCampo{"IntComZeros", TdfTipoCampo::tcInt, 3, 3, 1, Variant(7), "<x>007</x>"},
        CasoCampo{"IntObrigatorioZero", TdfTipoCampo::tcInt, 1, 9, 1, Variant(0), "<x>0</x>"},
        CasoCampo{"IntOpcionalZero", TdfTipoCampo::tcInt, 1, 9, 0, Variant(0), ""},
        CasoCampo{"IntDeTexto", TdfTipoCampo::tcInt, 1, 9, 1, Variant(" 42 "), "<x>42</x>"},
        CasoCampo{"Int64", TdfTipoCampo::tcInt64, 1, 19, 1, Variant(9000000000LL), "<x>9000000000</x>"},
        CasoCampo{"De2Zero", TdfTipoCampo::tcDe2, 1, 15, 1, Variant(0.0), "<x>0.00</x>"},
        CasoCampo{"De2OpcionalZero", TdfTipoCampo::tcDe2, 1, 15, 0, Variant(0.0), ""},
        CasoCampo{"De2", TdfTipoCampo::tcDe2, 1, 15, 1, Variant(1234.5), "<x>1234.50</x>"},
        CasoCampo{"De2MeioParaCima", TdfTipoCampo::tcDe2, 1, 15, 1, Variant(2.675), "<x>2.68</x>"},
        CasoCampo{"De2Negativo", TdfTipoCampo::tcDe2, 1, 15, 1, Variant(-1.005), "<x>-1.01</x>"},
        CasoCampo{"De2ZeroNegativo", TdfTipoCampo::tcDe2, 1, 15, 1, Variant(-0.001), "<x>0.00</x>"},
        CasoCampo{"De3", TdfTipoCampo::tcDe3, 1, 15, 1, Variant(7), "<x>7.000</x>"},
        CasoCampo{"De1", TdfTipoCampo::tcDe1, 1, 15, 1, Variant(0.25), "<x>0.3</x>"},
        CasoCampo{"De4Moeda", TdfTipoCampo::tcDe4, 1, 15, 1, Variant(rtl::Currency::FromScaled(123456789)),
                  "<x>12345.6789</x>"},
        CasoCampo{"De2MoedaArredonda", TdfTipoCampo::tcDe2, 1, 15, 1, Variant(rtl::Currency::FromScaled(-12345)),
                  "<x>-1.23</x>"},
        CasoCampo{"De10Moeda", TdfTipoCampo::tcDe10, 1, 21, 1, Variant(rtl::Currency::FromScaled(15)),
                  "<x>0.0015000000</x>"},
        CasoCampo{"De5", TdfTipoCampo::tcDe5, 1, 15, 1, Variant(1.234565), "<x>1.23457</x>"},
        CasoCampo{"De6", TdfTipoCampo::tcDe6, 1, 15, 1, Variant(0.5), "<x>0.500000</x>"},
        CasoCampo{"De8", TdfTipoCampo::tcDe8, 1, 15, 1, Variant(3), "<x>3.00000000</x>"},
        CasoCampo{"De10", TdfTipoCampo::tcDe10, 1, 21, 1, Variant(12.5), "<x>12.5000000000</x>"},
        CasoCampo{"De2DeTexto", TdfTipoCampo::tcDe2, 1, 15, 1, Variant("10,5"), "<x>10.50</x>"},
        CasoCampo{"Dat", TdfTipoCampo::tcDat, 10, 10, 1, Variant(Data()), "<x>2024-03-07</x>"},
        CasoCampo{"DatCFe", TdfTipoCampo::tcDatCFe, 8, 8, 1, Variant(Data()), "<x>20240307</x>"},
        CasoCampo{"DatVcto", TdfTipoCampo::tcDatVcto, 10, 10, 1, Variant(Data()), "<x>07/03/2024</x>"},
        CasoCampo{"DatHor", TdfTipoCampo::tcDatHor, 19, 19, 1, Variant(Data()), "<x>2024-03-07T09:05:04</x>"},
        CasoCampo{"DatHorCFe", TdfTipoCampo::tcDatHorCFe, 14, 14, 1, Variant(Data()), "<x>20240307090504</x>"},
        CasoCampo{"Hor", TdfTipoCampo::tcHor, 8, 8, 1, Variant(Data()), "<x>09:05:04</x>"},
        CasoCampo{"HorCFe", TdfTipoCampo::tcHorCFe, 6, 6, 1, Variant(Data()), "<x>090504</x>"},
        CasoCampo{"DatZeroOpcional", TdfTipoCampo::tcDat, 10, 10, 0, Variant(rtl::TDateTime()), ""},
        CasoCampo{"DatZeroObrigatorio", TdfTipoCampo::tcDat, 0, 10, 1, Variant(rtl::TDateTime()), "<x/>"},
        CasoCampo{"MeiaNoiteEVazia", TdfTipoCampo::tcHor, 8, 8, 0,
                  Variant(rtl::TDateTime::EncodeDate(2024, 3, 7)), ""},
        CasoCampo{"BoolVerdadeiro", TdfTipoCampo::tcBoolStr, 4, 5, 1, Variant(true), "<x>true</x>"},
        CasoCampo{"BoolFalso", TdfTipoCampo::tcBoolStr, 4, 5, 0, Variant(false), "<x>false</x>"},
        CasoCampo{"OcorrenciaNegativa", TdfTipoCampo::tcStr, 1, 2, -1, Variant("muito longo"), ""},
        CasoCampo{"OcorrenciaAcimaDeUm", TdfTipoCampo::tcStr, 0, 2, 2, Variant(""), ""}),
    [](const testing::TestParamInfo<CasoCampo>& i) { return std::string(i.param.nome); });

TEST(Gerador, SuprimirDecimaisEscreveInteirosSemCasas) {
  TGerador g;
  g.Opcoes.SuprimirDecimais = true;
  g.wCampo(TdfTipoCampo::tcDe2, "W07", "a", 1, 15, 1, 7.0, "");
  // 7.50 keeps both places: the option drops the places of whole values and does not trim trailing
  // zeros.
  g.wCampo(TdfTipoCampo::tcDe2, "W07", "b", 1, 15, 1, 7.5, "");
  EXPECT_EQ(g.ArquivoFormatoXML, "<a>7</a><b>7.50</b>");
}

TEST(Gerador, DecimalCharSeparaAsCasas) {
  TGerador g;
  g.Opcoes.DecimalChar = ',';
  g.wCampo(TdfTipoCampo::tcDe2, "W07", "vProd", 1, 15, 1, 1234.5, "");
  EXPECT_EQ(g.ArquivoFormatoXML, "<vProd>1234,50</vProd>");
}

struct CasoAlerta {
  const char* nome;
  TdfTipoCampo tipo;
  int min, max, ocorrencias;
  Variant valor;
  std::string alerta;  // the full line, TagNivel empty
  std::string xml;
};

class AlertaDoCampo : public testing::TestWithParam<CasoAlerta> {};

// An alert does not stop the writing: one line is recorded and the element still goes into the
// document, holding a zero or nothing where the value cannot be converted.
TEST_P(AlertaDoCampo, RegistraUmaLinhaEEscreveOCampo) {
  const CasoAlerta& c = GetParam();
  TGerador g;
  g.wCampo(c.tipo, "C03", "xNome", c.min, c.max, c.ocorrencias, c.valor, "Razão social ou Nome");
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
  EXPECT_EQ(g.ListaDeAlertas[0], c.alerta);
  EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
}

const std::string k70(70, 'a');

// A blank mandatory value is reported once, as missing and not also as too short. The bracketed
// value is the one given, not the one written: the accents of ãéíó remain in the alert though the
// element has aeio, and 12345.0 appears without its two places. 3000000000 passes the 32-bit limit
// of 2147483647, so it is reported as invalid content and written as 0.
INSTANTIATE_TEST_SUITE_P(
    Regras, AlertaDoCampo,
    testing::Values(
        CasoAlerta{"ObrigatorioVazio", TdfTipoCampo::tcStr, 2, 60, 1, Variant(""),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Nenhum valor informado.", "<xNome/>"},
        CasoAlerta{"MenorQueMinimo", TdfTipoCampo::tcStr, 2, 60, 1, Variant("a"),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Tamanho menor que o mínimo permitido [a].",
                   "<xNome>a</xNome>"},
        CasoAlerta{"MaiorQueMaximo", TdfTipoCampo::tcStr, 2, 60, 1, Variant(k70),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Tamanho maior que o máximo permitido [" + k70 + "].",
                   "<xNome>" + k70 + "</xNome>"},
        CasoAlerta{"TamanhoEmCaracteres", TdfTipoCampo::tcStr, 2, 3, 1, Variant("ãéíó"),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Tamanho maior que o máximo permitido [ãéíó].",
                   "<xNome>aeio</xNome>"},
        CasoAlerta{"EspComLetras", TdfTipoCampo::tcEsp, 1, 10, 1, Variant("12a"),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Conteúdo inválido.", "<xNome>12a</xNome>"},
        CasoAlerta{"NumeroDecimalComSeparador", TdfTipoCampo::tcDe2, 1, 4, 1, Variant(12345.0),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Tamanho maior que o máximo permitido [12345].",
                   "<xNome>12345.00</xNome>"},
        CasoAlerta{"IntNaoConvertivel", TdfTipoCampo::tcInt, 1, 9, 1, Variant("12x"),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Conteúdo inválido [12x].", "<xNome>0</xNome>"},
        CasoAlerta{"IntForaDe32Bits", TdfTipoCampo::tcInt, 1, 12, 1, Variant(3000000000LL),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Conteúdo inválido [3000000000].", "<xNome>0</xNome>"},
        CasoAlerta{"DecimalNaoConvertivel", TdfTipoCampo::tcDe2, 1, 15, 1, Variant("abc"),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Conteúdo inválido [abc].", "<xNome>0.00</xNome>"},
        CasoAlerta{"DataNaoConvertivel", TdfTipoCampo::tcDat, 0, 10, 1, Variant("ontem"),
                   "TAG: ID:C03/xNome(Razão social ou Nome) - Conteúdo inválido [ontem].", "<xNome/>"}),
    [](const testing::TestParamInfo<CasoAlerta>& i) { return std::string(i.param.nome); });

TEST(Gerador, LinhaDeAlertaDoEmitenteSemNome) {
  TGerador g;
  g.wGrupo("emit", "C01");
  g.wCampo(TdfTipoCampo::tcStr, "C03", "xNome", 2, 60, 1, "", "Razão social ou Nome");
  g.wGrupo("/emit");
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
  // The open group stands right after TAG: and tells where the field belongs; with no group open,
  // as in the table above, that place is blank.
  EXPECT_EQ(g.ListaDeAlertas[0], "TAG:<emit> ID:C03/xNome(Razão social ou Nome) - Nenhum valor informado.");
}

TEST(Gerador, FormatoAlertaPersonalizado) {
  TGerador g;
  g.Opcoes.FormatoAlerta = "[%ID%] %TAG%: %MSG% (%DESCRICAO%) em %TAGNIVEL%";
  g.wGrupo("ide");
  g.wAlerta("B02", "cUF", "  Código da UF ", "Conteúdo inválido");
  // A blank message records nothing, hence the single line expected below.
  g.wAlerta("B02", "cUF", "Código", "   ");
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
  EXPECT_EQ(g.ListaDeAlertas[0], "[B02] cUF: Conteúdo inválido (Código da UF) em <ide>");
}

TEST(Gerador, GruposSemEspacosEntreElementos) {
  TGerador g;
  g.wGrupo("emit", "C01");
  g.wCampo(TdfTipoCampo::tcStr, "C03", "xNome ", 2, 60, 1, "Posto Ltda", "");
  g.wCampo(TdfTipoCampo::tcStr, "C04", "xFant", 1, 60, 0, "Posto", "");
  // Set by the opening of the group and left alone by the two fields, which have IDs of their own.
  EXPECT_EQ(g.IDNivel, "C01");
  g.wGrupo("/emit");
  EXPECT_EQ(g.ArquivoFormatoXML, "<emit><xNome>Posto Ltda</xNome><xFant>Posto</xFant></emit>");
}

// Blanks around a tag or an attribute are trimmed before the prefix, in the
// text and in the alerts, whatever the kind and type of the value.
TEST(Gerador, TagComBrancosSaiAparadaEmQualquerCampo) {
  for (const std::string prefixo : {"", "ns:"}) {
    TGerador g;
    g.Prefixo = prefixo;
    g.wGrupo("g");
    g.wCampo(TdfTipoCampo::tcStr, "X1", " a ", 1, 5, 1, std::string_view("abc"), "A");
    // The same field with a limit it exceeds, so that the trimmed tag is checked in the alert too;
    // the pair for b does this with a Currency.
    g.wCampo(TdfTipoCampo::tcStr, "X1", " a ", 1, 2, 1, std::string_view("abc"), "A");
    g.wCampo(TdfTipoCampo::tcDe2, "X2", "b ", 1, 15, 1, rtl::Currency::FromScaled(123456), "B");
    g.wCampo(TdfTipoCampo::tcDe2, "X2", "b ", 1, 3, 1, rtl::Currency::FromScaled(123456), "B");
    g.wCampo(TdfTipoCampo::tcInt, "X3", " c", 1, 2, 1, 123, "C");
    g.wCampo(TdfTipoCampo::tcDe2, "X5", "e\t", 1, 15, 1, 1.5, "E");
    g.wCampo(TdfTipoCampo::tcStr, "X4", "d", 1, 5, 1, rtl::Variant("x"), "D", true, " k=\"1\" ");
    // The same field as a string view after the Variant above: both ways must treat tag and
    // attribute alike.
    g.wCampo(TdfTipoCampo::tcStr, "X4", " d", 1, 5, 1, std::string_view("y"), "D", true, " k=\"1\" ");
    g.wGrupo("/g");
    const std::string p = prefixo;
    EXPECT_EQ(g.ArquivoFormatoXML, "<" + p + "g><" + p + "a>abc</" + p + "a><" + p + "a>abc</" + p + "a><" + p +
                                       "b>12.35</" + p + "b><" + p + "b>12.35</" + p + "b><" + p + "c>123</" + p +
                                       "c><" + p + "e>1.50</" + p + "e><" + p + "d k=\"1\">x</" + p + "d><" + p +
                                       "d k=\"1\">y</" + p + "d></" + p + "g>");
    // Three of the eight fields exceed their limit. The Currency 12.3456 is quoted with all its
    // places and a comma, while the element has 12.35.
    EXPECT_EQ(g.ListaDeAlertas,
              (std::vector<std::string>{
                  "TAG:<" + p + "g> ID:X1/" + p + "a(A) - Tamanho maior que o máximo permitido [abc].",
                  "TAG:<" + p + "g> ID:X2/" + p + "b(B) - Tamanho maior que o máximo permitido [12,3456].",
                  "TAG:<" + p + "g> ID:X3/" + p + "c(C) - Tamanho maior que o máximo permitido [123]."}))
        << prefixo;
  }
}

TEST(Gerador, IdentacaoComQuebraDeLinha) {
  TGerador g;
  g.Opcoes.IdentarXML = true;
  g.wGrupo("emit");
  g.wCampo(TdfTipoCampo::tcStr, "C03", "xNome", 1, 60, 1, "A", "");
  g.wGrupo("/emit");
  // Three blanks for one level and a CRLF after each line, the last included.
  EXPECT_EQ(g.ArquivoFormatoXML, "<emit>\r\n   <xNome>A</xNome>\r\n</emit>\r\n");
}

TEST(Gerador, TagNivelAcompanhaOsGrupos) {
  TGerador g;
  // Groups that begin with a listed entry stay out of the chain, so here it starts at det.
  g.IgnorarTagNivel = "|NFe xmlns|infNFe versao|";
  g.wGrupo("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
  g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe1\"");
  EXPECT_EQ(g.TagNivel, "");
  g.wGrupo("det nItem=\"1\"");
  g.wGrupo("prod");
  g.wGrupo("imposto");
  EXPECT_EQ(g.TagNivel, "<det nItem=\"1\"><prod><imposto>");
  // Takes out the entry of prod alone, although imposto is still open.
  g.wGrupo("/prod");
  EXPECT_EQ(g.TagNivel, "<det nItem=\"1\"><imposto>");
  // Unlike prod, det takes along what follows it, so the imposto left open goes too.
  g.wGrupo("/det");
  EXPECT_EQ(g.TagNivel, "");
  g.wGrupo("pag");
  g.wGrupo("detPag");
  g.wGrupo("/detPag");  // any closing "det..." cuts at the first "<det"
  EXPECT_EQ(g.TagNivel, "<pag>");
  g.wGrupo("forDia dia=\"7\"");
  // Its name begins with that of the group before it, so the closing of forDia must compare whole
  // names to take out the right entry.
  g.wGrupo("forDiaX");
  EXPECT_EQ(g.TagNivel, "<pag><forDia dia=\"7\"><forDiaX>");
  g.wGrupo("/forDia");  // a group opened with attributes is closed by its name
  EXPECT_EQ(g.TagNivel, "<pag><forDiaX>");
  g.wGrupo("/forDiaX");
  g.wGrupo("/pag");
  EXPECT_EQ(g.TagNivel, "");
}

// A name open twice in the chain closes its first entry, inside a run of
// calls as outside one, though the last entry bears the name too.
TEST(Gerador, FecharNomeRepetidoTiraOPrimeiro) {
  for (const bool emLote : {false, true}) {
    TGerador g;
    {
      // Optional, so that one body serves both ways; the block ends the run before the chain is
      // read.
      std::optional<TGerador::TLote> lote;
      if (emLote) lote.emplace(g);
      g.wGrupo("obs");
      g.wGrupo("x");
      g.wGrupo("obs");
      // The chain is obs, x, obs at this point; removing the first leaves x, obs, which opening
      // and closing y must not disturb.
      g.wGrupo("/obs");
      g.wGrupo("y");
      g.wGrupo("/y");  // the last entry, the only one of its name
    }
    EXPECT_EQ(g.TagNivel, "<x><obs>") << (emLote ? "in a run" : "outside a run");
  }
}

// A run of calls writes the document, chain, ID and alerts that the same
// calls write one by one, with or without a prefix and indentation, which a
// run takes once when it starts.
TEST(Gerador, LoteEscreveComoAsChamadasAvulsas) {
  // Both writers get their calls from this one place, so a difference in the results comes from
  // the run alone. The calls mix a text to escape, an omitted optional, several number types and
  // tags of different kinds.
  const auto escrever = [](TGerador& g) {
    g.wGrupo("NFe xmlns=\"x\"", "A01");
    g.wGrupo("det nItem=\"1\"", "H01");
    g.wGrupo("prod", "I01");
    g.wCampo(TdfTipoCampo::tcStr, "I02", "cProd", 1, 60, 1, std::string("A & B"), "Codigo");
    // Five characters against a limit of four, so that the alerts compared are not two empty
    // lists.
    g.wCampo(TdfTipoCampo::tcStr, "I04", "xProd", 1, 4, 1, std::string("LONGO"), "Descricao");
    g.wCampo(TdfTipoCampo::tcStr, "I05", "CEST", 7, 7, 0, std::string(""), "CEST");
    g.wCampo(TdfTipoCampo::tcDe2, "I11", "vProd", 0, 15, 1, rtl::Currency::FromScaled(123456), "Valor");
    g.wCampo(TdfTipoCampo::tcDe4, "I10", "qCom", 0, 15, 1, rtl::Currency::FromScaled(15), "Quantidade");
    g.wCampo(TdfTipoCampo::tcDe10, "I10a", "vUnCom", 0, 21, 1, 5.899, "Unitario");
    g.wCampo(TdfTipoCampo::tcInt, "L102", "cProdANP", 9, 9, 1, 320102001, "ANP");
    // Tags of every size about the sixteen bytes a literal one is laid out
    // in, one with blanks to trim, and one that is no literal.
    g.wCampo(TdfTipoCampo::tcStr, "T1", "x", 1, 5, 1, std::string("1"), "Um byte");
    // This tag and the next two have 14, 15 and 17 characters, thus 15, 16 and 18 bytes with the
    // closing null.
    g.wCampo(TdfTipoCampo::tcDe2, "T15", "vICMSMonoReten", 0, 15, 1, rtl::Currency::FromScaled(10000), "Quinze");
    g.wCampo(TdfTipoCampo::tcDe2, "T16", "vICMSMonoRetenc", 0, 15, 1, rtl::Currency::FromScaled(20000), "Dezesseis");
    g.wCampo(TdfTipoCampo::tcDe2, "T17", "vICMSMonoDiferido", 0, 15, 1, rtl::Currency::FromScaled(30000), "Dezessete");
    g.wCampo(TdfTipoCampo::tcStr, "TA", " vSeg ", 1, 5, 1, std::string("7"), "Aparada");
    const std::string deFora = "infAdProd";
    g.wCampo(TdfTipoCampo::tcStr, "TF", deFora, 1, 5, 1, std::string("abc"), "De fora");
    g.wGrupo("/prod");
    g.wGrupo("/det");
    // Keeps TagNivel and the indentation level from ending at their starting values, where
    // comparing them would prove little.
    g.wGrupo("obsCont xCampo=\"a\"", "Z04");  // left open
  };
  for (const char* prefixo : {"", "nfe:"})
    for (const bool identar : {false, true}) {
      TGerador avulso, lote;
      for (TGerador* g : {&avulso, &lote}) {
        // Set before the run is built, since a change made during the run would come too late for
        // it.
        g->Prefixo = prefixo;
        g->Opcoes.IdentarXML = identar;
      }
      escrever(avulso);
      {
        // The block destroys the run before the document, chain and alerts are read.
        const TGerador::TLote run(lote);
        escrever(lote);
      }
      const std::string onde = std::string("prefixo [") + prefixo + "]" + (identar ? " identado" : "");
      EXPECT_EQ(lote.ArquivoFormatoXML, avulso.ArquivoFormatoXML) << onde;
      EXPECT_EQ(lote.TagNivel, avulso.TagNivel) << onde;
      EXPECT_EQ(lote.IDNivel, avulso.IDNivel) << onde;
      EXPECT_EQ(lote.ListaDeAlertas, avulso.ListaDeAlertas) << onde;
      EXPECT_EQ(lote.Opcoes.NivelIdentacao, avulso.Opcoes.NivelIdentacao) << onde;
      // Equality alone would pass if both writers were wrong in the same way, so two known pieces
      // are looked for: 123456 ten-thousandths written as 12.35, and the tag with blanks written
      // trimmed.
      EXPECT_NE(avulso.ArquivoFormatoXML.find(std::string("<") + prefixo + "vProd>12.35<"), std::string::npos) << onde;
      EXPECT_NE(avulso.ArquivoFormatoXML.find(std::string("<") + prefixo + "vSeg>7</" + prefixo + "vSeg>"),
                std::string::npos)
          << onde;
    }
}

TEST(Gerador, PrefixoNasTagsEAtributo) {
  TGerador g;
  g.Prefixo = "ns:";
  g.wGrupo("a");
  g.wCampo(TdfTipoCampo::tcStr, "1", "b", 0, 5, 1, "x", "", true, "k=\"v\"");
  g.wGrupo("/a");
  EXPECT_EQ(g.ArquivoFormatoXML, "<ns:a><ns:b k=\"v\">x</ns:b></ns:a>");
}

TEST(Gerador, TagVaziaNoFormatoLongo) {
  TGerador g;
  g.Opcoes.TagVaziaNoFormatoResumido = false;
  g.wCampo(TdfTipoCampo::tcStr, "XS17", "DigestValue", 0, 999, 1, "", "");
  EXPECT_EQ(g.ArquivoFormatoXML, "<DigestValue></DigestValue>");
}

TEST(Gerador, SomenteValidarNaoEscreve) {
  TGerador g;
  g.Opcoes.SomenteValidar = true;
  g.wCampo(TdfTipoCampo::tcStr, "C03", "xNome", 2, 60, 1, "", "");
  EXPECT_EQ(g.ArquivoFormatoXML, "");
  // The checks still run: the blank mandatory name is reported though nothing is written.
  EXPECT_EQ(g.ListaDeAlertas.size(), 1u);
}

TEST(Gerador, TextoJaXmlEntraSemAlteracao) {
  TGerador g;
  g.wTexto("<a>&amp;</a>");
  // The final false says that the text is already XML, so its ampersand is written as it is; with
  // true it would be escaped.
  g.wCampo(TdfTipoCampo::tcStr, "ZX02", "qrCode", 0, 10, 1, "a&b", "", false);
  EXPECT_EQ(g.ArquivoFormatoXML, "<a>&amp;</a><qrCode>a&b</qrCode>");
}

// The options and the text expected under them; quebra is what takes the place of a line break.
struct CasoTexto {
  const char* nome;
  bool retirarAcentos, retirarEspacos;
  const char* quebra;
  const char* entrada;
  const char* saida;
};

class PreparacaoDeTexto : public testing::TestWithParam<CasoTexto> {};

TEST_P(PreparacaoDeTexto, PreparaOConteudo) {
  const CasoTexto& c = GetParam();
  TGerador g;
  g.Opcoes.RetirarAcentos = c.retirarAcentos;
  g.Opcoes.RetirarEspacos = c.retirarEspacos;
  g.Opcoes.QuebraLinha = c.quebra;
  EXPECT_EQ(g.PrepararTextoXML(c.entrada), c.saida);
}

// With accents removed, letters take their plain form and other characters outside ASCII may
// become a blank: the euro sign and the tab, after the blank already there, give three blanks
// before the 1. With accents kept, a character that the code page lacks becomes a question mark,
// as Ł and ź do, while ó and the euro sign stay. A CRLF counts as one break, like a lone CR or LF,
// and an empty QuebraLinha joins the lines.
INSTANTIATE_TEST_SUITE_P(
    Casos, PreparacaoDeTexto,
    testing::Values(
        CasoTexto{"Escapes", true, true, "", "A & B  <C>", "A &amp; B &lt;C&gt;"},
        CasoTexto{"Aspas", true, true, "", "d'Ávila \"x\"", "d&#39;Avila &quot;x&quot;"},
        CasoTexto{"Acentos", true, true, "", "ÀÉÎÕÜÇÑ àéîõüçñ ÿý ß Ø ÷ ×", "AEIOUCN aeioucn yy B 0 / x"},
        CasoTexto{"ForaDoAsciiViraEspaco", true, false, "", "nº 5 €\t1", "n  5   1"},
        CasoTexto{"MantemAcentos", false, true, "", "Ação  São", "Ação São"},
        CasoTexto{"SemPaginaDeCodigoViraInterrogacao", false, true, "", "Łódź €", "?ód? €"},
        CasoTexto{"EspacosMantidos", true, false, "", "a  b", "a  b"},
        CasoTexto{"QuebraPontoEVirgula", true, true, ";", "linha1\r\nlinha2\rlinha3\nfim", "linha1;linha2;linha3;fim"},
        CasoTexto{"QuebraRemovida", true, true, "", "a\r\nb", "ab"},
        CasoTexto{"QuebraLF", true, true, "\n", "a\r\nb", "a\nb"},
        CasoTexto{"Aparado", true, true, "", "  x  ", "x"}),
    [](const testing::TestParamInfo<CasoTexto>& i) { return std::string(i.param.nome); });

// Control characters never reach the document, whatever the text options:
// the element still parses and keeps the rest of its text.
struct CasoControle {
  const char* nome;
  bool retirarAcentos, retirarEspacos;
  // A std::string and not a char pointer, as one case holds a null byte.
  std::string entrada;
  const char* conteudo;
};

class ControleNoTexto : public testing::TestWithParam<CasoControle> {};

TEST_P(ControleNoTexto, ODocumentoContinuaLegivel) {
  const CasoControle& c = GetParam();
  TGerador g;
  g.Opcoes.RetirarAcentos = c.retirarAcentos;
  g.Opcoes.RetirarEspacos = c.retirarEspacos;
  g.wGrupo("obs");
  g.wCampo(TdfTipoCampo::tcStr, "Z01", "xTexto", 1, 60, 1, c.entrada, "texto");
  g.wGrupo("/obs");
  const std::string& xml = g.ArquivoFormatoXML;
  // libxml2 judges the result: a control character that XML 1.0 forbids would make the parse fail
  // and return null. The size is passed explicitly, so the text is not measured up to a first null
  // byte. The flags keep the parser off the network and silent.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "obs.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr) << xml;
  // The content of the root takes in that of xTexto, its one child, with entities resolved. The
  // caller owns the returned string and must release it with xmlFree.
  xmlChar* texto = xmlNodeGetContent(xmlDocGetRootElement(doc));
  EXPECT_STREQ(reinterpret_cast<const char*>(texto), c.conteudo);
  xmlFree(texto);
  xmlFreeDoc(doc);
}

// The text with a null byte gives its length, 6, as the constructor would otherwise stop at the
// null; its literal is split before c because a hexadecimal escape would take that letter as
// another digit. Forbidden characters vanish without leaving a blank, while the tab, which XML
// allows, stays when accents are kept.
INSTANTIATE_TEST_SUITE_P(
    Casos, ControleNoTexto,
    testing::Values(
        CasoControle{"RetrocessoComAcentosRetirados", true, true, "A\bB", "AB"},
        CasoControle{"RetrocessoComAcentosMantidos", false, true, "A\bB", "AB"},
        CasoControle{"U0001ComAcentosMantidos", false, true, "Ação\x01X", "AçãoX"},
        CasoControle{"U000BComAcentosMantidos", false, false, "x\x0By", "xy"},
        CasoControle{"NuloEEscapeComAcentosMantidos", false, true, std::string("a\0b\x1b\x1f" "c", 6), "abc"},
        CasoControle{"TabulacaoPermitidaFica", false, true, "a\tb", "a\tb"}),
    [](const testing::TestParamInfo<CasoControle>& i) { return std::string(i.param.nome); });

struct CasoDocumento {
  const char* nome;
  const char* numero;
  bool obrigatorio, preencheZeros;
  const char* xml;
  // Compared whole and in order, so an extra alert fails the case as well.
  std::vector<std::string> alertas;
};

class CampoCNPJCPF : public testing::TestWithParam<CasoDocumento> {};

TEST_P(CampoCNPJCPF, EscolheOElementoPeloTamanho) {
  const CasoDocumento& c = GetParam();
  TGerador g;
  g.wCampoCNPJCPF("C02", "C02a", c.numero, c.obrigatorio, c.preencheZeros);
  EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
  EXPECT_EQ(g.ListaDeAlertas, c.alertas);
}

// The count of digits picks the element: up to 11 give CPF, 12 or more CNPJ, and a blank mandatory
// number CNPJ with 14 zeros when filled. A number of the wrong length that is not filled gets two
// alerts, one for the number and one for the choice between the elements. Thirteen digits filled
// to 01222333000181 have the right length but wrong check digits, so they get one.
INSTANTIATE_TEST_SUITE_P(
    Casos, CampoCNPJCPF,
    testing::Values(
        CasoDocumento{"CPFComMascara", "529.982.247-25", true, true, "<CPF>52998224725</CPF>", {}},
        CasoDocumento{"CNPJ", "11.222.333/0001-81", true, false, "<CNPJ>11222333000181</CNPJ>", {}},
        CasoDocumento{"TrezeDigitosComZeros", "1222333000181", true, true, "<CNPJ>01222333000181</CNPJ>",
                      {"TAG: ID:C02/CNPJ(CNPJ) - Conteúdo inválido."}},
        CasoDocumento{"DozeDigitosSemZeros", "112223330001", true, false, "<CNPJ>112223330001</CNPJ>",
                      {"TAG: ID:C02/CNPJ(CNPJ) - Conteúdo inválido.",
                       "TAG: ID:C02-C02a/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
        CasoDocumento{"OpcionalVazio", "", false, true, "", {}},
        CasoDocumento{"ObrigatorioVazioComZeros", "", true, true, "<CNPJ>00000000000000</CNPJ>",
                      {"TAG: ID:C02/CNPJ(CNPJ) - Conteúdo inválido."}},
        CasoDocumento{"CPFInvalido", "52998224724", true, false, "<CPF>52998224724</CPF>",
                      {"TAG: ID:C02a/CPF(CPF) - Conteúdo inválido."}},
        CasoDocumento{"CPFCurtoSemZeros", "1234", true, false, "<CPF>1234</CPF>",
                      {"TAG: ID:C02a/CPF(CPF) - Conteúdo inválido.",
                       "TAG: ID:C02-C02a/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}}),
    [](const testing::TestParamInfo<CasoDocumento>& i) { return std::string(i.param.nome); });

TEST(Gerador, CampoCNPJDoExterior) {
  TGerador g;
  // With 2496 the given number is dropped without an alert and an empty element stays; with 1058,
  // in the next test, it is written and checked.
  g.wCampoCNPJ("B17", "12345", 2496, true);
  EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ/>");
  EXPECT_TRUE(g.ListaDeAlertas.empty());
}

TEST(Gerador, CampoCNPJDoBrasil) {
  TGerador g;
  g.wCampoCNPJ("B17", "11.222.333/0001-81", 1058, true);
  EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ>11222333000181</CNPJ>");
  EXPECT_TRUE(g.ListaDeAlertas.empty());
  g.wCampoCNPJ("B17", "11222333000182", 1058, true);
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
  EXPECT_EQ(g.ListaDeAlertas[0], "TAG: ID:B17/CNPJ(CNPJ(MF)) - Conteúdo inválido.");
}

TEST(Gerador, SalvarArquivoNaCodificacaoDeclarada) {
  testing_support::TempDir pasta;
  TGerador g;
  // The declaration decides the bytes: with UTF-8 declared the text goes out unchanged, and
  // without a declaration ã becomes the single byte E3. Both files end with an added line feed.
  g.ArquivoFormatoXML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>São</a>";
  ASSERT_TRUE(g.SalvarArquivo(pasta.File("utf8.xml")));
  EXPECT_EQ(testing_support::ReadFile(pasta.File("utf8.xml")), g.ArquivoFormatoXML + "\n");

  g.ArquivoFormatoXML = "<a>São</a>";
  ASSERT_TRUE(g.SalvarArquivo(pasta.File("ansi.xml")));
  EXPECT_EQ(testing_support::ReadFile(pasta.File("ansi.xml")), "<a>S\xE3o</a>\n");

  // A missing folder raises an exception instead of returning false.
  EXPECT_THROW(g.SalvarArquivo(pasta.File("nao/existe/x.xml")), std::runtime_error);
}

}  // namespace

namespace {

// A typed value skips the Variant: it must be written, and alerted, exactly
// as the Variant holding it, for every field type, occurrence and size limits
// (also those that an empty or zero value passes, and a maximum below the
// minimum).
template <class V>
void ConfereComVariant(const V& valor, const std::string& nome) {
  struct TLimites {
    int min, max;
  };
  // An ordinary range comes first; a minimum of 0 lets a blank value pass, and no length can meet
  // 5 to 4 or a maximum of -1.
  constexpr TLimites kLimites[] = {{3, 12}, {0, 2}, {0, 3}, {5, 4}, {0, -1}};
  // Goes through the field types by number up to tcDatBol; a type added after it is not covered
  // unless this bound moves. Each type gets 2 * 2 * 5 = 20 combinations.
  for (int tipo = 0; tipo <= static_cast<int>(TdfTipoCampo::tcDatBol); ++tipo) {
    for (int ocorrencias : {0, 1}) {
      for (bool suprimir : {false, true}) {
        for (const TLimites limites : kLimites) {
          const auto t = static_cast<TdfTipoCampo>(tipo);
          TGerador direto, caixa;
          direto.Opcoes.SuprimirDecimais = caixa.Opcoes.SuprimirDecimais = suprimir;
          // An exception is part of the behaviour compared: its text must be the same on both
          // sides, and an empty string stands for none thrown. What was written before a throw is
          // compared too.
          std::string erroDireto, erroCaixa;
          try {
            direto.wCampo(t, " Z01 ", " x ", limites.min, limites.max, ocorrencias, valor, " d ");
          } catch (const std::exception& e) {
            erroDireto = e.what();
          }
          try {
            caixa.wCampo(t, " Z01 ", " x ", limites.min, limites.max, ocorrencias, Variant(valor), " d ");
          } catch (const std::exception& e) {
            erroCaixa = e.what();
          }
          // Hundreds of combinations share one test, so this label is what identifies a failing
          // one.
          const std::string onde = nome + " tipo " + std::to_string(tipo) + " ocorrencias " +
                                   std::to_string(ocorrencias) + (suprimir ? " suprimindo" : "") + " limites " +
                                   std::to_string(limites.min) + ".." + std::to_string(limites.max);
          EXPECT_EQ(direto.ArquivoFormatoXML, caixa.ArquivoFormatoXML) << onde;
          EXPECT_EQ(direto.ListaDeAlertas, caixa.ListaDeAlertas) << onde;
          EXPECT_EQ(erroDireto, erroCaixa) << onde;
        }
      }
    }
  }
}

}  // namespace

TEST(Gerador, ValorTipadoSaiComoOVariant) {
  for (int v : {0, 7, -42, 1234567}) ConfereComVariant(v, "int " + std::to_string(v));
  for (long long v : {9000000000LL, -9000000000LL}) ConfereComVariant(v, "int64 " + std::to_string(v));
  // -0.004 rounds to zero at two places, 5.899 has no exact double, and 1e300 is far beyond the
  // range of a 64-bit integer.
  for (double v : {0.0, 1.5, -0.004, 1234567.89, 5.899, 7.0, 1e300}) ConfereComVariant(v, "double " + std::to_string(v));
  // In ten-thousandths: 99999995 is 9999.9995, which carries to 10000.00 at two places, and 70000
  // is exactly 7, a whole value for the runs that suppress decimals.
  for (std::int64_t v : {0LL, 412345LL, -5LL, 70000LL, -125LL, 99999995LL})
    ConfereComVariant(rtl::Currency::FromScaled(v), "Currency " + std::to_string(v));
  for (rtl::TDateTime v : {rtl::TDateTime(), rtl::TDateTime(45000.5), Data()}) ConfereComVariant(v, "data");
  // Besides plain text these hold a blank, numbers with zeros, sign or comma, a date, markup, a
  // line break and a control character, so that conversions both succeed and fail across the field
  // types.
  for (std::string v : {"", " ", "  abc  ", "12", " 0012 ", "x1", "A & B  <C>", "Ação\tSão\r\nfim", "15/03/2024",
                        "1,5", "-3", "S", "a\bb"})
    ConfereComVariant(v, "texto [" + v + "]");
  // Passed as a char array, unlike the std::string values of the loop above.
  ConfereComVariant("literal", "literal");
  ConfereComVariant(true, "bool");
}
