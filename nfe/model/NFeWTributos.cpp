// The federal and municipal taxes of an item (IPI, II, PIS, COFINS and their
// substitution groups, ISSQN) and the interstate share of a sale to a final
// consumer.

#include "nfe/model/NFeW.h"
#include "nfe/model/NFeWRotinas.h"
#include "nfe/model/ValidadoresDFe.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
using rtl::Currency;

// Field description shared by the CST fields of IPI, PIS and COFINS.
constexpr std::string_view kCST = "Código da situação tributária ";

// Chooses between the two IPI layouts: these four codes lead to IPITrib with its amounts, and the
// other codes to IPINT, which carries the CST alone.
bool IPITributado(TdfCstIpi CST) {
  using enum TdfCstIpi;
  return CST == ipi00 || CST == ipi49 || CST == ipi50 || CST == ipi99;
}

// The four ways PIS and COFINS are written, by situation code. Both tables
// list their members in the same order, so one reading serves both.
enum class TFormaContribuicao { Aliquota, Quantidade, NaoTributado, Outras };

// Works on the position of a member in its table, not on the two digits of its code, which lets a
// PIS or a COFINS code be passed as a plain int. The result depends on the members staying in
// ascending code order.
TFormaContribuicao FormaContribuicao(int ordinal) {
  constexpr int k02 = static_cast<int>(TdfCstPis::pis02), k03 = static_cast<int>(TdfCstPis::pis03),
                k09 = static_cast<int>(TdfCstPis::pis09);
  // The order of the tests matters: 03 also lies below k09, so it has to be picked out before the
  // range test. Code 02 stops here, 03 at the next line, 06 falls through to the k09 test and
  // gives NaoTributado, and 49 or 99 pass all three and give Outras.
  if (ordinal <= k02) return TFormaContribuicao::Aliquota;
  if (ordinal == k03) return TFormaContribuicao::Quantidade;
  if (ordinal <= k09) return TFormaContribuicao::NaoTributado;
  return TFormaContribuicao::Outras;
}
// COFINS positions are compared with PIS constants, both in FormaContribuicao and in the test for
// 49 and 99 in GerarContribuicao. A member inserted into just one of the tables ahead of these
// codes stops the build here instead of sending COFINS items to the wrong subgroup.
static_assert(static_cast<int>(TdfCstCofins::cof09) == static_cast<int>(TdfCstPis::pis09) &&
              static_cast<int>(TdfCstCofins::cof49) == static_cast<int>(TdfCstPis::pis49) &&
              static_cast<int>(TdfCstCofins::cof99) == static_cast<int>(TdfCstPis::pis99));

// The closing tags of a contribution's group and of its subgroups, "/" and
// the tag: the opening tags are what follows the "/".
struct TFechamentos {
  std::string_view grupo, aliquota, quantidade, naoTributado, outras;
};

// What PIS and COFINS share: the tags and IDs of one contribution, the same
// for every item, and the values of an item.
struct TNomesContribuicao {
  // The fields are filled by position and nearly all have the same type, so the compiler would not
  // notice two of them swapped. A change of order here has to be repeated in kNomesPIS and
  // kNomesCOFINS.
  TFechamentos fecha;
  std::string_view IDGrupo, tagAliquota, tagValor;
  std::string_view IDAliq, IDQtde, IDNT, IDOutr, IDCST, IDvBC, IDpAliq, IDvValor, IDqBCProd, IDvAliqProd;
  std::string_view alertaOutras;
};

constexpr TNomesContribuicao kNomesPIS{
    {"/PIS", "/PISAliq", "/PISQtde", "/PISNT", "/PISOutr"}, "Q01", "pPIS", "vPIS", "Q02", "Q03", "Q04", "Q05", "Q06", "Q07",
    "Q08", "Q09", "Q10", "Q11",
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

// The IDs follow the field order of TNomesContribuicao, in which the value comes before the
// quantity pair. That is why S11, the ID of vCOFINS, stands ahead of S09 and S10, those of qBCProd
// and vAliqProd.
constexpr TNomesContribuicao kNomesCOFINS{
    {"/COFINS", "/COFINSAliq", "/COFINSQtde", "/COFINSNT", "/COFINSOutr"}, "S01", "pCOFINS", "vCOFINS", "S02", "S03",
    "S04", "S05", "S06", "S07", "S08", "S11", "S09", "S10",
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

// Holds a reference to the names and a view of the code, owning neither, so both must outlive the
// call that uses them. In the amounts the value comes third, before the quantity pair;
// TContribuicaoST puts it last.
struct TContribuicao {
  const TNomesContribuicao& n;
  int cst;
  std::string_view codigoCST;
  Currency vBC, pAliquota, vValor, qBCProd, vAliqProd;
};

// Writes the outer group with exactly one subgroup in it, picked by the situation code. The format
// and maximum size of the rate field come in as parameters because this is a free function and
// they belong to the writer.
void GerarContribuicao(TGerador& g, const TContribuicao& c, int modelo, TdfTipoCampo formato4ou2,
                       int maximo4ou2) {
  const TFormaContribuicao forma = FormaContribuicao(c.cst);
  // An amount counts as given when it differs from zero, so a negative one also keeps the group,
  // unlike the tests made with Positivo.
  const bool semValores = c.vBC == Currency() && c.pAliquota == Currency() && c.vValor == Currency() &&
                          c.qBCProd == Currency() && c.vAliqProd == Currency();
  // Outside model 55 an item with all five amounts at zero loses the whole group for these codes.
  // With zeros, 01 writes nothing, while 04 still writes its NT subgroup and 49 or 99 still write
  // the Outr subgroup with zero amounts. In model 55 the group is written in all these cases.
  const bool semGrupoNaNFCe = forma == TFormaContribuicao::Aliquota || forma == TFormaContribuicao::Quantidade ||
                              (forma == TFormaContribuicao::Outras && c.cst != static_cast<int>(TdfCstPis::pis49) &&
                               c.cst != static_cast<int>(TdfCstPis::pis99));
  if (modelo != 55 && semValores && semGrupoNaNFCe) return;

  // This and the next lambda are the two alternative bodies of a subgroup. They run inside
  // subgrupo, after the CST, and both end with the value of the tax.
  const auto aliquota = [&] {
    g.wCampo(T::tcDe2, c.n.IDvBC, "vBC", 1, 15, 1, c.vBC, "Valor da Base de Cálculo");
    g.wCampo(formato4ou2, c.n.IDpAliq, c.n.tagAliquota, 1, maximo4ou2, 1, c.pAliquota, "Alíquota (em percentual)");
    g.wCampo(T::tcDe2, c.n.IDvValor, c.n.tagValor, 1, 15, 1, c.vValor, "Valor do tributo");
  };
  const auto quantidade = [&] {
    g.wCampo(T::tcDe4, c.n.IDqBCProd, "qBCProd", 1, 16, 1, c.qBCProd, "Quantidade Vendida");
    g.wCampo(T::tcDe4, c.n.IDvAliqProd, "vAliqProd", 1, 15, 1, c.vAliqProd, "Alíquota (em reais)");
    g.wCampo(T::tcDe2, c.n.IDvValor, c.n.tagValor, 1, 15, 1, c.vValor, "Valor do tributo");
  };
  // Takes the closing tag and derives the opening one by dropping its first character: "/PISAliq"
  // opens as "PISAliq". A tag passed without the slash would lose its first letter and leave the
  // group open.
  const auto subgrupo = [&](std::string_view fecha, std::string_view ID, auto&& campos) {
    g.wGrupo(fecha.substr(1), ID);
    g.wCampo(T::tcStr, c.n.IDCST, "CST", 2, 2, 1, c.codigoCST, kCST);
    campos();
    g.wGrupo(fecha);
  };

  g.wGrupo(c.n.fecha.grupo.substr(1), c.n.IDGrupo);
  switch (forma) {
    case TFormaContribuicao::Aliquota: subgrupo(c.n.fecha.aliquota, c.n.IDAliq, aliquota); break;
    case TFormaContribuicao::Quantidade: subgrupo(c.n.fecha.quantidade, c.n.IDQtde, quantidade); break;
    // The empty body leaves the CST as the sole content of this subgroup.
    case TFormaContribuicao::NaoTributado: subgrupo(c.n.fecha.naoTributado, c.n.IDNT, [] {}); break;
    case TFormaContribuicao::Outras: {
      // The sum is positive as soon as one of the two is given and the other is zero. With vBC
      // 100, rate 1.65, quantity 10 and unit rate 0.50 the sums are 101.65 and 10.50: the alert is
      // raised and the quantity fields are written, without vBC and the rate. With no amounts at
      // all the rate body is used, so the subgroup still has its fields.
      const bool porQuantidade = Positivo(c.vAliqProd + c.qBCProd);
      if (Positivo(c.pAliquota + c.vBC) && porQuantidade)
        g.wAlerta(c.n.IDOutr, c.n.fecha.outras.substr(1), "Grupo PIS outras operações", c.n.alertaOutras);
      if (porQuantidade)
        subgrupo(c.n.fecha.outras, c.n.IDOutr, quantidade);
      else
        subgrupo(c.n.fecha.outras, c.n.IDOutr, aliquota);
      break;
    }
  }
  g.wGrupo(c.n.fecha.grupo);
}

// PIS-ST and COFINS-ST: one group by rate and, when quantities are given too,
// a second one by quantity after the alert.
struct TContribuicaoST {
  // Unlike TFechamentos, grupo holds the tag without the slash. The fields are filled by position,
  // so their order must match the lists in GerarPISST and GerarCOFINSST.
  std::string_view grupo, IDGrupo, tagAliquota, tagValor, tagIndicador;
  std::string_view IDvBC, IDpAliq, IDqBCProd, IDvAliqProd, IDvValor, IDIndicador;
  std::string_view alerta, descricaoAlerta;
  Currency vBC, pAliquota, qBCProd, vAliqProd, vValor;
  // Owned text, not a view, so the converted code stays valid for as long as the struct does.
  std::string indicador;  // code; empty when not informed
};

// A substitution group is written when any of its amounts is given: told
// before the group is set up.
bool STInformada(Currency vBC, Currency pAliquota, Currency qBCProd, Currency vAliqProd, Currency vValor) {
  return Positivo(vBC) || Positivo(pAliquota) || Positivo(qBCProd) || Positivo(vAliqProd) || Positivo(vValor);
}

// The rate and quantity blocks are independent tests, not alternatives: when both apply, the same
// tag is opened and closed twice, one group after the other.
void GerarContribuicaoST(TGerador& g, const TContribuicaoST& c, double versao, TdfTipoCampo formato4ou2,
                         int maximo4ou2) {
  const bool porAliquota = Positivo(c.pAliquota + c.vBC);
  const bool porQuantidade = Positivo(c.vAliqProd + c.qBCProd);
  if (porAliquota && porQuantidade) g.wAlerta(c.IDGrupo, c.grupo, c.descricaoAlerta, c.alerta);
  // Common end of both groups, so when both are written the value and the indicator appear in
  // each. The indicator needs layout 4.00 or later and a code that is not empty.
  const auto fechamento = [&] {
    g.wCampo(T::tcDe2, c.IDvValor, c.tagValor, 1, 15, 1, c.vValor, "Valor do tributo");
    if (versao >= 4.00 && !c.indicador.empty())
      g.wCampo(T::tcStr, c.IDIndicador, c.tagIndicador, 1, 1, 1, c.indicador,
               "Indica se o valor da substituição tributária compõe o valor total da NF-e");
    // The tag is turned into a std::string because a literal cannot be joined to a string_view
    // with +. The temporary lives until the call returns.
    g.wGrupo("/" + std::string(c.grupo));
  };
  if (porAliquota) {
    g.wGrupo(c.grupo, c.IDGrupo);
    g.wCampo(T::tcDe2, c.IDvBC, "vBC", 1, 15, 1, c.vBC, "Valor da Base de Cálculo");
    g.wCampo(formato4ou2, c.IDpAliq, c.tagAliquota, 1, maximo4ou2, 1, c.pAliquota, "Alíquota (em percentual)");
    fechamento();
  }
  if (porQuantidade) {
    g.wGrupo(c.grupo, c.IDGrupo);
    g.wCampo(T::tcDe4, c.IDqBCProd, "qBCProd", 1, 16, 1, c.qBCProd, "Quantidade Vendida");
    g.wCampo(T::tcDe4, c.IDvAliqProd, "vAliqProd", 1, 15, 1, c.vAliqProd, "Alíquota (em reais)");
    fechamento();
  }
}

}  // namespace

// Besides writing, this can change the document: the item is taken by non-const reference so that
// the default cEnq stays in it. Calling it again for the same item gives the same group.
void TNFeW::GerarIPI(int i) {
  TIPI& ipi = NFe.Det.Items(i).Imposto.IPI;
  if (NFe.Ide.modelo != 55) return;
  const bool tributado = IPITributado(ipi.CST);
  // Codes outside IPITributado are dropped here unless the option asks for them. Once let through,
  // they cannot meet the empty test below, which requires ipi00, so IPINT is written even with no
  // amounts.
  if (!tributado && !Opcoes.GerarTagIPIparaNaoTributado) return;
  const Currency zero;
  // Has to run before cEnq receives its default, otherwise the first condition would never hold
  // and items without IPI would get a group. An item with ipi00, no cEnq and zero amounts writes
  // nothing; the same item with vIPI 5.00 goes on with cEnq "999".
  if (ipi.cEnq.empty() && ipi.CST == TdfCstIpi::ipi00 && ipi.vBC == zero && ipi.qUnid == zero &&
      ipi.vUnid == zero && ipi.pIPI == zero && ipi.vIPI == zero)
    return;
  if (ipi.cEnq.empty()) ipi.cEnq = "999";

  TGerador& g = Gerador;
  g.wGrupo("IPI", "O01");
  if (VersaoDF() < 4.00) g.wCampo(T::tcStr, "O02", "clEnq", 1, 5, 0, ipi.clEnq, "Classe de enquadramento do IPI");
  g.wCampo(T::tcStr, "O03", "CNPJProd", 14, 14, 0, ipi.CNPJProd, "CNPJ do produtor da mercadoria");
  g.wCampo(T::tcStr, "O04", "cSelo", 1, 60, 0, ipi.cSelo, "Código do selo de controle IPI");
  g.wCampo(T::tcInt, "O05", "qSelo", 1, 12, 0, ipi.qSelo, "Quantidade de selo de controle");
  g.wCampo(T::tcStr, "O06", "cEnq", 3, 3, 1, ipi.cEnq, "Código de Enquadramento Legal do IPI");
  if (!tributado) {
    g.wGrupo("IPINT", "O08");
    g.wCampo(T::tcStr, "O09", "CST", 2, 2, 1, CstIpiToStr(ipi.CST), kCST);
    g.wGrupo("/IPINT");
  } else {
    // As in the contributions, the pair by unit wins when both are given: the alert is raised,
    // then qUnid and vUnid are written and vBC and pIPI left out. With neither pair the rate
    // fields are written, and vIPI follows in both cases.
    const bool porUnidade = Positivo(ipi.vUnid + ipi.qUnid);
    if (Positivo(ipi.pIPI + ipi.vBC) && porUnidade)
      g.wAlerta("O07", "IPITrib", "IPI Tributável",
                "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>");
    g.wGrupo("IPITrib", "O07");
    g.wCampo(T::tcStr, "O09", "CST", 2, 2, 1, CstIpiToStr(ipi.CST), kCST);
    if (!porUnidade) {
      g.wCampo(T::tcDe2, "O10", "vBC", 1, 15, 1, ipi.vBC, "Valor da BC do IPI");
      wCampo4ou2("O13", "pIPI", 1, ipi.pIPI, "Alíquota do IPI");
    } else {
      g.wCampo(T::tcDe4, "O11", "qUnid", 1, 16, 1, ipi.qUnid, "Quantidade total na unidade padrão para tributação");
      g.wCampo(T::tcDe4, "O12", "vUnid", 1, 15, 1, ipi.vUnid, "Valor por Unidade Tributável");
    }
    g.wCampo(T::tcDe2, "O14", "vIPI", 1, 15, 1, ipi.vIPI, "Valor do IPI");
    g.wGrupo("/IPITrib");
  }
  g.wGrupo("/IPI");
}

void TNFeW::GerarII(int i) {
  const TDetCollectionItem& det = NFe.Det.Items(i);
  const TII& ii = det.Imposto.II;
  // A CFOP starting with 3 is an entry from abroad and forces the group even when the amounts are
  // zero, as with 3102. The test for empty must come first, since front() on an empty string is
  // undefined.
  const bool importacao = !det.Prod.CFOP.empty() && det.Prod.CFOP.front() == '3';
  if (!(Positivo(ii.vBc) || Positivo(ii.vDespAdu) || Positivo(ii.vII) || Positivo(ii.vIOF) || importacao)) return;
  Gerador.wGrupo("II", "P01");
  Gerador.wCampo(T::tcDe2, "P02", "vBC", 1, 15, 1, ii.vBc, "Valor BC do Imposto de Importação");
  Gerador.wCampo(T::tcDe2, "P03", "vDespAdu", 1, 15, 1, ii.vDespAdu, "Valor despesas aduaneiras");
  Gerador.wCampo(T::tcDe2, "P04", "vII", 1, 15, 1, ii.vII, "Valor Imposto de Importação");
  Gerador.wCampo(T::tcDe2, "P04", "vIOF", 1, 15, 1, ii.vIOF, "Valor Imposto sobre Operações Financeiras");
  Gerador.wGrupo("/II");
}

void TNFeW::GerarPIS(int i) {
  const TPIS& pis = NFe.Det.Items(i).Imposto.PIS;
  // The amounts go in the order of TContribuicao: base, rate, value, quantity, unit rate. They
  // share one type, so a swap would compile and put an amount under the wrong tag.
  const TContribuicao c{kNomesPIS, static_cast<int>(pis.CST), CodigoDoEnumerado(pis.CST), pis.vBC, pis.pPIS, pis.vPIS,
                        pis.qBCProd, pis.vAliqProd};
  GerarContribuicao(Gerador, c, NFe.Ide.modelo, FormatoValor4ou2, TamanhoMaximo4ou2());
}

void TNFeW::GerarCOFINS(int i) {
  const TCOFINS& cofins = NFe.Det.Items(i).Imposto.COFINS;
  const TContribuicao c{kNomesCOFINS, static_cast<int>(cofins.CST), CodigoDoEnumerado(cofins.CST), cofins.vBC,
                        cofins.pCOFINS, cofins.vCOFINS, cofins.qBCProd, cofins.vAliqProd};
  GerarContribuicao(Gerador, c, NFe.Ide.modelo, FormatoValor4ou2, TamanhoMaximo4ou2());
}

void TNFeW::GerarPISST(int i) {
  const TPISST& st = NFe.Det.Items(i).Imposto.PISST;
  // Returning here avoids converting the indicator and filling the struct for items without
  // substitution. The value is the last argument, as in TContribuicaoST.
  if (!STInformada(st.vBc, st.pPis, st.qBCProd, st.vAliqProd, st.vPIS)) return;
  const TContribuicaoST c{
      "PISST", "R01", "pPIS", "vPIS", "indSomaPISST", "R02", "R03", "R04", "R05", "R06", "R07",
      "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
      "Grupo PIS outras operações", st.vBc, st.pPis, st.qBCProd, st.vAliqProd, st.vPIS,
      IndSomaPISSTToStr(st.indSomaPISST)};
  GerarContribuicaoST(Gerador, c, VersaoDF(), FormatoValor4ou2, TamanhoMaximo4ou2());
}

void TNFeW::GerarCOFINSST(int i) {
  const TCOFINSST& st = NFe.Det.Items(i).Imposto.COFINSST;
  if (!STInformada(st.vBC, st.pCOFINS, st.qBCProd, st.vAliqProd, st.vCOFINS)) return;
  // The six IDs after the indicator tag are those of the base, rate, quantity, unit rate, value
  // and indicator, so T06 goes to vCOFINS and T07 to indSomaCOFINSST.
  const TContribuicaoST c{
      "COFINSST", "T01", "pCOFINS", "vCOFINS", "indSomaCOFINSST", "T02", "T03", "T04", "T05", "T06", "T07",
      "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
      "Grupo de COFINS Substituição Tributária", st.vBC, st.pCOFINS, st.qBCProd, st.vAliqProd, st.vCOFINS,
      IndSomaCOFINSSTToStr(st.indSomaCOFINSST)};
  GerarContribuicaoST(Gerador, c, VersaoDF(), FormatoValor4ou2, TamanhoMaximo4ou2());
}

void TNFeW::GerarISSQN(int i) {
  const TISSQN& iss = NFe.Det.Items(i).Imposto.ISSQN;
  // One of these five is enough to write the group, so a municipality or a service item without
  // amounts still produces it.
  if (!(Positivo(iss.vBC) || Positivo(iss.vAliq) || Positivo(iss.vISSQN) || iss.cMunFG > 0 || !iss.cListServ.empty()))
    return;
  const double versao = VersaoDF();
  TGerador& g = Gerador;
  g.wGrupo("ISSQN", "U01");
  g.wCampo(T::tcDe2, "U02", "vBC", 1, 15, 1, iss.vBC, "Valor da Base de Cálculo do ISSQN");
  wCampo4ou2("U03", "vAliq", 1, iss.vAliq, "Alíquota do ISSQN");
  g.wCampo(T::tcDe2, "U04", "vISSQN", 1, 15, 1, iss.vISSQN, "Valor do ISSQN");
  g.wCampo(T::tcInt, "U05", "cMunFG", 7, 7, 1, iss.cMunFG, "Código do Município FG");
  AlertaSe(!CodigoMunicipioValido(iss.cMunFG), "U05", "cMunFG", "Código do Município FG");
  // The layout version decides the accepted size of the service item: 3 to 4 before 3.10, exactly
  // 5 from then on.
  if (versao < 3.10)
    g.wCampo(T::tcStr, "U06", "cListServ", 3, 4, 1, iss.cListServ, "Item da Lista de Serviços");
  else
    g.wCampo(T::tcStr, "U06", "cListServ", 5, 5, 1, iss.cListServ, "Item da Lista de Serviços");
  // cSitTrib belongs to the 2.x layouts and the block below to 3.10 and later. A 3.00 document
  // gets neither, and U07, used by both cSitTrib and vDeducao, cannot appear twice in one group.
  if (versao >= 2.00 && versao < 3.00)
    g.wCampo(T::tcStr, "U07", "cSitTrib", 1, 1, 1, ISSQNcSitTribToStr(iss.cSitTrib), "Código de Tributação do ISSQN");
  if (versao >= 3.10) {
    g.wCampo(T::tcDe2, "U07", "vDeducao", 1, 15, 0, iss.vDeducao, "Valor dedução para redução da Base de Cálculo");
    g.wCampo(T::tcDe2, "U08", "vOutro", 1, 15, 0, iss.vOutro, "Valor outras retenções");
    g.wCampo(T::tcDe2, "U09", "vDescIncond", 1, 15, 0, iss.vDescIncond, "Valor desconto incondicionado");
    g.wCampo(T::tcDe2, "U10", "vDescCond", 1, 15, 0, iss.vDescCond, "Valor desconto condicionado");
    g.wCampo(T::tcDe2, "U12", "vISSRet", 1, 15, 0, iss.vISSRet, "Valor retenção ISS");
    g.wCampo(T::tcStr, "U13", "indISS", 1, 1, 1, IndISSToStr(iss.indISS), "Indicador da exigibilidade do ISS");
    g.wCampo(T::tcStr, "U14", "cServico", 1, 20, 0, iss.cServico, "Código do serviço prestado dentro do município");
    g.wCampo(T::tcInt, "U15", "cMun", 1, 7, 0, iss.cMun, "Código IBGE do município");
    g.wCampo(T::tcInt, "U16", "cPais", 1, 4, 0, iss.cPais, "Código do País");
    g.wCampo(T::tcStr, "U17", "nProcesso", 1, 30, 0, iss.nProcesso, "Número do Processo administrativo ou judicial");
    g.wCampo(T::tcStr, "U18", "indIncentivo", 1, 1, 1, IndIncentivoToStr(iss.indIncentivo), "Indicador de Incentivo Fiscal");
  }
  g.wGrupo("/ISSQN");
}

// Writes the group without testing the amounts, so the decision whether an item needs it has to be
// made before the call. The zero or filled state of the fields does not affect which tags are
// requested; the layout version does, for vBCFCPUFDest.
void TNFeW::GerarICMSUFDest(int i) {
  const TICMSUFDest& uf = NFe.Det.Items(i).Imposto.ICMSUFDest;
  TGerador& g = Gerador;
  g.wGrupo("ICMSUFDest", "NA01");
  g.wCampo(T::tcDe2, "NA03", "vBCUFDest", 1, 15, 1, uf.vBCUFDest, "Valor da BC do ICMS na UF do destinatário");
  if (VersaoDF() >= 4.00)
    g.wCampo(T::tcDe2, "NA04", "vBCFCPUFDest", 1, 15, 1, uf.vBCFCPUFDest, "Valor da BC FCP na UF do destinatário");
  wCampo4ou2("NA05", "pFCPUFDest", 1, uf.pFCPUFDest, "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP) na UF de destino");
  wCampo4ou2("NA07", "pICMSUFDest", 1, uf.pICMSUFDest, "Alíquota interna da UF do destinatário");
  g.wCampo(T::tcDe2, "NA09", "pICMSInter", 1, 5, 1, uf.pICMSInter, "Alíquota interestadual das UF envolvidas");
  wCampo4ou2("NA11", "pICMSInterPart", 1, uf.pICMSInterPart, "Percentual provisório de partilha entre os Estados");
  g.wCampo(T::tcDe2, "NA13", "vFCPUFDest", 1, 15, 1, uf.vFCPUFDest, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) da UF de destino");
  g.wCampo(T::tcDe2, "NA15", "vICMSUFDest", 1, 15, 1, uf.vICMSUFDest, "Valor do ICMS de partilha para a UF do destinatário");
  g.wCampo(T::tcDe2, "NA17", "vICMSUFRemet", 1, 15, 1, uf.vICMSUFRemet, "Valor do ICMS de partilha para a UF do remetente");
  g.wGrupo("/ICMSUFDest");
}

}  // namespace nfe
