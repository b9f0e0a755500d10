// The ICMS group of an item: the subgroup chosen by the situation code, the
// issuer's regime and the layout version, and the field blocks each subgroup
// is built from.

#include "nfe/model/NFeW.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
using rtl::Currency;

// Element IDs handed to a three-field block. The same fields carry different numbers in different
// subgroups, so the caller picks them: CST 70 passes N23a, N23b, N23d, and these go in order to
// vBCFCP, pFCP and vFCP.
struct TIds3 {
  const char *a, *b, *c;
};

// The field blocks of the ICMS subgroups over one item's values. A block
// marked conditional in its name writes nothing unless a value is above 0.
class TBlocosICMS {
public:
  // The two references tie a block object to one writer and one item, so it must not outlive
  // either. GerarICMS fills the members with a braced list in declaration order; swapping the two
  // bools here would still compile and would exchange their effects.
  TGerador& g;
  const TICMS& icms;
  double versao;
  // Rate format and maximum length travel as a pair, since Taxa passes both to wCampo and one
  // without the other would describe different layouts.
  TdfTipoCampo formato4ou2;
  int maximo4ou2;
  // Makes RETInformado true even when every retained amount is zero, and turns vICMSSubstituto
  // from occurrence 0 into occurrence 1.
  bool forcar938;
  // Makes EFET write its four fields even when all of them are zero.
  bool forcar906;

  // Strictly above zero: a zero or negative amount counts as not informed in every test built on
  // this.
  static bool Positivo(Currency v) { return v > Currency(); }

  void Taxa(std::string_view ID, std::string_view TAG, int occ, Currency v, std::string_view descricao) {
    g.wCampo(formato4ou2, ID, TAG, 1, maximo4ou2, occ, v, descricao);
  }
  void Valor(std::string_view ID, std::string_view TAG, int occ, Currency v, std::string_view descricao) {
    g.wCampo(T::tcDe2, ID, TAG, 1, 15, occ, v, descricao);
  }

  void modBC() {
    g.wCampo(T::tcStr, "N13", "modBC", 1, 1, 1, CodigoDoEnumerado(icms.modBC),
             "Modalidade de determinação da BC do ICMS");
  }
  void vBC() { Valor("N15", "vBC", 1, icms.vBC, "Valor da BC do ICMS"); }
  void pICMS() { Taxa("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto"); }
  void vICMS() { Valor("N17", "vICMS", 1, icms.vICMS, "Valor do ICMS"); }
  // The occurrence comes from the caller: 1 where the reduction belongs to the situation (CST 20,
  // 51, 70), 0 where it may be absent (CST 90, CSOSN 900).
  void pRedBC(int occ) { Taxa("N14", "pRedBC", occ, icms.pRedBC, "Percentual da Redução de BC"); }

  // One positive value is enough to pass all three on. With a base of 0, a rate of 2 and a value
  // of 2, the zero base is still handed to wCampo, and `occ` tells it whether the field is
  // required.
  void FCPCondicional(TIds3 ids = {"N17a", "N17b", "N17c"}, int occ = 1) {
    if (versao < 4.00 || !(Positivo(icms.vBCFCP) || Positivo(icms.pFCP) || Positivo(icms.vFCP))) return;
    Valor(ids.a, "vBCFCP", occ, icms.vBCFCP, "Valor da Base de Cálculo do FCP");
    Taxa(ids.b, "pFCP", occ, icms.pFCP, "Percentual do Fundo de Combate à Pobreza (FCP)");
    Valor(ids.c, "vFCP", occ, icms.vFCP, "Valor do Fundo de Combate à Pobreza (FCP)");
  }

  // Has no condition of its own, so callers for which ST is optional must test first. The flag
  // fixes pMVAST at two decimals and five characters whatever the layout; only CST 90 and its
  // shared variant set it.
  void ST(bool pMVASTDuasCasas = false) {
    g.wCampo(T::tcStr, "N18", "modBCST", 1, 1, 1, CodigoDoEnumerado(icms.modBCST),
             "Modalidade de determinação da BC do ICMS ST");
    if (pMVASTDuasCasas)
      g.wCampo(T::tcDe2, "N19", "pMVAST", 1, 5, 0, icms.pMVAST, "Percentual da margem de valor Adicionado do ICMS ST");
    else
      Taxa("N19", "pMVAST", 0, icms.pMVAST, "Percentual da margem de valor Adicionado do ICMS ST");
    Taxa("N20", "pRedBCST", 0, icms.pRedBCST, "Percentual da Redução de BC do ICMS ST");
    Valor("N21", "vBCST", 1, icms.vBCST, "Valor da BC do ICMS ST");
    Taxa("N22", "pICMSST", 1, icms.pICMSST, "Alíquota do imposto do ICMS ST");
    Valor("N23", "vICMSST", 1, icms.vICMSST, "Valor do ICMS ST");
  }

  void FCPSTCondicional(int occ = 1) {
    if (versao < 4.00 || !(Positivo(icms.vBCFCPST) || Positivo(icms.pFCPST) || Positivo(icms.vFCPST))) return;
    Valor("N23a", "vBCFCPST", occ, icms.vBCFCPST, "Valor da Base de Cálculo do FCP retido por Substituição Tributária");
    Taxa("N23b", "pFCPST", occ, icms.pFCPST, "Percentual do FCP retido por Substituição Tributária");
    Valor("N23d", "vFCPST", occ, icms.vFCPST, "Valor do FCP retido por Substituição Tributária");
  }

  // The value decides alone: a reason without an exempted amount writes nothing. The only version
  // test here is for indDeduzDeson, so callers must check that the layout has the block at all.
  void DESON(TIds3 ids = {"N27a", "N28", "N28b"}) {
    if (!Positivo(icms.vICMSDeson)) return;
    Valor(ids.a, "vICMSDeson", 1, icms.vICMSDeson, "Valor do ICMS desonerado");
    g.wCampo(T::tcStr, ids.b, "motDesICMS", 1, 2, 1, MotivoDesoneracaoICMSToStr(icms.motDesICMS),
             "Motivo da desoneração do ICMS");
    if (versao >= 4.00)
      g.wCampo(T::tcStr, ids.c, "indDeduzDeson", 1, 1, 0, IndicadorExToStr(icms.indDeduzDeson),
               "Indica se o valor do ICMS desonerado é deduzido do valor do item");
  }

  // Unlike DESON it tests the version itself, which is why callers invoke it without a version
  // check.
  void STDESON() {
    if (versao < 4.00 || !Positivo(icms.vICMSSTDeson)) return;
    Valor("N33a", "vICMSSTDeson", 1, icms.vICMSSTDeson, "Valor do ICMS-ST desonerado");
    g.wCampo(T::tcStr, "N33b", "motDesICMSST", 1, 2, 1, MotivoDesoneracaoICMSToStr(icms.motDesICMSST),
             "Motivo da desoneração do ICMS-ST");
  }

  // Kept apart from RET because CST 60 and CSOSN 500 ask before writing, while the two Rep
  // situations call RET unconditionally. Any one amount, or the forcing option, is enough.
  bool RETInformado() const {
    return Positivo(icms.vBCSTRet) || Positivo(icms.pST) || Positivo(icms.vICMSSubstituto) ||
           Positivo(icms.vICMSSTRet) || forcar938;
  }

  // Base and retained value are always written with occurrence 1; the rate and the substitute's
  // own ICMS exist only from 4.00. CSOSN 500 numbers the rate differently, and the Rep situations
  // make it optional unless forcing is on.
  void RET(std::string_view IDpST = "N26a", int occpST = 1) {
    const int occ938 = forcar938 ? 1 : 0;
    Valor("N26", "vBCSTRet", 1, icms.vBCSTRet, "Valor da BC do ICMS ST retido");
    if (versao >= 4.00) {
      Taxa(IDpST, "pST", occpST, icms.pST, "Alíquota suportada pelo Consumidor Final");
      Valor("N26b", "vICMSSubstituto", occ938, icms.vICMSSubstituto,
            "Valor do ICMS próprio do Substituto cobrado em operação anterior");
    }
    Valor("N27", "vICMSSTRet", 1, icms.vICMSSTRet, "Valor do ICMS ST retido");
  }

  // Carries no version test: CST 60 and CSOSN 500 call it only from 4.00, the Rep situations in
  // whatever version reaches them.
  void FCPSTRETCondicional(TIds3 ids, int occ = 1) {
    if (!(Positivo(icms.vBCFCPSTRet) || Positivo(icms.pFCPSTRet) || Positivo(icms.vFCPSTRet))) return;
    Valor(ids.a, "vBCFCPSTRet", occ, icms.vBCFCPSTRet, "Valor da Base de Cálculo do FCP retido anteriormente por ST");
    Taxa(ids.b, "pFCPSTRet", occ, icms.pFCPSTRet, "Percentual do FCP retido anteriormente por Substituição Tributária");
    Valor(ids.c, "vFCPSTRet", occ, icms.vFCPSTRet, "Valor do FCP retido por Substituição Tributária");
  }

  // All four fields or none. The version is left to the caller here too.
  void EFET() {
    if (!(Positivo(icms.pRedBCEfet) || Positivo(icms.vBCEfet) || Positivo(icms.pICMSEfet) ||
          Positivo(icms.vICMSEfet) || forcar906))
      return;
    Taxa("N34", "pRedBCEfet", 1, icms.pRedBCEfet, "Percentual de redução da base de cálculo efetiva");
    Valor("N35", "vBCEfet", 1, icms.vBCEfet, "Valor da base de cálculo efetiva");
    Taxa("N36", "pICMSEfet", 1, icms.pICMSEfet, "Alíquota do ICMS efetiva");
    Valor("N37", "vICMSEfet", 1, icms.vICMSEfet, "Valor do ICMS efetivo");
  }

  void OPUF() {
    // Either the state or the percentage is enough to write both fields. The percentage is
    // compared with exactly zero, not through Positivo, so a negative one also counts as informed.
    if (icms.UFST.empty() && icms.pBCOp == Currency()) return;
    Taxa("N25", "pBCOp", 1, icms.pBCOp, "Percentual da BC operação própria");
    g.wCampo(T::tcStr, "N24", "UFST", 2, 2, 1, icms.UFST, "UF para qual é devido o ICMS ST");
  }

  // Unconditional, as CSOSN 101 and 201 need the credit in their group; CSOSN 900 tests the rate
  // before calling.
  void CRED() {
    Taxa("N29", "pCredSN", 1, icms.pCredSN, "Alíquota aplicável de cálculo do crédito (Simples Nacional)");
    Valor("N30", "vCredICMSSN", 1, icms.vCredICMSSN,
          "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)");
  }

  // Monophasic quantities and ad rem rates keep four decimals in every layout.
  void Quatro(std::string_view ID, std::string_view TAG, int max, int occ, Currency v, std::string_view descricao) {
    g.wCampo(T::tcDe4, ID, TAG, 1, max, occ, v, descricao);
  }
};

// Writes what follows orig and CST in the subgroup. The order of the calls is the order of the
// elements in the XML, and a schema sequence accepts no other, so a block must not be moved
// between its neighbours. Monophasic situations never come here.
void GerarNormal(TBlocosICMS& b) {
  using enum TdfCSTIcms;
  const TICMS& icms = b.icms;
  const double versao = b.versao;
  switch (icms.CST) {
    case cst00:
      b.modBC();
      b.vBC();
      b.pICMS();
      b.vICMS();
      // This subgroup takes only the FCP rate and value, not its base, so FCPCondicional does not
      // fit, and a base on its own triggers nothing.
      if (versao >= 4.00 && (b.Positivo(icms.pFCP) || b.Positivo(icms.vFCP))) {
        b.Taxa("N17b", "pFCP", 1, icms.pFCP, "Percentual do Fundo de Combate à Pobreza (FCP)");
        b.Valor("N17c", "vFCP", 1, icms.vFCP, "Valor do Fundo de Combate à Pobreza (FCP)");
      }
      break;
    case cst10:
    case cstPart10: {
      // The shared variant has the same core as CST 10 but adds the optional reduction and the
      // OPUF block, and drops the FCP of the own operation and the ST exemption.
      const bool partilha = icms.CST == cstPart10;
      b.modBC();
      b.vBC();
      if (partilha) b.g.wCampo(T::tcDe2, "N14", "pRedBC", 1, 5, 0, icms.pRedBC, "Percentual da Redução de BC");
      b.pICMS();
      b.vICMS();
      if (!partilha) b.FCPCondicional();
      b.ST();
      b.FCPSTCondicional();
      if (partilha) b.OPUF();
      if (!partilha) b.STDESON();
      break;
    }
    case cst20:
      b.modBC();
      b.pRedBC(1);
      b.vBC();
      b.pICMS();
      b.vICMS();
      b.FCPCondicional();
      if (versao >= 3.10) b.DESON();
      break;
    case cst30:
      b.ST();
      b.FCPSTCondicional();
      if (versao >= 3.10) b.DESON();
      break;
    case cst40:
    case cst41:
    case cst50:
      // Before 3.10 the exempted amount goes out as vICMS, with the reason only when that amount
      // is positive. From 3.10 the DESON block takes over, driven by vICMSDeson instead of vICMS.
      if (versao < 3.10) {
        b.Valor("N17", "vICMS", 0, icms.vICMS, "Valor do ICMS");
        if (b.Positivo(icms.vICMS))
          b.g.wCampo(T::tcStr, "N28", "motDesICMS", 1, 1, 0, MotivoDesoneracaoICMSToStr(icms.motDesICMS),
                     "Motivo da desoneração do ICMS");
      } else {
        b.DESON({"N13a", "N13b", "N13c"});
      }
      break;
    case cst51:
      // For a deferral the base modality may be left unset, in which case the element is skipped
      // instead of being written without a code.
      if (icms.modBC != TdfDeterminacaoBaseIcms::dbiNenhum) b.modBC();
      b.pRedBC(1);
      b.g.wCampo(T::tcStr, "N14a", "cBenefRBC", 8, 10, 0, icms.cBenefRBC,
                 "Código de Benefício Fiscal na UF aplicado ao item quando houver RBC");
      b.vBC();
      b.pICMS();
      b.Valor("N16a", "vICMSOp", 1, icms.vICMSOp, "Valor do ICMS da Operação");
      b.Taxa("N16b", "pDif", 1, icms.pDif, "Percentual do diferimento");
      b.Valor("N16c", "vICMSDif", 1, icms.vICMSDif, "Valor do ICMS diferido");
      b.vICMS();
      b.FCPCondicional();
      // Tested apart from FCPCondicional, so deferred FCP can appear without the plain FCP fields.
      // Once one of the three is positive, rate and deferred value have occurrence 1, while
      // vFCPEfet stays optional.
      if (versao >= 4.00 && (b.Positivo(icms.pFCPDif) || b.Positivo(icms.vFCPDif) || b.Positivo(icms.vFCPEfet))) {
        b.Taxa("N17d", "pFCPDif", 1, icms.pFCPDif, "Percentual do diferimento do ICMS relativo ao FCP");
        b.Valor("N17e", "vFCPDif", 1, icms.vFCPDif, "Valor do ICMS relativo ao FCP diferido");
        b.Valor("N17f", "vFCPEfet", 0, icms.vFCPEfet, "Valor efetivo do ICMS relativo ao FCP");
      }
      break;
    case cst60:
      // The oldest layouts carry the retained amounts in vBCST and vICMSST, zero or not, and the
      // early break keeps the newer blocks out.
      if (versao < 2.00) {
        b.Valor("N21", "vBCST", 1, icms.vBCST, "Valor da BC do ICMS ST");
        b.Valor("N23", "vICMSST", 1, icms.vICMSST, "Valor do ICMS ST");
        break;
      }
      // With every retained amount at zero and no forcing, the block is left out and the group may
      // hold just orig and CST.
      if (b.RETInformado()) b.RET();
      if (versao >= 4.00) {
        b.FCPSTRETCondicional({"N23a", "N27b", "N27d"});
        b.EFET();
      }
      break;
    case cst70:
      b.modBC();
      b.pRedBC(1);
      b.vBC();
      b.pICMS();
      b.vICMS();
      b.FCPCondicional({"N23a", "N23b", "N23d"});
      b.ST();
      b.FCPSTCondicional();
      if (versao >= 3.00) b.DESON();
      b.STDESON();
      break;
    case cst90:
    case cstPart90: {
      const bool partilha = icms.CST == cstPart90;
      // The own-operation fields stand or fall together: a positive base or a positive tax writes
      // them all. A rate alone writes nothing. Here pRedBC follows vBC, while in CST 20 and 70 it
      // comes before.
      if (b.Positivo(icms.vBC) || b.Positivo(icms.vICMS)) {
        b.modBC();
        b.vBC();
        b.pRedBC(0);
        b.pICMS();
        b.vICMS();
      }
      if (!partilha) b.FCPCondicional({"N17a", "N17b", "N17c"}, 0);
      if (b.Positivo(icms.vBCST) || b.Positivo(icms.vICMSST)) b.ST(true);
      b.FCPSTCondicional(0);
      if (!partilha && versao >= 3.10) b.DESON();
      if (partilha) b.OPUF();
      if (!partilha) b.STDESON();
      break;
    }
    case cstRep41:
    case cstRep60:
      // Called without RETInformado: in these groups the retained base and value are written even
      // at zero.
      b.RET("N26a", b.forcar938 ? 1 : 0);
      b.FCPSTRETCondicional({"N27a", "N27b", "N27c"}, 0);
      b.Valor("N31", "vBCSTDest", 1, icms.vBCSTDest, "Valor da BC do ICMS ST da UF destino");
      b.Valor("N32", "vICMSSTDest", 1, icms.vICMSSTDest, "Valor do ICMS ST da UF destino");
      b.EFET();
      break;
    default:
      break;
  }
}

// Counterpart of GerarNormal for a Simples Nacional issuer, chosen by CSOSN. A code with no case
// here adds nothing, so its group holds just orig and CSOSN.
void GerarSimplesNacional(TBlocosICMS& b) {
  using enum TdfCSOSNIcms;
  const TICMS& icms = b.icms;
  switch (icms.CSOSN) {
    case csosn101:
      b.CRED();
      break;
    case csosn201:
      b.ST();
      b.FCPSTCondicional();
      b.CRED();
      break;
    case csosn202:
    case csosn203:
      b.ST();
      b.FCPSTCondicional();
      break;
    case csosn500:
      if (b.RETInformado()) b.RET("N26.1");
      if (b.versao >= 4.00) {
        b.FCPSTRETCondicional({"N27a", "N27b", "N27d"});
        b.EFET();
      }
      break;
    case csosn900:
      if (b.Positivo(icms.vBC) || b.Positivo(icms.vICMS)) {
        b.modBC();
        b.vBC();
        b.pRedBC(0);
        b.pICMS();
        b.vICMS();
      }
      if (b.Positivo(icms.vBCST) || b.Positivo(icms.vICMSST)) b.ST();
      b.FCPSTCondicional();
      // The rate decides: a credit value with a zero rate is not written.
      if (b.Positivo(icms.pCredSN)) b.CRED();
      break;
    default:
      break;
  }
}

// Reached by the CST alone, whatever the issuer's regime. In CST 02, 15 and 61 the quantity is
// optional while rate and value have occurrence 1; in CST 53 every field is optional.
void GerarMonofasico(TBlocosICMS& b) {
  using enum TdfCSTIcms;
  const TICMS& icms = b.icms;
  switch (icms.CST) {
    case cst02:
      b.Quatro("N15", "qBCMono", 15, 0, icms.qBCMono, "Quantidade tributada");
      b.Quatro("N15", "adRemICMS", 5, 1, icms.adRemICMS, "Alíquota ad rem do imposto");
      b.Valor("N17", "vICMSMono", 1, icms.vICMSMono, "Valor do ICMS próprio");
      break;
    case cst15:
      b.Quatro("N15", "qBCMono", 15, 0, icms.qBCMono, "Quantidade tributada");
      b.Quatro("N15", "adRemICMS", 5, 1, icms.adRemICMS, "Alíquota ad rem do imposto");
      b.Valor("N17", "vICMSMono", 1, icms.vICMSMono, "Valor do ICMS próprio");
      b.Quatro("N15", "qBCMonoReten", 15, 0, icms.qBCMonoReten, "Quantidade tributada sujeita a retenção");
      b.Quatro("N15", "adRemICMSReten", 5, 1, icms.adRemICMSReten, "Alíquota ad rem do imposto com retenção");
      b.Valor("N17", "vICMSMonoReten", 1, icms.vICMSMonoReten, "Valor do ICMS com retenção");
      // The reduction and its reason go together, both with occurrence 1, so a zero percentage
      // must skip the pair.
      if (icms.pRedAdRem != Currency()) {
        b.g.wCampo(T::tcDe2, "N17", "pRedAdRem", 1, 5, 1, icms.pRedAdRem, "Percentual de redução do valor da alíquota ad rem");
        b.g.wCampo(T::tcStr, "N33b", "motRedAdRem", 1, 1, 1, MotRedAdRemToStr(icms.motRedAdRem),
                   "Motivo da redução do ad rem");
      }
      break;
    case cst53:
      b.Quatro("N15", "qBCMono", 15, 0, icms.qBCMono, "Quantidade tributada");
      b.Quatro("N15", "adRemICMS", 5, 0, icms.adRemICMS, "Alíquota ad rem do imposto");
      b.Valor("N17", "vICMSMonoOp", 0, icms.vICMSMonoOp, "Valor do ICMS da operação");
      b.Quatro("N17", "pDif", 15, 0, icms.pDif, "Percentual do diferimento");
      b.Valor("N17", "vICMSMonoDif", 0, icms.vICMSMonoDif, "Valor do ICMS diferido");
      b.Valor("N17", "vICMSMono", 0, icms.vICMSMono, "Valor do ICMS próprio devido");
      break;
    case cst61:
      b.Quatro("N15", "qBCMonoRet", 15, 0, icms.qBCMonoRet, "Quantidade tributada retida anteriormente");
      b.Quatro("N15", "adRemICMSRet", 5, 1, icms.adRemICMSRet, "Alíquota ad rem do imposto retido anteriormente");
      b.Valor("N17", "vICMSMonoRet", 1, icms.vICMSMonoRet, "Valor do ICMS retido anteriormente");
      break;
    default:
      break;
  }
}

// Must list the same situations as the cases of GerarMonofasico. SubgrupoICMS uses it to pick the
// group and GerarICMS to pick the field writer, so a situation added in one place alone would open
// a group and leave it without its values.
bool Monofasico(TdfCSTIcms CST) {
  using enum TdfCSTIcms;
  return CST == cst02 || CST == cst15 || CST == cst53 || CST == cst61;
}

// The text that follows "ICMS" in the subgroup's tag; empty when the CST has none.
std::string_view SufixoGrupoICMS(TdfCSTIcms CST, double versao) {
  using enum TdfCSTIcms;
  // Several situations share a group: 40, 41 and 50 all give ICMS40. CST 60 with transfer gives
  // ICMSST from 4.00 and ICMS60 before that.
  switch (CST) {
    case cst40: case cst41: case cst50: return "40";
    case cstPart10: case cstPart90: return "Part";
    case cstRep41: return "ST";
    case cstRep60: return versao >= 4.00 ? "ST" : "60";
    case cst00: case cst10: case cst20: case cst30: case cst51: case cst60: case cst70: case cst80:
    case cst81: case cst90: case cst02: case cst15: case cst53: case cst61:
      return CodigoDoEnumerado(CST);
    default: return {};
  }
}

// The subgroup an item opens, and whether the layout of that version has it:
// ICMS80 and ICMS81 exist in no layout, the monophasic groups only from 4.00.
struct TSubgrupoICMS {
  // Kept once, with the slash, so that opening and closing tags cannot differ: "/ICMS40" closes
  // and Tag() yields "ICMS40". That view points into this string, so the struct must outlive its
  // use.
  std::string fecha;  // the closing tag: "/" and the subgroup's tag
  std::string ID;
  std::string_view Tag() const { return std::string_view(fecha).substr(1); }
  const char* campo;  // the situation's element, CST or CSOSN
  std::string_view codigo;  // the situation's code, which that element holds
  // False when the situation was left empty; it only selects the wording of the alert in
  // GerarICMS.
  bool informado;
  // False makes GerarICMS raise an alert and write no group.
  bool noLeiaute;
};

// The two texts one after the other.
std::string Juntar(std::string_view inicio, std::string_view fim) {
  // std::string has no operator+ for a string_view before C++26, hence the copy and append.
  std::string texto(inicio);
  texto += fim;
  return texto;
}

TSubgrupoICMS SubgrupoICMS(const TICMS& icms, TdfCRT CRT, double versao) {
  // The monophasic test comes first, so a Simples Nacional issuer selling under CST 02 gets ICMS02
  // with a CST, not an ICMSSN group with a CSOSN.
  if (!Monofasico(icms.CST) && CRT == TdfCRT::crtSimplesNacional) {
    const std::string_view sufixo = CSOSNIcmsToGrupo(icms.CSOSN);
    return {Juntar("/ICMSSN", sufixo), Juntar("N", CSOSNIcmsToIdGrupo(icms.CSOSN)), "CSOSN",
            CodigoDoEnumerado(icms.CSOSN), icms.CSOSN != TdfCSOSNIcms::csosnVazio, !sufixo.empty()};
  }
  const std::string_view sufixo = SufixoGrupoICMS(icms.CST, versao);
  // CST 02 in layout 3.10 has the suffix "02" but fails the version part, so it is reported as
  // having no group; in 4.00 it passes.
  const bool existe = !sufixo.empty() && sufixo != "80" && sufixo != "81" && (!Monofasico(icms.CST) || versao >= 4.00);
  return {Juntar("/ICMS", sufixo), Juntar("N", CSTIcmsToIdGrupo(icms.CST)), "CST", CodigoDoEnumerado(icms.CST),
          icms.CST != TdfCSTIcms::cstVazio, existe};
}

// Any option other than the three named forces nothing.
bool Forcar(TForcarGeracaoTag opcao, TdfTipoAmbiente ambiente) {
  switch (opcao) {
    case TForcarGeracaoTag::fgtSempre: return true;
    case TForcarGeracaoTag::fgtSomenteProducao: return ambiente == TdfTipoAmbiente::taProducao;
    case TForcarGeracaoTag::fgtSomenteHomologacao: return ambiente == TdfTipoAmbiente::taHomologacao;
    default: return false;
  }
}

}  // namespace

bool TNFeW::ForcarTagRejeicao938() const { return Forcar(Opcoes.ForcarGerarTagRejeicao938, NFe.Ide.tpAmb); }

// Forcing the effective-rate fields also requires the buyer to be a final consumer, whatever the
// option says.
bool TNFeW::ForcarTagRejeicao906() const {
  return NFe.Ide.indFinal == TdfConsumidorFinal::cfConsumidorFinal &&
         Forcar(Opcoes.ForcarGerarTagRejeicao906, NFe.Ide.tpAmb);
}

// Settles the subgroup first, then opens ICMS and the subgroup, writes orig and the situation
// code, lets one of the three field writers add the rest, and closes both. The early return comes
// before any wGrupo, so no tag is left open.
void TNFeW::GerarICMS(int i) {
  const TICMS& icms = NFe.Det.Items(i).Imposto.ICMS;
  const double versao = VersaoDF();
  const TSubgrupoICMS sub = SubgrupoICMS(icms, NFe.Emit.CRT, versao);
  if (!sub.noLeiaute) {
    // A situation the layout gives no group for is reported, never written
    // as a group the schema would refuse.
    const std::string campo = sub.campo;
    // Gives "CST 80" for a situation with a code and just "CST" when it has none, so the message
    // has no trailing blank.
    const std::string situacao = sub.codigo.empty() ? campo : campo + " " + std::string(sub.codigo);
    Gerador.wAlerta(sub.ID, sub.Tag(), "Grupo do ICMS",
                    sub.informado ? situacao + " sem grupo de ICMS no leiaute " + Versao : campo + " não informado");
    return;
  }
  TBlocosICMS b{Gerador, icms, versao, FormatoValor4ou2, TamanhoMaximo4ou2(), ForcarTagRejeicao938(),
                ForcarTagRejeicao906()};
  Gerador.wGrupo("ICMS", "N01");
  Gerador.wGrupo(sub.Tag(), sub.ID);
  Gerador.wCampo(T::tcStr, "N11", "orig", 1, 1, 1, CodigoDoEnumerado(icms.orig), "Origem da mercadoria");
  // Must stay the same condition as the first test of SubgrupoICMS; otherwise a CSOSN element
  // could land in a group opened for a CST.
  const bool simples = !Monofasico(icms.CST) && NFe.Emit.CRT == TdfCRT::crtSimplesNacional;
  if (simples) {
    Gerador.wCampo(T::tcStr, "N12a", "CSOSN", 3, 3, 1, sub.codigo,
                   "Código de Situação da Operação – Simples Nacional");
    GerarSimplesNacional(b);
  } else {
    Gerador.wCampo(T::tcStr, "N12", "CST", 2, 2, 1, sub.codigo, "Código da situação tributária ");
    if (Monofasico(icms.CST))
      GerarMonofasico(b);
    else
      GerarNormal(b);
  }
  Gerador.wGrupo(sub.fecha);
  Gerador.wGrupo("/ICMS");
}

}  // namespace nfe
