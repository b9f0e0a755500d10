#pragma once
// The DANFE base: linked to the NF-e component, it declares the print entry
// points that each layout overrides and turns a note into the texts and
// values every layout prints (the Manter and Calcular families).

#include <iosfwd>
#include <memory>
#include <string>

#include "danfe/base/ComponenteNFe.h"
#include "danfe/base/FiscDFeReport.h"
#include "nfe/model/NFe.h"
#include "nfe/services/DANFeNFe.h"
#include "platform/rtl/Currency.h"

namespace danfe {

class TComponenteFiscNFe;

enum class TdfTributos { trbNenhum, trbNormal, trbSeparadamente };
enum class TinfAdcProd { infNenhum, infDescricao, infSeparadamente };

// Which adjustments a net item value takes in.
enum TValorLiquido : unsigned { TVLFrete = 1, TVLDesconto = 2, TVLOutros = 4, TVLSeguros = 8 };
using TValorLiquidoFlag = unsigned;
inline constexpr TValorLiquidoFlag kTodosValorLiquido = TVLFrete | TVLDesconto | TVLOutros | TVLSeguros;

class TFiscDFeDANFeReport : public TFiscDFeReport, public nfe::TDANFeNFe {
public:
  TFiscDFeDANFeReport();
  // The NF-e component still linked forgets this DANFE.
  ~TFiscDFeDANFeReport() override;

  virtual std::string ClassName() const { return "TFiscDFeDANFeReport"; }

  // The NF-e component this DANFE belongs to; linking is kept on both sides.
  TComponenteNFe* FiscNFe() const { return fiscNFe_; }
  void FiscNFe(TComponenteNFe* valor);
  // A component going away: the link is cleared when it is the linked one.
  void Notification(const TComponenteNFe* removido);
  // Told by the NF-e component when it links this DANFE (or unlinks it, null):
  // the DANFE then prints the component's notes, events and voiding.
  void FiscNFeVinculado(nfe::TFiscNFe* AFiscNFe) override;

  using TFiscDFeReport::ArquivoPDF;
  std::string ArquivoPDF() const override { return TFiscDFeReport::ArquivoPDF(); }

  nfe::TdfTipoImpressao TipoDANFE() const override { return tipoDANFE_; }
  virtual void TipoDANFE(nfe::TdfTipoImpressao valor);

  bool QuebraLinhaEmDetalhamentos = true;
  bool ImprimeTotalLiquido = false;
  TdfTributos ImprimeTributos = TdfTributos::trbNormal;
  bool ExibeICMSDesoneradoComoDesconto = false;
  bool ExibeTotalTributosItem = false;
  TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
  bool ImprimeCodigoEan = false;
  bool ImprimeInfContr = true;
  bool ImprimeNomeFantasia = false;
  bool ImprimeXPedNItemPed = false;

  // Set by the caller for one print.
  std::string Protocolo;
  bool Cancelada = false;
  rtl::Currency vTribFed, vTribEst, vTribMun;
  std::string FonteTributos, ChaveTributos;

  std::string MontarPathPDF(const std::string& pasta) const override;

  // Print entry points; a null note means the notes loaded in the NF-e
  // component. The base raises "<name> não implementado em: <class>".
  void ImprimirDANFE(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirDANFECancelado(const nfe::TNFe* NFE = nullptr) override;  // Cancelada around ImprimirDANFE
  void ImprimirDANFEResumido(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirDANFEPDF(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirDANFEPDF(std::ostream& AStream, const nfe::TNFe* NFE = nullptr) override;
  void ImprimirDANFEResumidoPDF(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirDANFEResumidoPDF(std::ostream& AStream, const nfe::TNFe* NFE = nullptr) override;
  void ImprimirEVENTO(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirEVENTOPDF(const nfe::TNFe* NFE = nullptr) override;
  virtual void ImprimirEVENTOPDF(std::ostream& AStream, const nfe::TNFe* NFE = nullptr);
  void ImprimirINUTILIZACAO(const nfe::TNFe* NFE = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const nfe::TNFe* NFE = nullptr) override;
  virtual void ImprimirINUTILIZACAOPDF(std::ostream& AStream, const nfe::TNFe* NFE = nullptr);

  // Texts of a note; `inItem` is a zero-based item index, outside the list
  // giving an empty text.
  virtual std::string SeparadorDetalhamentos() const;
  virtual std::string ManterCodigo(const std::string& scEAN, const std::string& scProd) const;
  virtual std::string ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant) const;
  virtual std::string ManterUnidades(const std::string& sUCom, const std::string& sUTrib) const;
  virtual std::string ManterQuantidades(double dQCom, double dQTrib) const;
  virtual std::string ManterValoresUnitarios(double dVCom, double dVTrib) const;
  virtual std::string ManterInfAdFisco(const nfe::TNFe& ANFe) const;
  virtual std::string TrataDocumento(const std::string& sCNPJCPF) const;
  virtual std::string ManterinfAdProd(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterXPedNItemPed(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterInfCompl(const nfe::TNFe& ANFe) const;
  virtual std::string ManterInfContr(const nfe::TNFe& ANFe) const;
  virtual std::string ManterObsFisco(const nfe::TNFe& ANFe) const;
  virtual std::string ManterProcreferenciado(const nfe::TNFe& ANFe) const;
  virtual std::string ManterVprod(double dVProd, double dvDesc) const;
  virtual std::string ManterCst(nfe::TdfCRT dCRT, nfe::TdfCSOSNIcms dCSOSN, nfe::TdfCSTIcms dCST) const;
  virtual std::string ManterdvTotTrib(double dvTotTrib) const;
  std::string ManterXProd(const nfe::TNFe& aNFE, int inItem) const;

  double CalcularValorLiquidoItem(const nfe::TNFe& ANFE, int ANItem, TValorLiquidoFlag ATipoCalculo) const;
  double CalcularValorLiquidoItem(const nfe::TNFe& ANFE, int ANItem) const;
  double CalcularValorDescontoItem(const nfe::TNFe& ANFE, int ANItem) const;
  double CalcularValorDescontoTotal(const nfe::TNFe& ANFE) const;

protected:
  [[noreturn]] void NaoImplementado(const std::string& operacao) const;
  static bool ItemValido(const nfe::TNFe& nfe, int item) { return item >= 0 && item < nfe.Det.Count(); }

private:
  TComponenteNFe* fiscNFe_ = nullptr;
  std::unique_ptr<TComponenteFiscNFe> vinculo_;  // the link to the NF-e component that linked this DANFE
  nfe::TdfTipoImpressao tipoDANFE_ = nfe::TdfTipoImpressao::tiRetrato;
};

}  // namespace danfe
