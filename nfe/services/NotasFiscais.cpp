#include "nfe/services/NotasFiscais.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "nfe/model/CodePage.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/readers/Leitor.h"
#include "nfe/services/DANFeNFe.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// Named entities some emitters write for accented letters, and two numeric
// references: none of them stands for markup, so they can be replaced before
// reading. The five XML entities are left to the reader, which decodes each
// field once.
constexpr std::array<std::pair<std::string_view, std::string_view>, 29> kEntidadesDeLetras = {{
    {"&apos;", "'"},       {"&#45;", "-"},        {"&aacute;", "á"},    {"&Aacute;", "Á"},
    {"&acirc;", "â"},      {"&Acirc;", "Â"},      {"&atilde;", "ã"},    {"&Atilde;", "Ã"},
    {"&agrave;", "à"},     {"&Agrave;", "À"},     {"&eacute;", "é"},    {"&Eacute;", "É"},
    {"&ecirc;", "ê"},      {"&Ecirc;", "Ê"},      {"&iacute;", "í"},    {"&Iacute;", "Í"},
    {"&oacute;", "ó"},     {"&Oacute;", "Ó"},     {"&otilde;", "õ"},    {"&Otilde;", "Õ"},
    {"&ocirc;", "ô"},      {"&Ocirc;", "Ô"},      {"&uacute;", "ú"},    {"&Uacute;", "Ú"},
    {"&uuml;", "ü"},       {"&Uuml;", "Ü"},       {"&ccedil;", "ç"},    {"&Ccedil;", "Ç"},
    {"&#39;", "'"},
}};

std::string SubstituirEntidadesDeLetras(std::string texto) {
  if (texto.find('&') == std::string::npos) return texto;
  for (const auto& [entidade, letra] : kEntidadesDeLetras) texto = rtl::ReplaceAll(std::move(texto), entidade, letra);
  return texto;
}

std::string ComBarra(std::string pasta) {
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta;
}

// Where the note that ends at `fimNFe` ends with its protocol: the closing of
// the nfeProc or procNFe that wraps it, when one follows before another note.
std::size_t FimDoDocumento(const std::string& texto, std::size_t fimNFe) {
  const std::size_t proxima = texto.find("<NFe", fimNFe);
  for (const char* fecha : {"</nfeProc>", "</procNFe>"}) {
    const std::size_t f = texto.find(fecha, fimNFe);
    if (f != std::string::npos && (proxima == std::string::npos || f < proxima))
      return f + std::char_traits<char>::length(fecha);
  }
  return fimNFe;
}

// The opening tag of `nome` at `pos` (followed by ">", a blank or "/").
bool AberturaEm(const std::string& texto, std::size_t pos, std::string_view nome) {
  const std::size_t depois = pos + 1 + nome.size();
  return texto.compare(pos + 1, nome.size(), nome) == 0 && depois < texto.size() &&
         std::string_view("> \t\r\n/").find(texto[depois]) != std::string_view::npos;
}

// The first opening of a note (NFe, or the nfeProc or procNFe that wraps
// one) in the text; npos when there is none.
std::size_t AberturaDeNota(const std::string& texto) {
  for (std::size_t pos = texto.find('<'); pos != std::string::npos; pos = texto.find('<', pos + 1))
    if (AberturaEm(texto, pos, "NFe") || AberturaEm(texto, pos, "nfeProc") || AberturaEm(texto, pos, "procNFe"))
      return pos;
  return std::string::npos;
}

// Where the first "</NFe>" from `de` starts, or npos. memmem skips through
// the text instead of stopping at every "<" as a search for the whole word
// does, and a 50-item note is tens of kilobytes.
std::size_t PrimeiroFimDeNFe(const std::string& texto, std::size_t de) {
  constexpr std::string_view kFim = "</NFe>";
  if (de >= texto.size()) return std::string::npos;
  const void* achado = memmem(texto.data() + de, texto.size() - de, kFim.data(), kFim.size());
  return achado ? static_cast<std::size_t>(static_cast<const char*>(achado) - texto.data()) : std::string::npos;
}

// The NFe element of `texto` with its namespace, behind the declaration, as
// the schema and the signature check take it (ExtrairGrupoComNamespace): the
// text itself when it is just that, as a signed note is; else a copy kept in
// `copia`.
std::string_view NFeComNamespace(const std::string& texto, const std::string& namespaceURI, std::string& copia) {
  const std::size_t abre = texto.find("<NFe xmlns=\"" + namespaceURI + "\"");
  const std::size_t fimDeclaracao = texto.find("?>");
  if (texto.compare(0, 2, "<?") == 0 && fimDeclaracao != std::string::npos && fimDeclaracao + 2 == abre &&
      texto.ends_with("</NFe>") && PrimeiroFimDeNFe(texto, abre) == texto.size() - 6)
    return texto;
  copia = ExtrairGrupoComNamespace(texto, "NFe", namespaceURI);
  return copia;
}

}  // namespace

// ---------------------------------------------------------------- NotaFiscal

NotaFiscal::NotaFiscal(TFiscNFe& AFiscNFe)
    : fiscNFe_(AFiscNFe), nfe_(std::make_unique<TNFe>()), writer_(*nfe_), reader_(*nfe_) {
  TConfiguracoesNFe& c = fiscNFe_.Configuracoes();
  TNFe& n = *nfe_;
  n.Ide.modelo = std::stoi(ModeloDFToStr(c.Geral().ModeloDF()));
  n.infNFe.Versao(VersaoDFToDbl(c.Geral().VersaoDF));
  n.Ide.tpNF = TdfTipoNFe::tnSaida;
  n.Ide.indPag = TdfIndicadorPagamento::ipVista;
  n.Ide.verProc = "FiscNFe";
  n.Ide.tpAmb = c.WebServices().Ambiente;
  n.Ide.tpEmis = c.Geral().FormaEmissao;
  if (TDANFeNFe* danfe = fiscNFe_.DANFE()) n.Ide.tpImp = danfe->TipoDANFE();
  n.Emit.enderEmit.nro = "SEM NUMERO";
}

void NotaFiscal::XMLOriginal(const std::string& valor) {
  xmlOriginal_ = ConverteXMLtoUTF8(valor);
  assinado_ = XMLContemAssinatura(xmlOriginal_);
}

const std::string& NotaFiscal::XMLAssinado() {
  if (!assinado_) Assinar();
  return xmlOriginal_;
}

bool NotaFiscal::Confirmada() const { return TFiscNFe::CstatConfirmada(cStat()); }
bool NotaFiscal::Processada() const { return TFiscNFe::CstatProcessado(cStat()); }
bool NotaFiscal::Cancelada() const { return TFiscNFe::CstatCancelada(cStat()); }
bool NotaFiscal::Autorizada() const { return TFiscNFe::CstatAutorizada(cStat()); }
bool NotaFiscal::Denegada() const { return TFiscNFe::CstatDenegada(cStat()); }

std::string NotaFiscal::NumID() const { return rtl::OnlyDigits(nfe_->infNFe.ID); }

void NotaFiscal::EscreverXML() {
  TConfiguracoesNFe& c = fiscNFe_.Configuracoes();
  const std::string idAnterior = nfe_->infNFe.ID;
  TGeradorOpcoes& g = writer_.Gerador.Opcoes;
  g.FormatoAlerta = c.Geral().FormatoAlerta();
  g.RetirarAcentos = c.Geral().RetirarAcentos;
  g.RetirarEspacos = c.Geral().RetirarEspacos;
  g.IdentarXML = c.Geral().IdentarXML;
  writer_.Opcoes.NormatizarMunicipios = c.Arquivos().NormatizarMunicipios;
  writer_.Opcoes.PathArquivoMunicipios = c.Arquivos().PathArquivoMunicipios;
  writer_.Opcoes.CamposFatObrigatorios = c.Geral().CamposFatObrigatorios;
  writer_.Opcoes.ForcarGerarTagRejeicao938 = c.Geral().ForcarGerarTagRejeicao938;
  writer_.Opcoes.ForcarGerarTagRejeicao906 = c.Geral().ForcarGerarTagRejeicao906;
  writer_.IdCSRT = c.RespTec().IdCSRT;
  writer_.CSRT = c.RespTec().CSRT;
  DefinirFusoHorario(c.WebServices().TimeZoneConf());
  writer_.GerarXml();
  if (!NomeArq.empty() && nfe_->infNFe.ID != idAnterior)
    NomeArq = CalcularNomeArquivoCompleto({}, std::filesystem::path(NomeArq).parent_path().string());
  alertas_ = rtl::Join(writer_.Gerador.ListaDeAlertas, "\r\n");
}

std::string NotaFiscal::GerarXML() {
  EscreverXML();
  XMLOriginal(writer_.Gerador.ArquivoFormatoXML);
  return xmlOriginal_;
}

void NotaFiscal::Assinar() {
  TDFeSSL& ssl = fiscNFe_.SSL();
  TConfiguracoesNFe& c = fiscNFe_.Configuracoes();
  TNFe& n = *nfe_;
  if (!ssl.AntesDeAssinar) ssl.ValidarCNPJCertificado(n.Emit.CNPJCPF);
  // The signer puts its block where the writer puts the one the note holds,
  // right before the end of the NFe, so a text without indentation is
  // written without it instead of with it to be replaced. Only the hook, which
  // may look at the text, sees the block.
  const bool semAssinaturaVelha = !c.Geral().IdentarXML && !ssl.AntesDeAssinar;
  {
    const TdfTagAssinatura tag = writer_.Opcoes.GerarTagAssinatura;
    if (semAssinaturaVelha) writer_.Opcoes.GerarTagAssinatura = TdfTagAssinatura::taNunca;
    struct TRestaurar {
      TdfTagAssinatura& opcao;
      TdfTagAssinatura valor;
      ~TRestaurar() { opcao = valor; }
    } restaurar{writer_.Opcoes.GerarTagAssinatura, tag};
    EscreverXML();
  }
  // The writer's text is signed where it stands, when taking it as the note's
  // text would only put the UTF-8 declaration in front: the signed text gets
  // the declaration in its one copy. Any other text, or one that the hook may
  // change, is taken as the note's text first.
  const std::string& escrito = writer_.Gerador.ArquivoFormatoXML;
  const bool noEscritor = !ssl.AntesDeAssinar && escrito.starts_with('<') && !escrito.starts_with("<?xml") &&
                          !DeclaraUtf8(escrito) && rtl::IsValidUtf8(escrito);
  if (!noEscritor) XMLOriginal(escrito);
  try {
    // The signer gives the values it wrote: the model takes them as they are
    // in the signed text. The signed text, in UTF-8 with its declaration,
    // goes into the room of the one it replaces.
    if (noEscritor)
      ssl.Assinar(xmlOriginal_, kDeclaracaoUtf8, escrito, "NFe", "infNFe", n.Signature, {},
                  writer_.Gerador.TrechoCanonico());
    else
      xmlOriginal_ = ConverteXMLtoUTF8(ssl.Assinar(xmlOriginal_, "NFe", "infNFe", n.Signature));
  } catch (...) {
    // A failed signature leaves the note holding what was written, as ever,
    // with the block it had.
    if (semAssinaturaVelha) EscreverXML();
    if (noEscritor || semAssinaturaVelha) XMLOriginal(escrito);
    throw;
  }
  assinado_ = true;

  if (n.Ide.modelo == 65) {
    const std::string destinatario =
        rtl::Trim(n.Dest.idEstrangeiro.empty() ? rtl::OnlyDigits(n.Dest.CNPJCPF) : n.Dest.idEstrangeiro);
    const double versao = n.infNFe.Versao();
    n.infNFeSupl.qrCode = fiscNFe_.GetURLQRCode(n.Ide.cUF, n.Ide.tpAmb, NumID(), destinatario, n.Ide.dEmi,
                                                n.Total.ICMSTot.vNF, n.Total.ICMSTot.vICMS, n.Signature.DigestValue,
                                                versao);
    if (versao >= 4.00) n.infNFeSupl.urlChave = fiscNFe_.GetURLConsultaNFCe(n.Ide.cUF, n.Ide.tpAmb, versao);
    // The signed group is written again unchanged, now followed by the supplement and the signature.
    EscreverXML();
    XMLOriginal(writer_.Gerador.ArquivoFormatoXML);
  }

  if (c.Arquivos().Salvar && !c.Arquivos().SalvarApenasNFeProcessadas)
    fiscNFe_.Gravar(NomeArq.empty() ? CalcularNomeArquivoCompleto() : NomeArq, xmlOriginal_);
}

void NotaFiscal::Validar() {
  TNFe& n = *nfe_;
  bool ok = false;
  const TdfVersaoDF versao = DblToVersaoDF(ok, n.infNFe.Versao());
  const TdfModeloDF modelo = n.Ide.modelo == 65 ? TdfModeloDF::moNFCe : TdfModeloDF::moNFe;
  const TLayOut layout =
      TFiscNFe::EhAutorizacao(versao, modelo, n.Ide.cUF) ? TLayOut::LayNfeAutorizacao : TLayOut::LayNfeRecepcao;
  std::string copia;
  const std::string_view xml = NFeComNamespace(xmlOriginal_, fiscNFe_.GetNameSpaceURI(), copia);
  std::string erro;
  bool valido = false;
  if (xml.empty()) {
    erro = "NFe não encontrada no XML";
  } else {
    const std::string schema = fiscNFe_.GerarNomeArqSchema(layout, n.infNFe.Versao());
    if (schema.empty())
      erro = "Schema da NF-e não encontrado na pasta " + fiscNFe_.Configuracoes().Arquivos().PathSchemas();
    else
      valido = fiscNFe_.SSL().Validar(xml, schema, erro);
  }
  if (valido) return;
  erroValidacao_ = "Falha na validação dos dados da nota: " + std::to_string(n.Ide.nNF) + "\r\n" + alertas_;
  erroValidacaoCompleto_ = erroValidacao_ + "\r\n" + erro;
  throw EFiscNFeException(fiscNFe_.Configuracoes().Geral().ExibirErroSchema ? erroValidacaoCompleto_
                                                                            : erroValidacao_);
}

bool NotaFiscal::VerificarAssinatura() {
  const std::string xml = ExtrairGrupoComNamespace(xmlOriginal_, "NFe", fiscNFe_.GetNameSpaceURI());
  std::string erro = "NFe não encontrada no XML";
  if (!xml.empty() && fiscNFe_.SSL().VerificarAssinatura(xml, erro, "infNFe")) return true;
  erroValidacao_ = "Falha na validação da assinatura da nota: " + std::to_string(nfe_->Ide.nNF) + "\r\n" + erro;
  return false;
}

bool NotaFiscal::LerXML(const std::string& AXML) {
  XMLOriginal(AXML);
  std::string texto = SubstituirEntidadesDeLetras(RetirarDeclaracaoXML(xmlOriginal_));
  texto = rtl::ReplaceAll(std::move(texto), " xmlns=\"" + fiscNFe_.GetNameSpaceURI() + "\"", "");
  reader_.Leitor.Arquivo(std::move(texto));
  reader_.LerXml();
  return true;
}

std::string NotaFiscal::CalcularNomeArquivo() const {
  const std::string id = NumID();
  if (id.empty()) throw EFiscNFeException("ID Inválido. Impossível Salvar XML");
  return id + "-nfe.xml";
}

std::string NotaFiscal::CalcularPathArquivo() {
  TArquivosConfNFe& a = fiscNFe_.Configuracoes().Arquivos();
  const rtl::TDateTime data = a.EmissaoPathNFe ? nfe_->Ide.dEmi : fiscNFe_.Configuracoes().WebServices().Agora();
  return ComBarra(a.GetPathNFe(data, nfe_->Emit.CNPJCPF, nfe_->Emit.IE, nfe_->Ide.modelo));
}

std::string NotaFiscal::CalcularNomeArquivoCompleto(const std::string& NomeArquivo, const std::string& PathArquivo) {
  const std::string nome = NomeArquivo.empty() ? CalcularNomeArquivo() : NomeArquivo;
  if (!std::filesystem::path(nome).parent_path().empty()) return nome;
  return (PathArquivo.empty() ? CalcularPathArquivo() : ComBarra(PathArquivo)) + nome;
}

bool NotaFiscal::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo) {
  if (xmlOriginal_.empty()) GerarXML();
  NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return fiscNFe_.Gravar(NomeArq, xmlOriginal_, {}, true);
}

bool NotaFiscal::GravarStream(std::ostream& AStream) {
  if (xmlOriginal_.empty()) GerarXML();
  AStream.clear();
  AStream.write(xmlOriginal_.data(), static_cast<std::streamsize>(xmlOriginal_.size()));
  return true;
}

void NotaFiscal::ExigirDANFE() const {
  if (fiscNFe_.DANFE() == nullptr)
    throw EFiscNFeException(std::string("Componente DA") + (nfe_->Ide.modelo == 65 ? "NFCe" : "NFe") +
                            " não associado.");
}

void NotaFiscal::Imprimir() {
  ExigirDANFE();
  fiscNFe_.DANFE()->ImprimirDANFE(nfe_.get());
}

void NotaFiscal::ImprimirPDF() {
  ExigirDANFE();
  fiscNFe_.DANFE()->ImprimirDANFEPDF(nfe_.get());
}

bool NotaFiscal::ImprimirPDF(std::ostream& AStream) {
  ExigirDANFE();
  AStream.clear();
  fiscNFe_.DANFE()->ImprimirDANFEPDF(AStream, nfe_.get());
  return true;
}

// ---------------------------------------------------------------- TNotasFiscais

NotaFiscal& TNotasFiscais::Items(int Index) {
  if (Index < 0 || Index >= Count())
    throw std::out_of_range("Índice fora dos limites da lista: " + std::to_string(Index));
  return *itens_[static_cast<std::size_t>(Index)];
}

void TNotasFiscais::SetItem(int Index, NotaFiscal& Valor) {
  NotaFiscal& destino = Items(Index);
  if (&destino == &Valor) return;
  if (Valor.XMLOriginal().empty()) Valor.GerarXML();
  destino.LerXML(Valor.XMLOriginal());
  destino.NomeArq = Valor.NomeArq;
}

NotaFiscal& TNotasFiscais::Add() {
  itens_.push_back(std::make_unique<NotaFiscal>(fiscNFe_));
  return *itens_.back();
}

NotaFiscal& TNotasFiscais::Insert(int Index) {
  if (Index < 0 || Index > Count())
    throw std::out_of_range("Índice fora dos limites da lista: " + std::to_string(Index));
  auto item = itens_.insert(itens_.begin() + Index, std::make_unique<NotaFiscal>(fiscNFe_));
  return **item;
}

void TNotasFiscais::GerarNFe() {
  for (auto& n : itens_) n->GerarXML();
}

void TNotasFiscais::Assinar() {
  for (auto& n : itens_) n->Assinar();
}

void TNotasFiscais::Validar() {
  for (auto& n : itens_) n->Validar();
}

bool TNotasFiscais::VerificarAssinatura(std::string& Erros) {
  Erros.clear();
  if (itens_.empty()) {
    Erros = "Nenhuma " + fiscNFe_.GetNomeModeloDFe() + " carregada";
    return false;
  }
  bool ok = true;
  for (auto& n : itens_)
    if (!n->VerificarAssinatura()) {
      ok = false;
      Erros += n->ErroValidacao() + "\r\n";
    }
  return ok;
}

namespace {

TDANFeNFe& DANFEDasNotas(TFiscNFe& c) {
  if (c.DANFE() == nullptr) throw EFiscNFeException("Componente DANFE não associado.");
  return *c.DANFE();
}

}  // namespace

void TNotasFiscais::Imprimir() { DANFEDasNotas(fiscNFe_).ImprimirDANFE(); }
void TNotasFiscais::ImprimirCancelado() { DANFEDasNotas(fiscNFe_).ImprimirDANFECancelado(); }
void TNotasFiscais::ImprimirResumido() { DANFEDasNotas(fiscNFe_).ImprimirDANFEResumido(); }
void TNotasFiscais::ImprimirPDF() { DANFEDasNotas(fiscNFe_).ImprimirDANFEPDF(); }
void TNotasFiscais::ImprimirPDF(std::ostream& AStream) { DANFEDasNotas(fiscNFe_).ImprimirDANFEPDF(AStream); }
void TNotasFiscais::ImprimirResumidoPDF() { DANFEDasNotas(fiscNFe_).ImprimirDANFEResumidoPDF(); }
void TNotasFiscais::ImprimirResumidoPDF(std::ostream& AStream) {
  DANFEDasNotas(fiscNFe_).ImprimirDANFEResumidoPDF(AStream);
}

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe) {
  std::ifstream in(CaminhoArquivo, std::ios::binary);
  if (!in) throw EFiscNFeException("Arquivo não encontrado: " + CaminhoArquivo);
  std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rtl::Trim(texto).empty()) throw EFiscNFeException("Arquivo vazio: " + CaminhoArquivo);
  if (texto.find("<?xml") == std::string::npos) texto = kDeclaracaoUtf8 + texto;
  const int antes = Count();
  const bool ok = Carregar(texto, AGerarNFe, true);
  if (ok)
    for (int i = antes; i < Count(); ++i) Items(i).NomeArq = CaminhoArquivo;
  return ok;
}

bool TNotasFiscais::LoadFromStream(std::istream& AStream, bool AGerarNFe) {
  AStream.clear();
  AStream.seekg(0);
  const std::string texto((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
  return LoadFromString(texto, AGerarNFe);
}

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFe) {
  return Carregar(AXMLString, AGerarNFe, false);
}

bool TNotasFiscais::Carregar(const std::string& AXMLString, bool AGerarNFe, bool explicarSemNota) {
  std::string texto = AXMLString;
  if (DeclaraUtf8(texto)) {
    if (!rtl::IsValidUtf8(texto)) texto = Cp1252ParaUtf8(texto);
    texto = RetirarDeclaracaoXML(std::move(texto));
  }
  const int antes = Count();
  for (std::size_t fimNFe = texto.find("</NFe>"); fimNFe != std::string::npos; fimNFe = texto.find("</NFe>")) {
    const std::size_t fim = FimDoDocumento(texto, fimNFe + 6);
    const std::size_t inicio = std::min(AberturaDeNota(texto), fimNFe);
    LerNota(texto.substr(inicio, fim - inicio), AGerarNFe);
    texto = rtl::Trim(texto.substr(fim));
  }
  // A note cut short has no end: reading it raises the reason it cannot be
  // loaded. When asked, so does a text that holds no note at all (an event,
  // a note whose elements carry a prefix, anything else).
  const bool semNota = explicarSemNota && Count() == antes && !rtl::Trim(texto).empty();
  if (AberturaDeNota(texto) != std::string::npos || semNota)
    LerNota(texto, AGerarNFe);
  return Count() > 0;
}

void TNotasFiscais::LerNota(const std::string& documento, bool AGerarNFe) {
  NotaFiscal& nota = Add();
  try {
    nota.LerXML(documento);
    if (AGerarNFe) nota.GerarXML();
  } catch (...) {
    itens_.pop_back();
    throw;
  }
}

bool TNotasFiscais::GravarXML(const std::string& APathNomeArquivo) {
  const std::filesystem::path caminho(APathNomeArquivo);
  const std::string nome = caminho.filename().string();
  const std::string pasta = caminho.parent_path().string();
  bool ok = true;
  for (auto& n : itens_) {
    if (!ok) break;
    ok = n->GravarXML(nome, pasta);
  }
  return ok;
}

}  // namespace nfe
