#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/db/Connection.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/geracao/ArquivosFiscais.h"

namespace taxfiles::contribuicoes_dados {

namespace {

// The company's notes of the period.
constexpr const char* kNotas = " N.ID_CONTRIBUINTE = :EMPRESA AND N.DDATAEMIT >= :D1 AND N.DDATAEMIT < :D2";
// An own note the tax authority denied.
constexpr const char* kDenegada =
    " (COALESCE(N.CSTAT, 0) IN (110, 301, 302, 303) OR COALESCE(N.MSG_RETORNO, '') LIKE '%Denegado%')";
// The notes a file lists: the purchases, and the own notes the tax authority
// authorised (cancelled later or not) or denied; one never authorised is no document.
const std::string kNotasArquivadas = std::string(kNotas) + " AND (N.CTIPONFE = '2' OR COALESCE(N.CPROTOCOLO, '') <> ''" +
                                     " OR COALESCE(N.CPROTCANCELAMENTO, '') <> '' OR" + kDenegada + ")";
// The company's coupons of the period.
// (A day column takes day parameters: SQLite compares the stored texts.)
constexpr const char* kCupons =
    " C.ID_CONTRIBUINTE = :EMPRESA AND C.DATA_MOVIMENTO >= :M1 AND C.DATA_MOVIMENTO < :M2";
// A consumer invoice the tax authority authorised.
constexpr const char* kNFCe = " C.ECF_TIPO = 'NFC-E' AND COALESCE(C.PROTOCOLONFCE, '') <> ''";
// Neither the coupon nor the item cancelled.
constexpr const char* kItemValido = " COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S'";

// The period's parameters that the statement names: D1, D2 for date-time
// columns, M1, M2 for day columns.
void Periodo(db::TQuery& q, rtl::TDateTime inicio, rtl::TDateTime fim) {
  const rtl::TDateTime de = inicio.DateOnly(), ate = fim.DateOnly().IncDay(1);
  for (const auto& [nome, valor] : {std::pair{"D1", de}, std::pair{"D2", ate}})
    if (q.Params().FindParam(nome)) q.ParamByName(nome).SetAsDateTime(valor);
  for (const auto& [nome, valor] : {std::pair{"M1", de}, std::pair{"M2", ate}})
    if (q.Params().FindParam(nome)) q.ParamByName(nome).SetAsDate(valor);
}

void Abrir(db::TQuery& q, const std::string& sql, const TPeriodo& p) {
  q.Close();
  q.SetSQL(sql);
  if (q.Params().FindParam("EMPRESA")) q.ParamByName("EMPRESA").SetAsInteger(p.Empresa);
  Periodo(q, p.Inicio, p.Fim);
  q.Open();
}

// The period's coupon items (every coupon's, for block 0) with their coupon
// and product. An item of an NFC-e (NFCE = 1) that is not cancelled has a
// value (VALOR_LIQ, DESCONTO): the ICMS sums leave the others out.
const std::string kItensDosCupons =
    std::string("SELECT C.COO AS COO, C.SERIAL AS SERIAL, CASE WHEN") + kNFCe +
    " THEN 1 ELSE 0 END AS NFCE, C.CANCELADO AS CUPOM_CANCELADO, I.CANCELADO AS ITEM_CANCELADO,"
    " I.ID_PRODUTO AS ID_PRODUTO, I.UNIDADE AS UNIDADE, P.ICMS_ORIG AS ICMS_ORIG, P.ICMS_CST AS ICMS_CST,"
    " P.CODIGOCFOP AS CODIGOCFOP, COALESCE(I.ALIQ, P.ICMS_ALIQ) AS ALIQ,"
    " CASE WHEN" + kNFCe + " AND COALESCE(I.CANCELADO, 'N') <> 'S' THEN I.VALOR_LIQ END AS VALOR_LIQ,"
    " CASE WHEN" + kNFCe + " AND COALESCE(I.CANCELADO, 'N') <> 'S' THEN I.DESCONTO END AS DESCONTO,"
    " I.DESCONTO_RAT AS DESCONTO_RAT, I.ACRESCIMO AS ACRESCIMO, I.ACRESCIMO_RAT AS ACRESCIMO_RAT,"
    " I.VALOR AS VALOR, I.QTD AS QTD, P.PIS_CST AS PIS_CST, P.PIS_ALIQ AS PIS_ALIQ,"
    " P.COFINS_CST AS COFINS_CST, P.COFINS_ALIQ AS COFINS_ALIQ"
    " FROM CF_CUPOM C JOIN CF_CUPOM_ITEM I ON I.COO = C.COO AND I.SERIAL = C.SERIAL"
    " LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO WHERE" + kCupons;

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

// The columns of kItensDosCupons that the sums read.
struct TColunasItemCupom {
  explicit TColunasItemCupom(const db::TQuery& q)
      : coo(q.FieldByName("COO")), serial(q.FieldByName("SERIAL")), nfce(q.FieldByName("NFCE")),
        cupomCancelado(q.FieldByName("CUPOM_CANCELADO")), itemCancelado(q.FieldByName("ITEM_CANCELADO")),
        produto(q.FieldByName("ID_PRODUTO")), unidade(q.FieldByName("UNIDADE")), cfop(q.FieldByName("CODIGOCFOP")),
        liquido(q.FieldByName("VALOR_LIQ")), desconto(q.FieldByName("DESCONTO")),
        descontoRateado(q.FieldByName("DESCONTO_RAT")), acrescimo(q.FieldByName("ACRESCIMO")),
        acrescimoRateado(q.FieldByName("ACRESCIMO_RAT")), preco(q.FieldByName("VALOR")), quantidade(q.FieldByName("QTD")),
        cstPis(q.FieldByName("PIS_CST")), aliqPis(q.FieldByName("PIS_ALIQ")), cstCofins(q.FieldByName("COFINS_CST")),
        aliqCofins(q.FieldByName("COFINS_ALIQ")) {}
  const db::TField &coo, &serial, &nfce, &cupomCancelado, &itemCancelado, &produto, &unidade, &cfop, &liquido,
      &desconto, &descontoRateado, &acrescimo, &acrescimoRateado, &preco, &quantidade, &cstPis, &aliqPis, &cstCofins,
      &aliqCofins;
};

TdmSPEDPIS::TdmSPEDPIS(db::TCustomConnection& conexao)
    : Contribuinte(conexao, "Contribuinte"),
      Contabilista(conexao, "CONTABILISTA"),
      sqlClientes(conexao, "sqlClientes"),
      sqlUnidades(conexao, "sqlUnidades"),
      sqlProdutos(conexao, "sqlProdutos"),
      sqlCFOP(conexao, "sqlCFOP"),
      sqlContas(conexao, "sqlContas"),
      sqlDadosC100(conexao, "sqlDadosC100"),
      sqlDadosC170(conexao, "sqlDadosC170"),
      sqlDadosC400(conexao, "sqlDadosC400"),
      sqlDadosC405(conexao, "sqlDadosC405"),
      sqlDadosC481(conexao, "sqlDadosC481"),
      sqlDadosC485(conexao, "sqlDadosC485"),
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
            kNotasArquivadas + " ORDER BY L.ID",
        p);
}

void TdmSPEDPIS::AbrirUnidades(const TPeriodo& p) {
  // The items' own units and the products' stock units, which 0200 names.
  LerCupons(p);
  sqlUnidades.Close();
  sqlUnidades.SetSQL("SELECT U.UNIDADE, U.DESCRICAO FROM UNIDADES U ORDER BY U.UNIDADE");
  sqlUnidades.SetFilter([this](const db::TDataSet& u) {
    const db::TField& unidade = u.FieldByName("UNIDADE");
    return !unidade.IsNull() && unidades_.contains(unidade.AsString());
  });
  sqlUnidades.SetFiltered(true);
  sqlUnidades.Open();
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

void TdmSPEDPIS::AbrirNaturezas(const TPeriodo& p) {
  Abrir(sqlCFOP,
        std::string("SELECT NA.CODIGO, NA.DESCRICAO FROM NATUREZA NA WHERE NA.CODIGO IN (SELECT P.COD_NATUREZA"
                    " FROM PRODUTOS P JOIN TNOTAITEM I ON I.FK_PRODUTO = P.ID JOIN TNOTA N ON N.HANDLE = I.TNOTA"
                    " WHERE") +
            kNotasArquivadas + ") ORDER BY NA.CODIGO",
        p);
}

void TdmSPEDPIS::AbrirContas() {
  sqlContas.Close();
  sqlContas.SetSQL(
      "SELECT P.CONTA, P.DESCRICAO, P.TIPO_CONTA, P.NATUREZA, P.COD_NAT_CC FROM PLANO_CONTAS P"
      " WHERE EXISTS (SELECT 1 FROM PLANO_CONTAS_CONFIG F WHERE F.CONTA = P.CONTA) ORDER BY P.CONTA");
  sqlContas.Open();
}

void TdmSPEDPIS::AbrirDocumentos(const TPeriodo& p) {
  Abrir(sqlDadosC100,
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
            kNotasArquivadas +
            // The consumer invoices' amounts are their items' sums (Cupom).
            " UNION ALL"
            " SELECT C.COO, '1', '0', NULL, '65', CASE WHEN C.CANCELADO = 'S' THEN '02' ELSE '00' END,"
            " CAST(C.SERIENFCE AS VARCHAR(10)), C.NUMERONFCE, C.CHAVENFCE, C.DATA_MOVIMENTO,"
            " COALESCE(C.DATAEMISSAONFCE, C.DATAHORA), 0, 1, 0, 0, '9', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, C.SERIAL, 1"
            " FROM CF_CUPOM C WHERE" +
            kCupons + " AND" + kNFCe +
            " AND EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL)"
            " ORDER BY 28, 10, 1",
        p);
  LerCupons(p);
}

void TdmSPEDPIS::LerCupons(const TPeriodo& p) {
  if (lidos_ == p) return;
  lidos_.reset();
  cupons_.clear();
  grupos_.clear();
  produtos_.clear();
  unidades_.clear();
  db::TQuery itens(conexao_, "sqlItensCupons");
  Abrir(itens, kItensDosCupons, p);
  const bool vaziosPrimeiro = conexao_.StatementConnection().Engine() == db::TEngine::SQLite;
  icmsCupons_ = std::make_unique<screens::TIcmsDosCupons>(itens, vaziosPrimeiro);
  const TColunasItemCupom colunas(itens);
  // At most a group per item: the groups are never moved while they are summed.
  grupos_.reserve(static_cast<std::size_t>(itens.RecordCount()));
  if (!SomarSeguidos(itens, colunas, vaziosPrimeiro)) SomarEspalhados(itens, colunas, vaziosPrimeiro);
  std::unordered_set<long long> produtos;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    if (!colunas.produto.IsNull()) produtos.insert(colunas.produto.AsInteger());
    if (!colunas.unidade.IsNull()) unidades_.insert(colunas.unidade.AsString());
  }
  itens.Close();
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

const screens::TIcmsCupom& TdmSPEDPIS::IcmsCupom(long long coo, const std::string& serial) const {
  static const screens::TIcmsCupom kSemItens;
  return icmsCupons_ ? icmsCupons_->Do(coo, serial).icms : kSemItens;
}

const TCupomNFCe& TdmSPEDPIS::Cupom(long long coo, const std::string& serial) const {
  static const TCupomNFCe kSemItens;
  const auto c = cupons_.find(TChaveCupom{coo, rtl::Trim(serial)});
  return c == cupons_.end() ? kSemItens : c->second;
}

std::span<const TGrupoNFCe> TdmSPEDPIS::GruposNFCe(const TCupomNFCe& cupom) const {
  return std::span<const TGrupoNFCe>(grupos_).subspan(cupom.PrimeiroGrupo, cupom.Grupos);
}

void TdmSPEDPIS::AbrirItensNota(long long handle) {
  sqlDadosC170.Close();
  sqlDadosC170.SetSQL(
      "SELECT I.*, P.COD_NATUREZA AS COD_NATUREZA FROM TNOTAITEM I LEFT JOIN PRODUTOS P ON P.ID = I.FK_PRODUTO"
      " WHERE I.TNOTA = :HANDLE ORDER BY I.NORDEMITEM, I.HANDLE");
  sqlDadosC170.ParamByName("HANDLE").SetAsInteger(handle);
  sqlDadosC170.Open();
}

namespace {

// COALESCE(campo, 'N') <> 'S'.
bool Valido(const db::TField& cancelado) { return cancelado.IsNull() || cancelado.AsString() != "S"; }

// One C175 group of a consumer invoice's items while they are summed.
struct TGrupoDeItens {
  // In the order of the group's ORDER BY.
  rtl::Variant cfop, cstPis, cstCofins, aliqPis, aliqCofins;
  std::string cfopTexto;
  rtl::Currency operacao, desconto;

  int Compara(const TGrupoDeItens& o, bool vaziosPrimeiro) const {
    for (auto campo : {&TGrupoDeItens::cfop, &TGrupoDeItens::cstPis, &TGrupoDeItens::cstCofins,
                       &TGrupoDeItens::aliqPis, &TGrupoDeItens::aliqCofins})
      if (const int c = screens::ComparaNaOrdemDoBanco(this->*campo, o.*campo, vaziosPrimeiro); c != 0) return c;
    return 0;
  }
};

void SomaAoGrupo(std::vector<TGrupoDeItens>& grupos, const TColunasItemCupom& c, rtl::Currency liquido,
                 rtl::Currency desconto, bool vaziosPrimeiro) {
  TGrupoDeItens item{c.cfop.Value(), c.cstPis.Value(), c.cstCofins.Value(), c.aliqPis.Value(),
                     c.aliqCofins.Value(), {}, {}, {}};
  auto g = std::find_if(grupos.begin(), grupos.end(),
                        [&](const TGrupoDeItens& x) { return x.Compara(item, vaziosPrimeiro) == 0; });
  if (g == grupos.end()) {
    item.cfopTexto = c.cfop.AsString();
    g = grupos.insert(grupos.end(), std::move(item));
  }
  g->operacao += liquido;
  g->desconto += desconto;
}

// Adds the current item of an NFC-e to its sums and groups.
void SomaItem(TCupomNFCe& cupom, std::vector<TGrupoDeItens>& grupos, const TColunasItemCupom& c, bool vaziosPrimeiro) {
  if (!Valido(c.itemCancelado)) return;
  const rtl::Currency liquido = c.liquido.AsCurrency();
  const rtl::Currency desconto = c.desconto.AsCurrency() + c.descontoRateado.AsCurrency();
  cupom.Documento.Soma(liquido);
  cupom.Desconto.Soma(desconto);
  if (!c.preco.IsNull() && !c.quantidade.IsNull())
    cupom.Mercadorias.SomaProduto(c.preco.AsCurrency(), Milionesimos(c.quantidade.AsFloat()));
  cupom.Outras.Soma(c.acrescimo.AsCurrency() + c.acrescimoRateado.AsCurrency());
  cupom.Pis.SomaProduto(liquido, MilionesimosDaTaxa(c.aliqPis.AsFloat()));
  cupom.Cofins.SomaProduto(liquido, MilionesimosDaTaxa(c.aliqCofins.AsFloat()));
  // A cancelled invoice has no C175.
  if (Valido(c.cupomCancelado)) SomaAoGrupo(grupos, c, liquido, desconto, vaziosPrimeiro);
}

// An invoice's groups, sorted, appended to `destino` as its C175 (and emptied).
void Fecha(TCupomNFCe& cupom, std::vector<TGrupoDeItens>& grupos, std::vector<TGrupoNFCe>& destino,
           bool vaziosPrimeiro) {
  std::sort(grupos.begin(), grupos.end(), [vaziosPrimeiro](const TGrupoDeItens& a, const TGrupoDeItens& b) {
    return a.Compara(b, vaziosPrimeiro) < 0;
  });
  cupom.PrimeiroGrupo = destino.size();
  cupom.Grupos = grupos.size();
  for (TGrupoDeItens& g : grupos)
    destino.push_back(GrupoNFCe(std::move(g.cfopTexto), g.cstPis, g.cstCofins, g.aliqPis.AsFloat(),
                                g.aliqCofins.AsFloat(), g.operacao, g.desconto));
  grupos.clear();
}

}  // namespace

bool TdmSPEDPIS::SomarSeguidos(db::TQuery& itens, const TColunasItemCupom& c, bool vaziosPrimeiro) {
  std::vector<TGrupoDeItens> doCupom;
  TChaveCupom atual{0, {}};
  TCupomNFCe* cupom = nullptr;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    if (c.nfce.AsInteger() != 1) continue;
    const long long coo = c.coo.AsInteger();
    if (std::string serial = rtl::Trim(c.serial.AsString()); !cupom || coo != atual.coo || serial != atual.serial) {
      if (cupom) Fecha(*cupom, doCupom, grupos_, vaziosPrimeiro);
      atual = TChaveCupom{coo, std::move(serial)};
      const auto [lugar, novo] = cupons_.try_emplace(atual);
      if (!novo) {
        cupons_.clear();
        grupos_.clear();
        return false;
      }
      cupom = &lugar->second;
    }
    SomaItem(*cupom, doCupom, c, vaziosPrimeiro);
  }
  if (cupom) Fecha(*cupom, doCupom, grupos_, vaziosPrimeiro);
  return true;
}

void TdmSPEDPIS::SomarEspalhados(db::TQuery& itens, const TColunasItemCupom& c, bool vaziosPrimeiro) {
  std::unordered_map<TChaveCupom, std::vector<TGrupoDeItens>, TEspalhaCupom> grupos;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    if (c.nfce.AsInteger() != 1) continue;
    const TChaveCupom chave{c.coo.AsInteger(), rtl::Trim(c.serial.AsString())};
    SomaItem(cupons_[chave], grupos[chave], c, vaziosPrimeiro);
  }
  for (auto& [chave, seus] : grupos) Fecha(cupons_[chave], seus, grupos_, vaziosPrimeiro);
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
