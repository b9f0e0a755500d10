// The tag reader: group cutting by level and count, field reading by type,
// attributes, and the rules readers rely on for missing or decorated tags.

#include <gtest/gtest.h>

#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/Leitor.h"
#include "tests/TestSupport.h"

using namespace nfe;
using T = TdfTipoCampo;

namespace {

// Drives the tag reader with short literal fragments and compares what it cuts and converts. Grupo
// hands the reader a fragment to read fields from directly, while Arquivo hands it a whole
// document from which rExtrai cuts numbered levels. A successful cut also becomes the current
// group, so an rCampo after rExtrai reads from what was just cut, and the order of those calls
// matters. The reader therefore carries state between calls, which is why the tests about levels
// and repeated groups check Grupo and Nivel after a failed cut too.
TLeitor ComGrupo(const std::string& grupo) {
  TLeitor l;
  l.Grupo(grupo);
  return l;
}

std::string Texto(TLeitor& l, T tipo, const std::string& tag) { return l.rCampo(tipo, tag).AsString(); }

// Uses a new reader for each call, so no group or flag is left over from the case before.
double Decimal(const std::string& grupo, const std::string& tag, T tipo = T::tcDe2) {
  TLeitor l;
  l.Grupo(grupo);
  return l.rCampo(tipo, tag).AsFloat();
}

rtl::TDateTime Data(const std::string& grupo, const std::string& tag, T tipo) {
  TLeitor l;
  l.Grupo(grupo);
  return l.rCampo(tipo, tag).AsDateTime();
}

}  // namespace

// The field type decides the decoding: tcStr resolves named, decimal and hexadecimal references,
// tcEsp returns the text as written. CDATA loses its wrapper and its & is left alone.
TEST(TLeitor, TextoDecodificaEntidadesETextoCruNao) {
  TLeitor l;
  l.Grupo("<xNome>A &amp; B</xNome><q><![CDATA[https://x?a=1&b=2]]></q><h>&#x41;&lt;&#39;</h>");
  EXPECT_EQ(Texto(l, T::tcStr, "xNome"), "A & B");
  EXPECT_EQ(Texto(l, T::tcEsp, "xNome"), "A &amp; B");
  EXPECT_EQ(Texto(l, T::tcStr, "q"), "https://x?a=1&b=2");
  EXPECT_EQ(Texto(l, T::tcStr, "h"), "A<'");
}

// Attributes in the opening tag do not get in the way of the content. Self-closed, empty and
// absent tags all read as empty, zero or the default date, so a reader cannot tell them apart by
// the value.
TEST(TLeitor, TagComAtributosAutoFechadaVaziaOuAusente) {
  TLeitor l;
  l.Grupo("<infAdProd x='1'>abc</infAdProd><xCpl/><vazio></vazio>");
  EXPECT_EQ(Texto(l, T::tcStr, "infAdProd"), "abc");
  EXPECT_EQ(Texto(l, T::tcStr, "xCpl"), "");
  EXPECT_EQ(Texto(l, T::tcStr, "vazio"), "");
  EXPECT_EQ(Texto(l, T::tcStr, "nada"), "");
  EXPECT_EQ(l.rCampo(T::tcInt, "nada").AsInteger(), 0);
  EXPECT_EQ(l.rCampo(T::tcDatHor, "nada").AsDateTime(), rtl::TDateTime());
}

// Field names are matched without regard to case, so cnpj answers to CNPJ, but the content keeps
// the case it was written in.
TEST(TLeitor, NomeDaTagSemDistinguirCaixaEConteudoComSuaCaixa) {
  TLeitor l;
  l.Grupo("<emit><cnpj>11222333000181</cnpj><xNome>Posto Trumo</xNome></emit>");
  EXPECT_EQ(Texto(l, T::tcStr, "CNPJ"), "11222333000181");
  EXPECT_EQ(Texto(l, T::tcStr, "XNOME"), "Posto Trumo");
}

TEST(TLeitor, TagDepoisDaTagDeParadaLeVazio) {
  TLeitor l;
  l.Grupo("<a><cStat>100</cStat><prot>x</prot><xMotivo>depois</xMotivo></a>");
  // The third argument is a stop tag: a field counts only if it comes before it. cStat precedes
  // prot and is read; xMotivo follows it and reads empty when the stop is given.
  EXPECT_EQ(l.rCampo(T::tcInt, "cStat", "prot").AsInteger(), 100);
  EXPECT_EQ(Texto(l, T::tcStr, "xMotivo"), "depois");
  EXPECT_EQ(l.rCampo(T::tcStr, "xMotivo", "prot").AsString(), "");
}

TEST(TLeitor, Decimais) {
  struct Caso {
    const char* grupo;
    double esperado;
  };
  // When both separators appear the last one is the decimal point, so 1.234,56 and 1,234.56 give
  // the same number. Text without a number gives 0 and does not throw.
  for (const Caso& c : {Caso{"<v>10,50</v>", 10.5}, {"<v>10.50</v>", 10.5}, {"<v></v>", 0}, {"<x>1</x>", 0},
                        {"<v>1.234,56</v>", 1234.56}, {"<v>1,234.56</v>", 1234.56}, {"<v>abc</v>", 0},
                        {"<v> -3.25 </v>", -3.25}, {"<v>12.3456789012</v>", 12.3456789012}})
    EXPECT_DOUBLE_EQ(Decimal(c.grupo, "v"), c.esperado) << c.grupo;
  // Four decimals or fewer are kept exact, as currency.
  TLeitor l = ComGrupo("<v>9999999999999.99</v>");
  // Currency counts ten-thousandths, so 9999999999999.99 is 99999999999999900. A double cannot
  // hold that integer exactly, so a conversion through floating point would risk the last digits.
  EXPECT_EQ(l.rCampo(T::tcDe2, "v").AsCurrency(), rtl::Currency::FromScaled(99999999999999900));
}

TEST(TLeitor, DecimaisComoDigitosComCasasImplicitas) {
  TLeitor l = ComGrupo("<v>12345</v><w>5</w>");
  // With this flag the field type sets how many digits are decimals: 12345 is 123.45 as tcDe2 and
  // 1.2345 as tcDe4, and a lone 5 is padded to 0.05.
  l.FloatIsIntString = true;
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "v").AsFloat(), 123.45);
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe4, "v").AsFloat(), 1.2345);
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "w").AsFloat(), 0.05);
}

// Everything but digits is dropped, the minus sign included, so -12 reads as 12 and 35A5 as 355. A
// number too large for the type gives 0 instead of an exception.
TEST(TLeitor, InteirosSoComOsDigitos) {
  TLeitor l = ComGrupo("<nNF>-12</nNF><cMun>35A5</cMun><g>99999999999</g><ch>35240311222333000181</ch>");
  EXPECT_EQ(l.rCampo(T::tcInt, "nNF").AsInteger(), 12);
  EXPECT_EQ(l.rCampo(T::tcInt, "cMun").AsInteger(), 355);
  EXPECT_EQ(l.rCampo(T::tcInt, "g").AsInteger(), 0);  // beyond 32 bits
  EXPECT_EQ(l.rCampo(T::tcInt64, "g").AsInteger(), 99999999999);
  EXPECT_EQ(l.rCampo(T::tcInt64, "ch").AsInteger(), 0);  // beyond 64 bits
}

// The type fixes the order of the parts: 20240501 as tcDatCFe and 01052024 as tcDatBol are the
// same day. The zone offset is dropped without shifting the time, the blank between date and time
// may be missing, and absent seconds count as zero.
TEST(TLeitor, DatasEHorasPorTipo) {
  const auto dh = rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 20, 30);
  EXPECT_EQ(Data("<d>2024-05-01T10:20:30-03:00</d>", "d", T::tcDatHor), dh);
  EXPECT_EQ(Data("<d>01/05/2024 10:20:30</d>", "d", T::tcDatHor), dh);
  EXPECT_EQ(Data("<d>01/05/202410:20:30</d>", "d", T::tcDatHor), dh);
  EXPECT_EQ(Data("<d>2024-05-01T10:20</d>", "d", T::tcDatHor), rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 20, 0));
  EXPECT_EQ(Data("<d>2024-05-01</d>", "d", T::tcDat), rtl::TDateTime::EncodeDate(2024, 5, 1));
  EXPECT_EQ(Data("<d>10:20:30</d>", "d", T::tcHor), rtl::TDateTime::EncodeTime(10, 20, 30));
  EXPECT_EQ(Data("<d>20240501</d>", "d", T::tcDatCFe), rtl::TDateTime::EncodeDate(2024, 5, 1));
  EXPECT_EQ(Data("<d>102030</d>", "d", T::tcHorCFe), rtl::TDateTime::EncodeTime(10, 20, 30));
  EXPECT_EQ(Data("<d>01/05/2024</d>", "d", T::tcDatVcto), rtl::TDateTime::EncodeDate(2024, 5, 1));
  EXPECT_EQ(Data("<d>20240501102030</d>", "d", T::tcDatHorCFe), dh);
  EXPECT_EQ(Data("<d>01052024</d>", "d", T::tcDatBol), rtl::TDateTime::EncodeDate(2024, 5, 1));
}

TEST(TLeitor, DataMalformadaOuTipoRecusadoLevantaErroClaro) {
  // A day the month does not have, a letter among the digits and a text too short for a date: none
  // may turn silently into an empty date.
  for (const char* grupo : {"<d>2024-02-30</d>", "<d>2024-0A-01</d>", "<d>24-1</d>"}) {
    TLeitor l = ComGrupo(grupo);
    EXPECT_THROW(l.rCampo(T::tcDat, "d"), EFiscDFeException) << grupo;
  }
  TLeitor l = ComGrupo("<d>2024-05-01</d><b>x</b>");
  EXPECT_THROW(l.rCampo(T::tcDatHor, "d"), EFiscDFeException);  // no time
  try {
    l.rCampo(T::tcBoolStr, "b");
    FAIL();
  } catch (const EFiscDFeException& e) {
    // The message shows the tag in capitals although it was asked for as b.
    EXPECT_STREQ(e.what(), "Tag <B> com conteúdo inválido. x");
  }
}

TEST(TLeitor, CNPJOuCPF) {
  TLeitor l = ComGrupo("<a><CPF>52998224725</CPF></a>");
  EXPECT_EQ(l.rCampoCNPJCPF(), "52998224725");
  // With both documents present the CNPJ wins.
  l.Grupo("<a><CNPJ>11222333000181</CNPJ><CPF>52998224725</CPF></a>");
  EXPECT_EQ(l.rCampoCNPJCPF(), "11222333000181");
}

TEST(TLeitor, GruposRepetidosContadosEmOrdem) {
  TLeitor l;
  l.Arquivo("<cobr><dup><n>1</n></dup><dup><n>2</n></dup><dup><n>3</n></dup></cobr>");
  for (int item = 1; item <= 3; ++item) {
    // The fourth argument counts the groups from 1. The cut becomes the current group, which the
    // rCampo below reads without being told the item.
    EXPECT_EQ(l.rExtrai(1, "dup", "", item), "<dup><n>" + std::to_string(item) + "</n></dup>");
    EXPECT_EQ(l.rCampo(T::tcInt, "n").AsInteger(), item);
  }
  EXPECT_EQ(l.rExtrai(1, "dup", "", 4), "");
  // A failed cut empties the current group but leaves the level with its last good cut, here the
  // third dup.
  EXPECT_EQ(l.Grupo(), "");
  EXPECT_EQ(l.Nivel(1), "<dup><n>3</n></dup>");
  // Asking again from the start after the count gives the same groups.
  EXPECT_EQ(l.rExtrai(1, "dup", "", 2), "<dup><n>2</n></dup>");
}

// Level 1 is cut from the document and level 2 from what level 1 holds, so the outer cut must be
// made first.
TEST(TLeitor, NiveisCortamDoNivelDeCima) {
  TLeitor l;
  l.Arquivo("<NFe><ide><cUF>35</cUF></ide><emit><xNome>A</xNome><enderEmit><UF>SP</UF></enderEmit></emit></NFe>");
  EXPECT_FALSE(l.rExtrai(1, "emit").empty());
  EXPECT_EQ(l.rExtrai(2, "enderEmit"), "<enderEmit><UF>SP</UF></enderEmit>");
  EXPECT_EQ(Texto(l, T::tcStr, "UF"), "SP");
  // "ide" is not inside level 1 (emit), so level 2 finds nothing and keeps its group.
  EXPECT_EQ(l.rExtrai(2, "ide"), "");
  EXPECT_EQ(l.Nivel(2), "<enderEmit><UF>SP</UF></enderEmit>");
  // Opening tags match exactly.
  EXPECT_EQ(l.rExtrai(1, "IDE"), "");
  // Levels run from 1 to 10; outside that range the call throws.
  EXPECT_THROW(l.rExtrai(0, "ide"), std::out_of_range);
  EXPECT_THROW(l.rExtrai(11, "ide"), std::out_of_range);
}

TEST(TLeitor, GrupoComAtributosEFechamentoProprio) {
  TLeitor l;
  l.Arquivo("Item <det nItem=\"2\"><prod><cProd>7</cProd></prod></det>");
  // The opening text includes an attribute, so the third argument gives the bare name for the
  // closing tag. Item 3 below finds nothing, since the whole opening text has to match.
  EXPECT_EQ(l.rExtrai(1, "det nItem=\"2\"", "det"), "<det nItem=\"2\"><prod><cProd>7</cProd></prod></det>");
  EXPECT_EQ(l.rExtrai(1, "det nItem=\"3\"", "det"), "");
  // The ICMS opening tag is not taken for ICMSUFDest.
  l.Arquivo("<imposto><ICMSUFDest><v>1</v></ICMSUFDest><ICMS><ICMS00><v>2</v></ICMS00></ICMS></imposto>");
  EXPECT_EQ(l.rExtrai(1, "ICMS"), "<ICMS><ICMS00><v>2</v></ICMS00></ICMS>");
}

// With a tag name the attribute is looked up in that tag, so NFe35 is found past the earlier ID1;
// without one the first in the group wins. The name may come with or without its equals sign,
// quotes may be single or double, and entities in the value are decoded.
TEST(TLeitor, AtributoDaTagNomeadaVenceOutroAntes) {
  TLeitor l;
  l.Grupo("<evento Id=\"ID1\"><infNFe versao=\"4.00\" Id=\"NFe35\"><obsCont xCampo='Lote'>x</obsCont></infNFe>");
  EXPECT_EQ(l.rAtributo("Id=", "infNFe").AsString(), "NFe35");
  EXPECT_EQ(l.rAtributo("Id=").AsString(), "ID1");
  EXPECT_EQ(l.rAtributo("versao=", "infNFe").AsString(), "4.00");
  EXPECT_EQ(l.rAtributo("xCampo", "").AsString(), "Lote");
  EXPECT_EQ(l.rAtributo("dia", "").AsString(), "");
  // A blank name gives empty text and matches nothing.
  EXPECT_EQ(l.rAtributo(" ", "").AsString(), "");
  l.Grupo("<obsCont xCampo=\"A &amp; B\">x</obsCont>");
  EXPECT_EQ(l.rAtributo("xCampo", "").AsString(), "A & B");
}

TEST(TLeitor, PosLast) {
  // Positions count from 1, so the second ab, at index 4, is 5, and 0 is left to mean not found.
  EXPECT_EQ(TLeitor::PosLast("ab", "xabyab"), 5u);
  EXPECT_EQ(TLeitor::PosLast("zz", "xabyab"), 0u);
}

TEST(TLeitor, CarregarArquivoPorMarcaDeOrdem) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("utf8.xml"), "\xEF\xBB\xBF<a>\xC3\xA7</a>\nfim");
  testing_support::WriteFile(dir.File("ansi.xml"), "<a>\xE7</a>");
  // The length is given because the text has zero bytes, at which a plain literal would be cut
  // short.
  testing_support::WriteFile(dir.File("utf16.xml"), std::string("\xFF\xFE<\0a\0>\0\xE7\0", 10));
  TLeitor l;
  EXPECT_TRUE(l.CarregarArquivo(dir.File("utf8.xml")));
  // Line ends become CR LF and the last line gains one too; the order mark is gone.
  EXPECT_EQ(l.Arquivo(), "<a>\xC3\xA7</a>\r\nfim\r\n");
  l.CarregarArquivo(dir.File("ansi.xml"));
  // Without an order mark the byte E7 is taken as a single-byte character and comes out as the two
  // UTF-8 bytes C3 A7.
  EXPECT_EQ(l.Arquivo(), "<a>\xC3\xA7</a>\r\n");
  l.CarregarArquivo(dir.File("utf16.xml"));
  EXPECT_EQ(l.Arquivo(), "<a>\xC3\xA7\r\n");
  EXPECT_THROW(l.CarregarArquivo(dir.File("nao-existe.xml")), EFiscDFeException);
}

TEST(TLeitor, ContagemLongaEmUmaPassada) {
  // Ten thousand groups counted one by one: each count starts where the last stopped.
  std::string doc = "<cobr>";
  for (int i = 0; i < 10000; ++i) doc += "<dup><n>" + std::to_string(i) + "</n></dup>";
  doc += "</cobr>";
  TLeitor l;
  l.Arquivo(doc);
  // Items are asked for in rising order; number 10001 comes back empty and ends the loop.
  int n = 0;
  while (!l.rExtrai(1, "dup", "", n + 1).empty()) ++n;
  EXPECT_EQ(n, 10000);
}
