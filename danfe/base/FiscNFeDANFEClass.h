/*
 * Holds the settings and the text-building methods that an A4 form uses while it fills in a note.
 * The layout switches are plain public fields with defaults, while the tax percentage mode and its
 * custom rate sit behind setters because one limits the other. Five enums name the details that
 * can be printed for vehicles, medicines, arms, fuels and batches, and one set of each type
 * records which are switched on. The Manter methods are const and take the note, or amounts from
 * it, as arguments, so their result comes back as a return value and the settings stay as they
 * were.
 */
#pragma once
// The base of the A4 DANFE (model 55): the layout switches of the A4 form and
// the detail texts it prints inside an item's description and in its
// additional-information box.

#include <set>

#include "danfe/base/FiscDFeDANFeReport.h"

namespace danfe {

// The values are keys of a std::set, which keeps them in declaration order, so moving an
// enumerator changes the order in which a loop over DetVeiculos meets the details.
enum class TDetVeiculo {
  dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb,
  dv_nMotor, dv_CMT, dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN,
  dv_condVeic, dv_cMod, dv_cCorDENATRAN, dv_lota, dv_tpRest
};
enum class TDetMedicamento { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum class TDetArmamento { da_tpArma, da_nSerie, da_nCano, da_descr };
enum class TDetCombustivel { dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE };
enum class TDetRastro { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

class TFiscNFeDANFEClass : public TFiscDFeDANFeReport {
public:
  TFiscNFeDANFEClass() = default;
  std::string ClassName() const override { return "TFiscNFeDANFEClass"; }

  nfe::TImprimirUnidQtdeValor ImprimeValor = nfe::TImprimirUnidQtdeValor::iuComercial;
  bool ImprimeDescPorPercentual = false;
  bool ImprimeDetalhamentoEspecifico = true;
  nfe::TdfImprimeDescAcrescItem ImprimeDescAcrescItem = nfe::TdfImprimeDescAcrescItem::idaiSempre;
  nfe::TPosRecibo PosCanhoto = nfe::TPosRecibo::prCabecalho;
  nfe::TPosReciboLayout PosCanhotoLayout = nfe::TPosReciboLayout::prlPadrao;
  bool ExibeResumoCanhoto = true;
  std::string TextoResumoCanhoto;
  bool ExibeCampoFatura = true;
  bool ExibeDadosISSQN = false;
  bool ExibeDadosDocReferenciados = true;
  bool ExibeDadosInscricaoSuframa = true;
  // Only 7 of the 24 vehicle details start switched on. The four sets below start with every value
  // of their enum, so an enumerator added there must also be added to the initialiser to be on by
  // default.
  std::set<TDetVeiculo> DetVeiculos{TDetVeiculo::dv_chassi, TDetVeiculo::dv_xCor,  TDetVeiculo::dv_nSerie,
                                    TDetVeiculo::dv_tpComb, TDetVeiculo::dv_nMotor, TDetVeiculo::dv_anoMod,
                                    TDetVeiculo::dv_anoFab};
  std::set<TDetMedicamento> DetMedicamentos{TDetMedicamento::dm_nLote, TDetMedicamento::dm_qLote,
                                            TDetMedicamento::dm_dFab, TDetMedicamento::dm_dVal,
                                            TDetMedicamento::dm_vPMC};
  std::set<TDetArmamento> DetArmamentos{TDetArmamento::da_tpArma, TDetArmamento::da_nSerie,
                                        TDetArmamento::da_nCano, TDetArmamento::da_descr};
  std::set<TDetCombustivel> DetCombustiveis{
      TDetCombustivel::dc_cProdANP, TDetCombustivel::dc_CODIF,     TDetCombustivel::dc_qTemp,
      TDetCombustivel::dc_UFCons,   TDetCombustivel::dc_CIDE,      TDetCombustivel::dc_qBCProd,
      TDetCombustivel::dc_vAliqProd, TDetCombustivel::dc_vCIDE};
  std::set<TDetRastro> DetRastros{TDetRastro::dr_nLote, TDetRastro::dr_qLote, TDetRastro::dr_dFab,
                                  TDetRastro::dr_dVal, TDetRastro::dr_cAgreg};
  nfe::TdfPercentualTributos TributosPercentual() const { return tributosPercentual_; }
  // Set the mode before the rate: 12.5 given while the mode is ptValorProdutos is not kept, and
  // moving away from ptPersonalizado later discards a stored rate.
  void TributosPercentual(nfe::TdfPercentualTributos valor);  // any but ptPersonalizado zeroes the rate
  double TributosPercentualPersonalizado() const { return tributosPercentualPersonalizado_; }
  void TributosPercentualPersonalizado(double valor);  // kept only under ptPersonalizado
  bool ExpandirDadosAdicionaisAuto = false;
  nfe::TdfInformacoesDePagamento ExibeCampoDePagamento = nfe::TdfInformacoesDePagamento::eipNunca;
  bool FormularioContinuo = false;
  bool Etiqueta = false;
  bool FormatarNumeroDocumento = true;

  std::string ManterinfAdProd(const nfe::TNFe& aNFE, int inItem) const override;
  // Each kind of detail has its own virtual method, so a derived form can replace one text and
  // keep the others.
  virtual std::string ManterVeiculos(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterMedicamentos(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterArma(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterCombustivel(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterRastro(const nfe::TNFe& aNFE, int inItem) const;
  virtual double ManterVDesc(rtl::Currency dvDesc, double dVUnCom, double dQCom) const;
  virtual std::string ManterDocreferenciados(const nfe::TNFe& aNFE) const;
  virtual std::string ManterContingencia(const nfe::TNFe& aNFE) const;
  virtual double ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const;
  virtual std::string ManterValAprox(const nfe::TNFe& aNFE, int inItem) const;
  bool ManterColunaDesconto(double Value) const;
  std::string ManterProtocolo(const nfe::TNFe& aNFE) const;
  std::string ManterSuframa(const nfe::TNFe& aNFE) const;
  std::string ManterPagamentos(const nfe::TNFe& aNFE) const;
  std::string ManterInformacoesDadosAdicionais(const nfe::TNFe& aNFE) const;

private:
  // These starting values already satisfy the setters' rule that a nonzero rate exists only under
  // ptPersonalizado.
  nfe::TdfPercentualTributos tributosPercentual_ = nfe::TdfPercentualTributos::ptValorProdutos;
  double tributosPercentualPersonalizado_ = 0;
};

}  // namespace danfe
