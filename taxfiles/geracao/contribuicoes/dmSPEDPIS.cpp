#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/db/Connection.h"
#include "platform/db/Leitor.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/contribuicoes/NaturezasDaReceita.h"
#include "taxfiles/geracao/ArquivosFiscais.h"

namespace taxfiles::contribuicoes_dados {

namespace {

// The company's notes of the period: its own by issue date, the purchases by
// the date they came in, as the EFD ICMS/IPI file takes them.
const std::string kNotas = " N.ID_CONTRIBUINTE = :EMPRESA AND " + screens::NotaDoPeriodo("M1", "M2");
// An own note the tax authority denied.
constexpr const char* kDenegada =
    " (COALESCE(N.CSTAT, 0) IN (110, 301, 302, 303) OR COALESCE(N.MSG_RETORNO, '') LIKE '%Denegado%')";
// The notes a file lists: the purchases, and the own notes the tax authority
// authorised (cancelled later or not) or denied; one never authorised is no document.
const std::string kNotasArquivadas = std::string(kNotas) + " AND (N.CTIPONFE = '2' OR COALESCE(N.CPROTOCOLO, '') <> ''" +
                                     " OR COALESCE(N.CPROTCANCELAMENTO, '') <> '' OR" + kDenegada + ")";
// A note neither cancelled nor denied: the only ones whose C100 names the
// party (a participant no record names is none of the file's).
const std::string kNotaRegular = std::string(" AND COALESCE(N.CPROTCANCELAMENTO, '') = '' AND NOT") + kDenegada;
// The company's coupons of the period.
// (A day column takes day parameters: SQLite compares the stored texts.)
constexpr const char* kCupons =
    " C.ID_CONTRIBUINTE = :EMPRESA AND C.DATA_MOVIMENTO >= :M1 AND C.DATA_MOVIMENTO < :M2";
// A consumer invoice the tax authority authorised.
constexpr const char* kNFCe = " C.ECF_TIPO = 'NFC-E' AND COALESCE(C.PROTOCOLONFCE, '') <> ''";
// Neither the coupon nor the item cancelled.
constexpr const char* kItemValido = " COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S'";

// The period's parameters that the statement names: D1, D2 for date-time
// columns, M1, M2 for day columns (and for notes, whose dates may be stored
// with or without a time).
void Periodo(db::TParams& params, rtl::TDateTime inicio, rtl::TDateTime fim) {
  const rtl::TDateTime de = inicio.DateOnly(), ate = fim.DateOnly().IncDay(1);
  for (const auto& [nome, valor] : {std::pair{"D1", de}, std::pair{"D2", ate}})
    if (db::TParam* param = params.FindParam(nome)) param->SetAsDateTime(valor);
  for (const auto& [nome, valor] : {std::pair{"M1", de}, std::pair{"M2", ate}})
    if (db::TParam* param = params.FindParam(nome)) param->SetAsDate(valor);
}

void Periodo(db::TQuery& q, rtl::TDateTime inicio, rtl::TDateTime fim) { Periodo(q.Params(), inicio, fim); }

void Abrir(db::TQuery& q, const std::string& sql, const TPeriodo& p) {
  q.Close();
  q.SetSQL(sql);
  if (q.Params().FindParam("EMPRESA")) q.ParamByName("EMPRESA").SetAsInteger(p.Empresa);
  Periodo(q, p.Inicio, p.Fim);
  q.Open();
}

// The period's coupon items (every coupon's, for block 0) with their coupon.
// The ICMS sums count the value (VALOR_LIQ, DESCONTO) of the items of an
// NFC-e (NFCE = 1) that are not cancelled: the reader of the rows tells them
// which, so that the statement works out the NFC-e once. The items'
// products' columns come from kProdutosDosCupons, read once (an item's ALIQ
// is its own or else its product's ICMS_ALIQ).
const std::string kItensDosCupons =
    std::string("SELECT C.COO AS COO, C.SERIAL AS SERIAL, CASE WHEN") + kNFCe +
    " THEN 1 ELSE 0 END AS NFCE, C.CANCELADO AS CUPOM_CANCELADO, I.CANCELADO AS ITEM_CANCELADO,"
    " I.ID_PRODUTO AS ID_PRODUTO, I.UNIDADE AS UNIDADE, I.ALIQ AS ALIQ,"
    " I.VALOR_LIQ AS VALOR_LIQ, I.DESCONTO AS DESCONTO, I.DESCONTO_RAT AS DESCONTO_RAT,"
    " I.ACRESCIMO AS ACRESCIMO, I.ACRESCIMO_RAT AS ACRESCIMO_RAT, I.VALOR AS VALOR, I.QTD AS QTD"
    " FROM CF_CUPOM C JOIN CF_CUPOM_ITEM I ON I.COO = C.COO AND I.SERIAL = C.SERIAL WHERE" +
    kCupons;
constexpr const char* kProdutosDosCupons =
    "SELECT P.ID AS ID, P.ICMS_ORIG AS ICMS_ORIG, P.ICMS_CST AS ICMS_CST, P.CODIGOCFOP AS CODIGOCFOP,"
    " P.ICMS_ALIQ AS ICMS_ALIQ, P.PIS_CST AS PIS_CST, P.PIS_ALIQ AS PIS_ALIQ, P.COFINS_CST AS COFINS_CST,"
    " P.COFINS_ALIQ AS COFINS_ALIQ FROM PRODUTOS P";

// The documents of block C: the notes ...
const std::string kNotasC100 =
    std::string(
        "SELECT N.HANDLE AS HANDLE, CASE WHEN N.CTIPONFE = '2' THEN '0' ELSE '1' END AS TIPONFE,"
        " CASE WHEN N.CTIPONFE = '2' THEN '1' ELSE '0' END AS TIPOEMITENTE, N.FK_CLIENTE AS FK_CLIENTE,"
        " N.CMODELONF AS CMODELONF,"
        " CASE WHEN COALESCE(N.CPROTCANCELAMENTO, '') <> '' THEN '02' WHEN") +
    kDenegada + " THEN '04' ELSE '00' END AS SITUACAONFE,"
    " CAST(N.NSERIE AS VARCHAR(10)) AS NSERIE, N.NUMERONF AS NUMERONF, N.CCHAVENFE AS CCHAVENFE,"
    " N.DDATAEMIT AS DDATAEMIT, N.DDATAENTSAIDA AS DDATAENTSAIDA, N.NTVNF AS NTVNF,"
    " N.NINDFORMAPAGAMENTO AS NINDFORMAPAGAMENTO, N.NTVDESC AS NTVDESC, N.NTVPROD_SERV AS NTVPROD_SERV,"
    " N.CMODFRETE AS CMODFRETE, N.NTVFRETE AS NTVFRETE, N.NTVOUTRO AS NTVOUTRO, N.NTVSEGURO AS NTVSEGURO,"
    " N.NTVBCICMS AS NTVBCICMS, N.NTVICMS AS NTVICMS, N.NTVBCICMSST AS NTVBCICMSST, N.NTICMSST AS NTICMSST,"
    " N.NTVIPI AS NTVIPI, N.NTVPIS AS NTVPIS, N.NTVCOFINS AS NTVCOFINS, CAST(NULL AS VARCHAR(60)) AS SERIAL,"
    " 0 AS ORIGEM FROM TNOTA N WHERE" +
    kNotasArquivadas;
// ... and the authorised consumer invoices with items (kComItens), in the
// same columns (their amounts are their items' sums: Cupom).
constexpr const char* kComItens =
    " AND EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL)";
// A consumer invoice's C100 columns: its own, and those the same for every
// invoice (a constant: quoted text, NULL or an integer).
struct TColunaCupomC100 {
  const char* nome;
  const char* sql;
  bool constante;
};
constexpr TColunaCupomC100 kColunasCupomC100[] = {
    {"HANDLE", "C.COO", false},
    {"TIPONFE", "'1'", true},
    {"TIPOEMITENTE", "'0'", true},
    {"FK_CLIENTE", "NULL", true},
    {"CMODELONF", "'65'", true},
    {"SITUACAONFE", "CASE WHEN C.CANCELADO = 'S' THEN '02' ELSE '00' END", false},
    {"NSERIE", "CAST(C.SERIENFCE AS VARCHAR(10))", false},
    {"NUMERONF", "C.NUMERONFCE", false},
    {"CCHAVENFE", "C.CHAVENFCE", false},
    {"DDATAEMIT", "C.DATA_MOVIMENTO", false},
    {"DDATAENTSAIDA", "COALESCE(C.DATAEMISSAONFCE, C.DATAHORA)", false},
    {"NTVNF", "0", true},
    {"NINDFORMAPAGAMENTO", "1", true},
    {"NTVDESC", "0", true},
    {"NTVPROD_SERV", "0", true},
    {"CMODFRETE", "'9'", true},
    {"NTVFRETE", "0", true},
    {"NTVOUTRO", "0", true},
    {"NTVSEGURO", "0", true},
    {"NTVBCICMS", "0", true},
    {"NTVICMS", "0", true},
    {"NTVBCICMSST", "0", true},
    {"NTICMSST", "0", true},
    {"NTVIPI", "0", true},
    {"NTVPIS", "0", true},
    {"NTVCOFINS", "0", true},
    {"SERIAL", "C.SERIAL", false},
    {"ORIGEM", "1", true}};

// The statement of the period's authorised consumer invoices giving their
// C100 columns: every one, or (`proprias`) their own only.
std::string CuponsC100(bool proprias) {
  std::string colunas;
  for (const TColunaCupomC100& c : kColunasCupomC100)
    if (!proprias || !c.constante) colunas += (colunas.empty() ? "" : ", ") + std::string(c.sql) + " AS " + c.nome;
  return "SELECT " + colunas + " FROM CF_CUPOM C WHERE" + kCupons + " AND" + kNFCe;
}
const std::string kCuponsC100 = CuponsC100(false);

// Opens `sql` on at most `quantos` of the IDs, from `primeiro` on: its ":IDS"
// becomes their parameters (NULL for none, which matches no row).
void AbrirPorIds(db::TQuery& q, const std::string& sql, const std::vector<long long>& ids, std::size_t primeiro,
                 std::size_t quantos) {
  const std::size_t fim = std::min(ids.size(), primeiro + quantos);
  std::string lista;
  for (std::size_t i = primeiro; i < fim; ++i) lista += (i == primeiro ? ":P" : ", :P") + std::to_string(i - primeiro);
  std::string texto = sql;
  texto.replace(texto.find(":IDS"), 4, lista.empty() ? "NULL" : lista);
  q.Close();
  q.SetSQL(texto);
  for (std::size_t i = primeiro; i < fim; ++i) q.ParamByName("P" + std::to_string(i - primeiro)).SetAsInteger(ids[i]);
  q.Open();
}

}  // namespace

TdmSPEDPIS::TdmSPEDPIS(db::TCustomConnection& conexao)
    : Contribuinte(conexao, "Contribuinte"),
      Contabilista(conexao, "CONTABILISTA"),
      sqlClientes(conexao, "sqlClientes"),
      sqlProdutos(conexao, "sqlProdutos"),
      sqlContas(conexao, "sqlContas"),
      sqlDadosC100(conexao, "sqlDadosC100"),
      sqlDadosC170(conexao, "sqlDadosC170"),
      sqlDadosC400(conexao, "sqlDadosC400"),
      sqlDadosC405(conexao, "sqlDadosC405"),
      sqlDadosC481(conexao, "sqlDadosC481"),
      sqlDadosC485(conexao, "sqlDadosC485"),
      sqlCupons(conexao, "sqlCupons"),
      conexao_(conexao) {}

void TdmSPEDPIS::AbrirEmpresa(int empresa) {
  Contribuinte.Close();
  Contribuinte.SetSQL("SELECT * FROM CONTRIBUINTE WHERE ID = :ID");
  Contribuinte.ParamByName("ID").SetAsInteger(empresa);
  Contribuinte.Open();
  Contabilista.Close();
  Contabilista.SetSQL("SELECT * FROM CONTABILISTA ORDER BY CODIGO");
  Contabilista.Open();
  contas_.clear();
  lidos_.reset();
}

void TdmSPEDPIS::AbrirClientes(const TPeriodo& p) {
  Abrir(sqlClientes,
        std::string("SELECT DISTINCT L.ID, L.RAZAOSOCIAL, L.CPF_CNPJ, L.IE, L.UF, L.CODMUN, L.ENDERECO, L.NUMERO,"
                    " L.COMPLEMENTO, L.BAIRRO FROM CLIENTES L JOIN TNOTA N ON N.FK_CLIENTE = L.ID WHERE") +
            kNotasArquivadas + kNotaRegular + " ORDER BY L.ID",
        p);
}

std::vector<TdmSPEDPIS::TUnidade> TdmSPEDPIS::UnidadesDoPeriodo(const TPeriodo& p) {
  // The items' own units and the products' stock units, which 0200 names.
  LerCupons(p);
  std::map<std::string, std::string> descricoes;
  db::TQuery q(conexao_, "sqlUnidades");
  q.SetSQL("SELECT U.UNIDADE, U.DESCRICAO FROM UNIDADES U");
  q.Open();
  for (; !q.Eof(); q.Next())
    if (!q.FieldByName("UNIDADE").IsNull()) descricoes[q.FieldByName("UNIDADE").AsString()] = q.FieldByName("DESCRICAO").AsString();
  std::vector<TUnidade> unidades;
  for (const std::string& u : std::set<std::string>(unidades_.begin(), unidades_.end())) {
    if (rtl::Trim(u).empty()) continue;
    const auto d = descricoes.find(u);
    unidades.push_back({u, d == descricoes.end() || rtl::Trim(d->second).empty() ? u : d->second});
  }
  return unidades;
}

void TdmSPEDPIS::AbrirProdutos(const TPeriodo& p) {
  LerCupons(p);
  AbrirProdutosDe(0);
}

bool TdmSPEDPIS::ProximosProdutos() {
  if (proximoProduto_ >= produtos_.size()) return false;
  AbrirProdutosDe(proximoProduto_);
  return true;
}

int TdmSPEDPIS::ProdutosDoPeriodo(const TPeriodo& p) {
  LerCupons(p);
  return static_cast<int>(produtos_.size());
}

void TdmSPEDPIS::AbrirProdutosDe(std::size_t primeiro) {
  AbrirPorIds(sqlProdutos,
              "SELECT P.CODANP, P.ID, P.DESCRICAO, P.EAN, P.UNIDADE, P.TIPO_ITEM, P.NCM, P.EX_TIPI, P.GENERO,"
              " P.ISS_CODSERV, P.ICMS_ALIQ FROM PRODUTOS P WHERE P.ID IN (:IDS) ORDER BY P.ID",
              produtos_, primeiro, kProdutosPorConsulta);
  proximoProduto_ = primeiro + kProdutosPorConsulta;
}

std::map<long long, std::string> TdmSPEDPIS::DescricoesDosProdutos(const std::vector<long long>& ids) {
  std::map<long long, std::string> descricoes;
  db::TQuery q(conexao_, "sqlDescricoes");
  for (std::size_t i = 0; i < ids.size(); i += kProdutosPorConsulta) {
    AbrirPorIds(q, "SELECT P.ID, P.DESCRICAO FROM PRODUTOS P WHERE P.ID IN (:IDS)", ids, i, kProdutosPorConsulta);
    for (; !q.Eof(); q.Next()) descricoes[q.FieldByName("ID").AsInteger()] = q.FieldByName("DESCRICAO").AsString();
  }
  return descricoes;
}

void TdmSPEDPIS::AbrirContas() {
  sqlContas.Close();
  sqlContas.SetSQL(
      "SELECT P.CONTA, P.DESCRICAO, P.TIPO_CONTA, P.NATUREZA, P.COD_NAT_CC FROM PLANO_CONTAS P"
      " WHERE EXISTS (SELECT 1 FROM PLANO_CONTAS_CONFIG F WHERE F.CONTA = P.CONTA) ORDER BY P.CONTA");
  sqlContas.Open();
}

void TdmSPEDPIS::AbrirDocumentos(const TPeriodo& p) {
  Abrir(sqlDadosC100, kNotasC100 + " UNION ALL " + kCuponsC100 + kComItens + " ORDER BY 28, 10, 1", p);
  LerCupons(p);
}

void TdmSPEDPIS::AbrirNotas(const TPeriodo& p) {
  Abrir(sqlDadosC100, kNotasC100 + " ORDER BY 10, 1", p);
  LerCupons(p);
}

int TdmSPEDPIS::CuponsDoPeriodo(const TPeriodo& p) {
  LerCupons(p);
  if (cuponsDocumentos_) return *cuponsDocumentos_;
  db::TParams params;
  for (const char* nome : {"EMPRESA", "M1", "M2"}) params.Add(nome);
  params.ParamByName("EMPRESA").SetAsInteger(p.Empresa);
  Periodo(params, p.Inicio, p.Fim);
  cuponsDocumentos_ = static_cast<int>(
      conexao_.StatementConnection()
          .ExecScalar(std::string("SELECT COUNT(*) FROM CF_CUPOM C WHERE") + kCupons + " AND" + kNFCe + kComItens,
                      params)
          .AsInteger());
  return *cuponsDocumentos_;
}

db::TLeitor& TdmSPEDPIS::AbrirCupons(const TPeriodo& p) {
  sqlCupons.SetSQL(CuponsC100(true) + " ORDER BY DDATAEMIT, HANDLE");
  // An expression, of no declared type in SQLite.
  sqlCupons.SetFieldType("DDATAENTSAIDA", db::TFieldType::DateTime);
  sqlCupons.ParamByName("EMPRESA").SetAsInteger(p.Empresa);
  Periodo(sqlCupons.Params(), p.Inicio, p.Fim);
  sqlCupons.Open();
  return sqlCupons;
}

std::vector<std::pair<std::string, rtl::Variant>> TdmSPEDPIS::ConstantesDosCupons() {
  std::vector<std::pair<std::string, rtl::Variant>> constantes;
  for (const TColunaCupomC100& c : kColunasCupomC100) {
    if (!c.constante) continue;
    const std::string_view sql = c.sql;
    rtl::Variant valor;
    if (sql.front() == '\'') valor = std::string(sql.substr(1, sql.size() - 2));
    else if (sql != "NULL") valor = static_cast<std::int64_t>(std::stoll(std::string(sql)));
    constantes.emplace_back(c.nome, std::move(valor));
  }
  return constantes;
}

const screens::TIcmsCupom& TdmSPEDPIS::IcmsCupom(long long coo, const std::string& serial) const {
  static const screens::TIcmsCupom kSemItens;
  return icmsCupons_ ? icmsCupons_->Do(coo, serial).icms : kSemItens;
}

const screens::TIcmsCupom* TdmSPEDPIS::IcmsComItens(long long coo, const std::string& serial) const {
  const screens::TIcmsDosCupons::Cupom* c = icmsCupons_ ? icmsCupons_->Achado(coo, serial) : nullptr;
  return c ? &c->icms : nullptr;
}

const TCupomNFCe& TdmSPEDPIS::Cupom(long long coo, const std::string& serial) const {
  static const TCupomNFCe kSemItens;
  const auto c = cupons_.find(TChaveCupom{coo, rtl::Trim(serial)});
  return c == cupons_.end() ? kSemItens : c->second;
}

void TdmSPEDPIS::GruposNFCe(const TCupomNFCe& cupom, std::vector<TGrupoNFCe>& grupos) const {
  grupos.resize(cupom.Grupos);
  for (std::size_t i = 0; i < cupom.Grupos; ++i) {
    const TGrupoGuardado& g = grupos_[cupom.PrimeiroGrupo + i];
    const TConfiguracaoGrupo& c = configuracoes_[g.configuracao];
    TGrupoNFCe& t = grupos[i];
    t.Naturezas.clear();
    for (std::size_t n = g.primeiraNatureza; n < g.primeiraNatureza + g.naturezas; ++n)
      t.Naturezas.push_back({naturezas_[partesNatureza_[n].natureza], partesNatureza_[n].valor});
    PreencheGrupoNFCe(t, c.cfop, c.cstPis, c.cstCofins, c.aliqPis, c.aliqCofins, g.operacao, g.desconto);
  }
}

std::size_t TdmSPEDPIS::TEspalhaConfiguracao::operator()(const TConfiguracaoGrupo& c) const {
  std::size_t h = std::hash<std::string>()(c.cfop);
  for (std::size_t parte : {std::hash<std::string>()(c.cstPis), std::hash<std::string>()(c.cstCofins),
                            std::hash<double>()(c.aliqPis), std::hash<double>()(c.aliqCofins)})
    h = h * 31 + parte;
  return h;
}

std::uint32_t TdmSPEDPIS::Natureza(const std::string& codigo) {
  std::string natureza = NaturezaReceita(codigo);
  const auto [lugar, nova] = posicaoNatureza_.try_emplace(natureza, static_cast<std::uint32_t>(naturezas_.size()));
  if (nova) naturezas_.push_back(std::move(natureza));
  return lugar->second;
}

void TdmSPEDPIS::LerNaturezasDosProdutos() {
  naturezaDoProduto_.clear();
  db::TLeitor l(conexao_, "sqlNaturezas");
  l.SetSQL("SELECT P.ID AS ID, P.COD_NATUREZA AS COD_NATUREZA FROM PRODUTOS P WHERE P.COD_NATUREZA IS NOT NULL");
  l.Open();
  const int id = l.FieldIndex("ID"), codigo = l.FieldIndex("COD_NATUREZA");
  while (l.Next()) {
    const std::uint32_t natureza = Natureza(l.AsString(codigo));
    if (!naturezas_[natureza].empty()) naturezaDoProduto_.emplace(l.AsInteger(id), natureza);
  }
}

void TdmSPEDPIS::LerProdutosDosCupons() {
  produtosDosCupons_.clear();
  semProduto_ = TProdutoDoCupom{};
  semProduto_.taxaPis = semProduto_.taxaCofins = MilionesimosDaTaxa(0);
  db::TLeitor l(conexao_, "sqlProdutosCupons");
  l.SetSQL(kProdutosDosCupons);
  l.Open();
  const int id = l.FieldIndex("ID"), origem = l.FieldIndex("ICMS_ORIG"), cst = l.FieldIndex("ICMS_CST"),
            cfop = l.FieldIndex("CODIGOCFOP"), aliquota = l.FieldIndex("ICMS_ALIQ"), cstPis = l.FieldIndex("PIS_CST"),
            aliqPis = l.FieldIndex("PIS_ALIQ"), cstCofins = l.FieldIndex("COFINS_CST"),
            aliqCofins = l.FieldIndex("COFINS_ALIQ");
  while (l.Next()) {
    if (l.IsNull(id)) continue;  // no item's
    TProdutoDoCupom& p = produtosDosCupons_[l.AsInteger(id)];
    p = {l.Value(origem),    l.Value(cst),       l.Value(cfop),
         l.Value(aliquota),  l.Value(cstPis),    l.Value(aliqPis),
         l.Value(cstCofins), l.Value(aliqCofins), l.AsString(cfop),
         MilionesimosDaTaxa(l.AsFloat(aliqPis)), MilionesimosDaTaxa(l.AsFloat(aliqCofins))};
  }
}

void TdmSPEDPIS::SemNatureza(long long produto, const rtl::Variant& cstPis, const rtl::Variant& cstCofins) {
  for (const std::string& cst : {CstContribuicaoItem(cstPis, false), CstContribuicaoItem(cstCofins, false)}) {
    if (!contribuicoes::CstSemContribuicao(cst)) continue;
    produtosSemNatureza_.emplace(produto, cst);
    return;
  }
}

std::uint32_t TdmSPEDPIS::Configuracao(TConfiguracaoGrupo configuracao) {
  const auto [lugar, nova] =
      posicaoConfiguracao_.try_emplace(configuracao, static_cast<std::uint32_t>(configuracoes_.size()));
  if (nova) configuracoes_.push_back(std::move(configuracao));
  return lugar->second;
}

void TdmSPEDPIS::AbrirItensNota(long long handle) {
  sqlDadosC170.Close();
  sqlDadosC170.SetSQL(
      "SELECT I.*, P.COD_NATUREZA AS COD_NATUREZA FROM TNOTAITEM I LEFT JOIN PRODUTOS P ON P.ID = I.FK_PRODUTO"
      " WHERE I.TNOTA = :HANDLE ORDER BY I.NORDEMITEM, I.HANDLE");
  sqlDadosC170.ParamByName("HANDLE").SetAsInteger(handle);
  sqlDadosC170.Open();
}

// What the consumer invoices' sums are made of (a named namespace: the
// reader of the sums below, a member of TdmSPEDPIS, holds them).
namespace somas_cupom {

// The columns of kItensDosCupons that the sums read.
struct TColunasItemCupom {
  explicit TColunasItemCupom(const db::TLeitor& l)
      : coo(l.FieldIndex("COO")), serial(l.FieldIndex("SERIAL")), nfce(l.FieldIndex("NFCE")),
        cupomCancelado(l.FieldIndex("CUPOM_CANCELADO")), itemCancelado(l.FieldIndex("ITEM_CANCELADO")),
        produto(l.FieldIndex("ID_PRODUTO")), unidade(l.FieldIndex("UNIDADE")), aliquota(l.FieldIndex("ALIQ")),
        liquido(l.FieldIndex("VALOR_LIQ")), desconto(l.FieldIndex("DESCONTO")),
        descontoRateado(l.FieldIndex("DESCONTO_RAT")), acrescimo(l.FieldIndex("ACRESCIMO")),
        acrescimoRateado(l.FieldIndex("ACRESCIMO_RAT")), preco(l.FieldIndex("VALOR")), quantidade(l.FieldIndex("QTD")) {}
  const int coo, serial, nfce, cupomCancelado, itemCancelado, produto, unidade, aliquota, liquido, desconto,
      descontoRateado, acrescimo, acrescimoRateado, preco, quantidade;
};

// COALESCE(campo, 'N') <> 'S'.
bool Valido(const db::TLeitor& l, int cancelado) { return l.IsNull(cancelado) || l.AsText(cancelado) != "S"; }

// What puts an item in a C175 group: its product's CFOP, CSTs and rates,
// the same for every item of the product in one pass over the items.
struct TChaveDoGrupo {
  // In the order of the group's ORDER BY.
  rtl::Variant cfop, cstPis, cstCofins, aliqPis, aliqCofins;
  std::string cfopTexto;
  std::optional<std::uint32_t> configuracao;  // TdmSPEDPIS::Configuracao's, once a group of them closes
  std::uint32_t igual = 0;  // the position of the pass's first key that compares equal (its own, at least)

  int Compara(const TChaveDoGrupo& o, bool vaziosPrimeiro) const {
    for (auto campo : {&TChaveDoGrupo::cfop, &TChaveDoGrupo::cstPis, &TChaveDoGrupo::cstCofins,
                       &TChaveDoGrupo::aliqPis, &TChaveDoGrupo::aliqCofins})
      if (const int c = screens::ComparaNaOrdemDoBanco(this->*campo, o.*campo, vaziosPrimeiro); c != 0) return c;
    return 0;
  }
};

// One C175 group of a consumer invoice's items while they are summed.
struct TGrupoDeItens {
  std::uint32_t chave;  // of the group's first item, in the pass's TChaveDoGrupo
  rtl::Currency operacao, desconto;
  std::uint32_t ordem = 0;  // of the invoice's groups, as they were met
};

// A consumer invoice's groups while its items are summed, with the groups'
// net values by nature of revenue (TdmSPEDPIS::Natureza) in the order met.
struct TGruposDoCupom {
  struct TParte {
    std::uint32_t grupo, natureza;  // grupo: the group's ordem
    rtl::Currency valor;
  };
  std::vector<TGrupoDeItens> grupos;
  std::vector<TParte> partes;

  void Soma(const std::vector<TChaveDoGrupo>& chaves, std::uint32_t chave, rtl::Currency liquido,
            rtl::Currency desconto, std::uint32_t natureza) {
    auto g = std::find_if(grupos.begin(), grupos.end(),
                          [&](const TGrupoDeItens& x) { return chaves[x.chave].igual == chaves[chave].igual; });
    if (g == grupos.end())
      g = grupos.insert(grupos.end(), {chave, {}, {}, static_cast<std::uint32_t>(grupos.size())});
    g->operacao += liquido;
    g->desconto += desconto;
    auto p = std::find_if(partes.begin(), partes.end(),
                          [&](const TParte& x) { return x.grupo == g->ordem && x.natureza == natureza; });
    if (p == partes.end()) p = partes.insert(partes.end(), {g->ordem, natureza, rtl::Currency()});
    p->valor += liquido;
  }
  void Esvazia() {
    grupos.clear();
    partes.clear();
  }
};

// Adds the current item of an NFC-e to its sums and groups, at its
// product's PIS and COFINS rates in millionths (`taxaPis`, `taxaCofins`);
// `chave()` gives the position of its group's key in `chaves`, `natureza()`
// the position of its nature of revenue.
template <class Chave, class Natureza>
void SomaItem(TCupomNFCe& cupom, TGruposDoCupom& grupos, const db::TLeitor& l, const TColunasItemCupom& c,
              std::int64_t taxaPis, std::int64_t taxaCofins, const std::vector<TChaveDoGrupo>& chaves, Chave&& chave,
              Natureza&& natureza) {
  if (!Valido(l, c.itemCancelado)) return;
  const rtl::Currency liquido = l.AsCurrency(c.liquido);
  const rtl::Currency desconto = l.AsCurrency(c.desconto) + l.AsCurrency(c.descontoRateado);
  cupom.Documento.Soma(liquido);
  cupom.Desconto.Soma(desconto);
  if (!l.IsNull(c.preco) && !l.IsNull(c.quantidade))
    cupom.Mercadorias.SomaProduto(l.AsCurrency(c.preco), Milionesimos(l.AsFloat(c.quantidade)));
  cupom.Outras.Soma(l.AsCurrency(c.acrescimo) + l.AsCurrency(c.acrescimoRateado));
  cupom.Pis.SomaProduto(liquido, taxaPis);
  cupom.Cofins.SomaProduto(liquido, taxaCofins);
  // A cancelled invoice has no C175.
  if (Valido(l, c.cupomCancelado)) grupos.Soma(chaves, chave(), liquido, desconto, natureza());
}

}  // namespace somas_cupom

using namespace somas_cupom;

// Each consumer invoice's items usually come together, and are summed as the
// next invoice begins; when one comes again later, the sums start over with
// every invoice's groups kept apart until the end (in the ICMS sums' next
// pass, or in a pass of their own). Every row also lists its item and unit.
class TdmSPEDPIS::TLeituraDosCupons : public screens::TItensDoLeitor {
public:
  TLeituraDosCupons(TdmSPEDPIS& dados, db::TLeitor& l, std::unordered_set<long long>& produtos, bool vaziosPrimeiro)
      : TItensDoLeitor(l), dados_(dados), c_(l), produtos_(produtos), vaziosPrimeiro_(vaziosPrimeiro) {}

  // After the ICMS sums: every invoice's sums complete.
  void Conclui() {
    if (modo_ == Modo::Desfeito) {
      Recomeca();
      for (Leitor().Open(); Leitor().Next();)
        if (Leitor().AsInteger(c_.nfce) == 1) SomaEspalhado();
    }
    if (modo_ == Modo::Seguidos) {
      if (cupom_) Fecha(*cupom_, doCupom_);
    } else {
      for (auto& [chave, seus] : espalhados_) Fecha(dados_.cupons_[chave], seus);
    }
    cupom_ = nullptr;
  }

  // The consumer invoices with items, when the ICMS sums read each one's
  // rows together (so that each begins once).
  std::optional<int> Cupons() const { return contados_ ? std::optional<int>(cupons_) : std::nullopt; }

  // The current item's product's ICMS columns, and its ALIQ (its own, or
  // else its product's).
  rtl::Variant Origem() const override { return ProdutoDoItem().origem; }
  rtl::Variant Cst() const override { return ProdutoDoItem().cst; }
  rtl::Variant Cfop() const override { return ProdutoDoItem().cfop; }
  rtl::Variant Aliquota() const override {
    const db::TLeitor& l = Leitor();
    return l.IsNull(c_.aliquota) ? ProdutoDoItem().aliquota : l.Value(c_.aliquota);
  }

protected:
  void Lida(bool primeira) override {
    if (primeira && lida_) {
      Recomeca();  // a pass of its own for the ICMS sums: these start over too
      contados_ = false;
    }
    lida_ = true;
    const db::TLeitor& l = Leitor();
    const bool nfce = l.AsInteger(c_.nfce) == 1;
    ContaValor(nfce && Valido(l, c_.itemCancelado));
    if (!l.IsNull(c_.produto)) produtos_.insert(l.AsInteger(c_.produto));
    if (!l.IsNull(c_.unidade)) dados_.unidades_.insert(l.AsString(c_.unidade));
    if (!nfce) return;
    Conta();
    if (modo_ == Modo::Seguidos) SomaSeguido();
    else if (modo_ == Modo::Espalhados) SomaEspalhado();
  }

private:
  enum class Modo { Seguidos, Desfeito, Espalhados };

  void Conta() {
    const db::TLeitor& l = Leitor();
    const long long coo = l.AsInteger(c_.coo);
    const std::string_view serial = l.AsText(c_.serial);
    if (cupons_ > 0 && coo == cooContado_ && serial == serialContado_) return;
    ++cupons_;
    cooContado_ = coo;
    serialContado_ = serial;
  }

  void SomaSeguido() {
    const db::TLeitor& l = Leitor();
    const long long coo = l.AsInteger(c_.coo);
    if (const std::string_view serial = rtl::TrimView(l.AsText(c_.serial));
        !cupom_ || coo != atual_.coo || serial != atual_.serial) {
      if (cupom_) Fecha(*cupom_, doCupom_);
      atual_ = TChaveCupom{coo, std::string(serial)};
      const auto [lugar, novo] = dados_.cupons_.try_emplace(atual_);
      if (!novo) {
        Recomeca();
        modo_ = Modo::Desfeito;  // the rest of the pass is left alone
        return;
      }
      cupom_ = &lugar->second;
    }
    const TProdutoDoCupom& produto = ProdutoDoItem();
    SomaItem(*cupom_, doCupom_, l, c_, produto.taxaPis, produto.taxaCofins, chaves_,
             [this] { return ChaveDoItem(); }, [this] { return NaturezaDoItem(); });
  }

  void SomaEspalhado() {
    const db::TLeitor& l = Leitor();
    const TChaveCupom chave{l.AsInteger(c_.coo), rtl::Trim(l.AsString(c_.serial))};
    const TProdutoDoCupom& produto = ProdutoDoItem();
    SomaItem(dados_.cupons_[chave], espalhados_[chave], l, c_, produto.taxaPis, produto.taxaCofins, chaves_,
             [this] { return ChaveDoItem(); }, [this] { return NaturezaDoItem(); });
  }

  // The current item's product's columns (looked up once for each run of
  // items of one product).
  const TProdutoDoCupom& ProdutoDoItem() const {
    const db::TLeitor& l = Leitor();
    const std::optional<long long> produto =
        l.IsNull(c_.produto) ? std::nullopt : std::optional<long long>(l.AsInteger(c_.produto));
    if (!produtoDoItem_ || produto != idDoProdutoDoItem_) {
      const auto achado = produto ? dados_.produtosDosCupons_.find(*produto) : dados_.produtosDosCupons_.end();
      produtoDoItem_ = achado == dados_.produtosDosCupons_.end() ? &dados_.semProduto_ : &achado->second;
      idDoProdutoDoItem_ = produto;
    }
    return *produtoDoItem_;
  }

  // The position in chaves_ of the current item's group key, read from the
  // row once for each product (and once for the items without one).
  std::uint32_t ChaveDoItem() {
    const db::TLeitor& l = Leitor();
    const std::optional<long long> produto =
        l.IsNull(c_.produto) ? std::nullopt : std::optional<long long>(l.AsInteger(c_.produto));
    if (chaves_.size() > 0 && produto == produtoDaUltimaChave_) return ultimaChave_;
    const auto [lugar, nova] = chaveDoProduto_.try_emplace(produto, static_cast<std::uint32_t>(chaves_.size()));
    if (nova) {
      const TProdutoDoCupom& p = ProdutoDoItem();
      TChaveDoGrupo k{p.cfop, p.cstPis, p.cstCofins, p.aliqPis, p.aliqCofins, p.cfopTexto, std::nullopt, lugar->second};
      // Keys that compare equal put their items in one group: a new key is
      // compared with the first of each group of keys, which are few.
      const auto igual = std::find_if(primeirasChaves_.begin(), primeirasChaves_.end(), [&](std::uint32_t i) {
        return chaves_[i].Compara(k, vaziosPrimeiro_) == 0;
      });
      if (igual == primeirasChaves_.end())
        primeirasChaves_.push_back(k.igual);
      else
        k.igual = *igual;
      chaves_.push_back(std::move(k));
    }
    produtoDaUltimaChave_ = produto;
    ultimaChave_ = lugar->second;
    return ultimaChave_;
  }

  // The current item's nature of revenue (its product's), a product without
  // one noted the first time it is met.
  std::uint32_t NaturezaDoItem() {
    const db::TLeitor& l = Leitor();
    if (l.IsNull(c_.produto)) return dados_.Natureza({});
    const long long produto = l.AsInteger(c_.produto);
    if (produto == ultimoProduto_) return naturezaDoUltimo_;
    const auto [lugar, semNatureza] = dados_.naturezaDoProduto_.try_emplace(produto, 0);
    if (semNatureza) {
      lugar->second = dados_.Natureza({});
      dados_.SemNatureza(produto, ProdutoDoItem().cstPis, ProdutoDoItem().cstCofins);
    }
    ultimoProduto_ = produto;
    naturezaDoUltimo_ = lugar->second;
    return naturezaDoUltimo_;
  }

  // An invoice's groups, sorted, kept as its C175 (and emptied).
  void Fecha(TCupomNFCe& cupom, TGruposDoCupom& doCupom) {
    std::vector<TGrupoDeItens>& grupos = doCupom.grupos;
    std::sort(grupos.begin(), grupos.end(), [this](const TGrupoDeItens& a, const TGrupoDeItens& b) {
      return chaves_[a.chave].Compara(chaves_[b.chave], vaziosPrimeiro_) < 0;
    });
    cupom.PrimeiroGrupo = dados_.grupos_.size();
    cupom.Grupos = grupos.size();
    for (const TGrupoDeItens& g : grupos) {
      const std::uint32_t configuracao = Configuracao(chaves_[g.chave]);
      // Only revenue without contribution goes by its nature (M410, M810).
      const TConfiguracaoGrupo& c = dados_.configuracoes_[configuracao];
      const bool porNatureza =
          contribuicoes::CstSemContribuicao(c.cstPis) || contribuicoes::CstSemContribuicao(c.cstCofins);
      const std::size_t primeira = dados_.partesNatureza_.size();
      for (const TGruposDoCupom::TParte& p : doCupom.partes)
        if (porNatureza && p.grupo == g.ordem) dados_.partesNatureza_.push_back({p.natureza, p.valor});
      dados_.grupos_.push_back({configuracao, static_cast<std::uint32_t>(primeira),
                                static_cast<std::uint32_t>(dados_.partesNatureza_.size() - primeira), g.operacao,
                                g.desconto});
    }
    doCupom.Esvazia();
  }

  // The group configuration of a key, the same for every group of it.
  std::uint32_t Configuracao(TChaveDoGrupo& k) {
    if (!k.configuracao)
      k.configuracao = dados_.Configuracao({k.cfopTexto, CstContribuicaoItem(k.cstPis, false),
                                            CstContribuicaoItem(k.cstCofins, false), k.aliqPis.AsFloat(),
                                            k.aliqCofins.AsFloat()});
    return *k.configuracao;
  }

  // Every sum dropped; the invoices go through espalhados_ from now on.
  void Recomeca() {
    dados_.cupons_.clear();
    dados_.grupos_.clear();
    dados_.partesNatureza_.clear();
    doCupom_.Esvazia();
    espalhados_.clear();
    chaves_.clear();  // a new pass reads the products anew
    primeirasChaves_.clear();
    chaveDoProduto_.clear();
    cupom_ = nullptr;
    modo_ = Modo::Espalhados;
  }

  TdmSPEDPIS& dados_;
  const TColunasItemCupom c_;
  std::unordered_set<long long>& produtos_;
  const bool vaziosPrimeiro_;
  Modo modo_ = Modo::Seguidos;
  bool lida_ = false;  // a row was read before
  bool contados_ = true;
  int cupons_ = 0;
  long long cooContado_ = 0;
  std::string serialContado_;
  TGruposDoCupom doCupom_;
  TChaveCupom atual_{0, {}};
  TCupomNFCe* cupom_ = nullptr;
  std::unordered_map<TChaveCupom, TGruposDoCupom, TEspalhaCupom> espalhados_;
  std::optional<long long> ultimoProduto_;
  std::uint32_t naturezaDoUltimo_ = 0;
  std::vector<TChaveDoGrupo> chaves_;
  std::vector<std::uint32_t> primeirasChaves_;  // the first key of each group of keys that compare equal
  std::unordered_map<std::optional<long long>, std::uint32_t> chaveDoProduto_;  // nullopt: no product
  std::optional<long long> produtoDaUltimaChave_;
  std::uint32_t ultimaChave_ = 0;
  mutable const TProdutoDoCupom* produtoDoItem_ = nullptr;
  mutable std::optional<long long> idDoProdutoDoItem_;
};

void TdmSPEDPIS::LerCupons(const TPeriodo& p) {
  if (lidos_ == p) return;
  lidos_.reset();
  cupons_.clear();
  cuponsDocumentos_.reset();
  grupos_.clear();
  configuracoes_.clear();
  posicaoConfiguracao_.clear();
  partesNatureza_.clear();
  naturezas_.clear();
  posicaoNatureza_.clear();
  produtosSemNatureza_.clear();
  produtos_.clear();
  unidades_.clear();
  LerNaturezasDosProdutos();
  LerProdutosDosCupons();
  std::unordered_set<long long> produtos;
  {
    // Room for every coupon of the period in the sums, which would otherwise
    // move their month of coupons over and over as they grow.
    db::TParams params;
    for (const char* nome : {"EMPRESA", "M1", "M2"}) params.Add(nome);
    params.ParamByName("EMPRESA").SetAsInteger(p.Empresa);
    Periodo(params, p.Inicio, p.Fim);
    const auto cupons = static_cast<std::size_t>(
        conexao_.StatementConnection()
            .ExecScalar(std::string("SELECT COUNT(*) FROM CF_CUPOM C WHERE") + kCupons, params)
            .AsInteger());
    cupons_.reserve(cupons);
    db::TLeitor itens(conexao_, "sqlItensCupons");
    itens.SetSQL(kItensDosCupons);
    itens.ParamByName("EMPRESA").SetAsInteger(p.Empresa);
    Periodo(itens.Params(), p.Inicio, p.Fim);
    itens.Open();
    const bool vaziosPrimeiro = conexao_.StatementConnection().Engine() == db::TEngine::SQLite;
    TLeituraDosCupons leitura(*this, itens, produtos, vaziosPrimeiro);
    icmsCupons_ = std::make_unique<screens::TIcmsDosCupons>(leitura, vaziosPrimeiro, cupons);
    leitura.Conclui();
    cuponsDocumentos_ = leitura.Cupons();
  }
  db::TQuery itens(conexao_, "sqlItensNotas");
  // The notes' items.
  Abrir(itens,
        std::string("SELECT I.FK_PRODUTO AS ID_PRODUTO, I.CUNIDADECOMERCIAL AS UNIDADE FROM TNOTAITEM I"
                    " JOIN TNOTA N ON N.HANDLE = I.TNOTA WHERE") +
            kNotasArquivadas,
        p);
  for (; !itens.Eof(); itens.Next()) {
    if (const db::TField& f = itens.FieldByName("ID_PRODUTO"); !f.IsNull()) produtos.insert(f.AsInteger());
    if (const db::TField& f = itens.FieldByName("UNIDADE"); !f.IsNull()) unidades_.insert(f.AsString());
  }
  produtos_.assign(produtos.begin(), produtos.end());
  std::sort(produtos_.begin(), produtos_.end());
  // The products' stock units.
  for (std::size_t i = 0; i < produtos_.size(); i += kProdutosPorConsulta) {
    AbrirPorIds(itens, "SELECT P.UNIDADE AS UNIDADE FROM PRODUTOS P WHERE P.ID IN (:IDS)", produtos_, i,
                kProdutosPorConsulta);
    for (const db::TField& f = itens.FieldByName("UNIDADE"); !itens.Eof(); itens.Next())
      if (!f.IsNull()) unidades_.insert(f.AsString());
  }
  lidos_ = p;
}

void TdmSPEDPIS::AbrirECFs(const TPeriodo& p) {
  Abrir(sqlDadosC400,
        std::string("SELECT DISTINCT '2D' AS MODELO, E.MODELO AS ECF_MODELO, E.SERIAL AS SERIAL,"
                    " E.ECF_CAIXA AS ECF_CAIXA FROM ECF E WHERE E.SERIAL IN (SELECT C.SERIAL FROM CF_CUPOM C"
                    " WHERE") +
            kCupons + " AND COALESCE(C.ECF_TIPO, '') <> 'NFC-E') ORDER BY E.SERIAL",
        p);
}

void TdmSPEDPIS::AbrirReducoes(const TPeriodo& p, const std::string& serial) {
  sqlDadosC405.Close();
  sqlDadosC405.SetSQL(
      "SELECT SERIAL, DATA_MOVIMENTO, CRO, CRZ, COO_FINAL, GT_FINAL, VENDABRUTA FROM CF_RZ"
      " WHERE SERIAL = :SERIAL AND DATA_MOVIMENTO >= :M1 AND DATA_MOVIMENTO < :M2 ORDER BY DATA_MOVIMENTO");
  sqlDadosC405.ParamByName("SERIAL").SetAsString(serial);
  Periodo(sqlDadosC405, p.Inicio, p.Fim);
  sqlDadosC405.Open();
}

void TdmSPEDPIS::AbrirLinhasReducao(db::TQuery& q, const char* tributo, int empresa, const std::string& serial,
                                    rtl::TDateTime dia) {
  const std::string t(tributo);
  q.Close();
  q.SetSQL("SELECT P." + t + "_CST AS CST, P." + t + "_ALIQ AS ALIQ, P." + t +
           "_ALIQPROD AS ALIQPROD, P.ID AS ID, SUM(I.VALOR_LIQ) AS VALOR_ITEM"
           " FROM CF_CUPOM C JOIN CF_CUPOM_ITEM I ON I.COO = C.COO AND I.SERIAL = C.SERIAL"
           " JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO"
           " WHERE C.SERIAL = :SERIAL AND C.ID_CONTRIBUINTE = :EMPRESA AND C.DATA_MOVIMENTO >= :M1"
           " AND C.DATA_MOVIMENTO < :M2 AND COALESCE(C.ECF_TIPO, '') <> 'NFC-E' AND" +
           std::string(kItemValido) + " GROUP BY P." + t + "_CST, P." + t + "_ALIQ, P." + t +
           "_ALIQPROD, P.ID ORDER BY P.ID");
  q.ParamByName("SERIAL").SetAsString(serial);
  q.ParamByName("EMPRESA").SetAsInteger(empresa);
  Periodo(q, dia, dia);
  q.Open();
}

void TdmSPEDPIS::AbrirLinhasPis(int empresa, const std::string& serial, rtl::TDateTime dia) {
  AbrirLinhasReducao(sqlDadosC481, "PIS", empresa, serial, dia);
}

void TdmSPEDPIS::AbrirLinhasCofins(int empresa, const std::string& serial, rtl::TDateTime dia) {
  AbrirLinhasReducao(sqlDadosC485, "COFINS", empresa, serial, dia);
}

std::string TdmSPEDPIS::BuscarContaBloco(const std::string& bloco, const std::string& natureza) {
  const auto chave = std::make_pair(bloco, natureza);
  if (const auto achada = contas_.find(chave); achada != contas_.end()) return achada->second;
  return contas_.emplace(chave, screens::BuscarContaBloco(conexao_, bloco, natureza)).first->second;
}

namespace {

constexpr std::int64_t kMilhao = 1000000;

std::int64_t Somado(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) throw std::overflow_error("soma de valores fora do limite");
  return r;
}

std::int64_t Multiplicado(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) throw std::overflow_error("soma de valores fora do limite");
  return r;
}

}  // namespace

void TSomaExata::Soma(rtl::Currency valor) { SomaProduto(valor, kMilhao); }

void TSomaExata::SomaProduto(rtl::Currency valor, std::int64_t fatorMilionesimos) {
  // Ten-thousandths times millionths.
  dezBilionesimos_ = Somado(dezBilionesimos_, Multiplicado(valor.Scaled(), fatorMilionesimos));
}

rtl::Currency TSomaExata::Moeda() const {
  std::int64_t inteiros = dezBilionesimos_ / kMilhao;
  const std::int64_t resto = dezBilionesimos_ % kMilhao;
  if (2 * (resto < 0 ? -resto : resto) >= kMilhao) inteiros += resto < 0 ? -1 : 1;
  return rtl::Currency::FromScaled(inteiros);
}

double TSomaExata::Valor() const { return static_cast<double>(dezBilionesimos_) / 1e10; }

std::int64_t Milionesimos(double valor) {
  const double x = valor * kMilhao;
  if (!(std::fabs(x) < 9e18)) throw std::overflow_error("quantidade fora do limite");
  return std::llround(x);
}

std::int64_t MilionesimosDaTaxa(double percentual) { return rtl::Currency::FromDouble(percentual).Scaled(); }

std::string DigitosOuZero(const std::string& texto) {
  if (rtl::Trim(texto).empty()) return "0";
  return rtl::OnlyDigits(texto);
}

}  // namespace taxfiles::contribuicoes_dados
