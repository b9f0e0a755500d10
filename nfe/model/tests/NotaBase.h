/*
 * Builds notes in memory for tests to alter. PreencherNota writes the header, issuer and
 * recipient, gets one item from NovoItem, then sets totals and payment as literals that match that
 * item's default 21.00. Items added later extend Det but leave those totals alone, so a test that
 * needs them to agree must update them itself. The signature fields stay untouched until Assinar
 * is called.
 */
#pragma once
// A complete, schema-valid base note of layout 4.00 (one shop item, totals,
// transport and a cash payment) that tests and benchmarks change a little.

#include <string>

#include "nfe/model/NFe.h"

namespace nfe_teste {

using namespace nfe;

inline rtl::Currency Cur(double valor) { return rtl::Currency::FromDouble(valor); }

// The moment the tests of events and of the distribution date their documents.
inline const rtl::TDateTime kDataHoraTeste = rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 20, 30);

// One item of goods under CST 00 with PIS and COFINS by rate.
inline TDetCollectionItem& NovoItem(TNFe& n, double vProd = 21.00) {
  TDetCollectionItem& det = n.Det.New();
  // Count is read after New has added the item, so numbering starts at 1 and the first product
  // code is 1001.
  det.Prod.nItem = n.Det.Count();
  det.Prod.cProd = std::to_string(1000 + n.Det.Count());
  det.Prod.xProd = "OLEO LUBRIFICANTE 1L";
  det.Prod.NCM = "27101932";
  det.Prod.CFOP = "5.102";
  det.Prod.uCom = "UN";
  det.Prod.qCom = Cur(2);
  // Half of vProd because the quantity is fixed at 2: the default gives 2 x 10.50 = 21.00. Change
  // both together, here and in the uTrib group.
  det.Prod.vUnCom = vProd / 2;
  det.Prod.vProd = Cur(vProd);
  det.Prod.uTrib = "UN";
  det.Prod.qTrib = Cur(2);
  det.Prod.vUnTrib = vProd / 2;
  det.Prod.IndTot = TdfIndicadorTotal::itSomaTotalNFe;
  TICMS& icms = det.Imposto.ICMS;
  icms.CST = TdfCSTIcms::cst00;
  icms.modBC = TdfDeterminacaoBaseIcms::dbiValorOperacao;
  icms.vBC = Cur(vProd);
  icms.pICMS = Cur(18);
  icms.vICMS = Cur(vProd * 0.18);
  det.Imposto.PIS.CST = TdfCstPis::pis01;
  det.Imposto.PIS.vBC = Cur(vProd);
  det.Imposto.PIS.pPIS = Cur(1.65);
  det.Imposto.PIS.vPIS = Cur(vProd * 0.0165);
  det.Imposto.COFINS.CST = TdfCstCofins::cof01;
  det.Imposto.COFINS.vBC = Cur(vProd);
  det.Imposto.COFINS.pCOFINS = Cur(7.6);
  det.Imposto.COFINS.vCOFINS = Cur(vProd * 0.076);
  // The reference is to the item held in the note, so a caller's edits change the note itself.
  return det;
}

// Appends an item and a payment without clearing, so it expects a fresh note. versao reaches only
// infNFe; the other fields do not vary with it.
inline void PreencherNota(TNFe& n, double versao = 4.00) {
  n.infNFe.Versao(versao);
  // Goes with the leading 35 of the municipality codes and with UF SP; move them together.
  n.Ide.cUF = 35;
  n.Ide.natOp = "VENDA DE COMBUSTÍVEL";
  n.Ide.indPag = TdfIndicadorPagamento::ipVista;
  n.Ide.modelo = 55;
  n.Ide.serie = 1;
  n.Ide.nNF = 123;
  n.Ide.dEmi = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 20, 30);
  n.Ide.tpNF = TdfTipoNFe::tnSaida;
  n.Ide.idDest = TdfDestinoOperacao::doInterna;
  n.Ide.cMunFG = 3550308;
  n.Ide.tpImp = TdfTipoImpressao::tiRetrato;
  n.Ide.tpEmis = TdfTipoEmissao::teNormal;
  n.Ide.tpAmb = TdfTipoAmbiente::taProducao;
  n.Ide.finNFe = TdfFinalidadeNFe::fnNormal;
  n.Ide.indFinal = TdfConsumidorFinal::cfConsumidorFinal;
  n.Ide.indPres = TdfPresencaComprador::pcPresencial;
  n.Ide.procEmi = TdfProcessoEmissao::peAplicativoContribuinte;
  n.Ide.verProc = "TrumoADM 1.0";
  n.Emit.CNPJCPF = "11.222.333/0001-81";
  n.Emit.xNome = "POSTO TRUMO LTDA";
  n.Emit.enderEmit.xLgr = "AV PAULISTA";
  n.Emit.enderEmit.nro = "1000";
  n.Emit.enderEmit.xBairro = "BELA VISTA";
  n.Emit.enderEmit.cMun = 3550308;
  n.Emit.enderEmit.xMun = "SAO PAULO";
  n.Emit.enderEmit.UF = "SP";
  // CEP is numeric, so 01310-100 loses its leading zero; written with it, the literal would be
  // octal.
  n.Emit.enderEmit.CEP = 1310100;
  n.Emit.enderEmit.fone = "(11) 3333-4444";
  n.Emit.IE = "110.042.490.114";
  n.Dest.CNPJCPF = "529.982.247-25";
  n.Dest.xNome = "FULANO DE TAL";
  n.Dest.EnderDest.xLgr = "RUA A";
  n.Dest.EnderDest.nro = "10";
  n.Dest.EnderDest.xBairro = "CENTRO";
  n.Dest.EnderDest.cMun = 3550308;
  n.Dest.EnderDest.xMun = "SAO PAULO";
  n.Dest.EnderDest.UF = "SP";
  n.Dest.EnderDest.CEP = 1001000;
  n.Dest.indIEDest = TdfindIEDest::inNaoContribuinte;

  NovoItem(n);
  TICMSTot& t = n.Total.ICMSTot;
  t.vBC = Cur(21);
  t.vICMS = Cur(3.78);
  t.vProd = Cur(21);
  // Rounded to cents: 21 x 0.0165 = 0.3465 gives 0.35, and COFINS 21 x 0.076 = 1.596 gives 1.60.
  t.vPIS = Cur(0.35);
  t.vCOFINS = Cur(1.60);
  t.vNF = Cur(21);
  n.Transp.modFrete = TdfModalidadeFrete::mfSemFrete;
  TpagCollectionItem& pag = n.pag.New();
  pag.tPag = TdfFormaPagamento::fpDinheiro;
  // Equals vNF, so the cash covers the note exactly.
  pag.vPag = Cur(21);
}

// Placeholder values: the schema asks for a signature block, the content is not checked.
inline void Assinar(TNFe& n) {
  n.Signature.DigestValue = "q1qBY4jSCSNiuySvAeDLbmXmtT4=";
  n.Signature.SignatureValue = "c2lnbmF0dXJl";
  n.Signature.X509Certificate = "Y2VydA==";
}

}  // namespace nfe_teste
