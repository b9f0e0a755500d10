/*
 * Writes the batch of NF-e events, envEvento, and supplies the fixed texts, file names and derived
 * fields that go with it. GerarXML opens the batch and calls GerarEvento for each item, which
 * builds the event's id, writes the common fields, lets GerarAutor choose the author's document
 * and GerarDetalhe write the part that depends on the type, and adds the signature when there is
 * one. Everything goes into the one Gerador in the order of the calls, so moving a call moves the
 * element in the XML. Doubtful values do not stop the writing: they become alerts, and the result
 * of GerarXML tells of them.
 */
#include "nfe/services/EventoNFe.h"

#include <cstdio>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

// Default text of TDetEvento::xCondUso and the replacement used by CondicaoDeUsoParaEnvio. It is
// sent word for word, so any change in wording, spacing or punctuation changes what the authority
// receives.
const char* const kCondicaoDeUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

namespace {

using T = TdfTipoCampo;
using enum TdfTpEvento;

// The layout's other spelling of the same condition, with its accents, "§" and "º".
constexpr const char* kCondicaoDeUsoCCeAcentuada =
    "A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de dezembro de 1970 e pode "
    "ser utilizada para regularização de erro ocorrido na emissão de documento fiscal, desde que o erro não esteja "
    "relacionado com: I - as variáveis que determinam o valor do imposto tais como: base de cálculo, alíquota, "
    "diferença de preço, quantidade, valor da operação ou da prestação; II - a correção de dados cadastrais que "
    "implique mudança do remetente ou do destinatário; III - a data de emissão ou de saída.";

// The condition of use goes out as one of the two texts the layout fixes:
// taking the accents out of the accented one ("§" and "º" included) would
// leave neither.
std::string CondicaoDeUsoParaEnvio(const std::string& texto, bool retirarAcentos) {
  // Only an exact match with the accented text is exchanged. With retirarAcentos false that text
  // goes out accented, and any other wording is returned as it came.
  return retirarAcentos && texto == kCondicaoDeUsoCCeAcentuada ? kCondicaoDeUsoCCe : texto;
}

// Fixed declaration written in the teAtorInteressadoNFe event, only when the authorization is
// taPermite.
constexpr const char* kCondicaoAtorInteressado =
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e";

// One row joins the two wordings of a type, because the text sent in the XML and the title shown
// to people differ in accents and capitals.
struct TTextosEvento {
  TdfTpEvento tipo;
  const char* descricao;  // written in descEvento, without accents
  const char* titulo;     // printed
};

// Looked up by type, and the first row that matches wins. A description does not identify a type:
// both tePedProrrog1 and tePedProrrog2 say "Pedido de Prorrogacao". A new event type needs a row
// here, or it goes out with an empty descEvento and the title "Não Definido".
constexpr TTextosEvento kTextos[] = {
    {teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
    {teCancelamento, "Cancelamento", "CANCELAMENTO DE NF-e"},
    {teCancSubst, "Cancelamento por substituicao", "Cancelamento por substituicao"},
    {teManifDestConfirmacao, "Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"},
    {teManifDestCiencia, "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"},
    {teManifDestDesconhecimento, "Desconhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO"},
    {teManifDestOperNaoRealizada, "Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"},
    {teEPECNFe, "EPEC", "EPEC"},
    {tePedProrrog1, "Pedido de Prorrogacao", "Pedido de Prorrogacao"},
    {tePedProrrog2, "Pedido de Prorrogacao", "Pedido de Prorrogacao"},
    {teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao", "Cancelamento de Pedido de Prorrogacao"},
    {teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao", "Cancelamento de Pedido de Prorrogacao"},
    {teComprEntregaNFe, "Comprovante de Entrega da NF-e", "Comprovante de Entrega da NF-e"},
    {teCancComprEntregaNFe, "Cancelamento Comprovante de Entrega da NF-e", "Cancelamento Comprovante de Entrega da NF-e"},
    {teAtorInteressadoNFe, "Ator interessado na NF-e", "Ator interessado na NF-e"},
    {teEncerramento, "Encerramento", "ENCERRAMENTO"},
    {teEPEC, "EPEC", "EPEC"},
    {teInclusaoCondutor, "Inclusao Condutor", "INCLUSAO CONDUTOR"},
    {teMultiModal, "Registro Multimodal", "REGISTRO MULTIMODAL"},
    {teRegistroPassagem, "Registro de Passagem", "REGISTRO DE PASSAGEM"},
    {teRegistroPassagemBRId, "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"},
    {teRegistroPassagemNFe, "Registro de Passagem NF-e", "REGISTRO DE PASSAGEM NF-e"},
    {teRegistroCTe, "CT-e Autorizado para NF-e", "CT-e Autorizado para NF-e"},
    {teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado", "Registro de Passagem para NF-e Cancelado"},
    {teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID", "Registro de Passagem para NF-e RFID"},
    {teCTeCancelado, "CT-e Cancelado", "CT-e Cancelado"},
    {teCTeAutorizado, "CT-e Autorizado", "CT-e Autorizado"},
    {teMDFeAutorizado, "MDF-e Autorizado", "MDF-e Autorizado"},
    {teMDFeAutorizado2, "MDF-e Autorizado", "MDF-e Autorizado"},
    {teMDFeCancelado, "MDF-e Cancelado", "MDF-e Cancelado"},
    {teMDFeCancelado2, "MDF-e Cancelado", "MDF-e Cancelado"},
    {teVistoriaSuframa, "Vistoria SUFRAMA", "Vistoria SUFRAMA"},
    {teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA",
     "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {teEventoFiscoPP1, "Evento Fisco", "Evento Fisco"},
    {teEventoFiscoPP2, "Evento Fisco", "Evento Fisco"},
    {teEventoFiscoCPP1, "Evento Fisco", "Evento Fisco"},
    {teEventoFiscoCPP2, "Evento Fisco", "Evento Fisco"},
    {teComprEntrega, "Comprovante de Entrega do CT-e", "Comprovante de Entrega do CT-e"},
};

// The pointer refers to the constant table and stays valid while the program runs. It is null for
// a type without a row, so callers must test it.
const TTextosEvento* Textos(TdfTpEvento tipo) {
  for (const TTextosEvento& t : kTextos)
    if (t.tipo == tipo) return &t;
  return nullptr;
}

// Events issued by the recipient of the note; GerarAutor needs to tell them from those of the
// issuer.
bool Manifestacao(TdfTpEvento tipo) {
  return tipo == teManifDestConfirmacao || tipo == teManifDestCiencia || tipo == teManifDestDesconhecimento ||
         tipo == teManifDestOperNaoRealizada;
}

}  // namespace

// Setting an empty text means asking for the standard condition, not for none.
void TDetEvento::xCondUso(const std::string& valor) { xCondUso_ = valor.empty() ? kCondicaoDeUsoCCe : valor; }

// A code set by hand wins. Otherwise the first two digits of the key give the state: "3519..."
// yields 35. A key that is empty or starts with letters yields 0. The result is also used to find
// the time offset of dhEvento.
int TInfEvento::cOrgao() const {
  if (cOrgao_ != 0) return cOrgao_;
  const std::string uf = chNFe.substr(0, 2);
  return uf.size() == 2 && rtl::IsAllDigits(uf) ? std::stoi(uf) : 0;
}

std::string TInfEvento::DescEvento() const {
  const TTextosEvento* t = Textos(tpEvento);
  return t ? t->descricao : "";
}

std::string TInfEvento::TipoEvento() const {
  // A type without a code becomes an empty text instead of an exception, so the batch is still
  // written; the id then comes out 6 characters short and raises the alert in GerarEvento.
  try {
    return TpEventoToStr(tpEvento);
  } catch (const std::exception&) {
    return {};
  }
}

std::string TInfEvento::DescricaoTipoEvento(TdfTpEvento TipoEvento) {
  const TTextosEvento* t = Textos(TipoEvento);
  return t ? t->titulo : "Não Definido";
}

// Writes idLote and the events in collection order. It also changes the items, since GerarEvento
// stores the id it builds in each of them.
bool TEventoNFe::GerarXML() {
  Gerador.ArquivoFormatoXML.clear();
  Gerador.wGrupo("envEvento xmlns=\"" + NameSpaceURI + "\" versao=\"" + Versao + "\"");
  Gerador.wCampo(T::tcInt64, "HP03", "idLote", 1, 15, 1, idLote, "Numero do Lote");
  for (int i = 0; i < Evento.Count(); ++i) GerarEvento(Evento.Items(i));
  Gerador.wGrupo("/envEvento");
  return Gerador.ListaDeAlertas.empty();
}

void TEventoNFe::GerarEvento(TInfEventoCollectionItem& item) {
  TInfEvento& e = item.InfEvento;
  TGerador& g = Gerador;
  const std::string chave = rtl::OnlyDigits(e.chNFe);
  // The model sits at characters 21 and 22, so 22 digits are enough to read it. It only matters
  // for the EPEC recipient, and a shorter key leaves it empty.
  const std::string modelo = chave.size() >= 22 ? chave.substr(20, 2) : "";
  char sequencia[16];
  // At least two digits: 1 becomes "01" and 12 stays "12". The 16 bytes are enough for any 32-bit
  // int with sign and terminator.
  std::snprintf(sequencia, sizeof sequencia, "%.2d", e.nSeqEvento);
  // "ID", 6 digits of type, 44 of key and 2 of sequence make 54 characters. Only the digits of the
  // key are used, so a key typed with separators still gives a proper id.
  e.id = "ID" + e.TipoEvento() + chave + sequencia;

  g.wGrupo("evento xmlns=\"" + NameSpaceURI + "\" versao=\"" + Versao + "\"");
  g.wGrupo("infEvento Id=\"" + e.id + "\"");
  // Catches a missing part: without the type code the id has 2 + 44 + 2 = 48 characters, and with
  // an incomplete key it is shorter by the digits that lack.
  if (e.id.size() < 54) g.wAlerta("HP07", "ID", "Identificador do evento", "ID de Evento inválido");
  g.wCampo(T::tcInt, "HP08", "cOrgao", 1, 2, 1, e.cOrgao(), "Código do órgão de recepção do Evento");
  g.wCampo(T::tcStr, "HP09", "tpAmb", 1, 1, 1, TipoAmbienteToStr(e.tpAmb), "Identificação do Ambiente");
  GerarAutor(e);
  g.wCampo(T::tcStr, "HP12", "chNFe", 44, 44, 1, e.chNFe, "Chave de Acesso da NF-e vinculada ao evento");
  // Complements the length rule of the field above, which cannot see a wrong digit within 44.
  if (!ConferirChaveAcesso(e.chNFe))
    g.wAlerta("HP12", "chNFe", "Chave de Acesso da NF-e vinculada ao evento", "Chave de NFe inválida");
  // The offset written with the time is that of the state of e.cOrgao(), which may come from the
  // key and not from a code set by the caller.
  g.wCampo(T::tcStr, "HP13", "dhEvento", 1, 50, 1, DataHoraComFuso(e.dhEvento, e.cOrgao()),
           "Data e Hora do Evento");
  g.wCampo(T::tcInt, "HP14", "tpEvento", 6, 6, 1, e.TipoEvento(), "Tipo do Evento");
  g.wCampo(T::tcInt, "HP15", "nSeqEvento", 1, 2, 1, e.nSeqEvento, "Seqüencial do evento");
  g.wCampo(T::tcStr, "HP16", "verEvento", 1, 4, 1, Versao, "Versão do Tipo do Evento");
  g.wGrupo("detEvento versao=\"" + Versao + "\"");
  g.wCampo(T::tcStr, "HP19", "descEvento", 4, 60, 1, e.DescEvento(), "Descrição do Evento");
  GerarDetalhe(e, modelo);
  g.wGrupo("/detEvento");
  g.wGrupo("/infEvento");
  // A filled URI marks an event that has signature data; without it the event is written unsigned.
  // The signature stands beside infEvento, inside evento, and is produced by a generator of its
  // own, so the indentation option is copied to it before its text is inserted.
  if (!item.signature.URI.empty()) {
    item.signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
    item.signature.GerarXML();
    g.wTexto(item.signature.Gerador.ArquivoFormatoXML);
  }
  g.wGrupo("/evento");
}

void TEventoNFe::GerarAutor(const TInfEvento& e) {
  std::string documento = rtl::OnlyDigits(e.CNPJ);
  // Without a document from the caller, the author is taken to be the issuer, whose number is part
  // of the access key.
  if (documento.empty()) documento = DocumentoEmitenteDaChave(e.chNFe);
  // An individual issuer's CPF travels in a 14-digit field on the series
  // 910 to 969; the recipient's manifestations keep the CNPJ.
  const int serie = SerieDaChave(e.chNFe);
  // Takes the last 11 of the 14 digits: in series 920, "00012345678909" becomes "12345678909" and
  // is then written as CPF by the test below. The length is checked first because a caller may
  // have given 11 digits already.
  if (documento.size() == 14 && serie >= 910 && serie <= 969 && !Manifestacao(e.tpEvento))
    documento = documento.substr(3, 11);
  if (documento.size() == 11) {
    Gerador.wCampo(T::tcStr, "HP11", "CPF", 11, 11, 1, documento, "CPF");
    if (!CPFValido(documento)) Gerador.wAlerta("HP11", "CPF", "CPF", "Conteúdo inválido");
  } else if (documento.size() == 14) {
    Gerador.wCampo(T::tcStr, "HP10", "CNPJ", 14, 14, 1, documento, "CNPJ(MF)");
    if (!CNPJValido(documento)) Gerador.wAlerta("HP10", "CNPJ", "CNPJ(MF)", "Conteúdo inválido");
  }
}

// Writes only what follows descEvento. Types that reach the default, such as
// teManifDestConfirmacao and teManifDestCiencia, have nothing more to say than their description.
void TEventoNFe::GerarDetalhe(const TInfEvento& e, const std::string& modelo) {
  const TDetEvento& d = e.detEvento;
  TGerador& g = Gerador;
  // The same three fields open several events, but with other field ids in each, so the ids come
  // as arguments. They serve the messages, not the tags. With tipoFixo the value 1 is written and
  // d.tpAutor is ignored.
  const auto autor = [&](const char* idOrgao, const char* idTipo, const char* idVerAplic, bool tipoFixo) {
    g.wCampo(T::tcInt, idOrgao, "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor, "Código do Órgão do Autor do Evento");
    if (tipoFixo)
      g.wCampo(T::tcInt, idTipo, "tpAutor", 1, 1, 1, 1, "Tipo do Autor");
    else
      g.wCampo(T::tcStr, idTipo, "tpAutor", 1, 1, 1, TipoAutorToStr(d.tpAutor), "Tipo do Autor");
    g.wCampo(T::tcStr, idVerAplic, "verAplic", 1, 20, 1, d.verAplic, "Versão do Aplicativo do Autor do Evento");
  };
  switch (e.tpEvento) {
    case teCCe:
      g.wCampo(T::tcStr, "HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao, "Correção a ser considerada");
      // The text is chosen before the generator sees it, because the generator's own removal of
      // accents would alter the accented version.
      g.wCampo(T::tcStr, "HP20a", "xCondUso", 1, 5000, 1, CondicaoDeUsoParaEnvio(d.xCondUso(), g.Opcoes.RetirarAcentos),
               "Condições de uso da Carta de Correção");
      break;
    case teCancelamento:
      g.wCampo(T::tcStr, "HP20", "nProt", 15, 15, 1, d.nProt, "Número do Protocolo de Status da NF-e");
      g.wCampo(T::tcStr, "HP21", "xJust", 15, 255, 1, d.xJust, "Justificativa do Cancelamento");
      break;
    // Of the recipient's manifestations this is the only one with a case here, as it must give a
    // reason.
    case teManifDestOperNaoRealizada:
      g.wCampo(T::tcStr, "HP21", "xJust", 15, 255, 1, d.xJust, "Justificativa");
      break;
    case teCancSubst:
      autor("HP20", "HP21", "HP22", true);
      g.wCampo(T::tcStr, "HP23", "nProt", 15, 15, 1, d.nProt, "Número do Protocolo de Status da NF-e");
      g.wCampo(T::tcStr, "HP30", "xJust", 15, 255, 1, d.xJust, "Justificativa do Cancelamento");
      // This second key is checked like chNFe in GerarEvento; its alert carries the id HP31, so
      // the two can be told apart.
      g.wCampo(T::tcStr, "HP31", "chNFeRef", 44, 44, 1, d.chNFeRef, "Chave do DFe");
      if (!ConferirChaveAcesso(d.chNFeRef))
        g.wAlerta("HP31", "chNFeRef", "Chave do DFe", "Chave de NFe Refenciada inválida");
      break;
    case teEPECNFe:
      autor("P20", "P21", "P22", false);
      // Uses the offset of cOrgaoAutor, the author's state, and not that of e.cOrgao() as dhEvento
      // does.
      g.wCampo(T::tcStr, "P23", "dhEmi", 1, 50, 1, DataHoraComFuso(d.dhEmi, d.cOrgaoAutor),
               "Data e Hora de Emissão");
      g.wCampo(T::tcStr, "P24", "tpNF", 1, 1, 1, TipoNFeToStr(d.tpNF), "Tipo de Operação");
      g.wCampo(T::tcStr, "P25", "IE", 2, 14, 1, d.IE, "Inscrição Estadual do Emitente");
      GerarDestinatarioEPEC(d, modelo);
      break;
    case tePedProrrog1:
    case tePedProrrog2:
      g.wCampo(T::tcStr, "P19", "nProt", 15, 15, 1, d.nProt, "Número do Protocolo de Autorização da NF-e");
      for (int i = 0; i < d.itemPedido.Count(); ++i) {
        const TitemPedidoCollectionItem& item = d.itemPedido.Items(i);
        // The item number travels as an attribute and only the quantity as an element, so each
        // entry is a group by itself.
        g.wGrupo("itemPedido numItem=\"" + std::to_string(item.numItem) + "\"");
        g.wCampo(T::tcDe2, "P22", "qtdeItem", 1, 15, 1, item.qtdeItem, "***");
        g.wGrupo("/itemPedido");
      }
      break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
      // The request to be cancelled is named by its event id, hence the 54 characters, the same
      // length that GerarEvento builds.
      g.wCampo(T::tcStr, "P19", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado, "Identificador do Pedido");
      g.wCampo(T::tcStr, "P20", "nProt", 15, 15, 1, d.nProt, "Número do Protocolo do Pedido de Prorrogação");
      break;
    case teComprEntregaNFe:
      autor("P20", "P21", "P22", false);
      // The full form with offset, such as 2024-01-31T10:00:00-03:00, has exactly the 25
      // characters asked for.
      g.wCampo(T::tcStr, "P30", "dhEntrega", 25, 25, 1, DataHoraComFuso(d.dhEntrega, d.cOrgaoAutor),
               "Data de emissão");
      g.wCampo(T::tcStr, "P31", "nDoc", 2, 20, 1, d.nDoc, "Número do documento de quem recebeu");
      g.wCampo(T::tcStr, "P32", "xNome", 2, 60, 1, d.xNome, "Nome de quem recebeu");
      // With six decimals a latitude takes up to 10 characters (-90.000000), while a longitude may
      // need 11 (-180.000000).
      g.wCampo(T::tcDe6, "P33", "latGPS", 1, 10, 0, d.latGPS, "Latitude do ponto de entrega");
      g.wCampo(T::tcDe6, "P34", "longGPS", 1, 11, 0, d.longGPS, "Longitude do ponto de entrega");
      g.wCampo(T::tcStr, "P35", "hashComprovante", 28, 28, 1, d.hashComprovante, "Hash do comprovante");
      g.wCampo(T::tcStr, "P36", "dhHashComprovante", 25, 25, 1, DataHoraComFuso(d.dhHashComprovante, d.cOrgaoAutor),
               "Data e hora do hash do comprovante");
      break;
    case teCancComprEntregaNFe:
      autor("P20", "P21", "P22", false);
      g.wCampo(T::tcStr, "P23", "nProtEvento", 15, 15, 1, d.nProtEvento, "Protocolo do evento cancelado");
      break;
    case teAtorInteressadoNFe:
      autor("P20", "P21", "P22", false);
      // One autXML group per person allowed, with CNPJ or CPF; an empty collection writes no
      // group.
      for (int i = 0; i < d.autXML.Count(); ++i) {
        g.wGrupo("autXML");
        g.wCampoCNPJCPF("P24", "P25", d.autXML.Items(i).CNPJCPF, true, true);
        g.wGrupo("/autXML");
      }
      g.wCampo(T::tcStr, "P26", "tpAutorizacao", 1, 1, 1, AutorizacaoToStr(d.tpAutorizacao), "Tipo de autorização");
      // The declaration speaks of granting permission, so it accompanies only that choice.
      if (d.tpAutorizacao == TAutorizacao::taPermite)
        g.wCampo(T::tcStr, "P27", "xCondUso", 1, 255, 1, kCondicaoAtorInteressado, "Condição de uso");
      break;
    default: break;
  }
}

// The two models place the same data differently. For model 55 the dest group is written in every
// case and holds the amounts, vST among them; for any other model dest may be missing and vNF and
// vICMS follow it, outside the group and without vST.
void TEventoNFe::GerarDestinatarioEPEC(const TDetEvento& d, const std::string& modelo) {
  TGerador& g = Gerador;
  const std::string documento = rtl::OnlyDigits(d.dest.CNPJCPF);
  // Shared by both layouts. A foreign id, or the state "EX", takes precedence over CPF and CNPJ;
  // with "EX" the idEstrangeiro field is called even when empty. Otherwise the number of digits
  // chooses the tag.
  const auto documentoDoDestinatario = [&] {
    if (!d.dest.idEstrangeiro.empty() || d.dest.UF == "EX") {
      g.wCampo(T::tcStr, "P30", "idEstrangeiro", 5, 20, 1, d.dest.idEstrangeiro, "Identificação do estrangeiro");
    } else if (documento.size() == 11) {
      g.wCampo(T::tcStr, "P29", "CPF", 11, 11, 1, documento, "CPF");
      if (!CPFValido(documento)) g.wAlerta("P29", "CPF", "CPF", "Conteúdo inválido");
    } else if (documento.size() == 14) {
      g.wCampo(T::tcStr, "P28", "CNPJ", 14, 14, 1, documento, "CNPJ");
      if (!CNPJValido(documento)) g.wAlerta("P28", "CNPJ", "CNPJ", "Conteúdo inválido");
    }
  };
  if (modelo == "55") {
    g.wGrupo("dest");
    g.wCampo(T::tcStr, "P27", "UF", 2, 2, 1, d.dest.UF, "Sigla da UF do destinatário");
    documentoDoDestinatario();
    // Written only when known, so a recipient without registration causes no alert about length.
    if (!d.dest.IE.empty()) g.wCampo(T::tcStr, "P31", "IE", 2, 14, 1, d.dest.IE, "Inscrição Estadual do destinatário");
    g.wCampo(T::tcDe2, "P32", "vNF", 1, 15, 1, d.vNF, "Valor Total do DF-e");
    g.wCampo(T::tcDe2, "P33", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS");
    g.wCampo(T::tcDe2, "P34", "vST", 1, 15, 1, d.vST, "Valor TOTAL Icms substituição Tributária");
    g.wGrupo("/dest");
    // Leaves here because the fields below would write vNF and vICMS a second time.
    return;
  }
  // Without a state or without an identification the recipient is left out whole, instead of going
  // out as an incomplete group.
  if (!d.dest.UF.empty() && (!d.dest.CNPJCPF.empty() || !d.dest.idEstrangeiro.empty())) {
    g.wGrupo("dest");
    g.wCampo(T::tcStr, "P27", "UF", 2, 2, 1, d.dest.UF, "Sigla da UF do destinatário");
    documentoDoDestinatario();
    g.wGrupo("/dest");
  }
  g.wCampo(T::tcDe2, "P32", "vNF", 1, 15, 1, d.vNF, "Valor Total do DF-e");
  g.wCampo(T::tcDe2, "P33", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS");
}

// Corrections, cancellations and manifestations are named by batch: idLote 7 gives "7-cce.xml".
// EPEC and extension events are named by the key of the first event, so the batch should hold at
// least one, or the name starts at the hyphen. A type without a case raises EventoException.
std::string TEventoNFe::ObterNomeArquivo(TdfTpEvento tpEvento) const {
  const std::string lote = std::to_string(idLote);
  const std::string chave = Evento.Count() > 0 ? Evento.Items(0).InfEvento.chNFe : std::string();
  switch (tpEvento) {
    case teCCe: return lote + "-cce.xml";
    case teCancelamento:
    case teCancSubst: return lote + "-can-eve.xml";
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return lote + "-man-des.xml";
    case teEPECNFe: return chave + "-ped-epec.xml";
    case tePedProrrog1:
    case tePedProrrog2: return chave + "-ped-prorr.xml";
    case teCanPedProrrog1:
    case teCanPedProrrog2: return chave + "-can-prorr.xml";
    default: throw EventoException("Obter nome do arquivo de Evento não Implementado!");
  }
}

}  // namespace nfe
