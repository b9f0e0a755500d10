// Document-number and code tests.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "nfe/model/ValidadoresDFe.h"

using namespace nfe;

namespace {

// Tests the document-number and code validators with good values and near misses that break one
// rule at a time. Numbers that carry a year are built at run time: AnoAtual takes the current UTC
// date, adds the offset and keeps two digits, so 2009 with -1 gives "08". This keeps the export
// and drawback cases from going stale. RECOPI check digits are likewise worked out by a local
// helper instead of being written as literals.
std::string AnoAtual(int deslocamento) {
  const std::chrono::year_month_day hoje(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  const int ano = (static_cast<int>(hoje.year()) + deslocamento) % 100;
  return (ano < 10 ? "0" : "") + std::to_string(ano);
}

TEST(Validadores, CNPJECPF) {
  // The first twelve digits, weighted 5 4 3 2 9 8 7 6 5 4 3 2, add up to 102; 102 mod 11 is 3, and
  // 11 - 3 gives 8. The second digit takes that 8 in: the sum is 120, the remainder 10, the digit
  // 1.
  EXPECT_TRUE(CNPJValido("11222333000181"));
  EXPECT_TRUE(CNPJValido("11.222.333/0001-81"));
  EXPECT_FALSE(CNPJValido("11222333000182"));
  EXPECT_FALSE(CNPJValido(""));
  // Zeros satisfy the check-digit arithmetic, so they have to be refused by a rule of their own.
  // The CPF made of ones below is the same kind of case.
  EXPECT_FALSE(CNPJValido("00000000000000"));
  EXPECT_FALSE(CNPJValido("1122233300018"));
  // Punctuation is accepted, but a stray letter is not skipped.
  EXPECT_FALSE(CNPJValido("11222333000181x"));
  EXPECT_TRUE(CPFValido("529.982.247-25"));
  EXPECT_FALSE(CPFValido("52998224724"));
  EXPECT_FALSE(CPFValido("11111111111"));
  EXPECT_FALSE(CPFValido(""));
  EXPECT_TRUE(CNPJouCPFValido("52998224725"));
  EXPECT_TRUE(CNPJouCPFValido("11222333000181"));
  // Twelve digits fit neither the 11 of a CPF nor the 14 of a CNPJ.
  EXPECT_FALSE(CNPJouCPFValido("112223330001"));
}

TEST(Validadores, CodigosDeUF) {
  EXPECT_TRUE(CodigoUFValido(35));
  // State codes lie between 11 and 53; 91 is outside that range and is accepted all the same.
  EXPECT_TRUE(CodigoUFValido(91));
  EXPECT_FALSE(CodigoUFValido(10));
  EXPECT_TRUE(SiglaUFValida("SP"));
  EXPECT_TRUE(SiglaUFValida("EX"));
  EXPECT_FALSE(SiglaUFValida("sp"));
  EXPECT_FALSE(SiglaUFValida("XX"));
  // Every pair of letters: the 27 units of the federation and "EX" alone.
  const std::string siglas = "AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO EX";
  int validas = 0;
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) {
      const std::string uf{a, b};
      // The blank after the pair makes it match a whole entry of the list. "EX" closes the list
      // with no blank after it and so needs its own clause.
      EXPECT_EQ(SiglaUFValida(uf), siglas.find(uf + " ") != std::string::npos || uf == "EX") << uf;
      validas += SiglaUFValida(uf) ? 1 : 0;
    }
  // A fixed count, so that a slip in the list above cannot agree with the same slip in the
  // validator.
  EXPECT_EQ(validas, 28);
  // "@" and "[" are the ASCII neighbours of A and Z and catch a range that is off by one. \xD3 is
  // negative where char is signed, which would break a table index taken straight from the letter.
  for (const char* fora : {"", "S", "SPX", "S@", "@P", "S[", "\xD3P"}) EXPECT_FALSE(SiglaUFValida(fora)) << fora;
}

TEST(Validadores, AnoMes) {
  EXPECT_TRUE(AnoMesValido("2412"));
  EXPECT_FALSE(AnoMesValido("2413"));
  EXPECT_FALSE(AnoMesValido("2400"));
  EXPECT_FALSE(AnoMesValido("241"));
  EXPECT_FALSE(AnoMesValido("24a2"));
}

TEST(Validadores, Municipios) {
  // Accepted as a special value although 99 is no state code.
  EXPECT_TRUE(CodigoMunicipioValido(9999999));
  // The last digit checks the other six with weights 1 and 2 in turn, adding the digits of each
  // product: 355030 gives 3+1+5+0+3+0 = 12, and 8 more reaches 20.
  EXPECT_TRUE(CodigoMunicipioValido(3550308));   // São Paulo
  EXPECT_TRUE(CodigoMunicipioValido(4106902));   // Curitiba
  EXPECT_TRUE(CodigoMunicipioValido(5300108));   // Brasília
  EXPECT_FALSE(CodigoMunicipioValido(3550307));  // wrong check digit
  EXPECT_FALSE(CodigoMunicipioValido(3500000));
  EXPECT_FALSE(CodigoMunicipioValido(1000005));  // no such state
  EXPECT_FALSE(CodigoMunicipioValido(355030));
  // The usual rule gives 19 for 220191 and so the digit 1; this code is accepted with a 9.
  EXPECT_TRUE(CodigoMunicipioValido(2201919));   // accepted whatever its digit
  EXPECT_FALSE(CodigoMunicipioValido(2201910));  // same six digits, not the entry
}

TEST(Validadores, Paises) {
  // The result is a number and only 1 means valid, hence the comparison instead of a truth test.
  EXPECT_EQ(CodigoPaisValido(1058), 1);
  EXPECT_EQ(CodigoPaisValido(132), 1);
  EXPECT_EQ(CodigoPaisValido(8958), 1);
  EXPECT_NE(CodigoPaisValido(1059), 1);
  EXPECT_NE(CodigoPaisValido(0), 1);
}

TEST(Validadores, ModeloDeNotaReferenciada) {
  EXPECT_TRUE(ModeloRefNFValido(1, 3.10));
  // Model 2 depends on the layout version: refused at 3.10, accepted at 4.00.
  EXPECT_FALSE(ModeloRefNFValido(2, 3.10));
  EXPECT_TRUE(ModeloRefNFValido(2, 4.00));
  EXPECT_FALSE(ModeloRefNFValido(55, 4.00));
}

TEST(Validadores, NumerosDeExportacaoEDrawback) {
  // Empty text and twelve zeros both pass; other numbers need twelve digits, a plausible year in
  // front and a tail other than 000.
  EXPECT_TRUE(NumeroREValido(""));
  EXPECT_TRUE(NumeroREValido("000000000000"));
  EXPECT_TRUE(NumeroREValido(AnoAtual(0) + "1234567001"));
  EXPECT_TRUE(NumeroREValido(AnoAtual(-1) + "1234567999"));
  EXPECT_FALSE(NumeroREValido(AnoAtual(3) + "1234567001"));
  EXPECT_FALSE(NumeroREValido(AnoAtual(0) + "1234567000"));
  EXPECT_FALSE(NumeroREValido(AnoAtual(0) + "123456700"));

  const std::string base = AnoAtual(0) + "123456";
  // Year and sequence make eight digits, and the check digit is the ninth.
  const std::string drawback = base + std::to_string(DigitoModulo11(base));
  EXPECT_TRUE(NumeroDrawbackValido(drawback));
  EXPECT_TRUE(NumeroDrawbackValido("20" + drawback));  // 11 digits: the last 9 count
  std::string errado = drawback;
  // Adding one modulo 10 always gives a different digit, with 9 turning into 0.
  errado[8] = static_cast<char>('0' + (errado[8] - '0' + 1) % 10);
  EXPECT_FALSE(NumeroDrawbackValido(errado));
  EXPECT_FALSE(NumeroDrawbackValido(AnoAtual(5) + "1234560"));
}

// RECOPI digits computed here with the published weights.
std::string ComDigitosRECOPI(const std::string& base18) {
  // Weights grow from 1 at the rightmost digit and do not wrap. "123" gives 3*1 + 2*2 + 1*3 = 10,
  // remainder 10, digit 1; remainders 0 and 1 give the digit 0.
  auto digito = [](const std::string& d) {
    long soma = 0;
    for (std::size_t i = 0; i < d.size(); ++i) soma += (d[d.size() - 1 - i] - '0') * static_cast<long>(i + 1);
    const int r = static_cast<int>(soma % 11);
    return r < 2 ? 0 : 11 - r;
  };
  // The second digit is computed over the first as well, so the order of these two steps is fixed
  // and 18 digits become 20.
  std::string s = base18 + std::to_string(digito(base18));
  return s + std::to_string(digito(s));
}

TEST(Validadores, RECOPIENVE) {
  // The base adds up to 177, remainder 1, first digit 0. With that digit appended the sum is 206,
  // remainder 8, second digit 3.
  const std::string recopi = ComDigitosRECOPI("201301010000123456");
  EXPECT_TRUE(NumeroRECOPIValido(recopi));
  std::string errado = recopi;
  errado[19] = static_cast<char>('0' + (errado[19] - '0' + 1) % 10);
  EXPECT_FALSE(NumeroRECOPIValido(errado));
  EXPECT_FALSE(NumeroRECOPIValido("123"));
  EXPECT_TRUE(NVEValido("AB1234"));
  EXPECT_FALSE(NVEValido("1B1234"));
  EXPECT_FALSE(NVEValido("AB123"));
  EXPECT_TRUE(TextoSoDeDigitos("0123"));
  EXPECT_FALSE(TextoSoDeDigitos(""));
  EXPECT_FALSE(TextoSoDeDigitos("12 3"));
}

TEST(Validadores, GTIN) {
  // An empty reason means valid. For 7891000315507 the first twelve digits, weighted 1 and 3 in
  // turn, give 73, so the check digit is 7. Characters are checked before length, which is why
  // empty text is reported as not being digits.
  const struct {
    const char* codigo;
    const char* motivo;
  } casos[] = {
      {"78912342", ""},                // GTIN-8
      {"036000291452", ""},            // GTIN-12
      {"7891000315507", ""},           // GTIN-13
      {" 17891000315504 ", ""},        // GTIN-14, blanks around ignored
      {"7891000315508", "GTIN inválido: dígito verificador não confere"},
      {"789100031550", "GTIN inválido: dígito verificador não confere"},
      {"1234567", "GTIN inválido: deve ter 8, 12, 13 ou 14 dígitos"},
      {"789-1000315507", "GTIN inválido: só são aceitos dígitos"},
      {"", "GTIN inválido: só são aceitos dígitos"},
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarGTIN(c.codigo), c.motivo) << c.codigo;
}

TEST(Validadores, GTINDoItemComoCodigoDeBarras) {
  // "SEM GTIN" in either case, with or without blanks around it, means no bar code. Only the whole
  // text counts, so "SEM GTIN 1" comes through unchanged.
  const std::pair<const char*, const char*> casos[] = {
      {"7891000315507", "7891000315507"}, {" 7891000315507 ", "7891000315507"}, {"SEM GTIN", ""},
      {" sem gtin ", ""}, {"", ""}, {"SEM GTIN 1", "SEM GTIN 1"}};
  for (const auto& [item, codigo] : casos) EXPECT_EQ(GTINDoItem(item), codigo) << item;
}

}  // namespace
