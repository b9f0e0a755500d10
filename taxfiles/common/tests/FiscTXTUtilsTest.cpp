/*
 * Pins the answers of the document, state, registration, postal and code checks, plus zero
 * padding, with fixed examples. Several wrong values differ from a right one by a single digit, so
 * a check that stopped reading that digit would show. Empty input is part of the contract and
 * differs by function: CNPJ and CPF accept it, while the state, registration, postal and genre
 * checks refuse it.
 */
#include "taxfiles/common/FiscTXTUtils.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>


namespace taxfiles {
namespace {

TEST(FiscTXTUtilsTest, DocumentNumbers) {
  EXPECT_TRUE(ConferirCNPJ(""));
  EXPECT_TRUE(ConferirCPF(""));
  for (const char* ok : {"11.222.333/0001-81", "11222333000181", "00000000000191"})
    EXPECT_TRUE(ConferirCNPJ(ok)) << ok;
  // The four fail in turn on the second check digit, on the first, on a length of 13, and on a
  // letter between the digits.
  for (const char* bad : {"11222333000182", "11222333000191", "1122233300018", "11a22333000181"})
    EXPECT_FALSE(ConferirCNPJ(bad)) << bad;
  for (const char* ok : {"529.982.247-25", "11144477735"}) EXPECT_TRUE(ConferirCPF(ok)) << ok;
  for (const char* bad : {"52998224726", "52998224715", "5299822472"}) EXPECT_FALSE(ConferirCPF(bad)) << bad;
}

TEST(FiscTXTUtilsTest, StateAbbreviations) {
  EXPECT_FALSE(ConferirUF(""));
  EXPECT_TRUE(ConferirUF("SP"));
  EXPECT_TRUE(ConferirUF("TO"));
  // Matching is case-sensitive: the state must come in capitals.
  EXPECT_FALSE(ConferirUF("sp"));
  EXPECT_FALSE(ConferirUF("EX"));
}

struct IeCase {
  const char* uf;
  const char* ie;
};

// One published-rule example per state (two where the state has two forms).
const std::vector<IeCase> kValidIE = {
    {"AC", "01.004.823/001-12"}, {"AL", "240000048"},   {"AP", "030123459"},        {"AM", "999999990"},
    {"BA", "123456-63"},         {"BA", "1000003-06"},  {"CE", "06000001-5"},       {"DF", "07.300001.001-09"},
    {"ES", "999999990"},         {"GO", "10.987.654-7"}, {"MA", "120000385"},       {"MT", "0013000001-9"},
    {"MS", "283115947"},         {"MG", "062.307.904/0081"}, {"PA", "15-999999-5"}, {"PB", "060000015"},
    {"PR", "123.45678-50"},      {"PE", "0321418-40"},  {"PE", "18.1.001.0000004-9"}, {"PI", "012345679"},
    {"RJ", "99.999.99-3"},       {"RN", "20.040.040-1"}, {"RN", "20.0.040.040-0"},  {"RS", "224/3658792"},
    {"RO", "101.62521-3"},       {"RO", "0000000062521-3"}, {"RR", "24006628-1"},   {"SC", "251.040.852"},
    {"SP", "110.042.490.114"},   {"SP", "P-01100424.3/002"}, {"SE", "27123456-3"},  {"TO", "29.01.022783-6"},
};

// Raises the last digit by one, wrapping 9 to 0, and passes over punctuation on the way:
// "07.300001.001-09" becomes "07.300001.001-00". The parameter is a copy, so the table keeps its
// value.
std::string WithLastDigitChanged(std::string ie) {
  for (auto it = ie.rbegin(); it != ie.rend(); ++it) {
    if (*it >= '0' && *it <= '9') {
      *it = static_cast<char>('0' + (*it - '0' + 1) % 10);
      break;
    }
  }
  return ie;
}

TEST(FiscTXTUtilsTest, StateRegistrationsOfEveryState) {
  std::map<std::string, int> states;
  for (const auto& c : kValidIE) {
    ++states[c.uf];
    EXPECT_TRUE(ConferirIE(c.ie, c.uf)) << c.uf << " " << c.ie;
    // The rural producer's last three digits carry no check.
    if (c.ie[0] != 'P') {
      EXPECT_FALSE(ConferirIE(WithLastDigitChanged(c.ie), c.uf)) << c.uf << " " << c.ie;
    }
  }
  // The check digit here stands before the slash, so 3 is turned into 4 by hand; the helper would
  // have altered 002 instead.
  EXPECT_FALSE(ConferirIE("P-01100424.4/002", "SP"));
  // The 32 rows less the second forms of BA, PE, RN, RO and SP leave 27 distinct keys, so a state
  // dropped from the table is noticed.
  EXPECT_EQ(states.size(), 27u);
  EXPECT_FALSE(ConferirIE("", "SP"));
  EXPECT_FALSE(ConferirIE("110042490114", ""));
  EXPECT_FALSE(ConferirIE("110042490114", "RJ"));  // right digits, wrong state
  EXPECT_FALSE(ConferirIE("ISENTO", "SP"));
}

TEST(FiscTXTUtilsTest, PostalCodesBelongToTheirState) {
  EXPECT_TRUE(ConferirCEP("01310-100", "SP"));
  EXPECT_TRUE(ConferirCEP("70040010", "DF"));
  // 70040010 and 73700000 share their first digit yet belong to different states, so more than the
  // leading digit decides.
  EXPECT_TRUE(ConferirCEP("73700000", "GO"));
  EXPECT_TRUE(ConferirCEP("69400000", "AM"));
  EXPECT_FALSE(ConferirCEP("01310100", "RJ"));
  EXPECT_FALSE(ConferirCEP("0131010", "SP"));
  EXPECT_FALSE(ConferirCEP("", "SP"));
}

TEST(FiscTXTUtilsTest, GenreCodes) {
  EXPECT_TRUE(ConferirCodigoGenero("00"));
  EXPECT_TRUE(ConferirCodigoGenero("07"));
  EXPECT_TRUE(ConferirCodigoGenero("99"));
  EXPECT_FALSE(ConferirCodigoGenero("7"));
  EXPECT_FALSE(ConferirCodigoGenero("100"));
  EXPECT_FALSE(ConferirCodigoGenero(""));
  EXPECT_FALSE(ConferirCodigoGenero("0A"));
}

TEST(FiscTXTUtilsTest, MunicipalityCodes) {
  EXPECT_TRUE(ConferirCodigoMunicipio(5300108));  // Brasília
  EXPECT_TRUE(ConferirCodigoMunicipio(3550308));  // São Paulo
  EXPECT_TRUE(ConferirCodigoMunicipio(9999999));  // abroad
  EXPECT_FALSE(ConferirCodigoMunicipio(0));
  // The valid 3550308 with its last digit raised; the next value lacks that digit altogether.
  EXPECT_FALSE(ConferirCodigoMunicipio(3550309));
  EXPECT_FALSE(ConferirCodigoMunicipio(355030));
}

TEST(FiscTXTUtilsTest, ConsumptionClassesByModel) {
  EXPECT_FALSE(ConferirClasseConsumo("06", "09"));
  EXPECT_TRUE(ConferirClasseConsumo("06", "08"));
  EXPECT_TRUE(ConferirClasseConsumo("28", "01"));
  EXPECT_TRUE(ConferirClasseConsumo("29", "80"));
  // 08 passes for model 06 and fails for 29, as the model picks the list. Model 55 takes even free
  // text.
  EXPECT_FALSE(ConferirClasseConsumo("29", "08"));
  EXPECT_TRUE(ConferirClasseConsumo("55", "qualquer"));
}

TEST(FiscTXTUtilsTest, CompletaZeros) {
  EXPECT_EQ(CompletaZeros("7", 2), "07");
  // The width is a minimum: longer text comes back whole, not cut to 2.
  EXPECT_EQ(CompletaZeros("123", 2), "123");
  EXPECT_EQ(CompletaZeros("", 2), "00");
}

}  // namespace
}  // namespace taxfiles
