#pragma once
// What the tax-file generations share, free of any screen: the output folder
// and file name, the account configured for a record, field readers, digit
// and punctuation cleaning, and the ICMS codes and rates the files agree on.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {
class TConnection;
class TCustomConnection;
class TLeitor;
class TParams;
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
std::string SomenteNumeros(std::string_view texto);

// What every file's C100 says of a note's payment and freight. The stored
// payment form (NINDFORMAPAGAMENTO: 1 cash, 2 instalments, 3 other) as the
// layout's IND_PGTO code: "0", "1" or "9", anything else instalments ("1").
// The stored freight mode (CMODFRETE, the NF-e's modFrete) as IND_FRT's
// code; no mode is "9", no freight, as the note's NF-e states it.
std::string IndicadorPagamento(long long forma);
std::string IndicadorFrete(const std::string& modalidade);

// The month a note belongs to, the same in every file: a purchase (CTIPONFE
// 2) is filed when it came in, by its entry date (its issue date when none
// is stored), as the ICMS book, the fuel book and the credits take it; the
// company's own notes when they were issued. The condition names the note N
// and compares days: `de` names the parameter of the first day, `ate` the
// one of the day after the last (set them as days).
std::string NotaDoPeriodo(const std::string& de, const std::string& ate);

// The PIS or COFINS code (CST) of a note's item as both EFD files state it:
// the stored code as two digits; without one (or not a number), "98" (other
// entries) for a purchase and "07" (exempt) for a sale.
std::string CstContribuicao(const std::string& cst, bool entrada);

// The statement's company :E and period :D1 to :D2, each when the statement
// names it; :D2 is the day after the end, so that a time of day on the last
// day still counts.
void ParametrosPeriodo(db::TParams& params, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim);
void ParametrosPeriodo(db::TQuery& q, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim);

// A field of the current row: as text, trimmed, number, money, integer, date.
// A value that is not of the field's type (an amount beyond the money range,
// a text that is no number) raises, naming the field.
std::string Texto(const db::TQuery& q, std::string_view campo);
std::string Aparado(const db::TQuery& q, std::string_view campo);
double Numero(const db::TQuery& q, std::string_view campo);
rtl::Currency Dinheiro(const db::TQuery& q, std::string_view campo);
int Inteiro(const db::TQuery& q, std::string_view campo);
rtl::TDateTime Data(const db::TQuery& q, std::string_view campo);

// Documents handed to a writer per block C instalment, so that memory
// holds one portion of a long month at a time.
constexpr int kDocumentosPorParcela = 5000;
// Documents written at a time within an instalment: their records stay
// small enough for the processor's cache.
constexpr int kDocumentosPorEscrita = 50;

// Whether the n-th of `total` steps shows in the progress line: the first,
// the last and one per percent, enough to see a long list move without
// redrawing the screen for every document.
bool PassoDeProgresso(int n, int total);

// While a generation runs, an SQLite connection maps up to 256 MB of the file
// into memory (a busy month is read more than once, and the mapped pages are
// read without a copy into the page cache); its own setting comes back
// afterwards. Nothing changes on PostgreSQL.
class TCacheDaGeracao {
public:
  explicit TCacheDaGeracao(db::TCustomConnection& conexao);
  ~TCacheDaGeracao();
  TCacheDaGeracao(const TCacheDaGeracao&) = delete;
  TCacheDaGeracao& operator=(const TCacheDaGeracao&) = delete;

private:
  static constexpr long long kMapeado = 256LL << 20;
  db::TConnection* conexao_ = nullptr;
  rtl::Variant mapeadoAntes_;
};

// A generation stopped: the file is not written, and the message says where
// and why.
class EGeracaoInterrompida : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The checks of a run's dates, made before anything is written: a period
// whose end is before its start, and an inventory (H005) dated after the
// period's end, which the validator refuses (an earlier one stands: the
// inventory of 31 December goes in a later month's file). Each raises
// EGeracaoInterrompida saying what to correct.
void ConferePeriodo(rtl::TDateTime inicio, rtl::TDateTime fim);
void ConfereDataInventario(rtl::TDateTime inventario, rtl::TDateTime fim);
// The period of an EFD file (ICMS/IPI and Contribuições), which the
// validator takes for one whole calendar month that has ended (before
// `hoje`); SEF II's, which its layout takes from the first day of a month to
// the last day of a month, not after `hoje`. Each raises
// EGeracaoInterrompida saying what to correct (an inverted period as
// ConferePeriodo).
void ConfereMesEncerrado(rtl::TDateTime inicio, rtl::TDateTime fim, rtl::TDateTime hoje);
void ConferePeriodoSEF(rtl::TDateTime inicio, rtl::TDateTime fim, rtl::TDateTime hoje);

// The final message of a run whose file was written but whose checks found
// what the validator refuses: a warning, not a success.
std::string AvisoDeVerificacoes(const std::string& arquivo, std::size_t avisos);

// Where a generation stands, so that a stop names the record being built and
// its document: "Registro C170 (item 2) da NF-e de entrada 123 série 1: Valor
// '1e+20' inválido para o campo 'NVLRBRUTOPRODUTO'".
class TPosicaoGeracao {
public:
  // A document begins, carried by `registro`; `documento` is how the user
  // finds it ("NF-e 123 série 1", "NFC-e 45 série 2 (cupom 678)").
  void Documento(std::string_view registro, std::string_view documento) {
    registro_.assign(registro);
    documento_.assign(documento);
  }
  // Another record of the same document.
  void Registro(std::string_view registro) { registro_.assign(registro); }
  // Out of the documents (a step of its own, named by its own messages).
  void Limpa() {
    registro_.clear();
    documento_.clear();
  }
  // Raises the failure as a stop naming the position; a stop already named
  // goes on as it is.
  [[noreturn]] void Interrompe(const std::exception& falha) const;

private:
  std::string registro_, documento_;
};

// A quantity of the fuel book or of the stock as the book holds it. The
// layouts take no negative quantity, and one written as 0 would break the
// record's sums: a negative quantity stops the run, naming the record
// (with where it stands: "1310 do LMC de 01/03/2024, tanque 2"), the field
// and what to correct.
double QuantidadeDoLivro(double quantidade, const std::string& registro, std::string_view campo,
                         std::string_view correcao);

// The amounts and quantities of a record, which the layouts take without
// sign: a negative one stops the run ("campo VL_ITEM: valor negativo
// (-5,00), que o leiaute não aceita"), which TPosicaoGeracao names with its
// record and document.
void ConfereNaoNegativos(std::initializer_list<std::pair<std::string_view, double>> campos);

// One inventory line per item from the snapshot rows of its variants (the
// stock snapshot ordered by product): every variant's store stock plus the
// warehouse stock once (each variant's row carries the product's), valued at
// each variant's unit value, the warehouse at their average. Reads from the
// current row to the last of its product and leaves `q` on the next one.
struct TItemInventario {
  int produto = 0;
  double quantidade = 0;
  double valor = 0;          // the total, in cents
  double valorUnitario = 0;  // valor / quantidade; the average unit value without stock
};
TItemInventario LerItemInventario(db::TQuery& q, std::string_view produto, std::string_view loja,
                                  std::string_view deposito, std::string_view valorUnitario);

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
// The two-digit tax code of a CST with its origin: a view into `cst`, which
// must outlive it (a temporary is refused).
std::string_view Tributacao(const std::string& cst);
std::string_view Tributacao(std::string&&) = delete;
// The substitution tax an item of a note charges (its base and ICMS-ST): none
// under CST 60, whose tax was withheld before. Purchases imported before
// their withheld amounts had columns of their own hold them in the charged
// ones; no file takes them for tax the document charges.
struct TStDoItem {
  rtl::Currency base, icms;
};
TStDoItem StCobrado(const db::TQuery& item);
// The same from the item's CST (CICMS_CST) and stored ST base and amount.
TStDoItem StCobrado(const std::string& cst, rtl::Currency base, rtl::Currency icms);
// Codes under which a consumer sale carries no ICMS of its own.
bool SemAliquota(std::string_view codigo);
// Single-phase fuels: the tax was charged before, the sale has no base.
bool Monofasico(std::string_view codigo);
// An outgoing item of a Simples Nacional company (REGIME 1) whose note
// carries no ICMS of the operation: every CSOSN but 900, save a fuel under a
// single-phase CST (its group is the CST's). Filed without base or ICMS.
bool SemIcmsProprioNoSimples(const std::string& regime, const db::TQuery& item);
// The regime a note was issued under: the one stored with it, or the
// company's when it has none.
std::string RegimeDaNota(const db::TQuery& nota, const std::string& regimeEmpresa);

// The ICMS of a consumer invoice as every file states it, from its items
// summed per tax group (CST with its origin, CFOP, rate): a group bears ICMS
// of its own unless its code carries none (SemAliquota), it is a
// single-phase fuel (Monofasico) or its rate is zero; its base is then its
// value, its ICMS base x rate to cents.
class TIcmsCupom {
public:
  struct Grupo {
    std::string cst, cfop;
    rtl::Currency aliquota, operacao, base;
    rtl::Currency Icms() const { return Percentual(base, aliquota); }
  };
  // Room for `grupos` groups.
  void Reserva(std::size_t grupos) { grupos_.reserve(grupos); }
  // The items of one group (the coupon statement's SUM of their net values).
  void Soma(const std::string& cst, const std::string& cfop, double aliquota, rtl::Currency valor);
  const std::vector<Grupo>& Grupos() const { return grupos_; }
  rtl::Currency Base() const;
  rtl::Currency Icms() const;

private:
  std::vector<Grupo> grupos_;
};

// How ORDER BY places two key values: empty values first (`vaziosPrimeiro`,
// SQLite) or last (PostgreSQL), numbers by value before texts, texts byte by
// byte; 0 also where GROUP BY takes the two as one.
int ComparaNaOrdemDoBanco(const rtl::Variant& a, const rtl::Variant& b, bool vaziosPrimeiro);

// The ICMS of a period's consumer invoices from one plain statement over
// their items, summed here rather than grouped and sorted by the database
// (which cost a month of 300,000 items most of its time). `itens` is open on
// a statement giving, for each item that counts, COO, SERIAL, ICMS_ORIG,
// ICMS_CST, CODIGOCFOP, ALIQ, VALOR_LIQ and DESCONTO, in any order; or a
// reader open on it, read through once (the statement runs again when an
// invoice's items come apart). Each invoice's items are summed per
// ICMS_ORIG, ICMS_CST, CODIGOCFOP and ALIQ as GROUP BY would, and its groups are taken in the order of that key as
// ORDER BY would give it: empty values first (`vaziosPrimeiro`, SQLite) or
// last (PostgreSQL), numbers before texts, numbers by value, texts byte by
// byte. A group whose items have no value is left out (through a
// TItensDoLeitor, the statement may give every item's value, and its caller
// tell which count: ContaValor). A reader's statement
// may also give ID_PRODUTO when ICMS_ORIG, ICMS_CST and CODIGOCFOP are the
// item's product's (the same on every row of it): they are then taken from
// the rows once for each product.
class TItensDoLeitor;
class TIcmsDosCupons {
public:
  struct Cupom {
    TIcmsCupom icms;
    rtl::Currency total, desconto;  // of its items (net values and their discounts)
  };
  TIcmsDosCupons(db::TQuery& itens, bool vaziosPrimeiro);
  // `cupons`: how many invoices to make room for.
  TIcmsDosCupons(db::TLeitor& itens, bool vaziosPrimeiro, std::size_t cupons = 0);
  // The reader's rows through `itens`, which may see each row as it is read.
  TIcmsDosCupons(TItensDoLeitor& itens, bool vaziosPrimeiro, std::size_t cupons = 0);
  // The invoice's sums; all zero when none of its items counted.
  const Cupom& Do(std::int64_t coo, const std::string& serial) const;
  // The invoice's sums when the statement gave any item of it (that counted
  // or not), else null.
  const Cupom* Achado(std::int64_t coo, const std::string& serial) const;

private:
  struct Chave {
    std::int64_t coo;
    std::string serial;
    bool operator==(const Chave&) const = default;
  };
  // By number alone: a number's invoices of other printers are few, and a
  // month's numbers, read in about their order, fall in neighbouring places.
  struct Espalha {
    std::size_t operator()(const Chave& c) const { return std::hash<std::int64_t>()(c.coo); }
  };
  // Sums the rows of `linhas` (the statement's, through a query or a reader).
  template <class Linhas> void Soma(Linhas& linhas, bool vaziosPrimeiro);
  // Sums the rows when each coupon's come together; false when one comes again later.
  template <class Linhas> bool SomaSeguidos(Linhas& linhas, bool vaziosPrimeiro);

  std::unordered_map<Chave, Cupom, Espalha> cupons_;
  Cupom semItens_;
};

// The rows of TIcmsDosCupons's statement through a reader, for a caller that
// reads more of each row in the same pass: Lida is called on every row read
// (`primeira` on the first row of a pass; a pass after the first runs the
// statement again, from its first row), while the reader stands on it. A
// caller that knows each product's ICMS_ORIG, ICMS_CST and CODIGOCFOP may
// leave them out of the statement and give them itself (Origem, Cst, Cfop),
// as it may the item's ALIQ (Aliquota).
class TItensDoLeitor {
public:
  explicit TItensDoLeitor(db::TLeitor& l);
  virtual ~TItensDoLeitor() = default;
  TItensDoLeitor(const TItensDoLeitor&) = delete;
  TItensDoLeitor& operator=(const TItensDoLeitor&) = delete;

  // To the first row (running the statement again after a first pass);
  // false when there is none. Then to the next.
  bool Primeira();
  bool Seguinte();
  db::TLeitor& Leitor() const { return l_; }
  std::int64_t Coo() const;
  const std::string& Serial() const;
  virtual rtl::Variant Origem() const;
  virtual rtl::Variant Cst() const;
  virtual rtl::Variant Cfop() const;
  virtual rtl::Variant Aliquota() const;
  // Whether the statement gives ID_PRODUTO; then the current item's product.
  bool ComProduto() const { return produto_ >= 0; }
  std::optional<std::int64_t> Produto() const;
  bool ComValor() const;
  rtl::Currency Valor() const;
  rtl::Currency Desconto() const;

protected:
  virtual void Lida(bool primeira) { (void)primeira; }
  // For a statement that gives every item's value (VALOR_LIQ, DESCONTO):
  // whether the current row's counts, told by Lida (every row's until then).
  void ContaValor(bool conta) { conta_ = conta; }

private:
  // The column's position; -1 when the statement leaves it out.
  static int ColunaOpcional(const db::TLeitor& l, const char* nome);

  db::TLeitor& l_;
  const int coo_, serial_, valor_, desconto_;
  const int origem_, cst_, cfop_, aliquota_, produto_;  // -1 when left out
  bool lido_ = false;
  bool conta_ = true;
};

// The text of a tank or nozzle number, for matching integers and texts alike.
std::string Numeracao(std::string texto);
// A tank or nozzle number as every record files it (NUM_TANQUE, NUM_BICO:
// three characters, "001"), however the table stores it ("1", "001"), so
// that the validator finds each 1320 nozzle in 1370 and each C171 tank in
// 1310. A number that is not all digits goes as it is.
std::string NumeroTanqueBico(const std::string& texto);
// The fuel book's tank lines of the company's pages in the period (:E,
// :D1, :D2 exclusive): CODIGO_LMC, NRTANQUE and the tank's ABERTURA,
// ENTRADAS, SAIDAS, PERDAS (negative a loss) and FECHAMENTO.
std::string SqlTanquesLmc();
// The 44 digits of a stored consumer-invoice key ("NFe" and the digits).
std::string ChaveNfce(std::string_view chave);
// The same digits, as the part of `chave` that holds them.
std::string_view ChaveNfceNoTexto(std::string_view chave);

// The stock of an inventory date, as the files' inventories (block H) take
// it: the day's stock snapshot, or else the company's inventory counted
// with that date and closed (the counted bucket as counted, as it stood when
// the count began for an item not counted; the other bucket as it stood
// then). `sql` gives its lines (ID_PRODUTO, COD_GRADE, LOJA, DEPOSITO,
// VALOR_VENDA, VALOR_CUSTO and the product's UNIDADE, NCM, ICMS_ORIG,
// ICMS_CST, ICMS_ALIQ, CUSTO_PRODUTO), with the company :E and the day
// (ParametrosInventario); `aviso` says where the stock came from when it was
// not the snapshot, or that there is none.
struct TFonteInventario {
  std::string sql;
  std::string aviso;
};
TFonteInventario FonteDoInventario(db::TCustomConnection& conexao, int empresa, rtl::TDateTime dia);
void ParametrosInventario(db::TParams& params, rtl::TDateTime dia);

// A number of the company's own series that the tax authority voided in the
// period (by the day of its receipt), one per number of each voided range,
// by model, series and number. The voided ranges are not stored per company:
// the data folder's are taken.
struct TNumeroInutilizado {
  std::string modelo, serie;
  long long numero = 0;
};
std::vector<TNumeroInutilizado> NumerosInutilizados(db::TCustomConnection& conexao, rtl::TDateTime inicio,
                                                    rtl::TDateTime fim);

}  // namespace taxfiles::screens
