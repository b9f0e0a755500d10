/*
 * Builds the detail texts of an item and the additional-data block of a note. ManterinfAdProd
 * extends the base text with approximate taxes and product-specific details, and the base class's
 * ManterXProd picks the result up through the virtual call. Detail builders return an empty text
 * when the item lacks that kind of data; otherwise they open with the separator and close each
 * entry with it. ManterInformacoesDadosAdicionais joins the note-level texts, where a semicolon
 * stands for a line break until the last step.
 */
#include "danfe/base/FiscNFeDANFEClass.h"

#include "danfe/base/FiscNFeDANFCEClass.h"
#include "danfe/base/Formatos.h"
#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/TabelasPagamento.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/Strings.h"

namespace danfe {

using nfe::TdfTipoEmissao;

void TFiscNFeDANFEClass::TributosPercentual(nfe::TdfPercentualTributos valor) {
  tributosPercentual_ = valor;
  // A custom percentage does not survive a change to another mode; going back to ptPersonalizado
  // starts from 0.
  if (valor != nfe::TdfPercentualTributos::ptPersonalizado) tributosPercentualPersonalizado_ = 0;
}

void TFiscNFeDANFEClass::TributosPercentualPersonalizado(double valor) {
  // The mode must be set to ptPersonalizado first. In another mode the value is discarded and 0 is
  // stored.
  tributosPercentualPersonalizado_ =
      tributosPercentual_ == nfe::TdfPercentualTributos::ptPersonalizado ? valor : 0;
}

std::string TFiscNFeDANFEClass::ManterinfAdProd(const nfe::TNFe& aNFE, int inItem) const {
  if (!ItemValido(aNFE, inItem)) return {};
  // The base part may be empty because of ExibeInforAdicProduto, yet taxes and details are still
  // added, as they depend on their own switches.
  std::string r = TFiscDFeDANFeReport::ManterinfAdProd(aNFE, inItem) + ManterValAprox(aNFE, inItem);
  if (ImprimeDetalhamentoEspecifico)
    r += ManterVeiculos(aNFE, inItem) + ManterMedicamentos(aNFE, inItem) + ManterRastro(aNFE, inItem) +
         ManterArma(aNFE, inItem) + ManterCombustivel(aNFE, inItem);
  return r;
}

std::string TFiscNFeDANFEClass::ManterValAprox(const nfe::TNFe& aNFE, int inItem) const {
  if (!ExibeTotalTributosItem || !ItemValido(aNFE, inItem)) return {};
  const nfe::TDetCollectionItem& det = aNFE.Det.Items(inItem);
  const rtl::Currency vTotTrib = det.Imposto.vTotTrib;
  // Compares the scaled integer of the currency, so the zero test is exact.
  if (vTotTrib.Scaled() == 0) return {};
  std::string r = SeparadorDetalhamentos() + "Val Aprox Tributos: " + FormatarValorBR(vTotTrib);
  rtl::Currency base = det.Prod.vProd;
  // In this mode the base also takes in the item's other charges. A tax of 30 on a product of 100
  // shows 30%, but with 20 of freight and other charges the base is 120 and it shows 25%.
  if (tributosPercentual_ == nfe::TdfPercentualTributos::ptValorNF)
    base = det.Prod.vProd + det.Prod.vFrete + det.Prod.vOutro + det.Prod.vSeg + det.Imposto.IPI.vIPI +
           det.Imposto.ICMS.vICMSST;
  // A zero base would divide by zero, so the percentage is left out and the amount stays.
  if (base.Scaled() != 0)
    r += " (" + FormatarValorBR(vTotTrib.ToDouble() * 100 / base.ToDouble()) + "%)";
  return r;
}

std::string TFiscNFeDANFEClass::ManterVeiculos(const nfe::TNFe& aNFE, int inItem) const {
  if (!ItemValido(aNFE, inItem)) return {};
  const nfe::TveicProd& v = aNFE.Det.Items(inItem).Prod.veicProd;
  // The chassis number marks the presence of vehicle data; without it the other vehicle fields are
  // not looked at.
  if (v.chassi.empty()) return {};
  const std::string sep = SeparadorDetalhamentos();
  std::string r = sep;
  // DetVeiculos decides both which fields appear and in what order. A selected field prints its
  // label even when its value is blank.
  for (TDetVeiculo e : DetVeiculos) {
    std::string linha;
    switch (e) {
      case TDetVeiculo::dv_tpOp: linha = "TIPO DA OPERAÇÃO: " + nfe::TipoOperacaoToDescricao(v.tpOP); break;
      case TDetVeiculo::dv_chassi: linha = "CHASSI: " + v.chassi; break;
      case TDetVeiculo::dv_cCor: linha = "CÓDIGO DA COR: " + v.cCor; break;
      case TDetVeiculo::dv_xCor: linha = "NOME DA COR: " + v.xCor; break;
      case TDetVeiculo::dv_pot: linha = "POTÊNCIA DO MOTOR: " + v.pot; break;
      case TDetVeiculo::dv_cilin: linha = "CILINDRADAS: " + v.Cilin; break;
      case TDetVeiculo::dv_pesoL: linha = "PESO LÍQUIDO: " + v.pesoL; break;
      case TDetVeiculo::dv_pesoB: linha = "PESO BRUTO: " + v.pesoB; break;
      case TDetVeiculo::dv_nSerie: linha = "NÚMERO DE SÉRIE: " + v.nSerie; break;
      case TDetVeiculo::dv_tpComb: linha = "COMBUSTÍVEL: " + nfe::CombustivelVeiculoToDescricao(v.tpComb); break;
      case TDetVeiculo::dv_nMotor: linha = "NÚMERO DO MOTOR: " + v.nMotor; break;
      case TDetVeiculo::dv_CMT: linha = "CAP. MÁX. TRAÇÃO: " + v.CMT; break;
      case TDetVeiculo::dv_dist: linha = "DISTÂNCIA ENTRE EIXOS: " + v.dist; break;
      case TDetVeiculo::dv_anoMod: linha = "ANO DO MODELO: " + std::to_string(v.anoMod); break;
      case TDetVeiculo::dv_anoFab: linha = "ANO DE FABRICAÇÃO: " + std::to_string(v.anoFab); break;
      case TDetVeiculo::dv_tpPint: linha = "TIPO DE PINTURA: " + v.tpPint; break;
      case TDetVeiculo::dv_tpVeic: linha = "TIPO DE VEÍCULO: " + nfe::TipoVeiculoToDescricao(v.tpVeic); break;
      case TDetVeiculo::dv_espVeic: linha = "ESPÉCIE DO VEÍCULO: " + nfe::EspecieVeiculoToDescricao(v.espVeic); break;
      case TDetVeiculo::dv_VIN: linha = "VIN (CHASSI): " + nfe::VINToDescricao(v.VIN); break;
      case TDetVeiculo::dv_condVeic:
        linha = "CONDIÇÃO DO VEÍCULO: " + nfe::CondicaoVeiculoToDescricao(v.condVeic);
        break;
      case TDetVeiculo::dv_cMod: linha = "CÓDIGO MARCA MODELO: " + v.cMod; break;
      case TDetVeiculo::dv_cCorDENATRAN:
        linha = "CÓDIGO COR DENATRAN: " + nfe::CorDENATRANToDescricao(v.cCorDENATRAN);
        break;
      case TDetVeiculo::dv_lota: linha = "CAPACIDADE MÁXIMA DE LOTAÇÃO: " + std::to_string(v.lota); break;
      case TDetVeiculo::dv_tpRest: linha = "RESTRIÇÃO: " + nfe::RestricaoVeiculoToDescricao(v.tpRest); break;
    }
    r += linha + sep;
  }
  return r;
}

std::string TFiscNFeDANFEClass::ManterMedicamentos(const nfe::TNFe& aNFE, int inItem) const {
  if (!ItemValido(aNFE, inItem)) return {};
  const auto& meds = aNFE.Det.Items(inItem).Prod.med;
  if (meds.Count() == 0) return {};
  const std::string sep = SeparadorDetalhamentos();
  // The small tolerance accepts a version stored as a double slightly below 4.00.
  const bool v4 = aNFE.infNFe.Versao() >= 4.00 - 1e-9;
  std::string r = sep;
  for (int i = 0; i < meds.Count(); ++i) {
    const nfe::TmedCollectionItem& m = meds.Items(i);
    if (!v4) {
      if (DetMedicamentos.contains(TDetMedicamento::dm_nLote)) r += "LOTE: " + m.nLote + sep;
      if (DetMedicamentos.contains(TDetMedicamento::dm_qLote)) r += "QTD: " + FormatarValorBR(m.qLote, ",0.000") + sep;
      if (DetMedicamentos.contains(TDetMedicamento::dm_dFab)) r += "FAB: " + FormatarDataBR(m.dFab) + sep;
      if (DetMedicamentos.contains(TDetMedicamento::dm_dVal)) r += "VAL: " + FormatarDataBR(m.dVal) + sep;
    } else {
      // From layout 4.00 on, the entry shows the ANVISA code instead of lot, quantity and dates,
      // and does so without consulting DetMedicamentos. Lot data then comes from ManterRastro.
      r += "C.P. ANVISA " + m.cProdANVISA + sep;
    }
    // Applies to both layouts; a zero maximum price is left out instead of printed as R$ 0.
    if (DetMedicamentos.contains(TDetMedicamento::dm_vPMC) && m.vPMC.Scaled() > 0)
      r += "PMC: R$" + FormatarValorBR(m.vPMC) + sep;
  }
  return r;
}

std::string TFiscNFeDANFEClass::ManterArma(const nfe::TNFe& aNFE, int inItem) const {
  if (!ItemValido(aNFE, inItem)) return {};
  const auto& armas = aNFE.Det.Items(inItem).Prod.arma;
  if (armas.Count() == 0) return {};
  const std::string sep = SeparadorDetalhamentos();
  std::string r = sep;
  // One item can carry several weapons, so the selected fields repeat for each of them.
  for (int i = 0; i < armas.Count(); ++i) {
    const nfe::TarmaCollectionItem& a = armas.Items(i);
    if (DetArmamentos.contains(TDetArmamento::da_tpArma))
      r += "TIPO DE ARMA: " + nfe::TipoArmaToDescricao(a.tpArma) + sep;
    if (DetArmamentos.contains(TDetArmamento::da_nSerie)) r += "No. SÉRIE ARMA: " + a.nSerie + sep;
    if (DetArmamentos.contains(TDetArmamento::da_nCano)) r += "No. SÉRIE CANO: " + a.nCano + sep;
    if (DetArmamentos.contains(TDetArmamento::da_descr)) r += "DESCRIÇÃO ARMA: " + a.descr + sep;
  }
  return r;
}

std::string TFiscNFeDANFEClass::ManterCombustivel(const nfe::TNFe& aNFE, int inItem) const {
  if (!ItemValido(aNFE, inItem)) return {};
  const nfe::TComb& c = aNFE.Det.Items(inItem).Prod.comb;
  // A positive ANP product code is what marks the item as fuel.
  if (c.cProdANP <= 0) return {};
  const std::string sep = SeparadorDetalhamentos();
  const auto tem = [this](TDetCombustivel e) { return DetCombustiveis.contains(e); };
  std::string r = sep;
  if (tem(TDetCombustivel::dc_cProdANP)) r += "CÓD. PRODUTO ANP: " + std::to_string(c.cProdANP) + sep;
  if (tem(TDetCombustivel::dc_CODIF) && !c.CODIF.empty()) r += "AUTORIZAÇÃO/CODIF: " + c.CODIF + sep;
  if (tem(TDetCombustivel::dc_qTemp) && c.qTemp.Scaled() > 0)
    r += "QTD. FATURADA TEMP. AMBIENTE: " + FormatarValorBR(c.qTemp, ",0.0000") + sep;
  if (tem(TDetCombustivel::dc_UFCons)) r += "UF DE CONSUMO: " + c.UFcons + sep;
  // The three CIDE lines depend on a positive calculation base as well as on their own selection.
  if (c.CIDE.qBCProd.Scaled() > 0) {
    if (tem(TDetCombustivel::dc_qBCProd)) r += "BASE DE CÁLCULO CIDE: " + FormatarValorBR(c.CIDE.qBCProd, ",0.0000") + sep;
    if (tem(TDetCombustivel::dc_vAliqProd)) r += "ALÍQUOTA CIDE: " + FormatarValorBR(c.CIDE.vAliqProd, ",0.0000") + sep;
    if (tem(TDetCombustivel::dc_vCIDE)) r += "VALOR CIDE: " + FormatarValorBR(c.CIDE.vCIDE) + sep;
  }
  const nfe::Tencerrante& e = c.encerrante;
  // Pump meter readings have no selection of their own: a nozzle number above zero brings in the
  // whole group. Only the pump number is optional and is skipped at zero.
  if (e.nBico > 0) {
    r += "ENCERRANTE" + sep;
    r += "BICO: " + std::to_string(e.nBico) + sep;
    if (e.nBomba > 0) r += "BOMBA: " + std::to_string(e.nBomba) + sep;
    r += "TANQUE: " + std::to_string(e.nTanque) + sep;
    r += "NO INÍCIO: " + FormatarValorBR(e.vEncIni, ",0.000") + sep;
    r += "NO FINAL: " + FormatarValorBR(e.vEncFin, ",0.000") + sep;
  }
  return r;
}

std::string TFiscNFeDANFEClass::ManterRastro(const nfe::TNFe& aNFE, int inItem) const {
  // With nothing selected the loop would add no text and leave a lone separator, so the method
  // returns early.
  if (!ItemValido(aNFE, inItem) || DetRastros.empty()) return {};
  const auto& rastros = aNFE.Det.Items(inItem).Prod.Rastro;
  if (rastros.Count() == 0) return {};
  const std::string sep = SeparadorDetalhamentos();
  std::string r = sep;
  for (int i = 0; i < rastros.Count(); ++i) {
    const nfe::TRastroCollectionItem& x = rastros.Items(i);
    if (DetRastros.contains(TDetRastro::dr_nLote)) r += "LOTE: " + x.nLote + sep;
    if (DetRastros.contains(TDetRastro::dr_qLote)) r += "QTD: " + FormatarValorBR(x.qLote) + sep;
    if (DetRastros.contains(TDetRastro::dr_dFab)) r += "FAB: " + FormatarDataBR(x.dFab) + sep;
    if (DetRastros.contains(TDetRastro::dr_dVal)) r += "VAL: " + FormatarDataBR(x.dVal) + sep;
    if (DetRastros.contains(TDetRastro::dr_cAgreg) && !x.cAgreg.empty()) r += "C.AGREGAÇÃO: " + x.cAgreg + sep;
  }
  return r;
}

double TFiscNFeDANFEClass::ManterVDesc(rtl::Currency dvDesc, double dVUnCom, double dQCom) const {
  // The switch changes the unit of the result: money when off, a percentage when on. The caller
  // must label the column to match.
  if (!ImprimeDescPorPercentual) return dvDesc.ToDouble();
  if (dvDesc.Scaled() <= 0) return 0;
  // A discount of 10 on 4 units at 50 gives 10 * 100 / 200 = 5 percent. Both factors must be
  // positive, which also rules out a division by zero.
  if (dVUnCom > 0 && dQCom > 0) return dvDesc.ToDouble() * 100 / (dVUnCom * dQCom);
  return 0;
}

double TFiscNFeDANFEClass::ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const {
  switch (tributosPercentual_) {
    case nfe::TdfPercentualTributos::ptValorProdutos: return dVProd > 0 ? dVTotTrib * 100 / dVProd : 0;
    case nfe::TdfPercentualTributos::ptValorNF: return dVNF > 0 ? dVTotTrib * 100 / dVNF : 0;
    // Returns the stored percentage and ignores the three amounts passed in. The other modes
    // divide by the chosen base, so a tax of 30 over 120 gives 25, and a base of zero or less
    // gives 0.
    case nfe::TdfPercentualTributos::ptPersonalizado: return tributosPercentualPersonalizado_;
  }
  return 0;
}

bool TFiscNFeDANFEClass::ManterColunaDesconto(double Value) const {
  switch (ImprimeDescAcrescItem) {
    case nfe::TdfImprimeDescAcrescItem::idaiSempre: return true;
    case nfe::TdfImprimeDescAcrescItem::idaiNunca: return false;
    // Here the column depends on the value passed, so a discount of zero hides it.
    case nfe::TdfImprimeDescAcrescItem::idaiComValor: return Value > 0;
  }
  return true;
}

std::string TFiscNFeDANFEClass::ManterProtocolo(const nfe::TNFe& aNFE) const {
  const TdfTipoEmissao tp = aNFE.Ide.tpEmis;
  // Only these two emission types qualify, and only with status 100, the code for an authorised
  // note; otherwise the protocol line is left out of the additional data.
  if ((tp == TdfTipoEmissao::teContingencia || tp == TdfTipoEmissao::teFSDA) && aNFE.ProcNFe.cStat == 100)
    return "PROTOCOLO DE AUTORIZAÇÃO DE USO: " + aNFE.ProcNFe.nProt + " " + FormatarDataHoraBR(aNFE.ProcNFe.dhRecbto) + ";";
  return {};
}

std::string TFiscNFeDANFEClass::ManterSuframa(const nfe::TNFe& aNFE) const {
  if (aNFE.Dest.ISUF.empty() || !ExibeDadosInscricaoSuframa) return {};
  return "INSCRIÇÃO SUFRAMA: " + aNFE.Dest.ISUF + ";";
}

namespace {
// Joins labelled values: the label once, then each value.
void Juntar(std::string& r, bool condicao, const std::string& rotulo, const std::string& valor, bool parenteses = true) {
  if (!condicao) return;
  // The first value brings its label, a new label follows a comma, and a label already in the text
  // is not repeated. Two values under "NFe Ref.:" and one under "CTe Ref.:" give "NFe Ref.:(a),
  // (b), CTe Ref.:(c)".
  if (r.empty()) r = rotulo;
  else if (r.find(rotulo) == std::string::npos) r += ", " + rotulo;
  else r += ", ";
  r += parenteses ? "(" + valor + ")" : valor;
}
}  // namespace

std::string TFiscNFeDANFEClass::ManterPagamentos(const nfe::TNFe& aNFE) const {
  if (ExibeCampoDePagamento != nfe::TdfInformacoesDePagamento::eipAdicionais || aNFE.pag.Count() == 0) return {};
  std::string r;
  for (int i = 0; i < aNFE.pag.Count(); ++i) {
    const nfe::TpagCollectionItem& p = aNFE.pag.Items(i);
    // The label itself opens the parenthesis that is closed after the loop, so the values go in
    // without their own. Two payments read "Pagamento(s): (A R$x, B R$y)".
    Juntar(r, true, "Pagamento(s): (", FormaPagamentoToDescricao(p.tPag, p.xPag) + " R$" + FormatarValorBR(p.vPag),
           false);
  }
  if (!r.empty()) r += ")" + SeparadorDetalhamentos();
  return r;
}

std::string TFiscNFeDANFEClass::ManterDocreferenciados(const nfe::TNFe& aNFE) const {
  const auto& refs = aNFE.Ide.NFref;
  if (!ExibeDadosDocReferenciados || refs.Count() == 0) return {};
  std::string r;
  for (int i = 0; i < refs.Count(); ++i) {
    const nfe::TNFrefCollectionItem& ref = refs.Items(i);
    if (!ref.refNFe.empty()) {
      // In an access key the model follows the state (2), year and month (4) and CNPJ (14), hence
      // offset 20. The length test matters because substr throws when the offset is past the end.
      // A short key falls back to the "NFe Ref.:" label.
      const std::string modelo = ref.refNFe.size() >= 22 ? ref.refNFe.substr(20, 2) : std::string();
      const std::string rotulo = modelo == "59" ? "CFe-SAT Ref.:" : modelo == "65" ? "NFCe Ref.:" : "NFe Ref.:";
      Juntar(r, true, rotulo, nfe::FormatarChaveAcessoEmBlocos(ref.refNFe));
    }
    // The condition governs only the appending: the value is an argument and is built even when
    // the reference is absent, so these expressions must cope with blank fields.
    Juntar(r, !ref.refCTe.empty(), "CTe Ref.:", nfe::FormatarChaveAcessoEmBlocos(ref.refCTe));
    Juntar(r, ref.RefECF.modelo != nfe::TdfECFModRef::ECFModRefVazio, "ECF Ref.:",
           "modelo: " + nfe::ECFModRefToStr(ref.RefECF.modelo) + " ECF: " + ref.RefECF.nECF + " COO: " + ref.RefECF.nCOO);
    Juntar(r, !ref.RefNF.CNPJ.empty(), "NF Ref.:",
           "série: " + std::to_string(ref.RefNF.serie) + " número: " + std::to_string(ref.RefNF.nNF) +
               " emit: " + FormatarCNPJCPF(ref.RefNF.CNPJ) + " modelo: " + std::to_string(ref.RefNF.modelo));
    Juntar(r, ref.RefNFP.nNF > 0, "NFP Ref.:",
           "série: " + std::to_string(ref.RefNFP.serie) + " número: " + std::to_string(ref.RefNFP.nNF) +
               " modelo: " + ref.RefNFP.modelo + " emit: " + FormatarCNPJCPF(ref.RefNFP.CNPJCPF) +
               " IE: " + ref.RefNFP.IE + " UF: " + nfe::CodigoUFToSigla(ref.RefNFP.cUF));
  }
  if (!r.empty()) r += SeparadorDetalhamentos();
  return r;
}

std::string TFiscNFeDANFEClass::ManterContingencia(const nfe::TNFe& aNFE) const {
  switch (aNFE.Ide.tpEmis) {
    case TdfTipoEmissao::teNormal: return {};
    case TdfTipoEmissao::teDPEC:
      // A missing start time or reason prints as a blank, so both labels keep their lines.
      return std::string("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;") +
             "DATA/HORA INÍCIO: " + (aNFE.Ide.dhCont.IsZero() ? " " : FormatarDataHoraSistema(aNFE.Ide.dhCont)) + ";" +
             "MOTIVO CONTINGÊNCIA: " + (aNFE.Ide.xJust.empty() ? " " : aNFE.Ide.xJust) + ";";
    // Covers the contingency types other than DPEC, including the two for which ManterProtocolo
    // may add a protocol.
    default: return "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;";
  }
}

std::string TFiscNFeDANFEClass::ManterInformacoesDadosAdicionais(const nfe::TNFe& aNFE) const {
  // The order of the calls is the printed order. ManterInfAdFisco relies on ManterInfCompl coming
  // later, since it adds a separator only when complementary text exists.
  const std::string texto = ManterProtocolo(aNFE) + ManterSuframa(aNFE) + ManterPagamentos(aNFE) +
                            ManterDocreferenciados(aNFE) + ManterInfAdFisco(aNFE) + ManterObsFisco(aNFE) +
                            ManterProcreferenciado(aNFE) + ManterInfContr(aNFE) + ManterInfCompl(aNFE) +
                            ManterContingencia(aNFE);
  // Done once over the joined text, so semicolons typed inside the note's own remarks become line
  // breaks too. A builder that returned "\r\n" itself is unaffected.
  return rtl::ReplaceAll(texto, ";", "\r\n");
}

}  // namespace danfe
