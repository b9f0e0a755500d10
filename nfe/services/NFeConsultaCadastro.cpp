/*
 * Asks a state's registry about a taxpayer by one of three documents and keeps the parsed answer.
 * The document setters leave a single one for DefinirDadosMsg to send, DefinirURL fills in a
 * missing state, and TratarResposta copies the head of the answer into the public fields while
 * retorno_ holds all that was parsed. PrepararServico and EncerrarServico belong together: the
 * first may change BodyElement, the second puts it back.
 */
#include "nfe/services/NFeConsultaCadastro.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

TNFeConsultaCadastro::TNFeConsultaCadastro(TFiscNFe& AOwner)
    : TNFeWebService(AOwner, TStatusFiscNFe::stNFeCadastro, TLayOut::LayNfeCadastro) {
  Clear();
}

void TNFeConsultaCadastro::Clear() {
  TNFeWebService::Clear();
  ArqEnv = "ped-cad";
  ArqResp = "cad";
  versao.clear();
  verAplic.clear();
  xMotivo.clear();
  cStat = cUF = 0;
  DhCons = rtl::TDateTime();
  // Keeps retorno_ non-null from construction on, which RetConsCad() and MontarMsgLog rely on. A
  // reference taken earlier from RetConsCad() is no longer valid after this.
  retorno_ = std::make_unique<TRetConsCad>();
}

void TNFeConsultaCadastro::IE(const std::string& valor) {
  ie_ = valor;
  // An empty value clears just its own field: with a CNPJ set, emptying IE still leaves a query by
  // CNPJ.
  if (!valor.empty()) cnpj_.clear(), cpf_.clear();
}

void TNFeConsultaCadastro::CNPJ(const std::string& valor) {
  cnpj_ = valor;
  if (!valor.empty()) ie_.clear(), cpf_.clear();
}

void TNFeConsultaCadastro::CPF(const std::string& valor) {
  cpf_ = valor;
  if (!valor.empty()) ie_.clear(), cnpj_.clear();
}

// From layout 4.00 most states take the request inside an element of their own.
bool TNFeConsultaCadastro::CorpoProprio() const {
  return FPConfiguracoesNFe.Geral().VersaoDF >= TdfVersaoDF::ve400 && rtl::UpperCase(uf_) != "MT";
}

void TNFeConsultaCadastro::PrepararServico() {
  TNFeWebService::PrepararServico();
  oldBodyElement_ = BodyElement;
  if (CorpoProprio()) BodyElement = "consultaCadastro";
}

void TNFeConsultaCadastro::EncerrarServico() {
  TNFeWebService::EncerrarServico();
  BodyElement = oldBodyElement_;
}

void TNFeConsultaCadastro::DefinirURL() {
  // The default is stored in uf_ because the request and MontarUFSoap read it from there.
  if (uf_.empty()) uf_ = FPConfiguracoesNFe.WebServices().UF();
  LerServico(FPFiscNFe.GetNomeModeloDFe(), uf_, FPConfiguracoesNFe.WebServices().Ambiente,
             VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF));
}

void TNFeConsultaCadastro::DefinirServicoEAction() {
  if (Servico.empty()) Servico = MontarNameSpaceWSDL() + "CadConsultaCadastro4";
  if (SoapAction.empty()) SoapAction = Servico + "/consultaCadastro";
}

void TNFeConsultaCadastro::DefinirDadosMsg() {
  TConsCad pedido;
  pedido.UF = uf_;
  pedido.IE = ie_;
  pedido.CNPJ = cnpj_;
  pedido.CPF = cpf_;
  pedido.Versao = VersaoServico;
  DadosMsg = pedido.GerarXML();
  if (!pedido.Gerador.ListaDeAlertas.empty())
    Recusar("Consulta de cadastro inválida: " + rtl::Join(pedido.Gerador.ListaDeAlertas, "\r\n"));
  // Wrapped last, once the alerts are checked, under the same test that PrepararServico uses for
  // the body element.
  if (CorpoProprio()) DadosMsg = "<nfeDadosMsg>" + DadosMsg + "</nfeDadosMsg>";
}

std::string TNFeConsultaCadastro::MontarUFSoap() {
  const int codigo = SiglaUFToCodigo(rtl::UpperCase(uf_));
  // A code that is not positive is sent as 0 rather than as a negative number.
  return "<cUF>" + std::to_string(codigo > 0 ? codigo : 0) + "</cUF>";
}

bool TNFeConsultaCadastro::TratarResposta() {
  ExtrairRetWS({"consultaCadastroResult", "consultaCadastro2Result", "nfeResultMsg", "consultaCadastro4Result"});
  ConferirRetorno();
  retorno_ = std::make_unique<TRetConsCad>();
  retorno_->XmlRetorno = RetWS;
  if (!retorno_->LerXML()) throw EFiscDFeException("Resposta da consulta de cadastro ilegível:\r\n" + RetWS);
  versao = retorno_->versao;
  verAplic = retorno_->verAplic;
  cStat = retorno_->cStat;
  xMotivo = retorno_->xMotivo;
  DhCons = retorno_->dhCons;
  cUF = retorno_->cUF;
  Msg = xMotivo;
  // Other statuses give false, with the fields above already filled.
  return cStat == 111 || cStat == 112;
}

std::string TNFeConsultaCadastro::MontarMsgLog() {
  return "Versão Layout: " + retorno_->versao + " \r\nVersão Aplicativo: " + retorno_->verAplic +
         " \r\nStatus Código: " + std::to_string(retorno_->cStat) + " \r\nStatus Descrição: " + retorno_->xMotivo +
         " \r\nUF: " + CodigoUFToSigla(retorno_->cUF) + " \r\nConsulta: " + DataHoraDoLog(retorno_->dhCons) + " \r\n";
}

}  // namespace nfe
