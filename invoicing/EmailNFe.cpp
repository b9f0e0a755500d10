/*
 * Mails a note, its cancellation or its correction letter with an XML and a PDF attached.
 * EnviarNota and EnviarCarta read the database row and supply a callback that loads, checks and
 * prints the documents; EnviarComAnexos runs it on paths named after the key, calls Enviar and
 * deletes the files. Enviar builds the message from the company record and hands it to the SMTP
 * client. The sends share the NF-e component and DANFE report of dmNFE, so each loads its own note
 * before printing.
 */
#include "invoicing/EmailNFe.h"

#include <filesystem>

#include "core/SegredosEmpresa.h"
#include "core/dm.h"
#include "danfe/report/FiscNFeDANFEFR.h"
#include "invoicing/DocumentosNFe.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/services/NotasFiscais.h"
#include "platform/rtl/FileReplace.h"
#include "platform/db/Query.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SystemInfo.h"
#include "registrations/dmCadastros.h"

namespace fs = std::filesystem;

namespace invoicing {

namespace {

// The company's texts in the body, escaped as markup text.
std::string Html(const std::string& texto) { return nfe::CodificarTextoXML(texto); }

std::string PastaDados(core::Tdm& dm) { return dm.vCaminho.empty() ? rtl::DataFolder() : dm.vCaminho; }

// Turns write failures into EFiscDFeException, the type the other refusals here use.
void Gravar(const fs::path& arquivo, const std::string& conteudo) {
  try {
    rtl::ReplaceFile(arquivo.string(), conteudo);
  } catch (const std::runtime_error& e) {
    throw nfe::EFiscDFeException(e.what());
  }
}

}  // namespace

std::string CorpoEmail(TTipoEmail tipo, const TEmpresaEmail& e, const std::string& site) {
  // Any kind other than Emissao and Cancelamento falls to the correction letter's texts, here and
  // in the sentence below, so a new kind needs its own branch in both.
  const char* titulo = tipo == TTipoEmail::Emissao        ? "Envio de Emissão de Nota "
                       : tipo == TTipoEmail::Cancelamento ? "Envio de Cancelamento de Nota "
                                                          : "Envio de Carta de Correção ";
  const char* frase =
      tipo == TTipoEmail::Emissao
          ? "Olá você acaba de receber em anexo os arquivos de emissão da nota descrita no assunto deste."
      : tipo == TTipoEmail::Cancelamento
          ? "Olá você acaba de receber em anexo os arquivos de cancelamento da nota descrita no assunto deste."
          : "Olá você acaba de receber em anexo os arquivos da carta de correção da nota descrita no assunto deste.";
  std::string h =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"
      "<body text=\"#000000\" bgcolor=\"#FFFFFF\"><h3>" +
      std::string(titulo) + "</h3><br><p>" + frase +
      "<br><br>Este é um email automático enviado pelo sistema TrumoADM, por favor não responda essa mensagem."
      "<br>Para entrar em contato com a Empresa <b>" +
      Html(e.RAZAOSOCIAL) + "</b> Emitente desta Nota utilize os dados abaixo:<br>Fone: <b>" + Html(e.FONE1) +
      "</b><br>Email: <b>" + Html(e.EMAIL) + "</b><br><br><br>Sistema TrumoADM <br>";
  if (!rtl::Trim(site).empty()) h += "<a href=\"" + Html(rtl::Trim(site)) + "\">" + Html(rtl::Trim(site)) + "</a>";
  return h + "</p></body></html>";
}

net::TSmtpAccount ContaEmailDaEmpresa(const db::TDataSet& empresa, const net::TTlsOptions& tls) {
  const TLinha e(empresa);
  net::TSmtpAccount conta;
  conta.Host = e.Aparado("EMAIL_HOST");
  // Text that is not a number also gives 587.
  conta.Port = static_cast<int>(rtl::StrToIntDef(e.Aparado("EMAIL_PORTA"), 587));
  conta.User = e.Aparado("EMAIL_USUARIO");
  conta.Password = core::LerSegredoEmpresa(empresa, "EMAIL_SENHA");
  // An account without a user name connects without logging in.
  conta.Authenticate = !conta.User.empty();
  // Never in the clear: TLS from the first byte, or a required STARTTLS.
  conta.Security = e.Aparado("EMAIL_SSL") == "S" ? net::TSmtpSecurity::ImplicitTls : net::TSmtpSecurity::StartTls;
  conta.Tls = tls;
  if (conta.Host.empty()) throw nfe::EFiscDFeException("Conta de e-mail da empresa não configurada (servidor SMTP).");
  return conta;
}

struct TEmailNFe::TAnexos {
  fs::path Xml, Pdf;
  std::string Nome;  // the key's digits
};

// PastaTemp and Site are worked out once, here; a later change to the data folder or the ini file
// is not seen by this object.
TEmailNFe::TEmailNFe(TdmNFE& dmNFE) : dmNFE_(dmNFE) {
  const std::string dados = PastaDados(dmNFE.Dm());
  PastaTemp = rtl::PathJoin(dados, "Temp");
  Site = rtl::TIniFile(rtl::PathJoin(dados, core::Tdm::kParams)).ReadString("CONFIG", "SITE", "");
}

std::string TEmailNFe::EmailDoCliente(int id) {
  const rtl::Variant v = dmNFE_.Dm().Conexao.ExecScalar("SELECT EMAIL FROM CLIENTES WHERE ID = :ID", {{"ID", id}});
  return v.IsNull() ? std::string() : rtl::Trim(v.AsString());
}

void TEmailNFe::EnviarNota(int vHandle, const std::string& destino, bool docsReferenciados) {
  db::TQuery q(dmNFE_.Dm().Conexao, "qryEmailNota");
  q.SetSQL(
      "SELECT CCHAVENFE, NUMERONF, CPROTCANCELAMENTO, XML_RETORNO, XML_CANCELAMENTO, FK_TRANSPORTADORA FROM TNOTA "
      "WHERE HANDLE = :H");
  q.ParamByName("H").SetValue(vHandle);
  q.Open();
  if (q.IsEmpty()) throw nfe::EFiscDFeException("Nota fiscal não encontrada: " + std::to_string(vHandle));
  const TLinha n(q);
  // A filled cancellation protocol alone decides the kind, and with it the subject, the body and
  // both attachments.
  const bool cancelada = !n.Aparado("CPROTCANCELAMENTO").empty();
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  EnviarComAnexos(
      (cancelada ? "Cancelamento de Nota Fiscal Eletrônica Nº " : "Emissão de Nota Fiscal Eletrônica Nº ") +
          n.Aparado("NUMERONF"),
      cancelada ? TTipoEmail::Cancelamento : TTipoEmail::Emissao, destino, n, [&](TAnexos& anexos, const fs::path& pdf) {
        // Runs for a cancelled note too, so a cancellation is not mailed when the note's
        // authorised XML is absent or fails the key and digest checks.
        nfe::NotaFiscal& nota = CarregarNotaAutorizada(componente, n.T("XML_RETORNO"), n.T("CCHAVENFE"));
        if (cancelada) {
          Gravar(anexos.Xml, n.T("XML_CANCELAMENTO"));
          CarregarEvento(componente, n.T("XML_CANCELAMENTO"));
          anexos.Pdf = GerarPdfEm(dmNFE_, pdf.string(), [&] { componente.ImprimirEventoPDF(); });
        } else {
          Gravar(anexos.Xml, nota.XMLOriginal());
          // The report object is shared and keeps the last value, so it is set before each DANFE.
          dmNFE_.FiscNFeDANFEFR1->ExibeDadosDocReferenciados = docsReferenciados;
          anexos.Pdf = GerarPdfEm(dmNFE_, pdf.string(), [&] { componente.NotasFiscais().ImprimirPDF(); });
        }
      });
}

void TEmailNFe::EnviarCarta(int vCarta, const std::string& destino) {
  db::TQuery q(dmNFE_.Dm().Conexao, "qryEmailCarta");
  q.SetSQL(
      "SELECT TNOTACCE.MSG_RETORNO AS EVENTO, TNOTACCE.FLAG_RETORNO AS ACEITA, TNOTA.CCHAVENFE, TNOTA.NUMERONF, "
      "TNOTA.XML_RETORNO, TNOTA.FK_TRANSPORTADORA FROM TNOTACCE JOIN TNOTA ON TNOTA.HANDLE = TNOTACCE.TNOTA "
      "WHERE TNOTACCE.HANDLE = :H");
  q.ParamByName("H").SetValue(vCarta);
  q.Open();
  if (q.IsEmpty()) throw nfe::EFiscDFeException("Nenhuma carta encontrada!");
  const TLinha n(q);
  // Any other value, empty included, stops here, before a file is written.
  if (n.Aparado("ACEITA") != "P") throw nfe::EFiscDFeException("A carta de correção não foi aceita pela SEFAZ.");
  nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
  EnviarComAnexos("Carta de Correção Nota Fiscal Eletrônica Nº " + n.Aparado("NUMERONF"), TTipoEmail::CartaCorrecao,
                  destino, n, [&](TAnexos& anexos, const fs::path& pdf) {
                    // Written before the checks below; if one of them raises, EnviarComAnexos
                    // removes the file.
                    Gravar(anexos.Xml, n.T("EVENTO"));
                    CarregarNotaAutorizada(componente, n.T("XML_RETORNO"), n.T("CCHAVENFE"));
                    CarregarEvento(componente, n.T("EVENTO"));
                    anexos.Pdf = GerarPdfEm(dmNFE_, pdf.string(), [&] { componente.ImprimirEventoPDF(); });
                  });
}

// The callback holds references to the caller's query row, which works because it is run before
// this method returns.
void TEmailNFe::EnviarComAnexos(const std::string& assunto, TTipoEmail tipo, const std::string& destino,
                                const TLinha& nota, const std::function<void(TAnexos&, const fs::path&)>& montar) {
  TAnexos anexos;
  // A key without digits raises here, before the folder is created.
  anexos.Nome = NomeArquivoDaChave("", nota.T("CCHAVENFE"), "");
  fs::create_directories(PastaTemp);
  anexos.Xml = fs::path(PastaTemp) / (anexos.Nome + ".xml");
  // The path asked for; anexos.Pdf receives the path actually written, and stays empty if printing
  // fails.
  const fs::path pdf = fs::path(PastaTemp) / (anexos.Nome + ".pdf");
  const auto limpar = [&] {
    std::error_code erro;
    // Both PDF paths are tried, since a failed print may leave a file at the requested one. The
    // error code keeps a missing or locked file from raising and hiding the original exception.
    for (const fs::path& f : {anexos.Xml, anexos.Pdf, pdf}) fs::remove(f, erro);
  };
  try {
    montar(anexos, pdf);
    Enviar(assunto, tipo, destino, nota.I("FK_TRANSPORTADORA"), anexos);
  } catch (...) {
    limpar();
    throw;
  }
  limpar();
}

void TEmailNFe::Enviar(const std::string& assunto, TTipoEmail tipo, const std::string& destino, int transportadora,
                       const TAnexos& anexos) {
  const std::string para = rtl::LowerCase(rtl::Trim(destino));
  // Reached after the attachments are made, so a blank recipient costs a full print before it is
  // refused.
  if (para.empty()) throw nfe::EFiscDFeException("Informe o e-mail do destinatário.");
  db::TTable& empresa = dmNFE_.Cadastros().Contribuinte;
  if (!empresa.Active()) empresa.Open();
  const net::TSmtpAccount conta = ContaEmailDaEmpresa(empresa, dmNFE_.TlsEmail);
  const TLinha e(empresa);
  net::TMailMessage m;
  // The login name doubles as the sender's address, so EMAIL_USUARIO must be a full address; the
  // EMAIL field is only shown in the body.
  m.From = {conta.User, e.Aparado("NOMEFANTASIA")};
  m.To.push_back({para, {}});
  // The lookup sits in the initialiser and so runs for an id of 0 too; the test after it only
  // discards the result. The carrier goes in blind copy, unseen by the customer.
  if (const std::string bcc = rtl::LowerCase(rtl::Trim(dmNFE_.RetornaEmailTransportadora(transportadora)));
      transportadora > 0 && !bcc.empty())
    m.Bcc.push_back({bcc, {}});
  m.Subject = assunto;
  m.HtmlBody = CorpoEmail(tipo, {e.T("RAZAOSOCIAL"), e.T("FONE1"), e.T("EMAIL"), e.T("NOMEFANTASIA")}, Site);
  m.Attachments.push_back({anexos.Xml, anexos.Nome + ".xml", "XML"});
  m.Attachments.push_back({anexos.Pdf, anexos.Nome + ".pdf", "PDF"});
  // The attachments are passed as paths and deleted once this returns, so Send must have finished
  // with them by then. A failure passes through EnviarComAnexos, which cleans up and raises it
  // again.
  net::TSmtpClient(conta).Send(m);
}

}  // namespace invoicing
