/*
 * Turns the text of electronic invoices into the records the purchase import works on.
 * CarregarImportacao loads the text into the caller's collection, then checks each note with
 * VerificarNotaImportada before PreencherImportacao copies it, so one refused note throws and no
 * partial list is returned. The copy reduces head, counterpart, items, totals, transport and
 * instalments to texts and doubles; the payment form comes after the instalments because it reads
 * them. CFOPEntrada stands apart from that path and maps a supplier's outbound code to its inbound
 * one.
 */
#include "purchasing/inbound/ImportacaoNFe.h"

#include <algorithm>
#include <exception>
#include <set>

#include "nfe/model/VocabularioNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/rtl/Strings.h"

namespace purchasing {

namespace {

double D(const rtl::Currency& c) { return c.ToDouble(); }
std::string Decimal(long long n) { return std::to_string(n); }

bool Em(const std::string& valor, std::initializer_list<const char*> lista) {
  return std::any_of(lista.begin(), lista.end(), [&](const char* c) { return valor == c; });
}

// CFOP as the loader keeps it: the note's text when TCFOP knows its number,
// else 1102 (a text that is no number counts as 1102).
std::string CFOPDoItem(const std::string& cfop, const TContextoImportacao& ctx) {
  const std::string digitos = rtl::OnlyDigits(cfop);
  int numero = 1102;
  // Comparing sizes with the trimmed text refuses mixed texts: "5.102" has four digits in five
  // characters, so the number stays 1102. The limit of nine digits keeps stoi within an int.
  if (!digitos.empty() && digitos.size() <= 9 && digitos.size() == rtl::Trim(cfop).size()) numero = std::stoi(digitos);
  // Without the callback no code counts as registered, and each item falls to 1102.
  const bool existe = ctx.CFOPCadastrado && ctx.CFOPCadastrado(numero);
  return existe ? cfop : "1102";
}

// The CST decides which groups are copied; the others keep the defaults of the item. CST 10 takes
// own ICMS and ST but no base reduction, 30 takes ST without own ICMS, and 40 takes the origin
// alone. A CST in none of the lists leaves even the origin unset.
void PreencherICMS(TProdImportacao& p, const nfe::TICMS& icms) {
  p.CST = nfe::CSTIcmsToStr(icms.CST);
  const std::string& c = p.CST;
  const bool proprio = Em(c, {"00", "10", "20", "51", "70", "90"});
  const bool reducao = Em(c, {"20", "51", "70", "90"});
  const bool st = Em(c, {"10", "30", "70", "90"});
  if (proprio || st || Em(c, {"40", "41", "50", "60"})) p.orig = nfe::OrigemMercadoriaToStr(icms.orig);
  if (proprio) {
    p.modBC = nfe::DeterminacaoBaseIcmsToStr(icms.modBC);
    p.vBC = D(icms.vBC);
    p.pICMS = D(icms.pICMS);
    p.vICMS = D(icms.vICMS);
  }
  if (reducao) p.pRedBC = D(icms.pRedBC);
  if (st) {
    p.modBCST = nfe::DeterminacaoBaseIcmsSTToStr(icms.modBCST);
    p.pMVAST = D(icms.pMVAST);
    p.pRedBCST = D(icms.pRedBCST);
    p.vBCST = D(icms.vBCST);
    p.pICMSST = D(icms.pICMSST);
    p.vICMSST = D(icms.vICMSST);
  }
  if (c == "60") {
    // The ST withheld before, in layout 4.00's own fields; older notes put it
    // in the charged ones, which under CST 60 mean the same.
    p.vBCSTRet = D(icms.vBCSTRet) != 0 ? D(icms.vBCSTRet) : D(icms.vBCST);
    // Base and amount fall back independently: a note with its own withheld base but a zero
    // withheld amount keeps that base and takes the amount from vICMSST.
    p.vICMSSTRet = D(icms.vICMSSTRet) != 0 ? D(icms.vICMSSTRet) : D(icms.vICMSST);
  }
}

void PreencherIPI(TProdImportacao& p, const nfe::TIPI& ipi) {
  // The base switches the whole group: at zero or below, not even the CST or the seal fields are
  // copied.
  if (D(ipi.vBC) <= 0) return;
  p.CSTIPI = nfe::CstIpiToStr(ipi.CST);
  p.clEnq = ipi.clEnq;
  p.CNPJProd = ipi.CNPJProd;
  p.cSelo = ipi.cSelo;
  p.qSelo = ipi.qSelo;
  p.cEnq = ipi.cEnq;
  p.pIPI = D(ipi.pIPI);
  p.vIPI = D(ipi.vIPI);
  p.vBCIPI = D(ipi.vBC);
  p.qUnid_IPI = D(ipi.qUnid);
  p.vUnid_IPI = D(ipi.vUnid);
}

// PIS and COFINS: the CST stays 98; the note's CST says which values count.
template <class T>
void ValoresContribuicao(const std::string& cst, const T& grupo, double& vBC, double& aliq, double& valor,
                         double& qBCProd, double& vAliqProd, double aliqNota, double valorNota) {
  // CST 01 and 02 take base and rate, 03 takes quantity and value per unit, and 99 takes both
  // pairs. With any other CST the caller's variables stay untouched, the amount included.
  const bool porValor = Em(cst, {"01", "02", "99"});
  const bool porQuantidade = Em(cst, {"03", "99"});
  if (!porValor && !porQuantidade) return;
  if (porValor) {
    vBC = D(grupo.vBC);
    aliq = aliqNota;
  }
  if (porQuantidade) {
    qBCProd = D(grupo.qBCProd);
    vAliqProd = D(grupo.vAliqProd);
  }
  valor = valorNota;
}

void PreencherContribuicoes(TProdImportacao& p, const nfe::TImposto& imp) {
  // Rate and amount are passed separately because the two groups name them differently (pPIS and
  // pCOFINS), which the shared template could not read.
  ValoresContribuicao(nfe::CstPisToStr(imp.PIS.CST), imp.PIS, p.vBC_PIS, p.pPIS, p.vPIS, p.qBCProd_PIS,
                      p.vAliqProd_PIS, D(imp.PIS.pPIS), D(imp.PIS.vPIS));
  ValoresContribuicao(nfe::CstCofinsToStr(imp.COFINS.CST), imp.COFINS, p.vBC_COFINS, p.pCOFINS, p.vCOFINS,
                      p.qBCProd_COFINS, p.vAliqProd_COFINS, D(imp.COFINS.pCOFINS), D(imp.COFINS.vCOFINS));
  // The ST groups are taken only with a positive base, so their quantity fields depend on it too.
  if (D(imp.PISST.vBc) > 0) {
    p.vBc_PISST = D(imp.PISST.vBc);
    p.pPis_PISST = D(imp.PISST.pPis);
    p.qBCProd_PISST = D(imp.PISST.qBCProd);
    p.vAliqProd_PISST = D(imp.PISST.vAliqProd);
    p.vPIS_PISST = D(imp.PISST.vPIS);
  }
  if (D(imp.COFINSST.vBC) > 0) {
    p.vBC_COFINSST = D(imp.COFINSST.vBC);
    p.pCOFINS_COFINSST = D(imp.COFINSST.pCOFINS);
    p.qBCProd_COFINSST = D(imp.COFINSST.qBCProd);
    p.vAliqProd_COFINSST = D(imp.COFINSST.vAliqProd);
    p.vCOFINSST = D(imp.COFINSST.vCOFINS);
  }
}

TProdImportacao Item(const nfe::TDetCollectionItem& det, const TContextoImportacao& ctx) {
  const nfe::TProd& prod = det.Prod;
  TProdImportacao p;
  p.nItem = prod.nItem;
  p.cProd = prod.cProd;
  p.cEAN = prod.cEAN;
  p.xProd = prod.xProd;
  p.NCM = prod.NCM;
  p.EXTIPI = prod.EXTIPI;
  p.CFOP = CFOPDoItem(prod.CFOP, ctx);
  p.uCom = prod.uCom;
  p.qCom = D(prod.qCom);
  p.vUnCom = prod.vUnCom;
  p.vProd = D(prod.vProd);
  p.cEANTrib = prod.cEANTrib;
  p.uTrib = prod.uTrib;
  // A note without taxable quantity or price takes the commercial one: qCom 10 with qTrib 0 gives
  // qTrib 10. Both lines therefore need qCom and vUnCom filled before them.
  p.qTrib = D(prod.qTrib) == 0 ? p.qCom : D(prod.qTrib);
  p.vUnTrib = prod.vUnTrib == 0 ? p.vUnCom : prod.vUnTrib;
  p.vFrete = D(prod.vFrete);
  p.vSeg = D(prod.vSeg);
  p.vDesc = D(prod.vDesc);
  p.vOutro = D(prod.vOutro);
  p.indTot = nfe::IndicadorTotalToStr(prod.IndTot);
  PreencherICMS(p, det.Imposto.ICMS);
  PreencherIPI(p, det.Imposto.IPI);
  PreencherContribuicoes(p, det.Imposto);
  // The quantity for stock starts one to one with the commercial quantity, before any conversion
  // factor.
  p.qtdEntrada = p.qCom;
  return p;
}

// A postal code of eight digits: the model keeps it as a number.
std::string CEP(int cep) {
  if (cep <= 0) return {};
  // Leading zeros lost in the number are put back: 1234567 becomes "01234567". Zero or a negative
  // number gives an empty text.
  std::string t = std::to_string(cep);
  return t.size() < 8 ? std::string(8 - t.size(), '0') + t : t;
}

void PreencherContraparte(TEmitenteImportacao& e, const nfe::TNFe& n, const std::string& CNPJEmpresa) {
  // Comparing digits ignores punctuation in either document. The second test keeps two blank
  // documents from matching and making the note the company's own.
  e.NfePropria = rtl::OnlyDigits(n.Emit.CNPJCPF) == rtl::OnlyDigits(CNPJEmpresa) &&
                 !rtl::OnlyDigits(CNPJEmpresa).empty();
  e.Pessoa = "J";
  if (!e.NfePropria) {
    const auto& end = n.Emit.enderEmit;
    e.CNPJCPF = n.Emit.CNPJCPF;
    e.IE = n.Emit.IE;
    e.xNome = n.Emit.xNome;
    e.xFant = n.Emit.xFant;
    e.IEST = n.Emit.IEST;
    e.IM = n.Emit.IM;
    e.CNAE = n.Emit.CNAE;
    e.CRT = nfe::CRTToStr(n.Emit.CRT);
    e.Fone = end.fone;
    e.CEP = CEP(end.CEP);
    e.xLgr = end.xLgr;
    e.nro = end.nro;
    e.xCpl = end.xCpl;
    e.xBairro = end.xBairro;
    // A code of zero means not informed and becomes an empty text, not "0".
    e.cMun = end.cMun ? Decimal(end.cMun) : std::string();
    e.xMun = end.xMun;
    e.UF = end.UF;
    e.cPais = end.cPais ? Decimal(end.cPais) : std::string();
    e.xPais = end.xPais;
    return;
  }
  // On the company's own note the counterpart is the recipient. That group has no trade name, so
  // the name serves for both; IEST, IM, CNAE and CRT keep their defaults.
  const auto& end = n.Dest.EnderDest;
  e.CNPJCPF = n.Dest.CNPJCPF;
  e.IE = n.Dest.IE;
  e.xNome = n.Dest.xNome;
  e.xFant = n.Dest.xNome;
  e.Fone = end.fone;
  e.CEP = CEP(end.CEP);
  e.xLgr = end.xLgr;
  e.nro = end.nro;
  e.xCpl = end.xCpl;
  e.xBairro = end.xBairro;
  e.cMun = end.cMun ? Decimal(end.cMun) : std::string();
  e.xMun = end.xMun;
  e.UF = end.UF;
  e.cPais = end.cPais ? Decimal(end.cPais) : std::string();
  e.xPais = end.xPais;
}

void PreencherTotaisETransporte(TEmitenteImportacao& e, const nfe::TNFe& n, const TContextoImportacao& ctx) {
  const nfe::TICMSTot& t = n.Total.ICMSTot;
  e.vBC_TOTAL = D(t.vBC);
  e.vICMS_TOTAL = D(t.vICMS);
  e.vBCST_TOTAL = D(t.vBCST);
  e.vST_TOTAL = D(t.vST);
  e.vProd_TOTAL = D(t.vProd);
  e.vFrete_TOTAL = D(t.vFrete);
  e.vSeg_TOTAL = D(t.vSeg);
  e.vDesc_TOTAL = D(t.vDesc);
  e.vII_TOTAL = D(t.vII);
  e.vIPI_TOTAL = D(t.vIPI);
  e.vPIS_TOTAL = D(t.vPIS);
  e.vCOFINS_TOTAL = D(t.vCOFINS);
  e.vOutro_TOTAL = D(t.vOutro);
  e.vNF_TOTAL = D(t.vNF);
  const nfe::TTransp& tr = n.Transp;
  e.modFrete = nfe::ModalidadeFreteToStr(tr.modFrete);
  e.CNPJCPF_TRANSP = tr.Transporta.CNPJCPF;
  e.xNome_transp = tr.Transporta.xNome;
  e.IE_TRANSP = tr.Transporta.IE;
  e.xEnder_TRANSP = tr.Transporta.xEnder;
  e.xMun_TRANSP = tr.Transporta.xMun;
  e.UF_transp = tr.Transporta.UF;
  e.placa = tr.veicTransp.placa;
  e.UF_placa = tr.veicTransp.UF;
  e.RNTC = tr.veicTransp.RNTC;
  // Volumes are appended, so the record must arrive with none, or they would be counted twice.
  for (int i = 0; i < tr.Vol.Count(); ++i) {
    const auto& v = tr.Vol.Items(i);
    e.Volumes.push_back({v.qVol, v.esp, v.marca, v.nVol, D(v.pesoL), D(v.pesoB)});
  }
  // The carrier's group gives its city by name only, so the code is looked up; it is 0 without a
  // name or a callback.
  e.cMunTransp = ctx.CodigoCidade && !e.xMun_TRANSP.empty() ? ctx.CodigoCidade(e.xMun_TRANSP) : 0;
}

// An instalment due after the issue day makes the note one on credit, as a
// payment or (before layout 4.00) the head marked so; the head's "other"
// stands; anything else was paid in cash.
int FormaPagamento(const nfe::TNFe& n, const std::vector<TDupImportacao>& parcelas) {
  using nfe::TdfIndicadorPagamento;
  // Times are dropped on both sides, so an instalment due on the issue day itself does not count
  // as credit.
  const double emissao = n.Ide.dEmi.DateOnly().Value();
  for (const TDupImportacao& d : parcelas)
    if (d.dVenc.DateOnly().Value() > emissao) return 2;
  if (n.Ide.indPag == TdfIndicadorPagamento::ipPrazo) return 2;
  for (int i = 0; i < n.pag.Count(); ++i)
    if (n.pag.Items(i).indPag == TdfIndicadorPagamento::ipPrazo) return 2;
  // Reached only when nothing pointed to credit: a head marked "other" with a later instalment has
  // already returned 2.
  return n.Ide.indPag == TdfIndicadorPagamento::ipOutras ? 3 : 1;
}

}  // namespace

int TEmitenteImportacao::QtdVolumes() const {
  int n = 0;
  for (const auto& v : Volumes) n += v.qVol;
  return n;
}

std::string TEmitenteImportacao::EspecieVolumes() const {
  // The set drops repeats and sorts: "PALETE", " CAIXA " and "CAIXA" give "CAIXA, PALETE". Blank
  // kinds are skipped, and upper and lower case count as different.
  std::set<std::string> especies;
  for (const auto& v : Volumes)
    if (!rtl::Trim(v.esp).empty()) especies.insert(rtl::Trim(v.esp));
  std::string r;
  for (const auto& e : especies) r += (r.empty() ? "" : ", ") + e;
  return r;
}

double TEmitenteImportacao::PesoLiquido() const {
  double p = 0;
  for (const auto& v : Volumes) p += v.pesoL;
  return p;
}

double TEmitenteImportacao::PesoBruto() const {
  double p = 0;
  for (const auto& v : Volumes) p += v.pesoB;
  return p;
}

void VerificarNotaImportada(nfe::NotaFiscal& nota, const std::string& CNPJEmpresa) {
  const nfe::TNFe& n = nota.NFe();
  // The signature goes first, so a changed document is refused for that reason before its fields
  // are compared.
  if (!nota.VerificarAssinatura())
    throw EImportacao("A assinatura digital da NF-e não confere: o XML foi alterado ou não é o original.");
  const std::string empresa = rtl::OnlyDigits(CNPJEmpresa);
  const std::string destinatario = rtl::OnlyDigits(n.Dest.CNPJCPF), emitente = rtl::OnlyDigits(n.Emit.CNPJCPF);
  // The company may be recipient or issuer, which lets its own notes through. With no company
  // document configured, every note is refused.
  if (empresa.empty() || (destinatario != empresa && emitente != empresa))
    throw EImportacao("A NF-e não é destinada a esta empresa: o destinatário é " +
                      (destinatario.empty() ? std::string("não informado") : n.Dest.CNPJCPF) + ".");
  // A protocol number alone is not enough; its status must also be 100.
  if (n.ProcNFe.nProt.empty() || n.ProcNFe.cStat != 100)
    throw EImportacao("A NF-e não traz o protocolo de autorização (cStat 100) da SEFAZ.");
  // The length test matters as well as the equality: two equally short or empty keys would
  // otherwise agree.
  if (rtl::OnlyDigits(n.ProcNFe.chNFe) != nota.NumID() || nota.NumID().size() != 44)
    throw EImportacao("A chave do protocolo de autorização não confere com a chave da NF-e.");
}

TImportacaoNFe PreencherImportacao(nfe::NotaFiscal& nota, const TContextoImportacao& ctx) {
  const nfe::TNFe& n = nota.NFe();
  TImportacaoNFe r;
  TEmitenteImportacao& e = r.Emitente;
  // The protocol's key is preferred, and the note's own identifier fills in when it is blank.
  e.chNFe = rtl::Trim(n.ProcNFe.chNFe).empty() ? nota.NumID() : rtl::Trim(n.ProcNFe.chNFe);
  e.nProt = n.ProcNFe.nProt;
  e.xMotivo = n.ProcNFe.xMotivo;
  e.cNF = Decimal(n.Ide.cNF);
  e.natOp = n.Ide.natOp;
  e.indPag = nfe::IndicadorPagamentoToStr(n.Ide.indPag);
  if (e.indPag.empty()) e.indPag = "0";
  e.modelo = Decimal(n.Ide.modelo);
  e.serie = Decimal(n.Ide.serie);
  e.nNF = n.Ide.nNF;
  e.dEmi = n.Ide.dEmi;
  e.dSaiEnt = n.Ide.dSaiEnt;
  e.hSaiEnt = n.Ide.hSaiEnt;
  e.tpNF = nfe::TipoNFeToStr(n.Ide.tpNF);
  e.finNFe = nfe::FinalidadeNFeToStr(n.Ide.finNFe);
  e.tpImp = nfe::TipoImpressaoToStr(n.Ide.tpImp);
  e.tpEmis = nfe::TipoEmissaoToStr(n.Ide.tpEmis);
  PreencherContraparte(e, n, ctx.CNPJEmpresa);
  for (int i = 0; i < n.Det.Count(); ++i) r.Prod.push_back(Item(n.Det.Items(i), ctx));
  PreencherTotaisETransporte(e, n, ctx);
  for (int i = 0; i < n.Cobr.Dup.Count(); ++i) {
    const auto& d = n.Cobr.Dup.Items(i);
    r.Dup.push_back({d.nDup, d.dVenc, D(d.vDup)});
  }
  // Must follow the loop above: with r.Dup still empty, a note on credit known only by its due
  // dates would come out as cash.
  e.FormaPagamento = FormaPagamento(n, r.Dup);
  e.InfAdic = n.InfAdic.infCpl;
  r.XML = nota.XMLOriginal();
  return r;
}

std::vector<TImportacaoNFe> CarregarImportacao(nfe::TNotasFiscais& notas, const std::string& texto,
                                               const TContextoImportacao& ctx) {
  // Notes left from an earlier load are dropped first, as the loop below goes through the whole
  // collection.
  notas.Clear();
  try {
    notas.LoadFromString(texto, false);
  } catch (const std::exception&) {
    // Any loading failure becomes this one message. The checks run outside the try, so their own
    // messages reach the caller.
    throw EImportacao("Arquivo NFe Inválido");
  }
  if (notas.Count() == 0) throw EImportacao("Arquivo NFe Inválido");
  std::vector<TImportacaoNFe> r;
  for (int i = 0; i < notas.Count(); ++i) {
    VerificarNotaImportada(notas.Items(i), ctx.CNPJEmpresa);
    r.push_back(PreencherImportacao(notas.Items(i), ctx));
  }
  return r;
}

// The listed fuel codes are settled first, since changing the first digit alone would turn 5405
// into 1405 instead of 1403. The rest swap only that digit: 5102 gives 1102 and 6102 gives 2102.
// An empty code, or one starting with neither 5 nor 6, gives an empty text, which callers must
// expect.
std::string CFOPEntrada(const std::string& CFOPFornecedor) {
  const std::string c = CFOPFornecedor;
  const std::string digitos = rtl::OnlyDigits(c);
  // At most nine plain digits are converted, so stoll cannot overflow; other texts skip the table
  // and go on to the first character test.
  if (!digitos.empty() && digitos.size() <= 9 && digitos == rtl::Trim(c)) {
    // The fuel codes whose inbound twin is not the same number from 1 or 2.
    switch (std::stoll(digitos)) {
      case 5655: return "1652";
      case 5405: return "1403";
      case 6655: return "2652";
      case 6405: return "2403";
      default: break;
    }
  }
  if (c.empty()) return {};
  if (c[0] == '5') return "1" + c.substr(1, 10);
  if (c[0] == '6') return "2" + c.substr(1, 10);
  return {};
}

}  // namespace purchasing
