#include "nfe/readers/ConferenciaXml.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <limits>
#include <memory>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "platform/rtl/Strings.h"

namespace nfe::leitura {

namespace {

struct TLiberaLeitor {
  void operator()(xmlTextReader* leitor) const { xmlFreeTextReader(leitor); }
};

std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// The first error the parser reports; warnings do not make a document bad.
struct TPrimeiroErro {
  bool houve = false;
  std::string mensagem;
  int linha = 0;
};

void GuardarErro(void* destino, xmlErrorPtr erro) {
  auto* primeiro = static_cast<TPrimeiroErro*>(destino);
  if (primeiro->houve || erro == nullptr || erro->level < XML_ERR_ERROR) return;
  primeiro->houve = true;
  primeiro->mensagem = erro->message ? rtl::Trim(erro->message) : std::string();
  primeiro->linha = erro->line;
}

[[noreturn]] void MalFormado(const TPrimeiroErro& erro) {
  std::string motivo = "Documento XML mal formado ou incompleto";
  if (erro.linha > 0) motivo += " (linha " + std::to_string(erro.linha) + ")";
  if (!erro.mensagem.empty()) motivo += ": " + erro.mensagem;
  throw EFiscDFeException(motivo);
}

}  // namespace

std::vector<TElementoXml> ConferirXml(std::string_view texto, int niveis) {
  if (texto.size() > kTamanhoMaximoDocumento)
    throw EFiscDFeException("Documento XML maior que o limite de " +
                            std::to_string(kTamanhoMaximoDocumento / (1024 * 1024)) + " MB");
  static_assert(kTamanhoMaximoDocumento <= static_cast<std::size_t>(std::numeric_limits<int>::max()));

  // Texts reach the readers in UTF-8, whatever their declaration says.
  std::unique_ptr<xmlTextReader, TLiberaLeitor> leitor(
      xmlReaderForMemory(texto.data(), static_cast<int>(texto.size()), nullptr, "UTF-8",
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!leitor) throw EFiscDFeException("Memória insuficiente para ler o documento XML");
  TPrimeiroErro erro;
  xmlTextReaderSetStructuredErrorHandler(leitor.get(), &GuardarErro, &erro);

  std::vector<TElementoXml> elementos;
  int lido = 0;
  while ((lido = xmlTextReaderRead(leitor.get())) == 1 && !erro.houve) {
    switch (xmlTextReaderNodeType(leitor.get())) {
      case XML_READER_TYPE_DOCUMENT_TYPE: throw EFiscDFeException("Documento XML com DTD não é aceito");
      case XML_READER_TYPE_ELEMENT: {
        // The scanning readers find tags by their plain names; the
        // authority refuses prefixes on its documents for the same reason.
        if (xmlTextReaderConstPrefix(leitor.get()) != nullptr)
          throw EFiscDFeException("Uso de prefixo de namespace não permitido: <" +
                                  S(xmlTextReaderConstName(leitor.get())) + ">");
        const int nivel = xmlTextReaderDepth(leitor.get()) + 1;
        if (nivel <= niveis)
          elementos.push_back({nivel, S(xmlTextReaderConstLocalName(leitor.get())),
                               S(xmlTextReaderConstNamespaceUri(leitor.get()))});
        break;
      }
      default: break;
    }
  }
  if (lido != 0 || erro.houve) MalFormado(erro);
  if (elementos.empty()) MalFormado({true, "o documento não tem elementos", 0});
  return elementos;
}

bool NoNamespaceDaNFe(const TElementoXml& elemento) {
  return elemento.ns.empty() || elemento.ns == kNamespaceNFe;
}

}  // namespace nfe::leitura
