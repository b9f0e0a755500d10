/*
 * Links a DANFE to the component that holds the notes and turns note fields into the texts and
 * amounts a layout prints. Setting the link from either side updates the other, and
 * FiscNFeVinculado reaches the same setter through an adapter this object owns. The text builders
 * read the public switches at call time, so these must be set before printing. Item builders
 * return an empty text or zero for an index ItemValido refuses. Apart from the cancelled print,
 * which delegates to ImprimirDANFE, the print entry points raise an exception until a layout
 * overrides them.
 */
#include "danfe/base/FiscDFeDANFeReport.h"

#include "danfe/base/ComponenteFiscNFe.h"
#include "danfe/base/Formatos.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Strings.h"

namespace danfe {

TComponenteNFe::~TComponenteNFe() {
  // Notification only clears the pointer held by the report and does not call back into this
  // component, whose destruction has already begun.
  if (danfe_) danfe_->Notification(this);
}

void TComponenteNFe::DANFE(TFiscDFeDANFeReport* valor) {
  if (valor == danfe_) return;
  TFiscDFeDANFeReport* anterior = danfe_;
  // The new link is stored before the other side is told. The two setters call each other, and the
  // equality test above ends that exchange only if the member already holds the new value.
  danfe_ = valor;
  if (anterior && anterior->FiscNFe() == this) anterior->FiscNFe(nullptr);
  if (valor) valor->FiscNFe(this);
}

TFiscDFeDANFeReport::TFiscDFeDANFeReport() = default;

TFiscDFeDANFeReport::~TFiscDFeDANFeReport() {
  // The NF-e component must not keep a DANFE that is gone.
  if (vinculo_ && vinculo_->FiscNFe().DANFE() == this) vinculo_->FiscNFe().DANFE(nullptr);
  // Read after the step above, since unlinking there can come back through
  // FiscNFeVinculado(nullptr) and clear fiscNFe_. This step also covers a component linked
  // directly, without the adapter.
  if (fiscNFe_ && fiscNFe_->DANFE() == this) fiscNFe_->DANFE(nullptr);
}

void TFiscDFeDANFeReport::FiscNFeVinculado(nfe::TFiscNFe* AFiscNFe) {
  if (vinculo_ && AFiscNFe == &vinculo_->FiscNFe()) return;
  // The old adapter stays alive until this method returns, so FiscNFe can still call it to undo
  // its side of the link.
  std::unique_ptr<TComponenteFiscNFe> anterior = std::move(vinculo_);
  if (AFiscNFe) {
    vinculo_ = std::make_unique<TComponenteFiscNFe>(*AFiscNFe);
    FiscNFe(vinculo_.get());
  } else if (anterior && fiscNFe_ == anterior.get()) {
    // Reached only when the linked component is the old adapter; one set directly through FiscNFe
    // keeps its link.
    FiscNFe(nullptr);
  }
}

void TFiscDFeDANFeReport::FiscNFe(TComponenteNFe* valor) {
  if (valor == fiscNFe_) return;
  TComponenteNFe* anterior = fiscNFe_;
  // Stored first, as in TComponenteNFe::DANFE: for a new component c, c->DANFE(this) calls
  // FiscNFe(c) again, which returns at once because fiscNFe_ is already c.
  fiscNFe_ = valor;
  if (anterior && anterior->DANFE() == this) anterior->DANFE(nullptr);
  if (valor) valor->DANFE(this);
}

void TFiscDFeDANFeReport::Notification(const TComponenteNFe* removido) {
  // A component replaced earlier no longer matches, so its destruction leaves the current link
  // alone.
  if (removido && removido == fiscNFe_) fiscNFe_ = nullptr;
}

void TFiscDFeDANFeReport::TipoDANFE(nfe::TdfTipoImpressao valor) {
  if (valor != tipoDANFE_) tipoDANFE_ = valor;
}

std::string TFiscDFeDANFeReport::MontarPathPDF(const std::string& pasta) const {
  // PathPDF calls this when UsaSeparadorPathPDF is on. With no note loaded there is nothing to
  // derive subfolders from, so the base folder comes back unchanged.
  if (!fiscNFe_ || fiscNFe_->NotasFiscaisCount() == 0) return pasta;
  // The first note alone supplies issuer, date and model, so a batch with several issuers shares
  // one folder.
  const nfe::TNFe& nota = fiscNFe_->NotaFiscal(0);
  const rtl::TDateTime data = fiscNFe_->EmissaoPathNFe() ? nota.Ide.dEmi : nfe::AgoraNaUF(nota.Ide.cUF);
  std::string modelo;
  switch (nota.Ide.modelo) {
    case 55: modelo = "NFe"; break;
    case 65: modelo = "NFCe"; break;
    // Model 0 takes the component's own model name; a value other than 55, 65 or 0 leaves the name
    // empty.
    case 0: modelo = fiscNFe_->GetNomeModeloDFe(); break;
    default: break;
  }
  const std::string literal = fiscNFe_->AdicionarLiteral() ? modelo : std::string();
  return fiscNFe_->GetPath(pasta, literal, nota.Emit.CNPJCPF, nota.Emit.IE, data, modelo);
}

void TFiscDFeDANFeReport::NaoImplementado(const std::string& operacao) const {
  // ClassName is virtual, so the message names the concrete class, as in "ImprimirDANFE não
  // implementado em: TFiscNFeDANFCEClass".
  throw EFiscNFeException(operacao + " não implementado em: " + ClassName());
}

void TFiscDFeDANFeReport::ImprimirDANFE(const nfe::TNFe*) { NaoImplementado("ImprimirDANFE"); }

void TFiscDFeDANFeReport::ImprimirDANFECancelado(const nfe::TNFe* NFE) {
  // The flag is a member that outlives the call, so it is cleared on the exception path too;
  // otherwise the next ordinary print would still count as cancelled. It ends false even if the
  // caller had set it before.
  Cancelada = true;
  try {
    ImprimirDANFE(NFE);
  } catch (...) {
    Cancelada = false;
    throw;
  }
  Cancelada = false;
}

void TFiscDFeDANFeReport::ImprimirDANFEResumido(const nfe::TNFe*) { NaoImplementado("ImprimirDANFEResumido"); }
void TFiscDFeDANFeReport::ImprimirDANFEPDF(const nfe::TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TFiscDFeDANFeReport::ImprimirDANFEPDF(std::ostream&, const nfe::TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TFiscDFeDANFeReport::ImprimirDANFEResumidoPDF(const nfe::TNFe*) { NaoImplementado("ImprimirDANFEResumidoPDF"); }
void TFiscDFeDANFeReport::ImprimirDANFEResumidoPDF(std::ostream&, const nfe::TNFe*) {
  NaoImplementado("ImprimirDANFEResumidoPDF");
}
void TFiscDFeDANFeReport::ImprimirEVENTO(const nfe::TNFe*) { NaoImplementado("ImprimirEVENTO"); }
void TFiscDFeDANFeReport::ImprimirEVENTOPDF(const nfe::TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TFiscDFeDANFeReport::ImprimirEVENTOPDF(std::ostream&, const nfe::TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TFiscDFeDANFeReport::ImprimirINUTILIZACAO(const nfe::TNFe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TFiscDFeDANFeReport::ImprimirINUTILIZACAOPDF(const nfe::TNFe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }
void TFiscDFeDANFeReport::ImprimirINUTILIZACAOPDF(std::ostream&, const nfe::TNFe*) {
  NaoImplementado("ImprimirINUTILIZACAOPDF");
}

std::string TFiscDFeDANFeReport::SeparadorDetalhamentos() const {
  return QuebraLinhaEmDetalhamentos ? "\r\n" : " - ";
}

std::string TFiscDFeDANFeReport::ManterCodigo(const std::string& scEAN, const std::string& scProd) const {
  const std::string ean = rtl::Trim(scEAN);
  // "SEM GTIN" is what an NF-e carries for goods without a barcode number, so it falls back to the
  // product code just like an empty value.
  if (ImprimeCodigoEan && !ean.empty() && ean != "SEM GTIN") return ean;
  return rtl::Trim(scProd);
}

std::string TFiscDFeDANFeReport::ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant) const {
  return ImprimeNomeFantasia && !sXFant.empty() ? sXFant : sXNome;
}

std::string TFiscDFeDANFeReport::ManterUnidades(const std::string& sUCom, const std::string& sUTrib) const {
  std::string r = rtl::Trim(sUCom);
  const std::string trib = rtl::Trim(sUTrib);
  // The second line is dropped here on a blank unit, but in ManterQuantidades and
  // ManterValoresUnitarios on zero. Pass a blank unit together with zero amounts to keep the three
  // columns level.
  if (!trib.empty()) r += "\r\n" + trib;
  return r;
}

std::string TFiscDFeDANFeReport::ManterQuantidades(double dQCom, double dQTrib) const {
  std::string r = FormatarQuantidade(dQCom, true);
  if (dQTrib > 0) r += "\r\n" + FormatarQuantidade(dQTrib, true);
  return r;
}

std::string TFiscDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib) const {
  std::string r = FormatarValorUnitario(dVCom);
  if (dVTrib > 0) r += "\r\n" + FormatarValorUnitario(dVTrib);
  return r;
}

std::string TFiscDFeDANFeReport::ManterVprod(double dVProd, double dvDesc) const {
  return FormatarValorBR(ImprimeTotalLiquido ? dVProd - dvDesc : dVProd);
}

std::string TFiscDFeDANFeReport::ManterdvTotTrib(double dvTotTrib) const {
  // With the switch off the cell shows a formatted zero, not a blank.
  return FormatarValorBR(ExibeTotalTributosItem ? dvTotTrib : 0.0);
}

std::string TFiscDFeDANFeReport::ManterCst(nfe::TdfCRT dCRT, nfe::TdfCSOSNIcms dCSOSN, nfe::TdfCSTIcms dCST) const {
  using nfe::TdfCSTIcms;
  // These codes print as CST even for a crtSimplesNacional issuer, whose items otherwise show the
  // CSOSN. Under another regime the CST is used whatever the code.
  const bool monofasico = dCST == TdfCSTIcms::cst02 || dCST == TdfCSTIcms::cst15 || dCST == TdfCSTIcms::cst53 ||
                          dCST == TdfCSTIcms::cst61;
  if (dCRT != nfe::TdfCRT::crtSimplesNacional || monofasico) return nfe::CSTIcmsToStr(dCST);
  return nfe::CSOSNIcmsToStr(dCSOSN);
}

std::string TFiscDFeDANFeReport::TrataDocumento(const std::string& sCNPJCPF) const {
  if (sCNPJCPF.empty()) return {};
  // Expects bare digits, since the length alone picks the label: 14 characters give CNPJ and any
  // other length gives CPF. The leading space lets the caller append the result directly to other
  // text.
  return (sCNPJCPF.size() == 14 ? " CNPJ: " : " CPF: ") + FormatarCNPJCPF(sCNPJCPF);
}

std::string TFiscDFeDANFeReport::ManterinfAdProd(const nfe::TNFe& aNFE, int inItem) const {
  if (ExibeInforAdicProduto != TinfAdcProd::infDescricao || !ItemValido(aNFE, inItem)) return {};
  // A semicolon typed in the note marks a break. With QuebraLinhaEmDetalhamentos off, "A;B"
  // becomes " - A - B" once the leading separator is added below.
  std::string r = SubstituirSemCaixa(rtl::Trim(aNFE.Det.Items(inItem).infAdProd), ";", SeparadorDetalhamentos());
  if (!r.empty()) r = SeparadorDetalhamentos() + r;
  return r;
}

std::string TFiscDFeDANFeReport::ManterXPedNItemPed(const nfe::TNFe& aNFE, int inItem) const {
  if (!ImprimeXPedNItemPed || !ItemValido(aNFE, inItem)) return {};
  const nfe::TProd& prod = aNFE.Det.Items(inItem).Prod;
  if (prod.xPed.empty() && prod.nItemPed.empty()) return {};
  // The leading semicolon turns into the separator that detaches this text from the description.
  // With line breaks off, order 123 and item 4 give " - N.Pedido = 123  N.Item = 4"; one filled
  // field is enough for both labels to appear.
  return SubstituirSemCaixa(";N.Pedido = " + prod.xPed + "  N.Item = " + prod.nItemPed, ";", SeparadorDetalhamentos());
}

std::string TFiscDFeDANFeReport::ManterXProd(const nfe::TNFe& aNFE, int inItem) const {
  if (!ItemValido(aNFE, inItem)) return {};
  // Both helpers are virtual, so what a layout adds in its own ManterinfAdProd also lands in the
  // description.
  return aNFE.Det.Items(inItem).Prod.xProd + ManterinfAdProd(aNFE, inItem) + ManterXPedNItemPed(aNFE, inItem);
}

std::string TFiscDFeDANFeReport::ManterInfAdFisco(const nfe::TNFe& ANFe) const {
  std::string r = ANFe.InfAdic.infAdFisco;
  if (r.empty()) return r;
  // The separator is added only when complementary text follows and the fiscal text does not
  // already end in one, which avoids an empty line once semicolons become line breaks.
  if (!ANFe.InfAdic.infCpl.empty() && r.back() != ';') r += "; ";
  return r;
}

std::string TFiscDFeDANFeReport::ManterInfCompl(const nfe::TNFe& ANFe) const { return ANFe.InfAdic.infCpl; }

namespace {
template <class Lista>
std::string CamposETextos(const Lista& lista) {
  // Leaving early keeps an empty list from producing the closing "; " on its own. Two entries come
  // out as "A: x;B: y; ".
  if (lista.Count() == 0) return {};
  std::string r;
  for (int i = 0; i < lista.Count(); ++i) {
    if (i > 0) r += ";";
    r += lista.Items(i).xCampo + ": " + lista.Items(i).xTexto;
  }
  return r + "; ";
}
}  // namespace

std::string TFiscDFeDANFeReport::ManterInfContr(const nfe::TNFe& ANFe) const {
  if (!ImprimeInfContr) return {};
  return CamposETextos(ANFe.InfAdic.obsCont);
}

std::string TFiscDFeDANFeReport::ManterObsFisco(const nfe::TNFe& ANFe) const {
  // Has no switch, unlike ManterInfContr: these remarks appear whenever the note has them.
  return CamposETextos(ANFe.InfAdic.obsFisco);
}

std::string TFiscDFeDANFeReport::ManterProcreferenciado(const nfe::TNFe& ANFe) const {
  const auto& lista = ANFe.InfAdic.procRef;
  if (lista.Count() == 0) return {};
  std::string r;
  for (int i = 0; i < lista.Count(); ++i) {
    if (i > 0) r += ";";
    r += "PROCESSO OU ATO CONCESSÓRIO Nº: " + lista.Items(i).nProc +
         " - ORIGEM: " + nfe::IndicadorProcessoToDescricao(lista.Items(i).indProc);
  }
  return r + "; ";
}

double TFiscDFeDANFeReport::CalcularValorLiquidoItem(const nfe::TNFe& ANFE, int ANItem,
                                                     TValorLiquidoFlag ATipoCalculo) const {
  if (!ItemValido(ANFE, ANItem)) return 0;
  const nfe::TDetCollectionItem& det = ANFE.Det.Items(ANItem);
  const nfe::TProd& p = det.Prod;
  double desconto = 0, outro = 0, frete = 0;
  if (ATipoCalculo & TVLDesconto) {
    desconto = p.vDesc.ToDouble();
    // Exempted ICMS counts as discount here, in CalcularValorDescontoItem and in
    // CalcularValorDescontoTotal under the same switch; change the three together or printed net
    // values and discounts will disagree.
    if (ExibeICMSDesoneradoComoDesconto) desconto += det.Imposto.ICMS.vICMSDeson.ToDouble();
  }
  if (ATipoCalculo & TVLOutros) outro = p.vOutro.ToDouble();
  if (ATipoCalculo & (TVLFrete | TVLSeguros)) frete = p.vFrete.ToDouble() + p.vSeg.ToDouble();
  // With all flags, product 100, discount 20, other 3, freight 5 and insurance 2 give 100 - 20 + 3
  // + 7 = 90.
  return p.vProd.ToDouble() - desconto + outro + frete;
}

double TFiscDFeDANFeReport::CalcularValorLiquidoItem(const nfe::TNFe& ANFE, int ANItem) const {
  return CalcularValorLiquidoItem(ANFE, ANItem, kTodosValorLiquido);
}

double TFiscDFeDANFeReport::CalcularValorDescontoItem(const nfe::TNFe& ANFE, int ANItem) const {
  if (!ItemValido(ANFE, ANItem)) return 0;
  const nfe::TDetCollectionItem& det = ANFE.Det.Items(ANItem);
  double r = det.Prod.vDesc.ToDouble();
  if (ExibeICMSDesoneradoComoDesconto) r += det.Imposto.ICMS.vICMSDeson.ToDouble();
  return r;
}

double TFiscDFeDANFeReport::CalcularValorDescontoTotal(const nfe::TNFe& ANFE) const {
  // Taken from the note's own totals, not summed over the items.
  double r = ANFE.Total.ICMSTot.vDesc.ToDouble();
  if (ExibeICMSDesoneradoComoDesconto) r += ANFE.Total.ICMSTot.vICMSDeson.ToDouble();
  return r;
}

}  // namespace danfe
