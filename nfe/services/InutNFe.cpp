/*
 * Writes the request that voids a range of note numbers and reads back a stored request, answer or
 * processed voiding. GerarXML derives the identifier from the fields and writes the XML, gathering
 * alerts instead of stopping. Reading goes the other way in two passes over the same text:
 * TinutNFe takes the request fields and the signature, then a temporary TRetInutNFe takes the
 * answer, which is copied into RetInutNFe. The root is checked before any field is stored.
 */
#include "nfe/services/InutNFe.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/ValidadoresDFe.h"
#include "nfe/readers/ConferenciaXml.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "nfe/services/LeituraRespostas.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

// Pads to the width but never cuts: 7 at width 3 gives 007, while 1234 stays 1234. The sign is
// dropped, so a negative number cannot put a dash in the identifier.
std::string NumeroComZeros(long long n, std::size_t largura) {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (s.size() < largura) s.insert(0, largura - s.size(), '0');
  return s;
}

// Line breaks become ";" before the writer prepares the text as it does every other.
std::string Justificativa(const std::string& texto) {
  // The pair goes first, so a Windows line break becomes one semicolon and not two. Trimming comes
  // last, so a break at the end of the text remains as a semicolon.
  std::string r = rtl::ReplaceAll(texto, "\r\n", ";");
  r = rtl::ReplaceAll(std::move(r), "\r", ";");
  r = rtl::ReplaceAll(std::move(r), "\n", ";");
  return rtl::Trim(r);
}

}  // namespace

std::string IdInutilizacao(int cUF, int ano, const std::string& CNPJ, int modelo, int serie, int nNFIni, int nNFFin) {
  std::string documento = rtl::OnlyDigits(CNPJ);
  if (cUF == 51 && documento.size() == 11) documento = "000" + documento;
  // With a 14-digit document the result has 2 + 2 + 2 + 14 + 2 + 3 + 9 + 9 = 43 characters. State
  // 35, year 2024, model 55, series 1 and numbers 10 to 12 give ID3524, the document, 55, 001,
  // 000000010 and 000000012. The year is padded to four digits before the cut, so 24 and 2024 both
  // give 24.
  return "ID" + NumeroComZeros(cUF, 2) + NumeroComZeros(ano, 4).substr(2) + documento + NumeroComZeros(modelo, 2) +
         NumeroComZeros(serie, 3) + NumeroComZeros(nNFIni, 9) + NumeroComZeros(nNFFin, 9);
}

// Changes the object as well as writing: ano is shortened and ID is replaced. Alerts do not
// interrupt it, so the text is complete even when the result is false.
bool TinutNFe::GerarXML() {
  // 2024 becomes 24, and a second call leaves 24 alone.
  if (ano > 2000) ano -= 2000;
  ID = IdInutilizacao(cUF, ano, CNPJ, modelo, serie, nNFIni, nNFFin);

  TGerador& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.wGrupo("inutNFe xmlns=\"" + NameSpaceURI + "\" versao=\"" + Versao + "\"");
  g.wGrupo("infInut Id=\"" + ID + "\"");
  // The numeric parts are padded, so a short identifier points to the document: 11 digits outside
  // state 51 give 40 characters.
  if (ID.size() < 43) g.wAlerta("DP04", "ID", "Identificador da inutilização", "ID de inutilização inválido");
  g.wCampo(T::tcStr, "DP05", "tpAmb", 1, 1, 1, TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(T::tcStr, "DP06", "xServ", 10, 10, 1, "INUTILIZAR", "Serviço Solicitado");
  g.wCampo(T::tcInt, "DP07", "cUF", 2, 2, 1, cUF, "Código IBGE da UF");
  if (!CodigoUFValido(cUF)) g.wAlerta("DP07", "cUF", "Código IBGE da UF", "Conteúdo inválido");
  g.wCampo(T::tcInt, "DP08", "ano", 2, 2, 1, ano, "Ano");
  const std::string digitos = rtl::OnlyDigits(CNPJ);
  // State 51 may name a CPF here, written with its own digits; the three leading zeros belong to
  // the identifier alone.
  if (cUF == 51) {
    g.wCampoCNPJCPF("DP09", "DP09", digitos, true, true);
  } else {
    g.wCampo(T::tcStr, "DP09", "CNPJ", 14, 14, 1, digitos, "CNPJ(MF)");
    if (!CNPJValido(digitos)) g.wAlerta("DP09", "CNPJ", "CNPJ(MF)", "Conteúdo inválido");
  }
  g.wCampo(T::tcInt, "DP10", "mod", 2, 2, 1, modelo, "Modelo do Documento Fiscal");
  g.wCampo(T::tcInt, "DP11", "serie", 1, 3, 1, serie, "Série do Documento Fiscal");
  g.wCampo(T::tcInt, "DP12", "nNFIni", 1, 9, 1, nNFIni, "Numero inicial");
  g.wCampo(T::tcInt, "DP13", "nNFFin", 1, 9, 1, nNFFin, "Numero final");
  if (nNFFin < nNFIni)
    g.wAlerta("DP13", "nNFFin", "Numero final", "O numero final não pode ser menor que o inicial");
  g.wCampo(T::tcStr, "CP14", "xJust", 15, 255, 1, Justificativa(xJust), "Justificativa");
  g.wGrupo("/infInut");
  // An unsigned request has no URI and gets no signature block. The block is made by its own
  // generator, so the indentation setting is passed on, and it is placed after infInut, inside
  // inutNFe.
  if (!signature.URI.empty()) {
    signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
    signature.GerarXML();
    g.wTexto(signature.Gerador.ArquivoFormatoXML);
  }
  g.wGrupo("/inutNFe");
  return g.ListaDeAlertas.empty();
}

// Keeping only digits drops the ID prefix, so GerarXML or a reading must have filled ID first;
// with an empty one only the suffix is left.
std::string TinutNFe::ObterNomeArquivo() const { return rtl::OnlyDigits(ID) + "-ped-inu.xml"; }

namespace {

using respostas::Ambiente;
using respostas::Inteiro;
using respostas::Recusado;
using respostas::Texto;

// A stored voiding is the request, the processed voiding or the answer,
// whole and in the NF-e namespace (or in none): its root's name, or empty
// for anything else.
std::string RaizDeInutilizacao(const std::string& texto) {
  try {
    const leitura::TElementoXml raiz = leitura::ConferirXml(texto, 1).front();
    const bool conhecida = raiz.nome == "inutNFe" || raiz.nome == "ProcInutNFe" || raiz.nome == "retInutNFe";
    return conhecida && leitura::NoNamespaceDaNFe(raiz) ? raiz.nome : std::string();
  } catch (const EFiscDFeException&) {
    return {};
  }
}

// Whether the first infInut of the text declares an Id (an answer may leave
// it out; a declared one is never empty).
bool DeclaraId(const std::string& texto) {
  const std::size_t inicio = texto.find("<infInut");
  if (inicio == std::string::npos) return false;
  // Only the opening tag is searched, so an Id further inside does not count. The space before Id
  // keeps longer attribute names ending in those letters from matching.
  const std::size_t fim = texto.find('>', inicio);
  return texto.substr(inicio, fim - inicio).find(" Id=") != std::string::npos;
}

// For Mato Grosso (51) the taxpayer may be an individual: CNPJ, else CPF.
std::string Documento(TLeitor& l, int cUF) {
  const std::string cnpj = Texto(l, "CNPJ");
  return cUF == 51 && cnpj.empty() ? Texto(l, "CPF") : cnpj;
}

}  // namespace

// Takes the answer's own group when there is one and falls back to infInut, so in a processed
// voiding the fields come from the answer and not the request. The request contributes its Id,
// read first. A failure midway returns false with the fields read so far left in place.
bool TRetInutNFe::LerXml() {
  try {
    if (Recusado(Arquivo) || Arquivo.size() > leitura::kTamanhoMaximoDocumento) return false;
    TLeitor l;
    l.Arquivo(Arquivo);
    if (!l.rExtrai(1, "inutNFe").empty()) Id = l.rAtributo("Id").AsString();
    if (l.rExtrai(1, "retInutNFe").empty() && l.rExtrai(1, "infInut").empty()) return false;
    versao = l.rAtributo("versao").AsString();
    tpAmb = Ambiente(l);
    verAplic = Texto(l, "verAplic");
    cStat = Inteiro(l, "cStat");
    xMotivo = Texto(l, "xMotivo");
    cUF = Inteiro(l, "cUF");
    ano = Inteiro(l, "ano");
    CNPJ = Documento(l, cUF);
    Modelo = Inteiro(l, "mod");
    Serie = Inteiro(l, "serie");
    nNFIni = Inteiro(l, "nNFIni");
    nNFFin = Inteiro(l, "nNFFin");
    dhRecbto = l.rCampo(T::tcDatHor, "dhRecbto").AsDateTime();
    nProt = Texto(l, "nProt");
    // The justification is read last because this cut moves the reader from the answer to the
    // first infInut.
    if (!l.rExtrai(1, "infInut").empty()) xJust = Texto(l, "xJust");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TinutNFe::LerXML(const std::string& CaminhoArquivo) {
  TLeitor arquivo;
  arquivo.CarregarArquivo(CaminhoArquivo);
  // The try block is in the method called here, so an exception raised while loading the file
  // reaches the caller.
  return LerXMLFromString(arquivo.Arquivo());
}

bool TinutNFe::LerXMLFromString(const std::string& AXML) {
  TRetInutNFe resposta;
  std::string raiz;
  try {
    raiz = RaizDeInutilizacao(AXML);
    // Returning here leaves the object as it was. A failure further down can leave some fields
    // already replaced.
    if (raiz.empty()) return false;
    TLeitor l;
    l.Arquivo(AXML);
    if (!l.rExtrai(1, "infInut").empty()) {
      XML = AXML;
      ID = l.rAtributo("Id").AsString();
      Versao = l.rAtributo("versao").AsString();
      tpAmb = Ambiente(l);
      cUF = Inteiro(l, "cUF");
      ano = Inteiro(l, "ano");
      CNPJ = Documento(l, cUF);
      modelo = Inteiro(l, "mod");
      serie = Inteiro(l, "serie");
      nNFIni = Inteiro(l, "nNFIni");
      nNFFin = Inteiro(l, "nNFFin");
      xJust = Texto(l, "xJust");
    }
    if (!l.rExtrai(1, "Signature").empty()) respostas::LerAssinatura(l, signature);
  } catch (const std::exception&) {
    return false;
  }
  resposta.Arquivo = AXML;
  const bool ok = resposta.LerXml();
  // With no identifier from infInut, the one found on inutNFe serves, and the environment is taken
  // along with it.
  if (ID.empty()) {
    ID = resposta.Id;
    tpAmb = resposta.tpAmb;
  }
  TRetInutNFe& r = RetInutNFe;
  r.Id = resposta.Id;
  r.tpAmb = resposta.tpAmb;
  r.verAplic = resposta.verAplic;
  r.cStat = resposta.cStat;
  r.xMotivo = resposta.xMotivo;
  r.cUF = resposta.cUF;
  r.xJust = resposta.xJust;
  r.ano = resposta.ano;
  r.CNPJ = resposta.CNPJ;
  r.Modelo = resposta.Modelo;
  r.Serie = resposta.Serie;
  r.nNFIni = resposta.nNFIni;
  r.nNFFin = resposta.nNFFin;
  r.dhRecbto = resposta.dhRecbto;
  r.nProt = resposta.nProt;
  // A request or a processed voiding without its Id names no range of
  // numbers that was voided; the authority's answer may leave its Id out.
  const bool respostaSemId = raiz == "retInutNFe" && !DeclaraId(AXML);
  // An answer whose infInut carries no Id attribute is accepted without one, but an answer that
  // declares an empty Id is refused, as is a request or processed voiding that leaves ID empty.
  return ok && (!ID.empty() || respostaSemId);
}

}  // namespace nfe
