// Access key: check digit on the keys of authorised documents, building,
// parts, the numeric code draw and the display forms.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/ValidadoresDFe.h"
#include "nfe/model/VocabularioNFe.h"
#include "tests/TestSupport.h"

using namespace nfe;

namespace {

// Reads one key per line, passing over blank lines and lines that start with '#'. A missing file
// gives an empty list, which REQUER_CHAVES turns into a skipped test. Blanks around a key are not
// trimmed, so such a key fails the length assertion of the first test.
std::vector<std::string> ChavesAutorizadas() {
  std::vector<std::string> chaves;
  const auto arquivo = testing_support::SharedDataFile("nfe-access-keys.txt");
  if (arquivo.empty()) return chaves;
  std::ifstream in(arquivo);
  for (std::string linha; std::getline(in, linha);) {
    // The carriage return goes first, so that a blank line of a CRLF file counts as empty and a
    // key keeps its 44 characters.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!linha.empty() && linha[0] != '#') chaves.push_back(linha);
  }
  return chaves;
}

// A macro because GTEST_SKIP returns from the function it expands in, which must be the test body
// itself.
#define REQUER_CHAVES(chaves)                                                                    \
  if ((chaves).empty()) GTEST_SKIP() << "nfe-access-keys.txt not found beside the checkout (shared data)"

// Needs at least 44 characters, as it reads chave[43] directly. The && keeps dv from being
// compared when the calculation refuses its input.
bool DigitoConfere(const std::string& chave) {
  int dv = -1;
  return DigitoChaveAcesso(chave.substr(0, 43), dv) && dv == chave[43] - '0';
}

// Remainder of the key's weighted sum, worked out here independently.
int RestoDaSoma(const std::string& chave43) {
  // The weights run from 2 to 9 from the right and start again; 43 digits are five such rounds
  // plus 2, 3 and 4, hence the 432 at the left.
  static const std::string kPesos = "4329876543298765432987654329876543298765432";
  int soma = 0;
  for (std::size_t i = 0; i < 43; ++i) soma += (chave43[i] - '0') * (kPesos[i] - '0');
  return soma % 11;
}

TEST(ChaveAcesso, DigitoConfereNasChavesAutorizadas) {
  const auto chaves = ChavesAutorizadas();
  REQUER_CHAVES(chaves);
  for (const auto& chave : chaves) {
    ASSERT_EQ(chave.size(), 44u) << chave;
    EXPECT_TRUE(DigitoConfere(chave)) << chave;
    EXPECT_EQ(DigitoVerificadorDaChave(chave), chave[43] - '0');
  }
}

// Tries the nine other digits in each of the 44 places, 396 altered keys for one listed key.
TEST(ChaveAcesso, QualquerDigitoTrocadoEhRecusado) {
  const auto chaves = ChavesAutorizadas();
  REQUER_CHAVES(chaves);
  for (const auto& chave : chaves) {
    for (std::size_t pos = 0; pos < 44; ++pos) {
      for (char d = '0'; d <= '9'; ++d) {
        if (d == chave[pos]) continue;
        std::string alterada = chave;
        alterada[pos] = d;
        // The layout's digit folds the remainders 0 and 1 into 0; a change that
        // only moves the sum between those two cannot be seen by any checker.
        const bool indistinguivel = pos < 43 && chave[43] == '0' && RestoDaSoma(alterada.substr(0, 43)) < 2;
        // With weights 2 to 9 and a difference of at most 9, a single change moves the remainder,
        // as no such product is a multiple of 11. It can still go from 0 to 1: raising the digit
        // of weight 2 by 6 adds 12. Changing the check digit itself leaves the sum alone, so that
        // is refused.
        EXPECT_EQ(DigitoConfere(alterada), indistinguivel) << alterada;
        // Nothing is asked of the full check for the indistinguishable keys, since it can refuse
        // them on other grounds, such as a state code that the change made invalid.
        if (!indistinguivel) {
          EXPECT_FALSE(ConferirChaveAcesso(alterada)) << alterada;
        }
      }
    }
  }
}

TEST(ChaveAcesso, ConferenciaCompletaDasChavesAutorizadas) {
  const auto chaves = ChavesAutorizadas();
  REQUER_CHAVES(chaves);
  for (const auto& chave : chaves) {
    // Keys of a state that exists pass; a key whose state code is none fails
    // even though its digit holds.
    const bool ufExiste = !CodigoUFToSigla(std::stoi(chave.substr(0, 2))).empty();
    EXPECT_EQ(ConferirChaveAcesso(chave), ufExiste) << chave;
  }
}

TEST(ChaveAcesso, PartesEReconstrucaoDasChavesAutorizadas) {
  const auto chaves = ChavesAutorizadas();
  REQUER_CHAVES(chaves);
  for (const auto& chave : chaves) {
    EXPECT_EQ(CodigoUFDaChave(chave), std::stoi(chave.substr(0, 2)));
    EXPECT_EQ(ModeloDaChave(chave), chave.substr(20, 2));
    EXPECT_EQ(SerieDaChave(chave), std::stoi(chave.substr(22, 3)));
    EXPECT_EQ(TipoEmissaoDaChave(chave), chave[34] - '0');
    EXPECT_EQ(CodigoNumericoDaChave(chave), std::stoi(chave.substr(35, 8)));
    // Holds for keys whose issuer comes back in 14 digits; a model 55 key of series 920, as in the
    // table of PartesDaChave, would give 11 and fail here.
    EXPECT_EQ(DocumentoEmitenteDaChave(chave), chave.substr(6, 14));

    rtl::TDateTime emissao;
    // The key keeps two digits of the year and the month, so the century is taken as 2000 and the
    // day as 1.
    if (!rtl::TDateTime::TryEncodeDate(2000 + std::stoi(chave.substr(2, 2)), std::stoi(chave.substr(4, 2)), 1,
                                       emissao))
      continue;  // a key whose month does not exist cannot be rebuilt
    // The check digit is worked out anew, so the comparison covers it as well. A code of 0 asks
    // for a draw, so a listed key with the code 00000000 would not come back equal.
    const std::string montada =
        MontarChaveAcesso(CodigoUFDaChave(chave), SerieDaChave(chave), std::stoi(chave.substr(25, 9)),
                          TipoEmissaoDaChave(chave), CodigoNumericoDaChave(chave), std::stoi(ModeloDaChave(chave)),
                          emissao, DocumentoEmitenteDaChave(chave), -1);
    EXPECT_EQ(montada, chave);
  }
}

TEST(ChaveAcesso, MontarComCodigoDado) {
  const auto emissao = rtl::TDateTime::EncodeDate(2024, 3, 15);
  const std::string chave = MontarChaveAcesso(35, 1, 123, 1, 45678912, 55, emissao, "11.222.333/0001-81", -1);
  ASSERT_EQ(chave.size(), 44u);
  // State 35, year 24, month 03; the day 15 leaves no trace in the key.
  EXPECT_EQ(chave.substr(0, 6), "352403");
  EXPECT_EQ(chave.substr(6, 14), "11222333000181");
  EXPECT_EQ(chave.substr(20, 2), "55");
  EXPECT_EQ(chave.substr(22, 3), "001");
  EXPECT_EQ(chave.substr(25, 9), "000000123");
  EXPECT_EQ(chave.substr(34, 1), "1");
  EXPECT_EQ(chave.substr(35, 8), "45678912");
  // The weighted sum is 563 here, which leaves 2, so the digit is 11 - 2 = 9.
  EXPECT_EQ(RestoDaSoma(chave.substr(0, 43)) < 2 ? 0 : 11 - RestoDaSoma(chave.substr(0, 43)), chave[43] - '0');
  EXPECT_TRUE(ConferirChaveAcesso(chave));
  std::string trocada = chave;
  // The modulo keeps the replacement a digit: 9 becomes 0.
  trocada[43] = static_cast<char>('0' + (chave[43] - '0' + 1) % 10);
  EXPECT_FALSE(ConferirChaveAcesso(trocada));
}

TEST(ChaveAcesso, CPFDoEmitenteEmZerosAEsquerda) {
  const auto chave = MontarChaveAcesso(35, 1, 1, 1, 12121212, 55, rtl::TDateTime::EncodeDate(2024, 1, 1),
                                       "529.982.247-25");
  EXPECT_EQ(chave.substr(6, 14), "00052998224725");
}

TEST(ChaveAcesso, CodigoNumericoNegativoViraZero) {
  const auto chave = MontarChaveAcesso(35, 1, 1, 1, -5, 55, rtl::TDateTime::EncodeDate(2024, 1, 1), "11222333000181");
  // -5 is written as zeros without a draw, unlike a code of 0, which asks for one.
  EXPECT_EQ(chave.substr(35, 8), "00000000");
}

TEST(ChaveAcesso, CodigoSorteadoNuncaEhProibido) {
  const std::set<long long> proibidos = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                         77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                         56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
  for (long long p : proibidos) EXPECT_FALSE(CodigoNumericoPermitido(p, 5, 8)) << p;
  // The second argument is the note number and the third the count of digits: 1234567 is refused
  // as a run of seven digits too, and 123 because it equals the note number.
  EXPECT_FALSE(CodigoNumericoPermitido(1234567, 5, 7));
  EXPECT_FALSE(CodigoNumericoPermitido(123, 123, 8));
  EXPECT_TRUE(CodigoNumericoPermitido(12345679, 5, 8));

  std::set<int> vistos;
  for (int i = 0; i < 300; ++i) {
    const auto chave = MontarChaveAcesso(35, 1, 123, 1, 0, 55, rtl::TDateTime::EncodeDate(2024, 3, 1),
                                         "11222333000181", -1);
    const int cNF = CodigoNumericoDaChave(chave);
    EXPECT_TRUE(proibidos.count(cNF) == 0 && cNF != 123) << cNF;
    EXPECT_TRUE(ConferirChaveAcesso(chave));
    vistos.insert(cNF);
  }
  // 300 draws among nearly a hundred million codes hardly ever repeat, while a fixed code would
  // leave one element in the set.
  EXPECT_GT(vistos.size(), 290u);  // drawn, not fixed
  // With one digit the draw stays below 9 and avoids the note number.
  for (int i = 0; i < 100; ++i) {
    const auto codigo = SortearCodigoNumerico(4, 1);
    EXPECT_TRUE(codigo >= 0 && codigo <= 8 && codigo != 4) << codigo;
  }
}

TEST(ChaveAcesso, DigitoExigeQuarentaETresDigitos) {
  int dv = -1;
  EXPECT_FALSE(DigitoChaveAcesso("123", dv));
  EXPECT_TRUE(DigitoChaveAcesso("3524.0311.2223.3300.0181.5500.1000.0001.2314.5678.912", dv));
  // Remainder 0 and remainder 1 both give digit 0.
  const std::string zeros(43, '0');
  ASSERT_TRUE(DigitoChaveAcesso(zeros, dv));
  EXPECT_EQ(dv, 0);
  for (char d = '1'; d <= '9'; ++d) {
    std::string t = zeros;
    t[42] = d;  // weight 2
    // 6 is the one digit that gets in, as 2 * 6 = 12 leaves 1.
    if ((2 * (d - '0')) % 11 == 1) {
      ASSERT_TRUE(DigitoChaveAcesso(t, dv));
      EXPECT_EQ(dv, 0);
    }
  }
  EXPECT_FALSE(ConferirChaveAcesso("3524031122233300018155001000000123145678912"));
}

struct CasoParte {
  const char* nome;
  const char* chave;
  int serie, codigo, tpEmis;
  const char* documento;
};

class PartesDaChave : public testing::TestWithParam<CasoParte> {};

TEST_P(PartesDaChave, SeparaPeloModelo) {
  const CasoParte& c = GetParam();
  EXPECT_EQ(SerieDaChave(c.chave), c.serie);
  EXPECT_EQ(CodigoNumericoDaChave(c.chave), c.codigo);
  EXPECT_EQ(TipoEmissaoDaChave(c.chave), c.tpEmis);
  EXPECT_EQ(DocumentoEmitenteDaChave(c.chave), c.documento);
}

// The model in positions 20 and 21 decides how the rest is cut: 59 has a nine-digit series and 66
// a seven-digit code. The issuer 00052998224725 comes back as 11 digits with series 920 or
// emission type 3, and keeps its 14 with series 1 and type 1. The parts are read without checking
// the final digit: the first key ends in 0 where its sum asks for 9. An empty key gives zeros and
// an empty text.
INSTANTIATE_TEST_SUITE_P(
    Modelos, PartesDaChave,
    testing::Values(
        // positions: cUF(2) AAMM(4) doc(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) DV(1)
        CasoParte{"NFe", "35240311222333000181550010000001231456789120", 1, 45678912, 1, "11222333000181"},
        CasoParte{"NFeSerieDePessoaFisica", "35240300052998224725559200000001231456789120", 920, 45678912, 1,
                  "52998224725"},
        CasoParte{"NFeContingenciaCPF", "35240300052998224725550010000002231456789120", 1, 45678912, 1,
                  "00052998224725"},
        CasoParte{"NFeContingenciaEPECCPF", "35240300052998224725550010000202233456789120", 1, 45678912, 3,
                  "52998224725"},
        CasoParte{"SAT", "35240311222333000181591234567891234561234560", 123456789, 123456, 0, "11222333000181"},
        CasoParte{"BPe", "35240311222333000181630010000001231456789120", 1, 45678912, 1, "11222333000181"},
        CasoParte{"Modelo66", "35240311222333000181660010000001231456789120", 1, 5678912, 1, "11222333000181"},
        CasoParte{"CTeEPEC", "35240300052998224725570010000001233456789120", 1, 45678912, 3, "52998224725"},
        CasoParte{"MDFe", "35240300052998224725589200000001231456789120", 920, 45678912, 1, "52998224725"},
        CasoParte{"NaoNumerica", "", 0, 0, 0, ""}),
    [](const testing::TestParamInfo<CasoParte>& i) { return std::string(i.param.nome); });

TEST(ChaveAcesso, FormasDeExibicao) {
  EXPECT_EQ(FormatarNumeroNFComPontos("1234"), "000.001.234");
  EXPECT_EQ(FormatarNumeroNFComPontos(" 123456789 "), "123.456.789");
  const std::string chave44 = "35240311222333000181550010000001231456789120";
  const std::string blocos = FormatarChaveAcessoEmBlocos(chave44);
  EXPECT_EQ(blocos, "3524 0311 2223 3300 0181 5500 1000 0001 2314 5678 9120");
  const std::string blocos45 = FormatarChaveAcessoEmBlocos(chave44 + "7");
  // Blocks of four: the 45th character starts a twelfth block, so there are eleven blanks.
  EXPECT_EQ(blocos45.size(), 45u + 11u);
  EXPECT_EQ(blocos45.substr(blocos45.size() - 2), " 7");
}

}  // namespace
