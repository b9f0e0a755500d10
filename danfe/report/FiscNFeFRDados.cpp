// The loaders of TFiscNFeFRClass: one row per record of the note, the event
// list or the voiding answer, each dataset recreated empty first.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "danfe/base/FiscNFeDANFCEClass.h"
#include "danfe/base/FiscNFeDANFEClass.h"
#include "danfe/base/Formatos.h"
#include "danfe/report/FiscNFeDANFEFR.h"
#include "danfe/report/FiscNFeFRClass.h"
#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/TabelasPagamento.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace danfe {

// Defined in FiscNFeFRClass.cpp and declared again here, not in the header; the type must be the
// same in both places.
extern const char* const kCamposEventos;
extern const char* const kCamposInutilizacao;

namespace {

using nfe::TdfTipoEmissao;

void S(db::TDataSet& ds, std::string_view campo, const std::string& valor) { ds.FieldByName(campo).SetAsString(valor); }
void F(db::TDataSet& ds, std::string_view campo, double valor) { ds.FieldByName(campo).SetAsFloat(valor); }
// Amounts are kept as Currency in the note and become double only here, on their way into a float
// field.
void F(db::TDataSet& ds, std::string_view campo, rtl::Currency valor) { F(ds, campo, valor.ToDouble()); }
void I(db::TDataSet& ds, std::string_view campo, long long valor) { ds.FieldByName(campo).SetAsInteger(valor); }
std::string T(db::TDataSet& ds, std::string_view campo) { return ds.FieldByName(campo).AsString(); }

// The result chooses both the cancellation stamp and the caption of the key area. 135 gives true,
// 100 gives false.
bool Cancelamento(int cStat) { return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155; }
bool Denegacao(int cStat) { return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303; }
// Any value other than taProducao is shown as homologation. That text has 30 characters, 32 bytes
// in UTF-8, which fits the S32 of Inutilizacao's TpAmb.
const char* Ambiente(nfe::TdfTipoAmbiente a) {
  return a == nfe::TdfTipoAmbiente::taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL";
}

// The workstation's long time form.
std::string Hora(rtl::TDateTime t) { return rtl::FormatDateTime("hh:nn:ss", t); }

void Redefinir(db::TClientDataSet& ds, const char* campos) {
  ds.Close();
  ds.FieldDefs().Clear();
  for (const std::string& c : rtl::Split(campos, ';')) {
    const std::size_t p = c.find(':');
    const char tipo = c[p + 1];
    const int tamanho = c.size() > p + 2 ? std::stoi(c.substr(p + 2)) : 0;
    db::TFieldType t = tipo == 'S' ? db::TFieldType::String
                       : tipo == 'I' ? db::TFieldType::Integer
                       : tipo == 'D' ? db::TFieldType::DateTime
                                     : db::TFieldType::Memo;
    ds.FieldDefs().Add(c.substr(0, p), t, t == db::TFieldType::String ? tamanho : 0);
  }
  ds.CreateDataSet();
}

}  // namespace

// Parametros must have a row being edited. On an empty field "SEM VALOR FISCAL" stands alone;
// adding "NFE CANCELADA" then gives "SEM VALOR FISCAL\r\nNFE CANCELADA".
void TFiscNFeFRClass::AcrescentarMensagem0(const std::string& Texto) {
  db::TDataSet& p = *DataSet("Parametros");
  std::string m = T(p, "Mensagem0");
  if (!m.empty()) m += "\r\n";
  m += Texto;
  // Blanks and line breaks are cut at both ends of the whole text, not just of the new line. A
  // text made only of them becomes empty.
  const std::size_t a = m.find_first_not_of(" \r\n"), b = m.find_last_not_of(" \r\n");
  S(p, "Mensagem0", a == std::string::npos ? std::string() : m.substr(a, b - a + 1));
}

// Fills the single Parametros row from the owner's settings and, when there is a note, from its
// status. It must also work with nfe_ null, because the voiding report calls it that way.
void TFiscNFeFRClass::CarregaParametros() {
  db::TClientDataSet& p = *DataSet("Parametros");
  // The owner may be an A4 DANFE, an NFC-e DANFE or neither, so both pointers can be null and each
  // use below tests its own.
  const auto* a4 = dynamic_cast<const TFiscNFeDANFEClass*>(&owner_);
  const auto* nfce = dynamic_cast<const TFiscNFeDANFCEClass*>(&owner_);
  Carregar(p);
  p.Append();
  for (const char* c : {"poscanhoto", "poscanhotolayout", "ResumoCanhoto", "Mensagem0", "Contingencia_ID"}) S(p, c, "");
  const std::string consulta = "Consulta de autenticidade no portal nacional da NF-e\rwww.nfe.fazenda.gov.br/portal ou no site da Sefaz autorizadora";
  S(p, "ConsultaAutenticidade", consulta);
  p.FieldByName("ExibeICMSDesoneradoComoDesconto").SetAsBoolean(owner_.ExibeICMSDesoneradoComoDesconto);
  if (a4) {
    S(p, "poscanhoto", std::to_string(static_cast<int>(a4->PosCanhoto)));
    S(p, "poscanhotolayout", std::to_string(static_cast<int>(a4->PosCanhotoLayout)));
  } else if (nfce) {
    S(p, "DescricaoViaEstabelec", nfce->ViaConsumidor ? "Via Consumidor" : "Via Estabelecimento");
  }
  // A note without an ID is treated like no note: no stamps, no protocol and no item count are
  // written.
  if (nfe_ && !nfe_->infNFe.ID.empty()) {
    const nfe::TNFe& n = *nfe_;
    const int cStat = n.ProcNFe.cStat;
    if (a4 && a4->ExibeResumoCanhoto)
      S(p, "ResumoCanhoto", a4->TextoResumoCanhoto.empty()
                                ? "Emissão: " + FormatarDataBR(n.Ide.dEmi) + "  Dest/Reme: " + n.Dest.xNome +
                                      "  Valor Total: " + FormatarValorBR(n.Total.ICMSTot.vNF)
                                : a4->TextoResumoCanhoto);
    // Every stamp that applies.
    const bool cancelada = owner_.Cancelada || Cancelamento(cStat);
    // These tests are independent, so stamps add up: a cancelled homologation note gets two lines,
    // in this order.
    if (n.Ide.tpAmb == nfe::TdfTipoAmbiente::taHomologacao) AcrescentarMensagem0("SEM VALOR FISCAL");
    if (cancelada) AcrescentarMensagem0("NFE CANCELADA");
    if (Denegacao(cStat)) AcrescentarMensagem0("NFe DENEGADA pelo Fisco");
    // The owner's protocol counts as well as the note's; the stamp appears only when both are
    // empty.
    if (owner_.Protocolo.empty() && n.ProcNFe.nProt.empty()) AcrescentarMensagem0("Sem Autorização de Uso da SEFAZ");
    if (n.Ide.tpImp == nfe::TdfTipoImpressao::tiSimplificado) AcrescentarMensagem0("EMISSÃO NORMAL");
    // Number, blank, then date and time. With a zero date the text ends after the blank.
    const auto protocoloNormal = [&] {
      return n.ProcNFe.nProt + " " + (n.ProcNFe.dhRecbto.IsZero() ? std::string() : FormatarDataHoraBR(n.ProcNFe.dhRecbto));
    };
    // The emission type decides what the key area shows: an authorization protocol, a second key
    // for contingency on paper, or a registration number.
    switch (n.Ide.tpEmis) {
      case TdfTipoEmissao::teNormal:
      case TdfTipoEmissao::teSCAN:
      case TdfTipoEmissao::teSVCAN:
      case TdfTipoEmissao::teSVCRS:
      case TdfTipoEmissao::teSVCSP:
        S(p, "ChaveAcesso_Descricao", "CHAVE DE ACESSO");
        S(p, "Contingencia_ID", "");
        // A cancelled note (135 included) shows its cancellation in the key area too.
        S(p, "Contingencia_Descricao", cancelada        ? "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO"
                                       : Denegacao(cStat) ? "PROTOCOLO DE DENEGAÇÃO DE USO"
                                                          : "PROTOCOLO DE AUTORIZAÇÃO DE USO");
        // There are three sources in order of need: neither protocol gives a notice, the note's
        // own protocol is used when the owner has none, and otherwise the owner's text replaces
        // the note's.
        if (owner_.Protocolo.empty() && n.ProcNFe.nProt.empty()) {
          S(p, "Contingencia_Valor", "NFe sem Autorização de Uso da SEFAZ");
        } else if (owner_.Protocolo.empty()) {
          S(p, "Contingencia_Valor", protocoloNormal());
          S(p, "nProt", n.ProcNFe.nProt);
          p.FieldByName("dhRecbto").SetAsDateTime(n.ProcNFe.dhRecbto);
        } else {
          S(p, "Contingencia_Valor", owner_.Protocolo);
          // The owner's protocol is expected as number, hyphen, date. "123 - 10/05/2024 08:30:00"
          // gives nProt "123" and the rest as date. Without a hyphen the whole text is the number,
          // and data stays at its zero value.
          const std::size_t hifen = owner_.Protocolo.find('-');
          rtl::TDateTime data;
          if (hifen != std::string::npos) {
            S(p, "nProt", rtl::Trim(owner_.Protocolo.substr(0, hifen)));
            // A date that does not parse is reset to zero instead of raising, so the print goes on
            // with the number alone.
            if (!rtl::TryStrToDateTime(rtl::Trim(owner_.Protocolo.substr(hifen + 1)), data)) data = {};
          } else {
            S(p, "nProt", rtl::Trim(owner_.Protocolo));
          }
          p.FieldByName("dhRecbto").SetAsDateTime(data);
        }
        break;
      case TdfTipoEmissao::teContingencia:
      case TdfTipoEmissao::teFSDA: {
        // The key is computed by the component, so these two types raise when the owner has no
        // component, even for a note given by the caller.
        const std::string chave = Componente().GerarChaveContingencia(n);
        S(p, "ChaveAcesso_Descricao", "CHAVE DE ACESSO");
        S(p, "Contingencia_ID", chave);
        S(p, "Contingencia_Descricao", "DADOS DA NF-E");
        S(p, "Contingencia_Valor", nfe::FormatarChaveAcessoEmBlocos(chave));
        // Clears the consultation text written at the top of this method, which applies to the
        // other types.
        S(p, "ConsultaAutenticidade", "");
        break;
      }
      case TdfTipoEmissao::teDPEC:
        // Once the note has a protocol, the ordinary caption and value are used. Before that the
        // owner's text is shown as the registration number, and without one the value stays unset.
        if (!n.ProcNFe.nProt.empty()) {
          S(p, "Contingencia_Descricao", "PROTOCOLO DE AUTORIZAÇÃO DE USO");
          S(p, "Contingencia_Valor", protocoloNormal());
        } else {
          S(p, "Contingencia_Descricao", "NÚMERO DE REGISTRO DPEC");
          if (!owner_.Protocolo.empty()) S(p, "Contingencia_Valor", owner_.Protocolo);
        }
        break;
      case TdfTipoEmissao::teOffLine:
        S(p, "Contingencia_Valor", protocoloNormal());
        S(p, "nProt", n.ProcNFe.nProt);
        p.FieldByName("dhRecbto").SetAsDateTime(n.ProcNFe.dhRecbto);
        break;
    }
    I(p, "QtdeItens", n.Det.Count());
  }
  // Separates the stamps from the watermark text that follows. It is written directly because
  // AcrescentarMensagem0 would trim the trailing break; with no stamps there is no break.
  if (!T(p, "Mensagem0").empty()) S(p, "Mensagem0", T(p, "Mensagem0") + "\n\r");
  if (const auto* fr = dynamic_cast<const TFiscNFeDANFEFR*>(&owner_)) S(p, "Mensagem0", T(p, "Mensagem0") + fr->MarcaDaguaMSG);
  S(p, "LogoExpandido", owner_.ExpandeLogoMarca ? "1" : "0");
  S(p, "Sistema", owner_.Sistema.empty() ? kSistemaPadrao : owner_.Sistema);
  // The separator is stored together with the user, so an empty user leaves no loose dash in the
  // layout.
  S(p, "Usuario", owner_.Usuario.empty() ? std::string() : " - " + owner_.Usuario);
  S(p, "Site", owner_.Site);
  S(p, "Email", owner_.Email);
  // Tells the layout how the discount column is headed; an owner that is not an A4 DANFE gets
  // "VALOR".
  S(p, "Desconto", a4 && a4->ImprimeDescPorPercentual ? "%" : "VALOR");
  S(p, "TotalLiquido", owner_.ImprimeTotalLiquido ? "LÍQUIDO" : "TOTAL");
  I(p, "LinhasPorPagina", 0);
  S(p, "ExpandirDadosAdicionaisAuto", a4 && a4->ExpandirDadosAdicionaisAuto ? "S" : "N");
  S(p, "sDisplayFormat", ",0.%.*d");
  const TCasasDecimais& casas = owner_.CasasDecimais;
  I(p, "iFormato", static_cast<int>(casas.Formato));
  S(p, "Mask_qCom", casas.MaskqCom);
  S(p, "Mask_vUnCom", casas.MaskvUnCom);
  I(p, "Casas_qCom", casas.qCom());
  I(p, "Casas_vUnCom", casas.vUnCom());
  if (nfce) {
    S(p, "ImprimeEm1Linha", nfce->ImprimeEmUmaLinha() ? "S" : "N");
    S(p, "ImprimeEmDuasLinhas", nfce->ImprimeEmDuasLinhas() ? "S" : "N");
    S(p, "QrCodeLateral", nfce->ImprimeQRCodeLateral ? "S" : "N");
    I(p, "ImprimeDescAcrescItem", nfce->ImprimeDescAcrescItem ? 1 : 0);
  }
  // For the A4 DANFE this field carries the number of an enum value, while the NFC-e branch above
  // writes only 0 or 1.
  if (a4) I(p, "ImprimeDescAcrescItem", static_cast<int>(a4->ImprimeDescAcrescItem));
  // A logo file that is not there leaves the logo out.
  if (!owner_.Logo.empty() && std::filesystem::is_regular_file(owner_.Logo)) {
    std::ifstream in(owner_.Logo, std::ios::binary);
    // A file that exists but cannot be opened raises, unlike a missing one.
    if (!in) throw EFiscNFeDANFEFR("Não foi possível ler o logotipo " + owner_.Logo);
    const rtl::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Imagem is filled only after the file has been read. AntesDeImprimirObjeto takes a non-empty
    // Imagem as the sign that there is a logo, so it must not be set earlier.
    S(p, "Imagem", owner_.Logo);
    p.FieldByName("LogoCarregado").SetAsBlob(bytes);
  }
  p.Post();
}

void TFiscNFeFRClass::CarregaIdentificacao() {
  db::TClientDataSet& d = *DataSet("Identificacao");
  const nfe::TNFe& n = *nfe_;
  const nfe::TIde& ide = n.Ide;
  Carregar(d);
  d.Append();
  S(d, "Id", SomenteDigitos(n.infNFe.ID));
  F(d, "Versao", n.infNFe.Versao());
  S(d, "Chave", nfe::FormatarChaveAcessoEmBlocos(n.infNFe.ID));
  S(d, "cUF", std::to_string(ide.cUF));
  S(d, "cNF", std::to_string(ide.cNF));
  S(d, "NatOp", ide.natOp);
  S(d, "IndPag", nfe::IndicadorPagamentoToStr(ide.indPag));
  S(d, "Mod_", std::to_string(ide.modelo));
  S(d, "Serie", std::to_string(ide.serie));
  const auto* a4 = dynamic_cast<const TFiscNFeDANFEClass*>(&owner_);
  // Only an A4 owner with the option on gets the number with dots; every other case prints the
  // plain digits.
  S(d, "NNF", a4 && a4->FormatarNumeroDocumento ? nfe::FormatarNumeroNFComPontos(std::to_string(ide.nNF))
                                                : std::to_string(ide.nNF));
  // Model 65 shows the time of issue next to the date, which is why DEmi is wider than DSaiEnt.
  S(d, "DEmi", ide.modelo == 65 ? FormatarDataHoraBR(ide.dEmi) : FormatarDataBR(ide.dEmi));
  S(d, "DSaiEnt", ide.dSaiEnt.IsZero() ? std::string() : FormatarDataBR(ide.dSaiEnt));
  S(d, "TpNF", nfe::TipoNFeToStr(ide.tpNF));
  S(d, "CMunFG", std::to_string(ide.cMunFG));
  S(d, "TpImp", nfe::TipoImpressaoToStr(ide.tpImp));
  S(d, "TpEmis", nfe::TipoEmissaoToStr(ide.tpEmis));
  S(d, "CDV", std::to_string(ide.cDV));
  S(d, "TpAmb", nfe::TipoAmbienteToStr(ide.tpAmb));
  S(d, "FinNFe", nfe::FinalidadeNFeToStr(ide.finNFe));
  S(d, "ProcEmi", nfe::ProcessoEmissaoToStr(ide.procEmi));
  S(d, "VerProc", ide.verProc);
  // Version 2.00 carries the exit time in a field of its own; in other versions it is the time
  // part of dSaiEnt. A zero time prints blank, so an exit at exactly midnight does too.
  if (n.infNFe.Versao() != 2.00)
    S(d, "HoraSaida", ide.dSaiEnt.TimeOnly().IsZero() ? std::string() : Hora(ide.dSaiEnt));
  else
    S(d, "HoraSaida", ide.hSaiEnt.IsZero() ? std::string() : Hora(ide.hSaiEnt));
  if (ide.modelo == 65) {
    std::string msg;
    // The contingency notice disappears once the note has a protocol, even though its emission
    // type stays the same.
    if (ide.tpEmis != TdfTipoEmissao::teNormal && n.ProcNFe.nProt.empty())
      msg = "EMITIDA EM CONTINGÊNCIA\r\nPendente de autorização";
    if (ide.tpAmb == nfe::TdfTipoAmbiente::taHomologacao)
      msg += "\r\n\r\nEMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
    // The URL stored in the note wins. The component is asked only when it is missing, and then it
    // must be assigned.
    S(d, "URL", n.infNFeSupl.urlChave.empty() ? Componente().GetURLConsultaNFCe(ide.cUF, ide.tpAmb, n.infNFe.Versao())
                                              : n.infNFeSupl.urlChave);
    // The homologation notice starts with two line breaks to keep it apart from the contingency
    // notice. When it stands alone, this trim removes them.
    const std::size_t a = msg.find_first_not_of(" \r\n"), b = msg.find_last_not_of(" \r\n");
    S(d, "MensagemFiscal", a == std::string::npos ? std::string() : msg.substr(a, b - a + 1));
  } else {
    S(d, "MensagemFiscal", "");
    S(d, "URL", "");
    // The order number is written for models other than 65 only.
    S(d, "xPed", n.compra.xPed);
  }
  d.Post();
}

void TFiscNFeFRClass::CarregaEmitente() {
  db::TClientDataSet& d = *DataSet("Emitente");
  const nfe::TEmit& e = nfe_->Emit;
  const nfe::TenderEmit& a = e.enderEmit;
  Carregar(d);
  d.Append();
  S(d, "CNPJ", FormatarCNPJCPF(e.CNPJCPF));
  S(d, "XNome", owner_.ManterNomeImpresso(e.xNome, e.xFant));
  S(d, "XFant", e.xFant);
  S(d, "XLgr", a.xLgr);
  S(d, "Nro", a.nro);
  S(d, "XCpl", a.xCpl);
  S(d, "XBairro", a.xBairro);
  S(d, "CMun", std::to_string(a.cMun));
  // The accent-free name is stored, and the address line below reads it back from here.
  S(d, "XMun", MaiusculasSemAcento(a.xMun));
  S(d, "UF", a.UF);
  S(d, "CEP", FormatarCEPComHifen(a.CEP));
  S(d, "CPais", std::to_string(a.cPais));
  S(d, "XPais", a.xPais);
  S(d, "Fone", FormatarFoneComMascara(a.fone));
  S(d, "IE", e.IE);
  S(d, "IM", e.IM);
  S(d, "IEST", e.IEST);
  S(d, "CRT", nfe::CRTToStr(e.CRT));
  // Heading of the tax code column: issuers under Simples Nacional may use either code, so both
  // names are shown.
  S(d, "DESCR_CST", e.CRT == nfe::TdfCRT::crtSimplesNacional ? "CSOSN / CST" : "CST");
  // Built from the row's own fields, so it must come after they are written and formatted. Street
  // "Rua A", number "10", complement "Sala 2" and district "Centro" give "Rua A, 10, Sala 2 -
  // Centro - " followed by city, state, CEP and phone. An empty complement leaves out its comma.
  std::string endereco = rtl::Trim(T(d, "XLgr")) + ", " + rtl::Trim(T(d, "Nro"));
  if (!rtl::Trim(T(d, "XCpl")).empty()) endereco += ", " + rtl::Trim(T(d, "XCpl"));
  endereco += " - " + rtl::Trim(T(d, "XBairro")) + " - " + rtl::Trim(T(d, "XMun")) + " - " + rtl::Trim(T(d, "UF")) +
              " - CEP: " + rtl::Trim(T(d, "CEP")) + "\r Fone: " + rtl::Trim(T(d, "Fone"));
  // Site and e-mail come from the owner, not from the note, and each gets a line only when it is
  // not blank.
  if (!rtl::Trim(owner_.Site).empty()) endereco += "\r" + rtl::Trim(owner_.Site);
  if (!rtl::Trim(owner_.Email).empty()) endereco += "\r" + rtl::Trim(owner_.Email);
  S(d, "DADOS_ENDERECO", endereco);
  d.Post();
}

void TFiscNFeFRClass::CarregaDestinatario() {
  db::TClientDataSet& d = *DataSet("Destinatario");
  const nfe::TDest& dest = nfe_->Dest;
  const nfe::TenderDest& a = dest.EnderDest;
  Carregar(d);
  d.Append();
  // A foreign document takes precedence and is written without the CNPJ/CPF mask.
  S(d, "CNPJCPF", !dest.idEstrangeiro.empty() ? dest.idEstrangeiro : FormatarCNPJCPF(dest.CNPJCPF));
  S(d, "IE", dest.IE);
  S(d, "XNome", dest.xNome);
  S(d, "XLgr", a.xLgr);
  S(d, "Nro", a.nro);
  S(d, "XCpl", a.xCpl);
  S(d, "XBairro", a.xBairro);
  S(d, "CMun", std::to_string(a.cMun));
  S(d, "XMun", MaiusculasSemAcento(a.xMun));
  S(d, "UF", a.UF);
  S(d, "CEP", FormatarCEPComHifen(a.CEP));
  S(d, "CPais", std::to_string(a.cPais));
  S(d, "XPais", a.xPais);
  S(d, "Fone", FormatarFoneComMascara(a.fone));
  std::string consumidor;
  // Reads the model from the Identificacao row, which CarregaIdentificacao must have filled for
  // this same note. For other models Consumidor stays empty.
  if (T(*DataSet("Identificacao"), "Mod_") == "65") {
    const auto t = [&](const char* c) { return rtl::Trim(T(d, c)); };
    // A foreign document comes first, then the case of no document at all. Otherwise the length of
    // the unmasked document decides: 11 digits are announced as CPF, anything else as CNPJ.
    if (!dest.idEstrangeiro.empty()) consumidor = "ESTRANGEIRO: " + t("CNPJCPF") + " " + t("XNome");
    else if (t("CNPJCPF").empty()) consumidor = "CONSUMIDOR NÃO IDENTIFICADO";
    else
      consumidor = std::string(dest.CNPJCPF.size() == 11 ? "CONSUMIDOR CPF: " : "CONSUMIDOR CNPJ: ") + t("CNPJCPF") +
                   " " + t("XNome");
    // Street, complement and city lines are added independently. District and state appear only
    // together with the city.
    if (!t("XLgr").empty()) consumidor += "\r" + t("XLgr") + ", " + t("Nro");
    if (!t("XCpl").empty()) consumidor += "\r" + t("XCpl");
    if (!t("XMun").empty()) consumidor += "\r" + t("XBairro") + " - " + t("XMun") + "/" + t("UF");
  }
  S(d, "Consumidor", consumidor);
  d.Post();
}

namespace {
// A template because pickup and delivery places are read through the same member names whatever
// their types are.
template <class Local>
void CarregarLocal(db::TClientDataSet& d, const Local& l) {
  // A place without a street counts as absent: the dataset stays open and empty, which a layout
  // can test for.
  if (l.xLgr.empty()) return;
  d.Append();
  S(d, "CNPJ", FormatarCNPJCPF(l.CNPJCPF));
  S(d, "XLgr", l.xLgr);
  S(d, "Nro", l.nro);
  S(d, "XCpl", l.xCpl);
  S(d, "XBairro", l.xBairro);
  S(d, "UF", l.UF);
  S(d, "XPais", l.xPais);
  S(d, "XNome", l.xNome);
  S(d, "IE", l.IE);
  S(d, "CMun", std::to_string(l.cMun));
  S(d, "XMun", MaiusculasSemAcento(l.xMun));
  S(d, "CEP", FormatarCEPComHifen(l.CEP));
  S(d, "Fone", FormatarFoneComMascara(l.fone));
  d.Post();
}
}  // namespace

void TFiscNFeFRClass::CarregaLocalRetirada() {
  // Emptied outside CarregarLocal, so that a note without a pickup place does not show the one of
  // the previous note.
  Carregar(*DataSet("LocalRetirada"));
  CarregarLocal(*DataSet("LocalRetirada"), nfe_->Retirada);
}

void TFiscNFeFRClass::CarregaLocalEntrega() {
  Carregar(*DataSet("LocalEntrega"));
  CarregarLocal(*DataSet("LocalEntrega"), nfe_->Entrega);
}

void TFiscNFeFRClass::CarregaTransportador() {
  db::TClientDataSet& d = *DataSet("Transportador");
  const nfe::TTransporta& t = nfe_->Transp.Transporta;
  Carregar(d);
  d.Append();
  bool ok = false;
  // The wording of the freight mode depends on the version of the note, so the number is converted
  // to the enum first.
  const nfe::TdfVersaoDF versao = nfe::DblToVersaoDF(ok, nfe_->infNFe.Versao());
  S(d, "ModFrete", nfe::ModalidadeFreteToDescricao(nfe_->Transp.modFrete, versao));
  S(d, "CNPJCPF", FormatarCNPJCPF(t.CNPJCPF));
  S(d, "XNome", t.xNome);
  S(d, "IE", t.IE);
  S(d, "XEnder", t.xEnder);
  S(d, "UF", t.UF);
  S(d, "XMun", MaiusculasSemAcento(t.xMun));
  d.Post();
}

void TFiscNFeFRClass::CarregaVeiculo() {
  db::TClientDataSet& d = *DataSet("Veiculo");
  const nfe::TveicTransp& v = nfe_->Transp.veicTransp;
  Carregar(d);
  // One row is written even when the note has no vehicle, so the layout finds blank fields and not
  // an empty dataset. Transportador and ISSQN follow the same rule.
  d.Append();
  S(d, "PLACA", v.placa);
  S(d, "UF", v.UF);
  S(d, "RNTC", v.RNTC);
  d.Post();
}

void TFiscNFeFRClass::CarregaVolumes() {
  db::TClientDataSet& d = *DataSet("Volumes");
  Carregar(d);
  // One row per volume; a note without volumes leaves the dataset empty.
  for (int i = 0; i < nfe_->Transp.Vol.Count(); ++i) {
    const nfe::TVolCollectionItem& v = nfe_->Transp.Vol.Items(i);
    d.Append();
    F(d, "QVol", static_cast<double>(v.qVol));
    S(d, "Esp", v.esp);
    S(d, "Marca", v.marca);
    S(d, "NVol", v.nVol);
    F(d, "PesoL", v.pesoL);
    F(d, "PesoB", v.pesoB);
    d.Post();
  }
}

void TFiscNFeFRClass::CarregaDadosProdutos() {
  db::TClientDataSet& p = *DataSet("Parametros");
  // Covers a call made outside CarregaDadosNFe; in the normal order Parametros is already loaded.
  if (!p.Active()) CarregaParametros();
  p.First();
  db::TClientDataSet& d = *DataSet("DadosProdutos");
  Carregar(d);
  const auto* a4 = dynamic_cast<const TFiscNFeDANFEClass*>(&owner_);
  const auto* nfce = dynamic_cast<const TFiscNFeDANFCEClass*>(&owner_);
  // The return comes after Carregar, so an NFC-e printed without items has an empty dataset, not
  // the items of the last note.
  if (nfce && !nfce->ImprimeItens) return;
  const nfe::TNFe& n = *nfe_;
  for (int i = 0; i < n.Det.Count(); ++i) {
    const nfe::TDetCollectionItem& det = n.Det.Items(i);
    const nfe::TProd& prod = det.Prod;
    const nfe::TICMS& icms = det.Imposto.ICMS;
    d.Append();
    S(d, "ChaveNFe", n.infNFe.ID);
    S(d, "CProd", owner_.ManterCodigo(prod.cEAN, prod.cProd));
    S(d, "cEAN", prod.cEAN);
    // A ";" in the product name is a line break: "Caneta;azul" prints on two lines.
    S(d, "XProd", rtl::ReplaceAll(prod.xProd, ";", "\r"));
    S(d, "VProd", owner_.ManterVprod(prod.vProd.ToDouble(), prod.vDesc.ToDouble()));
    S(d, "VTotTrib", owner_.ManterdvTotTrib(det.Imposto.vTotTrib.ToDouble()));
    S(d, "infAdProd", owner_.ManterinfAdProd(n, i));
    S(d, "DescricaoProduto", owner_.ManterXProd(n, i));
    S(d, "NCM", prod.NCM);
    S(d, "EXTIPI", prod.EXTIPI);
    S(d, "CFOP", prod.CFOP);
    S(d, "genero", "");
    S(d, "UCom", prod.uCom);
    S(d, "UTrib", prod.uTrib);
    S(d, "cEANTrib", prod.cEANTrib);
    F(d, "QCom", prod.qCom);
    F(d, "VUnCom", prod.vUnCom);
    F(d, "QTrib", prod.qTrib);
    F(d, "vUnTrib", prod.vUnTrib);
    S(d, "vFrete", FormatarValorBR(prod.vFrete));
    S(d, "vSeg", FormatarValorBR(prod.vSeg));
    S(d, "vOutro", FormatarValorBR(prod.vOutro));
    S(d, "ORIGEM", nfe::OrigemMercadoriaToStr(icms.orig));
    // The owner chooses between the two code tables, which is why the issuer's regime is passed
    // along with both codes.
    S(d, "CST", owner_.ManterCst(n.Emit.CRT, icms.CSOSN, icms.CST));
    S(d, "vBC", FormatarValorBR(icms.vBC));
    S(d, "pICMS", FormatarValorBR(icms.pICMS));
    S(d, "vICMS", FormatarValorBR(icms.vICMS));
    S(d, "vBcST", FormatarValorBR(icms.vBCST));
    S(d, "pMVAST", FormatarValorBR(icms.pMVAST));
    S(d, "pICMSST", FormatarValorBR(icms.pICMSST));
    S(d, "vICMSST", FormatarValorBR(icms.vICMSST));
    S(d, "vIPI", FormatarValorBR(det.Imposto.IPI.vIPI));
    S(d, "pIPI", FormatarValorBR(det.Imposto.IPI.pIPI));
    S(d, "vIPIDevol", FormatarValorBR(det.vIPIDevol));
    S(d, "vISSQN", FormatarValorBR(det.Imposto.ISSQN.vISSQN));
    S(d, "vBcISSQN", FormatarValorBR(det.Imposto.ISSQN.vBC));
    S(d, "ValorDescontos", FormatarValorBR(owner_.CalcularValorDescontoItem(n, i)));
    S(d, "ValorLiquido", FormatarValorBR(owner_.CalcularValorLiquidoItem(n, i)));
    // Other charges, freight and insurance together: 5.00 + 10.00 + 2.50 gives 17.50.
    S(d, "ValorAcrescimos", FormatarValorBR(prod.vOutro + prod.vFrete + prod.vSeg));
    S(d, "xPed", prod.xPed);
    // The buyer's order item, when it is a number.
    long long itemPedido = 0;
    // Text that is not a number, an empty one included, leaves the field unset instead of storing
    // 0.
    if (rtl::TryStrToInt(rtl::Trim(prod.nItemPed), itemPedido)) I(d, "nItemPed", itemPedido);
    // Shared by three cases: the commercial setting, equal units under the combined setting, and
    // owners that are not an A4 DANFE.
    const auto comercial = [&] {
      S(d, "Unidade", prod.uCom);
      S(d, "Quantidade", owner_.FormatarQuantidade(prod.qCom.ToDouble(), true));
      S(d, "ValorUnitario", owner_.FormatarValorUnitario(prod.vUnCom));
    };
    if (a4) {
      switch (a4->ImprimeValor) {
        case nfe::TImprimirUnidQtdeValor::iuComercial: comercial(); break;
        case nfe::TImprimirUnidQtdeValor::iuTributavel:
          S(d, "Unidade", prod.uTrib);
          S(d, "Quantidade", owner_.FormatarQuantidade(prod.qTrib.ToDouble(), true));
          S(d, "ValorUnitario", owner_.FormatarValorUnitario(prod.vUnTrib));
          break;
        case nfe::TImprimirUnidQtdeValor::iuComercialETributavel:
          // With the same unit twice, for example "UN" and "UN", one set of values is enough.
          // Different units, such as "CX" and "UN", are joined by the owner's methods into one
          // text per column.
          if (prod.uCom == prod.uTrib) {
            comercial();
          } else {
            S(d, "Unidade", owner_.ManterUnidades(prod.uCom, prod.uTrib));
            S(d, "Quantidade", owner_.ManterQuantidades(prod.qCom.ToDouble(), prod.qTrib.ToDouble()));
            S(d, "ValorUnitario", owner_.ManterValoresUnitarios(prod.vUnCom, prod.vUnTrib));
          }
          break;
      }
      // The A4 DANFE may turn the discount into another figure, using unit price and quantity; the
      // other owners print the amount of the note.
      S(d, "vDesc", FormatarValorBR(a4->ManterVDesc(prod.vDesc, prod.vUnCom, prod.qCom.ToDouble())));
    } else {
      comercial();
      S(d, "vDesc", FormatarValorBR(prod.vDesc));
    }
    d.Post();
  }
}

void TFiscNFeFRClass::CarregaCalculoImposto() {
  db::TClientDataSet& d = *DataSet("CalculoImposto");
  const nfe::TICMSTot& t = nfe_->Total.ICMSTot;
  const auto* a4 = dynamic_cast<const TFiscNFeDANFEClass*>(&owner_);
  const auto* nfce = dynamic_cast<const TFiscNFeDANFCEClass*>(&owner_);
  Carregar(d);
  d.Append();
  // Pairs each field with its total. ValorApagar repeats vNF on purpose under a second name; a new
  // total needs a line here and a field in kDataSets.
  const std::pair<const char*, rtl::Currency> totais[] = {
      {"VBC", t.vBC},     {"VICMS", t.vICMS}, {"VBCST", t.vBCST},   {"VST", t.vST},     {"VProd", t.vProd},
      {"VFrete", t.vFrete}, {"VSeg", t.vSeg}, {"VDesc", t.vDesc},   {"vICMSDeson", t.vICMSDeson},
      {"VII", t.vII},     {"VIPI", t.vIPI},   {"VPIS", t.vPIS},     {"VCOFINS", t.vCOFINS}, {"VOutro", t.vOutro},
      {"VNF", t.vNF},     {"VFCP", t.vFCP},   {"VFCPST", t.vFCPST}, {"VFCPSTRet", t.vFCPSTRet},
      {"VIPIDevol", t.vIPIDevol}, {"ValorApagar", t.vNF}};
  for (const auto& [campo, valor] : totais) F(d, campo, valor);
  // Under the other tribute settings the field stays unset, except for model 65. There
  // AntesDeImprimirObjeto hides the tax line when the value is not above zero.
  if (owner_.ImprimeTributos == TdfTributos::trbNormal || nfe_->Ide.modelo == 65) F(d, "VTotTrib", t.vTotTrib);
  if (a4) F(d, "VTribPerc", a4->ManterVTribPerc(t.vTotTrib.ToDouble(), t.vProd.ToDouble(), t.vNF.ToDouble()));
  if (!owner_.FonteTributos.empty()) S(d, "VTribFonte", "(Fonte: " + owner_.FonteTributos + ")");
  rtl::Currency troco = nfe_->pag.vTroco;
  // A note without change falls back to the amount set in the NFC-e DANFE. Testing the scaled
  // value compares exactly, without rounding. CarregaPagamento applies the same rule, and the two
  // must agree.
  if (troco.Scaled() == 0 && nfce) troco = nfce->vTroco;
  F(d, "vTroco", troco);
  // What the customer handed over: a note of 95.00 with 5.00 change gives 100.00.
  F(d, "vTotPago", t.vNF + troco);
  d.Post();
}

void TFiscNFeFRClass::CarregaISSQN() {
  db::TClientDataSet& d = *DataSet("ISSQN");
  const nfe::TISSQNtot& t = nfe_->Total.ISSQNtot;
  Carregar(d);
  d.Append();
  F(d, "vSERV", t.vServ);
  F(d, "vBC", t.vBC);
  F(d, "vISS", t.vISS);
  F(d, "vDescIncond", t.vDescIncond);
  F(d, "vISSRet", t.vISSRet);
  d.Post();
}

void TFiscNFeFRClass::CarregaDuplicatas() {
  db::TClientDataSet& d = *DataSet("Duplicatas");
  Carregar(d);
  const auto* a4 = dynamic_cast<const TFiscNFeDANFEClass*>(&owner_);
  // Only the A4 DANFE lists instalments; for other owners the dataset is left empty.
  if (!a4) return;
  // Up to version 3.10 a cash sale with the invoice frame on shows no instalments, because
  // CarregaFatura already prints "PAGAMENTO À VISTA". Later versions skip this test.
  if (a4->ExibeCampoFatura && nfe_->Ide.indPag == nfe::TdfIndicadorPagamento::ipVista && nfe_->infNFe.Versao() <= 3.10)
    return;
  for (int i = 0; i < nfe_->Cobr.Dup.Count(); ++i) {
    const nfe::TDupCollectionItem& dup = nfe_->Cobr.Dup.Items(i);
    d.Append();
    S(d, "ChaveNFe", nfe_->infNFe.ID);
    S(d, "NDup", dup.nDup);
    S(d, "DVenc", FormatarDataBR(dup.dVenc));
    F(d, "VDup", dup.vDup);
    d.Post();
  }
}

void TFiscNFeFRClass::CarregaFatura() {
  db::TClientDataSet& d = *DataSet("Fatura");
  Carregar(d);
  const auto* a4 = dynamic_cast<const TFiscNFeDANFEClass*>(&owner_);
  if (!a4 || !a4->ExibeCampoFatura) return;
  const nfe::TIde& ide = nfe_->Ide;
  const nfe::TFat& fat = nfe_->Cobr.Fat;
  // The small tolerance keeps a version stored as a hair under 4.00 on the right side.
  const bool layout4 = nfe_->infNFe.Versao() >= 4.00 - 1e-9;
  // Without an invoice number there is a row only up to version 3.10, and only if the payment
  // indicator is not ipOutras. A 3.10 cash sale gets its caption; a 4.00 note without a number
  // gets nothing.
  if (fat.nFat.empty() && (layout4 || ide.indPag == nfe::TdfIndicadorPagamento::ipOutras)) return;
  d.Append();
  I(d, "iForma", static_cast<int>(ide.indPag));
  if (layout4) S(d, "Pagamento", "DADOS DA FATURA");
  else if (ide.indPag == nfe::TdfIndicadorPagamento::ipVista) S(d, "Pagamento", "PAGAMENTO À VISTA");
  else if (ide.indPag == nfe::TdfIndicadorPagamento::ipPrazo) S(d, "Pagamento", "PAGAMENTO A PRAZO");
  else if (ide.indPag == nfe::TdfIndicadorPagamento::ipOutras) S(d, "Pagamento", "OUTROS");
  // Without a number the amounts stay unset, so the row carries just the payment form.
  if (!fat.nFat.empty()) {
    S(d, "nFat", fat.nFat);
    F(d, "vOrig", fat.vOrig);
    F(d, "vDesc", fat.vDesc);
    F(d, "vLiq", fat.vLiq);
  }
  d.Post();
}

void TFiscNFeFRClass::CarregaPagamento() {
  db::TClientDataSet& d = *DataSet("Pagamento");
  Carregar(d);
  const auto* fr = dynamic_cast<const TFiscNFeDANFEFR*>(&owner_);
  // Applies to TFiscNFeDANFEFR owners, which show the payment frame only under eipQuadro. Other
  // owners are not restricted.
  if (fr && fr->ExibeCampoDePagamento != nfe::TdfInformacoesDePagamento::eipQuadro) return;
  const auto* nfce = dynamic_cast<const TFiscNFeDANFCEClass*>(&owner_);
  for (int i = 0; i < nfe_->pag.Count(); ++i) {
    const nfe::TpagCollectionItem& pag = nfe_->pag.Items(i);
    d.Append();
    S(d, "tPag", nfce ? nfce->ManterDescricaoPagamentos(pag) : FormaPagamentoToDescricao(pag.tPag, pag.xPag));
    F(d, "vPag", pag.vPag);
    S(d, "CNPJ", FormatarCNPJ14(pag.CNPJ));
    S(d, "tBand", nfe::BandeiraCartaoToDescricao(pag.tBand));
    S(d, "cAut", pag.cAut);
    d.Post();
  }
  rtl::Currency troco = nfe_->pag.vTroco;
  if (troco.Scaled() == 0 && nfce) troco = nfce->vTroco;
  // Change is added as one more row after the payments, so it prints as the last line of the same
  // list. Zero adds none.
  if (troco.Scaled() > 0) {
    d.Append();
    S(d, "tPag", "Troco R$");
    F(d, "vPag", troco);
    d.Post();
  }
}

void TFiscNFeFRClass::CarregaInformacoesAdicionais() {
  db::TClientDataSet& d = *DataSet("InformacoesAdicionais");
  const nfe::TNFe& n = *nfe_;
  std::string texto;
  if (const auto* a4 = dynamic_cast<const TFiscNFeDANFEClass*>(&owner_)) {
    // Says why the note was issued through the contingency service. The <b> marks are stored in
    // the text for the layout to interpret.
    if (n.Ide.tpEmis == TdfTipoEmissao::teSVCAN || n.Ide.tpEmis == TdfTipoEmissao::teSVCRS)
      texto += std::string("<b>CONTINGÊNCIA ") + (n.Ide.tpEmis == TdfTipoEmissao::teSVCAN ? "SVC-AN" : "SVC-RS") +
               " Entrada em contingência em: " + FormatarDataHoraBR(n.Ide.dhCont) + " com justificativa: " +
               n.Ide.xJust + ".</b>\r\n";
    // The order of these calls is the order of the printed blocks, and the blocks are joined
    // without a separator of their own.
    texto += a4->ManterDocreferenciados(n) + a4->ManterPagamentos(n) + a4->ManterSuframa(n);
    texto += a4->ManterInfAdFisco(n) + a4->ManterObsFisco(n) + a4->ManterProcreferenciado(n) + a4->ManterInfContr(n) +
             a4->ManterInfCompl(n);
    texto += a4->ManterContingencia(n);
  } else {
    // Owners that are not an A4 DANFE get fewer blocks: no referenced documents, payments, Suframa
    // or contingency text.
    texto = owner_.ManterInfAdFisco(n) + owner_.ManterObsFisco(n) + owner_.ManterProcreferenciado(n) +
            owner_.ManterInfContr(n) + owner_.ManterInfCompl(n);
  }
  Carregar(d);
  d.Append();
  if (!rtl::Trim(texto).empty()) {
    // Pieces split at ";", a quoted piece keeping its ";" and doubled quotes.
    std::string obs, peca;
    std::size_t i = 0;
    // The <= allows one more turn after a final ";", so "a;" gives "a" and an empty line. "a;b"
    // gives "a\r\nb\r\n", and the index then passes the end.
    while (i <= texto.size()) {
      peca.clear();
      // A quote matters only as the first character of a piece; later ones are ordinary text. The
      // source "x;y""z";w gives the pieces x;y"z and w.
      if (i < texto.size() && texto[i] == '"') {
        ++i;
        while (i < texto.size()) {
          // A doubled quote stands for one and must be tested before the closing quote, or the
          // piece would end too early.
          if (texto[i] == '"' && i + 1 < texto.size() && texto[i + 1] == '"') { peca += '"'; i += 2; }
          else if (texto[i] == '"') { ++i; break; }
          else peca += texto[i++];
        }
        while (i < texto.size() && texto[i] != ';') peca += texto[i++];
      } else {
        while (i < texto.size() && texto[i] != ';') peca += texto[i++];
      }
      obs += peca + "\r\n";
      ++i;  // the ";"
    }
    S(d, "OBS", obs);
    // A flag, not a count: 1 whenever there is text, however many lines it has.
    I(d, "LinhasOBS", 1);
  } else {
    S(d, "OBS", "");
    I(d, "LinhasOBS", 0);
  }
  S(d, "MensagemSEFAZ", n.ProcNFe.xMsg);
  d.Post();
}

void TFiscNFeFRClass::CarregaDadosEventos() {
  db::TClientDataSet& d = *DataSet("Eventos");
  // Eventos has no fields until now, so it must be redefined and not just emptied. evento_ must
  // already be set.
  Redefinir(d, kCamposEventos);
  // The component's mark for a line break inside correction texts; it stays empty when there is no
  // component.
  const std::string quebra = owner_.FiscNFe() ? owner_.FiscNFe()->QuebradeLinha() : std::string();
  for (int i = 0; i < evento_->Evento.Count(); ++i) {
    const nfe::TInfEvento& inf = evento_->Evento.Items(i).InfEvento;
    const nfe::TRetInfEvento& ret = evento_->Evento.Items(i).RetInfEvento;
    const std::string chave = inf.chNFe;
    // Cuts part of the access key by its position counted from 1. A key shorter than the start
    // gives an empty text where substr alone would throw.
    const auto parte = [&](std::size_t inicio, std::size_t n) {
      return chave.size() >= inicio - 1 ? chave.substr(std::min(chave.size(), inicio - 1), n) : std::string();
    };
    d.Append();
    S(d, "DescricaoTipoEvento", nfe::TInfEvento::DescricaoTipoEvento(inf.tpEvento));
    S(d, "Modelo", parte(21, 2));
    S(d, "Serie", parte(23, 3));
    S(d, "Numero", parte(26, 9));
    // The key holds the year before the month. For one starting "352405", positions 5 and 6 are
    // "05" and 3 and 4 are "24", so the result is "05/24".
    S(d, "MesAno", parte(5, 2) + "/" + parte(3, 2));
    S(d, "Barras", chave);
    S(d, "ChaveAcesso", nfe::FormatarChaveAcessoEmBlocos(chave));
    I(d, "cOrgao", inf.cOrgao());
    S(d, "tpAmb", Ambiente(inf.tpAmb));
    d.FieldByName("dhEvento").SetAsDateTime(inf.dhEvento);
    S(d, "TipoEvento", inf.TipoEvento());
    S(d, "DescEvento", inf.DescEvento());
    I(d, "nSeqEvento", inf.nSeqEvento);
    S(d, "versaoEvento", inf.versaoEvento);
    I(d, "cStat", ret.cStat);
    S(d, "xMotivo", ret.xMotivo);
    S(d, "nProt", ret.nProt);
    d.FieldByName("dhRegEvento").SetAsDateTime(ret.dhRegEvento);
    // A correction letter has conditions of use and a correction but no justification; the other
    // events fill xJust and leave those two fields unset.
    if (inf.tpEvento == nfe::TdfTpEvento::teCCe) {
      // Breaks the legal text into lines: "com: I" becomes "com:\r I", and each ";" starts a new
      // line.
      S(d, "xCondUso", rtl::ReplaceAll(rtl::ReplaceAll(inf.detEvento.xCondUso(), "com: I", "com:\r I"), ";", ";\r"));
      S(d, "xCorrecao", quebra.empty() ? inf.detEvento.xCorrecao : rtl::ReplaceAll(inf.detEvento.xCorrecao, quebra, "\r"));
    } else {
      S(d, "xJust", inf.detEvento.xJust);
    }
    d.Post();
  }
}

void TFiscNFeFRClass::CarregaDadosInutilizacao() {
  // Makes CarregaParametros skip its note section, so no stamps or protocol of an earlier note
  // reach the voiding report. inutilizacao_ must be set before this call.
  nfe_ = nullptr;
  CarregaParametros();
  db::TClientDataSet& d = *DataSet("Inutilizacao");
  Redefinir(d, kCamposInutilizacao);
  const nfe::TRetInutNFe& r = *inutilizacao_;
  d.Append();
  // An answer without an Id of its own is identified as its request was.
  S(d, "ID", SomenteDigitos(!rtl::Trim(r.Id).empty()
                                ? r.Id
                                : nfe::IdInutilizacao(r.cUF, r.ano, r.CNPJ, r.Modelo, r.Serie, r.nNFIni, r.nNFFin)));
  S(d, "CNPJ", FormatarCNPJ14(r.CNPJ));
  S(d, "nProt", r.nProt);
  I(d, "Modelo", r.Modelo);
  I(d, "Serie", r.Serie);
  I(d, "Ano", r.ano);
  I(d, "nNFIni", r.nNFIni);
  I(d, "nNFFin", r.nNFFin);
  S(d, "xJust", r.xJust);
  S(d, "versao", r.versao);
  S(d, "verAplic", r.verAplic);
  I(d, "cStat", r.cStat);
  S(d, "xMotivo", r.xMotivo);
  d.FieldByName("dhRecbto").SetAsDateTime(r.dhRecbto);
  // Despite its name the field receives the state's letters, converted from the numeric code.
  S(d, "cUF", nfe::CodigoUFToSigla(r.cUF));
  S(d, "TpAmb", Ambiente(r.tpAmb));
  d.Post();
}

// Before each band and element: logo and QR code of the NFC-e, notices that show only when they apply.
void TFiscNFeFRClass::AntesDeImprimirObjeto(report::TReportObject& objeto) {
  // Without a note, as in a voiding or an event printed alone, objects keep the visibility the
  // layout gave them.
  if (!nfe_) return;
  const nfe::TNFe& n = *nfe_;
  const std::string& nome = objeto.Name;
  if (nome.empty()) return;
  // Reads the Imagem field that CarregaParametros fills once the logo has been loaded.
  const bool temLogo = !T(*DataSet("Parametros"), "Imagem").empty();
  // For model 55 only the simplified DANFE reacts, hiding its header band and picture when there
  // is no logo. The return keeps the NFC-e rules below away from it.
  if (n.Ide.modelo == 55) {
    if (n.Ide.tpImp == nfe::TdfTipoImpressao::tiSimplificado && (nome == "PageHeader1" || nome == "ImgLogo"))
      objeto.Visible = temLogo;
    return;
  }
  if (n.Ide.modelo != 65) return;
  if (nome == "ReportTitle1" || nome == "ImgLogo") objeto.Visible = temLogo;
  // A prefix test, so "ImgQrCode" and "ImgQrCode1" both match.
  if (nome.rfind("ImgQrCode", 0) == 0) {
    if (auto* qr = dynamic_cast<report::TBarcodeElement*>(&objeto)) {
      // The QR text stored in the note is preferred. Otherwise the component computes it from the
      // key, the buyer's document, the date, the totals and the signature digest, and must then be
      // assigned.
      qr->Text = !rtl::Trim(n.infNFeSupl.qrCode).empty()
                     ? n.infNFeSupl.qrCode
                     : Componente().GetURLQRCode(n.Ide.cUF, n.Ide.tpAmb, SomenteDigitos(n.infNFe.ID),
                                                 !n.Dest.idEstrangeiro.empty() ? n.Dest.idEstrangeiro : n.Dest.CNPJCPF,
                                                 n.Ide.dEmi, n.Total.ICMSTot.vNF, n.Total.ICMSTot.vICMS,
                                                 n.Signature.DigestValue, n.infNFe.Versao());
    }
  }
  // This element follows the protocol text, which CarregaParametros leaves unset for some emission
  // types.
  if (nome == "Memo25") objeto.Visible = !T(*DataSet("Parametros"), "Contingencia_Valor").empty();
  if (nome == "ValorTributos") objeto.Visible = DataSet("CalculoImposto")->FieldByName("VTotTrib").AsFloat() > 0;
  // The contingency bands show for every emission type except the normal one, whether or not the
  // note has been authorized since.
  if (nome == "ChildContingenciaCabecalho" || nome == "ChildContingenciaIdentificacao")
    objeto.Visible = n.Ide.tpEmis != TdfTipoEmissao::teNormal;
}

}  // namespace danfe
