/*
 * Writes the EFD ICMS/IPI text file of one company and period: rows read from the database fill
 * record objects held by a TFiscSPEDFiscal writer, which puts them out block by block. Gerar is
 * the entry and runs the blocks in file order. Block 0 comes first yet has to list what later
 * blocks refer to, so ColetarReferencias queries ahead into refs_, which block 1 reads again.
 * Block C adds its ICMS to debitos_ and creditos_, which block E turns into the assessment, so C
 * must run before E. Problems the user must correct collect in verificacoes_ while the run goes
 * on; a thrown failure drops the file, with posicao_ knowing the document and record reached.
 */
#include "taxfiles/geracao/GeracaoSpedFiscal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/Leitor.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "taxfiles/common/VersoesLeiaute.h"
#include "taxfiles/efd/FiscSPEDFiscal.h"
#include "taxfiles/geracao/ArquivosFiscais.h"

namespace taxfiles::screens {

using namespace taxfiles::efd;
using rtl::Currency;

namespace {

// The company and period conditions every statement of a run shares.
constexpr const char* kNotasPeriodo =
    "N.ID_CONTRIBUINTE = :E AND N.DDATAENTSAIDA >= :D1 AND N.DDATAENTSAIDA < :D2";
// These fragments fit only statements that alias CF_CUPOM as C and are opened through Abrir, which
// binds the parameters. The upper bound is exclusive: with :D2 on the midnight after the last day,
// a coupon of that day at 23:59 still matches, which a "<=" on the day itself would miss.
constexpr const char* kCuponsPeriodo = "C.ID_CONTRIBUINTE = :E AND C.DATA_MOVIMENTO >= :D1 AND C.DATA_MOVIMENTO < :D2";
// The period's authorised consumer invoices (cancelled ones too).
constexpr const char* kCuponsNfce =
    "C.ID_CONTRIBUINTE = :E AND C.DATA_MOVIMENTO >= :D1 AND C.DATA_MOVIMENTO < :D2 AND COALESCE(C.NUMERONFCE, 0) <> 0 "
    "AND COALESCE(C.CHAVENFCE, '') <> '' AND COALESCE(C.PROTOCOLONFCE, '') <> ''";
// A coupon paid (also) by card: the tender's card kind is set and its text
// begins "CARTA".
// (It names the brand row B's coupon, so that it is looked at only for the
// coupons that have one.)
constexpr const char* kCupomComCartao =
    "EXISTS (SELECT 1 FROM CF_CUPOM_FPG F WHERE F.COO = B.COO AND F.SERIAL = B.SERIAL AND F.TIPO_CART <> '0' AND "
    "SUBSTR(F.DESCRICAO, 1, 5) = 'CARTA')";
// An outgoing note is filed when it was authorised, cancelled or denied.
constexpr const char* kSaidaArquivada =
    "(COALESCE(N.CPROTOCOLO, '') <> '' OR COALESCE(N.CPROTCANCELAMENTO, '') <> '' OR N.CSTAT IN (110, 301, 302, 303) "
    "OR N.MSG_RETORNO LIKE '%Denegado%')";
// The COALESCE calls matter here: a NULL CSTAT or MSG_RETORNO would make NOT IN or NOT LIKE
// unknown and drop a regular note from the participants. The filed condition above can do without
// them on those two columns, as an unknown term in an OR takes nothing away from the others.
constexpr const char* kSaidaRegular =
    "(COALESCE(N.CPROTOCOLO, '') <> '' AND COALESCE(N.CPROTCANCELAMENTO, '') = '' AND "
    "COALESCE(N.CSTAT, 0) NOT IN (110, 301, 302, 303) AND COALESCE(N.MSG_RETORNO, '') NOT LIKE '%Denegado%')";

// The freight code's digit is the index into the table, so the order of the entries is the
// mapping: "0" gives tfPorContaEmitente and "3" gives tfProprioPorContaRemetente. The size test
// comes first, so an empty code is not indexed and a longer one such as "10" is not taken for its
// first digit.
TFiscIndFrt Frete(const std::string& modalidade) {
  static constexpr TFiscIndFrt kModalidades[] = {
      TFiscIndFrt::tfPorContaEmitente, TFiscIndFrt::tfPorContaDestinatario, TFiscIndFrt::tfPorContaTerceiros,
      TFiscIndFrt::tfProprioPorContaRemetente, TFiscIndFrt::tfProprioPorContaDestinatario};
  // A code the layout does not know is filed as no freight.
  const std::string codigo = IndicadorFrete(modalidade);
  return codigo.size() == 1 && codigo[0] >= '0' && codigo[0] <= '4' ? kModalidades[codigo[0] - '0']
                                                                       : TFiscIndFrt::tfSemCobrancaFrete;
}

// The PIS or COFINS code of a purchase item, empty when the layout has no
// such code (as the EFD-Contribuições file leaves it).
std::string CstContribuicaoDoItem(const std::string& cst) {
  // The codes have gaps (nothing from 10 to 48, nor 57 to 59), so membership is looked up in a set
  // and not tested as a range. Being static, the set is built on the first call and shared by the
  // items after it.
  static const std::set<std::string> kCodigos = {
      "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56", "60",
      "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
  std::string codigo = CstContribuicao(cst, true);
  return kCodigos.contains(codigo) ? codigo : std::string();
}

// The layout of the period that starts on `inicio`, as the table of
// versions gives it; a period it does not cover, or a layout this writer does
// not know, stops the run before anything is written.
TFiscVersaoLeiauteSPEDFiscal LeiauteDoPeriodo(rtl::TDateTime inicio) {
  // Two different failures are told apart: no version covers the date, or one does but
  // VersaoLeiautePeloCodigo has no enumerator for its code. Gerar calls this outside its try
  // block, so either exception reaches the caller as thrown here, without a position added.
  const auto codigo = VersaoDoPeriodo(TArquivoSped::IcmsIpi, inicio);
  if (!codigo) throw EGeracaoInterrompida(SemVersaoDoPeriodo(TArquivoSped::IcmsIpi, inicio));
  const auto versao = VersaoLeiautePeloCodigo(*codigo);
  if (!versao)
    throw EGeracaoInterrompida("O período que começa em " + rtl::DateToStr(inicio) + " é do leiaute " + *codigo +
                               " do EFD ICMS/IPI, que esta versão do programa não escreve. Atualize o programa para "
                               "gerar o arquivo desse período.");
  return *versao;
}

// Two codes are matched by name and the rest fall to payment by term: "0" is cash, "9" is other,
// and "1", "2" or an empty code give tpPrazo.
TFiscIndPgto Pagamento(int forma) {
  const std::string codigo = IndicadorPagamento(forma);
  return codigo == "0" ? TFiscIndPgto::tpVista : codigo == "9" ? TFiscIndPgto::tpOutros : TFiscIndPgto::tpPrazo;
}

}  // namespace

// The summaries (C190) of one document, one per CST, CFOP and rate.
struct TGeracaoSpedFiscal::Documento {
  // CST, CFOP and rate form the key of a group; the six amounts are running sums over the items
  // that share it. The member order matters, because Grupo fills a new one by position.
  struct Resumo {
    std::string cst, cfop;
    Currency aliquota, operacao, base, icms, baseSt, icmsSt, ipi;
  };
  std::vector<Resumo> resumos;

  // Finds the group of the key or appends an empty one, so the groups keep the order in which the
  // items first brought them up. Two items of 000/5102/18 and one of 000/5102/12 make two groups.
  // The reference returned points into the vector and holds only until the next call that appends,
  // so callers add their amounts before asking for another group.
  Resumo& Grupo(const std::string& cst, const std::string& cfop, Currency aliquota) {
    for (auto& r : resumos)
      if (r.cst == cst && r.cfop == cfop && r.aliquota == aliquota) return r;
    resumos.push_back({cst, cfop, aliquota, {}, {}, {}, {}, {}, {}});
    return resumos.back();
  }
  // The PIS and COFINS charged by substitution have no field in C190, so they are added up per
  // document, outside the groups.
  Currency pisSt, cofinsSt;

  // The member pointer chooses which amount is added, so one loop serves the four totals below. A
  // document without items has no groups and totals zero.
  Currency Soma(Currency Resumo::*campo) const {
    Currency total;
    for (const auto& r : resumos) total += r.*campo;
    return total;
  }
  // The document's totals, as its summaries add them up.
  template <class C100> void Totalizar(C100& c) const {
    // C100's ICMS totals come from the groups and not from the note's head, so C100 and the sum of
    // its C190 agree. IPI is not set here: VL_IPI keeps the value CabecalhoNota took from the
    // head.
    c.VL_BC_ICMS = Soma(&Resumo::base);
    c.VL_ICMS = Soma(&Resumo::icms);
    c.VL_BC_ICMS_ST = Soma(&Resumo::baseSt);
    c.VL_ICMS_ST = Soma(&Resumo::icmsSt);
    c.VL_PIS_ST = pisSt;
    c.VL_COFINS_ST = cofinsSt;
  }
};

// What the blocks after block 0 reference, gathered before block 0 is
// written: participants, items with the commercial units they arrive in,
// and the card administrators with their totals.
struct TGeracaoSpedFiscal::Referencias {
  // Sets, so that a participant or item named by many documents is registered once, in ascending
  // order of its id.
  std::set<int> participantes;
  std::set<int> itens;
  // Per item, the commercial units on its incoming notes. Bloco0Itens compares them with the
  // item's own unit to decide which conversions (0220) are needed.
  std::map<int, std::set<std::string>> unidadesCompra;
  // Filled in two steps: ColetarReferencias puts in the units of the incoming notes, then
  // Bloco0Unidades adds the products' own units before it writes the 0190 records.
  std::set<std::string> unidades;
  // One pair per administrator, its CLIENTES id and the period's total. The query groups by
  // ID_CLIENTE and blanks the brand's text when there is one, so several brands of one
  // administrator are already added together.
  std::vector<std::pair<int, Currency>> administradoras;
  // Card brands paid in the period whose administrator is not registered.
  std::vector<std::pair<std::string, Currency>> bandeirasSemAdministradora;
  // Set from the company's RAMO. It decides whether fuel products are collected, what 1010 says in
  // IND_COMB and whether the fuel records of block 1 are written.
  bool postoCombustivel = false;
};

// The writer's error callback holds this, so the object must stay at its address while the writer
// may report. What it reports lands in the same list as the checks made here, in the order it
// happens.
TGeracaoSpedFiscal::TGeracaoSpedFiscal(db::TCustomConnection& conexao, TOpcoesSpedFiscal opcoes)
    : conexao_(conexao), opcoes_(std::move(opcoes)), sped_(std::make_unique<TFiscSPEDFiscal>()) {
  if (opcoes_.Pasta.empty()) opcoes_.Pasta = PastaFiscal(rtl::DataFolder());
  sped_->SetOnError([this](const std::string& mensagem) { verificacoes_.push_back(mensagem); });
}

// Defined here and not in the header because destroying refs_ needs the complete Referencias,
// which is declared above in this file.
TGeracaoSpedFiscal::~TGeracaoSpedFiscal() = default;

// The two parts are joined without a separator, so the writer's path has to end in one. Path and
// name are set in GerarFiscalBloco0; before that the result does not name the run's file.
std::string TGeracaoSpedFiscal::Arquivo() const { return sped_->Path() + sped_->Arquivo(); }

void TGeracaoSpedFiscal::Linha(const std::string& texto) const {
  if (Status) Status(texto);
}

// The prefix arrives with its parenthesis open and is closed here: "Inserindo LMC (" with 5 and 31
// becomes "Inserindo LMC (5 de 31)...". PassoDeProgresso picks the steps that are reported, so a
// long loop does not call the screen for every document.
void TGeracaoSpedFiscal::Avanco(std::string_view prefixo, int n, int total) const {
  if (Progresso && PassoDeProgresso(n, total))
    Progresso(std::string(prefixo) + std::to_string(n) + " de " + std::to_string(total) + ")...");
}

// Binds the shared parameters of every statement opened through Abrir. D3 and D4 are looked up and
// set only where the statement names them; they enclose the inventory day as a half-open range,
// for 31/12 from that midnight up to, and not including, the midnight of 01/01.
void TGeracaoSpedFiscal::Parametros(db::TParams& params) const {
  ParametrosPeriodo(params, opcoes_.Empresa, opcoes_.DtIni, opcoes_.DtFim);
  if (auto* p = params.FindParam("D3")) p->SetAsDate(opcoes_.DataInventario.DateOnly());
  if (auto* p = params.FindParam("D4")) p->SetAsDate(opcoes_.DataInventario.DateOnly() + 1.0);
  ParametrosInventario(params, opcoes_.DataInventario);
}

// The query is closed first because many callers reuse one object for several statements. Callers
// that bind a parameter of their own, such as :H, do so beforehand and pass the query's own text,
// so they count on SetSQL keeping values already bound for the same text.
void TGeracaoSpedFiscal::Abrir(db::TQuery& q, const std::string& sql) const {
  q.Close();
  q.SetSQL(sql);
  Parametros(q.Params());
  q.Open();
}

// The same for a forward reader. Its callers create one reader per statement, so there is nothing
// to close first.
void TGeracaoSpedFiscal::Abrir(db::TLeitor& l, const std::string& sql) const {
  l.SetSQL(sql);
  Parametros(l.Params());
  l.Open();
}

// Runs a whole generation and returns the file's full name. The checks of month, layout and
// inventory date stand outside the try block: when one of them throws, no file has been begun and
// there is none to cancel.
std::string TGeracaoSpedFiscal::Gerar() {
  // A zero Hoje stands for the system date; a caller that sets it makes the check independent of
  // the clock.
  ConfereMesEncerrado(opcoes_.DtIni, opcoes_.DtFim, opcoes_.Hoje.IsZero() ? rtl::TDateTime::Today() : opcoes_.Hoje);
  // Must be known before block 0, whose 0000 files it; block 1 compares it again to decide whether
  // the tanks state their capacity.
  versao_ = LeiauteDoPeriodo(opcoes_.DtIni);
  if (opcoes_.BlocoH) ConfereDataInventario(opcoes_.DataInventario, opcoes_.DtFim);
  // A named object, so that it lives until the function returns, through the blocks and the catch
  // as well. Without a name it would be destroyed at the end of this very statement.
  const TCacheDaGeracao cache(conexao_);
  try {
    GerarFiscalBloco0();
    GerarFiscalBlocoB();
    if (opcoes_.BlocoC) GerarFiscalBlocoC();
    if (opcoes_.BlocoD) GerarFiscalBlocoD();
    if (opcoes_.BlocoE) GerarFiscalBlocoE();
    if (opcoes_.BlocoH) GerarFiscalBlocoH();
    if (opcoes_.Bloco1) GerarFiscalBloco1();
    GerarFiscalBloco9();
  } catch (const std::exception& e) {
    // The file begun is dropped: the old one stays.
    sped_->CancelaGeracao();
    // The cancelling stands before this call, so that the begun file is dropped even if Interrompe
    // leaves by an exception. The position it uses is the one last set by Documento and Registro,
    // which is why the loops set them before they read or check amounts.
    posicao_.Interrompe(e);
  }
  return Arquivo();
}

// ------------------------------------------------------------------ block 0

void TGeracaoSpedFiscal::LerEmpresa() {
  // Loads the company's row as text keyed by column name, so later methods need no query of their
  // own. Without a row the map stays empty, and asking it for a column then gives an empty text:
  // 0000 is still built, and the missing município adds its message.
  db::TQuery q(conexao_, "SqlContribuinte");
  Abrir(q, "SELECT * FROM CONTRIBUINTE WHERE ID = :E");
  empresa_.clear();
  if (q.IsEmpty()) return;
  for (int i = 0; i < q.FieldCount(); ++i) empresa_[q.Fields(i).FieldName()] = q.Fields(i).AsString();
}

// Gathers ahead of time what the chosen blocks will name. Its conditions have to follow those of
// the blocks: if a block came to file an item or participant that is not selected here, its code
// would have no 0200 or 0150 to point to. It needs LerEmpresa to have run, for RAMO.
void TGeracaoSpedFiscal::ColetarReferencias() {
  refs_ = std::make_unique<Referencias>();
  Referencias& r = *refs_;
  r.postoCombustivel = rtl::Trim(empresa_["RAMO"]) == "2";
  db::TQuery q(conexao_, "SqlTemp");
  if (opcoes_.BlocoC) {
    // The participants of cancelled and denied notes are left out, as SoIdentificacao clears
    // COD_PART on those. A note without FK_CLIENTE has nobody to register.
    Abrir(q, std::string("SELECT DISTINCT N.FK_CLIENTE FROM TNOTA N WHERE ") + kNotasPeriodo +
                 " AND ((N.CTIPONFE = '2' AND COALESCE(N.CPROTCANCELAMENTO, '') = '') OR (N.CTIPONFE = '1' AND " +
                 kSaidaRegular + ")) AND N.FK_CLIENTE IS NOT NULL");
    for (q.First(); !q.Eof(); q.Next()) r.participantes.insert(Inteiro(q, "FK_CLIENTE"));
    // Only the items of incoming notes are taken, because NotasSaida files its notes by their C190
    // summaries and writes no C170 that would name an item.
    Abrir(q, std::string("SELECT DISTINCT I.FK_PRODUTO, I.CUNIDADECOMERCIAL FROM TNOTAITEM I JOIN TNOTA N ON ") +
                 "N.HANDLE = I.TNOTA WHERE " + kNotasPeriodo +
                 " AND N.CTIPONFE = '2' AND COALESCE(N.CPROTCANCELAMENTO, '') = '' AND I.ID_CONTRIBUINTE = :E");
    for (q.First(); !q.Eof(); q.Next()) {
      const int produto = Inteiro(q, "FK_PRODUTO");
      const std::string unidade = Aparado(q, "CUNIDADECOMERCIAL");
      r.itens.insert(produto);
      // An item without a commercial unit is still registered, but adds no unit. Otherwise the
      // unit goes both to its item, for 0220, and to the common list, for 0190: item 15 bought in
      // CX and in UN adds both units to both places.
      if (!unidade.empty()) r.unidadesCompra[produto].insert(unidade), r.unidades.insert(unidade);
    }
  }
  if (opcoes_.BlocoH) {
    // The items in stock that day: one without stock has no H010.
    Abrir(q, "SELECT DISTINCT X.ID_PRODUTO FROM (" +
                 FonteDoInventario(conexao_, opcoes_.Empresa, opcoes_.DataInventario).sql +
                 ") X WHERE X.LOJA <> 0 OR X.DEPOSITO <> 0");
    for (q.First(); !q.Eof(); q.Next()) r.itens.insert(Inteiro(q, "ID_PRODUTO"));
  }
  // Records 1300 name the products of the fuel book and records 1370 the products of the nozzles.
  // Both need a 0200 even when no note of the period carries them, for example a nozzle that sold
  // nothing all month.
  if (opcoes_.Bloco1 && r.postoCombustivel) {
    Abrir(q, std::string("SELECT DISTINCT L.PRODUTO FROM LMC L WHERE ") + kLmcPeriodo);
    for (q.First(); !q.Eof(); q.Next()) r.itens.insert(Inteiro(q, "PRODUTO"));
    Abrir(q, std::string("SELECT DISTINCT CODIGO FROM BICOS WHERE ") + kDaEmpresa + " AND CODIGO IS NOT NULL");
    for (q.First(); !q.Eof(); q.Next()) r.itens.insert(Inteiro(q, "CODIGO"));
  }
  if (opcoes_.Bloco1) {
    // Each card payment once: its coupon by number, serial and company. One
    // pass over the period's coupons gives both totals: per administrator,
    // and per brand for the brands without one (DESCRICAO only there).
    Abrir(q, std::string("SELECT CB.ID_CLIENTE, CASE WHEN CB.ID_CLIENTE IS NULL THEN CB.DESCRICAO END AS ") +
                 "DESCRICAO, SUM(B.VALOR) AS TOTAL FROM CF_BANDEIRAS_FPG B JOIN CF_CUPOM C ON C.COO = B.COO AND "
                 "C.SERIAL = B.SERIAL JOIN CF_BANDEIRA CB ON CB.ID = B.ID_BANDEIRA WHERE " +
                 kCuponsPeriodo + " AND (B.ID_CONTRIBUINTE = :E OR B.ID_CONTRIBUINTE IS NULL) AND " +
                 kCupomComCartao + " GROUP BY 1, 2 ORDER BY 1, 2");
    for (q.First(); !q.Eof(); q.Next()) {
      // A brand without an administrator has nobody to name in 1601, so its total is kept apart
      // for the message Bloco1Cartoes gives.
      if (q.FieldByName("ID_CLIENTE").IsNull()) {
        r.bandeirasSemAdministradora.emplace_back(Aparado(q, "DESCRICAO"), Dinheiro(q, "TOTAL"));
      } else {
        r.administradoras.emplace_back(Inteiro(q, "ID_CLIENTE"), Dinheiro(q, "TOTAL"));
        // 1601 names the administrator by participant code, so it must also get a 0150, whether or
        // not it appears on a note.
        r.participantes.insert(Inteiro(q, "ID_CLIENTE"));
      }
    }
  }
}

// The order counts: the company is read first because the file name uses its RAZAOSOCIAL, the
// writer gets folder, name, period and formats before IniciaGeracao, and the references are
// gathered before the registrations that list them.
void TGeracaoSpedFiscal::GerarFiscalBloco0() {
  Linha("Início da Geração do Arquivo...");
  LerEmpresa();
  CriarPastaFiscal(opcoes_.Pasta);
  sped_->SetPath(opcoes_.Pasta);
  sped_->SetArquivo(NomeArquivoFiscal("SpedFiscal_", empresa_["RAZAOSOCIAL"], opcoes_.DtIni, opcoes_.DtFim));
  sped_->SetDT_INI(opcoes_.DtIni.DateOnly());
  sped_->SetDT_FIN(opcoes_.DtFim.DateOnly());
  sped_->SetDelimitador("|");
  sped_->SetCurMascara("#0.00");
  sped_->IniciaGeracao();
  Linha("Gerando Arquivo em " + Arquivo());

  Linha("Iniciando Bloco 0...");
  Linha("Identificando Empresa...");
  Bloco0Empresa();
  ColetarReferencias();
  // The writer files record 0100 under every profile: it always gets the
  // accountant, so that it is never an empty line.
  Bloco0Contador();
  Bloco0Participantes();
  Bloco0Unidades();
  Bloco0Itens();
  Bloco0Contas();
  // The records built so far are written together here, so anything that adds to block 0 has to
  // come before this line.
  sped_->WriteBloco_0();
  Linha("Finalizado Bloco 0...");
}

void TGeracaoSpedFiscal::Bloco0Empresa() {
  auto& e = empresa_;
  auto* r = sped_->Bloco_0.Registro0000New();
  r->COD_VER = versao_;
  r->COD_FIN = opcoes_.Finalidade;
  r->NOME = e["RAZAOSOCIAL"];
  r->CNPJ = SomenteNumeros(e["CNPJ"]);
  r->UF = e["UF"];
  r->IE = Limpo(e["IE"]);
  // A município that is not a number adds a message and does not stop the run, so the user sees it
  // together with the other problems. The text is read into a wide integer and narrowed
  // afterwards.
  long long municipio = 0;
  if (!rtl::TryStrToInt(rtl::Trim(e["CODMUN"]), municipio))
    verificacoes_.push_back(
        "Registro 0000: o município da empresa não está preenchido. Informe a cidade da empresa em Configurações → "
        "Empresa e gere o arquivo de novo.");
  r->COD_MUN = static_cast<int>(municipio);
  r->IM = Limpo(e["IM"]);
  r->IND_PERFIL = opcoes_.Perfil;
  r->IND_ATIV = opcoes_.Atividade;
  sped_->Bloco_0.Registro0001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* c = sped_->Bloco_0.Registro0005New();
  c->FANTASIA = e["NOMEFANTASIA"];
  c->CEP = SomenteNumeros(e["CEP"]);
  c->ENDERECO = e["ENDERECO"];
  c->NUM = e["NUMERO"];
  c->COMPL = e["COMPLEMENTO"];
  c->BAIRRO = e["BAIRRO"];
  c->FONE = SomenteNumeros(e["FONE1"]);
  c->FAX = SomenteNumeros(e["FONE2"]);
  c->EMAIL = rtl::LowerCase(e["EMAIL"]);
}

// The statement has no company condition: the accountant with the lowest CODIGO is the one filed.
// With an empty table there is a message and no 0100.
void TGeracaoSpedFiscal::Bloco0Contador() {
  db::TQuery q(conexao_, "SqlContabilista");
  Abrir(q, "SELECT * FROM CONTABILISTA ORDER BY CODIGO");
  // The file's 0100 is required: without an accountant the run says where
  // one is registered, before the writer lists the empty fields.
  const char* const semContador =
      "Registro 0100: o contador da empresa não está preenchido. Informe nome, CPF, CRC, e-mail e município na "
      "página CONTADOR de Configurações → Empresa e gere o arquivo de novo.";
  if (q.IsEmpty()) {
    Linha("Contador Não Cadastrado...");
    verificacoes_.push_back(semContador);
    return;
  }
  // A row with a blank name gets the same message as no row at all, but its 0100 is still filed
  // with the fields it has.
  if (rtl::Trim(Texto(q, "NOME")).empty()) verificacoes_.push_back(semContador);
  Linha("Identificando Contador...");
  auto* r = sped_->Bloco_0.Registro0100New();
  r->NOME = Texto(q, "NOME");
  r->CPF = SomenteNumeros(Texto(q, "CPF"));
  r->CRC = Limpo(Texto(q, "CRC"));
  r->CNPJ = SomenteNumeros(Texto(q, "CNPJ"));
  r->CEP = SomenteNumeros(Texto(q, "CEP"));
  r->ENDERECO = Texto(q, "ENDERECO");
  r->NUM = Texto(q, "NUMERO");
  r->COMPL = Texto(q, "COMPLEMENTO");
  r->BAIRRO = Texto(q, "BAIRRO");
  r->FONE = SomenteNumeros(Texto(q, "FONE1"));
  r->FAX = SomenteNumeros(Texto(q, "FONE2"));
  r->EMAIL = rtl::LowerCase(Texto(q, "EMAIL"));
  r->COD_MUN = Inteiro(q, "COD_MUNICIPIO");
}

// One statement is kept and opened again for each id, with only :ID changing. An id with no
// CLIENTES row is passed over and gets no 0150.
void TGeracaoSpedFiscal::Bloco0Participantes() {
  if (refs_->participantes.empty()) {
    Linha("Sem Clientes / Fornecedores Cadastrado...");
    return;
  }
  Linha("Registrando Clientes / Fornecedores...");
  db::TQuery q(conexao_, "SqlCliFor");
  q.SetSQL("SELECT * FROM CLIENTES WHERE ID = :ID");
  for (int id : refs_->participantes) {
    q.Close();
    q.ParamByName("ID").SetAsInteger(id);
    q.Open();
    if (q.IsEmpty()) continue;
    // "F" marks a natural person: the document number goes to CPF, with CNPJ and IE left empty.
    // For the rest it goes to CNPJ, and IE is filed unless ISENTO_IE is "S". So exactly one of the
    // two fields takes the number.
    const bool pessoa = Aparado(q, "PESSOA") == "F";
    auto* r = sped_->Bloco_0.Registro0150New();
    r->COD_PART = std::to_string(id);
    r->NOME = Texto(q, "RAZAOSOCIAL");
    r->COD_PAIS = "1058";
    const std::string documento = SomenteNumeros(Texto(q, "CPF_CNPJ"));
    r->CNPJ = pessoa ? std::string() : documento;
    r->CPF = pessoa ? documento : std::string();
    r->IE = pessoa || Aparado(q, "ISENTO_IE") == "S" ? std::string() : Limpo(Texto(q, "IE"));
    r->COD_MUN = Inteiro(q, "CODMUN");
    r->ENDERECO = Texto(q, "ENDERECO");
    r->NUM = Texto(q, "NUMERO");
    r->COMPL = Texto(q, "COMPLEMENTO");
    r->BAIRRO = Texto(q, "BAIRRO");
  }
}

void TGeracaoSpedFiscal::Bloco0Unidades() {
  // The units of the items are known once their products are read.
  db::TQuery q(conexao_, "SqlProdutos");
  q.SetSQL("SELECT UNIDADE FROM PRODUTOS WHERE ID = :ID");
  for (int id : refs_->itens) {
    q.Close();
    q.ParamByName("ID").SetAsInteger(id);
    q.Open();
    // Adds the unit each 0200 will state in UNID_INV, so that it has a 0190 as well. Units already
    // brought in by the incoming notes merge with it in the set.
    if (!q.IsEmpty() && !Aparado(q, "UNIDADE").empty()) refs_->unidades.insert(Aparado(q, "UNIDADE"));
  }
  if (refs_->unidades.empty()) {
    Linha("Sem Unidades Cadastrado...");
    return;
  }
  Linha("Registrando Unidades...");
  db::TQuery u(conexao_, "SqlUnidades");
  u.SetSQL("SELECT DESCRICAO FROM UNIDADES WHERE UNIDADE = :UNIDADE");
  for (const auto& unidade : refs_->unidades) {
    u.Close();
    u.ParamByName("UNIDADE").SetAsString(unidade);
    u.Open();
    auto* r = sped_->Bloco_0.Registro0190New();
    r->UNID = unidade;
    // A unit that is not registered, or has a blank description, is described by its own code: KG
    // without a row is filed as KG, KG, so the description is not left empty.
    r->DESCR = u.IsEmpty() || Aparado(u, "DESCRICAO").empty() ? unidade : Texto(u, "DESCRICAO");
  }
}

// Writes each item with its conversions and fuel code. Records 0220 and 0206 are created without
// naming their 0200, so only the order of the calls ties them to it: they must be created before
// the next item's 0200.
void TGeracaoSpedFiscal::Bloco0Itens() {
  if (refs_->itens.empty()) {
    Linha("Sem Produtos Cadastrado...");
    return;
  }
  Linha("Registrando Produtos...");
  db::TQuery q(conexao_, "SqlProdutos");
  q.SetSQL("SELECT * FROM PRODUTOS WHERE ID = :ID");
  db::TQuery fator(conexao_, "SqlFator");
  fator.SetSQL("SELECT VALOR FROM FATOR WHERE ID = :ID");
  for (int id : refs_->itens) {
    q.Close();
    q.ParamByName("ID").SetAsInteger(id);
    q.Open();
    if (q.IsEmpty()) continue;
    auto* r = sped_->Bloco_0.Registro0200New();
    r->COD_ITEM = std::to_string(id);
    r->DESCR_ITEM = Texto(q, "DESCRICAO");
    r->COD_BARRA = Texto(q, "EAN");
    r->UNID_INV = Aparado(q, "UNIDADE");
    const int tipo = Inteiro(q, "TIPO_ITEM");
    // The stored type is cast straight to the enumeration, which therefore has to keep its members
    // 1 to 11 in step with the stored codes. A 0 or a value such as 25 is filed as goods for
    // resale.
    r->TIPO_ITEM = tipo >= 1 && tipo <= 11 ? static_cast<TFiscTipoItem>(tipo) : TFiscTipoItem::tiMercadoriaRevenda;
    r->COD_NCM = Texto(q, "NCM");
    const std::string genero = Aparado(q, "TIPO");
    r->COD_GEN = genero == "2" ? "27" : genero == "3" ? "00" : "";
    r->ALIQ_ICMS = rtl::Variant(Numero(q, "ICMS_ALIQ"));
    r->CEST = Texto(q, "CODIGO_CEST");

    // The units the item arrives in, converted to its own unit; one without
    // a registered factor has no 0220, which the validator asks for.
    bool comFator = false;
    // The factor is looked up once per item and its query stays open on that row for the loop
    // below. comFator starts false for every item, so the factor of the previous one is not
    // carried over.
    if (!q.FieldByName("ID_FATOR").IsNull()) {
      fator.Close();
      fator.ParamByName("ID").SetAsInteger(Inteiro(q, "ID_FATOR"));
      fator.Open();
      comFator = !fator.IsEmpty();
    }
    for (const auto& unidade : refs_->unidadesCompra[id]) {
      // The item's own unit needs no conversion. An item that came from the inventory or the fuel
      // book alone has no purchase units, and the loop does nothing for it.
      if (unidade == r->UNID_INV) continue;
      if (!comFator) {
        verificacoes_.push_back("Registro 0220 do item " + r->COD_ITEM + " (" + r->DESCR_ITEM + "): o item foi comprado na unidade " +
                                unidade + ", que não é a sua (" + r->UNID_INV +
                                "), e o produto não tem fator de conversão. Informe o fator do produto em Cadastros → "
                                "Produtos (campo Fator) e gere o arquivo de novo.");
        continue;
      }
      auto* c = sped_->Bloco_0.Registro0220New();
      c->UNID_CONV = unidade;
      // A product has a single factor, so each foreign unit it was bought in gets the same one:
      // for an item kept in UN with a factor of 12, a purchase in CX files FAT_CONV 12.
      c->FAT_CONV = Numero(fator, "VALOR");
    }
    if (!Aparado(q, "CODANP").empty()) sped_->Bloco_0.Registro0206New()->COD_COMB = Texto(q, "CODANP");
  }
}

void TGeracaoSpedFiscal::Bloco0Contas() {
  db::TQuery q(conexao_, "SqlPlanoContas");
  Abrir(q, "SELECT * FROM PLANO_CONTAS ORDER BY CONTA");
  if (q.IsEmpty()) {
    Linha("Sem Plano de Contas Cadastrado...");
    return;
  }
  Linha("Registrando Plano de Contas...");
  for (q.First(); !q.Eof(); q.Next()) {
    auto* r = sped_->Bloco_0.Registro0500New();
    r->DT_ALT = opcoes_.DtIni.DateOnly();
    // The first two characters are the nature and must be on the list, otherwise "01" is filed:
    // "04.1" gives "04", while "7" or an empty text gives "01".
    const std::string natureza = Texto(q, "COD_NAT_CC").substr(0, 2);
    static const std::set<std::string> kNaturezas = {"01", "02", "03", "04", "05", "09"};
    r->COD_NAT_CC = kNaturezas.count(natureza) ? natureza : "01";
    // A type that begins with "A" is filed as "A"; whatever else is stored, a blank included,
    // becomes "S".
    r->IND_CTA = Texto(q, "TIPO_CONTA").starts_with('A') ? "A" : "S";
    r->NIVEL = "0";
    r->COD_CTA = Texto(q, "CONTA");
    r->NOME_CTA = Texto(q, "DESCRICAO");
  }
}

// ------------------------------------------------------------------ block C

void TGeracaoSpedFiscal::Instalamento(int& pendentes, bool fim) {
  // Counts a finished document, or with fim closes what is left; closing with nothing pending does
  // nothing. The counter belongs to the calling loop, so incoming notes, outgoing notes and
  // coupons each start their instalments at zero.
  if (!fim) ++pendentes;
  if (pendentes == 0) return;
  // The documents are written a few at a time, so that their records are
  // freed while their memory is still at hand; the instalment closes after
  // kDocumentosPorParcela of them.
  const bool parcela = fim || pendentes >= kDocumentosPorParcela;
  // If a write came every 10 documents and an instalment every 100, documents 10, 20 and so on
  // would write only, document 100 would write and close, and documents in between would return
  // here. At the end of the loop the remainder is written whatever its number.
  if (!parcela && pendentes % kDocumentosPorEscrita != 0) return;
  posicao_.Limpa();  // a failure to write is the file's, not a document's
  // The false leaves the block open for further documents; GerarFiscalBlocoC closes it with true.
  // The records written are freed, so a C100 pointer held by the caller must not be used after
  // this.
  sped_->WriteBloco_C(false);
  if (!parcela) return;
  // The count restarts before the callback runs, so an exception thrown by Parcela leaves no
  // closed documents counted as pending.
  pendentes = 0;
  if (Parcela) Parcela();
}

// Writes one C190 for each group of the document just built and adds the group's ICMS to creditos_
// for an incoming note or to debitos_ for an outgoing one. Cancelled and denied notes skip this
// call, so they do not touch the assessment of block E.
void TGeracaoSpedFiscal::Resumos(const Documento& documento, bool entrada) {
  posicao_.Registro("C190");
  for (const auto& g : documento.resumos) {
    ConfereNaoNegativos({{"VL_OPR", g.operacao.ToDouble()}, {"VL_BC_ICMS", g.base.ToDouble()},
                         {"VL_ICMS", g.icms.ToDouble()}, {"VL_BC_ICMS_ST", g.baseSt.ToDouble()},
                         {"VL_ICMS_ST", g.icmsSt.ToDouble()}, {"VL_IPI", g.ipi.ToDouble()}});
    auto* r = sped_->Bloco_C.RegistroC190New();
    r->CST_ICMS = g.cst;
    r->CFOP = g.cfop;
    r->ALIQ_ICMS = g.aliquota;
    r->VL_OPR = g.operacao;
    r->VL_BC_ICMS = g.base;
    r->VL_ICMS = g.icms;
    r->VL_BC_ICMS_ST = g.baseSt;
    r->VL_ICMS_ST = g.icmsSt;
    r->VL_IPI = g.ipi;
    // No FCP is stored with the documents.
    sped_->Bloco_C.RegistroC191New();
    (entrada ? creditos_ : debitos_) += g.icms;
  }
}

void TGeracaoSpedFiscal::ResumosNfce(TRegistroC100& c, const TIcmsCupom& icms) {
  // As Resumos files a document's: one C190 per group, with its ICMS and no
  // substitution tax nor IPI; the coupon's base and ICMS their sums.
  posicao_.Registro("C190");
  for (const auto& g : icms.Grupos()) {
    // The group's ICMS is worked out once and the same figure goes to the C190, to the coupon's
    // total and to debitos_, so the three cannot drift apart.
    const Currency imposto = g.Icms();
    ConfereNaoNegativos({{"VL_OPR", g.operacao.ToDouble()}, {"VL_BC_ICMS", g.base.ToDouble()},
                         {"VL_ICMS", imposto.ToDouble()}});
    auto* r = c.RegistroC190.New();
    r->CST_ICMS = g.cst;
    r->CFOP = g.cfop;
    r->ALIQ_ICMS = g.aliquota;
    r->VL_OPR = g.operacao;
    r->VL_BC_ICMS = g.base;
    r->VL_ICMS = imposto;
    // No FCP is stored with the documents.
    r->RegistroC191.New();
    debitos_ += imposto;
    c.VL_BC_ICMS += g.base;
    c.VL_ICMS += imposto;
  }
}

// The four loaders only add documents under the one C001. Position and records are then closed
// here: whatever the instalments have not written yet, the voided numbers among them, goes out
// with WriteBloco_C(true).
void TGeracaoSpedFiscal::GerarFiscalBlocoC() {
  Linha("Iniciando Bloco C...");
  sped_->Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  NotasEntrada();
  NotasSaida();
  CuponsNfce();
  NumerosInutilizados();
  posicao_.Limpa();
  sped_->WriteBloco_C(true);
  Linha("Finalizado Bloco C...");
}

namespace {

// Fills what incoming and outgoing notes have in common from the note's head. The caller sets
// direction, issuer and situation, and Totalizar adds the ICMS totals once the items have been
// read.
void CabecalhoNota(TRegistroC100& c, const db::TQuery& n) {
  c.COD_PART = Texto(n, "FK_CLIENTE");
  // A note stored without a model is filed as model 55, the NF-e.
  c.COD_MOD = Aparado(n, "CMODELONF").empty() ? "55" : Aparado(n, "CMODELONF");
  c.SER = Aparado(n, "NSERIE");
  c.NUM_DOC = Aparado(n, "NUMERONF");
  c.CHV_NFE = Aparado(n, "CCHAVENFE");
  c.DT_DOC = Data(n, "DDATAEMIT").DateOnly();
  c.DT_E_S = Data(n, "DDATAENTSAIDA").DateOnly();
  c.VL_DOC = Dinheiro(n, "NTVNF");
  c.IND_PGTO = Pagamento(Inteiro(n, "NINDFORMAPAGAMENTO"));
  c.VL_DESC = Dinheiro(n, "NTVDESC");
  c.VL_MERC = Dinheiro(n, "NTVPROD_SERV");
  c.IND_FRT = Frete(Aparado(n, "CMODFRETE"));
  c.VL_FRT = Dinheiro(n, "NTVFRETE");
  c.VL_SEG = Dinheiro(n, "NTVSEGURO");
  c.VL_OUT_DA = Dinheiro(n, "NTVOUTRO");
  c.VL_IPI = Dinheiro(n, "NTVIPI");
  c.VL_PIS = Dinheiro(n, "NTVPIS");
  c.VL_COFINS = Dinheiro(n, "NTVCOFINS");
  ConfereNaoNegativos({{"VL_DOC", c.VL_DOC.ToDouble()}, {"VL_DESC", c.VL_DESC.ToDouble()},
                       {"VL_MERC", c.VL_MERC.ToDouble()}, {"VL_FRT", c.VL_FRT.ToDouble()},
                       {"VL_SEG", c.VL_SEG.ToDouble()}, {"VL_OUT_DA", c.VL_OUT_DA.ToDouble()},
                       {"VL_IPI", c.VL_IPI.ToDouble()}, {"VL_PIS", c.VL_PIS.ToDouble()},
                       {"VL_COFINS", c.VL_COFINS.ToDouble()}});
}

// A cancelled or denied document: its identification only.
void SoIdentificacao(TRegistroC100& c, TFiscCodSit situacao) {
  // Called after CabecalhoNota, it takes back the participant and the amounts and keeps model,
  // series, number and key. Clearing COD_PART is needed because ColetarReferencias does not
  // register the participants of such notes.
  c.COD_SIT = situacao;
  c.COD_PART.clear();
  c.VL_DOC = c.VL_DESC = c.VL_MERC = c.VL_FRT = c.VL_SEG = c.VL_OUT_DA = c.VL_IPI = c.VL_PIS = c.VL_COFINS = Currency();
}

}  // namespace

// For each incoming note, writes the C100, a C170 per item with the C171 of its tanks, and the
// C190 summed from those same items. Cancelled notes are part of the query, as they are filed too,
// by identification.
void TGeracaoSpedFiscal::NotasEntrada() {
  db::TQuery n(conexao_, "SqlNFE");
  Abrir(n, std::string("SELECT N.* FROM TNOTA N WHERE N.CTIPONFE = '2' AND ") + kNotasPeriodo +
               " ORDER BY N.DDATAENTSAIDA, N.HANDLE");
  if (n.IsEmpty()) {
    Linha("Sem NF-e de entrada...");
    return;
  }
  Linha("Registrando NF-e de entrada...");
  // Looked up once for the whole loop, as the same account goes on every C170.
  const std::string conta = BuscarContaBloco(conexao_, "C170", "Débito");
  std::map<std::string, int> tanques;  // tank number → product
  {
    db::TQuery t(conexao_, "SqlTemp3");
    Abrir(t, std::string("SELECT NRTANQUE, ID_PRODUTO FROM TANQUES WHERE ") + kDaEmpresa);
    // Tank numbers pass through Numeracao both here and in the search further down, so the two
    // tables are compared in one form even if they write the number differently.
    for (t.First(); !t.Eof(); t.Next()) tanques[Numeracao(Texto(t, "NRTANQUE"))] = Inteiro(t, "ID_PRODUTO");
  }
  db::TQuery itens(conexao_, "SqlNFEItem");
  db::TQuery tanquesNota(conexao_, "SqlNFETanque");
  const bool zera = opcoes_.ZeraIcmsEntradas;
  const int total = n.RecordCount();
  int numero = 0, pendentes = 0;
  for (n.First(); !n.Eof(); n.Next()) {
    Avanco("Inserindo NF-e Entrada (", ++numero, total);
    // Set before any record of the note is built, so that a failure in its head or items names
    // this note and not the one before.
    posicao_.Documento("C100", "NF-e de entrada " + Aparado(n, "NUMERONF") + " série " + Aparado(n, "NSERIE"));
    auto* c = sped_->Bloco_C.RegistroC100New();
    c->IND_OPER = TFiscIndOper::tpEntradaAquisicao;
    c->IND_EMIT = TFiscIndEmit::edTerceiros;
    CabecalhoNota(*c, n);
    if (!Aparado(n, "CPROTCANCELAMENTO").empty()) {
      SoIdentificacao(*c, TFiscCodSit::sdCancelado);
      Instalamento(pendentes, false);
      continue;
    }
    c->COD_SIT = TFiscCodSit::sdRegular;
    const int handle = Inteiro(n, "HANDLE");
    itens.SetSQL("SELECT * FROM TNOTAITEM WHERE ID_CONTRIBUINTE = :E AND TNOTA = :H ORDER BY NORDEMITEM");
    // :H is bound before Abrir, which adds the company and opens the query. The items are read in
    // NORDEMITEM order, so the C170 lines follow the note.
    itens.ParamByName("H").SetAsInteger(handle);
    Abrir(itens, itens.SQL());
    tanquesNota.SetSQL("SELECT NRTANQUE, QTD FROM TNOTATANQUE WHERE TNOTA = :H ORDER BY NRTANQUE");
    tanquesNota.ParamByName("H").SetAsInteger(handle);
    Abrir(tanquesNota, tanquesNota.SQL());

    Documento doc;
    for (itens.First(); !itens.Eof(); itens.Next()) {
      posicao_.Registro("C170 (item " + Aparado(itens, "NORDEMITEM") + ")");
      const int produto = Inteiro(itens, "FK_PRODUTO");
      auto* i = sped_->Bloco_C.RegistroC170New();
      i->NUM_ITEM = Texto(itens, "NORDEMITEM");
      i->COD_ITEM = std::to_string(produto);
      // "|" is the delimiter set in GerarFiscalBloco0; left inside a description it would split
      // the field and shift the ones after it.
      i->DESCR_COMPL = rtl::ReplaceAll(Texto(itens, "CDESCRICAOPRODUTO"), "|", "");
      i->QTD = Numero(itens, "NQTDECOMERCIALIZADA");
      i->UNID = Aparado(itens, "CUNIDADECOMERCIAL");
      i->VL_ITEM = Dinheiro(itens, "NVLRBRUTOPRODUTO");
      i->VL_DESC = Dinheiro(itens, "NDESC_VALOR");
      // The goods came in (the fuel into the tanks of C171): a physical movement.
      i->IND_MOV = TFiscIndMovFisica::mfSim;
      i->CST_ICMS = CstIcms(Texto(itens, "CICMS_ORIG"), Texto(itens, "CICMS_CST"));
      i->CFOP = Aparado(itens, "CCFOP");
      // With ZeraIcmsEntradas the ICMS and the substitution tax of incoming items are filed as
      // zero, base and amount alike. They then reach the C190, the C100 totals and creditos_ as
      // zero too, since all of these are summed from the values here.
      const Currency base = zera ? Currency() : Dinheiro(itens, "NICMS_VBC");
      const Currency icms = zera ? Currency() : Dinheiro(itens, "NICMS_VLRICMS");
      const TStDoItem st = zera ? TStDoItem{} : StCobrado(itens);
      const Currency baseSt = st.base, icmsSt = st.icms;
      i->VL_BC_ICMS = base;
      // The rate is derived from the amounts being filed and not read from the item. It is also
      // part of the C190 key below, so a C170 and the summary it falls into state the same rate.
      i->ALIQ_ICMS = Taxa(icms, base);
      i->VL_ICMS = icms;
      i->VL_BC_ICMS_ST = baseSt;
      i->ALIQ_ST = Taxa(icmsSt, baseSt);
      i->VL_ICMS_ST = icmsSt;
      i->IND_APUR = TFiscApuracaoIPI::iaMensal;
      i->CST_IPI = "02";
      i->VL_BC_IPI = Dinheiro(itens, "NIPITRIB_VLRBC");
      i->VL_IPI = Dinheiro(itens, "NIPITRIB_VIPI");
      i->ALIQ_IPI = Taxa(i->VL_IPI, i->VL_BC_IPI);
      // The item's own PIS and COFINS codes, as the EFD-Contribuições file states them.
      i->CST_PIS = CstContribuicaoDoItem(Texto(itens, "CPIS_CST"));
      i->VL_BC_PIS = Dinheiro(itens, "NPIS_VLRBC");
      i->VL_PIS = Dinheiro(itens, "NPIS_VPIS");
      i->ALIQ_PIS_PERC = Taxa(i->VL_PIS, i->VL_BC_PIS);
      // The rates in reais apply per unit of a quantity-based contribution.
      i->QUANT_BC_PIS = Numero(itens, "NPIS_QTDTRIB");
      i->ALIQ_PIS_R = Numero(itens, "NPIS_VLRALIQPROD");
      i->CST_COFINS = CstContribuicaoDoItem(Texto(itens, "CCOFINS_CST"));
      i->VL_BC_COFINS = Dinheiro(itens, "NCOFINS_VLRBC");
      i->VL_COFINS = Dinheiro(itens, "NCOFINS_VLRCOFINS");
      i->ALIQ_COFINS_PERC = Taxa(i->VL_COFINS, i->VL_BC_COFINS);
      i->QUANT_BC_COFINS = Numero(itens, "NCOFINS_QTDTRIB");
      i->ALIQ_COFINS_R = Numero(itens, "NCOFINS_ALIQPROD");
      i->COD_CTA = conta;
      ConfereNaoNegativos({{"QTD", i->QTD}, {"VL_ITEM", i->VL_ITEM.ToDouble()}, {"VL_DESC", i->VL_DESC.ToDouble()},
                           {"VL_BC_ICMS", base.ToDouble()}, {"VL_ICMS", icms.ToDouble()},
                           {"VL_BC_ICMS_ST", baseSt.ToDouble()}, {"VL_ICMS_ST", icmsSt.ToDouble()},
                           {"VL_BC_IPI", i->VL_BC_IPI.ToDouble()}, {"VL_IPI", i->VL_IPI.ToDouble()}});
      // The tanks the item's own product went into.
      for (tanquesNota.First(); !tanquesNota.Eof(); tanquesNota.Next()) {
        auto t = tanques.find(Numeracao(Texto(tanquesNota, "NRTANQUE")));
        // A note can fill several tanks with different fuels. Only a tank registered for this
        // item's product gets a C171 under it; a tank missing from TANQUES gets none.
        if (t == tanques.end() || t->second != produto) continue;
        auto* k = sped_->Bloco_C.RegistroC171New();
        k->NUM_TANQUE = NumeroTanqueBico(Texto(tanquesNota, "NRTANQUE"));
        k->QTDE = Numero(tanquesNota, "QTD");
      }
      auto& g = doc.Grupo(i->CST_ICMS, i->CFOP, i->ALIQ_ICMS);
      // The value of the operation is what the supplier charged: goods of 100.00 less 10.00
      // discount, plus 5.00 freight, 8.00 substitution tax and 3.00 IPI make 106.00. The
      // substitution tax is read again from the item because ZeraIcmsEntradas zeroes the filed
      // tax, not the price paid.
      g.operacao += i->VL_ITEM - i->VL_DESC + Dinheiro(itens, "NVFRETE") + Dinheiro(itens, "NVSEG") +
                    Dinheiro(itens, "NVOUTRAS") + StCobrado(itens).icms + i->VL_IPI;
      g.base += base, g.icms += icms, g.baseSt += baseSt, g.icmsSt += icmsSt, g.ipi += i->VL_IPI;
      doc.pisSt += Dinheiro(itens, "NPISST_VPIS");
      doc.cofinsSt += Dinheiro(itens, "NCOFINSST_VCOFINS");
    }
    doc.Totalizar(*c);
    Resumos(doc, true);
    // Must be the last step of the document: it may write and free the C100 that Totalizar and
    // Resumos have just completed.
    Instalamento(pendentes, false);
  }
  Instalamento(pendentes, true);
}

// Outgoing notes go out as C100 and C190 only: their items are read to be summed, not filed one by
// one. ZeraIcmsEntradas has no say here, and the ICMS adds to debitos_.
void TGeracaoSpedFiscal::NotasSaida() {
  db::TQuery n(conexao_, "SqlNFE");
  Abrir(n, std::string("SELECT N.* FROM TNOTA N WHERE N.CTIPONFE = '1' AND ") + kNotasPeriodo + " AND " +
               kSaidaArquivada + " ORDER BY N.DDATAENTSAIDA, N.HANDLE");
  if (n.IsEmpty()) {
    Linha("Sem NF-e de Saida...");
    return;
  }
  Linha("Registrando NF-e de Saida...");
  db::TQuery itens(conexao_, "SqlNFEAnalitico");
  const int total = n.RecordCount();
  int numero = 0, pendentes = 0;
  for (n.First(); !n.Eof(); n.Next()) {
    Avanco("Inserindo NF-e Saída (", ++numero, total);
    posicao_.Documento("C100", "NF-e de saída " + Aparado(n, "NUMERONF") + " série " + Aparado(n, "NSERIE"));
    auto* c = sped_->Bloco_C.RegistroC100New();
    c->IND_OPER = TFiscIndOper::tpSaidaPrestacao;
    c->IND_EMIT = TFiscIndEmit::edEmissaoPropria;
    CabecalhoNota(*c, n);
    if (!Aparado(n, "CPROTCANCELAMENTO").empty() || Denegada(n)) {
      // The cancellation protocol decides when both apply: a note that has one is filed as
      // cancelled, and as denied only when it has none.
      SoIdentificacao(*c, Aparado(n, "CPROTCANCELAMENTO").empty() ? TFiscCodSit::sdDoctoDenegado
                                                                   : TFiscCodSit::sdCancelado);
      Instalamento(pendentes, false);
      continue;
    }
    c->COD_SIT = TFiscCodSit::sdRegular;
    itens.SetSQL("SELECT * FROM TNOTAITEM WHERE ID_CONTRIBUINTE = :E AND TNOTA = :H ORDER BY NORDEMITEM");
    itens.ParamByName("H").SetAsInteger(Inteiro(n, "HANDLE"));
    Abrir(itens, itens.SQL());
    const std::string regime = RegimeDaNota(n, empresa_["REGIME"]);
    Documento doc;
    for (itens.First(); !itens.Eof(); itens.Next()) {
      posicao_.Registro("C190 (item " + Aparado(itens, "NORDEMITEM") + ")");
      // For such an item the note's own ICMS is left out, base and amount, so it falls into a
      // group with a zero base and adds nothing to the debits. The substitution tax is still
      // counted, as it is read apart from this test.
      const bool semIcms = SemIcmsProprioNoSimples(regime, itens);
      const Currency base = semIcms ? Currency() : Dinheiro(itens, "NICMS_VBC");
      const Currency icms = semIcms ? Currency() : Dinheiro(itens, "NICMS_VLRICMS");
      const TStDoItem st = StCobrado(itens);
      const Currency ipi = Dinheiro(itens, "NIPITRIB_VIPI"), icmsSt = st.icms;
      auto& g = doc.Grupo(CstIcms(Texto(itens, "CICMS_ORIG"), Texto(itens, "CICMS_CST")), Aparado(itens, "CCFOP"),
                          Taxa(icms, base));
      // The same sum as for incoming notes. The groups add up the items, while VL_DOC comes from
      // the note's head.
      g.operacao += Dinheiro(itens, "NVLRBRUTOPRODUTO") - Dinheiro(itens, "NDESC_VALOR") + Dinheiro(itens, "NVFRETE") +
                    Dinheiro(itens, "NVSEG") + Dinheiro(itens, "NVOUTRAS") + icmsSt + ipi;
      g.base += base, g.icms += icms, g.baseSt += st.base, g.icmsSt += icmsSt, g.ipi += ipi;
      doc.pisSt += Dinheiro(itens, "NPISST_VPIS");
      doc.cofinsSt += Dinheiro(itens, "NCOFINSST_VCOFINS");
    }
    doc.Totalizar(*c);
    Resumos(doc, false);
    Instalamento(pendentes, false);
  }
  Instalamento(pendentes, true);
}

namespace {

// A text of the coupons' heads, kept in their one buffer.
struct Trecho {
  // A place and a length instead of a pointer or a view: the buffer moves when it grows, which
  // would leave pointers dangling, while an offset stays right.
  std::uint32_t inicio = 0, tamanho = 0;
};

// One NFC-e's head, with the keys of its place in the file; its texts are
// in the buffer of TCabecalhosNfce, so that a month's heads take little
// memory and move as plain bytes.
struct CupomNfce {
  double movimento = 0;  // DATA_MOVIMENTO
  std::int64_t coo = 0;
  rtl::TDateTime hora;
  // Has two meanings in turn: while reading, the index of the value in cancelados; after
  // OrdenaCancelados, its rank in the engine's order. It can be compared between coupons only in
  // the second state.
  std::uint32_t postoCancelado = 0;  // CANCELADO's place among the coupons' values
  bool cancelada = false;            // its cancellation protocol is set
  Trecho serial, cupom, serie, documento, chave;
};

// The period's NFC-e heads as read, with what their order compares.
struct TCabecalhosNfce {
  // cupons and numeros run side by side: entry i of both belongs to the same coupon. That is why
  // the sort moves a list of indexes and leaves these two as they were read.
  std::vector<CupomNfce> cupons;
  std::vector<rtl::Variant> numeros;    // each coupon's NUMERONFCE as stored
  std::vector<rtl::Variant> cancelados;  // the CANCELADO values, one of each, as first met
  std::string textos;

  Trecho Guarda(std::string_view texto) {
    // The start is the buffer's size before the text is appended, so the two lines must keep this
    // order.
    const Trecho t{static_cast<std::uint32_t>(textos.size()), static_cast<std::uint32_t>(texto.size())};
    textos.append(texto);
    return t;
  }
  // The view points into textos and holds only while nothing more is stored, so texts are taken
  // out after the reading is over.
  std::string_view Texto(Trecho t) const { return std::string_view(textos).substr(t.inicio, t.tamanho); }
  // The place of a CANCELADO value among those met so far (GROUP BY's equality).
  std::uint32_t Cancelado(const rtl::Variant& valor, bool vaziosPrimeiro) {
    std::uint32_t i = 0;
    while (i < cancelados.size() && ComparaNaOrdemDoBanco(cancelados[i], valor, vaziosPrimeiro) != 0) ++i;
    // A value not met before goes to the end and i is then its index. The search is linear, which
    // suits a column holding few different values.
    if (i == cancelados.size()) cancelados.push_back(valor);
    return i;
  }
  // Numbers each coupon's CANCELADO by its value's place in the engine's
  // order: the sort then compares numbers.
  void OrdenaCancelados(bool vaziosPrimeiro) {
    // ordem lists the values in sorted order and posto is its inverse. If "S" was met first and
    // "N" second, ordem becomes {1, 0} and posto {1, 0}: coupons holding index 0 ("S") get rank 1
    // and those with "N" rank 0. It is to be run once, after the reading, since it replaces the
    // indexes with ranks.
    std::vector<std::uint32_t> ordem(cancelados.size()), posto(cancelados.size());
    for (std::uint32_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
    std::sort(ordem.begin(), ordem.end(), [this, vaziosPrimeiro](std::uint32_t a, std::uint32_t b) {
      return ComparaNaOrdemDoBanco(cancelados[a], cancelados[b], vaziosPrimeiro) < 0;
    });
    for (std::uint32_t i = 0; i < ordem.size(); ++i) posto[ordem[i]] = i;
    for (CupomNfce& c : cupons) c.postoCancelado = posto[c.postoCancelado];
  }
  // The file's order of two NFC-e: ORDER BY C.CANCELADO, C.DATA_MOVIMENTO,
  // C.COO, C.NUMERONFCE, C.SERIAL, as the engine places the values.
  bool Antes(std::uint32_t i, std::uint32_t j, bool vaziosPrimeiro) const {
    // Compares the cheap keys first and goes to the next one only on a tie. Two equal coupons give
    // false both ways, as std::sort requires of its comparison.
    const CupomNfce &a = cupons[i], &b = cupons[j];
    if (a.postoCancelado != b.postoCancelado) return a.postoCancelado < b.postoCancelado;
    if (a.movimento != b.movimento) return a.movimento < b.movimento;
    if (a.coo != b.coo) return a.coo < b.coo;
    if (const int c = ComparaNaOrdemDoBanco(numeros[i], numeros[j], vaziosPrimeiro); c != 0) return c < 0;
    return Texto(a.serial).compare(Texto(b.serial)) < 0;
  }
};

}  // namespace

void TGeracaoSpedFiscal::CuponsNfce() {
  // The coupons, read forward once in the engine's own order and put in the
  // file's here (their number is then known for the progress line); apart,
  // their items that were not cancelled, summed per coupon and tax group as
  // they are read.
  const bool vaziosPrimeiro = conexao_.StatementConnection().Engine() == db::TEngine::SQLite;
  TCabecalhosNfce lidos;
  {
    // The inner block ends the reader before IcmsDosCupons opens the next one on the same
    // connection.
    db::TLeitor q(conexao_, "SqlNFCE");
    Abrir(q, std::string("SELECT C.COO, C.SERIAL, C.SERIENFCE, C.NUMERONFCE, C.CHAVENFCE, C.DATA_MOVIMENTO, "
                         "C.DATAHORA, C.PROTOCOLONFCECANCEL, C.CANCELADO FROM CF_CUPOM C WHERE ") +
                 kCuponsNfce);
    // Column positions are resolved once, so the loop over a month of coupons does not search for
    // names on every row.
    const int cCoo = q.FieldIndex("COO"), cSerial = q.FieldIndex("SERIAL"), cSerie = q.FieldIndex("SERIENFCE");
    const int cNumero = q.FieldIndex("NUMERONFCE"), cChave = q.FieldIndex("CHAVENFCE");
    const int cCancelamento = q.FieldIndex("PROTOCOLONFCECANCEL"), cMovimento = q.FieldIndex("DATA_MOVIMENTO");
    const int cHora = q.FieldIndex("DATAHORA"), cCancelado = q.FieldIndex("CANCELADO");
    while (q.Next()) {
      CupomNfce& c = lidos.cupons.emplace_back();
      // Each row adds one entry to cupons and one to numeros; a way out of the loop between the
      // two would put the lists out of step.
      c.postoCancelado = lidos.Cancelado(q.Value(cCancelado), vaziosPrimeiro);
      lidos.numeros.push_back(q.Value(cNumero));
      c.movimento = q.AsDateTime(cMovimento).Value();
      c.coo = q.AsInteger(cCoo);
      // The serial is stored untrimmed because, together with COO, it is the key by which the
      // coupon's sums are found later. Series and number are trimmed, as they go into the file as
      // they are.
      c.serial = lidos.Guarda(q.AsString(cSerial));
      c.cupom = lidos.Guarda(q.AsString(cCoo));
      c.serie = lidos.Guarda(rtl::TrimView(q.AsString(cSerie)));
      c.documento = lidos.Guarda(rtl::TrimView(q.AsString(cNumero)));
      c.chave = lidos.Guarda(ChaveNfceNoTexto(q.AsString(cChave)));
      c.cancelada = !rtl::TrimView(q.AsString(cCancelamento)).empty();
      // A cancelled coupon files no dates, so its time is not read.
      if (!c.cancelada) c.hora = q.AsDateTime(cHora);
    }
  }
  const std::vector<CupomNfce>& cupons = lidos.cupons;
  if (cupons.empty()) {
    Linha("Sem NFC-e...");
    return;
  }
  // The heads stay where they were read; their places are sorted.
  lidos.OrdenaCancelados(vaziosPrimeiro);
  // Starts as 0, 1, 2 and so on, and is sorted in place of the heads, which hold offsets and whose
  // position links them to numeros.
  std::vector<std::uint32_t> ordem(cupons.size());
  for (std::uint32_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
  std::sort(ordem.begin(), ordem.end(),
            [&lidos, vaziosPrimeiro](std::uint32_t a, std::uint32_t b) { return lidos.Antes(a, b, vaziosPrimeiro); });
  Linha("Registrando NFC-e...");
  // Read only when there are coupons to file. It sums the items of all of them in one pass, which
  // spares a query per coupon in the loop below.
  const TIcmsDosCupons somasDosCupons = IcmsDosCupons(cupons.size());
  const int total = static_cast<int>(cupons.size());
  int numero = 0, pendentes = 0;
  // Kept outside the loop so that their memory is used again for each coupon.
  std::string documento, serial;
  for (const std::uint32_t i : ordem) {
    const CupomNfce& q = cupons[i];
    Avanco("Inserindo NFCE (", ++numero, total);
    documento.assign("NFC-e ").append(lidos.Texto(q.documento)).append(" série ").append(lidos.Texto(q.serie))
        .append(" (cupom ").append(lidos.Texto(q.cupom)).append(")");
    posicao_.Documento("C100", documento);
    auto* c = sped_->Bloco_C.RegistroC100New();
    c->IND_OPER = TFiscIndOper::tpSaidaPrestacao;
    c->IND_EMIT = TFiscIndEmit::edEmissaoPropria;
    c->COD_MOD = "65";
    c->CUPOM = lidos.Texto(q.cupom);
    c->SER = lidos.Texto(q.serie);
    c->NUM_DOC = lidos.Texto(q.documento);
    c->CHV_NFE = lidos.Texto(q.chave);
    // A cancelled coupon stops at this line with its model, series, number and key. The block
    // below, which holds dates, amounts and summaries, is for the regular ones.
    c->COD_SIT = q.cancelada ? TFiscCodSit::sdCancelado : TFiscCodSit::sdRegular;
    if (!q.cancelada) {
      c->DT_DOC = rtl::TDateTime(q.movimento).DateOnly();
      c->DT_E_S = q.hora.DateOnly();
      // A counter sale is paid when it is made, whatever the tender (cash,
      // card, Pix): cash, as the other two files state it.
      c->IND_PGTO = TFiscIndPgto::tpVista;
      c->IND_FRT = TFiscIndFrt::tfSemCobrancaFrete;
      serial.assign(lidos.Texto(q.serial));
      const TIcmsDosCupons::Cupom& cupom = somasDosCupons.Do(q.coo, serial);
      // A coupon whose items sum to 95.00 after 5.00 of discount files VL_DOC 95.00, VL_DESC 5.00
      // and VL_MERC 100.00.
      c->VL_DOC = cupom.total;
      c->VL_DESC = cupom.desconto;
      // The items' values are net of their discounts.
      c->VL_MERC = cupom.total + cupom.desconto;
      ResumosNfce(*c, cupom.icms);
    }
    Instalamento(pendentes, false);
  }
  Instalamento(pendentes, true);
}

// A number voided in the period: a document of its own, with its
// identification only (model, series, number), as the layout files it.
void TGeracaoSpedFiscal::NumerosInutilizados() {
  // The namespace has to be written out: inside the class the plain name means this method, which
  // hides the free function that reads the numbers. These documents are not counted by
  // Instalamento and wait for the closing write of the block.
  for (const TNumeroInutilizado& n : screens::NumerosInutilizados(conexao_, opcoes_.DtIni, opcoes_.DtFim)) {
    auto* c = sped_->Bloco_C.RegistroC100New();
    c->IND_OPER = TFiscIndOper::tpSaidaPrestacao;
    c->IND_EMIT = TFiscIndEmit::edEmissaoPropria;
    c->COD_MOD = n.modelo;
    c->COD_SIT = TFiscCodSit::sdDoctoNumInutilizada;
    c->SER = n.serie;
    c->NUM_DOC = std::to_string(n.numero);
  }
}

TIcmsDosCupons TGeracaoSpedFiscal::IcmsDosCupons(std::size_t cupons) const {
  db::TLeitor itens(conexao_, "SqlNFCEItens");
  // The coupons are chosen by the same condition as their heads, so the two readings match. The
  // rate stored with the sale goes before the product's current one. The LEFT JOIN keeps an item
  // whose product is gone, so its value still counts in the coupon, and an item with no CANCELADO
  // counts as sold.
  Abrir(itens, std::string("SELECT C.COO AS COO, C.SERIAL AS SERIAL, P.ICMS_ORIG AS ICMS_ORIG, P.ICMS_CST AS ") +
                   "ICMS_CST, P.CODIGOCFOP AS CODIGOCFOP, COALESCE(I.ALIQ, P.ICMS_ALIQ) AS ALIQ, I.VALOR_LIQ AS "
                   "VALOR_LIQ, I.DESCONTO AS DESCONTO, I.ID_PRODUTO AS ID_PRODUTO FROM CF_CUPOM C JOIN CF_CUPOM_ITEM I ON "
                   "I.COO = C.COO AND "
                   "I.SERIAL = C.SERIAL LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO WHERE " +
                   kCuponsNfce + " AND COALESCE(I.CANCELADO, 'N') <> 'S'");
  // The sums are built from the reader while it is open and returned by value, so nothing of the
  // query is needed afterwards. The flag tells whether the engine is SQLite, which sorts NULL
  // before other values.
  return TIcmsDosCupons(itens, conexao_.StatementConnection().Engine() == db::TEngine::SQLite, cupons);
}

// ------------------------------------------------------------------ blocks B, D, E and H

void TGeracaoSpedFiscal::GerarFiscalBlocoB() {
  Linha("Iniciando Bloco B...");
  // Block B is opened with the "no data" mark and nothing else, in every run, without an option to
  // leave it out.
  sped_->Bloco_B.RegistroB001New()->IND_MOV = TFiscIndMov::imSemDados;
  sped_->WriteBloco_B();
  Linha("Finalizado Bloco B...");
}

void TGeracaoSpedFiscal::GerarFiscalBlocoD() {
  Linha("Iniciando Bloco D...");
  // As with block B, only the opening record is filed and it states no movement; this one depends
  // on the BlocoD option.
  sped_->Bloco_D.RegistroD001New()->IND_MOV = TFiscIndMov::imSemDados;
  sped_->WriteBloco_D();
  Linha("Finalizado Bloco D...");
}

void TGeracaoSpedFiscal::GerarFiscalBlocoE() {
  Linha("Iniciando Bloco E...");
  sped_->Bloco_E.RegistroE001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* e = sped_->Bloco_E.RegistroE100New();
  e->DT_INI = opcoes_.DtIni.DateOnly();
  e->DT_FIN = opcoes_.DtFim.DateOnly();
  // The assessment of the documents filed: debits less credits, a balance
  // to pay or a credit carried forward.
  auto& a = e->RegistroE110;
  a.VL_TOT_DEBITOS = debitos_;
  a.VL_TOT_CREDITOS = creditos_;
  // Debits of 620.00 against credits of 500.00 give 120.00, filed both as the balance and as the
  // amount to pay. The other way round gives -120.00, filed as 120.00 to carry forward with the
  // sign turned. An exact zero takes the first branch.
  const Currency saldo = debitos_ - creditos_;
  if (saldo.Scaled() >= 0) {
    a.VL_SLD_APURADO = saldo;
    a.VL_ICMS_RECOLHER = saldo;
  } else {
    a.VL_SLD_CREDOR_TRANSPORTAR = Currency() - saldo;
  }
  sped_->WriteBloco_E();
  Linha("Finalizado Bloco E...");
}

void TGeracaoSpedFiscal::GerarFiscalBlocoH() {
  Linha("Iniciando Bloco H...");
  sped_->Bloco_H.RegistroH001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* h = sped_->Bloco_H.RegistroH005New();
  h->DT_INV = opcoes_.DataInventario.DateOnly();
  h->MOT_INV = opcoes_.MotivoInventario;
  // The same source that ColetarReferencias used for the items of block 0, so every H010 finds its
  // 0200. A notice it brings along is passed on to the user.
  const TFonteInventario fonte = FonteDoInventario(conexao_, opcoes_.Empresa, opcoes_.DataInventario);
  if (!fonte.aviso.empty()) verificacoes_.push_back(fonte.aviso);
  db::TQuery q(conexao_, "SqlTemp2");
  Abrir(q, "SELECT * FROM (" + fonte.sql + ") X ORDER BY X.ID_PRODUTO, X.COD_GRADE");
  if (q.IsEmpty()) {
    Linha("Sem Inventário Para a Data...");
  } else {
    Linha("Registrando Inventário...");
    // Any choice other than the sale price values the stock at cost.
    const bool custo = opcoes_.ValorInventario != TValorInventario::PrecoVenda;
    const std::string dia = rtl::DateToStr(opcoes_.DataInventario);
    q.First();
    // There is no q.Next() in this loop: LerItemInventario has to take the query past all rows of
    // the item, which the order by product keeps together. For the same reason unit, CST and rate
    // are read before that call; after it the query stands on the next item.
    while (!q.Eof()) {
      // One line per item, whatever the number of its variants.
      const std::string unidade = Aparado(q, "UNIDADE"), cst = CstIcms(Texto(q, "ICMS_ORIG"), Texto(q, "ICMS_CST"));
      const double aliquota = Numero(q, "ICMS_ALIQ");
      const TItemInventario item = LerItemInventario(q, "ID_PRODUTO", "LOJA", "DEPOSITO", custo ? "VALOR_CUSTO" : "VALOR_VENDA");
      const std::string codigo = std::to_string(item.produto);
      const double quantidade =
          QuantidadeDoLivro(item.quantidade, "H010 do inventário de " + dia + ", item " + codigo, "QTD",
                            "Corrija o estoque do item nessa data e gere o arquivo de novo.");
      // The inventory lists what is in stock: an item without stock is no line of it.
      if (quantidade == 0) continue;
      auto* i = sped_->Bloco_H.RegistroH010New();
      i->COD_ITEM = codigo;
      i->UNID = unidade;
      i->QTD = quantidade;
      i->VL_UNIT = item.valorUnitario;
      // Cents, so that the inventory's total is the sum of its lines as filed.
      i->VL_ITEM = Currency::FromDouble(item.valor);
      i->IND_PROP = TFiscIndProp::piInformante;
      i->COD_CTA = "1";
      // H005 was created before its lines, so its total grows as they are added, from the amounts
      // as filed. Skipped items add nothing.
      h->VL_INV += i->VL_ITEM;
      auto* t = sped_->Bloco_H.RegistroH020New();
      t->CST_ICMS = cst;
      // The base is the line's value as filed in H010 and not the unrounded item.valor, so H020
      // agrees with the line it belongs to.
      t->BC_ICMS = i->VL_ITEM;
      t->VL_ICMS = Percentual(t->BC_ICMS, Currency::FromDouble(aliquota));
    }
  }
  sped_->WriteBloco_H();
  Linha("Finalizado Bloco H...");
}

// ------------------------------------------------------------------ block 1

void TGeracaoSpedFiscal::GerarFiscalBloco1() {
  // Opens the block, states in 1010 which kinds of record follow, then writes them. It relies on
  // refs_ from block 0, so 1010, the registrations and the records below rest on one reading.
  Linha("Iniciando Bloco 1...");
  sped_->Bloco_1.Registro1001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* r = sped_->Bloco_1.Registro1010New();
  r->IND_EXP = r->IND_CCRF = r->IND_USINA = r->IND_VA = r->IND_EE = r->IND_FORM = r->IND_AER = "N";
  r->IND_GIAF1 = r->IND_GIAF3 = r->IND_GIAF4 = r->IND_REST_RESSARC_COMPL_ICMS = "N";
  r->IND_COMB = refs_->postoCombustivel ? "S" : "N";
  // Follows the same list that Bloco1Cartoes walks, so "S" goes together with at least one 1601
  // and "N" with none.
  r->IND_CART = refs_->administradoras.empty() ? "N" : "S";
  if (refs_->postoCombustivel) {
    Bloco1Combustiveis();
    Bloco1Bombas();
  }
  // Forgets the last day of the fuel book, so that a failure in the cards or in the write is not
  // blamed on it.
  posicao_.Limpa();
  Bloco1Cartoes();
  sped_->WriteBloco_1();
  Linha("Finalizado o Bloco 1...");
}

namespace {

// A tank's registered capacity as 1310 files it: whole litres, at most six
// digits. A tank without one stops the run, naming it and where to fill it in.
int CapacidadeDoTanque(double capacidade, const std::string& registro) {
  // Rounding comes before the range test: 0.5 becomes 1 and passes, 0.4 becomes 0 and stops the
  // run, as does 999999.5, which would need seven digits.
  const double litros = std::round(capacidade);
  if (litros >= 1 && litros <= 999999) return static_cast<int>(litros);
  throw EGeracaoInterrompida("Registro " + registro + ", campo CAP_TANQUE: o tanque não tem a capacidade "
                             "cadastrada, que o leiaute do período exige. Informe a capacidade do tanque em Cadastros "
                             "→ Arvore do Posto (página TANQUES, coluna CAPACIDADE) e gere o arquivo de novo.");
}

}  // namespace

// Writes a 1300 per page of the fuel book, with a 1310 per tank and a 1320 per nozzle beneath.
// Readings, nozzles and tanks are loaded into maps beforehand, so the loop over the pages runs no
// query of its own.
void TGeracaoSpedFiscal::Bloco1Combustiveis() {
  db::TQuery lmc(conexao_, "SqlLMC");
  Abrir(lmc, std::string("SELECT L.* FROM LMC L WHERE ") + kLmcPeriodo + " ORDER BY L.DATA, L.PRODUTO, L.CODIGO_LMC");
  if (lmc.IsEmpty()) {
    Linha("Sem Registro de LMC...");
    // 1010 declares a fuel retailer (IND_COMB "S"), whose file must carry
    // the day's fuel movement: told, so that the file is not filed so.
    verificacoes_.push_back(
        "Registro 1010: IND_COMB \"S\" (posto de combustível), mas o período não tem nenhum dia do LMC e o arquivo "
        "não traz os registros 1300. Gere o LMC dos dias do período (Movimento → LMC) e gere o arquivo de novo.");
    return;
  }
  Linha("Registrando LMC...");
  // The tank lines of every page and the nozzle readings, fetched once.
  struct Leitura {
    std::string bico;
    double abertura, fechamento, afericoes, vendas;
  };
  // Keyed by page and tank, with the nozzles in the order of the query. The volume sold is stored
  // without its sign.
  std::map<std::pair<int, std::string>, std::vector<Leitura>> leituras;
  db::TQuery q(conexao_, "SqlLMCVenda");
  Abrir(q, std::string("SELECT V.* FROM LMC_VENDA V JOIN LMC L ON L.CODIGO_LMC = V.CODIGO_LMC WHERE ") + kLmcPeriodo +
               " AND (V.ID_CONTRIBUINTE = :E OR V.ID_CONTRIBUINTE IS NULL) ORDER BY V.CODIGO_LMC, V.NRTANQUE, "
               "V.NRBICO");
  for (q.First(); !q.Eof(); q.Next())
    leituras[{Inteiro(q, "CODIGO_LMC"), Numeracao(Texto(q, "NRTANQUE"))}].push_back(
        {Aparado(q, "NRBICO"), Numero(q, "ABERTURA"), Numero(q, "FECHAMENTO"), Numero(q, "AFERICOES"),
         std::fabs(Numero(q, "VENDABICO"))});
  // The registered nozzles of each tank, used for a tank that has no reading on a page.
  std::map<std::string, std::vector<std::string>> bicosTanque;
  Abrir(q, std::string("SELECT NRBICO, NRTANQUE FROM BICOS WHERE ") + kDaEmpresa + " ORDER BY NRBICO");
  for (q.First(); !q.Eof(); q.Next()) bicosTanque[Numeracao(Texto(q, "NRTANQUE"))].push_back(Aparado(q, "NRBICO"));

  db::TQuery tanques(conexao_, "SqlLMCProd");
  Abrir(tanques, SqlTanquesLmc());
  struct Tanque {
    // The order of these members is relied on twice: the rows are stored by position below and
    // taken apart by position in the loop that writes 1310.
    std::string numero;
    double abertura, entradas, saidas, perdas, fechamento, capacidade;
  };
  std::map<int, std::vector<Tanque>> tanquesPagina;
  for (tanques.First(); !tanques.Eof(); tanques.Next())
    tanquesPagina[Inteiro(tanques, "CODIGO_LMC")].push_back(
        {Texto(tanques, "NRTANQUE"), Numero(tanques, "ABERTURA"), Numero(tanques, "ENTRADAS"),
         Numero(tanques, "SAIDAS"), Numero(tanques, "PERDAS"), Numero(tanques, "FECHAMENTO"),
         Numero(tanques, "CAPACIDADE")});
  // From layout 020 each 1310 states its tank's capacity in whole litres.
  const bool comCapacidade = versao_ >= TFiscVersaoLeiauteSPEDFiscal::vlVersao119;

  const int total = lmc.RecordCount();
  int numero = 0;
  for (lmc.First(); !lmc.Eof(); lmc.Next()) {
    Avanco("Inserindo LMC (", ++numero, total);
    // The book's volumes as they stand (a negative one stops the run, see
    // QuantidadeDoLivro); losses and gains without sign.
    const std::string dia = rtl::DateToStr(Data(lmc, "DATA"));
    const char* const correcao = "Corrija o LMC do dia e gere o arquivo de novo.";
    const int pagina = Inteiro(lmc, "CODIGO_LMC");
    const std::string registro = "1300 do LMC de " + dia + ", produto " + Texto(lmc, "PRODUTO");
    posicao_.Documento("1300", "LMC de " + dia + ", produto " + Texto(lmc, "PRODUTO"));
    // The tanks first, so that a negative stock names its tank.
    for (const Tanque& t : tanquesPagina[pagina]) {
      // This pass files nothing: QuantidadeDoLivro is called for its check alone and the result is
      // dropped. It covers the derived stock too: 1000 on opening, 5000 received and 6200 sold
      // give -200, which stops the run with the tank's name before the page's 1300 exists.
      const std::string onde = "1310 do LMC de " + dia + ", tanque " + t.numero;
      for (const auto& [campo, volume] : {std::pair{"ESTQ_ABERT", t.abertura}, std::pair{"VOL_ENTR", t.entradas},
                                          std::pair{"VOL_SAIDAS", t.saidas},
                                          std::pair{"ESTQ_ESCR", t.abertura + t.entradas - t.saidas},
                                          std::pair{"FECH_FISICO", t.fechamento}})
        QuantidadeDoLivro(volume, onde, campo, correcao);
    }
    const auto volume = [&](const char* coluna, const char* campo) {
      return QuantidadeDoLivro(Numero(lmc, coluna), registro, campo, correcao);
    };
    // One signed column feeds two fields: -12.5 is filed as a loss of 12.5 and a gain of 0, 12.5
    // the other way round, and 0 leaves both at 0. The tanks below follow the same rule with
    // PERDAS.
    const double ganho = Numero(lmc, "PERDASGANHOS");
    auto* p = sped_->Bloco_1.Registro1300New();
    p->COD_ITEM = Texto(lmc, "PRODUTO");
    p->DT_FECH = Data(lmc, "DATA").DateOnly();
    p->ESTQ_ABERT = volume("ESTOQUEABERTURA", "ESTQ_ABERT");
    p->VOL_ENTR = volume("TOTALRECEBIDO", "VOL_ENTR");
    p->VOL_DISP = volume("VOLUMEDISPONIVEL", "VOL_DISP");
    p->VOL_SAIDAS = volume("VENDASNODIA", "VOL_SAIDAS");
    p->ESTQ_ESCR = volume("ESTOQUEESCRITURAL", "ESTQ_ESCR");
    p->VAL_AJ_PERDA = ganho < 0 ? -ganho : 0;
    p->VAL_AJ_GANHO = ganho > 0 ? ganho : 0;
    p->FECH_FISICO = volume("ESTOQUEFECHAMENTO", "FECH_FISICO");

    posicao_.Registro("1310");
    for (const auto& [tanque, abertura, entradas, saidas, perdas, fechamento, capacidade] : tanquesPagina[pagina]) {
      auto* t = sped_->Bloco_1.Registro1310New();
      t->NUM_TANQUE = NumeroTanqueBico(tanque);
      // The capacity is asked for only when the layout has the field, so a period under an earlier
      // layout is not stopped by a tank registered without one.
      if (comCapacidade) t->CAP_TANQUE = CapacidadeDoTanque(capacidade, "1310 do LMC de " + dia + ", tanque " + tanque);
      t->ESTQ_ABERT = abertura;
      t->VOL_ENTR = entradas;
      // Available volume and book stock are worked out from the tank's own figures, whereas the
      // 1300 takes both from columns of the page. With 1000 on opening, 5000 received and 800 sold
      // they are 6000 and 5200.
      t->VOL_DISP = abertura + entradas;
      t->VOL_SAIDAS = saidas;
      t->ESTQ_ESCR = abertura + entradas - saidas;
      t->VAL_AJ_PERDA = perdas < 0 ? -perdas : 0;
      t->VAL_AJ_GANHO = perdas > 0 ? perdas : 0;
      t->FECH_FISICO = fechamento;

      // Searched with find, which adds no entry, so that a tank without readings is told from one
      // that has them and gets its registered nozzles instead.
      const auto lidas = leituras.find({pagina, Numeracao(tanque)});
      if (lidas != leituras.end()) {
        for (const auto& l : lidas->second) {
          auto* b = sped_->Bloco_1.Registro1320New();
          b->NUM_BICO = NumeroTanqueBico(l.bico);
          b->VAL_FECHA = l.fechamento;
          b->VAL_ABERT = l.abertura;
          b->VOL_AFERI = l.afericoes;
          b->VOL_VENDAS = l.vendas;
        }
      } else {
        // No reading that day: the tank's own nozzles, without movement.
        for (const auto& bico : bicosTanque[Numeracao(tanque)])
          sped_->Bloco_1.Registro1320New()->NUM_BICO = NumeroTanqueBico(bico);
      }
    }
  }
}

// Writes each pump with its seals and nozzles. The 1360 and 1370 records name no pump and belong
// to the 1350 created last, so a pump must be finished before the next one starts.
void TGeracaoSpedFiscal::Bloco1Bombas() {
  db::TQuery bombas(conexao_, "SqlBombas");
  Abrir(bombas, std::string("SELECT * FROM BOMBAS WHERE ") + kDaEmpresa + " ORDER BY NRBOMBA");
  db::TQuery bicos(conexao_, "SqlBicos");
  for (bombas.First(); !bombas.Eof(); bombas.Next()) {
    auto* b = sped_->Bloco_1.Registro1350New();
    b->SERIE = Texto(bombas, "SERIE");
    b->FABRICANTE = Texto(bombas, "NOME_FABRICANTE");
    b->MODELO = Texto(bombas, "MODELO");
    // "0" alone means analogue; a blank or any other value is filed as digital.
    b->TIPO_MEDICAO = Aparado(bombas, "TIPO_MEDICAO") == "0" ? TFiscMedicao::medAnalogico : TFiscMedicao::medDigital;
    auto* lacre = sped_->Bloco_1.Registro1360New();
    lacre->NUM_LACRE = Texto(bombas, "NUM_LACRE");
    lacre->DT_APLICACAO = Data(bombas, "DT_APLICACAO").DateOnly();
    // The first seal is written for every pump, the second only when it has a number, so a pump
    // has one or two 1360 records.
    if (!Aparado(bombas, "NUM_LACRE2").empty()) {
      auto* segundo = sped_->Bloco_1.Registro1360New();
      segundo->NUM_LACRE = Texto(bombas, "NUM_LACRE2");
      segundo->DT_APLICACAO = Data(bombas, "DT_APLICACAO2").DateOnly();
    }
    bicos.SetSQL(std::string("SELECT * FROM BICOS WHERE NRBOMBA = :NRBOMBA AND ") + kDaEmpresa + " ORDER BY NRBICO");
    bicos.ParamByName("NRBOMBA").SetAsInteger(Inteiro(bombas, "NRBOMBA"));
    Abrir(bicos, bicos.SQL());
    for (bicos.First(); !bicos.Eof(); bicos.Next()) {
      auto* n = sped_->Bloco_1.Registro1370New();
      // Nozzle and tank numbers go through the same function here as in 1310 and 1320, so that the
      // records name a nozzle or tank alike.
      n->NUM_BICO = NumeroTanqueBico(Texto(bicos, "NRBICO"));
      n->COD_ITEM = Texto(bicos, "CODIGO");
      n->NUM_TANQUE = NumeroTanqueBico(Texto(bicos, "NRTANQUE"));
    }
  }
}

void TGeracaoSpedFiscal::Bloco1Cartoes() {
  // A payment by a brand without administrator has no 1601, and without any
  // administrator the file says it had no card sales (IND_CART "N").
  for (const auto& [bandeira, total] : refs_->bandeirasSemAdministradora)
    verificacoes_.push_back("Registro 1601: os cupons pagos com o cartão " + bandeira + " (" +
                            rtl::FormatFloat("#,##0.00", total.ToDouble()) +
                            ") não têm administradora de cartão cadastrada, e o arquivo não traz o 1601 desses "
                            "pagamentos" +
                            (refs_->administradoras.empty() ? " (o 1010 informa IND_CART \"N\", sem vendas em cartão)"
                                                            : std::string()) +
                            ". Informe a administradora da bandeira (campo ID. Cliente) em Cadastros → Bandeiras e "
                            "gere o arquivo de novo.");
  // The messages above come before this way out, so payments by brands without an administrator
  // are reported even when no 1601 is written at all.
  if (refs_->administradoras.empty()) {
    Linha("Sem Registro de Cartões...");
    return;
  }
  Linha("Registrando Cartões...");
  for (const auto& [administradora, total] : refs_->administradoras) {
    auto* r = sped_->Bloco_1.Registro1601New();
    // The code is the CLIENTES id as text, the same form Bloco0Participantes gives COD_PART, so
    // the two match. The whole total goes to TOT_OUTROS.
    r->COD_PART_IP = std::to_string(administradora);
    r->COD_PART_IT = r->COD_PART_IP;
    r->TOT_OUTROS = total;
  }
}

// ------------------------------------------------------------------ block 9

void TGeracaoSpedFiscal::GerarFiscalBloco9() {
  Linha("Iniciando Bloco 9...");
  // Block 9 closes the file with the counts of the records written, so it has to come after every
  // other block.
  sped_->WriteBloco_9();
  Linha("Finalizado Bloco 9...");
  Linha("Arquivo Gerado...");
}

}  // namespace taxfiles::screens
