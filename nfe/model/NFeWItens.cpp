// The item groups of the NF-e writer: det, prod with its lists, the vehicle,
// medicine, weapon and fuel groups, and the frame of the item's taxes.

#include <algorithm>
#include <charconv>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/NFeWRotinas.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

// Replaces the description of the first item in a test-environment consumer note; see GerarProd.
constexpr std::string_view kProdutoHomologacao = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
// The one product code for which GerarComb writes the GLP shares and the starting value.
constexpr int kANPGLP = 210203001;
const rtl::Currency kCem = rtl::Currency::FromInt(100);

// The digits of a code: the text itself when it holds nothing else, as most
// do, else its digits kept in `copia`.
std::string_view SoDigitos(const std::string& texto, std::string& copia) {
  // The result is a view of `texto` or of `copia`, so both must stay alive and unchanged while it
  // is used. "28.038.00" comes back as "2803800" held in `copia`; "2803800" comes back without a
  // copy.
  if (texto.empty() || rtl::IsAllDigits(texto)) return texto;
  copia = rtl::OnlyDigits(texto);
  return copia;
}

}  // namespace

// Writes each item in full before the next: product, taxes, returned tax, additional text,
// remarks. The checks on the number of items come after the loop, so they report but do not hold
// back any item.
void TNFeW::GerarDet() {
  const int itens = NFe.Det.Count();
  for (int i = 0; i < itens; ++i) {
    const TDetCollectionItem& det = NFe.Det.Items(i);
    constexpr std::string_view kAbertura = "det nItem=\"";
    char tag[kAbertura.size() + 16];
    // The end given to to_chars stops one byte short of the buffer, which reserves room for the
    // closing quote. Item 12 gives det nItem="12". The text has no terminating zero, so it is
    // passed on with its length.
    char* fim = std::to_chars(std::copy(kAbertura.begin(), kAbertura.end(), tag), tag + sizeof tag - 1,
                              det.Prod.nItem).ptr;
    *fim++ = '"';
    Gerador.wGrupo({tag, static_cast<std::size_t>(fim - tag)}, "H01");
    GerarProd(i);
    GerarImposto(i);
    // A zero percentage means nothing was returned, and the whole impostoDevol group is left out.
    if (det.pDevol > rtl::Currency()) GerarImpostoDevol(i);
    Gerador.wCampo(T::tcStr, "V01", "infAdProd", 1, 500, 0, det.infAdProd, "Informações Adicionais do Produto");
    GerarObsItem(i);
    Gerador.wGrupo("/det");
  }
  // The layout asks for at least one item: a note without any is not passed off as complete.
  AlertaSe(itens == 0, "H01", "det", "Detalhamento de Produtos e Serviços", "Nenhum valor informado");
  AlertaMaximo(itens, 990, "H02", "nItem", "Numero do item");
}

// Takes the product by non-const reference because the GTIN step may change it. The calls follow
// the element order of prod, including the nested lists, so a new field has to be inserted at its
// layout position and not at the end.
void TNFeW::GerarProd(int i) {
  TProd& p = NFe.Det.Items(i).Prod;
  const double versao = VersaoDF();
  TGerador& g = Gerador;

  // From 4.00 an item without GTIN says so; a GTIN given is checked.
  const auto gtin = [&](std::string& codigo, std::string_view ID, std::string_view TAG, std::string_view descricao) {
    // Writes into the note itself, not a copy, so whoever reads the item after this sees kSemGTIN
    // too. Below 4.00 an empty code stays empty, which the minimum length of 0 allows.
    if (versao >= 4.00 && Vazio(codigo)) codigo = kSemGTIN;
    g.wCampo(T::tcStr, ID, TAG, 0, 14, 1, codigo, descricao);
    // The marker for having no GTIN is not a number to verify. ValidarGTIN answers with the reason
    // for a refusal, and an empty reason raises no alert.
    if (!codigo.empty() && codigo != kSemGTIN) {
      const std::string motivo = ValidarGTIN(codigo);
      if (!motivo.empty()) g.wAlerta(ID, TAG, descricao, motivo);
    }
  };

  g.wGrupo("prod", "I01");
  g.wCampo(T::tcStr, "I02", "cProd", 1, 60, 1, p.cProd, "Código do produto ou serviço");
  gtin(p.cEAN, "I03", "cEAN", "GTIN (Global Trade Item Number) do produto");
  g.wCampo(T::tcStr, "I03a", "cBarra", 3, 30, 0, p.cBarra, "Código de barras diferente do padrão GTIN");
  // All three conditions must hold: item number 1, model 65 and the test environment. Only the
  // written text changes; p.xProd keeps the real description.
  const bool homologacaoNFCe = p.nItem == 1 && NFe.Ide.modelo == 65 && NFe.Ide.tpAmb == TdfTipoAmbiente::taHomologacao;
  g.wCampo(T::tcStr, "I04", "xProd", 1, 120, 1, homologacaoNFCe ? kProdutoHomologacao : std::string_view(p.xProd),
           "Descrição do produto ou serviço");
  g.wCampo(T::tcStr, "I05", "NCM", 2, 8, versao >= 2.00 ? 1 : 0, p.NCM, "Código NCM");
  // Counts digits and ignores punctuation, so "8471.30.12" counts 8 and "00" counts 2; both pass.
  // An empty code counts 0 and raises the alert.
  const auto digitosNCM = std::count_if(p.NCM.begin(), p.NCM.end(), [](char c) { return c >= '0' && c <= '9'; });
  AlertaSe(digitosNCM != 2 && digitosNCM != 8, "I05", "NCM", "Código NCM");
  GerarNVE(i);

  // CEST has a buffer of its own because its view is kept in a variable. `digitos` is shared by
  // CFOP and nItemPed, whose views are used up within the same call that makes them.
  std::string digitosCEST, digitos;
  const std::string_view CEST = SoDigitos(p.CEST, digitosCEST);
  // Before 4.00 CEST stands alone as an optional field. From 4.00 it leads a small sequence, so
  // without a CEST the scale indicator and the manufacturer's CNPJ are dropped even if filled in.
  if (versao < 4.00) {
    g.wCampo(T::tcStr, "I05w", "CEST", 7, 7, 0, CEST, "Código Especificador da Substituição Tributária");
  } else if (!CEST.empty()) {
    g.wCampo(T::tcStr, "I05c", "CEST", 7, 7, 1, CEST, "Código Especificador da Substituição Tributária");
    g.wCampo(T::tcStr, "I05d", "indEscala", 1, 1, 0, IndEscalaToStr(p.indEscala), "Indicador de Produção em escala relevante");
    g.wCampo(T::tcStr, "I05e", "CNPJFab", 14, 14, 0, p.CNPJFab, "CNPJ do Fabricante da Mercadoria");
  }
  if (versao >= 4.00) {
    g.wCampo(T::tcStr, "I05f", "cBenef", 8, 10, 0, p.cBenef, "Código de Benefício Fiscal na UF aplicado ao item");
    GerarCredPresumido(i);
  }
  g.wCampo(T::tcStr, "I06", "EXTIPI", 2, 3, 0, p.EXTIPI, "EX_TIPI");
  g.wCampo(T::tcEsp, "I08", "CFOP", 4, 4, 1, SoDigitos(p.CFOP, digitos), "Código Fiscal de Operações e Prestações");
  g.wCampo(T::tcStr, "I09", "uCom", 1, 6, 1, p.uCom, "Unidade Comercial");
  g.wCampo(T::tcDe4, "I10", "qCom", 0, 15, 1, p.qCom, "Quantidade Comercial");
  // Unit prices use the writer's own format for ten or four decimals instead of a fixed one;
  // vUnTrib must follow the same choice.
  g.wCampo(FormatoValor10ou4, "I10a", "vUnCom", 0, 21, 1, p.vUnCom, "Valor Unitário de Comercialização");
  g.wCampo(T::tcDe2, "I11", "vProd", 0, 15, 1, p.vProd, "Valor Total Bruto dos Produtos ou Serviços");
  gtin(p.cEANTrib, "I12", "cEANTrib", "GTIN (Global Trade Item Number) da unidade tributável");
  g.wCampo(T::tcStr, "I12a", "cBarraTrib", 3, 30, 0, p.cBarraTrib, "Código de barras da unidade tributável");
  g.wCampo(T::tcStr, "I13", "uTrib", 1, 6, 1, p.uTrib, "Unidade Tributável");
  g.wCampo(T::tcDe4, "I14", "qTrib", 0, 15, 1, p.qTrib, "Quantidade Tributável");
  g.wCampo(FormatoValor10ou4, "I14a", "vUnTrib", 0, 21, 1, p.vUnTrib, "Valor Unitário de tributação");
  g.wCampo(T::tcDe2, "I15", "vFrete", 0, 15, 0, p.vFrete, "Valor Total do Frete");
  g.wCampo(T::tcDe2, "I16", "vSeg", 0, 15, 0, p.vSeg, "Valor Total do Seguro");
  g.wCampo(T::tcDe2, "I17", "vDesc", 0, 15, 0, p.vDesc, "Valor do Desconto");
  g.wCampo(T::tcDe2, "I17a", "vOutro", 0, 15, 0, p.vOutro, "Outras despesas acessórias");
  if (versao >= 2.00)
    g.wCampo(T::tcStr, "I17b", "indTot", 1, 1, 1, CodigoDoEnumerado(p.IndTot), "Indica se valor do Item (vProd) entra no valor total da NF-e");
  GerarDI(i);
  GerarDetExport(i);
  g.wCampo(T::tcStr, "I30", "xPed", 1, 15, 0, p.xPed, "Número do Pedido de Compra");
  g.wCampo(T::tcStr, "I31", "nItemPed", 1, 6, 0, SoDigitos(p.nItemPed, digitos), "Item do Pedido de Compra");
  g.wCampo(T::tcStr, "I70", "nFCI", 36, 36, 0, p.nFCI, "Número de controle da FCI");
  // Lots have their own group only from 4.00. In earlier layouts GerarMed writes lot, quantity and
  // dates inside the medicine group.
  if (versao >= 4.00) GerarRastro(i);
  // These four are called for every item and decide for themselves whether there is anything to
  // write: a blank chassis, an empty list or an ANP code of 0 produces no group.
  GerarVeicProd(i);
  GerarMed(i);
  GerarArma(i);
  GerarComb(i);
  g.wCampo(T::tcStr, "L109", "nRECOPI", 20, 20, 0, p.nRECOPI, "Número do RECOPI");
  // The number is optional, so only a filled one is verified.
  AlertaSe(!Vazio(p.nRECOPI) && !NumeroRECOPIValido(p.nRECOPI), "L109", "nRECOPI", "Número do RECOPI");
  g.wGrupo("/prod");
}

void TNFeW::GerarNVE(int i) {
  const TNVECollection& nve = NFe.Det.Items(i).Prod.NVE;
  for (int n = 0; n < nve.Count(); ++n) {
    const std::string& codigo = nve.Items(n).Nve;
    // Each code is written before it is checked: an invalid one raises an alert but still stays in
    // the XML.
    Gerador.wCampo(T::tcStr, "I05a", "NVE", 6, 6, 0, codigo, "Nomenclatura de Valor aduaneiro e Estatístico");
    AlertaSe(!NVEValido(codigo), "I05a", "NVE", "Nomenclatura de Valor aduaneiro e Estatístico");
  }
  AlertaMaximo(nve.Count(), 8, "I05a", "NVE", "Nomenclatura de Valor aduaneiro e Estatístico");
}

// One gCred group per credit. GerarProd calls this only from 4.00, and nothing here repeats that
// test.
void TNFeW::GerarCredPresumido(int i) {
  const TCredPresumidoCollection& creditos = NFe.Det.Items(i).Prod.CredPresumido;
  for (int c = 0; c < creditos.Count(); ++c) {
    const TCredPresumidoCollectionItem& cred = creditos.Items(c);
    Gerador.wGrupo("gCred", "I05g");
    Gerador.wCampo(T::tcStr, "I05h", "cCredPresumido", 8, 10, 1, cred.cCredPresumido, "Código de Benefício Fiscal de Crédito Presumido");
    Gerador.wCampo(FormatoValor4ou2, "I05i", "pCredPresumido", 1, TamanhoMaximo4ou2(), 1, cred.pCredPresumido,
                   "Percentual do Crédito Presumido");
    Gerador.wCampo(T::tcDe2, "I05j", "vCredPresumido", 1, 15, 1, cred.vCredPresumido, "Valor do Crédito Presumido");
    Gerador.wGrupo("/gCred");
  }
  // The limit is checked once, after all groups are written, so entries beyond the fourth are
  // reported and not cut.
  AlertaMaximo(creditos.Count(), 4, "I05g", "gCred", "Grupo de informações sobre o Crédito Presumido");
}

// Writes one DI group per import declaration, with its additions nested inside. The position d is
// handed on so that GerarAdi can find the same declaration again.
void TNFeW::GerarDI(int i) {
  const TDICollection& declaracoes = NFe.Det.Items(i).Prod.DI;
  const double versao = VersaoDF();
  TGerador& g = Gerador;
  for (int d = 0; d < declaracoes.Count(); ++d) {
    const TDICollectionItem& di = declaracoes.Items(d);
    g.wGrupo("DI", "I18");
    g.wCampo(T::tcStr, "I19", "nDI", 1, 15, 1, di.nDi, "Número do Documento de Importação");
    g.wCampo(T::tcDat, "I20", "dDI", 10, 10, 1, di.dDi, "Data de Registro do Documento de Importação");
    g.wCampo(T::tcStr, "I21", "xLocDesemb", 1, 60, 1, di.xLocDesemb, "Local de desembaraço");
    g.wCampo(T::tcStr, "I22", "UFDesemb", 2, 2, 1, di.UFDesemb, "Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
    AlertaSe(!SiglaUFValida(di.UFDesemb), "I22", "UFDesemb", "Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
    g.wCampo(T::tcDat, "I23", "dDesemb", 10, 10, 1, di.dDesemb, "Data do Desembaraço Aduaneiro");
    // Transport route, freight surcharge, intermediation and the third party were not part of the
    // layouts before 3.00, so values filled in for them are ignored there.
    if (versao >= 3.00) {
      g.wCampo(T::tcStr, "I23a", "tpViaTransp", 1, 2, 1, TipoViaTranspToStr(di.tpViaTransp),
               "Via de transporte internacional informada na DI");
      // The surcharge has occurrence 1 only for sea transport. With any other route it has
      // occurrence 0.
      g.wCampo(T::tcDe2, "I23b", "vAFRMM", 0, 15, di.tpViaTransp == TdfTipoViaTransp::tvMaritima ? 1 : 0, di.vAFRMM,
               "Valor Adicional ao frete para renovação de marinha mercante");
      g.wCampo(T::tcStr, "I23c", "tpIntermedio", 1, 1, 1, TipoIntermedioToStr(di.tpIntermedio),
               "Forma de Importação quanto a intermediação");
      g.wCampoCNPJCPF("I23d", "I23d1", di.CNPJ, false, true);
      g.wCampo(T::tcStr, "I23e", "UFTerceiro", 2, 2, 0, di.UFTerceiro, "Sigla da UF do adquirente ou encomendante");
      // The third party's state is optional, so a blank one is not checked, unlike UFDesemb above,
      // which is checked in every case.
      AlertaSe(!Vazio(di.UFTerceiro) && !SiglaUFValida(di.UFTerceiro), "I23e", "UFTerceiro",
               "Sigla da UF do adquirente ou encomendante");
    }
    g.wCampo(T::tcStr, "I24", "cExportador", 1, 60, 1, di.cExportador, "Código do exportador");
    // The additions must go out before the DI group is closed, since they are its children.
    GerarAdi(i, d);
    g.wGrupo("/DI");
  }
  AlertaMaximo(declaracoes.Count(), 100, "I18", "DI", "Declaração de Importação");
}

// Writes the additions of declaration d of item i. The sequence number within the addition has
// occurrence 1, while the addition number itself is optional.
void TNFeW::GerarAdi(int i, int d) {
  const TAdiCollection& adicoes = NFe.Det.Items(i).Prod.DI.Items(d).adi;
  TGerador& g = Gerador;
  for (int a = 0; a < adicoes.Count(); ++a) {
    const TAdiCollectionItem& adi = adicoes.Items(a);
    g.wGrupo("adi", "I25");
    g.wCampo(T::tcInt, "I26", "nAdicao", 1, 3, 0, adi.nAdicao, "Número da Adição");
    g.wCampo(T::tcInt, "I27", "nSeqAdic", 1, 5, 1, adi.nSeqAdi, "Número sequencial do item dentro da Adição");
    g.wCampo(T::tcStr, "I28", "cFabricante", 1, 60, 1, adi.cFabricante, "Código do fabricante estrangeiro");
    g.wCampo(T::tcDe2, "I29", "vDescDI", 0, 15, 0, adi.vDescDI, "Valor do desconto do item da DI – Adição");
    g.wCampo(T::tcStr, "I29a", "nDraw", 1, 20, 0, adi.nDraw, "Número do ato concessório de Drawback");
    // Same pattern as for other optional numbers: format is checked only when a drawback number
    // was given.
    AlertaSe(!Vazio(adi.nDraw) && !NumeroDrawbackValido(adi.nDraw), "I29a", "nDraw", "Número do ato concessório de Drawback");
    g.wGrupo("/adi");
  }
  AlertaMaximo(adicoes.Count(), 999, "I25", "adi", "Adições");
}

// One group per export entry. The drawback number may stand alone; the indirect export part is
// nested and depends on its own data.
void TNFeW::GerarDetExport(int i) {
  const TdetExportCollection& exportacoes = NFe.Det.Items(i).Prod.detExport;
  TGerador& g = Gerador;
  for (int e = 0; e < exportacoes.Count(); ++e) {
    const TdetExportCollectionItem& det = exportacoes.Items(e);
    g.wGrupo("detExport", "I50");
    g.wCampo(T::tcStr, "I51", "nDraw", 1, 20, 0, det.nDraw, "Número do ato concessório de Drawback");
    AlertaSe(!Vazio(det.nDraw) && !NumeroDrawbackValido(det.nDraw), "I51", "nDraw", "Número do ato concessório de Drawback");
    // Either the export registration or the access key opens the group, and from then on both are
    // written with occurrence 1 and both are checked. An entry with just a key therefore also
    // sends its empty registration number through NumeroREValido.
    if (!det.nRE.empty() || !det.chNFe.empty()) {
      g.wGrupo("exportInd", "I52");
      g.wCampo(T::tcStr, "I53", "nRE", 0, 12, 1, det.nRE, "Número do Registro de Exportação");
      AlertaSe(!NumeroREValido(det.nRE), "I53", "nRE", "Número do Registro de Exportação");
      // The key is written with its digits only, while the check that follows receives the text as
      // it was entered.
      g.wCampo(T::tcEsp, "I54", "chNFe", 44, 44, 1, rtl::OnlyDigits(det.chNFe), "Chave de Acesso da NF-e recebida para exportação");
      AlertaSe(!ConferirChaveAcesso(det.chNFe), "I54", "chNFe", "Chave de Acesso da NF-e recebida para exportação");
      g.wCampo(T::tcDe4, "I55", "qExport", 0, 15, 1, det.qExport, "Quantidade do item realmente exportado");
      g.wGrupo("/exportInd");
    }
    g.wGrupo("/detExport");
  }
  AlertaMaximo(exportacoes.Count(), 500, "I50", "detExport", "Grupo de informações de exportação para o item");
}

// Writes one rastro group per lot, with the quantity in three decimals. The version test is in
// GerarProd.
void TNFeW::GerarRastro(int i) {
  const TRastroCollection& lotes = NFe.Det.Items(i).Prod.Rastro;
  TGerador& g = Gerador;
  for (int r = 0; r < lotes.Count(); ++r) {
    const TRastroCollectionItem& lote = lotes.Items(r);
    g.wGrupo("rastro", "I80");
    g.wCampo(T::tcStr, "I81", "nLote", 1, 20, 1, lote.nLote, "Número do Lote do produto");
    g.wCampo(T::tcDe3, "I82", "qLote", 0, 11, 1, lote.qLote, "Quantidade de produto no Lote");
    g.wCampo(T::tcDat, "I83", "dFab", 10, 10, 1, lote.dFab, "Data de fabricação/ Produção");
    g.wCampo(T::tcDat, "I84", "dVal", 10, 10, 1, lote.dVal, "Data de validade");
    g.wCampo(T::tcStr, "I85", "cAgreg", 1, 20, 0, lote.cAgreg, "Código de Agregação");
    g.wGrupo("/rastro");
  }
  AlertaMaximo(lotes.Count(), 500, "I80", "rastro", "Detalhamento de produto sujeito a rastreabilidade");
}

void TNFeW::GerarVeicProd(int i) {
  const TveicProd& v = NFe.Det.Items(i).Prod.veicProd;
  // The chassis marks whether the item is a vehicle at all: without it the other vehicle fields
  // are ignored, even when filled.
  if (Vazio(v.chassi)) return;
  const bool desde200 = VersaoDF() >= 2.00;
  TGerador& g = Gerador;
  g.wGrupo("veicProd", "J01");
  g.wCampo(T::tcStr, "J02", "tpOp", 1, 1, 1, TipoOperacaoToStr(v.tpOP), "Tipo da Operação");
  g.wCampo(T::tcStr, "J03", "chassi", 17, 17, 1, v.chassi, "Chassi do veículo");
  g.wCampo(T::tcStr, "J04", "cCor", 1, 4, 1, v.cCor, "Cor");
  g.wCampo(T::tcStr, "J05", "xCor", 1, 40, 1, v.xCor, "Descrição da Cor");
  g.wCampo(T::tcStr, "J06", "pot", 1, 4, 1, v.pot, "Potência Motor");
  // The same value has a different element name by layout: cilin with 1 to 4 characters from 2.00,
  // CM3 with exactly 4 before. The ID J07 stays the same.
  if (desde200)
    g.wCampo(T::tcStr, "J07", "cilin", 1, 4, 1, v.Cilin, "Cilindradas");
  else
    g.wCampo(T::tcStr, "J07", "CM3", 4, 4, 1, v.Cilin, "Cilindradas");
  g.wCampo(T::tcStr, "J08", "pesoL", 0, 9, 1, v.pesoL, "Peso Líquido");
  g.wCampo(T::tcStr, "J09", "pesoB", 0, 9, 1, v.pesoB, "Peso Bruto");
  g.wCampo(T::tcStr, "J10", "nSerie", 0, 9, 1, v.nSerie, "Serial (série)");
  g.wCampo(T::tcStr, "J11", "tpComb", 1, 2, 1, v.tpComb, "Tipo de combustível");
  g.wCampo(T::tcStr, "J12", "nMotor", 0, 21, 1, v.nMotor, "Número de Motor");
  // As with the displacement, one stored value serves two elements: CMT with 1 to 9 characters
  // from 2.00, CMKG with exactly 9 before.
  if (desde200)
    g.wCampo(T::tcStr, "J13", "CMT", 1, 9, 1, v.CMT, "Capacidade Máxima de Tração");
  else
    g.wCampo(T::tcStr, "J13", "CMKG", 9, 9, 1, v.CMT, "Capacidade Máxima de Tração");
  g.wCampo(T::tcStr, "J14", "dist", 0, 4, 1, v.dist, "Distância entre eixos");
  g.wCampo(T::tcInt, "J16", "anoMod", 0, 4, 1, v.anoMod, "Ano Modelo de Fabricação");
  g.wCampo(T::tcInt, "J17", "anoFab", 0, 4, 1, v.anoFab, "Ano de Fabricação");
  g.wCampo(T::tcStr, "J18", "tpPint", 0, 1, 1, v.tpPint, "Tipo de Pintura");
  g.wCampo(T::tcInt, "J19", "tpVeic", 0, 2, 1, v.tpVeic, "Tipo de Veículo");
  g.wCampo(T::tcInt, "J20", "espVeic", 0, 1, 1, v.espVeic, "Espécie de Veículo");
  g.wCampo(T::tcStr, "J21", "VIN", 0, 1, 1, v.VIN, "Condição do VIN");
  g.wCampo(T::tcStr, "J22", "condVeic", 0, 1, 1, CondicaoVeiculoToStr(v.condVeic), "Condição do Veículo");
  g.wCampo(T::tcStr, "J23", "cMod", 0, 6, 1, v.cMod, "Código Marca Modelo");
  // These three elements close the group from 2.00 on; in older layouts it ends with cMod.
  if (desde200) {
    g.wCampo(T::tcStr, "J24", "cCorDENATRAN", 0, 2, 1, v.cCorDENATRAN, "Código da Cor");
    g.wCampo(T::tcInt, "J25", "lota", 1, 3, 1, v.lota, "Capacidade máxima de lotação");
    g.wCampo(T::tcInt, "J26", "tpRest", 1, 1, 1, v.tpRest, "Restrição");
  }
  g.wGrupo("/veicProd");
}

// The content of each med group depends on the version: from 4.00 the ANVISA code and the
// exemption reason, before that the lot with its quantity and dates. The maximum consumer price
// ends the group in both.
void TNFeW::GerarMed(int i) {
  const TmedCollection& medicamentos = NFe.Det.Items(i).Prod.med;
  const double versao = VersaoDF();
  TGerador& g = Gerador;
  for (int m = 0; m < medicamentos.Count(); ++m) {
    const TmedCollectionItem& med = medicamentos.Items(m);
    g.wGrupo("med", "K01");
    if (versao >= 4.00) {
      g.wCampo(T::tcStr, "K01a", "cProdANVISA", 6, 13, 1, med.cProdANVISA, "Código de Produto da ANVISA");
      // The field accepts 6 to 13 characters, and a text of 6 is accepted only as the word ISENTO.
      // So "123456" raises the alert, while a 13-digit code does not.
      AlertaSe(rtl::Utf8Length(med.cProdANVISA) == 6 && med.cProdANVISA != "ISENTO", "K01a", "cProdANVISA",
               "Código de Produto da ANVISA", "Valor inválido.");
      g.wCampo(T::tcStr, "K01b", "xMotivoIsencao", 1, 255, 0, med.xMotivoIsencao, "Motivo da isenção da ANVISA");
    } else {
      g.wCampo(T::tcStr, "K02", "nLote", 1, 20, 1, med.nLote, "Número do lote do medicamento");
      g.wCampo(T::tcDe3, "K03", "qLote", 0, 11, 1, med.qLote, "Quantidade de produtos no lote");
      g.wCampo(T::tcDat, "K04", "dFab", 10, 10, 1, med.dFab, "Data de fabricação");
      g.wCampo(T::tcDat, "K05", "dVal", 10, 10, 1, med.dVal, "Data de validade");
    }
    g.wCampo(T::tcDe2, "K06", "vPMC", 0, 15, 1, med.vPMC, "Preço máximo consumidor");
    g.wGrupo("/med");
  }
  // The limit falls from 500 to 1 with 4.00, where the group describes the product; before, it was
  // repeated for each lot.
  AlertaMaximo(medicamentos.Count(), versao >= 4.00 ? 1 : 500, "K01", "med", "Detalhamento de Medicamentos");
}

// One group per weapon, every field with occurrence 1. An item without weapons has an empty list
// and writes nothing.
void TNFeW::GerarArma(int i) {
  const TarmaCollection& armas = NFe.Det.Items(i).Prod.arma;
  TGerador& g = Gerador;
  for (int a = 0; a < armas.Count(); ++a) {
    const TarmaCollectionItem& arma = armas.Items(a);
    g.wGrupo("arma", "L01");
    g.wCampo(T::tcStr, "L02", "tpArma", 1, 1, 1, TipoArmaToStr(arma.tpArma), "Indicador do tipo de arma de fogo");
    g.wCampo(T::tcStr, "L03", "nSerie", 1, 15, 1, arma.nSerie, "Número de série da arma");
    g.wCampo(T::tcStr, "L04", "nCano", 1, 15, 1, arma.nCano, "Número de série do cano");
    g.wCampo(T::tcStr, "L05", "descr", 1, 256, 1, arma.descr, "Descrição completa da arma");
    g.wGrupo("/arma");
  }
  AlertaMaximo(armas.Count(), 500, "L01", "arma", "Detalhamento de armas");
}

// Writes the fuel group of an item that has an ANP product code; a code of 0 or less means the
// item is no fuel. The closing part has two forms, chosen below by version and by which amounts
// are filled.
void TNFeW::GerarComb(int i) {
  const TComb& c = NFe.Det.Items(i).Prod.comb;
  if (c.cProdANP <= 0) return;
  const double versao = VersaoDF();
  TGerador& g = Gerador;
  g.wGrupo("comb", "L01");
  g.wCampo(T::tcInt, "L102", "cProdANP", 9, 9, 1, c.cProdANP, "Código de produto da ANP");
  // Version 4.00 replaces the single natural gas percentage with the ANP description and, for GLP
  // alone, separate shares by origin.
  if (versao < 4.00) {
    g.wCampo(T::tcDe4, "L102a", "pMixGN", 0, 6, 0, c.pMixGN, "Percentual de Gás Natural para o produto GLP");
  } else {
    g.wCampo(T::tcStr, "LA03", "descANP", 2, 95, 1, c.descANP, "Descrição do produto conforme ANP");
    if (c.cProdANP == kANPGLP) {
      // A share of exactly 100 is written with two decimals, any other with four.
      const auto parcela = [&](std::string_view ID, std::string_view TAG, rtl::Currency valor, std::string_view descricao) {
        // With four decimals 100.0000 takes eight characters, over the maximum of 7, while 99.9999
        // takes exactly seven. A share of zero goes through the second branch and is thus passed
        // with occurrence 1.
        if (valor == kCem)
          g.wCampo(T::tcDe2, ID, TAG, 1, 7, 0, valor, descricao);
        else
          g.wCampo(T::tcDe4, ID, TAG, 1, 7, 1, valor, descricao);
      };
      parcela("LA03a", "pGLP", c.pGLP, "Percentual do GLP derivado do petróleo no produto GLP");
      parcela("LA03b", "pGNn", c.pGNn, "Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
      parcela("LA03c", "pGNi", c.pGNi, "Percentual de Gás Natural Importado – GLGNi para o produto GLP");
      g.wCampo(T::tcDe2, "LA03d", "vPart", 1, 15, 1, c.vPart, "Valor de partida");
    }
  }
  if (!Vazio(c.CODIF)) g.wCampo(T::tcEsp, "L103", "CODIF", 0, 21, 1, c.CODIF, "Código de autorização / registro do CODIF");
  // Compared with exactly zero, so a negative quantity is also passed on.
  if (c.qTemp != rtl::Currency())
    g.wCampo(T::tcDe4, "L104", "qTemp", 1, 16, 1, c.qTemp, "Quantidade de combustível faturada à temperatura ambiente");

  const rtl::Currency zero;
  // True when at least one of the eight ICMS amounts of the old fuel groups is above zero. The
  // consumption state in ICMSCons does not count here.
  const bool icmsAntigo = c.ICMS.vBCICMS > zero || c.ICMS.vICMS > zero || c.ICMS.vBCICMSST > zero ||
                          c.ICMS.vICMSST > zero || c.ICMSInter.vBCICMSSTDest > zero ||
                          c.ICMSInter.vICMSSTDest > zero || c.ICMSCons.vBCICMSSTCons > zero ||
                          c.ICMSCons.vICMSSTCons > zero;
  // From 2.00 the first form is always used and any old ICMS amounts are ignored. In layout 1.10
  // an amount of 5.00 in vICMS leads to the second form, and with all eight at zero the first is
  // used there as well.
  if (versao >= 2.00 || !icmsAntigo) {
    g.wCampo(T::tcStr, "L120", "UFCons", 2, 2, 1, c.UFcons, "Sigla da UF de consumo");
    AlertaSe(!SiglaUFValida(c.UFcons), "L120", "UFcons", "Sigla da UF de consumo");
    GerarCIDE(i);
    // The nozzle number tells whether there are meter readings; with 0 the group is skipped.
    if (c.encerrante.nBico > 0) GerarEncerrante(i);
    g.wCampo(T::tcDe4, "LA17", "pBio", 1, 7, 0, c.pBio, "Percentual do índice de mistura do Biodiesel");
    if (c.origComb.Count() > 0) GerarOrigComb(i);
  } else {
    // In this form the consumption state is written by GerarICMSCons, inside its own group, and
    // not directly under comb.
    GerarCIDE(i);
    GerarICMSComb(i);
    GerarICMSInter(i);
    GerarICMSCons(i);
  }
  g.wGrupo("/comb");
}

// Shared by both forms of the fuel group, so it holds its own test: one positive amount writes all
// three fields, none writes no group.
void TNFeW::GerarCIDE(int i) {
  const TCIDE& cide = NFe.Det.Items(i).Prod.comb.CIDE;
  const rtl::Currency zero;
  if (!(cide.qBCProd > zero || cide.vAliqProd > zero || cide.vCIDE > zero)) return;
  Gerador.wGrupo("CIDE", "L105");
  Gerador.wCampo(T::tcDe4, "L106", "qBCProd", 1, 16, 1, cide.qBCProd, "BC da CIDE");
  Gerador.wCampo(T::tcDe4, "L107", "vAliqProd", 1, 15, 1, cide.vAliqProd, "Valor da alíquota da CIDE");
  Gerador.wCampo(T::tcDe2, "L108", "vCIDE", 1, 15, 1, cide.vCIDE, "Valor da CIDE");
  Gerador.wGrupo("/CIDE");
}

// Relies on GerarComb having checked the nozzle number. The pump number is the only optional
// field; the tank and both readings, in three decimals, have occurrence 1.
void TNFeW::GerarEncerrante(int i) {
  const Tencerrante& e = NFe.Det.Items(i).Prod.comb.encerrante;
  Gerador.wGrupo("encerrante", "LA11");
  Gerador.wCampo(T::tcInt, "LA12", "nBico", 1, 3, 1, e.nBico, "Número de identificação do bico");
  Gerador.wCampo(T::tcInt, "LA13", "nBomba", 1, 3, 0, e.nBomba, "Número de identificação da bomba");
  Gerador.wCampo(T::tcInt, "LA14", "nTanque", 1, 3, 1, e.nTanque, "Número de identificação do tanque");
  Gerador.wCampo(T::tcDe3, "LA15", "vEncIni", 1, 15, 1, e.vEncIni, "Valor do Encerrante no início do abastecimento");
  Gerador.wCampo(T::tcDe3, "LA16", "vEncFin", 1, 15, 1, e.vEncFin, "Valor do Encerrante no final do abastecimento");
  Gerador.wGrupo("/encerrante");
}

// One origComb group per origin of the fuel. The percentages are written as given; nothing here
// adds them up.
void TNFeW::GerarOrigComb(int i) {
  const TorigCombCollection& origens = NFe.Det.Items(i).Prod.comb.origComb;
  for (int o = 0; o < origens.Count(); ++o) {
    const TorigCombCollectionItem& origem = origens.Items(o);
    Gerador.wGrupo("origComb", "LA18");
    Gerador.wCampo(T::tcStr, "LA19", "indImport", 1, 1, 1, IndImportToStr(origem.indImport), "Indicador de importação");
    Gerador.wCampo(T::tcInt, "LA20", "cUFOrig", 2, 2, 1, origem.cUFOrig, "Código da UF de origem do produtor ou do importador");
    Gerador.wCampo(T::tcDe4, "LA21", "pOrig", 1, 7, 1, origem.pOrig, "Percentual originário para a UF");
    Gerador.wGrupo("/origComb");
  }
  AlertaMaximo(origens.Count(), 30, "LA18", "origComb", "Grupo indicador da origem do combustível");
}

// Has no test of its own. The old form is reached when any of the eight amounts is positive, and
// that may be one of the other two groups, so these four fields can go out as zeros.
void TNFeW::GerarICMSComb(int i) {
  const TICMSComb& icms = NFe.Det.Items(i).Prod.comb.ICMS;
  Gerador.wGrupo("ICMSComb", "L109");
  Gerador.wCampo(T::tcDe2, "L110", "vBCICMS", 1, 15, 1, icms.vBCICMS, "BC do ICMS");
  Gerador.wCampo(T::tcDe2, "L111", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
  Gerador.wCampo(T::tcDe2, "L112", "vBCICMSST", 1, 15, 1, icms.vBCICMSST, "BC do ICMS ST retido");
  Gerador.wCampo(T::tcDe2, "L113", "vICMSST", 1, 15, 1, icms.vICMSST, "Valor do ICMS ST retido");
  Gerador.wGrupo("/ICMSComb");
}

void TNFeW::GerarICMSInter(int i) {
  const TICMSInter& inter = NFe.Det.Items(i).Prod.comb.ICMSInter;
  const rtl::Currency zero;
  // Unlike ICMSComb this group is optional and needs at least one positive amount for the
  // destination state.
  if (!(inter.vBCICMSSTDest > zero || inter.vICMSSTDest > zero)) return;
  Gerador.wGrupo("ICMSInter", "L114");
  Gerador.wCampo(T::tcDe2, "L115", "vBCICMSSTDest", 1, 15, 1, inter.vBCICMSSTDest, "BC do ICMS ST da UF destino");
  Gerador.wCampo(T::tcDe2, "L116", "vICMSSTDest", 1, 15, 1, inter.vICMSSTDest, "Valor do ICMS ST da UF destino");
  Gerador.wGrupo("/ICMSInter");
}

void TNFeW::GerarICMSCons(int i) {
  const TICMSCons& cons = NFe.Det.Items(i).Prod.comb.ICMSCons;
  const rtl::Currency zero;
  // A consumption state is enough by itself to open this group, even with both amounts at zero. It
  // is also checked in every case once the group is open.
  if (!(cons.vBCICMSSTCons > zero || cons.vICMSSTCons > zero || !Vazio(cons.UFcons))) return;
  Gerador.wGrupo("ICMSCons", "L117");
  Gerador.wCampo(T::tcDe2, "L118", "vBCICMSSTCons", 1, 15, 1, cons.vBCICMSSTCons, "BC do ICMS ST da UF de consumo");
  Gerador.wCampo(T::tcDe2, "L119", "vICMSSTCons", 1, 15, 1, cons.vICMSSTCons, "Valor do ICMS ST da UF de consumo");
  Gerador.wCampo(T::tcStr, "L120", "UFCons", 2, 2, 1, cons.UFcons, "Sigla da UF de consumo");
  AlertaSe(!SiglaUFValida(cons.UFcons), "L120", "UFCons", "Sigla da UF de consumo");
  Gerador.wGrupo("/ICMSCons");
}

// Writes the taxes of an item in one of two forms, service or goods, followed by the contributions
// common to both. ICMS and II are never written for a service, nor ISSQN for goods.
void TNFeW::GerarImposto(int i) {
  const TImposto& imposto = NFe.Det.Items(i).Imposto;
  const double versao = VersaoDF();
  Gerador.wGrupo("imposto", "M01");
  Gerador.wCampo(T::tcDe2, "M02", "vTotTrib", 1, 15, 0, imposto.vTotTrib, "Valor aproximado total de tributos");
  // A service is recognised by its ISSQN situation or, in versions above 3.00, by the service list
  // code alone. The comparison is strict: 3.10 accepts the list code, 3.00 still needs the
  // situation.
  const bool servico = imposto.ISSQN.cSitTrib != TdfISSQNcSitTrib::ISSQNcSitTribVazio ||
                       (versao > 3.00 && !imposto.ISSQN.cListServ.empty());
  if (servico) {
    // A service may carry IPI from 3.00 on, and then it goes before ISSQN. For goods the sequence
    // is ICMS, IPI, II.
    if (versao >= 3.00) GerarIPI(i);
    GerarISSQN(i);
  } else {
    GerarICMS(i);
    GerarIPI(i);
    GerarII(i);
  }
  GerarPIS(i);
  GerarPISST(i);
  GerarCOFINS(i);
  GerarCOFINSST(i);
  // The share percentage marks whether the destination state group applies; other values in it do
  // not trigger it.
  if (imposto.ICMSUFDest.pICMSInterPart > rtl::Currency()) GerarICMSUFDest(i);
  Gerador.wGrupo("/imposto");
}

// Sits beside imposto in the item, not inside it. GerarDet calls it only for a positive
// percentage, so no test is repeated here, and the returned IPI is written even when it is zero.
void TNFeW::GerarImpostoDevol(int i) {
  const TDetCollectionItem& det = NFe.Det.Items(i);
  Gerador.wGrupo("impostoDevol", "U50");
  Gerador.wCampo(T::tcDe2, "U51", "pDevol", 1, 5, 1, det.pDevol, "Percentual de mercadoria devolvida");
  Gerador.wGrupo("IPI", "U60");
  Gerador.wCampo(T::tcDe2, "U61", "vIPIDevol", 1, 15, 1, det.vIPIDevol, "Valor do IPI devolvido");
  Gerador.wGrupo("/IPI");
  Gerador.wGrupo("/impostoDevol");
}

// Common to the issuer's and the tax authority's remarks, which differ only in tag and IDs. The
// field name goes into the opening tag as an attribute and so does not pass through wCampo; its
// length and presence are therefore checked here by hand.
void TNFeW::GerarObservacao(const char* grupo, const std::string& xCampo, const std::string& xTexto,
                            const char* IDGrupo, const char* IDCampo, const char* IDTexto) {
  const std::string campo = rtl::Trim(xCampo);
  Gerador.wGrupo(TagComAtributo(grupo, "xCampo", campo), IDGrupo);
  // Counts characters, not bytes: "Observação" has 10 characters but 12 bytes in UTF-8. An
  // overlong name is reported and still written in full.
  AlertaSe(rtl::Utf8Length(campo) > 20, IDCampo, "xCampo", "Identificação do Campo", "Tamanho maior que o máximo permitido");
  AlertaSe(campo.empty(), IDCampo, "xCampo", "Identificação do Campo", "Nenhum valor informado");
  Gerador.wCampo(T::tcStr, IDTexto, "xTexto", 1, 60, 1, xTexto, "Conteúdo do Campo");
  // The closing tag is built from the bare group name, since an attribute may appear only in the
  // opening one.
  Gerador.wGrupo(std::string("/") + grupo);
}

void TNFeW::GerarObsItem(int i) {
  const TDetCollectionItem& det = NFe.Det.Items(i);
  // The text decides whether a remark exists: a field name without text is dropped. Leaving early
  // when both are empty avoids an obsItem group with no content.
  if (det.obsCont.xTexto.empty() && det.obsFisco.xTexto.empty()) return;
  Gerador.wGrupo("obsItem", "VA01");
  if (!det.obsCont.xTexto.empty())
    GerarObservacao("obsCont", det.obsCont.xCampo, det.obsCont.xTexto, "VA02", "VA03", "VA04");
  if (!det.obsFisco.xTexto.empty())
    GerarObservacao("obsFisco", det.obsFisco.xCampo, det.obsFisco.xTexto, "VA05", "VA06", "VA07");
  Gerador.wGrupo("/obsItem");
}

}  // namespace nfe
