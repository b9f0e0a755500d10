#include "nfe/readers/ConferenciaXml.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <limits>
#include <memory>

#include "nfe/model/ErroXml.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/ConversoesLeitura.h"

namespace nfe::leitura {

namespace {

struct TLiberaLeitor {
  void operator()(xmlTextReader* leitor) const { xmlFreeTextReader(leitor); }
};

std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// The first error the parser reports, in the user's words (the parser's
// error lives only during the call); warnings do not make a document bad.
struct TPrimeiroErro {
  bool houve = false;
  int codigo = 0;
  int linha = 0;
  std::string texto;
};

void GuardarErro(void* destino, xmlErrorPtr erro) {
  auto* primeiro = static_cast<TPrimeiroErro*>(destino);
  if (primeiro->houve || erro == nullptr || erro->level < XML_ERR_ERROR) return;
  primeiro->houve = true;
  primeiro->codigo = erro->code;
  primeiro->linha = erro->line;
  primeiro->texto = TextoDoErroXml(*erro);
}

[[noreturn]] void MalFormado(const std::string& texto) {
  throw EFiscDFeException(texto.empty() ? TextoXmlMalFormado() : texto);
}

}  // namespace

std::vector<TElementoXml> ConferirXml(std::string_view texto, int niveis) {
  if (texto.size() > kTamanhoMaximoDocumento)
    throw EFiscDFeException("Documento XML maior que o limite de " +
                            std::to_string(kTamanhoMaximoDocumento / (1024 * 1024)) + " MB");
  static_assert(kTamanhoMaximoDocumento <= static_cast<std::size_t>(std::numeric_limits<int>::max()));

  if (texto.empty()) MalFormado(TextoXmlMalFormado("o documento está vazio"));
  // Texts reach the readers in UTF-8, whatever their declaration says.
  std::unique_ptr<xmlTextReader, TLiberaLeitor> leitor(
      xmlReaderForMemory(texto.data(), static_cast<int>(texto.size()), nullptr, "UTF-8",
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!leitor) throw EFiscDFeException("Memória insuficiente para ler o documento XML");
  TPrimeiroErro erro;
  xmlTextReaderSetStructuredErrorHandler(leitor.get(), &GuardarErro, &erro);

  std::vector<TElementoXml> elementos;
  std::vector<std::string> abertos;  // the elements not closed yet, innermost last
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
        if (xmlTextReaderIsEmptyElement(leitor.get()) == 0) abertos.push_back(S(xmlTextReaderConstName(leitor.get())));
        const int nivel = xmlTextReaderDepth(leitor.get()) + 1;
        if (nivel <= niveis)
          elementos.push_back({nivel, S(xmlTextReaderConstLocalName(leitor.get())),
                               S(xmlTextReaderConstNamespaceUri(leitor.get()))});
        break;
      }
      case XML_READER_TYPE_END_ELEMENT:
        if (!abertos.empty()) abertos.pop_back();
        break;
      default: break;
    }
  }
  // The reader finds a text cut short only at its end, and reports it as
  // content after the end.
  if (erro.codigo == XML_ERR_DOCUMENT_END && !abertos.empty())
    MalFormado(TextoXmlMalFormado("o documento acaba antes de fechar o elemento <" + abertos.back() + ">", erro.linha));
  if (lido != 0 || erro.houve) MalFormado(erro.texto);
  if (elementos.empty()) MalFormado(TextoXmlMalFormado("o documento não tem elementos"));
  return elementos;
}

bool NoNamespaceDaNFe(const TElementoXml& elemento) {
  return elemento.ns.empty() || elemento.ns == kNamespaceNFe;
}

}  // namespace nfe::leitura
