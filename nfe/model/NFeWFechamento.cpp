// The groups after the items: totals, transport, billing, payment, the
// intermediary, additional information, export, purchase, sugar cane and the
// technical responsible.

#include "nfe/model/NFeW.h"
#include "nfe/model/NFeWRotinas.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
using rtl::Currency;

}  // namespace

// ---- total ----

void TNFeW::GerarTotal() {
  // The total group can be opened without a test because GerarICMSTot writes its group
  // unconditionally. GerarISSQNtot and GerarRetTrib test their own values and may add nothing. The
  // three calls follow the W numbering of the elements.
  Gerador.wGrupo("total", "W01");
  GerarICMSTot();
  GerarISSQNtot();
  GerarRetTrib();
  Gerador.wGrupo("/total");
}

// Written for each document, even when all amounts are zero. The statements run in the order of
// the elements in the XML, so the version tests sit between the plain fields where their elements
// belong and can't be gathered into one block.
void TNFeW::GerarICMSTot() {
  const TICMSTot& t = NFe.Total.ICMSTot;
  const double versao = VersaoDF();
  // Fixes the format shared by these totals, two decimals and up to 15 characters. The caller
  // still passes the occurrence: 1 for an element the layout requires, 0 for an optional one.
  const auto valor = [this](std::string_view ID, std::string_view TAG, int occ, Currency v, std::string_view descricao) {
    Gerador.wCampo(T::tcDe2, ID, TAG, 1, 15, occ, v, descricao);
  };
  Gerador.wGrupo("ICMSTot", "W02");
  valor("W03", "vBC", 1, t.vBC, "Base de Cálculo do ICMS");
  valor("W04", "vICMS", 1, t.vICMS, "Valor Total do ICMS");
  // Layout 2.00 goes straight from vICMS to vBCST. From 3.10 on, vICMSDeson is required in
  // between, while the three interstate totals stay optional.
  if (versao >= 3.10) {
    valor("W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor Total do ICMS desonerado");
    valor("W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor total do ICMS relativo ao FCP da UF de destino");
    valor("W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor total do ICMS de partilha para a UF do destinatário");
    valor("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor total do ICMS de partilha para a UF do remetente");
  }
  // Kept apart from the other 4.00 totals below because vFCP comes before vBCST, whereas the ST
  // and monophasic ones come after vST.
  if (versao >= 4.00) valor("W04h", "vFCP", 1, t.vFCP, "Valor Total do FCP (Fundo de Combate à Pobreza)");
  valor("W05", "vBCST", 1, t.vBCST, "Base de Cálculo do ICMS ST");
  valor("W06", "vST", 1, t.vST, "Valor Total do ICMS ST");
  // The two FCP totals are required from 4.00 on, even for a document without substitution. The
  // monophasic ones are passed as optional, so that other documents need not carry them.
  if (versao >= 4.00) {
    valor("W06a", "vFCPST", 1, t.vFCPST, "Valor Total do FCP retido por substituição tributária");
    valor("W06b", "vFCPSTRet", 1, t.vFCPSTRet, "Valor Total do FCP retido anteriormente por Substituição Tributária");
    // The note's monophasic quantities have two decimals, the items' four.
    valor("W06b1", "qBCMono", 0, t.qBCMono, "Valor total da quantidade tributada do ICMS monofásico próprio");
    valor("W06c", "vICMSMono", 0, t.vICMSMono, "Valor total do ICMS monofásico próprio");
    valor("W06c1", "qBCMonoReten", 0, t.qBCMonoReten, "Valor total da quantidade tributada do ICMS monofásico sujeito a retenção");
    valor("W06d", "vICMSMonoReten", 0, t.vICMSMonoReten, "Valor total do ICMS monofásico sujeito a retenção");
    valor("W06d1", "qBCMonoRet", 0, t.qBCMonoRet, "Valor total da quantidade tributada do ICMS monofásico retido anteriormente");
    valor("W06e", "vICMSMonoRet", 0, t.vICMSMonoRet, "Valor total do ICMS monofásico retido anteriormente");
  }
  valor("W07", "vProd", 1, t.vProd, "Valor Total dos produtos e serviços");
  valor("W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
  valor("W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
  valor("W10", "vDesc", 1, t.vDesc, "Valor Total do Desconto");
  valor("W11", "vII", 1, t.vII, "Valor Total do II");
  valor("W12", "vIPI", 1, t.vIPI, "Valor Total do IPI");
  // Tested on its own so that vIPIDevol lands between vIPI and vPIS. Documents of 2.00 and 3.10 go
  // without it.
  if (versao >= 4.00) valor("W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor Total do IPI devolvido");
  valor("W13", "vPIS", 1, t.vPIS, "Valor do PIS");
  valor("W14", "vCOFINS", 1, t.vCOFINS, "Valor do COFINS");
  valor("W15", "vOutro", 1, t.vOutro, "Outras Despesas acessórias");
  valor("W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
  valor("W16a", "vTotTrib", 0, t.vTotTrib, "Valor aproximado total de tributos federais, estaduais e municipais");
  Gerador.wGrupo("/ICMSTot");
}

void TNFeW::GerarISSQNtot() {
  const TISSQNtot& t = NFe.Total.ISSQNtot;
  if (!(Positivo(t.vServ) || Positivo(t.vBC) || Positivo(t.vISS) || Positivo(t.vPIS) || Positivo(t.vCOFINS))) return;
  // Unlike the helper in GerarICMSTot, this one takes no occurrence: the amounts of this group are
  // all optional and go with 0.
  const auto valor = [this](std::string_view ID, std::string_view TAG, Currency v, std::string_view descricao) {
    Gerador.wCampo(T::tcDe2, ID, TAG, 1, 15, 0, v, descricao);
  };
  Gerador.wGrupo("ISSQNtot", "W17");
  valor("W18", "vServ", t.vServ, "Valor Total dos Serviços sob não-incidência ou não tributados pelo ICMS");
  valor("W19", "vBC", t.vBC, "Base de Cálculo do ISS");
  valor("W20", "vISS", t.vISS, "Valor Total do ISS");
  valor("W21", "vPIS", t.vPIS, "Valor do PIS sobre serviços");
  valor("W22", "vCOFINS", t.vCOFINS, "Valor do COFINS sobre serviços");
  // Layout 2.00 ends the group at vCOFINS. From 3.10 on, dCompet is the one required element here,
  // so a document that passes the test at the top needs a service date.
  if (VersaoDF() >= 3.10) {
    Gerador.wCampo(T::tcDat, "W22a", "dCompet", 10, 10, 1, t.dCompet, "Data da prestação do serviço");
    valor("W22b", "vDeducao", t.vDeducao, "Valor total dedução para redução da Base de Cálculo");
    valor("W22c", "vOutro", t.vOutro, "Valor total outras retenções");
    valor("W22d", "vDescIncond", t.vDescIncond, "Valor total desconto incondicionado");
    valor("W22e", "vDescCond", t.vDescCond, "Valor total desconto condicionado");
    valor("W22f", "vISSRet", t.vISSRet, "Valor total retenção ISS");
    // RTISSNenhum stands for no special regime and has no element of its own, so it is filtered
    // out before the conversion to text.
    if (t.cRegTrib != TdfRegTribISSQN::RTISSNenhum)
      Gerador.wCampo(T::tcStr, "W22g", "cRegTrib", 1, 1, 0, RegTribISSQNToStr(t.cRegTrib), "Código do Regime Especial de Tributação");
  }
  Gerador.wGrupo("/ISSQNtot");
}

// All seven withheld amounts and bases take part in the test, so one positive value is enough to
// open the group. A new field added below has to join the condition too, or it would be lost when
// it is the sole one filled.
void TNFeW::GerarRetTrib() {
  const TretTrib& r = NFe.Total.retTrib;
  if (!(Positivo(r.vRetPIS) || Positivo(r.vRetCOFINS) || Positivo(r.vRetCSLL) || Positivo(r.vBCIRRF) ||
        Positivo(r.vIRRF) || Positivo(r.vBCRetPrev) || Positivo(r.vRetPrev)))
    return;
  // The amounts are optional one by one, since a document may withhold IRRF, for example, without
  // any PIS or CSLL.
  const auto valor = [this](std::string_view ID, std::string_view TAG, Currency v, std::string_view descricao) {
    Gerador.wCampo(T::tcDe2, ID, TAG, 1, 15, 0, v, descricao);
  };
  Gerador.wGrupo("retTrib", "W23");
  valor("W24", "vRetPIS", r.vRetPIS, "Valor Retido de PIS");
  valor("W25", "vRetCOFINS", r.vRetCOFINS, "Valor Retido de COFINS");
  valor("W26", "vRetCSLL", r.vRetCSLL, "Valor Retido de CSLL");
  valor("W27", "vBCIRRF", r.vBCIRRF, "Base de Cálculo do IRRF");
  valor("W28", "vIRRF", r.vIRRF, "Valor Retido do IRRF");
  valor("W29", "vBCRetPrev", r.vBCRetPrev, "Base de Cálculo da Retenção da Previdência Social");
  valor("W30", "vRetPrev", r.vRetPrev, "Valor da Retenção da Previdência Social");
  Gerador.wGrupo("/retTrib");
}

// ---- transp ----

void TNFeW::GerarTransp() {
  const TTransp& t = NFe.Transp;
  // This group has no emptiness test because modFrete is required whether or not anything is
  // carried. The helpers called below each decide for themselves whether their part appears.
  Gerador.wGrupo("transp", "X01");
  Gerador.wCampo(T::tcStr, "X02", "modFrete", 1, 1, 1, ModalidadeFreteToStr(t.modFrete), "Modalidade do frete");
  GerarTransporta();
  GerarRetTransp();
  GerarVeicTransp();
  GerarReboque();
  // Wagon and ferry come after the trailers and before the volumes in the layout, which is why
  // these two fields stand between the calls.
  Gerador.wCampo(T::tcStr, "X25a", "vagao", 1, 20, 0, t.vagao, "Identificação do vagão");
  Gerador.wCampo(T::tcStr, "X25b", "balsa", 1, 20, 0, t.balsa, "Identificação da balsa");
  GerarVol();
  Gerador.wGrupo("/transp");
}

void TNFeW::GerarTransporta() {
  const TTransporta& t = NFe.Transp.Transporta;
  // Any one of the six fields opens the group, so a carrier known by name alone is still written.
  if (Vazio(t.CNPJCPF) && Vazio(t.xNome) && Vazio(t.IE) && Vazio(t.xEnder) && Vazio(t.xMun) && Vazio(t.UF)) return;
  TGerador& g = Gerador;
  g.wGrupo("transporta", "X03");
  // Called just for a filled document number. A single call covers both elements, with X04 and X05
  // as the IDs for CNPJ and CPF.
  if (!Vazio(t.CNPJCPF)) g.wCampoCNPJCPF("X04", "X05", t.CNPJCPF, true, true);
  g.wCampo(T::tcStr, "X06", "xNome", 1, 60, 0, t.xNome, "Razão social ou Nome");
  // The limits of 2 to 14 characters apply to the registration after InscricaoEstadual has reduced
  // it, not to the text as typed.
  g.wCampo(T::tcStr, "X07", "IE", 2, 14, 0, InscricaoEstadual(t.IE), "Inscrição Estadual");
  g.wCampo(T::tcStr, "X08", "xEnder", 1, 60, 0, t.xEnder, "Endereço Completo");
  g.wCampo(T::tcStr, "X09", "xMun", 1, 60, 0, t.xMun, "Nome do município");
  // The state is optional here, so the validity check sits inside the test: an absent UF raises no
  // alert, and a filled but unknown one is written and then reported.
  if (!Vazio(t.UF)) {
    g.wCampo(T::tcStr, "X10", "UF", 1, 2, 0, t.UF, "Sigla da UF");
    AlertaSe(!SiglaUFValida(t.UF), "X10", "UF", "Sigla da UF");
  }
  g.wGrupo("/transporta");
}

void TNFeW::GerarRetTransp() {
  const TretTransp& r = NFe.Transp.retTransp;
  // The group appears when one amount is positive, a CFOP is given or the municipality code is
  // above zero. Once open, all six elements are required: with just vServ filled, the other
  // amounts are passed as zero and cMunFG as "0", which is short of its 7 characters.
  if (!Positivo(r.vServ) && !Positivo(r.vBCRet) && !Positivo(r.pICMSRet) && !Positivo(r.vICMSRet) && Vazio(r.CFOP) &&
      r.cMunFG <= 0)
    return;
  TGerador& g = Gerador;
  g.wGrupo("retTransp", "X11");
  g.wCampo(T::tcDe2, "X12", "vServ", 1, 15, 1, r.vServ, "Valor do Serviço");
  g.wCampo(T::tcDe2, "X13", "vBCRet", 1, 15, 1, r.vBCRet, "BC da Retenção do ICMS");
  g.wCampo(T::tcDe2, "X14", "pICMSRet", 1, 5, 1, r.pICMSRet, "Alíquota da Retenção");
  g.wCampo(T::tcDe2, "X15", "vICMSRet", 1, 15, 1, r.vICMSRet, "Valor do ICMS Retido");
  // Punctuation is dropped before the length check, so "5.353" becomes "5353" and meets the exact
  // size of 4.
  g.wCampo(T::tcEsp, "X16", "CFOP", 4, 4, 1, rtl::OnlyDigits(r.CFOP), "CFOP");
  g.wCampo(T::tcStr, "X17", "cMunFG", 7, 7, 1, std::to_string(r.cMunFG), "Código do Município FG");
  // The field writer checks the length, while this adds the check of the code itself. The element
  // has already been written by then; the alert just records the problem.
  AlertaSe(!CodigoMunicipioValido(r.cMunFG), "X17", "cMunFG", "Código do Município FG");
  g.wGrupo("/retTransp");
}

void TNFeW::GerarVeicTransp() {
  const TveicTransp& v = NFe.Transp.veicTransp;
  // One of the three fields is enough to open the group, but the plate is required inside it. A
  // vehicle given by RNTC alone is therefore still held to having a plate.
  if (Vazio(v.placa) && Vazio(v.UF) && Vazio(v.RNTC)) return;
  TGerador& g = Gerador;
  g.wGrupo("veicTransp", "X18");
  g.wCampo(T::tcStr, "X19", "placa", 6, 7, 1, v.placa, "Placa do Veículo");
  g.wCampo(T::tcStr, "X20", "UF", 2, 2, 0, v.UF, "Sigla da UF");
  // The empty test keeps the optional state from being reported when it was simply not given.
  AlertaSe(!v.UF.empty() && !SiglaUFValida(v.UF), "X20", "UF", "Sigla da UF");
  g.wCampo(T::tcStr, "X21", "RNTC", 1, 20, 0, v.RNTC, "Registro Nacional de Transportador de Carga (ANTT)");
  g.wGrupo("/veicTransp");
}

void TNFeW::GerarReboque() {
  const TreboqueCollection& reboques = NFe.Transp.Reboque;
  // Going over the limit doesn't cut the list. With six trailers the alert is raised and all six
  // are still written by the loop.
  AlertaMaximo(reboques.Count(), 5, "X22", "reboque", "Reboque");
  TGerador& g = Gerador;
  for (int r = 0; r < reboques.Count(); ++r) {
    const TreboqueCollectionItem& reboque = reboques.Items(r);
    g.wGrupo("reboque", "X22");
    g.wCampo(T::tcStr, "X23", "placa", 6, 7, 1, reboque.placa, "Placa do Veículo");
    g.wCampo(T::tcStr, "X24", "UF", 2, 2, 0, reboque.UF, "Sigla da UF");
    AlertaSe(!reboque.UF.empty() && !SiglaUFValida(reboque.UF), "X24", "UF", "Sigla da UF");
    g.wCampo(T::tcStr, "X25", "RNTC", 1, 20, 0, reboque.RNTC, "Registro Nacional de Transportador de Carga (ANTT)");
    g.wGrupo("/reboque");
  }
}

// There is no enclosing group for the collection: each item becomes a vol directly under transp,
// and an empty collection writes nothing.
void TNFeW::GerarVol() {
  const TVolCollection& volumes = NFe.Transp.Vol;
  TGerador& g = Gerador;
  for (int v = 0; v < volumes.Count(); ++v) {
    const TVolCollectionItem& vol = volumes.Items(v);
    g.wGrupo("vol", "X26");
    // The quantity is the one required field of a volume, so an item with nothing else filled
    // still produces a group that carries it.
    g.wCampo(T::tcInt, "X27", "qVol", 1, 15, 1, vol.qVol, "Quantidade de volumes transportados");
    g.wCampo(T::tcStr, "X28", "esp", 1, 60, 0, vol.esp, "Espécie dos volumes transportados");
    g.wCampo(T::tcStr, "X29", "marca", 1, 60, 0, vol.marca, "Marca dos volumes transportados");
    g.wCampo(T::tcStr, "X30", "nVol", 1, 60, 0, vol.nVol, "Numeração dos volumes transportados");
    // Weights take three decimals, which gives kilograms down to the gram, unlike the two decimals
    // of the amounts.
    g.wCampo(T::tcDe3, "X31", "pesoL", 1, 15, 0, vol.pesoL, "Peso Líquido (em kg)");
    g.wCampo(T::tcDe3, "X32", "pesoB", 1, 15, 0, vol.pesoB, "Peso Bruto (em kg)");
    // Each seal gets a lacres group of its own instead of sharing one: two seals give two groups,
    // each with a single nLacre.
    for (int l = 0; l < vol.Lacres.Count(); ++l) {
      g.wGrupo("lacres", "X33");
      g.wCampo(T::tcStr, "X34", "nLacre", 1, 60, 1, vol.Lacres.Items(l).nLacre, "Número dos Lacres");
      g.wGrupo("/lacres");
    }
    g.wGrupo("/vol");
  }
}

// ---- cobr, pag, infIntermed ----

void TNFeW::GerarCobr() {
  const TCobr& c = NFe.Cobr;
  // Repeats the test of GerarFat and adds the instalments, so cobr is never opened with nothing
  // inside. The two conditions must stay in step: a field that counted in GerarFat alone would be
  // lost for a note without instalments.
  if (Vazio(c.Fat.nFat) && !Positivo(c.Fat.vOrig) && !Positivo(c.Fat.vDesc) && !Positivo(c.Fat.vLiq) &&
      c.Dup.Count() == 0)
    return;
  Gerador.wGrupo("cobr", "Y01");
  GerarFat();
  GerarDup();
  Gerador.wGrupo("/cobr");
}

void TNFeW::GerarFat() {
  const TFat& f = NFe.Cobr.Fat;
  // Needed although GerarCobr has tested the same fields, because cobr may have been opened by
  // instalments alone, and then no fat group should appear.
  if (Vazio(f.nFat) && !Positivo(f.vOrig) && !Positivo(f.vDesc) && !Positivo(f.vLiq)) return;
  // The option has effect from layout 4.00 on. At its default of true, a 4.00 document makes all
  // four fields required (1) and a 3.10 one leaves them optional (0). Switching it off makes them
  // optional in 4.00 as well.
  const int occ = Opcoes.CamposFatObrigatorios && VersaoDF() >= 4.00 ? 1 : 0;
  Gerador.wGrupo("fat", "Y02");
  Gerador.wCampo(T::tcStr, "Y03", "nFat", 1, 60, occ, f.nFat, "Número da Fatura");
  Gerador.wCampo(T::tcDe2, "Y04", "vOrig", 1, 15, occ, f.vOrig, "Valor Original da Fatura");
  Gerador.wCampo(T::tcDe2, "Y05", "vDesc", 1, 15, occ, f.vDesc, "Valor do desconto");
  Gerador.wCampo(T::tcDe2, "Y06", "vLiq", 1, 15, occ, f.vLiq, "Valor Líquido da Fatura");
  Gerador.wGrupo("/fat");
}

void TNFeW::GerarDup() {
  const TDupCollection& parcelas = NFe.Cobr.Dup;
  // Number and due date became required with 4.00. The amount vDup is required in every version
  // and so doesn't use this value.
  const int occ = VersaoDF() >= 4.00 ? 1 : 0;
  for (int d = 0; d < parcelas.Count(); ++d) {
    const TDupCollectionItem& dup = parcelas.Items(d);
    Gerador.wGrupo("dup", "Y07");
    Gerador.wCampo(T::tcStr, "Y08", "nDup", 1, 60, occ, dup.nDup, "Número da Duplicata");
    Gerador.wCampo(T::tcDat, "Y09", "dVenc", 10, 10, occ, dup.dVenc, "Data de vencimento");
    Gerador.wCampo(T::tcDe2, "Y10", "vDup", 1, 15, 1, dup.vDup, "Valor da duplicata");
    Gerador.wGrupo("/dup");
  }
  // Checked after the loop, with no effect on what is written: 121 instalments give 121 dup groups
  // and one alert.
  AlertaMaximo(parcelas.Count(), 120, "Y07", "dup", "Numero do item");
}

// The nesting depends on the version. From 4.00 on, a single pag holds one detPag per payment plus
// the change; before that, each payment is a pag of its own. Two payments thus give pag with two
// detPag in 4.00, and two separate pag groups in 3.10.
void TNFeW::GerarPag() {
  const TpagCollection& pagamentos = NFe.pag;
  const bool desde400 = VersaoDF() >= 4.00;
  TGerador& g = Gerador;
  // Must come before the group is opened, since returning later would leave pag without its
  // closing tag. Older layouts with no payments pass this test, skip the loop and write nothing,
  // without an alert.
  if (desde400 && pagamentos.Count() == 0) {
    // The layout asks for at least one payment ("90" when there is none):
    // reported, rather than written as a group the schema refuses.
    g.wAlerta("YA01", "pag", "Grupo de Informações de Pagamento", "Nenhum valor informado");
    return;
  }
  if (desde400) g.wGrupo("pag", "YA01");
  for (int p = 0; p < pagamentos.Count(); ++p) {
    const TpagCollectionItem& pag = pagamentos.Items(p);
    // The payment indicator belongs to the 4.00 group, so the older branch opens its group without
    // it.
    if (desde400) {
      g.wGrupo("detPag", "YA01a");
      g.wCampo(T::tcStr, "YA01b", "indPag", 1, 1, 0, IndicadorPagamentoToStr(pag.indPag), "Indicador da Forma de Pagamento");
    } else {
      g.wGrupo("pag", "YA01");
    }
    g.wCampo(T::tcStr, "YA02", "tPag", 2, 2, 1, FormaPagamentoToStr(pag.tPag), "Forma de Pagamento");
    g.wCampo(T::tcStr, "YA02a", "xPag", 2, 60, 0, pag.xPag, "Descrição do Meio de Pagamento");
    g.wCampo(T::tcDe2, "YA03", "vPag", 1, 15, 1, pag.vPag, "Valor do Pagamento");
    g.wCampo(T::tcDat, "YA03a", "dPag", 10, 10, 0, pag.dPag, "Data do Pagamento");
    // CNPJ and state of the paying establishment go together: either one filled makes both
    // required, so a lone CNPJPag brings a required UFPag with it.
    if (!pag.CNPJPag.empty() || !pag.UFPag.empty()) {
      g.wCampo(T::tcStr, "YA03c", "CNPJPag", 14, 14, 1, pag.CNPJPag, "CNPJ transacional do pagamento");
      g.wCampo(T::tcStr, "YA03d", "UFPag", 2, 2, 1, pag.UFPag, "UF do CNPJ do estabelecimento onde o pagamento foi processado");
    }
    // The integration type decides alone whether card is written, since it is the group's required
    // element. The other card fields are optional and don't open the group by themselves.
    if (pag.tpIntegra != TtpIntegra::tiNaoInformado) {
      g.wGrupo("card", "YA04");
      g.wCampo(T::tcStr, "YA04a", "tpIntegra", 1, 1, 1, TpIntegraToStr(pag.tpIntegra), "Tipo de Integração para pagamento");
      g.wCampo(T::tcStr, "YA05", "CNPJ", 14, 14, 0, pag.CNPJ, "CNPJ(MF)");
      g.wCampo(T::tcStr, "YA06", "tBand", 2, 2, 0, BandeiraCartaoToStr(pag.tBand), "Bandeira da operadora de cartão");
      g.wCampo(T::tcStr, "YA07", "cAut", 1, 128, 0, pag.cAut, "Número de autorização da operação");
      g.wCampo(T::tcStr, "YA07a", "CNPJReceb", 14, 14, 0, pag.CNPJReceb, "CNPJ do beneficiário do pagamento");
      g.wCampo(T::tcStr, "YA07b", "idTermPag", 0, 40, 0, pag.idTermPag, "Identificador do terminal de pagamento");
      g.wGrupo("/card");
    }
    // Has to close the same tag that the version test at the top of the loop opened. In 4.00 the
    // outer pag stays open for the next payment.
    g.wGrupo(desde400 ? "/detPag" : "/pag");
  }
  if (desde400) {
    // The change belongs to the whole set of payments, not to one of them. It is therefore read
    // from the collection and written after the last detPag, inside pag.
    g.wCampo(T::tcDe2, "YA09", "vTroco", 1, 15, 0, pagamentos.vTroco, "Valor do Pagamento");
    g.wGrupo("/pag");
  }
  AlertaMaximo(pagamentos.Count(), 100, "YA01", "pag", "");
}

void TNFeW::GerarInfIntermed() {
  const TinfIntermed& i = NFe.infIntermed;
  // Either field opens the group, and both are then required, so a half-filled intermediary is
  // passed on to the field checks instead of being dropped.
  if (Vazio(i.CNPJ) && Vazio(i.idCadIntTran)) return;
  Gerador.wGrupo("infIntermed", "YB01");
  Gerador.wCampo(T::tcStr, "YB02", "CNPJ", 14, 14, 1, i.CNPJ, "CNPJ do Intermediador da Transação");
  Gerador.wCampo(T::tcStr, "YB03", "idCadIntTran", 2, 60, 1, i.idCadIntTran,
                 "Identificador cadastrado no intermediador");
  Gerador.wGrupo("/infIntermed");
}

// ---- infAdic, exporta, compra, cana, infRespTec ----

void TNFeW::GerarInfAdic() {
  const TInfAdic& a = NFe.InfAdic;
  // The two texts and the three lists all count, so a note with a single referenced process still
  // gets its infAdic.
  if (Vazio(a.infAdFisco) && Vazio(a.infCpl) && a.obsCont.Count() == 0 && a.obsFisco.Count() == 0 &&
      a.procRef.Count() == 0)
    return;
  Gerador.wGrupo("infAdic", "Z01");
  Gerador.wCampo(T::tcStr, "Z02", "infAdFisco", 1, 2000, 0, a.infAdFisco, "Informações adicionais de interesse do Fisco");
  Gerador.wCampo(T::tcStr, "Z03", "infCpl", 1, 5000, 0, a.infCpl, "Informações complementares de interesse do Contribuinte");
  GerarObsCont();
  GerarObsFisco();
  GerarProcRef();
  Gerador.wGrupo("/infAdic");
}

void TNFeW::GerarObsCont() {
  const TobsContCollection& obs = NFe.InfAdic.obsCont;
  // The limit applies to this list alone: ten taxpayer observations and ten for the tax authority
  // may stand side by side. An eleventh raises the alert and is still written.
  if (obs.Count() > 10)
    Gerador.wAlerta("Z04", "obsCont", "Observações de interesse do Contribuite",
                    "Número de ocorrências maior que o máximo permitido - Máximo 10");
  for (int o = 0; o < obs.Count(); ++o)
    GerarObservacao("obsCont", obs.Items(o).xCampo, obs.Items(o).xTexto, "Z04", "ZO5", "Z06");
}

void TNFeW::GerarObsFisco() {
  const TobsFiscoCollection& obs = NFe.InfAdic.obsFisco;
  if (obs.Count() > 10)
    Gerador.wAlerta("Z07", "obsFisco", "Observações de interesse do Fisco",
                    "Número de ocorrências maior que o máximo permitido - Máximo 10");
  // Goes through the same GerarObservacao as the taxpayer's list; just the group name and the IDs
  // differ, so a change to that method affects both.
  for (int o = 0; o < obs.Count(); ++o)
    GerarObservacao("obsFisco", obs.Items(o).xCampo, obs.Items(o).xTexto, "Z07", "ZO8", "Z09");
}

void TNFeW::GerarProcRef() {
  const TprocRefCollection& processos = NFe.InfAdic.procRef;
  for (int p = 0; p < processos.Count(); ++p) {
    const TprocRefCollectionItem& proc = processos.Items(p);
    Gerador.wGrupo("procRef", "Z10");
    Gerador.wCampo(T::tcStr, "Z11", "nProc", 1, 60, 1, proc.nProc, "Identificador do processo ou ato concessório");
    Gerador.wCampo(T::tcStr, "Z12", "indProc", 1, 1, 1, IndicadorProcessoToStr(proc.indProc), "Indicador da origem do processo");
    // The type of concession act is written just for processes whose origin is ipSEFAZ. For other
    // origins the value of tpAto is ignored.
    if (proc.indProc == TdfIndicadorProcesso::ipSEFAZ)
      Gerador.wCampo(T::tcStr, "Z13", "tpAto", 2, 2, 0, TpAtoToStr(proc.tpAto), "Tipo do ato concessório");
    Gerador.wGrupo("/procRef");
  }
  AlertaMaximo(processos.Count(), 100, "Z10", "procRef", "");
}

void TNFeW::GerarExporta() {
  const TExporta& e = NFe.exporta;
  const char* descricaoUF = "Sigla da UF onde ocorrerá o embarque dos produtos";
  // The two layouts read different fields of the same object, and nothing is carried over between
  // them. A 4.00 document with just UFembarq filled writes no exporta group, and neither does a
  // 3.10 one.
  if (VersaoDF() < 3.10) {
    if (Vazio(e.UFembarq) && Vazio(e.xLocEmbarq)) return;
    Gerador.wGrupo("exporta", "ZA01");
    Gerador.wCampo(T::tcStr, "ZA02", "UFEmbarq", 2, 2, 1, e.UFembarq, descricaoUF);
    // No empty test is needed here, as the state is required once the group is open. A group
    // opened by the place alone has its missing state checked too.
    AlertaSe(!SiglaUFValida(e.UFembarq), "ZA02", "UFEmbarq", descricaoUF);
    Gerador.wCampo(T::tcStr, "ZA03", "xLocEmbarq", 1, 60, 1, e.xLocEmbarq, "Local onde ocorrerá o embarque dos produtos");
  } else {
    // The dispatch place doesn't take part in the test: xLocDespacho goes along with an exit state
    // or place, but doesn't open the group.
    if (Vazio(e.UFSaidaPais) && Vazio(e.xLocExporta)) return;
    Gerador.wGrupo("exporta", "ZA01");
    Gerador.wCampo(T::tcStr, "ZA02", "UFSaidaPais", 2, 2, 1, e.UFSaidaPais, descricaoUF);
    AlertaSe(!SiglaUFValida(e.UFSaidaPais), "ZA02", "UFSaidaPais", descricaoUF);
    Gerador.wCampo(T::tcStr, "ZA03", "xLocExporta", 1, 60, 1, e.xLocExporta, "Local de Embarque ou de transposição de fronteira");
    Gerador.wCampo(T::tcStr, "ZA04", "xLocDespacho", 1, 60, 0, e.xLocDespacho, "Descrição do local de despacho");
  }
  Gerador.wGrupo("/exporta");
}

void TNFeW::GerarCompra() {
  const TCompra& c = NFe.compra;
  // The three references are independent and optional, so an order number alone makes a complete
  // group.
  if (Vazio(c.xNEmp) && Vazio(c.xPed) && Vazio(c.xCont)) return;
  Gerador.wGrupo("compra", "ZB01");
  Gerador.wCampo(T::tcStr, "ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de Empenho");
  Gerador.wCampo(T::tcStr, "ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido");
  Gerador.wCampo(T::tcStr, "ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato");
  Gerador.wGrupo("/compra");
}

void TNFeW::GerarCana() {
  const TCana& c = NFe.cana;
  // Harvest, reference month, daily supplies and deductions decide whether the group exists. The
  // quantities and amounts are not looked at, so totals alone don't open it.
  if (Vazio(c.safra) && Vazio(c.ref) && c.fordia.Count() == 0 && c.deduc.Count() == 0) return;
  TGerador& g = Gerador;
  g.wGrupo("cana", "ZC01");
  g.wCampo(T::tcStr, "ZC02", "safra", 4, 9, 0, c.safra, "Identificação da safra");
  g.wCampo(T::tcStr, "ZC03", "ref", 4, 9, 0, c.ref, "Mês e ano de referência");
  // The supplies precede the quantity totals, and the deductions stand between those and the
  // amounts. Both calls must stay at these places to keep the ZC order.
  GerarForDia();
  g.wCampo(T::tcDe10, "ZC07", "qTotMes", 1, 21, 1, c.qTotMes, "Quantidade Total do Mês");
  g.wCampo(T::tcDe10, "ZC08", "qTotAnt", 1, 21, 1, c.qTotAnt, "Quantidade Total Anterior");
  g.wCampo(T::tcDe10, "ZC09", "qTotGer", 1, 21, 1, c.qTotGer, "Quantidade Total Geral");
  GerarDeduc();
  g.wCampo(T::tcDe2, "ZC13", "vFor", 1, 15, 1, c.vFor, "Valor dos Fornecimentos");
  g.wCampo(T::tcDe2, "ZC14", "vTotDed", 1, 15, 1, c.vTotDed, "Valor Total da Dedução");
  g.wCampo(T::tcDe2, "ZC15", "vLiqFor", 1, 15, 1, c.vLiqFor, "Valor Líquido dos Fornecimentos");
  g.wGrupo("/cana");
}

void TNFeW::GerarForDia() {
  const TForDiaCollection& dias = NFe.cana.fordia;
  // One entry per day of the month gives the limit of 31. Entries beyond it are reported and still
  // written.
  AlertaMaximo(dias.Count(), 31, "ZC04", "forDia", "Grupo de Fornecimento diário de cana");
  for (int d = 0; d < dias.Count(); ++d) {
    const TForDiaCollectionItem& dia = dias.Items(d);
    // The day is an attribute of the opening tag, not a child element, which is why the closing
    // tag below uses the bare name.
    Gerador.wGrupo(TagComAtributo("forDia", "dia", std::to_string(dia.dia)), "ZC04");
    Gerador.wCampo(T::tcDe10, "ZC06", "qtde", 11, 21, 1, dia.qtde, "Quantidade");
    Gerador.wGrupo("/forDia");
  }
}

void TNFeW::GerarDeduc() {
  const TDeducCollection& deducoes = NFe.cana.deduc;
  // Unlike the daily supplies, the deductions carry no number or key of their own. They are
  // written in the order of the collection, and more than ten give an alert without being cut.
  AlertaMaximo(deducoes.Count(), 10, "ZC10", "deduc", "Grupo de Deduções – Taxas e Contribuições");
  for (int d = 0; d < deducoes.Count(); ++d) {
    const TDeducCollectionItem& deduc = deducoes.Items(d);
    Gerador.wGrupo("deduc", "ZC10");
    Gerador.wCampo(T::tcStr, "ZC11", "xDed", 1, 60, 1, deduc.xDed, "Descrição da Dedução");
    Gerador.wCampo(T::tcDe2, "ZC12", "vDed", 1, 15, 1, deduc.vDed, "Valor da Dedução");
    Gerador.wGrupo("/deduc");
  }
}

void TNFeW::GerarInfRespTec() {
  const TinfRespTec& r = NFe.infRespTec;
  // The CNPJ alone decides: without it, contact, e-mail and phone are left out even if filled.
  // With it, all three are required.
  if (r.CNPJ.empty()) return;
  TGerador& g = Gerador;
  g.wGrupo("infRespTec", "#081");
  g.wCampoCNPJ("#82", r.CNPJ, 1058, true);
  g.wCampo(T::tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa a ser contatada");
  g.wCampo(T::tcStr, "#084", "email", 6, 60, 1, r.email, "Endereço de E-mail");
  g.wCampo(T::tcStr, "#085", "fone", 7, 12, 1, r.fone, "Telefone");
  // Only the hash of the security code is ever written, never the code itself.
  if (IdCSRT != 0 && !CSRT.empty()) {
    // The identifier and the hash are written as a pair. If either the identifier is zero or the
    // code is empty, both are left out, so no identifier appears without its hash.
    g.wCampo(T::tcInt, "#086", "idCSRT", 2, 2, 1, IdCSRT, "Identificador do código de segurança do responsável técnico");
    // The hash takes in the access key as well as the code, so ChaveNFe must already hold the key
    // of the document being written. The same CSRT gives a different hash for another note, and a
    // key left from an earlier run would give one that doesn't match.
    g.wCampo(T::tcStr, "#087", "hashCSRT", 28, 28, 1, CalcularHashCSRT(CSRT, ChaveNFe),
             "Hash do token do código de segurança do responsável técnico");
  }
  g.wGrupo("/infRespTec");
}

}  // namespace nfe
