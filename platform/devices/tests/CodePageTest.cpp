/*
 * Runs UTF-8 text through CodificarTexto for several printer code pages and compares the exact
 * bytes, then checks how page names are read and which number each page has. The conversion cases
 * are rows of a value-parameterized suite, so each row runs and fails as a test of its own.
 * Expected bytes are written as hex escapes, while the input relies on this source being saved as
 * UTF-8.
 */
#include "platform/devices/CodePage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace devices {
namespace {

struct TCasoPagina {
  TPosPaginaCodigo pagina;
  std::string utf8;
  std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TCasoPagina; a failing case then shows its page and text.
void PrintTo(const TCasoPagina& c, std::ostream* os) { *os << NomePaginaCodigo(c.pagina) << " \"" << c.utf8 << "\""; }

class CodificarTextoTest : public ::testing::TestWithParam<TCasoPagina> {};

TEST_P(CodificarTextoTest, ConvertsPortugueseLettersToThePage) {
  EXPECT_EQ(CodificarTexto(GetParam().utf8, GetParam().pagina), GetParam().bytes);
}

// The same letter differs by page: ã is C6 in CP850 and 84 in CP860, and € is 80 in CP1252, D5 in
// CP858 and '?' in CP850. The split literal "A\x87" "ao Opera" is needed because a hex escape
// takes every hex digit after it, including the 'a'.
INSTANTIATE_TEST_SUITE_P(
    Pages, CodificarTextoTest,
    ::testing::Values(
        TCasoPagina{TPosPaginaCodigo::pc850, "ÇçÃãÕõÁáÉéÍíÓóÚú",
                    "\x80\x87\xC7\xC6\xE5\xE4\xB5\xA0\x90\x82\xD6\xA1\xE0\xA2\xE9\xA3"},
        TCasoPagina{TPosPaginaCodigo::pc850, "ÂâÊêÔôÀàªº", "\xB6\x83\xD2\x88\xE2\x93\xB7\x85\xA6\xA7"},
        TCasoPagina{TPosPaginaCodigo::pc860, "ÇçÃãÕõÁáÉéÍíÓóÚú",
                    "\x80\x87\x8E\x84\x99\x94\x86\xA0\x90\x82\x8B\xA1\x9F\xA2\x96\xA3"},
        TCasoPagina{TPosPaginaCodigo::pc860, "ÂâÊêÔôÀàªº", "\x8F\x83\x89\x88\x8C\x93\x91\x85\xA6\xA7"},
        TCasoPagina{TPosPaginaCodigo::pc1252, "Ação €", "A\xE7\xE3o \x80"},
        TCasoPagina{TPosPaginaCodigo::pc858, "€ 1ª", "\xD5 1\xA6"},
        // CP437 lacks ã and Ó: the plain letter stands in; a sign the page lacks becomes '?'.
        TCasoPagina{TPosPaginaCodigo::pc437, "Ação Ópera", "A\x87" "ao Opera"},
        TCasoPagina{TPosPaginaCodigo::pc850, "R$ 10,00 €", "R$ 10,00 ?"},
        TCasoPagina{TPosPaginaCodigo::pc850, "“aspas” – traço", "\"aspas\" - tra\x87o"},
        // Bytes that are not UTF-8 are read as Latin-1 ("\xE7" is ç).
        TCasoPagina{TPosPaginaCodigo::pc850, "a\xE7", "a\x87"}));

TEST(PaginaCodigoTest, NamesAndEscPosNumbers) {
  EXPECT_EQ(PaginaCodigoDeTexto("CP850"), TPosPaginaCodigo::pc850);
  EXPECT_EQ(PaginaCodigoDeTexto("860"), TPosPaginaCodigo::pc860);
  EXPECT_EQ(PaginaCodigoDeTexto("pc1252"), TPosPaginaCodigo::pc1252);
  EXPECT_THROW(PaginaCodigoDeTexto("UTF-8"), std::invalid_argument);
  // The number is the operand of ESC t, so CP850 gives the 02 of the job prefix.
  EXPECT_EQ(EscPosNumeroPagina(TPosPaginaCodigo::pc437), 0);
  EXPECT_EQ(EscPosNumeroPagina(TPosPaginaCodigo::pc850), 2);
  EXPECT_EQ(EscPosNumeroPagina(TPosPaginaCodigo::pc860), 3);
  EXPECT_EQ(EscPosNumeroPagina(TPosPaginaCodigo::pc1252), 16);
  EXPECT_EQ(EscPosNumeroPagina(TPosPaginaCodigo::pc858), 19);
  EXPECT_EQ(kPaginaCodigoPadrao, TPosPaginaCodigo::pc850);
}

}  // namespace
}  // namespace devices
