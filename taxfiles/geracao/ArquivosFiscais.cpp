/*
 * Supplies the shared rules for generating Brazilian fiscal text files: period checks, tax-code
 * and number normalisation, inventory sources and the ICMS sums of coupons. End dates come in
 * inclusive and become exclusive upper bounds when ParametrosPeriodo binds them.
 * TPosicaoGeracao::Interrompe passes an EGeracaoInterrompida on untouched and prefixes other
 * failures with the record and document being written. Coupon rows flow from a query or reader
 * through an adapter into per-coupon groups sorted by key, then into TIcmsCupom; a first pass
 * assumes that each coupon's rows are adjacent, and a second starts over when they are not.
 */
#include "taxfiles/geracao/ArquivosFiscais.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Leitor.h"
#include "platform/db/Query.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace taxfiles::screens {

std::string PastaFiscal(const std::string& pastaDados) { return rtl::PathJoin(pastaDados, "FISCAL"); }

void CriarPastaFiscal(const std::string& pasta) {
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  // The directory test covers a path already taken by a plain file, which create_directories may
  // not report as an error. It reuses erro, so a failure of the test itself also reaches the
  // message below; an erro still clear there means the name belongs to something that is not a
  // directory.
  if (!erro && std::filesystem::is_directory(pasta, erro)) return;
  throw std::runtime_error("Não foi possível criar a pasta " + pasta + ": " +
                           (erro ? erro.message() : std::string("já existe um arquivo com esse nome")));
}

std::string NomeArquivoFiscal(const std::string& prefixo, const std::string& razaoSocial, rtl::TDateTime inicio,
                              rtl::TDateTime fim) {
  return prefixo + rtl::Trim(rtl::SafeFileName(razaoSocial)) + "_" + rtl::FormatDateTime("ddmmyyyy", inicio) + "_" +
         rtl::FormatDateTime("ddmmyyyy", fim) + ".txt";
}

// Returns the lowest CONTA linked to the block with the given nature, or an empty string when none
// is. ORDER BY makes the choice repeatable when several accounts qualify.
std::string BuscarContaBloco(db::TCustomConnection& conexao, const std::string& bloco, const std::string& natureza) {
  db::TQuery q(conexao, "sqlTemp4");
  q.SetSQL(
      "SELECT P.CONTA FROM PLANO_CONTAS P JOIN PLANO_CONTAS_CONFIG C ON C.CONTA = P.CONTA "
      "WHERE C.BLOCO = :BLOCO AND P.NATUREZA = :NATUREZA ORDER BY P.CONTA");
  q.ParamByName("BLOCO").SetAsString(bloco);
  q.ParamByName("NATUREZA").SetAsString(natureza);
  q.Open();
  return q.IsEmpty() ? std::string() : q.FieldByName("CONTA").AsString();
}

std::string SomenteNumeros(std::string_view texto) { return rtl::OnlyDigits(texto); }

// Maps the stored payment form to the indicator written in the file: 1 gives "0", 3 gives "9", and
// every other value, 0 included, falls to "1".
std::string IndicadorPagamento(long long forma) {
  switch (forma) {
    case 1: return "0";
    case 3: return "9";
    default: return "1";
  }
}

std::string IndicadorFrete(const std::string& modalidade) {
  const std::string m = rtl::Trim(modalidade);
  return m.empty() ? "9" : m;
}

// Builds a condition for a statement that aliases the invoice table as N. The arguments are
// parameter names, not values: "D1" and "D2" give "N.DDATAEMIT >= :D1 AND N.DDATAEMIT < :D2", so
// the caller must bind the day after the last one to the second. The outer parentheses let the
// result be joined to other conditions with AND.
std::string NotaDoPeriodo(const std::string& de, const std::string& ate) {
  const auto dias = [&](const char* coluna) {
    return std::string("N.") + coluna + " >= :" + de + " AND N." + coluna + " < :" + ate;
  };
  // Type '2' notes count by DDATAENTSAIDA and fall back to DDATAEMIT when it is null; the others
  // count by DDATAEMIT. COALESCE keeps notes with a null type, since NULL <> '2' is not true in
  // SQL and would drop them from both branches.
  return "((N.CTIPONFE = '2' AND ((" + dias("DDATAENTSAIDA") + ") OR (N.DDATAENTSAIDA IS NULL AND " +
         dias("DDATAEMIT") + "))) OR (COALESCE(N.CTIPONFE, '') <> '2' AND " + dias("DDATAEMIT") + "))";
}

// Normalises the code to at least two digits: "7" becomes "07" and " 50 " becomes "50". Text that
// is not a number, blank included, becomes "98" for an entry and "07" otherwise.
std::string CstContribuicao(const std::string& cst, bool entrada) {
  long long n = 0;
  if (!rtl::TryStrToInt(rtl::Trim(cst), n)) n = entrada ? 98 : 7;
  return n >= 0 && n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

void ConferePeriodo(rtl::TDateTime inicio, rtl::TDateTime fim) {
  // Times of day are dropped before comparing, so a period that starts and ends on the same day
  // passes whatever its hours.
  if (fim.DateOnly().Value() >= inicio.DateOnly().Value()) return;
  throw EGeracaoInterrompida("O período termina antes de começar: a data final (" + rtl::DateToStr(fim) +
                             ") é anterior à data inicial (" + rtl::DateToStr(inicio) +
                             "). Corrija o período e gere o arquivo de novo.");
}

namespace {

bool UltimoDiaDoMes(rtl::TDateTime dia) {
  const auto d = dia.DecodeDate();
  return d.day == rtl::DaysInMonth(d.year, d.month);
}

[[noreturn]] void PeriodoRecusado(rtl::TDateTime inicio, rtl::TDateTime fim, const std::string& motivo) {
  throw EGeracaoInterrompida("O período de " + rtl::DateToStr(inicio) + " a " + rtl::DateToStr(fim) + " " + motivo +
                             " Corrija o período e gere o arquivo de novo.");
}

}  // namespace

// Accepts exactly one whole calendar month that is already over. ConferePeriodo goes first so that
// reversed dates get their own message instead of the one about months.
void ConfereMesEncerrado(rtl::TDateTime inicio, rtl::TDateTime fim, rtl::TDateTime hoje) {
  ConferePeriodo(inicio, fim);
  const auto i = inicio.DecodeDate(), f = fim.DecodeDate();
  if (i.day != 1 || i.year != f.year || i.month != f.month || !UltimoDiaDoMes(fim))
    PeriodoRecusado(inicio, fim,
                    "não é um mês do calendário: o validador só aceita o arquivo de um mês, do dia 1º ao último "
                    "dia desse mês.");
  // The month's last day must be before today: a period ending on the 30th is still refused on the
  // 30th and accepted from the next day on.
  if (fim.DateOnly().Value() >= hoje.DateOnly().Value())
    PeriodoRecusado(inicio, fim,
                    "ainda não terminou (hoje é " + rtl::DateToStr(hoje) +
                        "): o validador só aceita o arquivo de um mês já encerrado.");
}

// Looser than ConfereMesEncerrado in two ways: the period may span several whole months, such as
// January to March, and its last day may be today.
void ConferePeriodoSEF(rtl::TDateTime inicio, rtl::TDateTime fim, rtl::TDateTime hoje) {
  ConferePeriodo(inicio, fim);
  if (inicio.Day() != 1 || !UltimoDiaDoMes(fim))
    PeriodoRecusado(inicio, fim,
                    "não vai do primeiro dia de um mês ao último dia de um mês, como o leiaute do SEF II pede.");
  if (fim.DateOnly().Value() > hoje.DateOnly().Value())
    PeriodoRecusado(inicio, fim,
                    "termina depois de hoje (" + rtl::DateToStr(hoje) +
                        "), e o leiaute do SEF II não aceita uma data final posterior à data atual.");
}

void ConfereDataInventario(rtl::TDateTime inventario, rtl::TDateTime fim) {
  if (inventario.DateOnly().Value() <= fim.DateOnly().Value()) return;
  throw EGeracaoInterrompida("A data do inventário (" + rtl::DateToStr(inventario) +
                             ") é posterior ao fim do período (" + rtl::DateToStr(fim) +
                             "): o inventário do arquivo deve ser de uma data até o fim do período. Corrija a data "
                             "do inventário e gere o arquivo de novo.");
}

std::string AvisoDeVerificacoes(const std::string& arquivo, std::size_t avisos) {
  return "Arquivo gerado com " + std::to_string(avisos) +
         " aviso(s) de verificação, que o validador pode recusar: " + arquivo +
         ". Corrija o que eles apontam e gere o arquivo de novo.";
}

// Binds only the parameters that the statement names, so one call serves statements with or
// without E, D1 and D2. D2 receives the day after fim, to be compared with "<": a row stamped
// 23:59 on the last day is still inside the period, which "<= fim" would lose.
void ParametrosPeriodo(db::TParams& params, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim) {
  if (auto* p = params.FindParam("E")) p->SetAsInteger(empresa);
  if (auto* p = params.FindParam("D1")) p->SetAsDate(inicio.DateOnly());
  if (auto* p = params.FindParam("D2")) p->SetAsDate(fim.DateOnly() + 1.0);
}

void ParametrosPeriodo(db::TQuery& q, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim) {
  ParametrosPeriodo(q.Params(), empresa, inicio, fim);
}

std::string Texto(const db::TQuery& q, std::string_view campo) { return q.FieldByName(campo).AsString(); }
std::string Aparado(const db::TQuery& q, std::string_view campo) { return rtl::Trim(Texto(q, campo)); }
double Numero(const db::TQuery& q, std::string_view campo) { return q.FieldByName(campo).AsFloat(); }
rtl::Currency Dinheiro(const db::TQuery& q, std::string_view campo) { return q.FieldByName(campo).AsCurrency(); }
// Narrows the field's integer to int, so it suits ids and codes that fit one. NumerosInutilizados
// reads its document numbers through AsInteger directly to keep their full width.
int Inteiro(const db::TQuery& q, std::string_view campo) { return static_cast<int>(q.FieldByName(campo).AsInteger()); }
rtl::TDateTime Data(const db::TQuery& q, std::string_view campo) { return q.FieldByName(campo).AsDateTime(); }

// Limits progress updates to about a hundred: with total 1000 the step is 10, so 1, 10, 20 and so
// on up to 1000 report. Below 200 the step is 1 and every item reports; max also prevents a
// remainder by zero when total is under 100.
bool PassoDeProgresso(int n, int total) {
  const int passo = std::max(1, total / 100);
  return n == 1 || n == total || n % passo == 0;
}

// Raises SQLite's memory-mapped size for as long as this object lives; other engines are left
// alone. The earlier size is read before the change so that the destructor can restore it. The
// connection is kept by pointer and must outlive this object.
TCacheDaGeracao::TCacheDaGeracao(db::TCustomConnection& conexao) {
  db::TConnection& c = conexao.StatementConnection();
  if (c.Engine() != db::TEngine::SQLite) return;
  mapeadoAntes_ = c.ExecScalar("PRAGMA mmap_size");
  c.ExecSQL("PRAGMA mmap_size = " + std::to_string(kMapeado));
  // Set last: a null conexao_ tells the destructor that there is nothing to restore.
  conexao_ = &c;
}

TCacheDaGeracao::~TCacheDaGeracao() {
  if (!conexao_) return;
  // The restore may fail, and an exception leaving a destructor would end the program, so it stops
  // here.
  try {
    conexao_->ExecSQL("PRAGMA mmap_size = " + std::to_string(mapeadoAntes_.AsInteger()));
  } catch (const std::exception&) {
    // A connection lost meanwhile has no cache to give back.
  }
}

// Must be called from inside a catch block, because the bare throw rethrows the exception being
// handled. An EGeracaoInterrompida goes on unchanged, so its message is not prefixed twice; so
// does any failure that comes before a record is set. Otherwise the new text reads "Registro R da
// D: cause", without the "da D" part when there is no document.
void TPosicaoGeracao::Interrompe(const std::exception& falha) const {
  if (dynamic_cast<const EGeracaoInterrompida*>(&falha) || registro_.empty()) throw;
  throw EGeracaoInterrompida("Registro " + registro_ + (documento_.empty() ? std::string() : " da " + documento_) +
                             ": " + falha.what());
}

double QuantidadeDoLivro(double quantidade, const std::string& registro, std::string_view campo,
                         std::string_view correcao) {
  // Sums of three-decimal volumes may fall a hair below zero.
  const double lida = rtl::RoundTo(quantidade, 3);
  // Only the test uses the rounded figure; a good quantity returns with its full precision.
  // Anything that rounds to zero returns as plain 0.0, which also removes a negative zero: -0.0004
  // gives 0.0, while -0.0006 rounds to -0.001 and is refused.
  if (lida >= 0) return lida == 0 ? 0.0 : quantidade;
  throw EGeracaoInterrompida("Registro " + registro + ", campo " + std::string(campo) + ": quantidade negativa (" +
                             rtl::FormatFloat("0.000", lida) + "), que o leiaute não aceita. " + std::string(correcao));
}

void ConfereNaoNegativos(std::initializer_list<std::pair<std::string_view, double>> campos) {
  for (const auto& [campo, valor] : campos) {
    // Rounding keeps a value's sign: only a negative one needs it (a hair
    // below zero reads as zero).
    if (valor >= 0 || rtl::RoundTo(valor, 3) >= 0) continue;
    // A runtime_error and not an EGeracaoInterrompida, since the message names only the field:
    // when it is handed to Interrompe, the record and document are added to it.
    throw std::runtime_error("campo " + std::string(campo) + ": valor negativo (" + rtl::FormatFloat("0.00###", valor) +
                             "), que o leiaute não aceita. Corrija o documento e gere o arquivo de novo.");
  }
}

// Folds the consecutive rows of one product into a single item and leaves q on the next product's
// first row or at the end. The caller must hand over q on a valid row, with the rows ordered by
// product; a product split in two runs would come out as two items. Example: variants of 2 at
// 10.00 and 3 at 20.00 with 5 in the warehouse give quantity 10, value 80 + 5 × 15 = 155.00 and
// unit value 15.50.
TItemInventario LerItemInventario(db::TQuery& q, std::string_view produto, std::string_view loja,
                                  std::string_view deposito, std::string_view valorUnitario) {
  TItemInventario item;
  item.produto = Inteiro(q, produto);
  // Each variant's row carries the product's warehouse stock: counted once.
  const double noDeposito = Numero(q, deposito);
  double valorLoja = 0, somaUnitarios = 0;
  int variantes = 0;
  for (; !q.Eof() && Inteiro(q, produto) == item.produto; q.Next()) {
    const double unitario = Numero(q, valorUnitario), naLoja = Numero(q, loja);
    item.quantidade += naLoja;
    valorLoja += naLoja * unitario;
    somaUnitarios += unitario;
    ++variantes;
  }
  // The warehouse stock is not split by variant, so it is valued at the plain average of the
  // variants' unit prices, not weighted by their store stock.
  const double medio = variantes > 0 ? somaUnitarios / variantes : 0;
  item.quantidade += noDeposito;
  item.valor = rtl::RoundTo(valorLoja + noDeposito * medio, 2);
  // A single variant keeps its own price instead of one derived from the rounded value, and a zero
  // quantity would make the division impossible. In the other cases the unit value is the one that
  // matches the item's value.
  item.valorUnitario = variantes == 1 || item.quantidade == 0 ? medio : item.valor / item.quantidade;
  return item;
}

// True for the status codes 110 and 301 to 303, or when the return message contains "Denegado" in
// exactly that case.
bool Denegada(const db::TQuery& nota) {
  const int cstat = Inteiro(nota, "CSTAT");
  return cstat == 110 || (cstat >= 301 && cstat <= 303) ||
         Texto(nota, "MSG_RETORNO").find("Denegado") != std::string::npos;
}

// Strips parentheses, commas, dots, slashes, backslashes and hyphens wherever they occur; spaces
// and letters stay.
std::string Limpo(std::string texto) {
  std::erase_if(texto, [](char c) { return std::string_view("(),./\\-").find(c) != std::string_view::npos; });
  return texto;
}

// The percentage that valor is of base, to two decimals: 18.00 on 100.00 gives 18.00. A zero base
// gives zero instead of a division by zero. Percentual goes the other way: 18.00 on 200.00 gives
// 36.00.
rtl::Currency Taxa(rtl::Currency valor, rtl::Currency base) {
  if (base.Scaled() == 0) return rtl::Currency();
  return rtl::Currency::FromDouble(rtl::RoundTo(valor.ToDouble() * 100.0 / base.ToDouble(), 2));
}

rtl::Currency Percentual(rtl::Currency base, rtl::Currency aliquota) {
  return rtl::Currency::FromDouble(rtl::RoundTo(base.ToDouble() * aliquota.ToDouble() / 100.0, 2));
}

// Puts the first character of the origin before a two-character code: origin "1" with "60" gives
// "160", and a blank origin counts as "0". A code of another length comes back only trimmed, as it
// may already carry its origin.
std::string CstIcms(const std::string& origem, const std::string& cst) {
  const std::string c = rtl::Trim(cst);
  if (c.size() != 2) return c;
  const std::string o = rtl::Trim(origem);
  return (o.empty() ? std::string("0") : o.substr(0, 1)) + c;
}

// The last two characters of the code, dropping the origin: "060" gives "60". The result is a view
// into cst, so the string passed must outlive it; a temporary would leave it dangling.
std::string_view Tributacao(const std::string& cst) {
  return cst.size() >= 2 ? std::string_view(cst).substr(cst.size() - 2) : std::string_view(cst);
}

// Code 60 yields empty amounts whatever the item holds; any other code keeps its base and tax. The
// code is trimmed first because trailing blanks would shift the two characters that Tributacao
// takes.
TStDoItem StCobrado(const std::string& cst, rtl::Currency base, rtl::Currency icms) {
  const std::string codigo = rtl::Trim(cst);
  if (Tributacao(codigo) == "60") return {};
  return {base, icms};
}

TStDoItem StCobrado(const db::TQuery& item) {
  return StCobrado(Texto(item, "CICMS_CST"), Dinheiro(item, "NICMS_VBCST"), Dinheiro(item, "NICMS_VICMSST"));
}

bool SemAliquota(std::string_view codigo) {
  return codigo == "60" || codigo == "40" || codigo == "41" || codigo == "30" || codigo == "50";
}

bool Monofasico(std::string_view codigo) { return codigo == "02" || codigo == "15" || codigo == "53" || codigo == "61"; }

// True only under regime "1", and then for items that are neither single-phase nor marked with
// CSOSN 900. A one-digit CST is padded before the test, so "2" is recognised as "02".
bool SemIcmsProprioNoSimples(const std::string& regime, const db::TQuery& item) {
  if (rtl::Trim(regime) != "1") return false;
  const std::string cst = Aparado(item, "CICMS_CST");
  if (Monofasico(cst.size() == 1 ? "0" + cst : cst)) return false;
  return Aparado(item, "CCSOSN") != "900";
}

// The note's own regime wins; blank or "0" there means not informed, and the company's is used.
std::string RegimeDaNota(const db::TQuery& nota, const std::string& regimeEmpresa) {
  const std::string regime = Aparado(nota, "NREGIMETRIBUTACAO");
  return regime.empty() || regime == "0" ? rtl::Trim(regimeEmpresa) : regime;
}

// Adds an item's value to the group with the same full CST, CFOP and rate, creating it at the end
// if needed, so groups stay in order of arrival. The rate is rounded to two decimals before the
// search, and codes in SemAliquota are forced to zero: two "060" items with rates 18 and 12 share
// one group.
void TIcmsCupom::Soma(const std::string& cst, const std::string& cfop, double aliquota, rtl::Currency valor) {
  const std::string_view codigo = Tributacao(cst);
  const rtl::Currency taxa = SemAliquota(codigo) ? rtl::Currency() : rtl::Currency::FromDouble(rtl::RoundTo(aliquota, 2));
  auto g = std::find_if(grupos_.begin(), grupos_.end(),
                        [&](const Grupo& x) { return x.cst == cst && x.cfop == cfop && x.aliquota == taxa; });
  if (g == grupos_.end()) g = grupos_.insert(grupos_.end(), Grupo{cst, cfop, taxa, {}, {}});
  g->operacao += valor;
  // The operation value always accumulates, but the base only with a non-zero rate and outside the
  // single-phase codes. Those keep their rate in the group while their base stays zero.
  if (!Monofasico(codigo) && taxa.Scaled() != 0) g->base += valor;
}

namespace {

// The place of a value in ORDER BY: empty, number, text.
int Classe(const rtl::Variant& v, bool vaziosPrimeiro) {
  // Nulls get 0 or 3 according to where the database sorts them; numbers, booleans among them,
  // come before text.
  switch (v.Type()) {
    case rtl::VarType::Null: return vaziosPrimeiro ? 0 : 3;
    case rtl::VarType::Integer:
    case rtl::VarType::Float:
    case rtl::VarType::Currency:
    case rtl::VarType::Boolean: return 1;
    default: return 2;
  }
}

// The ICMS_ORIG, ICMS_CST and CODIGOCFOP of an item, its product's: read from
// the rows once for each product in a pass where the rows name it (ID_PRODUTO),
// with the texts its groups are summed under once they are first needed.
struct ChaveDoProduto {
  rtl::Variant origem, cst, cfop;
  std::optional<std::pair<std::string, std::string>> textos;  // CstIcms, the CFOP trimmed
};

// The pass's ChaveDoProduto, by product (nullopt: the items without one).
class ChavesDosProdutos {
public:
  // Returns the index of the row's key. Rows without a product column get a fresh entry each time;
  // Compara still joins equal ones, because it compares contents when the indexes differ.
  template <class Linhas> std::uint32_t Do(const Linhas& l) {
    if (!l.ComProduto()) return Nova(l);
    const std::optional<std::int64_t> produto = l.Produto();
    // Shortcut for runs of the same product, which skips the hash lookup. The test for empty is
    // needed because ultimo_ starts as nullopt, which would match a first item without product and
    // return an index that does not exist yet.
    if (!chaves_.empty() && produto == ultimo_) return posicaoDoUltimo_;
    const auto [lugar, nova] = posicao_.try_emplace(produto, 0);
    if (nova) lugar->second = Nova(l);
    ultimo_ = produto;
    posicaoDoUltimo_ = lugar->second;
    return posicaoDoUltimo_;
  }
  const ChaveDoProduto& operator[](std::uint32_t i) const { return chaves_[i]; }
  // Builds the texts on first use and keeps them. The reference points into the vector, so it is
  // good only until Do adds another key.
  const std::pair<std::string, std::string>& Textos(std::uint32_t i) {
    ChaveDoProduto& c = chaves_[i];
    if (!c.textos) c.textos.emplace(CstIcms(c.origem.AsString(), c.cst.AsString()), rtl::Trim(c.cfop.AsString()));
    return *c.textos;
  }

private:
  template <class Linhas> std::uint32_t Nova(const Linhas& l) {
    chaves_.push_back({l.Origem(), l.Cst(), l.Cfop(), std::nullopt});
    return static_cast<std::uint32_t>(chaves_.size() - 1);
  }

  std::vector<ChaveDoProduto> chaves_;
  std::unordered_map<std::optional<std::int64_t>, std::uint32_t> posicao_;
  std::optional<std::int64_t> ultimo_;
  std::uint32_t posicaoDoUltimo_ = 0;
};

// One group of an invoice's items: its key as the statement gave it (the
// product's part of its first item's) and its sums.
struct GrupoDeItens {
  std::uint32_t produto;
  rtl::Variant aliquota;
  rtl::Currency total, desconto;
  bool comValor = false;
};

// Orders by origin, CST, CFOP and then rate. Equal indexes skip straight to the rate; different
// ones may still compare equal, so two products with the same tax data fall into one group.
int Compara(const ChavesDosProdutos& chaves, const GrupoDeItens& a, const GrupoDeItens& b, bool vaziosPrimeiro) {
  if (a.produto != b.produto) {
    const ChaveDoProduto &x = chaves[a.produto], &y = chaves[b.produto];
    for (auto campo : {&ChaveDoProduto::origem, &ChaveDoProduto::cst, &ChaveDoProduto::cfop})
      if (const int c = ComparaNaOrdemDoBanco(x.*campo, y.*campo, vaziosPrimeiro); c != 0) return c;
  }
  return ComparaNaOrdemDoBanco(a.aliquota, b.aliquota, vaziosPrimeiro);
}

}  // namespace

// Negative, zero or positive as a sorts before, with or after b. Different classes decide at once;
// numbers of any type compare as doubles and texts character by character, with no locale. Two
// nulls are equal, which lets items without a rate share a group.
int ComparaNaOrdemDoBanco(const rtl::Variant& a, const rtl::Variant& b, bool vaziosPrimeiro) {
  const int ca = Classe(a, vaziosPrimeiro), cb = Classe(b, vaziosPrimeiro);
  if (ca != cb) return ca < cb ? -1 : 1;
  if (ca == 1) {
    const double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (ca == 2) {
    const std::string *x = a.Get<std::string>(), *y = b.Get<std::string>();
    // Compares the stored strings in place when both variants hold one, and converts only for
    // other types.
    return x && y ? x->compare(*y) : a.AsString().compare(b.AsString());
  }
  return 0;
}

namespace {

// The items' rows as the sums read them, through a query ...
class LinhasDaConsulta {
public:
  // Looks the fields up once and keeps references to them, so each row costs no search by name.
  // The query must outlive this object and stay open with the same statement.
  explicit LinhasDaConsulta(db::TQuery& q)
      : q_(q), coo_(q.FieldByName("COO")), serial_(q.FieldByName("SERIAL")), origem_(q.FieldByName("ICMS_ORIG")),
        cst_(q.FieldByName("ICMS_CST")), cfop_(q.FieldByName("CODIGOCFOP")), aliquota_(q.FieldByName("ALIQ")),
        valor_(q.FieldByName("VALOR_LIQ")), desconto_(q.FieldByName("DESCONTO")) {}
  // To the first row; false when there is none. Then to the next.
  bool Primeira() {
    q_.First();
    return !q_.Eof();
  }
  bool Seguinte() {
    q_.Next();
    return !q_.Eof();
  }
  std::int64_t Coo() const { return coo_.AsInteger(); }
  const std::string& Serial() const { return serial_.AsString(); }
  rtl::Variant Origem() const { return origem_.Value(); }
  rtl::Variant Cst() const { return cst_.Value(); }
  rtl::Variant Cfop() const { return cfop_.Value(); }
  rtl::Variant Aliquota() const { return aliquota_.Value(); }
  static bool ComProduto() { return false; }
  static std::optional<std::int64_t> Produto() { return std::nullopt; }
  bool ComValor() const { return !valor_.IsNull(); }
  rtl::Currency Valor() const { return valor_.AsCurrency(); }
  rtl::Currency Desconto() const { return desconto_.AsCurrency(); }

private:
  db::TQuery& q_;
  const db::TField &coo_, &serial_, &origem_, &cst_, &cfop_, &aliquota_, &valor_, &desconto_;
};

// Adds the current item to its group among one coupon's, which are kept in
// the order of their key.
template <class Linhas>
void SomaItem(std::vector<GrupoDeItens>& grupos, ChavesDosProdutos& chaves, const Linhas& l, bool vaziosPrimeiro) {
  GrupoDeItens item{chaves.Do(l), l.Aliquota(), {}, {}, false};
  auto g = grupos.begin();
  // Starts at 1 so that an empty list leads to an insertion. The scan stops at the first group not
  // below the item: 0 means the same key, and a positive value marks the place to insert before,
  // which keeps the list sorted.
  int ordem = 1;
  while (g != grupos.end() && (ordem = Compara(chaves, *g, item, vaziosPrimeiro)) < 0) ++g;
  if (g == grupos.end() || ordem != 0) g = grupos.insert(g, std::move(item));
  // A null value leaves comValor false, so a group made only of such items can be told from one
  // that adds up to zero.
  if (l.ComValor()) {
    g->total += l.Valor();
    g->comValor = true;
  }
  g->desconto += l.Desconto();
}

// One coupon's sums from its groups (in the order of their key).
void Fecha(std::vector<GrupoDeItens>& grupos, ChavesDosProdutos& chaves, TIcmsDosCupons::Cupom& cupom) {
  // One allocation of the groups' size (a month holds a great many coupons).
  cupom.icms.Reserva(static_cast<std::size_t>(
      std::count_if(grupos.begin(), grupos.end(), [](const GrupoDeItens& g) { return g.comValor; })));
  for (const auto& g : grupos) {
    // A group with no value at all is left out entirely, its discount included.
    if (!g.comValor) continue;
    const auto& [cst, cfop] = chaves.Textos(g.produto);
    cupom.icms.Soma(cst, cfop, g.aliquota.AsFloat(), g.total);
    cupom.total += g.total;
    cupom.desconto += g.desconto;
  }
}

// The coupon `chave`'s sums from its groups (emptied) as it ends; false when it came before.
template <class Cupons, class Chave>
bool FechaNovo(Cupons& cupons, const Chave& chave, std::vector<GrupoDeItens>& grupos, ChavesDosProdutos& chaves) {
  // Creates the coupon's entry and detects a repeat in one lookup. On a repeat neither the map nor
  // the groups change, and the caller must abandon the pass.
  const auto [c, novo] = cupons.try_emplace(chave);
  if (!novo) return false;
  Fecha(grupos, chaves, c->second);
  grupos.clear();
  return true;
}

}  // namespace

TIcmsDosCupons::TIcmsDosCupons(db::TQuery& itens, bool vaziosPrimeiro) {
  LinhasDaConsulta linhas(itens);
  Soma(linhas, vaziosPrimeiro);
}

// The cupons argument only sizes the table in advance; a wrong figure does not alter the sums.
TIcmsDosCupons::TIcmsDosCupons(db::TLeitor& itens, bool vaziosPrimeiro, std::size_t cupons) {
  cupons_.reserve(cupons);
  TItensDoLeitor linhas(itens);
  Soma(linhas, vaziosPrimeiro);
}

TIcmsDosCupons::TIcmsDosCupons(TItensDoLeitor& itens, bool vaziosPrimeiro, std::size_t cupons) {
  cupons_.reserve(cupons);
  Soma(itens, vaziosPrimeiro);
}

// Resolves the column positions once, before any row is read. The columns looked up through
// ColunaOpcional may be missing from the statement and then hold -1.
TItensDoLeitor::TItensDoLeitor(db::TLeitor& l)
    : l_(l), coo_(l.FieldIndex("COO")), serial_(l.FieldIndex("SERIAL")), valor_(l.FieldIndex("VALOR_LIQ")),
      desconto_(l.FieldIndex("DESCONTO")), origem_(ColunaOpcional(l, "ICMS_ORIG")),
      cst_(ColunaOpcional(l, "ICMS_CST")), cfop_(ColunaOpcional(l, "CODIGOCFOP")), aliquota_(ColunaOpcional(l, "ALIQ")),
      produto_(ColunaOpcional(l, "ID_PRODUTO")) {}

int TItensDoLeitor::ColunaOpcional(const db::TLeitor& l, const char* nome) {
  try {
    return l.FieldIndex(nome);
  } catch (const db::EDatabaseError&) {
    return -1;
  }
}

bool TItensDoLeitor::Primeira() {
  // The first pass uses the reader as it was handed over; a later one reopens it to start again
  // from the first row. TIcmsDosCupons::Soma relies on this when it has to repeat the reading.
  if (lido_) l_.Open();
  lido_ = true;
  if (!l_.Next()) return false;
  Lida(true);
  return true;
}

bool TItensDoLeitor::Seguinte() {
  if (!l_.Next()) return false;
  Lida(false);
  return true;
}

std::int64_t TItensDoLeitor::Coo() const { return l_.AsInteger(coo_); }
const std::string& TItensDoLeitor::Serial() const { return l_.AsString(serial_); }
rtl::Variant TItensDoLeitor::Origem() const { return l_.Value(origem_); }
rtl::Variant TItensDoLeitor::Cst() const { return l_.Value(cst_); }
rtl::Variant TItensDoLeitor::Cfop() const { return l_.Value(cfop_); }
rtl::Variant TItensDoLeitor::Aliquota() const { return l_.Value(aliquota_); }
std::optional<std::int64_t> TItensDoLeitor::Produto() const {
  return l_.IsNull(produto_) ? std::nullopt : std::optional<std::int64_t>(l_.AsInteger(produto_));
}
// conta_ governs both amounts: a row that does not count gives no value here and a zero discount
// below, yet still takes part in the grouping.
bool TItensDoLeitor::ComValor() const { return conta_ && !l_.IsNull(valor_); }
rtl::Currency TItensDoLeitor::Valor() const { return l_.AsCurrency(valor_); }
rtl::Currency TItensDoLeitor::Desconto() const { return conta_ ? l_.AsCurrency(desconto_) : rtl::Currency(); }

template <class Linhas>
void TIcmsDosCupons::Soma(Linhas& linhas, bool vaziosPrimeiro) {
  // Each coupon's items usually come together, and are summed as the next
  // coupon begins; a coupon met again later sends the rows through the map.
  if (SomaSeguidos(linhas, vaziosPrimeiro)) return;
  // Discards the coupons closed by the abandoned pass; without this their items would be summed
  // twice.
  cupons_.clear();
  // Holds the open groups of every coupon at once, which costs more memory than the first pass but
  // accepts rows in any order.
  std::unordered_map<Chave, std::vector<GrupoDeItens>, Espalha> grupos;
  ChavesDosProdutos chaves;  // of this pass's rows
  for (bool ha = linhas.Primeira(); ha; ha = linhas.Seguinte())
    SomaItem(grupos[Chave{linhas.Coo(), linhas.Serial()}], chaves, linhas, vaziosPrimeiro);
  cupons_.reserve(grupos.size());
  for (auto& [chave, seus] : grupos) Fecha(seus, chaves, cupons_[chave]);
}

template <class Linhas>
bool TIcmsDosCupons::SomaSeguidos(Linhas& linhas, bool vaziosPrimeiro) {
  std::vector<GrupoDeItens> doCupom;
  ChavesDosProdutos chaves;
  Chave atual{0, {}};
  bool aberto = false;
  for (bool ha = linhas.Primeira(); ha; ha = linhas.Seguinte()) {
    const std::int64_t numero = linhas.Coo();
    // The open flag is needed because a real first coupon numbered 0 with an empty serial would
    // equal the initial key. The previous coupon must be closed before atual is replaced, as its
    // sums are stored under that key.
    if (const std::string& s = linhas.Serial(); !aberto || numero != atual.coo || s != atual.serial) {
      if (aberto && !FechaNovo(cupons_, atual, doCupom, chaves)) return false;
      atual = Chave{numero, s};
      aberto = true;
    }
    SomaItem(doCupom, chaves, linhas, vaziosPrimeiro);
  }
  // No later row closes the last coupon, so it is closed here.
  return !aberto || FechaNovo(cupons_, atual, doCupom, chaves);
}

// An unknown coupon yields the shared empty one, so callers can read zero sums without a test;
// Achado returns null for those that must tell the difference.
const TIcmsDosCupons::Cupom& TIcmsDosCupons::Do(std::int64_t coo, const std::string& serial) const {
  const Cupom* c = Achado(coo, serial);
  return c ? *c : semItens_;
}

const TIcmsDosCupons::Cupom* TIcmsDosCupons::Achado(std::int64_t coo, const std::string& serial) const {
  const auto c = cupons_.find(Chave{coo, serial});
  return c == cupons_.end() ? nullptr : &c->second;
}

rtl::Currency TIcmsCupom::Base() const {
  rtl::Currency total;
  for (const auto& g : grupos_) total += g.base;
  return total;
}

rtl::Currency TIcmsCupom::Icms() const {
  rtl::Currency total;
  for (const auto& g : grupos_) total += g.Icms();
  return total;
}

// Trims and drops leading zeros: "000123" gives "123", "000" gives "0", and blank stays empty.
std::string Numeracao(std::string texto) {
  texto = rtl::Trim(texto);
  const auto primeiro = texto.find_first_not_of('0');
  return primeiro == std::string::npos ? (texto.empty() ? texto : "0") : texto.substr(primeiro);
}

// Pads to three digits after dropping leading zeros: "1" and "0001" both give "001". Empty text,
// text with other characters and numbers of three or more digits are not padded.
std::string NumeroTanqueBico(const std::string& texto) {
  const std::string numero = Numeracao(texto);
  if (numero.empty() || !rtl::IsAllDigits(numero) || numero.size() >= 3) return numero;
  return std::string(3 - numero.size(), '0') + numero;
}

// Covers the single day from its midnight up to, but not including, the next, so rows with a time
// of day are found.
void ParametrosInventario(db::TParams& params, rtl::TDateTime dia) {
  if (auto* p = params.FindParam("INV_DE")) p->SetAsDate(dia.DateOnly());
  if (auto* p = params.FindParam("INV_ATE")) p->SetAsDate(dia.DateOnly() + 1.0);
}

// Chooses the stock source for the day: the PRODUTOS_MES snapshot if it has rows, otherwise a
// closed count of that date. It returns the SELECT and a warning, which is empty only for the
// snapshot. The statement is not run here: the caller must still bind its parameters, INV_DE and
// INV_ATE for the snapshot or E for the count. Both statements produce the same column names, so
// the reader need not know which was chosen.
TFonteInventario FonteDoInventario(db::TCustomConnection& conexao, int empresa, rtl::TDateTime dia) {
  constexpr const char* kProduto =
      "P.UNIDADE, P.NCM, P.ICMS_ORIG, P.ICMS_CST, P.ICMS_ALIQ, P.VALOR_CUSTO AS CUSTO_PRODUTO";
  const std::string data = rtl::DateToStr(dia);
  const auto abrir = [&](db::TQuery& q, const std::string& sql) {
    q.Close();
    q.SetSQL(sql);
    ParametrosPeriodo(q, empresa, dia, dia);
    ParametrosInventario(q.Params(), dia);
    q.Open();
  };
  db::TQuery q(conexao);
  abrir(q, "SELECT COUNT(*) AS N FROM PRODUTOS_MES M WHERE M.DATA >= :INV_DE AND M.DATA < :INV_ATE");
  const std::string fotografia =
      std::string("SELECT M.ID_PRODUTO, M.COD_GRADE, COALESCE(M.QTD_ESTOQUE, 0) AS LOJA, COALESCE(M.QTD_DEPOSITO, 0) "
                  "AS DEPOSITO, M.VALOR_VENDA, M.VALOR_CUSTO, ") +
      kProduto + " FROM PRODUTOS_MES M JOIN PRODUTOS P ON P.ID = M.ID_PRODUTO WHERE M.DATA >= :INV_DE AND M.DATA < :INV_ATE";
  if (Inteiro(q, "N") > 0) return {fotografia, {}};
  // Only counts already closed qualify, and the most recently closed comes first, with the higher
  // ID settling ties; the code below uses that first row.
  abrir(q, "SELECT I.ID, I.TITULO, I.DATA_FECHA FROM INVENTARIO I WHERE I.ID_CONTRIBUINTE = :E AND "
           "I.DATA_FECHA IS NOT NULL AND I.DATA >= :INV_DE AND I.DATA < :INV_ATE AND UPPER(I.CAMPO) IN ('ESTOQUE', "
           "'QTD_DEPOSITO') ORDER BY I.DATA_FECHA DESC, I.ID DESC");
  // With neither source, the snapshot statement is still returned: it yields no rows, so the
  // inventory goes out empty together with the warning.
  if (q.IsEmpty())
    return {fotografia,  // no row
            "Registro H005: não há estoque registrado para a data do inventário (" + data +
                "): nem a fotografia do estoque desse dia nem um inventário contado com essa data; o inventário vai "
                "sem itens, com valor 0,00. Conte o estoque em um inventário com essa data (Relatório de Produtos → "
                "Iniciar Inventário, e Digitar Inventário) e gere o arquivo de novo."};
  const std::string id = std::to_string(q.FieldByName("ID").AsInteger());
  // A count covers either the store or the warehouse, as CAMPO says. Only the counted column takes
  // QTD_ATUAL, falling back to the recorded quantity when it is null; the other keeps its recorded
  // quantity, or 0.
  const auto contado = [](const char* campo, const char* coluna) {
    return std::string("CASE WHEN UPPER(I.CAMPO) = '") + campo + "' THEN COALESCE(T.QTD_ATUAL, T." + coluna +
           ", 0) ELSE COALESCE(T." + coluna + ", 0) END";
  };
  return {"SELECT T.ID_PRODUTO, T.COD_GRADE, " + contado("ESTOQUE", "ESTOQUE") + " AS LOJA, " +
              contado("QTD_DEPOSITO", "QTD_DEPOSITO") + " AS DEPOSITO, T.VALOR_VENDA, T.VALOR_CUSTO, " + kProduto +
              " FROM INVENTARIO_ITEM T JOIN INVENTARIO I ON I.ID = T.ID_INVENTARIO JOIN PRODUTOS P ON P.ID = "
              "T.ID_PRODUTO WHERE T.ID_INVENTARIO = " + id + " AND T.ID_CONTRIBUINTE = :E",
          "Registro H005: não há fotografia do estoque do dia do inventário (" + data +
              "); o inventário foi tirado da contagem nº " + id + " (" + Aparado(q, "TITULO") + "), fechada em " +
              rtl::DateToStr(Data(q, "DATA_FECHA")) + ". Confira as quantidades e os valores do arquivo."};
}

std::vector<TNumeroInutilizado> NumerosInutilizados(db::TCustomConnection& conexao, rtl::TDateTime inicio,
                                                    rtl::TDateTime fim) {
  db::TQuery q(conexao);
  q.SetSQL(
      "SELECT MODELO, SERIE, NUMERO_INICIAL, NUMERO_FINAL FROM INUTILIZAR WHERE FLAG_RETORNO = 'P' AND"
      " DATA_RECIBO >= :D1 AND DATA_RECIBO < :D2 ORDER BY MODELO, SERIE, NUMERO_INICIAL");
  // The statement names no E, so the 0 is never bound.
  ParametrosPeriodo(q, 0, inicio, fim);
  q.Open();
  std::vector<TNumeroInutilizado> numeros;
  for (; !q.Eof(); q.Next()) {
    const std::string modelo = Aparado(q, "MODELO"), serie = Aparado(q, "SERIE");
    const long long ate = q.FieldByName("NUMERO_FINAL").AsInteger();
    // Expands each range into single numbers: 5 to 8 gives four entries. A range whose end is
    // below its start gives none.
    for (long long n = q.FieldByName("NUMERO_INICIAL").AsInteger(); n <= ate; ++n) numeros.push_back({modelo, serie, n});
  }
  return numeros;
}

// Builds one row per book day and tank. Each total is its own subquery, because joining the
// purchase, sale and closing tables directly would repeat rows and inflate the sums. A total with
// no matching rows is NULL, not zero. The caller binds E, D1 and D2, the last one exclusive.
std::string SqlTanquesLmc() {
  auto soma = [](const char* tabela, const char* coluna) {
    // The movement tables hold the tank number with three digits, so the one from TANQUES is
    // brought to that form before comparing.
    return std::string("(SELECT SUM(X.") + coluna + ") FROM " + tabela +
           " X WHERE X.CODIGO_LMC = L.CODIGO_LMC AND X.NRTANQUE = " + db::Dialect::ThreeDigits("T.NRTANQUE") + " AND "
           "(X.ID_CONTRIBUINTE = L.ID_CONTRIBUINTE OR X.ID_CONTRIBUINTE IS NULL))";
  };
  return "SELECT L.CODIGO_LMC, T.NRTANQUE, T.VOLUME AS CAPACIDADE, " + soma("LMC_ABERTURA", "QTD") + " AS ABERTURA, " +
         soma("LMC_COMPRA", "VOLUME") + " AS ENTRADAS, " + soma("LMC_VENDA", "VENDABICO") + " AS SAIDAS, " +
         soma("LMC_FECHAMENTO", "PERDAS") + " AS PERDAS, " + soma("LMC_FECHAMENTO", "QTD") +
         " AS FECHAMENTO FROM LMC L JOIN TANQUES T ON T.ID_PRODUTO = L.PRODUTO AND T.ID_CONTRIBUINTE = "
         "L.ID_CONTRIBUINTE WHERE L.ID_CONTRIBUINTE = :E AND L.DATA >= :D1 AND L.DATA < :D2 "
         "ORDER BY L.CODIGO_LMC, T.NRTANQUE";
}

std::string ChaveNfce(std::string_view chave) { return std::string(ChaveNfceNoTexto(chave)); }

// Trims, and from text longer than 44 characters drops the first three and keeps up to 44: a
// 47-character text gives its last 44. Shorter text returns as it is. The result is a view into
// the caller's text and must not outlive it; ChaveNfce returns a copy instead.
std::string_view ChaveNfceNoTexto(std::string_view chave) {
  const std::string_view c = rtl::TrimView(chave);
  return c.size() > 44 ? c.substr(3, 44) : c;
}

}  // namespace taxfiles::screens
