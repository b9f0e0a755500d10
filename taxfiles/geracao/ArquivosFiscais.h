#pragma once
// What the tax-file generations share, free of any screen: the output folder
// and file name, the account configured for a record, field readers, digit
// and punctuation cleaning, and the ICMS codes and rates the files agree on.

#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace db {
class TCustomConnection;
class TQuery;
}  // namespace db

namespace taxfiles::screens {

// The "FISCAL" folder of the data folder `pastaDados`.
std::string PastaFiscal(const std::string& pastaDados);

// Creates the output folder of a tax file when it is missing (a fresh data
// folder has none); raises with the folder and the reason when it cannot be.
void CriarPastaFiscal(const std::string& pasta);

// prefix + company name + "_" + start + "_" + end + ".txt", the dates as
// ddmmyyyy. The company name is made safe for a file name: characters that
// no file system takes (path separators, : * ? " < > | and control
// characters) become "_", so the file always lands in the fiscal folder.
std::string NomeArquivoFiscal(const std::string& prefixo, const std::string& razaoSocial, rtl::TDateTime inicio,
                              rtl::TDateTime fim);

// The account of the chart configured for the record or block `bloco` with
// the nature `natureza` ("Débito", "Crédito"); empty when there is none.
std::string BuscarContaBloco(db::TCustomConnection& conexao, const std::string& bloco, const std::string& natureza);

// The digits of the text, in order.
std::string SomenteNumeros(const std::string& texto);

// The statement's company :E and period :D1 to :D2, each when the statement
// names it; :D2 is the day after the end, so that a time of day on the last
// day still counts.
void ParametrosPeriodo(db::TQuery& q, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim);

// A field of the current row: as text, trimmed, number, money, integer, date.
std::string Texto(const db::TQuery& q, std::string_view campo);
std::string Aparado(const db::TQuery& q, std::string_view campo);
double Numero(const db::TQuery& q, std::string_view campo);
rtl::Currency Dinheiro(const db::TQuery& q, std::string_view campo);
int Inteiro(const db::TQuery& q, std::string_view campo);
rtl::TDateTime Data(const db::TQuery& q, std::string_view campo);

// Conditions of the statements on the company :E: its fuel book pages of the
// period (:D1 to :D2 exclusive), and the rows that are its own or no one's.
inline constexpr const char* kLmcPeriodo = "L.ID_CONTRIBUINTE = :E AND L.DATA >= :D1 AND L.DATA < :D2";
inline constexpr const char* kDaEmpresa = "(ID_CONTRIBUINTE = :E OR ID_CONTRIBUINTE IS NULL)";

// Whether the current note is one the tax authority denied (CSTAT and message).
bool Denegada(const db::TQuery& nota);

// The punctuation of documents, postal codes and registrations removed.
std::string Limpo(std::string texto);

// value x 100 / base, to two decimals; 0 without a base.
rtl::Currency Taxa(rtl::Currency valor, rtl::Currency base);
// base x rate / 100, to two decimals.
rtl::Currency Percentual(rtl::Currency base, rtl::Currency aliquota);

// The layout's CST of ICMS: the origin digit before the two-digit code.
std::string CstIcms(const std::string& origem, const std::string& cst);
// The two-digit tax code of a CST with its origin.
std::string_view Tributacao(const std::string& cst);
// Codes under which a consumer sale carries no ICMS of its own.
bool SemAliquota(std::string_view codigo);
// Single-phase fuels: the tax was charged before, the sale has no base.
bool Monofasico(std::string_view codigo);

// The text of a tank or nozzle number, for matching integers and texts alike.
std::string Numeracao(std::string texto);
// The fuel book's tank lines of the company's pages in the period (:E,
// :D1, :D2 exclusive): CODIGO_LMC, NRTANQUE and the tank's ABERTURA,
// ENTRADAS, SAIDAS, PERDAS (negative a loss) and FECHAMENTO.
std::string SqlTanquesLmc();
// The 44 digits of a stored consumer-invoice key ("NFe" and the digits).
std::string ChaveNfce(const std::string& chave);

}  // namespace taxfiles::screens
