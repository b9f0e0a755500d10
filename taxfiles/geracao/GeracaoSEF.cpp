/*
 * Builds the SEF II text file of one company and period from the database and returns its full
 * path. Gerar checks the dates, then Executar reads the company's row and fills the blocks in
 * memory: C or E with the documents, F with the fuel book, H with the inventory. While they fill,
 * the blocks collect in refs_ the participants, items and CFOPs they cite, so Bloco0 has to run
 * after them although block 0 is written first. Abrir binds the company and period for nearly all
 * the statements, and posicao_ remembers the document being built, so that a failure in it can be
 * named.
 */
#include "taxfiles/geracao/GeracaoSEF.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/sef/FiscSEF2.h"

namespace taxfiles::screens {

using namespace taxfiles::sef;
using rtl::Currency;

namespace {

// The participant code that stands for the company itself. BlocoH files it as the holder of the
// stock and Bloco0Participantes registers a 0150 under it, so both must use this same text.
constexpr const char* kInformante = "Informante";
// The company's notes of the period: its own, by issue date, once the tax
// authority knows them (authorised, cancelled or denied), and the notes it
// received, by the date they came in (the day block F delivers them).
const std::string kNotasArquivadas = "N.ID_CONTRIBUINTE = :E AND " + NotaDoPeriodo("D1", "D2") +
                                     " AND (N.CTIPONFE = '2' OR COALESCE(N.CPROTOCOLO, '') <> '')";

// The layout's entry and exit operation code of a CFOP.
std::string Cop(const std::string& cfop) {
  // The first digit decides: "1102" gives EA10 and "5102" gives SP10. An empty CFOP gives SP10 as
  // well, which is what a document without any share gets in block E.
  return !cfop.empty() && (cfop[0] == '1' || cfop[0] == '2') ? "EA10" : "SP10";
}

// The stored payment form (1 cash, 2 credit, 3 other) as the layout's code.
TIndicePagamento PagamentoSef(int forma) {
  switch (forma) {
    case 1: return TIndicePagamento::SefipAVista;
    case 2: return TIndicePagamento::SefAPrazo;
    case 3: return TIndicePagamento::SefNaoOnerada;
    default: return TIndicePagamento::SefNenhum;
  }
}

// The number in the first character of a profile column; `padrao` when it
// is not a digit.
int Indicador(const std::string& texto, int padrao) {
  // A single digit is read, whatever follows it: " 9 - x" gives 9 and "12" gives 1. Blank text and
  // text starting with a letter or a sign give `padrao`.
  const std::string t = rtl::Trim(texto);
  return !t.empty() && t[0] >= '0' && t[0] <= '9' ? t[0] - '0' : padrao;
}

// The member whose code is the number, or the first member.
template <class E>
E PeloNumero(int numero, std::initializer_list<std::pair<int, E>> tabela) {
  for (const auto& [n, e] : tabela)
    if (n == numero) return e;
  // The fallback is the enumeration's member of value 0, not the first pair of `tabela`. A code
  // missing from the table ends here, such as IND3 = 1 in Bloco0Empresa.
  return static_cast<E>(0);
}

// The digits run against habit: 0 means yes and any other digit means no. Blank or non-numeric
// text counts as 1, so a column that was not filled in answers exNao.
TIndicadorExigeDiversas SimNao(const std::string& texto) {
  return Indicador(texto, 1) == 0 ? TIndicadorExigeDiversas::exSim : TIndicadorExigeDiversas::exNao;
}

// Takes the code from the first three characters, so a column may hold the code followed by its
// description: "900 Contador" gives qaContador. The two failures differ: text that is no number
// becomes 999 and gives qaOutros, while a number missing from the table, such as 208, gives
// qaDiretor.
TSEFIIQualiAssinante Qualificacao(const std::string& texto) {
  long long codigo = 999;
  // The code goes back to 999 when the conversion fails, so the result does not depend on what
  // TryStrToInt left in the variable.
  if (!rtl::TryStrToInt(rtl::Trim(texto.substr(0, std::min<std::size_t>(3, texto.size()))), codigo)) codigo = 999;
  using enum TSEFIIQualiAssinante;
  static constexpr std::pair<int, TSEFIIQualiAssinante> kCodigos[] = {
      {203, qaDiretor},          {204, qaConsAdministracao},        {205, qaAdministrador},
      {206, qaAdmGrupo},         {207, qaAdmSociedadeFiliada},      {220, qaAdmJudicialPessoaFisica},
      {222, qaAdmJudicialPessoaJuridica}, {223, qaAdmJudicial},     {226, qaGestorJudicial},
      {309, qaProcurador},       {312, qaInventariante},            {313, qaLiquidante},
      {315, qaInterventor},      {801, qaEmpresario},               {900, qaContador},
      {999, qaOutros}};
  for (const auto& [n, q] : kCodigos)
    if (n == codigo) return q;
  return qaDiretor;
}

// Punctuation is dropped before the conversion, so "5.102" gives 5102; leading zeros and a sign
// are lost too. Text without digits gives 0, which callers file as it is.
int NumeroInteiro(const std::string& texto) {
  long long n = 0;
  return rtl::TryStrToInt(SomenteNumeros(texto), n) ? static_cast<int>(n) : 0;
}

// One CFOP and rate of a document: what E025 (and E065) file.
struct Parcela {
  // `cfop` and `aliquota` are the key that ParcelaDe searches by; the amounts after them are
  // running sums. They stay in Currency while they add up and become doubles when the record is
  // filled.
  std::string cfop;
  Currency aliquota, operacao, base, icms, icmsSt, ipi;
};

// Finds the share of this CFOP and rate, or appends one with zero amounts. Shares keep the order
// of first appearance, which matters because BlocoE takes the document's nature from the first one
// with a CFOP. The reference points into the vector: a later call that appends may invalidate it,
// so use it before calling again.
Parcela& ParcelaDe(std::vector<Parcela>& parcelas, const std::string& cfop, Currency aliquota) {
  for (auto& p : parcelas)
    if (p.cfop == cfop && p.aliquota == aliquota) return p;
  parcelas.push_back({cfop, aliquota, {}, {}, {}, {}, {}});
  return parcelas.back();
}

}  // namespace

// What the blocks reference, for block 0.
struct TGeracaoSEF::Referencias {
  // Sets, so that a customer, item or CFOP cited by many documents gets a single record in block
  // 0, and the records come out in ascending order.
  std::set<int> participantes;
  std::set<int> itens;
  std::set<std::string> naturezas;
  // Set by BlocoH once a stock line is filed under kInformante; without it the company gets no
  // 0150 of its own.
  bool informante = false;
};

TGeracaoSEF::TGeracaoSEF(db::TCustomConnection& conexao, TOpcoesSEF opcoes)
    : conexao_(conexao), opcoes_(std::move(opcoes)) {}

// Defined here, where Referencias is a complete type: deleting what refs_ holds needs the full
// definition, which the class declaration does not have.
TGeracaoSEF::~TGeracaoSEF() = default;

// Status is an optional callback; without one the run goes on silently.
void TGeracaoSEF::Linha(const std::string& texto) const {
  if (Status) Status(texto);
}

// Opens `sql` with the company and period bound where the statement names them. A statement with
// parameters of its own (:H, :P, :ID, :SERIAL, :CFOP) has them set first and is then passed back
// as q.SQL(), so their values have to outlast the Close and SetSQL done here.
void TGeracaoSEF::Abrir(db::TQuery& q, const std::string& sql) const {
  q.Close();
  q.SetSQL(sql);
  ParametrosPeriodo(q, opcoes_.Empresa, opcoes_.DtIni, opcoes_.DtFim);
  // :F1 is the last day and :F2 the day after it, for a statement about the end of the period.
  // FindParam gives null when the statement does not name them, hence the tests.
  if (auto* p = q.Params().FindParam("F1")) p->SetAsDate(opcoes_.DtFim.DateOnly());
  if (auto* p = q.Params().FindParam("F2")) p->SetAsDate(opcoes_.DtFim.DateOnly() + 1.0);
  q.Open();
}

// Returns the path and name of the written file. A failure while the blocks are built or written
// reaches the caller as a stop that names the position held in posicao_; a refused period is
// raised before `sef` is touched.
std::string TGeracaoSEF::Gerar(TFiscSEF2& sef) {
  // The inventory is the end date's.
  ConferePeriodoSEF(opcoes_.DtIni, opcoes_.DtFim, rtl::TDateTime::Today());
  sef_ = &sef;
  // A new set for each run, so that block 0 does not register what an earlier run referenced.
  refs_ = std::make_unique<Referencias>();
  // Lives until Gerar is left, by return or by exception, and its destructor then gives the
  // connection its own setting back.
  const TCacheDaGeracao cache(conexao_);
  try {
    Executar();
  } catch (const std::exception& e) {
    // The writer is closed before the error goes on, because Interrompe does not return. The way
    // out without an error calls FinalizaGeracao further down.
    sef.FinalizaGeracao();
    posicao_.Interrompe(e);
  }
  const std::string arquivo = sef.Path() + sef.Arquivo();
  sef.FinalizaGeracao();
  return arquivo;
}

void TGeracaoSEF::Executar() {
  TFiscSEF2& sef = *sef_;
  Linha("Início da Geração do Arquivo...");
  // Read before the folder is created and the writer started: an unknown company stops the run
  // here, and blocks C, E, F and 0 take the tax regime, CNPJ and address from this row.
  LerEmpresa();
  CriarPastaFiscal(opcoes_.Pasta);
  sef.SetPath(opcoes_.Pasta);
  // The company name is passed empty, so March 2024 gives "SEF_01032024_31032024.txt". Two
  // companies generated for the same period into the same folder therefore get the same file name.
  sef.SetArquivo(NomeArquivoFiscal("SEF", "", opcoes_.DtIni, opcoes_.DtFim));
  sef.SetDT_INI(opcoes_.DtIni);
  sef.SetDT_FIN(opcoes_.DtFim);
  sef.SetDelimitador("|");
  sef.SetCurMascara("#0.00");
  sef.IniciaGeracao();
  Linha("Gerando Arquivo em " + sef.Path() + sef.Arquivo());
  // The blocks are filled first, so that block 0 registers what they reference.
  const bool edoc = opcoes_.Conteudo == TSEFIIConteudArquivo::caExtratodocfiscais;
  // The extract of fiscal documents carries block C in place of block E, so BlocoE is skipped
  // there even when its option is on. Blocks F and H follow their own options in both cases, and
  // the same conditions have to guard the writes below, or a block would be filled without being
  // written.
  if (edoc) BlocoC();
  if (opcoes_.BlocoE && !edoc) BlocoE();
  if (opcoes_.BlocoF) BlocoF();
  if (opcoes_.BlocoH) BlocoH();
  // Has to come after the other blocks have filled refs_, and before WriteBloco_0, which opens the
  // file.
  Bloco0();
  sef.WriteBloco_0();
  if (edoc) sef.WriteBloco_C(true);
  if (opcoes_.BlocoE && !edoc) sef.WriteBloco_E();
  if (opcoes_.BlocoF) sef.WriteBloco_F();
  if (opcoes_.BlocoH) sef.WriteBloco_H();
  Linha("Iniciando Bloco 9...");
  sef.WriteBloco_9();
  Linha("Arquivo Gerado...");
}

// Keeps the company's row as text by column name. Later reads use empresa_["..."], which gives an
// empty text for a column the table lacks instead of failing, so a misspelt name shows up as an
// empty field in the file.
void TGeracaoSEF::LerEmpresa() {
  db::TQuery q(conexao_, "sqltemp");
  Abrir(q, "SELECT * FROM CONTRIBUINTE WHERE ID = :E");
  // Emptied before the check, so that a company not found does not leave the previous one's data
  // behind.
  empresa_.clear();
  if (q.IsEmpty()) throw std::runtime_error("Empresa " + std::to_string(opcoes_.Empresa) + " não cadastrada.");
  for (int i = 0; i < q.FieldCount(); ++i) empresa_[q.Fields(i).FieldName()] = q.Fields(i).AsString();
}

// ------------------------------------------------------------------ block C

template <class Registro>
bool TGeracaoSEF::CabecalhoNota(Registro& d, const db::TQuery& n) {
  // Fills the fields that C020 and E020 share; the template serves both record types. CTIPONFE 1
  // is the company's own outgoing note, and anything else is filed as an entry issued by a third
  // party. The result tells the caller whether to go on with amounts and items.
  const bool saida = Aparado(n, "CTIPONFE") == "1";
  d.IND_OPER = saida ? TIndiceOperacao::SefioSaida : TIndiceOperacao::SefioEntrada;
  d.IND_EMIT = saida ? TIndiceEmissao::SefiePropria : TIndiceEmissao::SefieTerceiros;
  d.COD_MOD = TSEFIIDocFiscalReferenciado::SrefNFe;
  d.SER = Aparado(n, "NSERIE");
  d.NUM_DOC = Inteiro(n, "NUMERONF");
  d.CHV_NFE = SomenteNumeros(Texto(n, "CCHAVENFE"));
  const bool cancelada = !Aparado(n, "CPROTCANCELAMENTO").empty();
  // Cancellation is looked at first, so a note that is both cancelled and denied is filed as
  // cancelled. Denial counts for the company's own notes alone.
  if (cancelada || (saida && Denegada(n))) {
    // Identification only, as the layout files a cancelled or denied document.
    d.COD_SIT = cancelada ? TCodigoSituacao::SefcsOperacancelada : TCodigoSituacao::SefcsAutorizadenegada;
    // The participant is left unset and unregistered too, so a customer seen only on cancelled or
    // denied notes gets no 0150 from them.
    return false;
  }
  d.COD_SIT = TCodigoSituacao::SefcsEmissaonormal;
  d.COD_PART = Texto(n, "FK_CLIENTE");
  // Block 0 writes the participant's code as the decimal text of this id, and COD_PART above has
  // to read the same for the two records to match.
  if (!d.COD_PART.empty()) refs_->participantes.insert(Inteiro(n, "FK_CLIENTE"));
  d.DT_EMIS = Data(n, "DDATAEMIT").DateOnly();
  d.DT_DOC = Data(n, "DDATAENTSAIDA").DateOnly();
  d.IND_PGTO = PagamentoSef(Inteiro(n, "NINDFORMAPAGAMENTO"));
  return true;
}

// Files each voided number of the period as an outgoing document of the company with
// identification alone. `novo` adds a record to the caller's block and returns it, which lets
// blocks C and E share this code and lets E set a field of its own first.
template <class Registro, class Novo>
void TGeracaoSEF::NumerosInutilizados(Novo novo) {
  // The qualifier is needed: inside the class, the plain name would find this member function and
  // not the function of the namespace.
  for (const TNumeroInutilizado& n : screens::NumerosInutilizados(conexao_, opcoes_.DtIni, opcoes_.DtFim)) {
    Registro& d = *novo();
    d.IND_OPER = TIndiceOperacao::SefioSaida;
    d.IND_EMIT = TIndiceEmissao::SefiePropria;
    d.COD_MOD = n.modelo == "65" ? TSEFIIDocFiscalReferenciado::SrefNFCe : TSEFIIDocFiscalReferenciado::SrefNFe;
    d.COD_SIT = TCodigoSituacao::SefcsNumerainutilizada;
    d.SER = n.serie;
    d.NUM_DOC = static_cast<int>(n.numero);
  }
}

// One C020 per note with a C300 for each of its items, then the voided numbers. Amounts come from
// the totals stored with the note, except the ICMS of a Simples Nacional company's own notes,
// which is added up from the items.
void TGeracaoSEF::BlocoC() {
  Linha("Iniciando Bloco C...");
  auto& c = sef_->Bloco_C;
  c.RegistroC001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
  db::TQuery n(conexao_, "sqltemp");
  Abrir(n, std::string("SELECT N.* FROM TNOTA N WHERE ") + kNotasArquivadas + " ORDER BY N.DDATAEMIT, N.HANDLE");
  db::TQuery itens(conexao_, "sqlTemp2");
  for (n.First(); !n.Eof(); n.Next()) {
    // Set before the record is filled, so that a field that cannot be read is reported with the
    // number and series of its note.
    posicao_.Documento("C020", "NF-e " + Aparado(n, "NUMERONF") + " série " + Aparado(n, "NSERIE"));
    auto* d = c.RegistroC020New();
    // The record stays in the block with its identification; amounts and items are skipped.
    if (!CabecalhoNota(*d, n)) continue;
    d->VL_DOC = Dinheiro(n, "NTVNF");
    d->VL_DESC = Dinheiro(n, "NTVDESC");
    d->VL_MERC = Dinheiro(n, "NTVPROD_SERV");
    d->VL_FRT = Dinheiro(n, "NTVFRETE");
    d->VL_SEG = Dinheiro(n, "NTVSEGURO");
    d->VL_OUT_DA = Dinheiro(n, "NTVOUTRO");
    d->VL_BC_ICMS = Dinheiro(n, "NTVBCICMS");
    d->VL_ICMS = Dinheiro(n, "NTVICMS");
    d->VL_BC_ST = Dinheiro(n, "NTVBCICMSST");
    d->VL_ICMS_ST = Dinheiro(n, "NTICMSST");
    d->VL_IPI = Dinheiro(n, "NTVIPI");
    ConfereNaoNegativos({{"VL_DOC", d->VL_DOC.ToDouble()}, {"VL_DESC", d->VL_DESC.ToDouble()},
                         {"VL_MERC", d->VL_MERC.ToDouble()}, {"VL_FRT", d->VL_FRT.ToDouble()},
                         {"VL_SEG", d->VL_SEG.ToDouble()}, {"VL_OUT_DA", d->VL_OUT_DA.ToDouble()},
                         {"VL_BC_ICMS", d->VL_BC_ICMS.ToDouble()}, {"VL_ICMS", d->VL_ICMS.ToDouble()},
                         {"VL_BC_ST", d->VL_BC_ST.ToDouble()}, {"VL_ICMS_ST", d->VL_ICMS_ST.ToDouble()},
                         {"VL_IPI", d->VL_IPI.ToDouble()}});
    // One C300 per item of the note.
    itens.SetSQL("SELECT I.*, P.NCM FROM TNOTAITEM I LEFT JOIN PRODUTOS P ON P.ID = I.FK_PRODUTO "
                 "WHERE I.ID_CONTRIBUINTE = :E AND I.TNOTA = :H ORDER BY I.NORDEMITEM");
    // Set before Abrir, which is handed the same text and adds the company.
    itens.ParamByName("H").SetAsInteger(Inteiro(n, "HANDLE"));
    Abrir(itens, itens.SQL());
    // A Simples Nacional company's own note shows the ICMS of its items of
    // CSOSN 900 only: the document's base and ICMS are what its items carry.
    const std::string regime = RegimeDaNota(n, empresa_["REGIME"]);
    // The regime is the one the note was issued under, not simply the company's current one, so
    // old notes keep their treatment after a change of regime.
    const bool simples = Aparado(n, "CTIPONFE") == "1" && regime == "1";
    Currency baseNota, icmsNota;
    for (itens.First(); !itens.Eof(); itens.Next()) {
      posicao_.Registro("C300 (item " + Aparado(itens, "NORDEMITEM") + ")");
      const bool semIcms = simples && SemIcmsProprioNoSimples(regime, itens);
      auto* i = c.RegistroC300New();
      i->NUM_ITEM = Inteiro(itens, "NORDEMITEM");
      i->COD_ITEM = Texto(itens, "FK_PRODUTO");
      refs_->itens.insert(Inteiro(itens, "FK_PRODUTO"));
      i->UNID = Aparado(itens, "CUNIDADECOMERCIAL");
      i->VL_UNIT = Currency::FromDouble(Numero(itens, "NVLRUNITCOMERCIALIZACAO"));
      i->QTD = Numero(itens, "NQTDECOMERCIALIZADA");
      i->VL_DESC_I = Dinheiro(itens, "NDESC_VALOR");
      i->VL_ITEM = Dinheiro(itens, "NVLRBRUTOPRODUTO");
      i->COD_NCM = SomenteNumeros(Texto(itens, "NCM"));
      i->CST = CstIcms(Texto(itens, "CICMS_ORIG"), Texto(itens, "CICMS_CST"));
      i->CFOP = NumeroInteiro(Texto(itens, "CCFOP"));
      // Base, rate and amount are cleared together, so that the item does not show a rate without
      // a base and the sums below match the items as filed.
      i->VL_BC_ICMS_I = semIcms ? Currency() : Dinheiro(itens, "NICMS_VBC");
      i->ALIQ_ICMS = semIcms ? 0.0 : Numero(itens, "NICMS_PICMS");
      i->VL_ICMS_I = semIcms ? Currency() : Dinheiro(itens, "NICMS_VLRICMS");
      baseNota += i->VL_BC_ICMS_I, icmsNota += i->VL_ICMS_I;
      const TStDoItem st = StCobrado(itens);
      i->VL_BC_ST_I = st.base;
      // The rate follows the tax: when StCobrado finds no ST charged, as under CST 60, the stored
      // rate is left out as well.
      i->ALIQ_ST = st.icms.Scaled() == 0 ? 0.0 : Numero(itens, "NICMS_PICMSST");
      i->VL_ICMS_ST_I = st.icms;
      i->VL_BC_IPI = Dinheiro(itens, "NIPITRIB_VLRBC");
      i->ALIQ_IPI = Numero(itens, "NIPITRIB_PIPI");
      i->VL_IPI_I = Dinheiro(itens, "NIPITRIB_VIPI");
      // Runs while posicao_ names this C300, so a negative amount is reported with the item's
      // number and its note.
      ConfereNaoNegativos({{"QTD", i->QTD}, {"VL_UNIT", i->VL_UNIT.ToDouble()}, {"VL_DESC_I", i->VL_DESC_I.ToDouble()},
                           {"VL_ITEM", i->VL_ITEM.ToDouble()}, {"VL_BC_ICMS_I", i->VL_BC_ICMS_I.ToDouble()},
                           {"VL_ICMS_I", i->VL_ICMS_I.ToDouble()}, {"VL_BC_ST_I", i->VL_BC_ST_I.ToDouble()},
                           {"VL_ICMS_ST_I", i->VL_ICMS_ST_I.ToDouble()}, {"VL_BC_IPI", i->VL_BC_IPI.ToDouble()},
                           {"VL_IPI_I", i->VL_IPI_I.ToDouble()}});
      // The document's nature is the CFOP of its first item that has one: with items of 5102 and
      // 5405, the note is filed under 5102.
      if (d->COD_NAT.empty()) d->COD_NAT = Aparado(itens, "CCFOP");
    }
    // Replaces the totals stored with the note. An item of CSOSN 102 and one of CSOSN 900 with
    // base 50,00 and ICMS 9,00 give a document of base 50,00 and ICMS 9,00.
    if (simples) d->VL_BC_ICMS = baseNota, d->VL_ICMS = icmsNota;
    if (!d->COD_NAT.empty()) refs_->naturezas.insert(d->COD_NAT);
  }
  NumerosInutilizados<TRegistroSEFC020>([&c] { return c.RegistroC020New(); });
  // Without this, a failure in a later block would be blamed on the last note.
  posicao_.Limpa();
  Linha("Finalizado Bloco C...");
}

// ------------------------------------------------------------------ block E

void TGeracaoSEF::BlocoE() {
  // Every document becomes an E020 whose E025 shares are split by CFOP and rate: first the notes,
  // then the consumer invoices, the voided numbers and, through ReducoesZ, the fiscal printers.
  // `lancar` is the common end of notes and invoices.
  Linha("Iniciando Bloco E...");
  auto& e = sef_->Bloco_E;
  e.RegistroE001New()->IND_DAD = TSEFIIIndConteudoDocumento::idDocEntrSaiAjuste;
  // The document and its shares per CFOP and rate, as E020 and its E025.
  const auto lancar = [this, &e](TRegistroSEFE020& d, const std::vector<Parcela>& parcelas) {
    // The document's own amounts are checked while the position still says E020; the shares are
    // checked under E025.
    ConfereNaoNegativos({{"VL_CONT", d.VL_CONT}, {"VL_ICMS_ST", d.VL_ICMS_ST}, {"VL_IPI", d.VL_IPI}});
    posicao_.Registro("E025");
    for (const auto& p : parcelas) {
      ConfereNaoNegativos({{"VL_CONT_P", p.operacao.ToDouble()}, {"VL_BC_ICMS_P", p.base.ToDouble()},
                           {"VL_ICMS_P", p.icms.ToDouble()}});
      auto* x = e.RegistroE025New();
      x->VL_CONT_P = p.operacao.ToDouble();
      x->CFOP = p.cfop;
      x->VL_BC_ICMS_P = p.base.ToDouble();
      x->ALIQ_ICMS = p.aliquota.ToDouble();
      x->VL_ICMS_P = p.icms.ToDouble();
      // The document's base and ICMS are built here from its shares, so callers leave them at
      // zero. Shares of 1102 at 18% (base 100,00, ICMS 18,00) and of 1403 at 0% give base 100,00,
      // ICMS 18,00, nature 1102 and operation EA10.
      d.VL_BC_ICMS += x->VL_BC_ICMS_P;
      d.VL_ICMS += x->VL_ICMS_P;
      if (d.COD_NAT.empty()) d.COD_NAT = p.cfop;
    }
    d.COP = Cop(d.COD_NAT);
    if (!d.COD_NAT.empty()) refs_->naturezas.insert(d.COD_NAT);
  };

  db::TQuery n(conexao_, "sqltemp");
  Abrir(n, std::string("SELECT N.* FROM TNOTA N WHERE ") + kNotasArquivadas + " ORDER BY N.DDATAEMIT, N.HANDLE");
  db::TQuery itens(conexao_, "sqlTemp2");
  for (n.First(); !n.Eof(); n.Next()) {
    posicao_.Documento("E020", "NF-e " + Aparado(n, "NUMERONF") + " série " + Aparado(n, "NSERIE"));
    auto* d = e.RegistroE020New();
    // Set before the header is read, so that cancelled and denied notes carry it as well.
    d->NUM_LCTO = "0";
    if (!CabecalhoNota(*d, n)) continue;
    d->VL_CONT = Dinheiro(n, "NTVNF").ToDouble();
    d->VL_ICMS_ST = Dinheiro(n, "NTICMSST").ToDouble();
    d->VL_IPI = Dinheiro(n, "NTVIPI").ToDouble();
    itens.SetSQL("SELECT * FROM TNOTAITEM WHERE ID_CONTRIBUINTE = :E AND TNOTA = :H ORDER BY NORDEMITEM");
    itens.ParamByName("H").SetAsInteger(Inteiro(n, "HANDLE"));
    Abrir(itens, itens.SQL());
    std::vector<Parcela> parcelas;
    const bool saida = Aparado(n, "CTIPONFE") == "1";
    const std::string regime = RegimeDaNota(n, empresa_["REGIME"]);
    for (itens.First(); !itens.Eof(); itens.Next()) {
      const bool semIcms = saida && SemIcmsProprioNoSimples(regime, itens);
      const Currency base = semIcms ? Currency() : Dinheiro(itens, "NICMS_VBC");
      const Currency icms = semIcms ? Currency() : Dinheiro(itens, "NICMS_VLRICMS");
      const Currency ipi = Dinheiro(itens, "NIPITRIB_VIPI"), icmsSt = StCobrado(itens).icms;
      // The rate that splits the shares is worked out from the item's amounts, not read from its
      // stored rate: ICMS 6,00 on a base of 33,33 gives 18,00. Without a base it is 0, so untaxed
      // items of a CFOP fall together.
      auto& p = ParcelaDe(parcelas, Aparado(itens, "CCFOP"), Taxa(icms, base));
      // The item's part of the document's total: gross value less discount, plus freight,
      // insurance, other expenses, ST and IPI. For example 100,00 - 5,00 + 3,00 + 0,00 + 2,00 +
      // 10,00 + 4,00 gives 114,00.
      p.operacao += Dinheiro(itens, "NVLRBRUTOPRODUTO") - Dinheiro(itens, "NDESC_VALOR") + Dinheiro(itens, "NVFRETE") +
                    Dinheiro(itens, "NVSEG") + Dinheiro(itens, "NVOUTRAS") + icmsSt + ipi;
      p.base += base, p.icms += icms, p.icmsSt += icmsSt, p.ipi += ipi;
    }
    lancar(*d, parcelas);
  }

  // Consumer invoices: one row per coupon and item tax group, cancelled items left out.
  Abrir(n, "SELECT C.COO, C.SERIAL, C.SERIENFCE, C.NUMERONFCE, C.CHAVENFCE, C.DATA_MOVIMENTO, "
           "C.PROTOCOLONFCECANCEL, P.ICMS_ORIG, P.ICMS_CST, P.CODIGOCFOP, COALESCE(I.ALIQ, P.ICMS_ALIQ) AS ALIQ, "
           "SUM(I.VALOR_LIQ) AS TOTAL FROM CF_CUPOM C LEFT JOIN CF_CUPOM_ITEM I ON I.COO = C.COO AND "
           "I.SERIAL = C.SERIAL AND COALESCE(I.CANCELADO, 'N') <> 'S' LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO "
           "WHERE C.ID_CONTRIBUINTE = :E AND C.DATA_MOVIMENTO >= :D1 AND C.DATA_MOVIMENTO < :D2 AND "
           "C.ECF_TIPO = 'NFC-E' AND COALESCE(C.PROTOCOLONFCE, '') <> '' GROUP BY C.COO, C.SERIAL, C.SERIENFCE, "
           "C.NUMERONFCE, C.CHAVENFCE, C.DATA_MOVIMENTO, C.PROTOCOLONFCECANCEL, P.ICMS_ORIG, P.ICMS_CST, "
           "P.CODIGOCFOP, COALESCE(I.ALIQ, P.ICMS_ALIQ) ORDER BY C.DATA_MOVIMENTO, C.SERIAL, C.COO, P.CODIGOCFOP");
  n.First();
  // Each turn takes one coupon, and the inner loop moves the cursor past all its rows. This needs
  // the statement's order by date, printer and COO, which keeps a coupon's rows together. The LEFT
  // JOIN gives a coupon without counted items one row of null TOTAL, so it still gets its E020.
  while (!n.Eof()) {
    // Copies of the key, because the cursor moves on while the coupon's rows are compared with
    // them.
    const std::string coo = Texto(n, "COO"), serial = Texto(n, "SERIAL");
    posicao_.Documento("E020", "NFC-e " + Aparado(n, "NUMERONFCE") + " série " + Aparado(n, "SERIENFCE") + " (cupom " +
                                   coo + ")");
    auto* d = e.RegistroE020New();
    d->IND_OPER = TIndiceOperacao::SefioSaida;
    d->IND_EMIT = TIndiceEmissao::SefiePropria;
    d->COD_MOD = TSEFIIDocFiscalReferenciado::SrefNFCe;
    d->CUPOM = coo;
    d->SER = Aparado(n, "SERIENFCE");
    d->NUM_DOC = Inteiro(n, "NUMERONFCE");
    d->CHV_NFE = ChaveNfce(Texto(n, "CHAVENFCE"));
    d->NUM_LCTO = "0";
    const bool cancelada = !Aparado(n, "PROTOCOLONFCECANCEL").empty();
    d->COD_SIT = cancelada ? TCodigoSituacao::SefcsOperacancelada : TCodigoSituacao::SefcsEmissaonormal;
    // Read now: after the inner loop the cursor stands on the next coupon or at the end.
    const rtl::TDateTime dia = Data(n, "DATA_MOVIMENTO").DateOnly();
    std::vector<Parcela> parcelas;
    for (; !n.Eof() && Texto(n, "COO") == coo && Texto(n, "SERIAL") == serial; n.Next()) {
      // A cancelled coupon's rows are skipped but still passed over; leaving the loop early would
      // take its next row for a new coupon.
      if (cancelada || n.FieldByName("TOTAL").IsNull()) continue;
      const std::string cst = CstIcms(Texto(n, "ICMS_ORIG"), Texto(n, "ICMS_CST"));
      const std::string_view codigo = Tributacao(cst);
      // A code without ICMS of its own is grouped at rate 0 whatever rate the item or product
      // holds, so it does not open a share of its own at that rate.
      const Currency aliquota =
          SemAliquota(codigo) ? Currency() : Currency::FromDouble(rtl::RoundTo(Numero(n, "ALIQ"), 2));
      const Currency valor = Dinheiro(n, "TOTAL");
      auto& p = ParcelaDe(parcelas, Aparado(n, "CODIGOCFOP"), aliquota);
      p.operacao += valor;
      // The value always enters the operation; it enters the base only when the sale bears ICMS. A
      // single-phase fuel keeps its rate in the share's key but adds no base.
      if (!Monofasico(codigo) && aliquota.Scaled() != 0) p.base += valor;
      d->VL_CONT += valor.ToDouble();
    }
    if (cancelada) continue;
    d->DT_DOC = dia;
    d->IND_PGTO = TIndicePagamento::SefipAVista;
    // Worked out once on the summed base rather than row by row. Two rows of 10,03 at 18% would
    // round to 1,81 each, 3,62 together, while the base of 20,06 gives 3,61, which agrees with the
    // base and rate filed.
    for (auto& p : parcelas) p.icms = Percentual(p.base, p.aliquota);
    lancar(*d, parcelas);
  }
  NumerosInutilizados<TRegistroSEFE020>([&e] {
    auto* d = e.RegistroE020New();
    d->NUM_LCTO = "0";
    return d;
  });
  posicao_.Limpa();
  ReducoesZ();
  Linha("Finalizado Bloco E...");
}

void TGeracaoSEF::ReducoesZ() {
  // The reductions of the company's fiscal printers, their sales per CFOP
  // and rate from the day's coupons of that printer.
  db::TQuery r(conexao_, "sqltemp3");
  // The reductions are tied to the company through the printer: one counts when the company has
  // any coupon of the same serial number, whatever its date.
  Abrir(r, "SELECT R.* FROM CF_RZ R WHERE R.DATA_MOVIMENTO >= :D1 AND R.DATA_MOVIMENTO < :D2 AND EXISTS (SELECT 1 "
           "FROM CF_CUPOM C WHERE C.SERIAL = R.SERIAL AND C.ID_CONTRIBUINTE = :E) ORDER BY R.DATA_MOVIMENTO, "
           "R.SERIAL");
  db::TQuery v(conexao_, "sqlTemp4");
  auto& e = sef_->Bloco_E;
  for (r.First(); !r.Eof(); r.Next()) {
    auto* z = e.RegistroE060New();
    z->COD_MOD = TSEFIIDocFiscalReferenciado::SrefCCF;
    z->ECF_CX = 1;
    z->ECF_FAB = Aparado(r, "SERIAL");
    z->CRO = NumeroInteiro(Texto(r, "CRO"));
    z->CRZ = Inteiro(r, "CRZ");
    z->DT_DOC = Data(r, "DATA_MOVIMENTO").DateOnly();
    z->NUM_DOC_INI = Inteiro(r, "COO_INICIAL");
    z->NUM_DOC_FIN = Inteiro(r, "COO_FINAL");
    z->GT_INI = Numero(r, "GT_INICIAL");
    z->GT_FIN = Numero(r, "GT_FINAL");
    z->VL_BRT = Numero(r, "VENDABRUTA");
    z->VL_LIQ = z->VL_BRT - z->VL_CANC_ICMS - z->VL_DESC_ICMS - z->VL_OP_ISS + z->VL_ACMO_ICMS;
    v.SetSQL("SELECT P.ICMS_ORIG, P.ICMS_CST, P.CODIGOCFOP, COALESCE(I.ALIQ, P.ICMS_ALIQ) AS ALIQ, "
             "SUM(I.VALOR_LIQ) AS TOTAL FROM CF_CUPOM C JOIN CF_CUPOM_ITEM I ON I.COO = C.COO AND I.SERIAL = "
             "C.SERIAL AND COALESCE(I.CANCELADO, 'N') <> 'S' LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO WHERE "
             "C.ID_CONTRIBUINTE = :E AND C.SERIAL = :SERIAL AND C.DATA_MOVIMENTO >= :DIA1 AND C.DATA_MOVIMENTO < "
             ":DIA2 AND COALESCE(C.CANCELADO, 'N') <> 'S' GROUP BY P.ICMS_ORIG, P.ICMS_CST, P.CODIGOCFOP, "
             "COALESCE(I.ALIQ, P.ICMS_ALIQ) ORDER BY P.CODIGOCFOP");
    v.ParamByName("SERIAL").SetAsString(z->ECF_FAB);
    v.ParamByName("DIA1").SetAsDate(z->DT_DOC);
    // The day after, excluded by the statement, so that coupons stored with a time of day still
    // belong to the reduction's date.
    v.ParamByName("DIA2").SetAsDate(z->DT_DOC + 1.0);
    Abrir(v, v.SQL());
    std::vector<Parcela> parcelas;
    for (v.First(); !v.Eof(); v.Next()) {
      const std::string cst = CstIcms(Texto(v, "ICMS_ORIG"), Texto(v, "ICMS_CST"));
      const std::string_view codigo = Tributacao(cst);
      const Currency aliquota =
          SemAliquota(codigo) ? Currency() : Currency::FromDouble(rtl::RoundTo(Numero(v, "ALIQ"), 2));
      auto& p = ParcelaDe(parcelas, Aparado(v, "CODIGOCFOP"), aliquota);
      // Only the taxed base is gathered here; exempt, substituted and single-phase sales leave
      // their share at zero.
      if (!Monofasico(codigo) && aliquota.Scaled() != 0) p.base += Dinheiro(v, "TOTAL");
    }
    for (auto& p : parcelas) {
      // Shares without a base get no E065, so the reduction's base and ICMS below are the sums of
      // the lines filed.
      if (p.base.Scaled() == 0) continue;
      p.icms = Percentual(p.base, p.aliquota);
      auto* x = e.RegistroE065New();
      x->CFOP = p.cfop;
      x->VL_BC_ICMS_P = p.base.ToDouble();
      x->ALIQ_ICMS = p.aliquota.ToDouble();
      x->VL_ICMS_P = p.icms.ToDouble();
      z->VL_BC_ICMS += x->VL_BC_ICMS_P;
      z->VL_ICMS += x->VL_ICMS_P;
    }
  }
}

// ------------------------------------------------------------------ block F

void TGeracaoSEF::BlocoF() {
  // Files the pumps, then for each product its fuel book days: an F215 per page, an F220 per tank
  // with the deliveries it received, and an F230 per nozzle. Tank lines, readings and deliveries
  // are fetched once for the period and looked up by page, day and tank, which spares three
  // statements per page.
  Linha("Iniciando Bloco F...");
  auto& f = sef_->Bloco_F;
  f.RegistroF001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
  auto* livro = f.RegistroF200New();
  livro->IND_LMC = 0;
  livro->DT_INI = opcoes_.DtIni.DateOnly();
  livro->DT_FIN = opcoes_.DtFim.DateOnly();
  db::TQuery q(conexao_, "sqltemp");
  Abrir(q, std::string("SELECT * FROM BOMBAS WHERE ") + kDaEmpresa + " ORDER BY NRBOMBA");
  for (q.First(); !q.Eof(); q.Next()) {
    auto* b = f.RegistroF205New();
    b->BOMBA = Texto(q, "NRBOMBA");
    b->EQP_FAB = Texto(q, "SERIE");
    b->EQP_CNPJ = Texto(q, "FABRICANTE");
    b->EQP_MOD = Texto(q, "MODELO");
    b->IND_BOMB = NumeroInteiro(Texto(q, "TIPO_MEDICAO"));
  }

  // The tank lines and nozzle readings of every page, and the notes that
  // delivered into a tank, fetched once.
  struct Tanque {
    std::string numero;
    // `perdas` carries a sign: negative is a loss, positive a gain.
    double abertura, entradas, saidas, perdas, fechamento;
  };
  std::map<int, std::vector<Tanque>> tanquesPagina;
  Abrir(q, SqlTanquesLmc());
  for (q.First(); !q.Eof(); q.Next())
    tanquesPagina[Inteiro(q, "CODIGO_LMC")].push_back({Texto(q, "NRTANQUE"), Numero(q, "ABERTURA"),
                                                       Numero(q, "ENTRADAS"), Numero(q, "SAIDAS"),
                                                       Numero(q, "PERDAS"), Numero(q, "FECHAMENTO")});
  struct Leitura {
    std::string bomba, bico;
    double abertura, fechamento, afericoes;
  };
  // Keyed by page and tank number. The number goes through Numeracao both here and at the lookup;
  // dropping it on one side would lose readings whose tables store the number differently.
  std::map<std::pair<int, std::string>, std::vector<Leitura>> leituras;
  std::map<int, double> precos;
  Abrir(q, std::string("SELECT V.*, B.NRBOMBA FROM LMC_VENDA V JOIN LMC L ON L.CODIGO_LMC = V.CODIGO_LMC AND "
                       "L.ID_CONTRIBUINTE = V.ID_CONTRIBUINTE LEFT JOIN BICOS B ON CAST(B.NRBICO AS VARCHAR(3)) = "
                       "V.NRBICO AND (B.ID_CONTRIBUINTE = L.ID_CONTRIBUINTE OR B.ID_CONTRIBUINTE IS NULL) WHERE ") +
               kLmcPeriodo + " ORDER BY V.CODIGO_LMC, V.NRTANQUE, V.NRBICO");
  std::map<int, int> precosContados;
  for (q.First(); !q.Eof(); q.Next()) {
    const int pagina = Inteiro(q, "CODIGO_LMC");
    leituras[{pagina, Numeracao(Texto(q, "NRTANQUE"))}].push_back(
        {Aparado(q, "NRBOMBA"), Aparado(q, "NRBICO"), Numero(q, "ABERTURA"), Numero(q, "FECHAMENTO"),
         Numero(q, "AFERICOES")});
    // Sum and count of the prices of the page's readings, from which F215 takes its average.
    precos[pagina] += Numero(q, "PRECO");
    ++precosContados[pagina];
  }
  // One delivery of a note into one tank. A note that filled two tanks appears twice, each time
  // with the whole note's value and taxes but with that tank's volume.
  struct Entrega {
    rtl::TDateTime dia;
    std::string tanque;
    TSEFIIDocFiscalReferenciado modelo;
    std::string emitente, cnpj, ie, serie;
    int numero;
    rtl::TDateTime emissao;
    double valor, icms, icmsSt, volume;
  };
  std::vector<Entrega> entregas;
  Abrir(q, "SELECT N.*, T.NRTANQUE, T.QTD, F.CPF_CNPJ, F.IE FROM TNOTA N JOIN TNOTATANQUE T ON T.TNOTA = N.HANDLE "
           "LEFT JOIN CLIENTES F ON F.ID = N.FK_CLIENTE WHERE N.ID_CONTRIBUINTE = :E AND N.CTIPONFE = '2' AND "
           "N.DDATAENTSAIDA >= :D1 AND N.DDATAENTSAIDA < :D2 AND COALESCE(N.CPROTCANCELAMENTO, '') = '' "
           "ORDER BY N.DDATAENTSAIDA, N.HANDLE");
  // Digits alone, to compare with the supplier's document whatever punctuation either was stored
  // with.
  const std::string cnpjEmpresa = SomenteNumeros(empresa_["CNPJ"]);
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string modelo = Aparado(q, "CMODELONF");
    const std::string cnpj = SomenteNumeros(Texto(q, "CPF_CNPJ"));
    const auto codigo = modelo == "01"   ? TSEFIIDocFiscalReferenciado::SrefNF
                        : modelo == "02" ? TSEFIIDocFiscalReferenciado::SrefNFVCCVC
                                         : TSEFIIDocFiscalReferenciado::SrefNFe;
    // The values follow the order of Entrega's fields, and several neighbours share a type, so a
    // swap would compile unnoticed. The issuer is "0" when the supplier's CNPJ is the company's
    // own and "1" otherwise.
    entregas.push_back({Data(q, "DDATAENTSAIDA").DateOnly(), Numeracao(Texto(q, "NRTANQUE")), codigo, cnpj == cnpjEmpresa ? "0" : "1", cnpj,
                        Limpo(Aparado(q, "IE")), Aparado(q, "NSERIE"), Inteiro(q, "NUMERONF"),
                        Data(q, "DDATAEMIT").DateOnly(), Numero(q, "NTVNF"), Numero(q, "NTVICMS"),
                        Numero(q, "NTICMSST"), Numero(q, "QTD")});
  }

  db::TQuery produtos(conexao_, "sqlTemp2");
  Abrir(produtos, "SELECT ID, DESCRICAO FROM PRODUTOS WHERE TIPO = '2' ORDER BY ID");
  db::TQuery lmc(conexao_, "sqltemp3");
  for (produtos.First(); !produtos.Eof(); produtos.Next()) {
    auto* p = f.RegistroF210New();
    p->COD_ITEM = Texto(produtos, "ID");
    p->COD_INF_OBS = Aparado(produtos, "DESCRICAO");
    // Registered before its pages are read, since the F210 is filed even when the product has none
    // in the period.
    refs_->itens.insert(Inteiro(produtos, "ID"));
    lmc.SetSQL(std::string("SELECT L.* FROM LMC L WHERE L.PRODUTO = :P AND ") + kLmcPeriodo +
               " ORDER BY L.DATA, L.CODIGO_LMC");
    lmc.ParamByName("P").SetAsInteger(Inteiro(produtos, "ID"));
    Abrir(lmc, lmc.SQL());
    for (lmc.First(); !lmc.Eof(); lmc.Next()) {
      const int pagina = Inteiro(lmc, "CODIGO_LMC");
      const double ganho = Numero(lmc, "PERDASGANHOS");
      const rtl::TDateTime dia = Data(lmc, "DATA").DateOnly();
      // The book's volumes as they stand; a negative one stops the run, as
      // in the EFD ICMS/IPI (QuantidadeDoLivro), the tanks' first.
      const std::string data = rtl::DateToStr(dia);
      const char* const correcao = "Corrija o LMC do dia e gere o arquivo de novo.";
      // Checked before the F215 is added, so that a negative volume is reported for its tank
      // rather than for the day's total. A page without tank lines simply gives an empty list.
      for (const auto& t : tanquesPagina[pagina])
        for (const auto& [campo, volume] : {std::pair{"VOL_INI", t.abertura}, std::pair{"VOL_ENTR", t.entradas},
                                            std::pair{"VOL_SAID", t.saidas}, std::pair{"VOL_FECH", t.fechamento}})
          QuantidadeDoLivro(volume, "F220 do LMC de " + data + ", tanque " + t.numero, campo, correcao);
      const std::string registro = "F215 do LMC de " + data + ", produto " + Texto(produtos, "ID");
      // Reads a column of the page and checks it in one step, naming the layout's field in the
      // message.
      const auto volume = [&](const char* coluna, const char* campo) {
        return QuantidadeDoLivro(Numero(lmc, coluna), registro, campo, correcao);
      };
      auto* d = f.RegistroF215New();
      d->IND_TOT = 0;
      d->DT_MOV = dia;
      d->ESTQ_INI = volume("ESTOQUEABERTURA", "ESTQ_INI");
      d->ENTRADAS = volume("TOTALRECEBIDO", "ENTRADAS");
      d->SAIDAS = volume("VENDASNODIA", "SAIDAS");
      d->ESTQ_FIN = volume("ESTOQUEESCRITURAL", "ESTQ_FIN");
      d->ESTQ_FECH = volume("ESTOQUEFECHAMENTO", "ESTQ_FECH");
      // The signed difference is split into two unsigned fields: -12,5 files a loss of 12,5 and a
      // gain of 0. The tanks below follow the same rule.
      d->PERDAS = ganho < 0 ? -ganho : 0;
      d->SOBRAS = ganho > 0 ? ganho : 0;
      // The plain average of the readings' prices, not weighted by volume: 5,79 and 5,89 give
      // 5,84. A page without readings has nothing to divide by and files 0.
      d->VL_UNIT = precosContados[pagina] ? rtl::RoundTo(precos[pagina] / precosContados[pagina], 3) : 0;
      d->VL_SAID = Numero(lmc, "VENDASVALOR");
      for (const auto& t : tanquesPagina[pagina]) {
        auto* k = f.RegistroF220New();
        k->TANQUE = NumeroTanqueBico(t.numero);
        k->VOL_INI = t.abertura;
        k->VOL_ENTR = t.entradas;
        k->VOL_SAID = t.saidas;
        k->VOL_FECH = t.fechamento;
        k->VOL_PRD = t.perdas < 0 ? -t.perdas : 0;
        k->VOL_SBR = t.perdas > 0 ? t.perdas : 0;
        for (const auto& x : entregas) {
          // Matched by entry day and tank number; both sides of the number go through Numeracao.
          if (x.dia != dia || x.tanque != Numeracao(t.numero)) continue;
          auto* r = f.RegistroF225New();
          r->IND_OPER = 0;
          r->IND_EMIT = x.emitente;
          r->CNPJ = x.cnpj;
          r->IE = x.ie;
          r->COD_MOD = x.modelo;
          r->SER = x.serie;
          r->NUM_DOC = x.numero;
          r->DT_DOC = x.emissao;
          r->VL_DOC = x.valor;
          r->VL_ICMS = x.icms;
          r->VL_ICMS_ST = x.icmsSt;
          r->VOL = x.volume;
        }
      }
      // A second pass over the tanks, so that the nozzles come after all the tanks and deliveries
      // of the day instead of between them.
      for (const auto& t : tanquesPagina[pagina]) {
        const auto lidas = leituras.find({pagina, Numeracao(t.numero)});
        // A tank may have no reading on the page; find, unlike [], does not add an empty entry for
        // it.
        if (lidas == leituras.end()) continue;
        for (const auto& l : lidas->second) {
          auto* b = f.RegistroF230New();
          b->BOMBA = l.bomba;
          b->BICO = NumeroTanqueBico(l.bico);
          b->ENC_FIN = l.fechamento;
          b->ENC_INI = l.abertura;
          b->VOL_AFER = l.afericoes;
        }
      }
    }
  }
  Linha("Finalizado Bloco F...");
}

// ------------------------------------------------------------------ block H

void TGeracaoSEF::BlocoH() {
  // Files one H030 per item in stock at the end date, then the totals by date, holder, kind of
  // item and NCM, all taken from the lines just written.
  Linha("Iniciando Bloco H...");
  auto& h = sef_->Bloco_H;
  h.RegistroH001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
  // The end date's stock from the day's snapshot, fuels and shop alike, as
  // the EFD ICMS/IPI inventory takes it (one line per item, whatever its
  // variants); only what is in stock, and a negative stock stops the run.
  // Without a snapshot, the inventory counted that day (FonteDoInventario).
  const TFonteInventario fonte = FonteDoInventario(conexao_, opcoes_.Empresa, opcoes_.DtFim);
  // A notice, not a failure: the run goes on with the stock that was found, or with none.
  if (!fonte.aviso.empty() && sef_->OnError()) sef_->OnError()(fonte.aviso);
  db::TQuery q(conexao_, "sqltemp");
  // The cost is the stock line's when it is above zero, otherwise the product's; a null cost takes
  // the second way too. The order by product is required, since LerItemInventario reads
  // neighbouring rows as one item.
  q.SetSQL("SELECT X.ID_PRODUTO AS ID, X.NCM, X.UNIDADE, CASE WHEN X.VALOR_CUSTO > 0 THEN X.VALOR_CUSTO ELSE "
           "X.CUSTO_PRODUTO END AS CUSTO, X.LOJA, X.DEPOSITO, X.COD_GRADE FROM (" +
           fonte.sql + ") X ORDER BY X.ID_PRODUTO, X.COD_GRADE");
  // Opened without Abrir because the inventory's day has to be bound between SetSQL and Open.
  ParametrosPeriodo(q, opcoes_.Empresa, opcoes_.DtIni, opcoes_.DtFim);
  ParametrosInventario(q.Params(), opcoes_.DtFim);
  q.Open();
  struct Item {
    int ncm;
    double valor;
  };
  std::vector<Item> escritos;
  const std::string dia = rtl::DateToStr(opcoes_.DtFim);
  q.First();
  while (!q.Eof()) {
    // NCM and unit are read first: LerItemInventario leaves the cursor on the next product, where
    // they would be the wrong item's.
    const int ncm = NumeroInteiro(Texto(q, "NCM"));
    const std::string unidade = Texto(q, "UNIDADE");
    const TItemInventario item = LerItemInventario(q, "ID", "LOJA", "DEPOSITO", "CUSTO");
    const double quantidade =
        QuantidadeDoLivro(item.quantidade, "H030 do inventário de " + dia + ", item " + std::to_string(item.produto),
                          "QTD", "Corrija o estoque do item nessa data e gere o arquivo de novo.");
    // Skipping is enough here, as LerItemInventario has already moved the cursor on.
    if (quantidade == 0) continue;
    auto* i = h.RegistroH030New();
    i->IND_POSSE = 0;
    i->COD_PART = kInformante;
    i->IND_ITEM = 0;
    i->COD_NCM = ncm;
    i->COD_ITEM = std::to_string(item.produto);
    i->UNID = unidade;
    i->VL_UNIT = item.valorUnitario;
    i->QTD = quantidade;
    // Cents, so that the totals are the sums of the lines as filed.
    i->VL_ITEM = item.valor;
    escritos.push_back({i->COD_NCM, i->VL_ITEM});
    refs_->itens.insert(item.produto);
    refs_->informante = true;
  }
  // The totals and subtotals are those of the lines written.
  double total = 0;
  std::map<int, double> porNcm;
  for (const auto& e : escritos) total += e.valor, porNcm[e.ncm] += e.valor;
  // Adding cents as doubles leaves tiny residues, which the rounding removes so that the total
  // equals the sum of the lines.
  total = rtl::RoundTo(total, 2);
  // The summaries can be built only now that the lines are known. An inventory without lines still
  // gets them, with value 0 and no H060.
  auto* t = h.RegistroH020New();
  t->IND_DT = 0;
  t->DT_INV = opcoes_.DtFim.DateOnly();
  t->VL_ESTQ = total;
  auto* posse = h.RegistroH040New();
  posse->IND_POSSE = 0;
  posse->VL_SUB_POSSE = total;
  auto* item = h.RegistroH050New();
  item->IND_ITEM = 0;
  item->VL_SUB_ITEM = total;
  for (const auto& [ncm, valor] : porNcm) {
    auto* x = h.RegistroH060New();
    x->COD_NCM = ncm;
    x->VL_SUB_NCM = rtl::RoundTo(valor, 2);
  }
  Linha("Finalizado Bloco H...");
}

// ------------------------------------------------------------------ block 0

void TGeracaoSEF::Bloco0() {
  // Turns the company's row and the references gathered by the other blocks into the opening
  // registers; called earlier, it would leave out what those blocks cite.
  Linha("Iniciando Bloco 0...");
  Bloco0Empresa();
  Bloco0Participantes();
  Bloco0Itens();
  Bloco0Naturezas();
  Linha("Finalizado Bloco 0...");
}

void TGeracaoSEF::Bloco0Empresa() {
  auto& b = sef_->Bloco_0;
  auto& e = empresa_;
  auto* r = b.Registro0000New();
  r->NOME_EMPR = rtl::Trim(e["RAZAOSOCIAL"]);
  r->CNPJ = Limpo(e["CNPJ"]);
  r->UF = rtl::Trim(e["UF"]);
  r->IE = Limpo(e["IE"]);
  r->COD_MUN = rtl::Trim(e["CODMUN"]);
  r->IM = Limpo(e["IM"]);
  r->FANTASIA = rtl::Trim(e["NOMEFANTASIA"]);
  r->PAIS = "Brasil";
  r->COD_VER = TSEFIIVersaoLeiaute::vlVersao2000;
  r->COD_FIN = opcoes_.Finalidade;
  r->COD_CTD = opcoes_.Conteudo;
  r->DT_INI = opcoes_.DtIni;
  r->DT_FIN = opcoes_.DtFim;
  b.Registro0001New()->IND_MOV = TSEFIIIndicadorConteudo::icContConteudo;

  auto* resp = b.Registro0005New();
  resp->NOME_RESP = rtl::Trim(e["RESPONSAVEL"]);
  resp->COD_ASSIN = Qualificacao(e["QUALIFICACAO_RESP"]);
  resp->CPF_RESP = SomenteNumeros(e["CPF_RESP"]);
  resp->CEP = SomenteNumeros(e["CEP_RESP"]);
  resp->ENDERECO = rtl::Trim(e["ENDERECO_RESP"]);
  resp->NUM = rtl::Trim(e["NUMERO_RESP"]);
  resp->COMPL = rtl::Trim(e["COMPLEMENTO_RESP"]);
  resp->BAIRRO = rtl::Trim(e["BAIRRO_RESP"]);
  resp->CEP_CP = SomenteNumeros(e["CEP_CP"]);
  resp->CP = rtl::Trim(e["CAIXA_POSTAL"]);
  resp->FONE = SomenteNumeros(e["FONE_RESP"]);
  resp->FAX = SomenteNumeros(e["FAX_RESP"]);
  resp->EMAIL = rtl::Trim(e["EMAIL_RESP"]);

  auto* beneficio = b.Registro0025New();
  beneficio->COD_BF_ICMS = opcoes_.BeneficioIcms;
  beneficio->COD_BF_ISS = opcoes_.BeneficioIss;

  using enum TIndicadorExigeEscrImposto;
  auto* perfil = b.Registro0030New();
  const int digitacao = Indicador(e["IND1"], 1);
  // Digits 0 to 2 are the enumeration's own values; 3 to 9 fall back to entDigitacao, so that the
  // cast does not make a value without a member.
  perfil->IND_ED = digitacao <= 2 ? static_cast<TIndicadorDados>(digitacao) : TIndicadorDados::entDigitacao;
  perfil->IND_ARQ = static_cast<TIndicadorDocArquivo>(Indicador(e["IND2"], 1));
  perfil->PRF_ISS = PeloNumero<TIndicadorExigeEscrImposto>(
      Indicador(e["IND3"], 2), {{0, impSimRegimeSimplificado}, {2, impSimRegimeIntegral}, {9, impNaoObrigado}});
  // A blank column counts as 2, the full regime, while a digit outside the table ends in the
  // enumeration's member of value 0. This table has a 1 (intermediate regime) that the ISS one
  // above lacks.
  perfil->PRF_ICMS = PeloNumero<TIndicadorExigeEscrImposto>(
      Indicador(e["IND4"], 2), {{0, impSimRegimeSimplificado}, {1, impSimRegimeIntermediario},
                                {2, impSimRegimeIntegral}, {9, impNaoObrigado}});
  perfil->PRF_RIDF = SimNao(e["IND5"]);
  perfil->PRF_RUDF = SimNao(e["IND6"]);
  perfil->PRF_LMC = SimNao(e["IND7"]);
  perfil->PRF_RV = SimNao(e["IND8"]);
  perfil->PRF_RI = SimNao(e["IND9"]);
  // 0 to 5 are taken as the enumeration's values, 9 or a blank column is not obliged, and 6 to 8
  // become esCompletaArquivo.
  const int escrituracao = Indicador(e["IND10"], 9);
  perfil->IND_EC = escrituracao <= 5 ? static_cast<TIndicadorEscrContabil>(escrituracao)
                   : escrituracao == 9 ? TIndicadorEscrContabil::esNaoObrigado
                                       : TIndicadorEscrContabil::esCompletaArquivo;
  perfil->IND_ISS = SimNao(e["IND11"]);
  perfil->IND_RT = SimNao(e["IND12"]);
  perfil->IND_ICMS = SimNao(e["IND13"]);
  perfil->IND_ST = SimNao(e["IND14"]);
  perfil->IND_AT = SimNao(e["IND15"]);
  perfil->IND_IPI = SimNao(e["IND16"]);
  perfil->IND_RI = SimNao(e["IND17"]);

  db::TQuery c(conexao_, "sqltemp");
  Abrir(c, "SELECT * FROM CONTABILISTA ORDER BY CODIGO");
  // Added even when no accountant is registered, then with the qualification alone. With several,
  // the one of the lowest CODIGO is filed.
  auto* k = b.Registro0100New();
  k->COD_ASSIN = TSEFIIQualiAssinante::qaContador;
  if (!c.IsEmpty()) {
    k->NOME = Aparado(c, "NOME");
    k->CNPJ = SomenteNumeros(Texto(c, "CNPJ"));
    k->CRC = Aparado(c, "CRC");
    k->CEP = SomenteNumeros(Texto(c, "CEP"));
    k->ENDERECO = Aparado(c, "ENDERECO");
    k->NUM = Aparado(c, "NUMERO");
    k->COMPL = Aparado(c, "COMPLEMENTO");
    k->BAIRRO = Aparado(c, "BAIRRO");
    k->UF = Aparado(c, "UF");
    k->COD_MUN = Inteiro(c, "COD_MUNICIPIO");
    k->CEP_CP = NumeroInteiro(k->CEP);
    k->FONE = SomenteNumeros(Texto(c, "FONE1"));
    k->FAX = SomenteNumeros(Texto(c, "FONE2"));
    k->EMAIL = Aparado(c, "EMAIL");
  }
}

// Registers the company when the inventory cites it, then each customer or supplier of the
// documents filed, one 0150 per id.
void TGeracaoSEF::Bloco0Participantes() {
  auto& b = sef_->Bloco_0;
  if (refs_->informante) {
    auto* p = b.Registro0150New();
    p->COD_PART = kInformante;
    p->NOME = rtl::Trim(empresa_["RAZAOSOCIAL"]);
    p->COD_PAIS = "1058";
    p->CNPJ = Limpo(empresa_["CNPJ"]);
    p->UF = rtl::Trim(empresa_["UF"]);
    p->IE = Limpo(empresa_["IE"]);
    p->COD_MUN = NumeroInteiro(empresa_["CODMUN"]);
    p->IM = Limpo(empresa_["IM"]);
  }
  db::TQuery q(conexao_, "sqlTemp2");
  for (int id : refs_->participantes) {
    q.SetSQL("SELECT * FROM CLIENTES WHERE ID = :ID");
    q.ParamByName("ID").SetAsInteger(id);
    Abrir(q, q.SQL());
    if (q.IsEmpty()) continue;
    auto* p = b.Registro0150New();
    p->COD_PART = std::to_string(id);
    p->NOME = Aparado(q, "RAZAOSOCIAL");
    p->COD_PAIS = "1058";
    // The length tells the two documents apart: a CNPJ has 14 digits and a CPF 11, so anything
    // above 11 goes to CNPJ and the rest, an empty one included, to CPF.
    const std::string documento = SomenteNumeros(Texto(q, "CPF_CNPJ"));
    (documento.size() > 11 ? p->CNPJ : p->CPF) = documento;
    p->UF = Aparado(q, "UF");
    p->IE = Limpo(Aparado(q, "IE"));
    p->COD_MUN = Inteiro(q, "CODMUN");
    p->IM = Limpo(Aparado(q, "IM"));
  }
}

void TGeracaoSEF::Bloco0Itens() {
  db::TQuery q(conexao_, "sqlTemp2");
  // Items come from blocks C, F and H; the set joins them, so a fuel both in the book and in stock
  // is registered once.
  for (int id : refs_->itens) {
    q.SetSQL("SELECT ID, DESCRICAO, GENERO FROM PRODUTOS WHERE ID = :ID");
    q.ParamByName("ID").SetAsInteger(id);
    Abrir(q, q.SQL());
    if (q.IsEmpty()) continue;
    auto* i = sef_->Bloco_0.Registro0200New();
    i->COD_ITEM = std::to_string(id);
    i->DESCR_ITEM = Aparado(q, "DESCRICAO");
    i->COD_GEN = Aparado(q, "GENERO");
  }
}

void TGeracaoSEF::Bloco0Naturezas() {
  db::TQuery q(conexao_, "sqlTemp2");
  for (const std::string& cfop : refs_->naturezas) {
    q.SetSQL("SELECT CDESCRICAO FROM TCFOP WHERE CFOP = :CFOP");
    // The stored text may carry punctuation; the lookup goes by number, while the record keeps the
    // text as the documents cite it.
    q.ParamByName("CFOP").SetAsInteger(NumeroInteiro(cfop));
    Abrir(q, q.SQL());
    // Added even when the CFOP is not in the table, with an empty description, so that each nature
    // cited by a document has its 0400.
    auto* n = sef_->Bloco_0.Registro0400New();
    n->COD_NAT = cfop;
    // The layout's 60 characters, never a part of one.
    n->DESCR_NAT = q.IsEmpty() ? std::string() : rtl::Utf8Left(Aparado(q, "CDESCRICAO"), 60);
    n->COP = Cop(cfop);
  }
}

}  // namespace taxfiles::screens
