/*
 * Turns one TNFe tree into the XML of an NF-e or NFC-e through the field writer Gerador. GerarXml
 * first settles the formats that depend on the version and builds the access key, then opens the
 * outer groups and calls a method per group, in document order. Those methods pass each value with
 * its layout ID, length limits and occurrence, and faults become entries in Gerador.ListaDeAlertas
 * instead of stopping the run. The run also changes the note: Id, cNF, cDV, the signature's URI
 * and, in older layouts, the recipient's indIEDest are written back.
 */
#include "nfe/model/NFeW.h"

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

// Goes on NFe and again on nfeProc, so the NFe element still declares its namespace when it is
// taken out of its wrapper.
constexpr const char* kNamespace = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
constexpr const char* kInvalido = "Conteúdo inválido";
constexpr const char* kHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// Does no escaping and no length check: valor must already be valid XML content. An empty valor
// still gives an element.
std::string Elemento(const std::string& tag, const std::string& valor) {
  return "<" + tag + ">" + valor + "</" + tag + ">";
}

}  // namespace

// The word ISENTO must survive, because stripping to digits would leave it empty. Blanks around it
// are dropped, but the comparison is case-sensitive; other values lose their punctuation, so
// 12.345 becomes 12345.
std::string TNFeW::InscricaoEstadual(const std::string& IE) {
  return rtl::Trim(IE) == "ISENTO" ? std::string("ISENTO") : rtl::OnlyDigits(IE);
}

// Depends on FormatoValor4ou2, which GerarXml sets from the layout version, so it is only
// meaningful during a run. The length limit comes from TamanhoMaximo4ou2 so that it can follow the
// same choice.
void TNFeW::wCampo4ou2(std::string_view ID, std::string_view TAG, int ocorrencias, rtl::Currency valor, std::string_view Descricao) {
  Gerador.wCampo(FormatoValor4ou2, ID, TAG, 1, TamanhoMaximo4ou2(), ocorrencias, valor, Descricao);
}

// TNFe cannot be copied, so the writer refers to the caller's note: that note must outlive the
// writer, and what a run writes back is seen by the caller.
TNFeW::TNFeW(TNFe& AOwner) : NFe(AOwner) {
  Gerador.Opcoes.QuebraLinha = ";";
  Gerador.IgnorarTagNivel = "|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|";
}

// Gives the place to write for an address. Code 1058 is Brazil, and its values pass unchanged;
// another country code, 0 included, replaces all three with 9999999, EXTERIOR and EX, whatever the
// address holds.
TNFeW::TMunicipioUF TNFeW::AjustarMunicipioUF(int cMun, const std::string& xMun, const std::string& UF,
                                              int cPais) const {
  if (cPais != 1058) return {9999999, "EXTERIOR", "EX"};
  return {cMun, xMun, UF};
}

// Only words and records the alert; it does not compare a count with maximo, so call it when the
// limit is known to be exceeded.
void TNFeW::AlertarMaximo(int maximo, const char* ID, const char* TAG, const char* Descricao) {
  Gerador.wAlerta(ID, TAG, Descricao,
                  "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(maximo));
}

// The UTC offset is chosen from the state code in ide.cUF. The callers ask for 25 characters: 19
// for date, T and time, plus 6 for an offset such as -03:00.
std::string TNFeW::DataHoraDoLeiaute(rtl::TDateTime dataHora) const {
  // Date 0 is "not set": an empty text, which the field writer reports when
  // the element is mandatory, rather than a date of 1899.
  return dataHora.IsZero() ? std::string() : DataHoraComFuso(dataHora, NFe.Ide.cUF);
}

// Returns true when the run raised no alert. The XML is produced either way, so a false result
// still leaves text behind, with the reasons in ListaDeAlertas.
bool TNFeW::GerarXml() {
  Gerador.ListaDeAlertas.clear();
  const double versao = VersaoDF();
  // The thresholds are compared as doubles, so the version must be set as a double: 3.10 passed
  // through a float becomes about 3.0999999 and selects the older formats. Version 3.10 gives
  // tcDe4 and tcDe10, 2.00 gives tcDe2 and tcDe10, and 1.10 gives tcDe2 and tcDe4.
  Usar_tcDe4 = versao >= 3.10;
  FormatoValor4ou2 = versao >= 3.10 ? T::tcDe4 : T::tcDe2;
  FormatoValor10ou4 = versao >= 2.00 ? T::tcDe10 : T::tcDe4;
  // The text before the number, versao=", is 8 characters long, so 4 characters from position 8
  // give 4.00. This holds for versions below 10.
  Versao = NFe.infNFe.VersaoStr().substr(8, 4);

  // The key carries the document of whoever issues the note.
  const std::string documento = rtl::Trim(NFe.Avulsa.CNPJ).empty() ? NFe.Emit.CNPJCPF : NFe.Avulsa.CNPJ;
  // The zero put before the emission type keeps std::stoi from throwing on an empty text; it does
  // not change the number, as 01 still reads as 1.
  ChaveNFe = MontarChaveAcesso(NFe.Ide.cUF, NFe.Ide.serie, NFe.Ide.nNF,
                               std::stoi("0" + TipoEmissaoToStr(NFe.Ide.tpEmis)), NFe.Ide.cNF, NFe.Ide.modelo,
                               NFe.Ide.dEmi, documento, -1);
  NFe.infNFe.ID = "NFe" + ChaveNFe;
  // The key is the single source: check digit and numeric code are read back from it before
  // GerarIde runs, so that ide and the Id attribute cannot disagree.
  NFe.Ide.cDV = DigitoVerificadorDaChave(NFe.infNFe.ID);
  NFe.Ide.cNF = CodigoNumericoDaChave(NFe.infNFe.ID);

  // A run that raised midway leaves no groups open for the next.
  Gerador.TagNivel.clear();
  Gerador.Opcoes.NivelIdentacao = 0;
  // Has to be a named local that lasts until the return; an unnamed temporary would be destroyed
  // at the end of this statement, before the first group is written.
  const TGerador::TLote lote(Gerador, TGerador::TLote::TNovoDocumento{});
  // A protocol number is what makes the output an nfeProc holding NFe and protNFe. The same flag
  // governs opening and closing, which keeps the wrapper paired.
  const bool autorizada = !NFe.ProcNFe.nProt.empty();
  if (autorizada) Gerador.wGrupo("nfeProc " + NFe.infNFe.VersaoStr() + " " + kNamespace, "");
  Gerador.wGrupo(std::string("NFe ") + kNamespace, "A01");
  Gerador.wGrupo("infNFe " + NFe.infNFe.VersaoStr() + " Id=\"" + NFe.infNFe.ID + "\"", "A01");
  GerarInfNFe();
  Gerador.wGrupo("/infNFe");
  GerarInfNFeSupl();
  GerarSignature();
  Gerador.wGrupo("/NFe");
  if (autorizada) {
    GerarProtNFe();
    Gerador.wGrupo("/nfeProc");
  }
  return Gerador.ListaDeAlertas.empty();
}

// The sequence of calls is the sequence of the elements in infNFe, which the schema fixes, so a
// new group must be called at its place in the layout.
void TNFeW::GerarInfNFe() {
  const double versao = VersaoDF();
  GerarIde();
  GerarEmit();
  GerarAvulsa();
  // A model 65 note may have no recipient, so the group is skipped when there is no document, no
  // foreign identification and the state is not EX. Other models enter GerarDest even with empty
  // data, which lets the missing fields be reported.
  if (!NFe.Dest.CNPJCPF.empty() || !NFe.Dest.idEstrangeiro.empty() || NFe.Dest.EnderDest.UF == "EX" ||
      NFe.Ide.modelo != 65)
    GerarDest();
  GerarRetirada();
  GerarEntrega();
  GerarAutXML();
  GerarDet();
  GerarTotal();
  GerarTransp();
  GerarCobr();
  // From 4.00 payment is written for both models; from 3.00 up to that, only for models other than
  // 55. At 3.10 a model 65 note has it and a model 55 note does not.
  if (versao >= 4.00 || (versao >= 3.00 && NFe.Ide.modelo != 55)) GerarPag();
  if (versao >= 4.00) GerarInfIntermed();
  GerarInfAdic();
  GerarExporta();
  GerarCompra();
  GerarCana();
  if (versao >= 4.00) GerarInfRespTec();
}

// Runs after infNFe is closed, since this group is its sibling within NFe. An empty qrCode means
// the whole group is left out, urlChave included.
void TNFeW::GerarInfNFeSupl() {
  const auto& supl = NFe.infNFeSupl;
  if (supl.qrCode.empty()) return;
  // A text that could close a CDATA section is escaped instead, so that no
  // content can break the document.
  std::string qrCode = supl.qrCode;
  // A text containing ?p= is escaped as well. One such as a?x=1&y=2 has neither mark, so it is
  // wrapped and keeps its ampersand as it is.
  if (qrCode.find("?p=") == std::string::npos && qrCode.find("]]>") == std::string::npos)
    qrCode = "<![CDATA[" + qrCode + "]]>";
  else
    qrCode = CodificarTextoXML(qrCode);
  Gerador.wGrupo("infNFeSupl", "ZX01");
  // The content is already wrapped or escaped at this point, and encoding it again would corrupt
  // the escapes; the same goes for urlChave below.
  Gerador.wCampo(T::tcStr, "ZX02", "qrCode", 100, 600, 1, qrCode, "Texto com o QR-Code impresso no DANFE NFC-e", false);
  if (VersaoDF() >= 4.00)
    Gerador.wCampo(T::tcStr, "ZX03", "urlChave", 21, 85, 1, CodificarTextoXML(supl.urlChave),
                   "URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", false);
  Gerador.wGrupo("/infNFeSupl");
}

// Writes the Signature group according to the option and whether the note is signed. With
// taSomenteSeAssinada an unsigned note gets none; with taSomenteParaNaoAssinada it is the signed
// note that gets none.
void TNFeW::GerarSignature() {
  TSignature& assinatura = NFe.Signature;
  bool gerar = false;
  switch (Opcoes.GerarTagAssinatura) {
    case TdfTagAssinatura::taSempre: gerar = true; break;
    case TdfTagAssinatura::taNunca: gerar = false; break;
    case TdfTagAssinatura::taSomenteSeAssinada: gerar = assinatura.Assinada(); break;
    case TdfTagAssinatura::taSomenteParaNaoAssinada: gerar = !assinatura.Assinada(); break;
  }
  if (!gerar) return;
  // The reference must match the Id of infNFe after the #. That Id is NFe plus the key, so its
  // digits are taken and the prefix put back. The value stays in the note's Signature.
  assinatura.URI = "#NFe" + rtl::OnlyDigits(NFe.infNFe.ID);
  // The signature has a writer of its own, so it takes over the indentation setting before
  // generating; its finished text is then added in one piece.
  assinatura.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
  assinatura.GerarXML();
  Gerador.wTexto(assinatura.Gerador.ArquivoFormatoXML);
}

// Builds the protocol as one string instead of going through wCampo, so its values get no length
// checks and raise no field alerts. Free texts must therefore be escaped here one by one.
void TNFeW::GerarProtNFe() {
  const TProcNFe& p = NFe.ProcNFe;
  // From 3.10 the receipt time carries the UTC offset, and a zero date gives an empty dhRecbto
  // element.
  const std::string dhRecbto =
      VersaoDF() >= 3.10 ? DataHoraDoLeiaute(p.dhRecbto) : DateTimeTodh(p.dhRecbto);
  std::string xml = "<protNFe " + NFe.infNFe.VersaoStr() + "><infProt>";
  xml += Elemento("tpAmb", TipoAmbienteToStr(p.tpAmb));
  xml += Elemento("verAplic", CodificarTextoXML(p.verAplic));
  xml += Elemento("chNFe", CodificarTextoXML(p.chNFe));
  xml += Elemento("dhRecbto", dhRecbto);
  xml += Elemento("nProt", CodificarTextoXML(p.nProt));
  xml += Elemento("digVal", CodificarTextoXML(p.digVal));
  xml += Elemento("cStat", std::to_string(p.cStat));
  xml += Elemento("xMotivo", CodificarTextoXML(p.xMotivo));
  // The two message fields go together: either one is enough to write both, so a text without a
  // code comes out with cMsg 0.
  if (p.cMsg > 0 || !p.xMsg.empty()) {
    xml += Elemento("cMsg", std::to_string(p.cMsg));
    xml += Elemento("xMsg", CodificarTextoXML(p.xMsg));
  }
  xml += "</infProt></protNFe>";
  Gerador.wTexto(xml);
}

// ---- ide ----

void TNFeW::GerarIde() {
  const TIde& ide = NFe.Ide;
  const double versao = VersaoDF();
  TGerador& g = Gerador;
  g.wGrupo("ide", "B01");
  g.wCampo(T::tcInt, "B02", "cUF", 2, 2, 1, ide.cUF, "Código da UF do emitente do Documento Fiscal");
  AlertaSe(!CodigoUFValido(ide.cUF), "B02", "cUF", "Código da UF do emitente do Documento Fiscal");
  // Passed as text so that the leading zeros survive: code 1234 is written as 00001234, the same
  // eight digits that stand in the key.
  g.wCampo(T::tcStr, "B03", "cNF", 8, 8, 1, PreencherZerosEsquerda(CodigoNumericoDaChave(NFe.infNFe.ID), 8),
           "Código Numérico que compõe a Chave de Acesso");
  g.wCampo(T::tcStr, "B04", "natOp", 1, 60, 1, ide.natOp, "Descrição da Natureza da Operação");
  if (versao < 4.00)
    g.wCampo(T::tcStr, "B05", "indPag", 1, 1, 1, IndicadorPagamentoToStr(ide.indPag), "Indicador da forma de pagamento");
  g.wCampo(T::tcInt, "B06", "mod", 2, 2, 1, ide.modelo, "Código do Modelo do Documento Fiscal");
  g.wCampo(T::tcInt, "B07", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal");
  g.wCampo(T::tcInt, "B08", "nNF", 1, 9, 1, ide.nNF, "Número do Documento Fiscal");
  // Before 3.00 date and time are separate fields, and the departure time is written only along
  // with a departure date. From 3.00 they are one text with UTC offset: hSaiEnt is no longer read,
  // so the time must be part of dSaiEnt itself.
  if (versao < 3.00) {
    g.wCampo(T::tcDat, "B09", "dEmi", 10, 10, 1, ide.dEmi, "Data de emissão do Documento Fiscal");
    g.wCampo(T::tcDat, "B10", "dSaiEnt", 10, 10, 0, ide.dSaiEnt, "Data de Saída ou da Entrada da Mercadoria/Produto");
    if (ide.dSaiEnt.Value() > 0)
      g.wCampo(T::tcHor, "B10a", "hSaiEnt", 8, 8, 0, ide.hSaiEnt, "Hora de Saída ou da Entrada da Mercadoria/Produto");
  } else {
    g.wCampo(T::tcStr, "B09", "dhEmi", 25, 25, 1, DataHoraDoLeiaute(ide.dEmi), "Data e Hora de emissão do Documento Fiscal");
    if (ModeloNFe() && ide.dSaiEnt.Value() != 0)
      g.wCampo(T::tcStr, "B10", "dhSaiEnt", 25, 25, 0, DataHoraDoLeiaute(ide.dSaiEnt),
               "Data e Hora de Saída ou da Entrada da Mercadoria/Produto");
  }
  g.wCampo(T::tcStr, "B11", "tpNF", 1, 1, 1, TipoNFeToStr(ide.tpNF), "Tipo do Documento Fiscal");
  if (versao >= 3.00)
    g.wCampo(T::tcStr, "B11a", "idDest", 1, 1, 1, DestinoOperacaoToStr(ide.idDest), "Identificador de Local de destino da operação");
  g.wCampo(T::tcInt, "B12", "cMunFG", 7, 7, 1, ide.cMunFG, "Código do Município de Ocorrência do Fato Gerador");
  AlertaSe(!CodigoMunicipioValido(ide.cMunFG), "B12", "cMunFG", "Código do Município de Ocorrência do Fato Gerador");
  // The references change place between layouts: before tpImp in versions under 3.00, at the end
  // of ide from 3.00 on. The two conditions exclude each other, so the groups are written once.
  if (versao < 3.00) GerarIdeNFref();
  g.wCampo(T::tcStr, "B21", "tpImp", 1, 1, 1, TipoImpressaoToStr(ide.tpImp), "Formato de Impressão do DANFE");
  g.wCampo(T::tcStr, "B22", "tpEmis", 1, 1, 1, TipoEmissaoToStr(ide.tpEmis), "Forma de Emissão da NF-e");
  g.wCampo(T::tcInt, "B23", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador da Chave de Acesso da NF-e");
  g.wCampo(T::tcStr, "B24", "tpAmb", 1, 1, 1, TipoAmbienteToStr(ide.tpAmb), "Identificação do Ambiente");
  g.wCampo(T::tcStr, "B25", "finNFe", 1, 1, 1, FinalidadeNFeToStr(ide.finNFe), "Finalidade de emissão da NF-e");
  if (versao >= 3.00) {
    g.wCampo(T::tcStr, "B25a", "indFinal", 1, 1, 1, ConsumidorFinalToStr(ide.indFinal), "Indica operação com Consumidor final");
    g.wCampo(T::tcStr, "B25b", "indPres", 1, 1, 1, PresencaCompradorToStr(ide.indPres),
             "Indicador de presença do comprador no estabelecimento comercial no momento da operação");
  }
  // Occurrence 0 marks a field that may be missing, so a note without this indicator is not
  // reported; occurrence 1 marks a mandatory one.
  if (versao >= 4.00)
    g.wCampo(T::tcStr, "B25b", "indIntermed", 1, 1, 0, IndIntermedToStr(ide.indIntermed),
             "Indicador de intermediador/marketplace");
  g.wCampo(T::tcStr, "B26", "procEmi", 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi), "Processo de emissão da NF-e");
  g.wCampo(T::tcStr, "B27", "verProc", 1, 20, 1, ide.verProc, "Versão do Processo de emissão da NF-e");
  // Either contingency value brings in both fields as mandatory, so a start time without a
  // justification, or the reverse, is reported instead of being dropped. Before 3.00 the time has
  // 19 characters, without offset; later it has 25.
  if (ide.dhCont.Value() > 0 || !ide.xJust.empty()) {
    if (versao < 3.00)
      g.wCampo(T::tcStr, "B28", "dhCont", 19, 19, 1, ide.dhCont.IsZero() ? std::string() : DateTimeTodh(ide.dhCont),
               "Data e Hora da entrada em contingência");
    else
      g.wCampo(T::tcStr, "B28", "dhCont", 25, 25, 1, DataHoraDoLeiaute(ide.dhCont), "Data e Hora da entrada em contingência");
    g.wCampo(T::tcStr, "B29", "xJust", 1, 256, 1, ide.xJust, "Justificativa da entrada em contingência");
  }
  if (versao >= 3.00) GerarIdeNFref();
  g.wGrupo("/ide");
}

// Each item gets one NFref, and the values filled in decide what goes inside. The tests are
// independent, so an item must hold a single kind of reference: with two kinds filled, both would
// land in the same NFref.
void TNFeW::GerarIdeNFref() {
  const TNFrefCollection& refs = NFe.Ide.NFref;
  for (int i = 0; i < refs.Count(); ++i) {
    const TNFrefCollectionItem& ref = refs.Items(i);
    Gerador.wGrupo("NFref", "B12a");
    if (!ref.refNFe.empty() || !ref.refNFeSig.empty()) GerarRefNFe(ref);
    if (ref.RefNF.nNF > 0) GerarRefNF(ref.RefNF);
    if (ref.RefNFP.nNF > 0) GerarRefNFP(ref.RefNFP);
    if (!ref.refCTe.empty()) GerarRefCTe(ref);
    if (!ref.RefECF.nCOO.empty()) GerarRefECF(ref.RefECF);
    Gerador.wGrupo("/NFref");
  }
  AlertaMaximo(refs.Count(), 999, "B12a", "NFref", "Quantidade de Documento Fiscal");
}

// refNFe wins when both keys are filled. Both are asked for with 44 digits, but the key check
// applies to refNFe alone.
void TNFeW::GerarRefNFe(const TNFrefCollectionItem& ref) {
  const char* descricao = "Chave de acesso das NF-e referenciadas";
  if (!ref.refNFe.empty()) {
    Gerador.wCampo(T::tcEsp, "B13", "refNFe", 44, 44, 1, rtl::OnlyDigits(ref.refNFe), descricao);
    AlertaSe(!ConferirChaveAcesso(ref.refNFe), "B13", "refNFe", descricao);
  } else {
    Gerador.wCampo(T::tcEsp, "B13", "refNFeSig", 44, 44, 1, rtl::OnlyDigits(ref.refNFeSig), descricao);
  }
}

void TNFeW::GerarRefNF(const TRefNF& ref) {
  TGerador& g = Gerador;
  g.wGrupo("refNF", "B14");
  g.wCampo(T::tcInt, "B15", "cUF", 2, 2, 1, ref.cUF, "Código da UF do emitente do Documento Fiscal");
  AlertaSe(!CodigoUFValido(ref.cUF), "B15", "cUF", "Código da UF do emitente do Documento Fiscal");
  // AAMM is year and month in four digits. The alert that follows comes in addition to the field
  // and does not change what is written.
  g.wCampo(T::tcEsp, "B16", "AAMM", 4, 4, 1, ref.AAMM, "Ano e Mês");
  AlertaSe(!AnoMesValido(ref.AAMM), "B16", "AAMM", "Ano e Mês", "Periodo inválido");
  g.wCampoCNPJ("B17", ref.CNPJ, 1058, true);
  g.wCampo(T::tcInt, "B18", "mod", 2, 2, 1, ref.modelo, "Código do Modelo do Documento Fiscal");
  // Which models may be referenced depends on the layout version, hence the second argument.
  AlertaSe(!ModeloRefNFValido(ref.modelo, VersaoDF()), "B18", "mod", "Código do Modelo do Documento Fiscal",
           "Modelo de documento inválido");
  g.wCampo(T::tcInt, "B19", "serie", 1, 3, 1, ref.serie, "Série do Documento Fiscal");
  g.wCampo(T::tcInt, "B20", "nNF", 1, 9, 1, ref.nNF, "Número do Documento Fiscal");
  g.wGrupo("/refNF");
}

void TNFeW::GerarRefNFP(const TRefNFP& ref) {
  TGerador& g = Gerador;
  g.wGrupo("refNFP", "B20a");
  g.wCampo(T::tcInt, "B20b", "cUF", 2, 2, 1, ref.cUF, "Código da UF do emitente do Documento Fiscal");
  AlertaSe(!CodigoUFValido(ref.cUF), "B20b", "cUF", "Código da UF do emitente do Documento Fiscal");
  g.wCampo(T::tcEsp, "B20c", "AAMM", 4, 4, 1, ref.AAMM, "Ano e Mês");
  AlertaSe(!AnoMesValido(ref.AAMM), "B20c", "AAMM", "Ano e Mês", "Periodo inválido");
  g.wCampoCNPJCPF("B20d", "B20e", ref.CNPJCPF, true, true);
  // The registration goes out as it is held, without passing through InscricaoEstadual, so
  // punctuation has to be removed beforehand.
  g.wCampo(T::tcStr, "B20f", "IE", 1, 14, 1, ref.IE, "IE do emitente da NF de Produtor");
  g.wCampo(T::tcInt, "B20f", "mod", 2, 2, 1, ref.modelo, "Código do modelo do Documento Fiscal");
  g.wCampo(T::tcInt, "B20g", "serie", 1, 3, 1, ref.serie, "Série do Documento Fiscal");
  g.wCampo(T::tcInt, "B20h", "nNF", 1, 9, 1, ref.nNF, "Número do Documento Fiscal");
  g.wGrupo("/refNFP");
}

void TNFeW::GerarRefCTe(const TNFrefCollectionItem& ref) {
  const char* descricao = "Chave de acesso do CT-e referenciado";
  Gerador.wCampo(T::tcEsp, "B20i", "refCTe", 44, 44, 1, rtl::OnlyDigits(ref.refCTe), descricao);
  // The check gets the key as stored, while the element above holds its digits only.
  AlertaSe(!ConferirChaveAcesso(ref.refCTe), "B20i", "refCTe", descricao);
}

void TNFeW::GerarRefECF(const TRefECF& ref) {
  TGerador& g = Gerador;
  g.wGrupo("refECF", "B20j");
  g.wCampo(T::tcStr, "B20k", "mod", 2, 2, 1, ECFModRefToStr(ref.modelo), "Modelo do Documento Fiscal");
  g.wCampo(T::tcInt, "B20l", "nECF", 3, 3, 1, ref.nECF, "Número de ordem seqüencial do ECF");
  g.wCampo(T::tcInt, "B20m", "nCOO", 6, 6, 1, ref.nCOO, "Número do Contador de Ordem de Operação - COO");
  g.wGrupo("/refECF");
}

// ---- parties ----

void TNFeW::GerarEmit() {
  const TEmit& emit = NFe.Emit;
  TGerador& g = Gerador;
  g.wGrupo("emit", "C01");
  g.wCampoCNPJCPF("C02", "C02a", emit.CNPJCPF, true, true);
  g.wCampo(T::tcStr, "C03", "xNome", 2, 60, 1, emit.xNome, "Razão social ou Nome");
  g.wCampo(T::tcStr, "C04", "xFant", 1, 60, 0, emit.xFant, "Nome fantasia");
  GerarEmitEnderEmit();
  // Mandatory with a minimum length of 0: the element has to be there, but may be empty.
  g.wCampo(T::tcStr, "C17", "IE", 0, 14, 1, InscricaoEstadual(emit.IE), "Inscrição Estadual do Emitente");
  g.wCampo(T::tcStr, "C18", "IEST", 2, 14, 0, emit.IEST, "Inscricao Estadual do Substituto Tributário");
  g.wCampo(T::tcStr, "C19", "IM", 1, 15, 0, emit.IM, "Inscrição Municipal");
  // CNAE depends on IM: with no municipal registration it is left out without an alert, even when
  // filled.
  if (!emit.IM.empty()) g.wCampo(T::tcStr, "C20", "CNAE", 7, 7, 0, emit.CNAE, "CNAE fiscal");
  if (VersaoDF() >= 2.00) g.wCampo(T::tcStr, "C21", "CRT", 1, 1, 1, CRTToStr(emit.CRT), "Código de Regime Tributário");
  g.wGrupo("/emit");
}

// The issuer is treated as being in Brazil: 1058 is passed to the adjustment and written as cPais,
// whatever enderEmit.cPais holds, so the municipality and state are never replaced by EXTERIOR.
// xPais does come from the note.
void TNFeW::GerarEmitEnderEmit() {
  const TenderEmit& e = NFe.Emit.enderEmit;
  const TMunicipioUF m = AjustarMunicipioUF(e.cMun, e.xMun, e.UF, 1058);
  TGerador& g = Gerador;
  g.wGrupo("enderEmit", "C05");
  g.wCampo(T::tcStr, "C06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
  g.wCampo(T::tcStr, "C07", "nro", 1, 60, 1, e.nro, "Número");
  g.wCampo(T::tcStr, "C08", "xCpl", 1, 60, 0, e.xCpl, "Complemento");
  g.wCampo(T::tcStr, "C09", "xBairro", 2, 60, 1, e.xBairro, "Bairro");
  g.wCampo(T::tcInt, "C10", "cMun", 1, 7, 1, m.cMun, "Código do município");
  AlertaSe(!CodigoMunicipioValido(m.cMun), "C10", "cMun", "Código do município");
  g.wCampo(T::tcStr, "C11", "xMun", 2, 60, 1, m.xMun, "Nome do município");
  g.wCampo(T::tcStr, "C12", "UF", 2, 2, 1, m.UF, "Sigla da UF");
  AlertaSe(!SiglaUFValida(m.UF), "C12", "UF", "Sigla da UF");
  g.wCampo(T::tcInt, "C13", "CEP", 8, 8, 1, e.CEP, "Código do CEP");
  g.wCampo(T::tcInt, "C14", "cPais", 4, 4, 0, 1058, "Código do País");
  g.wCampo(T::tcStr, "C15", "xPais", 1, 60, 0, e.xPais, "Nome do País");
  g.wCampo(T::tcStr, "C16", "fone", 6, 14, 0, rtl::OnlyDigits(e.fone), "Telefone");
  g.wGrupo("/enderEmit");
}

// A CNPJ that is not blank is what makes the group exist. GerarXml uses the same test to choose
// the document in the key, so the two must change together.
void TNFeW::GerarAvulsa() {
  const TAvulsa& a = NFe.Avulsa;
  if (rtl::Trim(a.CNPJ).empty()) return;
  TGerador& g = Gerador;
  g.wGrupo("avulsa", "D01");
  g.wCampo(T::tcStr, "D02", "CNPJ", 14, 14, 1, a.CNPJ, "CNPJ do órgão emissor");
  g.wCampo(T::tcStr, "D03", "xOrgao", 1, 60, 1, a.xOrgao, "Órgão emitente");
  g.wCampo(T::tcStr, "D04", "matr", 1, 60, 1, a.matr, "Matrícula do agente do Fisco");
  g.wCampo(T::tcStr, "D05", "xAgente", 1, 60, 1, a.xAgente, "Nome do agente do Fisco");
  g.wCampo(T::tcStr, "D06", "fone", 6, 14, 0, rtl::OnlyDigits(a.fone), "Telefone");
  g.wCampo(T::tcStr, "D07", "UF", 2, 2, 1, a.UF, "Sigla da UF");
  AlertaSe(!SiglaUFValida(a.UF), "D07", "UF", "Sigla da UF");
  g.wCampo(T::tcStr, "D08", "nDAR", 1, 60, 0, a.nDAR, "Número do Documento de Arrecadação de Receita");
  g.wCampo(T::tcDat, "D09", "dEmi", 10, 10, 0, a.dEmi, "Data de emissão do DAR");
  g.wCampo(T::tcDe2, "D10", "vDAR", 1, 15, 0, a.vDAR, "Valor Total constante no DAR");
  g.wCampo(T::tcStr, "D11", "repEmi", 1, 60, 1, a.repEmi, "Repartição Fiscal emitente");
  g.wCampo(T::tcDat, "D12", "dPag", 10, 10, 0, a.dPag, "Data de pagamento do DAR");
  g.wGrupo("/avulsa");
}

// Takes the recipient by non-const reference because indIEDest may be overwritten below.
void TNFeW::GerarDest() {
  TDest& dest = NFe.Dest;
  const double versao = VersaoDF();
  const bool nfe = ModeloNFe();
  TGerador& g = Gerador;
  g.wGrupo("dest", "E01");
  const int cPais = dest.EnderDest.cPais;
  // Country 0 counts as not informed, not as foreign. A foreign buyer without a document still
  // gets idEstrangeiro, as it is mandatory with a minimum length of 0.
  if (versao >= 3.00 && (!dest.idEstrangeiro.empty() || (cPais != 0 && cPais != 1058)))
    g.wCampo(T::tcStr, "E03a", "idEstrangeiro", 0, 20, 1, dest.idEstrangeiro, "Identificação do destinatário no caso de comprador estrangeiro");
  else
    g.wCampoCNPJCPF("E02", "E03", dest.CNPJCPF, nfe, true);
  const bool homologacao = NFe.Ide.tpAmb == TdfTipoAmbiente::taHomologacao;
  // In the test environment the fixed phrase takes the place of the name in the XML; dest.xNome
  // itself is not changed.
  g.wCampo(T::tcStr, "E04", "xNome", 2, 60, nfe ? 1 : 0, homologacao ? std::string(kHomologacao) : dest.xNome,
           "Razão Social ou nome do destinatário");
  if (nfe || !rtl::Trim(dest.EnderDest.xLgr).empty()) GerarDestEnderDest();
  // Layouts before 3.10 have no such field, so the indicator is forced to contribuinte; otherwise
  // an inIsento left in the note would suppress the IE below.
  if (versao >= 3.10)
    g.wCampo(T::tcStr, "E16a", "indIEDest", 1, 1, 1, IndIEDestToStr(dest.indIEDest), "Indicador da IE do destinatário");
  else
    dest.indIEDest = TdfindIEDest::inContribuinte;
  // From 3.00 an empty IE is skipped, while older layouts always write the element. A value of
  // blanks only counts as filled: on model 55 it reduces to an empty IE element, on model 65
  // nothing is written.
  if (dest.indIEDest != TdfindIEDest::inIsento && (!dest.IE.empty() || versao < 3.00)) {
    const bool soBrancos = !dest.IE.empty() && rtl::Trim(dest.IE).empty();
    if (!(soBrancos && NFe.Ide.modelo == 65))
      g.wCampo(T::tcStr, "E17", "IE", 0, 14, 1, InscricaoEstadual(dest.IE), "Inscrição Estadual do destinatário");
  }
  g.wCampo(T::tcStr, "E18", "ISUF", 8, 9, 0, dest.ISUF, "Inscrição na SUFRAMA");
  g.wCampo(T::tcStr, "E18a", "IM", 1, 15, 0, dest.IM, "Inscrição Municipal do Tomador do Serviço");
  g.wCampo(T::tcStr, "E19", "email", 1, 60, 0, dest.email, "Email");
  g.wGrupo("/dest");
}

// Unlike the issuer's, this address follows its own country code. For a country other than 1058,
// cMun, xMun and UF are written and checked as 9999999, EXTERIOR and EX, not as held in the note.
void TNFeW::GerarDestEnderDest() {
  const TenderDest& e = NFe.Dest.EnderDest;
  const TMunicipioUF m = AjustarMunicipioUF(e.cMun, e.xMun, e.UF, e.cPais);
  TGerador& g = Gerador;
  g.wGrupo("enderDest", "E05");
  g.wCampo(T::tcStr, "E06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
  g.wCampo(T::tcStr, "E07", "nro", 1, 60, 1, e.nro, "Número");
  g.wCampo(T::tcStr, "E08", "xCpl", 1, 60, 0, e.xCpl, "Complemento");
  g.wCampo(T::tcStr, "E09", "xBairro", 1, 60, 1, e.xBairro, "Bairro");
  g.wCampo(T::tcInt, "E10", "cMun", 1, 7, 1, m.cMun, "Código do município");
  AlertaSe(!CodigoMunicipioValido(m.cMun), "E10", "cMun", "Código do município");
  g.wCampo(T::tcStr, "E11", "xMun", 2, 60, 1, m.xMun, "Nome do município");
  g.wCampo(T::tcStr, "E12", "UF", 2, 2, 1, m.UF, "Sigla da UF");
  AlertaSe(!SiglaUFValida(m.UF), "E12", "UF", "Sigla da UF");
  g.wCampo(T::tcInt, "E13", "CEP", 8, 8, 0, e.CEP, "Código do CEP");
  g.wCampo(T::tcInt, "E14", "cPais", 2, 4, 0, e.cPais, "Código do País");
  // Country 0 is not checked because the field is optional. The validator's result is compared
  // with 1, so each other result raises the alert.
  AlertaSe(e.cPais > 0 && CodigoPaisValido(e.cPais) != 1, "E14", "cPais", "Código do País");
  g.wCampo(T::tcStr, "E15", "xPais", 2, 60, 0, e.xPais, "Nome do País");
  g.wCampo(T::tcStr, "E16", "fone", 6, 14, 0, rtl::OnlyDigits(e.fone), "Telefone");
  g.wGrupo("/enderDest");
}

namespace {

// The shared layout of the pick-up and delivery places; only the IDs differ.
struct TIdsLocal {
  // The tables below fill these pointers by position and they all have one type, so a swapped or
  // missing entry still compiles and puts wrong IDs in the alerts.
  const char *grupo, *id, *cnpj, *cpf, *xNome, *xLgr, *nro, *xCpl, *xBairro, *cMun, *xMun, *UF, *CEP, *cPais,
      *xPais, *fone, *email, *IE;
};

// Works for any type with these member names, which lets two unrelated classes share it.
// Municipality and state come as arguments because a caller may need to replace them. Being a free
// function, it sends its alerts straight to the writer.
template <class TLocal>
void GerarLocal(TGerador& g, const TLocal& l, int cMun, const std::string& xMun, const std::string& UF,
                const TIdsLocal& ids) {
  g.wGrupo(ids.grupo, ids.id);
  g.wCampoCNPJCPF(ids.cnpj, ids.cpf, l.CNPJCPF, true, false);
  g.wCampo(T::tcStr, ids.xNome, "xNome", 2, 60, 0, l.xNome, "Razão Social ou Nome");
  g.wCampo(T::tcStr, ids.xLgr, "xLgr", 2, 60, 1, l.xLgr, "Logradouro");
  g.wCampo(T::tcStr, ids.nro, "nro", 1, 60, 1, l.nro, "Número");
  g.wCampo(T::tcStr, ids.xCpl, "xCpl", 1, 60, 0, l.xCpl, "Complemento");
  g.wCampo(T::tcStr, ids.xBairro, "xBairro", 1, 60, 1, l.xBairro, "Bairro");
  g.wCampo(T::tcInt, ids.cMun, "cMun", 1, 7, 1, cMun, "Código do município");
  if (!CodigoMunicipioValido(cMun)) g.wAlerta(ids.cMun, "cMun", "Código do município", kInvalido);
  g.wCampo(T::tcStr, ids.xMun, "xMun", 2, 60, 1, xMun, "Nome do município");
  g.wCampo(T::tcStr, ids.UF, "UF", 2, 2, 1, UF, "Sigla da UF");
  if (!SiglaUFValida(UF)) g.wAlerta(ids.UF, "UF", "Sigla da UF", kInvalido);
  g.wCampo(T::tcInt, ids.CEP, "CEP", 8, 8, 0, l.CEP, "Código do CEP");
  g.wCampo(T::tcInt, ids.cPais, "cPais", 2, 4, 0, l.cPais, "Código do País");
  if (l.cPais > 0 && CodigoPaisValido(l.cPais) != 1) g.wAlerta(ids.cPais, "cPais", "Código do País", kInvalido);
  g.wCampo(T::tcStr, ids.xPais, "xPais", 2, 60, 0, l.xPais, "Nome do País");
  g.wCampo(T::tcStr, ids.fone, "fone", 6, 14, 0, rtl::OnlyDigits(l.fone), "Telefone");
  g.wCampo(T::tcStr, ids.email, "email", 1, 60, 0, l.email, "Endereço de e-mail");
  // ISENTO is handled apart because reducing it to digits would empty it and drop the optional
  // field. Other registrations are optional and need at least 2 digits.
  if (rtl::Trim(l.IE) == "ISENTO")
    g.wCampo(T::tcStr, ids.IE, "IE", 0, 14, 1, "ISENTO", "Inscrição Estadual");
  else
    g.wCampo(T::tcStr, ids.IE, "IE", 2, 14, 0, rtl::OnlyDigits(l.IE), "Inscrição Estadual");
  g.wGrupo(std::string("/") + ids.grupo);
}

// Must follow the member order of TIdsLocal: group name, group ID, then the field IDs from cnpj to
// IE.
constexpr TIdsLocal kRetirada = {"retirada", "F01", "F02", "F02a", "F02b", "F03", "F04", "F05", "F06", "F07",
                                 "F08",      "F09", "F10", "F11",  "F12",  "F13", "F14", "F15"};
constexpr TIdsLocal kEntrega = {"entrega", "G01", "G02", "G02a", "G02b", "G03", "G04", "G05", "G06", "G07",
                                "G08",     "G09", "G10", "G11",  "G12",  "G13", "G14", "G15"};

}  // namespace

// A blank street means there is no pick-up place, and the group is left out even if other fields
// are filled.
void TNFeW::GerarRetirada() {
  const TRetirada& r = NFe.Retirada;
  if (rtl::Trim(r.xLgr).empty()) return;
  // The pick-up place is taken as being in the issuer's country.
  const TMunicipioUF m = AjustarMunicipioUF(r.cMun, r.xMun, r.UF, NFe.Emit.enderEmit.cPais);
  GerarLocal(Gerador, r, m.cMun, m.xMun, m.UF, kRetirada);
}

// Municipality and state go out as held, without the EXTERIOR replacement, so a delivery abroad
// must already carry the values to be written.
void TNFeW::GerarEntrega() {
  const TEntrega& e = NFe.Entrega;
  if (rtl::Trim(e.xLgr).empty()) return;
  GerarLocal(Gerador, e, e.cMun, e.xMun, e.UF, kEntrega);
}

// Every entry is written before the limit is looked at: 12 authorisations give 12 groups, and the
// maximum of 10 leads to an alert, not to a cut.
void TNFeW::GerarAutXML() {
  const TautXMLCollection& aut = NFe.autXML;
  for (int i = 0; i < aut.Count(); ++i) {
    Gerador.wGrupo("autXML", "G50");
    Gerador.wCampoCNPJCPF("G51", "G52", aut.Items(i).CNPJCPF, true, true);
    Gerador.wGrupo("/autXML");
  }
  AlertaMaximo(aut.Count(), 10, "G50", "autXML", "Autorização para obter XML");
}

}  // namespace nfe
