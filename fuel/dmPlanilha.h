#pragma once
// The shift worksheet's data module: the month's shifts (qryPeriodo, whose
// current row is the current shift) with their nozzle, tank, physical-cash,
// shop-sale and entry/exit rows, the shift's vouchers, and the financial
// movement with its running balance. The operations of the worksheet screen
// that change data live here, each one unit of work.

#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace fuel {

// The account whose entries and exits (D and E) are the shift's cash; a new
// database has it as "CAIXA POSTO".
inline constexpr int kContaCaixaTurno = 2;

// The totals panel of a shift; R = F - (A + B + D - E), to the cent.
struct TTotaisTurno {
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, R = 0;
  // What names the account counted in D and E: "Conta das entradas e saídas: 2 - CAIXA POSTO".
  std::string Conta;
};

// The panel's result caption for R ("Total(C+D-E-F)", with a trailing blank at 0).
std::string LegendaResultado(double R);

// A nozzle row's litres and value: EF - EI + MNT - PERDAS - AFERICAO, times the price.
double VendasLitro(double ei, double ef, double mnt, double perdas, double afericao);

// An item of the order module's item entry, as the worksheet takes it.
struct TItemPlanilha {
  int Produto = 0;
  std::string Descricao;
  double Qtd = 0, Valor = 0, Desconto = 0, DescontoRat = 0, Acrescimo = 0, AcrescimoRat = 0, Total = 0;
  // Vouchers: the customer code, voucher number, plate and odometer typed.
  std::string Cliente, Vale, Placa, Km;
};

class Tdmplanilha {
public:
  explicit Tdmplanilha(core::Tdm& dm);
  Tdmplanilha(const Tdmplanilha&) = delete;
  Tdmplanilha& operator=(const Tdmplanilha&) = delete;

  core::Tdm& Dm() const { return dm_; }

  db::TQuery qryPeriodo;
  db::TTable BICOS_MOVIMENTO, TANQUES_MOVIMENTO, DESPESAS_POSTO, VENDAS_POSTO, CONTAS_POSTO;
  db::TQuery sqlVales;
  db::TQuery sqlProdutosVendas;
  db::TTable FINANCEIRO_MOV;

  // Opens the shifts of a month of the company, on its last shift.
  void AbrirPeriodo(int mes, int ano, int empresa);
  // Reopens the month and keeps (or moves to) the shift; 0: the last one.
  void AtualizarPeriodo(int idTurno = 0);
  bool IrParaTurno(int idTurno);

  // The current shift (0 / empty when the month has none).
  int TurnoId() const;
  rtl::TDateTime TurnoData() const;
  std::string TurnoNome() const;
  int TurnoEmpresa() const;
  bool TurnoConsolidado() const;

  // A shift keyed by hand: its head, one nozzle row per registry nozzle (EI =
  // the nozzle's latest closing reading) and one cash line per payment form.
  int IncluirTurnoManual(rtl::TDateTime data, const std::string& turno, const std::string& frentistas);
  // Deletes the current shift with its rows; its vouchers stay, detached.
  void ExcluirTurno();

  // "+": a blank nozzle row for the current shift.
  void AdicionarBico();
  // Tank lines: litres sold per tank from the nozzles, opening stock from the
  // earlier shift; Refletir carries that on to the month's later shifts.
  void CalcularTanques();
  // Later consolidated shifts keep their stock unless `consolidados` (the
  // unlocked screen).
  void RefletirTanques(bool consolidados = false);
  // Missing cash lines for payment forms of TIPOS_PAG.
  void CompletarCaixaFisico();

  // Re-reads the vouchers and writes their total into the "VALE" cash line.
  double AtualizarVales();
  // A voucher of the current shift, by its key; false when none matched.
  bool ExcluirVale(int handle);

  // "Lançar Movimento": a CONTAS_POSTO row of the current shift; `tipo` "C"
  // an entry, "D" an exit.
  void LancarMovimento(const std::string& grupo, const std::string& tipo, const std::string& historico, double valor,
                       int idConta);
  // Shop sales keyed on the worksheet: one VENDAS_POSTO line per item, with
  // the product's stock and groups; `deposito` the chosen depot.
  void LancarVendas(const std::vector<TItemPlanilha>& itens, int deposito);
  // Vouchers keyed on the worksheet: one receivable per item, due 30 days
  // after the shift. A customer code that is not a number is refused
  // (std::invalid_argument) before anything is written. One unit.
  void LancarVales(const std::vector<TItemPlanilha>& itens, int idConta);
  // The shop lines of the current shift whose description holds `texto`.
  void FiltrarProdutos(const std::string& texto);

  TTotaisTurno CalcularTotais() const;
  // Marks the current shift consolidated on the business date and writes one
  // cash-book entry per cash line with a value and an account; one unit. A
  // shift already consolidated is refused (std::runtime_error with a message).
  void Consolidar();
  // The shift's cash lines with a value whose payment form has no account:
  // the closing writes them into no cash book.
  std::vector<std::string> FormasSemConta();

  // The financial movement's running balance of a code and group, from a
  // date on, in date and key order (FINANCEIRO_MOV's post and delete run it).
  void EncadearSaldos(int codigo, int grupo, rtl::TDateTime desde);

  static constexpr const char* kVale = "VALE";
  static constexpr const char* kErroVale = "Forma de pagamento não permite ser modificada!";
  static constexpr const char* kJaConsolidado = "Turno já consolidado.";

private:
  void AbrirDetalhes();
  void AbrirVales();
  void ParametrosTurno(db::TSQLDataSet& ds) const;
  void PrepararDetalhe(db::TTable& t, const char* tabela, const char* ordem);
  double Soma(const std::string& sql) const;
  std::string ContaDoCaixa() const;
  double EstoqueAnteriorTanque(const std::string& tanque, rtl::TDateTime data, int turno) const;
  void AtualizarEIsTanques();

  core::Tdm& dm_;
  bool editandoVale_ = false;  // the one post that writes the voucher total
};

// The one worksheet module of the program (created at start-up).
extern Tdmplanilha* dmplanilha;

}  // namespace fuel
