#pragma once
// One month of a fuel station with a shop, seeded into a fresh database for
// the tests of the tax files and the management reports: March 2024 of
// company 1 ("Auto Posto Trumo Ltda", Curitiba/PR, a fuel station), with a
// little of company 2 and of April around it that no figure of company 1's
// March may take in.
//
//   class MinhaGeracaoTest : public testing_fiscal::MesPostoTest {};
//   TEST_F(MinhaGeracaoTest, X) { ... Conn() holds the month ... }
//
// What the month holds (keys in brackets):
// - registrations: the company and its accountant; suppliers [1] fuel
//   distributor, [2] shop wholesaler (IE exempt); customers [3] firm,
//   [4] person; [5] the card administrator; [6]..[10] parties referenced only
//   by notes that no March file of company 1 lists (cancelled, denied,
//   pending, company 2's, April's); units L, UN, CX and the unused KG; the
//   factor [1] "box of 12"; products [1] petrol, [2] S10 diesel, [3]
//   lubricant (bought in CX, factor 12), [4] soft drink (ICMS 18%), [5] a
//   service nobody moves, none with PIS/COFINS codes of its own (a sale goes
//   as exempt, CST 07) and only the fuels with their natures of revenue
//   ("Cód. Natureza": petrol 101, diesel 102); a chart of three accounts,
//   "1.1.3.01" configured for record C170 with nature "Débito".
// - station: tanks [1] and [3] petrol, [2] diesel (company 2's tank [11]);
//   pumps [1] digital with two seals and [2] analogue with one seal (its
//   second seal only spaces); nozzles [1] tank 1, [2] tank 2 on pump 1,
//   [3] tank 3 and [4] tank 1 on pump 2.
// - incoming notes: [1] the fuel load of 1 March (petrol into tanks 1 and 3,
//   diesel into tank 2), [2] the shop purchase of 10 March (ICMS credit 36.00);
//   [3] company 2's and [4] April's are outside.
// - outgoing NF-e: [11] authorised to customer 3 (two CST groups, freight),
//   [12] authorised to customer 4 (diesel), [13] cancelled, [14] denied,
//   [15] rejected and never authorised.
// - NFC-e (serial "NFCE01", cashier openings [1] and [2]): coupons 1001
//   (cash), 1002 (two CST groups, a cancelled item, one credit and one debit
//   card tender), 1003 (discount, debit card), 1004 (cancelled), 1005 (no
//   authorisation); coupon 1002 of serial "NFCE02" in April and coupon 1003
//   of serial "NFCE09" of company 2 also carry card payments.
// - fuel book: petrol on 1 and 2 March (a loss in tank 1, a gain in tank 3,
//   tank 3 without readings on the 2nd), diesel on 1 March (an empty tank
//   at the opening and a loss); company 2's page and April's are outside.
// - stock snapshot of 31 March (a product in two variants, a product out of
//   stock, a product missing from the registrations) and a snapshot of 30 March beside it.
//
// The figures below are computed by hand from those rows.

#include <string>

#include "platform/rtl/DateTime.h"
#include "tests/db/DatabaseTest.h"

namespace db {
class TConnection;
}

namespace testing_fiscal {

namespace mes_posto {

inline constexpr int kEmpresa = 1;
inline constexpr int kOutraEmpresa = 2;
inline constexpr const char* kRazaoSocial = "Auto Posto Trumo Ltda";
inline rtl::TDateTime Inicio() { return rtl::TDateTime::EncodeDate(2024, 3, 1); }
inline rtl::TDateTime Fim() { return rtl::TDateTime::EncodeDate(2024, 3, 31); }
inline rtl::TDateTime DataInventario() { return rtl::TDateTime::EncodeDate(2024, 3, 31); }

enum Participante { kDistribuidora = 1, kAtacado = 2, kClienteEmpresa = 3, kClientePessoa = 4, kAdministradora = 5 };
enum Produto { kGasolina = 1, kDiesel = 2, kLubrificante = 3, kRefrigerante = 4, kLavagem = 5 };

// One summary line of a filed document (C190): CST with its origin, CFOP,
// rate and the sums of the document's items of that group.
struct Resumo {
  const char* documento;  // NUM_DOC
  const char* cst;
  const char* cfop;
  double aliquota, operacao, base, icms;
};

// Incoming notes 5001 (fuel) and 7001 (shop), outgoing NF-e 101 and 102,
// NFC-e 501 to 503. Cancelled, denied and pending documents have none.
inline constexpr Resumo kResumos[] = {
    {"5001", "061", "1652", 0, 50000.00, 0, 0},    {"5001", "060", "1652", 0, 27500.00, 0, 0},
    {"7001", "060", "1403", 0, 2150.00, 0, 0},     {"7001", "000", "1102", 18, 200.00, 200.00, 36.00},
    {"101", "000", "5102", 18, 110.00, 100.00, 18.00}, {"101", "060", "5405", 0, 60.00, 0, 0},
    {"102", "061", "5656", 0, 600.00, 0, 0},       {"501", "061", "5656", 0, 180.00, 0, 0},
    {"502", "000", "5102", 18, 10.00, 10.00, 1.80}, {"502", "060", "5405", 0, 30.00, 0, 0},
    {"503", "061", "5656", 0, 295.00, 0, 0},
};

// ICMS assessment of the month: debits of NF-e 101 and NFC-e 502, the
// credit of note 7001; the balance is a credit carried forward.
inline constexpr double kDebitosIcms = 19.80;
inline constexpr double kCreditosIcms = 36.00;
inline constexpr double kSaldoCredorTransportar = 16.20;

// Documents filed in block C: 2 incoming, 4 outgoing NF-e (101 and 102
// regular, 103 cancelled, 104 denied), 4 NFC-e (501 to 503, 504 cancelled).
inline constexpr int kDocumentosC100 = 10;
// Participants (0150), units (0190) and items (0200) referenced by the file.
inline constexpr int kParticipantes = 5;  // 1, 2, 3, 4 and 5
inline constexpr int kUnidades = 3;       // CX, L, UN
inline constexpr int kItens = 4;          // 1 to 4

// Inventory of 31 March: at cost 80,000.00 petrol + 360.00 lubricant +
// 30.00 soft drink (two variants, 6 and 4 in the store, and 5 in the
// warehouse, which each variant's row repeats, at 2.00); at the sale price
// 96,000.00 + 600.00 + 75.00. Diesel, out of stock, is no line of it;
// product 99 of the snapshot is not registered and is not listed.
inline constexpr double kInventarioCusto = 80390.00;
inline constexpr double kInventarioVenda = 96675.00;
inline constexpr int kItensInventario = 3;

// Card payments of March's coupons of company 1, counted once each:
// 20.00 credit + 20.00 debit (coupon 1002) + 295.00 debit (coupon 1003).
inline constexpr double kCartoesAdministradora = 335.00;

// Fuel book of the month: pages (1300), tank lines (1310) and nozzle lines
// (1320; tank 3 without readings on 2 March lists its nozzle 3 at zero).
inline constexpr int kPaginasLmc = 3;
inline constexpr int kTanquesLmc = 5;
inline constexpr int kBicosLmc = 6;

// One tank line of a page (1310) in the file's order (day, product, tank),
// values as filed: losses and gains without sign.
struct TanqueDia {
  int produto;
  int dia;
  const char* tanque;
  double abertura, entradas, disponivel, saidas, escritural, perda, ganho, fechamento;
};
inline constexpr TanqueDia kTanques[] = {
    {kGasolina, 1, "1", 5000, 6000, 11000, 180, 10820, 5, 0, 10815},
    {kGasolina, 1, "3", 2000, 4000, 6000, 50, 5950, 0, 2.5, 5952.5},
    {kDiesel, 1, "2", 0, 5000, 5000, 100, 4900, 10, 0, 4890},
    {kGasolina, 2, "1", 10815, 0, 10815, 200, 10615, 0, 0, 10615},
    {kGasolina, 2, "3", 5952.5, 0, 5952.5, 0, 5952.5, 0, 0, 5952.5},
};

}  // namespace mes_posto

// The month the rows are dated in: March 2024 unless a test moves them. The
// rows keep their days (the month's last days stay its last days) and the
// months before and after stay the months around it.
struct TMes {
  int ano = 2024;
  int mes = 3;
  rtl::TDateTime Inicio() const { return rtl::TDateTime::EncodeDate(ano, mes, 1); }
  rtl::TDateTime Fim() const;
};

// Today's month: not ended yet unless today is its last day.
TMes MesDeHoje();

// A period a run refuses before it writes anything, with the message that
// says what to correct.
struct TPeriodoRecusado {
  rtl::TDateTime inicio, fim;
  std::string mensagem;
};

// Writes the month into the database of `conn` (schema applied, empty).
void SemearMesPosto(db::TConnection& conn, TMes mes = {});

// What else a station's month may hold, over the seeded month: NF-e number
// 106 of series 1 voided on the 20th; purchase [21] (note 7002 of the shop
// wholesaler, 359.00) of a lubricant under CST 60 whose ST was withheld
// before (base 77.00, ICMS 13.86), stored as purchases were imported until
// now, in the item's charged-ST columns, and of soft drinks bought in "PCT",
// a unit with no conversion to the item's; coupon 1006 paid by a card brand
// [3] with no administrator registered.
void SemearCasosDoMes(db::TConnection& conn, TMes mes = {});

// Petrol and diesel sold together, under one CFOP (5656) and one PIS/COFINS
// code (07) but each of its own nature of revenue: NF-e 107 to customer [3]
// (10 L of petrol for 60.00 and 15 L of diesel for 90.00) and NFC-e 507
// (coupon 1007: 10 L of petrol for 60.00 and 20 L of diesel for 120.00,
// paid in cash).
void SemearCombustiveisJuntos(db::TConnection& conn, TMes mes = {});

// A database test whose database holds the month.
class MesPostoTest : public db::fixture::DatabaseTest {
protected:
  void SetUp() override;
};

}  // namespace testing_fiscal
