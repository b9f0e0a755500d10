#pragma once
// The code lists of the tax classification: each item begins with its code
// (the stored value), followed by the description of the NF-e layout's
// table. Also the one-letter ICMS situation a CST gives.

#include <optional>
#include <string>
#include <vector>

namespace registrations {

const std::vector<std::string>& ItensOrigemICMS();      // 0 to 8
const std::vector<std::string>& ItensCSTICMS();         // 15 codes
const std::vector<std::string>& ItensModBaseICMS();     // 0 to 3
const std::vector<std::string>& ItensModBaseICMSST();   // 0 to 5
const std::vector<std::string>& ItensCSOSN();           // 10 codes
const std::vector<std::string>& ItensCSTPISCOFINS();    // 33 codes
const std::vector<std::string>& ItensCSTIPI();          // 14 codes

// "T" taxed, "F" tax substitution, "I" exempt, "N" not taxed; nothing for
// the single-phase fuel CSTs (02, 15, 53, 61) and for any other text. Only
// the first two characters count.
std::optional<std::string> SituacaoICMSDoCST(const std::string& cst);

// The single-phase fuel CSTs, whose ANP code must be one of COD_ANP_MONO.
bool CSTMonofasico(const std::string& cst);

// The company pays IPI (an industry, or a business the law treats as one):
// its profile indicator IND16 (IND_IPI of the tax files) starts with "0"
// (Sim). Empty or anything else is no, as the tax files read it.
bool ContribuinteDoIPI(const std::string& IND16);

}  // namespace registrations
