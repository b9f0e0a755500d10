/*
 * Pins the exact text produced by the shared formatting helpers: Brazilian numbers, document and
 * phone masks, dates, folders and the fixed-width text of the receipts. Two tests walk tables of
 * inputs and expected texts; the others make literal calls one by one. The tests share no state,
 * so they may run in any order.
 */
#include "danfe/base/Formatos.h"

#include <gtest/gtest.h>

namespace danfe {
namespace {

struct CasoValor {
  double valor;
  const char* mascara;
  const char* esperado;
};

TEST(FormatosTest, ValoresComMascara) {
  // As a double, 2.675 lies slightly below its decimal value, so 2,68 requires rounding the
  // decimal value and not the raw binary. 0.5 goes up to 1, not to the even 0, and -0.001 loses
  // its sign once it rounds to zero. A sign in the mask is printed as text, and an empty mask
  // means thousands separators with two decimals.
  const CasoValor casos[] = {
      {1234.5, ",0.00", "1.234,50"}, {0, ",0.00", "0,00"},        {2.125, ",0.000", "2,125"},
      {5, "-,0.00", "-5,00"},        {5, "+,0.00", "+5,00"},      {17.6, "0", "18"},
      {98765.432, ",0.00", "98.765,43"}, {-3.5, ",0.00", "-3,50"}, {1234567.891, "", "1.234.567,89"},
      {2.675, ",0.00", "2,68"},      {0.5, "0", "1"},             {3, "0.##########", "3"},
      {1234, ",0.0000", "1.234,0000"}, {-0.001, ",0.00", "0,00"},
  };
  for (const CasoValor& c : casos) EXPECT_EQ(FormatarValorBR(c.valor, c.mascara), c.esperado) << c.valor << " " << c.mascara;
  EXPECT_EQ(FormatarValorBR(rtl::Currency::FromDouble(1234.5)), "1.234,50");
  EXPECT_EQ(MascaraDecimais(0), "0");
  EXPECT_EQ(MascaraDecimais(2), ",0.00");
  EXPECT_EQ(MascaraDecimais(10), ",0." + std::string(10, '0'));
}

TEST(FormatosTest, Documentos) {
  EXPECT_EQ(FormatarCNPJCPF(""), "");
  // Ten digits are padded to the eleven of a CPF; fourteen take the CNPJ mask.
  EXPECT_EQ(FormatarCNPJCPF("1234567890"), "012.345.678-90");
  EXPECT_EQ(FormatarCNPJCPF("11.222.333/0001-81"), "11.222.333/0001-81");
  EXPECT_EQ(FormatarCNPJCPF("52998224725"), "529.982.247-25");
  EXPECT_EQ(FormatarCNPJ14(""), "00.000.000/0000-00");
  EXPECT_EQ(FormatarCPF11("123"), "000.000.001-23");
  // Four or five digits are a CEP without its suffix: 1234 is padded to 01234 and gets 000. Six or
  // seven are the whole number, padded to eight: 123456 becomes 00123456.
  EXPECT_EQ(FormatarCEPComHifen(12345), "12345-000");
  EXPECT_EQ(FormatarCEPComHifen(1234), "01234-000");
  EXPECT_EQ(FormatarCEPComHifen(123456), "00123-456");
  EXPECT_EQ(FormatarCEPComHifen(1310100), "01310-100");
  EXPECT_EQ(FormatarIE("110042490114", "SP"), "110.042.490.114");
  // A text that does not fit the state's mask comes back unchanged.
  EXPECT_EQ(FormatarIE("ISENTO", "SP"), "ISENTO");
  EXPECT_EQ(FormatarIE("12345", "SP"), "12345");
  EXPECT_EQ(ZerosAEsquerda(7, 3), "007");
  EXPECT_EQ(ZerosAEsquerda(12345, 3), "12345");
}

TEST(FormatosTest, Telefones) {
  // A leading 0 before the area code is dropped, but 0800 keeps its own; a 55 before ten or eleven
  // digits becomes +55.
  const std::pair<const char*, const char*> casos[] = {
      {"", ""},
      {"000", ""},
      {"33334444", "3333-4444"},
      {"(11) 3333-4444", "(11)3333-4444"},
      {"0800 123 4567", "0800-123-4567"},
      {"011 3333-4444", "(11)3333-4444"},
      {"11987654321", "(11)98765-4321"},
      {"987654321", "98765-4321"},
      {"551133334444", "+55(11)3333-4444"},
      {"5511987654321", "+55(11)98765-4321"},
  };
  for (const auto& [fone, esperado] : casos) EXPECT_EQ(FormatarFoneComMascara(fone), esperado) << fone;
}

TEST(FormatosTest, DatasEPastas) {
  const auto d = rtl::TDateTime::EncodeDateTime(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(FormatarDataBR(d), "05/03/2024");
  EXPECT_EQ(FormatarDataHoraBR(d), "05/03/2024 14:07:09");
  EXPECT_EQ(FormatarDataHoraSistema(d), "05/03/2024 14:07:09");
  // A date without a time of day prints no time.
  EXPECT_EQ(FormatarDataHoraSistema(rtl::TDateTime::EncodeDate(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(PastaComBarra("   "), "");
  EXPECT_EQ(PastaComBarra(" /tmp/PDF "), "/tmp/PDF/");
  EXPECT_EQ(PastaComBarra("/tmp/PDF/"), "/tmp/PDF/");
  EXPECT_EQ(PastaDoPrograma().back(), '/');
}

TEST(FormatosTest, ColunasDoCupom) {
  EXPECT_EQ(DistribuirColunas("A|B", 10), "A        B");
  // Three letters in 8 columns leave 5 blanks; the last gap takes the odd one, so 2 and 3.
  EXPECT_EQ(DistribuirColunas("A|B|C", 8), "A  B   C");
  EXPECT_EQ(DistribuirColunas("ABC", 5), "ABC  ");
  EXPECT_EQ(DistribuirColunas("ABCDEF|G", 4), "ABCD");
  EXPECT_EQ(DistribuirColunas(" Troco R$|5,00 ", 16), "Troco R$    5,00");
  // Widths count characters, not bytes.
  EXPECT_EQ(DistribuirColunas("Acréscimo|1,00", 16), "Acréscimo   1,00");
  EXPECT_EQ(CompletarDireita("Evento:", 11), "Evento:    ");
  EXPECT_EQ(CompletarDireita("Descrição:", 11), "Descrição: ");
  EXPECT_EQ(CompletarDireita("ABCDEF", 3), "ABC");
  EXPECT_EQ(CompletarEsquerda("-5,00", 8), "   -5,00");
  // The text has 25 characters, so 23 fill characters remain: 11 go left and 12 right.
  EXPECT_EQ(Centralizar(" Pendente de autorização ", 48, '='),
            std::string(11, '=') + " Pendente de autorização " + std::string(12, '='));
  EXPECT_EQ(Centralizar("ABCDEF", 3, '*'), "ABC");
}

TEST(FormatosTest, QuebraDeLinhas) {
  // The break falls after the last blank that fits, and that blank stays on the first line;
  // without a blank the text is cut at the width.
  EXPECT_EQ(QuebrarLinhas("Consulte pela Chave", 10), "Consulte \r\npela Chave");
  EXPECT_EQ(QuebrarLinhas("ABCDEFGHIJKL", 5), "ABCDE\r\nFGHIJ\r\nKL");
  EXPECT_EQ(QuebrarLinhas("curto", 10), "curto");
  EXPECT_EQ(QuebrarLinhas("A\r\n\r\nB", 10), "A\r\n\r\nB");
  EXPECT_EQ(QuebrarLinhas("sem largura", 0), "sem largura");
  EXPECT_EQ(QuebrarLinhas("um dois tres", 7), "um dois \r\ntres");  // the blank after the window stays
  EXPECT_EQ(SubstituirSemCaixa("a;B;c", ";", "\r\n"), "a\r\nB\r\nc");
  EXPECT_EQ(SubstituirSemCaixa("com: I e COM: I", "com: i", "X"), "X e X");
}

}  // namespace
}  // namespace danfe
