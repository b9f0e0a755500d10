/*
 * Pins the text code that each enumeration member is written as. CodesOf walks an enumeration by
 * number and collects the codes, which a test compares with a literal list, so both the codes and
 * the order of the members are fixed. Another test goes one past the end, where a lookup must give
 * no code.
 */
#include "taxfiles/sef/Enumeracoes.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace taxfiles::sef {
namespace {

// Every member of an enumeration, from the first to `last`.
template <class E>
std::vector<std::string> CodesOf(E last, std::string (*code)(E)) {
  // Relies on members numbered from 0 without gaps and on `last` being the final one; a member
  // added after it would go unchecked until the caller names it.
  std::vector<std::string> out;
  for (int i = 0; i <= static_cast<int>(last); ++i) out.push_back(code(static_cast<E>(i)));
  return out;
}

using Codes = std::vector<std::string>;

TEST(SefEnumeracoesTest, EveryMemberHasTheLayoutCode) {
  EXPECT_EQ(CodesOf(TSEFIIVersaoLeiaute::vlVersao2000, CodigoVersaoLeiaute), Codes({"2000"}));
  EXPECT_EQ(CodesOf(TSEFIIConteudArquivo::caExtratodocfiscais, CodigoConteudoArquivo),
            Codes({"20", "21", "30", "91"}));
  EXPECT_EQ(CodesOf(TSEFIIQualiAssinante::qaOutros, CodigoQualiAssinante),
            Codes({"203", "204", "205", "206", "207", "220", "222", "223", "226", "309", "312", "313", "315", "801",
                   "900", "999"}));
  EXPECT_EQ(CodesOf(TSEFIIBeniFiscalICMS::bfProdepe, CodigoBeniFiscalICMS), Codes({"", "PE001"}));
  EXPECT_EQ(CodesOf(TSEFIIDocFiscalReferenciado::Sref99, CodigoDocFiscalReferenciado),
            Codes({"01", "02", "2D", "2E", "04", "06", "07", "08", "09", "10", "11", "13", "14", "15", "16", "17", "18",
                   "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "55", "57", "65", "98",
                   "99"}));
  // Codes below 10 have one digit here; block E pads them to two when it writes COD_SIT, as in 1
  // to 01.
  EXPECT_EQ(CodesOf(TCodigoSituacao::SefcsSemrepercussaofiscal, CodigoSituacao),
            Codes({"0", "1", "2", "3", "4", "5", "6", "7", "10", "20", "25", "80", "81", "90", "91", "95", "99"}));
  EXPECT_EQ(CodesOf(TIndicePagamento::SefNaoOnerada, CodigoIndicePagamento), Codes({"", "0", "1", "2"}));
  EXPECT_EQ(CodesOf(TIndicadorExigeEscrImposto::impNaoObrigado, CodigoExigeEscrImposto),
            Codes({"0", "1", "2", "9"}));
  EXPECT_EQ(CodesOf(TIndicadorExigeDiversas::exVazio, CodigoExigeDiversas), Codes({"0", "1", ""}));
  EXPECT_EQ(CodesOf(TIndicadorEscrContabil::esVazio, CodigoEscrContabil),
            Codes({"0", "1", "2", "3", "4", "5", "9", ""}));
}

TEST(SefEnumeracoesTest, AValueOutsideTheMembersHasNoCode) {
  // The list above has 34 document models, numbered 0 to 33, so 34 is the first value outside. The
  // 17 situations make 17 the same edge.
  EXPECT_EQ(CodigoDocFiscalReferenciado(static_cast<TSEFIIDocFiscalReferenciado>(34)), "");
  EXPECT_EQ(CodigoSituacao(static_cast<TCodigoSituacao>(17)), "");
}

}  // namespace
}  // namespace taxfiles::sef
