/*
 * Fills the NF-e document object from the stored note, its customer, the company and the product
 * tables, ready for the component to use. GerarNFe opens the main rows, puts them in a TContexto
 * and runs one step per group of the document. The steps depend on their order: the identification
 * and recipient decide how the items are taxed, and the items gather the sums, agreements and tax
 * base that totals and free text need. Bad required data raises EFiscDFeException and leaves the
 * object partly filled, so the caller must not use it after a failure.
 */
#include "invoicing/dmEnviarNFE.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "core/dm.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/RegrasNota.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/TabelasImpostos.h"
#include "nfe/model/TabelasPagamento.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "registrations/CodigosFiscais.h"
#include "registrations/dmCadastros.h"
#include "sales/FechamentoPedido.h"

namespace invoicing {

namespace {

using rtl::Currency;
using namespace nfe;
using invoicing::TLinha;

bool Positivo(Currency v) { return v > Currency(); }

// A whole number the layout needs, or the message that names the column.
int InteiroObrigatorio(const std::string& texto, const std::string& descricao) {
  long long v = 0;
  // Text that does not parse stops the build instead of entering the document as 0; the message
  // quotes it untrimmed, so stray characters show.
  if (!rtl::TryStrToInt(rtl::Trim(texto), v))
    throw EFiscDFeException(descricao + " não é um número inteiro: '" + texto + "'");
  return static_cast<int>(v);
}

// Pads on the left: 5 gives "05", 50 stays "50".
std::string DoisDigitos(int v) { return rtl::PadLeft(std::to_string(v), 2, '0'); }

// "Item 2 (OLEO LUBRIFICANTE 1L)", as the messages name an item of the note.
std::string ItemDaNota(const TLinha& it) {
  return "Item " + std::to_string(it.I("NORDEMITEM")) + " (" + it.Aparado("CDESCRICAOPRODUTO") + ")";
}

// Closes first, so the same query object can be reopened with other parameters, as the item and
// coupon loops do.
void AbrirQuery(db::TQuery& q, const std::string& sql, const db::TParamValues& params) {
  q.Close();
  q.SetSQL(sql);
  for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
  q.Open();
}

// Writes destino only when the code is known, so a failed conversion leaves the previous value in
// place. Callers choose between ignoring the result and raising on it.
template <typename E, typename F>
bool Converter(F conversor, const std::string& codigo, E& destino) {
  bool ok = false;
  const E v = conversor(ok, codigo);
  if (ok) destino = v;
  return ok;
}

// The interstate ICMS rate between two states for goods of that origin:
// 4 % for imported goods, 7 % from the South and Southeast (but ES) to the
// North, Northeast, Centre-West and ES, 12 % otherwise.
double AliquotaInterestadual(const std::string& ufOrigem, const std::string& ufDestino, TdfOrigemMercadoria orig) {
  using O = TdfOrigemMercadoria;
  // The origin of the goods is tested before the states, so imported goods get 4 whatever the
  // route.
  if (orig == O::oeEstrangeiraImportacaoDireta || orig == O::oeEstrangeiraAdquiridaBrasil ||
      orig == O::oeNacionalConteudoImportacaoSuperior40 || orig == O::oeNacionalConteudoImportacaoSuperior70)
    return 4;
  static constexpr std::array<std::string_view, 6> kSulSudeste = {"PR", "SC", "RS", "SP", "RJ", "MG"};
  const auto em = [](std::string_view uf) {
    return std::find(kSulSudeste.begin(), kSulSudeste.end(), uf) != kSulSudeste.end();
  };
  // SP to BA gives 7; BA to SP and SP to RJ give 12. ES is absent from the list, so it counts as a
  // 7 % destination but not as a 7 % origin.
  return em(ufOrigem) && !em(ufDestino) ? 7 : 12;
}

// What one build reads and keeps between its steps.
struct TContexto {
  // These are references to objects GerarNFe holds or was given, so the context must not outlive
  // that call.
  TdmNFE& dmNFE;
  TNFe& NFe;
  db::TQuery& nota;
  db::TQuery& cliente;
  db::TDataSet& empresa;
  db::TConnection& conexao;
  // Both are stored trimmed and in upper case, ready for comparison and for the rate lookup.
  std::string ufEmpresa{}, ufCliente{};
  std::string listaCupons{};  // "(12,15,)." once coupons were referenced
  // The agreements of the fuels whose single-phase ICMS was charged before
  // (CST 61), each once, in the order of the items.
  std::vector<std::string> normasMonoRet{};
  // Running sums over the items, written into the totals group by GerarTotais.
  Currency qBCMono{}, qBCMonoReten{}, qBCMonoRet{}, vFCPUFDest{}, vICMSUFDest{};
};

void GerarIde(TContexto& c, int vHandle, const std::function<rtl::TDateTime()>& agora) {
  const TLinha n(c.nota), e(c.empresa);
  c.NFe.infNFe.Versao(VersaoDFToDbl(c.dmNFE.FiscNFe1.Configuracoes().Geral().VersaoDF));
  TIde& ide = c.NFe.Ide;
  ide.cNF = vHandle;
  ide.modelo = 55;
  ide.serie = InteiroObrigatorio(n.T("NSERIE"), "A série da nota");
  ide.nNF = InteiroObrigatorio(n.T("NUMERONF"), "O número da nota");
  ide.dEmi = n.DT("DDATAEMIT");
  const rtl::TDateTime saida = n.DT("DDATAENTSAIDA").DateOnly();
  ide.dSaiEnt = saida;
  // The row supplies the day and the clock the time: an exit date of the 10th, built at 14:30,
  // gives the 10th at 14:30. Without an exit date the time stays zero as well.
  ide.hSaiEnt = saida.IsZero() ? saida : saida + agora().TimeOnly().Value();
  switch (n.I("NINDFORMAPAGAMENTO")) {
    case 1: ide.indPag = TdfIndicadorPagamento::ipVista; break;
    case 2: ide.indPag = TdfIndicadorPagamento::ipPrazo; break;
    case 3: ide.indPag = TdfIndicadorPagamento::ipOutras; break;
    // Any other value leaves indPag as it was in the object received.
    default: break;
  }
  const std::string tipo = n.Aparado("CTIPONFE");
  if (tipo == "1") ide.tpNF = TdfTipoNFe::tnSaida;
  else if (tipo == "2") ide.tpNF = TdfTipoNFe::tnEntrada;
  // An unknown emission setting raises here, before any other group is built.
  ide.tpEmis = FormaEmissaoDaEmpresa(e.I("CERTIFICADO_FORMAEMISSAO"),
                                     c.dmNFE.FiscNFe1.Configuracoes().WebServices().UFCodigo());
  switch (e.I("CERTIFICADO_AMBIENTE")) {
    case 0: ide.tpAmb = TdfTipoAmbiente::taProducao; break;
    case 1: ide.tpAmb = TdfTipoAmbiente::taHomologacao; break;
    default: break;
  }
  ide.verProc = "1.0.0.1";
  ide.cUF = SiglaUFToCodigo(c.ufEmpresa);
  ide.cMunFG = e.I("CODMUN");
  // The result is ignored, so an unknown purpose leaves finNFe unchanged.
  Converter<TdfFinalidadeNFe>(StrToFinalidadeNFe, n.Aparado("CFINALIDADEEMISSAO"), ide.finNFe);
  // A note made from an order of the desk is a sale with the buyer there.
  if (n.I("ID_PEDIDO") > 0) ide.indPres = TdfPresencaComprador::pcPresencial;
  // Emptied here and extended later by GerarCuponsReferenciados, so this step has to run before
  // that one.
  ide.NFref.Clear();
  if (!n.Aparado("REFNFE").empty()) ide.NFref.New().refNFe = n.Aparado("REFNFE");
}

void GerarEmitente(TContexto& c) {
  const TLinha e(c.empresa);
  TEmit& emit = c.NFe.Emit;
  emit.CNPJCPF = e.T("CNPJ");
  emit.IE = e.T("IE");
  emit.xNome = e.T("RAZAOSOCIAL");
  emit.xFant = e.T("NOMEFANTASIA");
  emit.enderEmit.fone = e.T("FONE1");
  // Punctuation is stripped first, so "12345-678" becomes 12345678; a postal code without digits
  // is refused with the column's description.
  emit.enderEmit.CEP = InteiroObrigatorio(rtl::OnlyDigits(e.T("CEP")), "O CEP da empresa");
  emit.enderEmit.xLgr = e.T("ENDERECO");
  emit.enderEmit.nro = e.T("NUMERO");
  emit.enderEmit.xCpl = e.T("COMPLEMENTO");
  emit.enderEmit.xBairro = e.T("BAIRRO");
  emit.enderEmit.cMun = e.I("CODMUN");
  emit.enderEmit.xMun = e.T("CIDADE");
  emit.enderEmit.UF = c.ufEmpresa;
  emit.enderEmit.cPais = 1058;
  emit.enderEmit.xPais = "BRASIL";
  // Fields the company row does not supply are emptied, so an object used before carries nothing
  // over.
  emit.IEST.clear();
  emit.IM.clear();
  emit.CNAE.clear();
  // GerarTotais later reads this CRT to decide whether the ICMS totals are recomputed from the
  // items.
  switch (e.I("REGIME")) {
    case 1: emit.CRT = TdfCRT::crtSimplesNacional; break;
    case 2: emit.CRT = TdfCRT::crtSimplesExcessoReceita; break;
    case 3: emit.CRT = TdfCRT::crtRegimeNormal; break;
    default: break;
  }
}

void GerarDestinatario(TContexto& c) {
  const TLinha d(c.cliente), n(c.nota);
  TDest& dest = c.NFe.Dest;
  dest.CNPJCPF = d.T("CPF_CNPJ");
  dest.xNome = d.T("RAZAOSOCIAL");
  dest.ISUF.clear();
  dest.EnderDest.fone = d.T("FONE1");
  dest.EnderDest.CEP = static_cast<int>(rtl::StrToIntDef(d.Aparado("CEP"), 0));
  dest.EnderDest.xLgr = d.T("ENDERECO");
  dest.EnderDest.nro = d.T("NUMERO");
  dest.EnderDest.xCpl = d.T("COMPLEMENTO");
  dest.EnderDest.xBairro = d.T("BAIRRO");
  dest.EnderDest.cMun = d.I("CODMUN");
  dest.EnderDest.xMun = d.T("CIDADE");
  dest.EnderDest.UF = d.T("UF");
  dest.EnderDest.cPais = 1058;
  dest.EnderDest.xPais = "BRASIL";

  const bool juridica = d.Aparado("PESSOA") == "J";
  const bool isento = d.Aparado("ISENTO_IE") == "S";
  const bool finalidadeNormal = n.Aparado("CFINALIDADEEMISSAO") == "1";
  TdfConsumidorFinal& indFinal = c.NFe.Ide.indFinal;
  // Three cases follow: not exempt is a contributor with its IE; exempt, a company, and an IE
  // other than "000000000" is exempt; everyone else is a non-contributor. The IE is written only
  // in the first case.
  if (!isento) {
    dest.IE = d.T("IE");
    dest.indIEDest = TdfindIEDest::inContribuinte;
    // A contributor is marked as final consumer only on a note of purpose 1; for other purposes
    // indFinal keeps its value.
    if (finalidadeNormal) indFinal = TdfConsumidorFinal::cfConsumidorFinal;
  } else if (juridica && d.Aparado("IE") != "000000000") {
    dest.IE.clear();
    dest.indIEDest = TdfindIEDest::inIsento;
  } else {
    dest.IE.clear();
    dest.indIEDest = TdfindIEDest::inNaoContribuinte;
    // Together with inNaoContribuinte this is what GerarICMSUFDest tests, so the recipient must be
    // built before the items.
    indFinal = TdfConsumidorFinal::cfConsumidorFinal;
  }
}

// The pick-up or delivery place: a registered person's address.
template <typename TLocal>
void GerarLocal(TContexto& c, const char* coluna, TLocal& local) {
  const std::string id = TLinha(c.nota).Aparado(coluna);
  // A blank column means the note has no separate place, and the group stays untouched. An id that
  // is given but not found raises.
  if (id.empty()) return;
  db::TQuery q(c.conexao, "sqlLocal");
  AbrirQuery(q, "SELECT * FROM CLIENTES WHERE ID = :ID", {{"ID", rtl::StrToIntDef(id, 0)}});
  if (q.IsEmpty()) throw EFiscDFeException(std::string("Local da nota não cadastrado (") + coluna + " " + id + ")");
  const TLinha l(q);
  local.CNPJCPF = l.T("CPF_CNPJ");
  local.xLgr = l.T("ENDERECO");
  local.nro = l.T("NUMERO");
  local.xCpl = l.T("COMPLEMENTO");
  local.xBairro = l.T("BAIRRO");
  local.cMun = l.I("CODMUN");
  local.xMun = l.T("CIDADE");
  local.UF = l.T("UF");
}

// Each referenced consumer invoice by its number: its key from the coupon table.
void GerarCuponsReferenciados(TContexto& c, int vHandle) {
  db::TQuery refs(c.conexao, "TCUPOMREFERENCIADO");
  // The coupons are appended after any REFNFE key that GerarIde has put in the same list.
  AbrirQuery(refs, "SELECT COO FROM TNOTACUPOM WHERE TNOTA = :H ORDER BY COO", {{"H", vHandle}});
  std::string lista;
  db::TQuery cupom(c.conexao, "sqlCupom");
  for (refs.First(); !refs.Eof(); refs.Next()) {
    const std::string coo = TLinha(refs).Aparado("COO");
    AbrirQuery(cupom, "SELECT NUMERONFCE, CHAVENFCE FROM CF_CUPOM WHERE NUMERONFCE = :N AND ECF_TIPO = 'NFC-E'",
               {{"N", rtl::StrToIntDef(coo, 0)}});
    if (cupom.IsEmpty()) throw EFiscDFeException("NFC-e referenciada não encontrada: " + coo);
    const TLinha l(cupom);
    const std::string chave = l.Aparado("CHAVENFCE");
    // The first three characters of the stored key are dropped, so a key stored with a
    // three-letter prefix keeps only its digits. A text of three characters or fewer gives an
    // empty key.
    c.NFe.Ide.NFref.New().refNFe = chave.size() > 3 ? chave.substr(3) : std::string();
    lista += l.Aparado("NUMERONFCE") + ",";
  }
  if (!lista.empty()) c.listaCupons = "(" + lista + ").";
}

void GerarVeiculo(TContexto& c, int handleItem, TveicProd& v) {
  db::TQuery q(c.conexao, "QryVeiculos");
  AbrirQuery(q, "SELECT * FROM TNOTAITVEICULO WHERE TNOTAITEM = :I ORDER BY HANDLE", {{"I", handleItem}});
  // An item without vehicle rows leaves the group untouched. With several rows each pass
  // overwrites the previous one, so the row with the highest HANDLE is the one that stays.
  for (q.First(); !q.Eof(); q.Next()) {
    const TLinha r(q);
    switch (r.I("CTPOP")) {
      case 1: v.tpOP = TdfTipoOperacao::toVendaConcessionaria; break;
      case 2: v.tpOP = TdfTipoOperacao::toFaturamentoDireto; break;
      case 3: v.tpOP = TdfTipoOperacao::toVendaDireta; break;
      // Codes outside 1 to 3 count as other operations, a missing one read as 0 included.
      default: v.tpOP = TdfTipoOperacao::toOutros; break;
    }
    v.chassi = r.T("CCHASSI");
    v.cCor = r.T("CCODIGOCOR");
    v.xCor = r.T("CDESCRICAOCOR");
    v.cCorDENATRAN = r.T("NCORDENATRAN");
    v.pot = r.T("CPOTENCIAMOTOR");
    v.Cilin = r.T("CPOTENCIACM3");
    v.pesoL = r.T("CPESOLIQUIDO");
    v.pesoB = r.T("CPESOBRUTO");
    v.nSerie = r.T("NUMEROSERIE");
    v.tpComb = r.T("CTIPOCOMBUSTIVEL");
    v.nMotor = r.T("CNUMEROMOTOR");
    v.CMT = r.T("CCMKG");
    v.dist = r.T("CDISTANCIAEIXOS");
    v.anoMod = r.I("NANOMODELO");
    v.anoFab = r.I("NANOFABRICACAO");
    v.tpPint = r.T("CTIPOPINTURA");
    v.tpVeic = r.I("NTIPOVEICULO");
    v.espVeic = r.I("NESPECIEVEICULO");
    v.VIN = r.T("CVIN");
    switch (r.I("NCONDICAOVEICULO")) {
      case 1: v.condVeic = TdfCondicaoVeiculo::cvInacabado; break;
      case 2: v.condVeic = TdfCondicaoVeiculo::cvSemiAcabado; break;
      default: v.condVeic = TdfCondicaoVeiculo::cvAcabado; break;
    }
    v.cMod = r.T("NCODMARCAMODELO");
  }
}

void GerarProduto(TContexto& c, const TLinha& it, const TLinha* prod, TDetCollectionItem& det) {
  TProd& p = det.Prod;
  // The row's own order number is used, not the position in the loop, and messages name the item
  // by this same number.
  p.nItem = it.I("NORDEMITEM");
  p.CEST = it.T("CODIGO_CEST");
  // The program setting chooses between the product's reference and its id. When the product row
  // is gone, prod is null: the reference is then empty, while the id falls back to the one stored
  // on the item.
  if (c.dmNFE.Dm().vCodProd)
    p.cProd = prod ? prod->T("REFERENCIA") : std::string();
  else
    p.cProd = prod ? prod->T("ID") : it.T("FK_PRODUTO");
  p.cEAN = it.T("NCODEAN");
  p.cEANTrib = it.T("CEANTRIB");
  // Sold in the unit it is taxed in: the tax unit's GTIN is the item's own.
  if (it.Aparado("CEANTRIB").empty() && it.Aparado("CUNIDADETRIBUTAVEL") == it.Aparado("CUNIDADECOMERCIAL"))
    p.cEANTrib = p.cEAN;
  p.xProd = it.T("CDESCRICAOPRODUTO");
  // The serial number becomes part of the description, ahead of the PIS and COFINS amounts that
  // SufixosContribuicoes appends.
  if (!it.Aparado("SERIAL").empty()) p.xProd += " " + it.T("SERIAL");
  p.NCM = it.T("NCODNCM");
  p.EXTIPI = it.T("CEX_TIPI");
  p.CFOP = it.T("CCFOP");
  p.uCom = it.T("CUNIDADECOMERCIAL");
  p.qCom = it.C("NQTDECOMERCIALIZADA");
  p.vUnCom = it.D("NVLRUNITCOMERCIALIZACAO");
  p.vProd = it.C("NVLRBRUTOPRODUTO");
  p.uTrib = it.T("CUNIDADETRIBUTAVEL");
  p.qTrib = it.C("NQTDETRIBUTAVEL");
  p.vUnTrib = it.D("NVLRUNITTRIBUTAVEL");
  p.vFrete = it.C("NVFRETE");
  p.vSeg = it.C("NVSEG");
  p.vOutro = it.C("NVOUTRAS");
  // Only a positive discount is copied; zero or a negative amount leaves vDesc at its initial
  // value.
  if (Positivo(it.C("NDESC_VALOR"))) p.vDesc = it.C("NDESC_VALOR");
  p.IndTot = TdfIndicadorTotal::itSomaTotalNFe;
  det.infAdProd = it.T("CINFADPROD");
}

// CstMonofasico further down tests the same four codes, and TotaisDoSimples repeats them as enum
// values, so the lists must change together.
bool CSTMonofasico(int cst) { return cst == 2 || cst == 15 || cst == 53 || cst == 61; }

// The biodiesel share of a single-phase diesel or gas code.
void GerarBiodiesel(const std::string& cod, TComb& comb, const std::string& ufANP) {
  static constexpr std::array<std::string_view, 8> k12 = {"420102004", "420102005", "420105001", "820101001",
                                                          "820101012", "820101013", "820101033", "820101034"};
  static constexpr std::array<std::string_view, 6> k27 = {"320101001", "320101002", "320102001",
                                                          "320102002", "320102003", "320102005"};
  const std::string codigo = rtl::UpperCase(cod);
  // A code found in neither list leaves pBio unset; the origin entry below is added all the same.
  if (std::find(k12.begin(), k12.end(), codigo) != k12.end()) comb.pBio = Currency::FromInt(12);
  else if (std::find(k27.begin(), k27.end(), codigo) != k27.end()) comb.pBio = Currency::FromInt(27);
  TorigCombCollectionItem& orig = comb.origComb.New();
  // One national origin with the full 100 per cent, in the state given by the product's UF_ANP.
  orig.indImport = TindImport::iiNacional;
  orig.cUFOrig = SiglaUFToCodigo(ufANP);
  orig.pOrig = Currency::FromInt(100);
}

void GerarCombustivel(TContexto& c, const TLinha& it, const TLinha& prod, int cst, TDetCollectionItem& det) {
  const std::string codANP = prod.Aparado("CODANP");
  TComb& comb = det.Prod.comb;
  // The state of consumption: the product's own, else the buyer's, else the
  // station's (a counter sale is consumed where it is made).
  comb.UFcons = rtl::Trim(prod.T("UF_ANP"));
  if (comb.UFcons.empty()) comb.UFcons = !c.ufCliente.empty() ? c.ufCliente : c.ufEmpresa;
  // The ANP code goes out as a number, so a code with letters is refused before the table lookup.
  comb.cProdANP = InteiroObrigatorio(codANP, "O código ANP do produto");
  // The authority compares the description with the ANP's own table.
  const rtl::Variant descricao =
      c.conexao.ExecScalar("SELECT PRODUTO FROM COD_ANP WHERE COD = :COD", {{"COD", codANP}});
  if (descricao.IsNull() || rtl::Trim(descricao.AsString()).empty())
    throw EFiscDFeException(ItemDaNota(it) + ": o código ANP " + codANP +
                            " do produto não consta na tabela ANP; corrija o código no cadastro do produto.");
  // Cut to 95 with the UTF-8 helper, so an accented letter is not split at the end.
  comb.descANP = rtl::Utf8Left(rtl::Trim(descricao.AsString()), 95);
  comb.CODIF = prod.T("CODIF");
  comb.qTemp = prod.C("QTEMP_ANP");
  // The share value is written for this one ANP code; for others vPart is not touched.
  if (codANP == "210203001") comb.vPart = prod.C("VALOR_PART");
  const double aliqCide = prod.D("ALIQCIDE");
  // CIDE is computed on the item's ICMS base: a base of 1000.00 and a rate of 5 give 50.00. A rate
  // of zero leaves the group as it was.
  if (aliqCide > 0) {
    comb.CIDE.qBCProd = it.C("NICMS_VBC");
    comb.CIDE.vAliqProd = Cur4(aliqCide);
    comb.CIDE.vCIDE = Cur4(it.D("NICMS_VBC") * aliqCide / 100);
  }
  comb.ICMS.vBCICMS = it.C("NICMS_VBC");
  comb.ICMS.vICMS = it.C("NICMS_VLRICMS");
  comb.ICMS.vBCICMSST = it.C("NICMS_VBCST");
  comb.ICMS.vICMSST = it.C("NICMS_VICMSST");
  // For CST 60 the substitution base and amount are repeated as the destination's amounts.
  if (cst == 60) {
    comb.ICMSInter.vBCICMSSTDest = it.C("NICMS_VBCST");
    comb.ICMSInter.vICMSSTDest = it.C("NICMS_VICMSST");
  }
  comb.ICMSCons = TICMSCons{};
  // Only single-phase items look up the agreement table; a code without a row there gets neither a
  // biodiesel share nor an origin entry.
  if (CSTMonofasico(cst)) {
    db::TQuery mono(c.conexao, "sqlAnpMono");
    AbrirQuery(mono, "SELECT COD, NORMA FROM COD_ANP_MONO WHERE COD = :COD", {{"COD", codANP}});
    if (!mono.IsEmpty()) {
      const TLinha m(mono);
      GerarBiodiesel(m.T("COD"), comb, prod.T("UF_ANP"));
      const std::string norma = m.Aparado("NORMA");
      auto& normas = c.normasMonoRet;
      // Only CST 61 feeds the agreements quoted in the note's free text. The search keeps each
      // text once, so ten items of the same fuel add one entry.
      if (cst == 61 && !norma.empty() && std::find(normas.begin(), normas.end(), norma) == normas.end())
        normas.push_back(norma);
    }
  }
}

void GerarImpostosComuns(const TLinha& it, bool contribuinteIPI, TImposto& imp) {
  TICMS& icms = imp.ICMS;
  const std::string orig = it.Aparado("CICMS_ORIG");
  // Only a single digit from 0 to 7 reaches the converter; a blank or longer code leaves the
  // origin as initialised. That origin later decides the 4 per cent interstate rate.
  if (orig.size() == 1 && orig[0] >= '0' && orig[0] <= '7')
    Converter<TdfOrigemMercadoria>(StrToOrigemMercadoria, orig, icms.orig);
  const std::string modBC = it.Aparado("CICMS_MODBC");
  if (modBC.size() == 1 && modBC[0] >= '0' && modBC[0] <= '3')
    Converter<TdfDeterminacaoBaseIcms>(StrToDeterminacaoBaseIcms, modBC, icms.modBC);
  icms.vBC = it.C("NICMS_VBC");
  icms.pICMS = it.C("NICMS_PICMS");
  icms.vICMS = it.C("NICMS_VLRICMS");
  // The substitution base is written with the added-value margin method for every item, whatever
  // the row holds.
  icms.modBCST = TdfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
  icms.pMVAST = it.C("NICMS_PMVAST");
  icms.pRedBCST = it.C("NICMS_PREDBCST");
  icms.vBCST = it.C("NICMS_VBCST");
  icms.pICMSST = it.C("NICMS_PICMSST");
  icms.vICMSST = it.C("NICMS_VICMSST");
  icms.pRedBC = it.C("NICMS_PREDBC");
  const int motivo = it.I("NICMSDES_MOT");
  // Reason and relieved amount go together: without a valid reason from 1 to 9 the amount stored
  // on the item is not written.
  if (motivo >= 1 && motivo <= 9 &&
      Converter<TdfMotivoDesoneracaoICMS>(StrToMotivoDesoneracaoICMS, std::to_string(motivo), icms.motDesICMS))
    icms.vICMSDeson = it.C("NICMSDES_VALOR");

  // A company that pays no IPI writes no IPI group for an item without an IPI
  // amount, whatever code its product's classification carries.
  TIPI& ipi = imp.IPI;
  if (!contribuinteIPI && it.C("NIPITRIB_VIPI") == Currency()) {
    ipi = TIPI{};
  } else {
    // The stored code passes through a number to gain its leading zero, so "5" is looked up as
    // "05". An empty code is skipped, because the number would otherwise turn it into "00".
    if (!it.Aparado("CIPITRIB_CST").empty())
      Converter<TdfCstIpi>(StrToCstIpi, DoisDigitos(it.I("CIPITRIB_CST")), ipi.CST);
    ipi.clEnq = it.T("CCIPI_CLENQ");
    ipi.CNPJProd = it.T("CIPI_CNPJPROD");
    ipi.cSelo = it.T("CIPI_CODSELO");
    ipi.qSelo = it.I("CIPI_QTDESELO");
    ipi.cEnq = it.T("CIPI_CODENQ");
    ipi.vBC = it.C("NIPITRIB_VLRBC");
    ipi.qUnid = it.C("NIPIQTDTRIB");
    ipi.vUnid = it.C("NIPITRIB_VLRUNID");
    ipi.pIPI = it.C("NIPITRIB_PIPI");
    ipi.vIPI = it.C("NIPITRIB_VIPI");
  }
  imp.II = TII{};

  // A missing or unknown code is refused: it would be written as CST 01.
  const auto semCodigo = [&it](const char* tributo, const std::string& cst) {
    return EFiscDFeException(ItemDaNota(it) + ": CST de " + tributo + " " +
                             (cst.empty() ? std::string("não informado") : "inválido (\"" + cst + "\")") +
                             ". Informe o CST de PIS/COFINS no cadastro do produto e gere a nota de novo.");
  };
  // The code is padded before the lookup, so a stored "1" is accepted as "01"; the raw text goes
  // into the message.
  if (!Converter<TdfCstPis>(StrToCstPis, CodigoDoisDigitos(it.Aparado("CPIS_CST")), imp.PIS.CST))
    throw semCodigo("PIS", it.Aparado("CPIS_CST"));
  imp.PIS.vBC = it.C("NPIS_VLRBC");
  imp.PIS.pPIS = it.C("NPIS_PPIS");
  imp.PIS.vPIS = it.C("NPIS_VPIS");
  imp.PIS.qBCProd = it.C("NPIS_QTDTRIB");
  imp.PIS.vAliqProd = it.C("NPIS_VLRALIQPROD");
  imp.PISST.vBc = it.C("NPISST_VBC");
  imp.PISST.pPis = it.C("NPISST_PPIS");
  imp.PISST.qBCProd = it.C("NPISST_QTDTRIB");
  imp.PISST.vAliqProd = it.C("NPISST_VALIQPROD");
  imp.PISST.vPIS = it.C("NPISST_VPIS");

  if (!Converter<TdfCstCofins>(StrToCstCofins, CodigoDoisDigitos(it.Aparado("CCOFINS_CST")), imp.COFINS.CST))
    throw semCodigo("COFINS", it.Aparado("CCOFINS_CST"));
  imp.COFINS.vBC = it.C("NCOFINS_VLRBC");
  imp.COFINS.pCOFINS = it.C("NCOFINS_PCOFINS");
  imp.COFINS.vCOFINS = it.C("NCOFINS_VLRCOFINS");
  imp.COFINS.qBCProd = it.C("NCOFINS_QTDTRIB");
  imp.COFINS.vAliqProd = it.C("NCOFINS_ALIQPROD");
  imp.COFINSST.vBC = it.C("NCOFINSST_VLRBC");
  imp.COFINSST.pCOFINS = it.C("NCOFINSST_PCOFINS");
  imp.COFINSST.qBCProd = it.C("NCOFINSST_QTDTRIB");
  imp.COFINSST.vAliqProd = it.C("NCOFINSST_ALIQPROD");
  imp.COFINSST.vCOFINS = it.C("NCOFINSST_VCOFINS");
}

// Decides in GerarItens whether a Simples Nacional item uses the CST group instead of its CSOSN.
bool CstMonofasico(int cst) { return cst == 2 || cst == 15 || cst == 53 || cst == 61; }

void GerarICMSSimples(const TLinha& it, TICMS& icms) {
  icms.vBCSTRet = it.C("NVALBASEICMSRET");
  icms.vICMSSTRet = it.C("NVALICMSRET");
  icms.pCredSN = it.C("NVALCALCCRED");
  icms.vCredICMSSN = it.C("NVALCREDICMS");
  const std::string csosn = it.Aparado("CCSOSN");
  bool ok = false;
  const TdfCSOSNIcms valor = StrToCSOSNIcms(ok, csosn);
  // Besides an unknown code, this refuses a disagreement between text and result: an empty text
  // has to map to csosnVazio, and a non-empty one must not.
  if (!ok || (csosn.empty() != (valor == TdfCSOSNIcms::csosnVazio)))
    throw EFiscDFeException("Tabela do Simples nacional CSOSN: " + csosn + " Inválida.");
  icms.CSOSN = valor;
}

// Chooses the CST and fills the fields that belong to it; the base, rate and amount shared by the
// codes were already set by GerarImpostosComuns. Single-phase quantities go both to the item and
// to the context, so that the totals equal the sum of the items.
void GerarICMSNormal(TContexto& c, const TLinha& it, int cst, bool temANP, TICMS& icms) {
  const Currency zero;
  // The single-phase base is a quantity, not a value, and is taken from the commercial quantity.
  const Currency qtd = it.C("NQTDECOMERCIALIZADA");
  const auto mono = [&] {
    icms.qBCMono = qtd;
    c.qBCMono += qtd;
    icms.adRemICMS = it.C("NICMSMONO_ALIQ");
    icms.vICMSMono = it.C2("NICMSMONO_VALOR");
  };
  switch (cst) {
    case 0: icms.CST = TdfCSTIcms::cst00; icms.pFCP = icms.vFCP = zero; break;
    case 2: icms.CST = TdfCSTIcms::cst02; mono(); break;
    case 10: icms.CST = TdfCSTIcms::cst10; icms.vBCFCPST = icms.pFCPST = icms.vFCPST = zero; break;
    case 15:
      icms.CST = TdfCSTIcms::cst15;
      // CST 15 carries two quantities: the item's own tax and the retained one. Both equal the
      // sold quantity, but each feeds its own total.
      mono();
      icms.qBCMonoReten = qtd;
      c.qBCMonoReten += qtd;
      icms.adRemICMSReten = it.C("NICMSMONORETEN_ALIQ");
      icms.vICMSMonoReten = it.C2("NICMSMONORETEN_VALOR");
      break;
    case 20: icms.CST = TdfCSTIcms::cst20; icms.vBCFCP = icms.pFCP = icms.vFCP = zero; break;
    case 30: icms.CST = TdfCSTIcms::cst30; icms.vBCFCPST = icms.pFCPST = icms.vFCPST = zero; break;
    case 40: icms.CST = TdfCSTIcms::cst40; break;
    case 41: icms.CST = TdfCSTIcms::cst41; break;
    case 50: icms.CST = TdfCSTIcms::cst50; break;
    case 51: icms.CST = TdfCSTIcms::cst51; icms.vBCFCP = icms.pFCP = icms.vFCP = zero; break;
    case 53: icms.CST = TdfCSTIcms::cst53; break;
    case 60:
      // A product with an ANP code takes the fuel variant of CST 60; the retained amounts below
      // are the same for both.
      icms.CST = temANP ? TdfCSTIcms::cstRep60 : TdfCSTIcms::cst60;
      icms.vBCFCPSTRet = icms.pFCPSTRet = icms.vFCPSTRet = zero;
      icms.vICMSSubstituto = it.C("NICMS_VLRBCANT");
      icms.vBCSTRet = it.C("NVALBASEICMSRET");
      icms.vICMSSTRet = it.C("NVALICMSRET");
      break;
    case 61:
      icms.CST = TdfCSTIcms::cst61;
      // Previously charged fuel counts in qBCMonoRet alone, so this case does not call mono().
      icms.qBCMonoRet = qtd;
      c.qBCMonoRet += qtd;
      icms.adRemICMSRet = it.C("NICMSMONORET_ALIQ");
      icms.vICMSMonoRet = it.C2("NICMSMONORET_VALOR");
      break;
    case 70: icms.CST = TdfCSTIcms::cst70; icms.vBCFCPST = icms.pFCPST = icms.vFCPST = zero; break;
    case 90:
      icms.CST = TdfCSTIcms::cst90;
      icms.vBCFCP = icms.pFCP = icms.vFCP = icms.vBCFCPST = icms.pFCPST = icms.vFCPST = zero;
      break;
    default: break;
  }
}

// The destination state's share of an interstate sale to a final consumer
// who pays no ICMS, at the destination's own internal and poverty-fund rates.
void GerarICMSUFDest(TContexto& c, TDetCollectionItem& det) {
  const TIde& ide = c.NFe.Ide;
  // All five conditions must hold. They read idDest, indFinal, indIEDest and the CFOP, so those
  // have to be set before this call.
  if (ide.idDest != TdfDestinoOperacao::doInterestadual || ide.tpNF != TdfTipoNFe::tnSaida ||
      ide.indFinal != TdfConsumidorFinal::cfConsumidorFinal ||
      c.NFe.Dest.indIEDest != TdfindIEDest::inNaoContribuinte || !det.Prod.CFOP.starts_with("6"))
    return;
  db::TQuery q(c.conexao, "sqlAliquotaUF");
  AbrirQuery(q, "SELECT ALIQ_INTERNA, ALIQ_FCP FROM ICMS_UF WHERE UF = :UF", {{"UF", c.ufCliente}});
  // A missing rate raises: skipping it would leave out the destination's share without notice.
  if (q.IsEmpty()) throw EFiscDFeException("Alíquota interna de ICMS não cadastrada para a UF " + c.ufCliente);
  const TLinha aliq(q);
  const TProd& p = det.Prod;
  // The item's ICMS base is preferred. Without one the base is rebuilt: goods 100.00 plus freight
  // 10.00 less discount 5.00 give 105.00.
  const Currency base =
      Positivo(det.Imposto.ICMS.vBC) ? det.Imposto.ICMS.vBC : p.vProd + p.vFrete + p.vSeg + p.vOutro - p.vDesc;
  const double interna = aliq.D("ALIQ_INTERNA"), fcp = aliq.D("ALIQ_FCP");
  const double inter = AliquotaInterestadual(c.ufEmpresa, c.ufCliente, det.Imposto.ICMS.orig);
  TICMSUFDest& u = det.Imposto.ICMSUFDest;
  u.vBCUFDest = base;
  u.vBCFCPUFDest = fcp > 0 ? base : Currency();
  u.pFCPUFDest = Cur4(fcp);
  u.pICMSUFDest = Cur4(interna);
  u.pICMSInter = Cur4(inter);
  // The whole difference goes to the destination, which is why the sender's share below is zero.
  u.pICMSInterPart = Currency::FromInt(100);
  u.vFCPUFDest = Cur2(base.ToDouble() * fcp / 100);
  // With base 1000.00, internal rate 18, interstate rate 12 and fund rate 2, the destination gets
  // 60.00 and the fund 20.00. The floor at zero keeps an internal rate below the interstate one
  // from giving a negative tax.
  u.vICMSUFDest = Cur2(base.ToDouble() * std::max(0.0, interna - inter) / 100);
  u.vICMSUFRemet = Currency();
  // The amounts already rounded to cents are summed, so the totals match the items exactly.
  c.vFCPUFDest += u.vFCPUFDest;
  c.vICMSUFDest += u.vICMSUFDest;
}

// Appends the amounts to the description, so an item with PIS 1.65 and no COFINS gains one suffix.
// It runs at the end of the item's steps.
void SufixosContribuicoes(const TLinha& it, TProd& p) {
  if (it.D("NPIS_VPIS") > 0) p.xProd += " - PIS = " + rtl::FormatFloat(",0.00", it.D("NPIS_VPIS"));
  if (it.D("NCOFINS_VLRCOFINS") > 0) p.xProd += " - COFINS = " + rtl::FormatFloat(",0.00", it.D("NCOFINS_VLRCOFINS"));
}

// Builds one document item per row, in item order, and runs the tax steps on it. A note without
// items leaves natOp and idDest as they were.
void GerarItens(TContexto& c, int vHandle) {
  db::TQuery itens(c.conexao, "qryNotaItem");
  AbrirQuery(itens, "SELECT * FROM TNOTAITEM WHERE TNOTA = :H ORDER BY NORDEMITEM, HANDLE", {{"H", vHandle}});
  db::TQuery produto(c.conexao, "sqlCombustivel");
  const int regime = TLinha(c.empresa).I("REGIME");
  const bool contribuinteIPI = registrations::ContribuinteDoIPI(TLinha(c.empresa).T("IND16"));
  bool primeiro = true;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    const TLinha it(itens);
    // The first item's CFOP names the operation of the whole note, cut to 60.
    if (primeiro) {
      const int cfop = static_cast<int>(rtl::StrToIntDef(it.Aparado("CCFOP"), 0));
      c.NFe.Ide.natOp = rtl::Utf8Left(c.dmNFE.RetornaDescricaoCFOP(cfop), 60);
      primeiro = false;
    }
    AbrirQuery(produto,
               "SELECT ID, REFERENCIA, CODANP, CODIF, QTEMP_ANP, ALIQCIDE, UF_ANP, VALOR_PART FROM PRODUTOS "
               "WHERE ID = :ID",
               {{"ID", it.I("FK_PRODUTO")}});
    // A product missing from the table does not stop the note: p becomes null, the fuel group is
    // skipped and GerarProduto uses what the item row holds.
    const TLinha prod(produto);
    const TLinha* p = produto.IsEmpty() ? nullptr : &prod;

    TDetCollectionItem& det = c.NFe.Det.New();
    GerarProduto(c, it, p, det);
    GerarVeiculo(c, it.I("HANDLE"), det.Prod.veicProd);
    // A CFOP starting with 5929 counts as internal even for a buyer from another state. The flag
    // belongs to the note but is set again for each item, and GerarICMSUFDest reads it in the same
    // pass, so this must stay ahead of that call.
    const bool interestadual = rtl::UpperCase(c.ufCliente) != rtl::UpperCase(c.ufEmpresa) &&
                               !it.Aparado("CCFOP").starts_with("5929");
    c.NFe.Ide.idDest = interestadual ? TdfDestinoOperacao::doInterestadual : TdfDestinoOperacao::doInterna;

    const int cst = it.I("CICMS_CST");
    const bool temANP = p != nullptr && !p->Aparado("CODANP").empty();
    if (temANP) GerarCombustivel(c, it, *p, cst, det);
    GerarImpostosComuns(it, contribuinteIPI, det.Imposto);
    // A Simples Nacional company (CRT 1) writes its CSOSN, save for a fuel
    // under single-phase ICMS, which keeps its CST group whatever the
    // regime; a company over the sub-limit (CRT 2) writes the CST like the
    // normal regime, since that is the group its notes carry.
    if (regime == 1 && !CstMonofasico(cst)) GerarICMSSimples(it, det.Imposto.ICMS);
    else if (regime == 1 || regime == 2 || regime == 3) GerarICMSNormal(c, it, cst, temANP, det.Imposto.ICMS);
    // Runs after the ICMS group is filled, since it reads the item's base and origin from there.
    GerarICMSUFDest(c, det);
    SufixosContribuicoes(it, det.Prod);
  }
}

// Under the Simples Nacional only the items of CSOSN 900 carry the ICMS of
// the operation: the note's base and ICMS are the sums of what the items
// carry, so that an ICMS stored on an item of another CSOSN never reaches
// them (the substitution's totals enter the note's value and stay).
void TotaisDoSimples(TNFe& nfe) {
  // With one item of CSOSN 900 (base 100.00, ICMS 18.00) and one of CSOSN 102 (base 50.00), the
  // note gets base 100.00 and ICMS 18.00.
  Currency vBC, vICMS;
  for (int i = 0; i < nfe.Det.Count(); ++i) {
    const TICMS& icms = nfe.Det.Items(i).Imposto.ICMS;
    // Single-phase items are excluded by their CST, because they took the CST path and their CSOSN
    // was not set from the row.
    const bool monofasico = icms.CST == TdfCSTIcms::cst02 || icms.CST == TdfCSTIcms::cst15 ||
                            icms.CST == TdfCSTIcms::cst53 || icms.CST == TdfCSTIcms::cst61;
    if (!monofasico && icms.CSOSN == TdfCSOSNIcms::csosn900) vBC += icms.vBC, vICMS += icms.vICMS;
  }
  nfe.Total.ICMSTot.vBC = vBC;
  nfe.Total.ICMSTot.vICMS = vICMS;
}

// Most totals come from the note's row as stored; the destination shares and single-phase
// quantities come from the context, so the items must have been built before.
void GerarTotais(TContexto& c) {
  const TLinha n(c.nota);
  TICMSTot& t = c.NFe.Total.ICMSTot;
  t.vBC = n.C("NTVBCICMS");
  t.vICMS = n.C("NTVICMS");
  t.vBCST = n.C("NTVBCICMSST");
  t.vST = n.C("NTICMSST");
  t.vProd = n.C("NTVPROD_SERV");
  t.vFrete = n.C("NTVFRETE");
  t.vSeg = n.C("NTVSEGURO");
  t.vDesc = n.C("NTVDESC");
  t.vII = Currency();
  t.vIPI = n.C("NTVIPI");
  t.vPIS = n.C("NTVPIS");
  t.vCOFINS = n.C("NTVCOFINS");
  t.vOutro = n.C("NTVOUTRO");
  t.vNF = n.C("NTVNF");
  // The destination shares are the sums of the items' groups, so that the
  // totals agree with them.
  t.vFCPUFDest = c.vFCPUFDest;
  t.vICMSUFDest = c.vICMSUFDest;
  t.vICMSUFRemet = Currency();
  t.qBCMono = c.qBCMono;
  t.qBCMonoReten = c.qBCMonoReten;
  t.qBCMonoRet = c.qBCMonoRet;
  t.vICMSDeson = n.C("NTVICMSDESO");
  t.vICMSMono = n.C2("NTVICMSMONO");
  t.vICMSMonoReten = n.C2("NTVICMSMONORETEN");
  t.vICMSMonoRet = n.C2("NTVICMSMONORET");
  // Has to follow the assignments above, because it replaces the vBC and vICMS taken from the row.
  if (c.NFe.Emit.CRT == TdfCRT::crtSimplesNacional) TotaisDoSimples(c.NFe);
  c.NFe.Total.ISSQNtot = TISSQNtot{};
  TretTrib& r = c.NFe.Total.retTrib;
  r = TretTrib{};
  r.vBCIRRF = n.C("NRETBCIRRF");
  r.vIRRF = n.C("NRETVIRRF");
}

void GerarTransporte(TContexto& c) {
  const TLinha n(c.nota);
  TTransp& tr = c.NFe.Transp;
  const std::string modFrete = n.Aparado("CMODFRETE");
  // An empty mode means no freight; a mode that is filled but unknown raises instead of passing
  // for no freight.
  if (modFrete.empty()) tr.modFrete = TdfModalidadeFrete::mfSemFrete;
  else if (!Converter<TdfModalidadeFrete>(StrToModalidadeFrete, modFrete, tr.modFrete))
    throw EFiscDFeException("Modalidade de frete inválida na nota: " + modFrete);

  tr.Transporta = TTransporta{};
  if (!n.Aparado("FK_TRANSPORTADORA").empty()) {
    db::TQuery q(c.conexao, "sqlTransportadora");
    AbrirQuery(q, "SELECT * FROM CLIENTES WHERE ID = :ID AND TIPO_CAD = 3", {{"ID", n.I("FK_TRANSPORTADORA")}});
    // The carrier must be registered with TIPO_CAD 3. An id that is not found leaves the group
    // empty without an error, unlike the pick-up and delivery places.
    if (!q.IsEmpty()) {
      const TLinha t(q);
      tr.Transporta.CNPJCPF = t.T("CPF_CNPJ");
      tr.Transporta.xNome = t.T("RAZAOSOCIAL");
      // Only a carrier that is a company gets an IE, with the word "ISENTO" when it is exempt; for
      // a person the field stays empty.
      if (t.Aparado("PESSOA") == "J") tr.Transporta.IE = t.Aparado("ISENTO_IE") == "S" ? "ISENTO" : t.T("IE");
      tr.Transporta.xEnder = t.T("ENDERECO");
      tr.Transporta.xMun = t.T("CIDADE");
      tr.Transporta.UF = t.T("UF");
    }
  }
  tr.retTransp = TretTransp{};
  tr.veicTransp.placa = n.T("CPLACAVEICTRANSP");
  tr.veicTransp.UF = n.T("CUFVEICTRANSP");
  tr.veicTransp.RNTC = n.T("CRNTCVEICTRANSP");
  tr.Vol.Clear();
  // One volume entry is added for each note, even when its quantity and weights are zero.
  TVolCollectionItem& vol = tr.Vol.New();
  vol.qVol = n.I("QTDVOLUME");
  vol.esp = n.T("ESPECIEVOL");
  vol.marca = n.T("MARCA");
  vol.pesoL = n.C("NTOTAL_PESO_LIQUIDO");
  vol.pesoB = n.C("NTOTAL_PESO");
}

void GerarCobranca(TContexto& c, int vHandle, rtl::TDateTime agora) {
  const TLinha n(c.nota);
  TCobr& cobr = c.NFe.Cobr;
  const int formaPag = n.I("NINDFORMAPAGAMENTO");
  cobr.Fat.nFat = n.Aparado("NUMERONF");
  // The stored total is net of the discount, so adding it back gives the original value: 95.00
  // plus 5.00 is 100.00.
  cobr.Fat.vOrig = n.C("NTVNF") + n.C("NTVDESC");
  cobr.Fat.vDesc = formaPag == 3 ? Currency() : n.C("NTVDESC");
  cobr.Fat.vLiq = n.C("NTVNF");
  cobr.Dup.Clear();
  // The down payment becomes an instalment only if it has a positive value and a date not later
  // than today; a future date leaves it out. Its fixed number 999 sets it apart from the others.
  if (Positivo(n.C("NDUPVALORENTRADA")) && !n.Nulo("NDUPDATAENTRADA") &&
      n.DT("NDUPDATAENTRADA").DateOnly() <= agora.DateOnly()) {
    TDupCollectionItem& d = cobr.Dup.New();
    d.nDup = "999";
    d.dVenc = n.DT("NDUPDATAENTRADA");
    d.vDup = n.C("NDUPVALORENTRADA");
  }
  // Only a note sold on credit lists its instalments; for other payment forms the group ends with
  // the possible down payment.
  if (formaPag != 2) return;
  db::TQuery q(c.conexao, "QryDuplicatas");
  AbrirQuery(q, "SELECT CNUMERO, DVENCIMENTO, NVALOR FROM TNOTADUPLICATA WHERE TNOTA = :H ORDER BY DVENCIMENTO, HANDLE",
             {{"H", vHandle}});
  // The note's own instalments win. The order's are looked up only when there are none, and only
  // those not yet tied to a note (TNOTA null).
  if (q.IsEmpty() && !n.Nulo("ID_PEDIDO")) {
    // A note made from an order: its instalments are the receivables the
    // order's closing made, which stay the order's own.
    AbrirQuery(q,
               "SELECT CNUMERO, DVENCIMENTO, NVALOR FROM TNOTADUPLICATA WHERE VALE = :VALE AND FK_CLIENTE = :CLIENTE "
               "AND TNOTA IS NULL ORDER BY DVENCIMENTO, HANDLE",
               {{"VALE", sales::ValeDoPedido(n.Aparado("TIPO_PEDIDO"), n.I("ID_PEDIDO"))},
                {"CLIENTE", n.I("FK_CLIENTE")}});
  }
  for (q.First(); !q.Eof(); q.Next()) {
    const TLinha l(q);
    TDupCollectionItem& d = cobr.Dup.New();
    long long numero = 0;
    // A numeric instalment is padded to three digits, "1" giving "001"; a text such as "1/3" is
    // kept as stored.
    d.nDup = rtl::TryStrToInt(l.Aparado("CNUMERO"), numero) ? rtl::PadLeft(std::to_string(numero), 3, '0')
                                                              : l.Aparado("CNUMERO");
    d.dVenc = l.DT("DVENCIMENTO");
    d.vDup = l.C("NVALOR");
  }
}

// The tenders the note was paid with; a note stored without them was paid in
// cash, or by trade bills when it was sold on credit.
void GerarPagamento(TContexto& c, int vHandle) {
  const TLinha n(c.nota);
  c.NFe.pag.Clear();
  const int finalidade = n.I("CFINALIDADEEMISSAO");
  // Notes of purpose 3 or 4 carry a single "no payment" entry of zero, and stored tenders are not
  // read.
  if (finalidade == 3 || finalidade == 4) {
    TpagCollectionItem& p = c.NFe.pag.New();
    p.tPag = TdfFormaPagamento::fpSemPagamento;
    p.vPag = Currency();
    return;
  }
  db::TQuery q(c.conexao, "sqlPagamentos");
  AbrirQuery(q, "SELECT TPAG, XPAG, VPAG, INDPAG FROM TNOTAPAGAMENTO WHERE TNOTA = :H ORDER BY ITEM",
             {{"H", vHandle}});
  for (q.First(); !q.Eof(); q.Next()) {
    const TLinha l(q);
    TpagCollectionItem& p = c.NFe.pag.New();
    if (!Converter<TdfFormaPagamento>(StrToFormaPagamento, l.Aparado("TPAG"), p.tPag))
      throw EFiscDFeException("Forma de pagamento inválida na nota: " + l.Aparado("TPAG"));
    p.xPag = l.Aparado("XPAG");
    p.vPag = l.C("VPAG");
    // A null indicator leaves the field unset; 1 means on credit, and any other value, 0 included,
    // means at sight.
    if (!l.Nulo("INDPAG"))
      p.indPag = l.I("INDPAG") == 1 ? TdfIndicadorPagamento::ipPrazo : TdfIndicadorPagamento::ipVista;
    // The tenders stored with a note are the desk's, whose cards go through
    // no payment integration.
    if (p.tPag == TdfFormaPagamento::fpCartaoCredito || p.tPag == TdfFormaPagamento::fpCartaoDebito)
      p.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
  }
  // The fallback below applies only when no tender was stored, and it covers the note's whole
  // value with a single entry.
  if (c.NFe.pag.Count() > 0) return;
  TpagCollectionItem& p = c.NFe.pag.New();
  p.tPag = n.I("NINDFORMAPAGAMENTO") == 2 ? TdfFormaPagamento::fpDuplicataMercantil : TdfFormaPagamento::fpDinheiro;
  p.vPag = n.C("NTVNF");
}

std::string Valor(Currency v) { return rtl::FormatFloat("###,###,##0.00", v.ToDouble()); }

// Assembles the free text piece by piece in a fixed order, separated by carriage returns. It uses
// the agreements and the coupon list gathered in the context, so it has to run after the coupons
// and the items.
void GerarInformacoes(TContexto& c, const std::string& textoTributos) {
  const TLinha n(c.nota), e(c.empresa);
  TInfAdic& inf = c.NFe.InfAdic;
  inf.infAdFisco = e.T("OBSFISCO");
  std::string cpl;
  if (!n.Aparado("CINFADCPL").empty()) cpl += n.T("CINFADCPL") + ", \r\r";
  // The test is for null, not for zero: a stored 0.00 still prints the sentence.
  if (!n.Nulo("NTVICMSDESO"))
    cpl += "Inf. Contribuinte: Valor do ICMS Desonerado R$ " + Valor(n.C("NTVICMSDESO")) + ". \r";
  if (!n.Nulo("NTVICMSMONORET")) {
    // Each fuel's own agreement (gasoline and diesel are under different ones).
    std::string normas;
    // The first agreement gets " conforme " and the later ones "; ", so two give " conforme A; B"
    // and none adds nothing.
    for (const std::string& norma : c.normasMonoRet) normas += (normas.empty() ? " conforme " : "; ") + norma;
    cpl += "ICMS Monofásico sobre combustíveis cobrado anteriormente" + normas + ". \r";
  }
  // The withheld income tax is mentioned only when both its base and its amount are positive.
  if (Positivo(n.C("NRETBCIRRF")) && Positivo(n.C("NRETVIRRF")))
    cpl += "IR Retido Fronte conf. IN 1234/2012: R$ " + Valor(n.C("NRETVIRRF")) + ". \r";
  cpl += textoTributos + "\r\r";
  if (!n.Aparado("REFNFE").empty()) cpl += " NF-e referenciada - " + n.T("REFNFE") + ", \r";
  if (!c.listaCupons.empty()) cpl += " NFC-e Ref Nº: " + c.listaCupons + "\r";
  inf.infCpl = cpl;
}

}  // namespace

// The clock is a replaceable function that by default asks the data module. It holds a reference
// to that module, which therefore must outlive this object.
TdmEnviarNFE::TdmEnviarNFE(TdmNFE& dmNFE) : Agora([&dmNFE] { return dmNFE.Agora(); }), dmNFE_(dmNFE) {}

// Checks the settings and opens the note, customer and company before touching the document, so a
// missing row leaves NFe unchanged. The remaining work is the sequence of steps below, all writing
// into NFe through the context.
void TdmEnviarNFE::GerarNFe(int vHandle, bool vRespOut, nfe::TNFe& NFe) {
  dmNFE_.ExigirConfiguracao();
  core::Tdm& dm = dmNFE_.Dm();
  db::TQuery nota(dm.Conexao, "qryNota");
  AbrirQuery(nota, "SELECT * FROM TNOTA WHERE HANDLE = :H", {{"H", vHandle}});
  if (nota.IsEmpty()) throw EFiscDFeException("Nota fiscal não encontrada: " + std::to_string(vHandle));
  db::TQuery cliente(dm.Conexao, "sqlCliente");
  AbrirQuery(cliente, "SELECT * FROM CLIENTES WHERE ID = :ID", {{"ID", TLinha(nota).I("FK_CLIENTE")}});
  if (cliente.IsEmpty())
    throw EFiscDFeException("Cliente da nota fiscal " + std::to_string(vHandle) + " não encontrado.");
  db::TTable& empresa = dmNFE_.Cadastros().Contribuinte;
  // The company table is shared with the registrations module, so it is opened only if needed and
  // stays open afterwards.
  if (!empresa.Active()) empresa.Open();

  TContexto c{dmNFE_, NFe, nota, cliente, empresa, dm.Conexao};
  c.ufEmpresa = rtl::UpperCase(TLinha(empresa).Aparado("UF"));
  c.ufCliente = rtl::UpperCase(TLinha(cliente).Aparado("UF"));

  // Keep this order: GerarIde empties the reference list the coupons extend, the recipient sets
  // flags the items test, and the totals read sums the items collected.
  GerarIde(c, vHandle, Agora);
  GerarEmitente(c);
  GerarDestinatario(c);
  GerarLocal(c, "FK_LOCALRETIRADA", NFe.Retirada);
  GerarLocal(c, "FK_LOCALENTREGA", NFe.Entrega);
  GerarCuponsReferenciados(c, vHandle);
  GerarItens(c, vHandle);
  GerarTotais(c);
  GerarTransporte(c);
  GerarCobranca(c, vHandle, Agora());
  GerarPagamento(c, vHandle);
  // The tax text is computed from the items already in NFe, so it cannot move ahead of GerarItens.
  GerarInformacoes(c, GerarTextoTributos(NFe));

  // vRespOut swaps the technical contact for the alternative one; nothing else in the document
  // depends on it.
  const TContatoRespTec& contato = vRespOut ? dmNFE_.RespTecAlternativo : dmNFE_.RespTec;
  NFe.infRespTec.CNPJ = contato.CNPJ;
  NFe.infRespTec.xContato = contato.xContato;
  NFe.infRespTec.email = contato.email;
  NFe.infRespTec.fone = contato.fone;
  // Export and purchase data are not taken from the note; they are emptied so a reused object
  // carries none.
  NFe.exporta.UFembarq.clear();
  NFe.exporta.xLocEmbarq.clear();
  NFe.compra = TCompra{};
}

// Estimates the taxes from the rates per NCM and returns the sentence for the free text. As a side
// effect it leaves the three sums in vTribFed, vTribEst and vTribMun, overwriting those of the
// previous note.
std::string TdmEnviarNFE::GerarTextoTributos(const nfe::TNFe& NFe) {
  registrations::TdmCadastros& cad = dmNFE_.Cadastros();
  double federal = 0, estadual = 0, municipal = 0;
  db::TClientDataSet& ibpt = cad.tmpCadastro;
  for (int i = 0; i < NFe.Det.Count(); ++i) {
    const TProd& p = NFe.Det.Items(i).Prod;
    const rtl::Variant ncm = rtl::Trim(p.NCM);
    db::TLocateOptions opcoes;
    opcoes.CaseInsensitive = true;
    // With the rate table closed, or for an NCM it does not hold, the item adds nothing; the text
    // is still produced, with 0.00 if no item matched.
    if (!ibpt.Active() || !ibpt.Locate("NCM", {ncm}, opcoes)) continue;
    // Freight and insurance stay out of this base. Goods 100.00 less discount 10.00 plus other
    // charges 5.00 give 95.00, and a federal rate of 20 then adds 19.00.
    const double base = (p.vProd - p.vDesc + p.vOutro).ToDouble();
    federal += base * ibpt.FieldByName("AliqFederal").AsFloat() / 100;
    estadual += base * ibpt.FieldByName("AliqEstadual").AsFloat() / 100;
    municipal += base * ibpt.FieldByName("AliqMunicipal").AsFloat() / 100;
  }
  // The members are rounded by Cur4, while the text below is formatted from the unrounded sums.
  vTribFed = Cur4(federal);
  vTribEst = Cur4(estadual);
  vTribMun = Cur4(municipal);
  const auto f = [](double v) { return rtl::FormatFloat("###,###,##0.00", v); };
  // The grand total is formatted from the unrounded sum, so it can differ from the printed parts
  // by a cent: three parts of 0.004 print as 0.00 each and 0.01 together.
  return "Trib aprox R$ " + f(federal) + " Federal, R$ " + f(estadual) + " Estadual e R$ " + f(municipal) +
         " Municipal - Fonte IBPT " + cad.ChaveIBPT + " - " + cad.FonteIBPT +
         "\rTributos Totais Incidentes (Lei Federal 12.741/12): R$ " + f(federal + estadual + municipal);
}

}  // namespace invoicing
