#pragma once
// Our report layouts of the DANFE, event and voiding reports, built through
// the report model on the datasets of TFiscNFeFRClass. The A4 DANFE follows
// the official model: receipt stub, issuer and key area, addressee, invoice
// and instalments, tax totals, carrier and volumes, items, ISSQN and the
// additional data, in that order.

#include <string>

#include "platform/report/Report.h"

namespace danfe {

class TFiscDFeDANFeReport;

enum class TLayout { Nenhum, DANFeRetrato, DANFePaisagem, DANFeNFCe, Eventos, Inutilizacao };

// The names a template setting takes (case-insensitive).
inline constexpr const char* kLayoutDANFeRetrato = "DANFeRetrato";
inline constexpr const char* kLayoutDANFePaisagem = "DANFePaisagem";
inline constexpr const char* kLayoutDANFeNFCe = "DANFeNFCe";
inline constexpr const char* kLayoutEventos = "EVENTOS";
inline constexpr const char* kLayoutInutilizacao = "INUTILIZACAO";

TLayout LayoutDoNome(const std::string& nome);
// Builds the layout into an empty report; the owner's settings shape it.
void MontarLayout(TLayout layout, const TFiscDFeDANFeReport& owner, report::TReport& rep);

}  // namespace danfe
