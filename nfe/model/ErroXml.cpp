/*
 * Turns libxml2's parse failures into Portuguese messages for the user. ErroDaLeitura puts a guard
 * in place of libxml2's structured error handler, runs the caller's parse and, when that gives no
 * document, hands the first error kept to TextoDoErroXml. That function logs the raw error and
 * then picks the text: an I/O error gets a sentence about the file, and the others go through
 * Motivo and TextoXmlMalFormado. The guard puts the former handler back when it is destroyed.
 */
#include "nfe/model/ErroXml.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <iostream>

#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

constexpr const char* kMotivoGeral = "a estrutura do documento não é XML válido";

// Turns null into an empty text, because libxml2 leaves unused string fields null; the trim also
// drops the newline that ends its messages.
std::string Texto(const char* s) { return s ? rtl::Trim(s) : std::string(); }

// The reason of a parser's error code; the generic one for the rare codes.
std::string Motivo(const xmlError& e) {
  // What str1, str2 and int1 hold depends on the error code, so check those fields before moving a
  // code to another case.
  switch (e.code) {
    case XML_ERR_INTERNAL_ERROR:
      // The parser's limits: the depth it names, or a text or name too long.
      return e.int1 > 0 ? "o documento tem elementos aninhados em mais de " + std::to_string(e.int1) + " níveis"
                        : "o documento tem um texto ou um nome longo demais para ser lido";
    case XML_ERR_NO_MEMORY: return "não há memória para ler o documento";
    case XML_ERR_DOCUMENT_START:
    case XML_ERR_DOCUMENT_EMPTY: return "o documento está vazio ou não começa por um elemento XML";
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT: return "há conteúdo depois do fim do documento";
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_CHARREF_AT_EOF:
    case XML_ERR_CHARREF_IN_PROLOG:
    case XML_ERR_CHARREF_IN_EPILOG: return "o documento traz a referência a um caractere que o XML não permite";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
      // rfind from position 0 is a starts-with test. libxml2 begins str1 with "Bytes:" when it
      // lists input bytes that are not valid UTF-8, which tells that error from a forbidden
      // character.
      return Texto(e.str1).rfind("Bytes:", 0) == 0
                 ? "o documento traz bytes que não são texto UTF-8 (a codificação do arquivo não é a declarada)"
                 : "o documento traz um caractere que o XML não permite";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
      return "o documento usa a entidade &" + Texto(e.str1) + "; sem declará-la (entidades não são aceitas)";
    case XML_ERR_ENTITYREF_AT_EOF:
    case XML_ERR_ENTITYREF_IN_PROLOG:
    case XML_ERR_ENTITYREF_IN_EPILOG:
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_UNPARSED_ENTITY:
    case XML_ERR_ENTITY_IS_EXTERNAL:
    case XML_ERR_ENTITY_IS_PARAMETER:
    case XML_ERR_ENTITY_LOOP:
    case XML_ERR_ENTITY_PROCESSING: return "o documento usa entidades, que não são aceitas";
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
      return "o documento traz um & que não começa uma referência (o caractere & se escreve &amp;)";
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_ENCODING_NAME:
      return "o documento declara uma codificação que não é conhecida (" + Texto(e.str1) + ")";
    case XML_ERR_LT_IN_ATTRIBUTE: return "o valor de um atributo traz o caractere <";
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_LITERAL_NOT_STARTED:
    case XML_ERR_LITERAL_NOT_FINISHED: return "um atributo está sem valor ou sem as aspas do valor";
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_NS_ERR_ATTRIBUTE_REDEFINED:
      return "o atributo " + Texto(e.str1) + " aparece duas vezes no mesmo elemento";
    case XML_ERR_COMMENT_NOT_FINISHED: return "um comentário não foi fechado";
    case XML_ERR_CDATA_NOT_FINISHED: return "uma seção CDATA não foi fechada";
    case XML_ERR_RESERVED_XML_NAME: return "a declaração XML (<?xml ...?>) só pode estar no início do documento";
    case XML_ERR_TAG_NAME_MISMATCH:
      return "o elemento <" + Texto(e.str1) + "> é fechado por </" + Texto(e.str2) + ">";
    case XML_ERR_TAG_NOT_FINISHED:
      return "o documento acaba antes de fechar o elemento <" + Texto(e.str1) + ">";
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_EQUAL_REQUIRED:
    case XML_ERR_SPACE_REQUIRED:
    case XML_ERR_NOT_WELL_BALANCED: return "a marcação de um elemento está incompleta ou malformada";
    case XML_ERR_NAME_TOO_LONG: return "o documento tem um nome longo demais";
    case XML_NS_ERR_UNDEFINED_NAMESPACE:
      return "o prefixo " + Texto(e.str1) + " é usado sem a declaração do seu namespace";
    default: return kMotivoGeral;
  }
}

// Keeps the first error of the parses of this thread while it lives.
class TGuardaPrimeiroErro {
public:
  // The former handler and its context are read before the guard registers itself; read later,
  // they would be the guard's own and could not be restored.
  TGuardaPrimeiroErro() : anterior_(xmlStructuredError), contextoAnterior_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(this, &Guardar);
  }
  // The handler is restored first, so libxml2 no longer points at this object; the reset then
  // frees the strings that xmlCopyError duplicated.
  ~TGuardaPrimeiroErro() {
    xmlSetStructuredErrorFunc(contextoAnterior_, anterior_);
    xmlResetError(&primeiro_);
  }
  // Not copyable: libxml2 holds this object's address, and two copies would both free the strings
  // in primeiro_.
  TGuardaPrimeiroErro(const TGuardaPrimeiroErro&) = delete;
  TGuardaPrimeiroErro& operator=(const TGuardaPrimeiroErro&) = delete;

  // The pointer leads into the guard, so it must not be used after the guard is gone.
  const xmlError* Primeiro() const { return primeiro_.code != XML_ERR_OK ? &primeiro_ : nullptr; }

private:
  // Static because libxml2 takes a plain function pointer; the object comes back through the
  // context argument.
  static void Guardar(void* guarda, xmlErrorPtr erro) {
    auto* self = static_cast<TGuardaPrimeiroErro*>(guarda);
    // A file that cannot be opened comes as a warning (the parse then fails).
    const bool conta = erro != nullptr && (erro->level >= XML_ERR_ERROR || erro->domain == XML_FROM_IO);
    // The copy must be deep, since libxml2 reuses its own error record. Once a code is stored,
    // later errors are ignored.
    if (conta && self->primeiro_.code == XML_ERR_OK) xmlCopyError(erro, &self->primeiro_);
  }

  xmlStructuredErrorFunc anterior_;
  void* contextoAnterior_;
  xmlError primeiro_{};
};

}  // namespace

std::string TextoXmlMalFormado(const std::string& motivo, int linha) {
  return "Documento XML mal formado ou incompleto" + (linha > 0 ? " (linha " + std::to_string(linha) + ")" : "") +
         ": " + (motivo.empty() ? kMotivoGeral : motivo);
}

void RegistrarErroXml(const _xmlError& erro) {
  std::cerr << "XML (libxml2, código " << erro.code << ", linha " << erro.line << "): " << Texto(erro.message) << '\n';
}

std::string TextoDoErroXml(const _xmlError& erro) {
  RegistrarErroXml(erro);
  // A file the parser could not open is not a badly formed document.
  if (erro.domain == XML_FROM_IO) {
    // The file name may be null in an I/O error; str1 is then used, and with neither the message
    // names no file.
    const std::string arquivo = Texto(erro.file ? erro.file : erro.str1);
    return "O arquivo do documento XML não pôde ser aberto" + (arquivo.empty() ? "" : ": " + arquivo);
  }
  return TextoXmlMalFormado(Motivo(erro), erro.line);
}

// A successful parse returns empty even if errors were recorded. The guard outlives the building
// of the message, which reads its error, and restores the handler even if `ler` throws.
std::string ErroDaLeitura(const std::function<bool()>& ler) {
  TGuardaPrimeiroErro guarda;
  if (ler()) return {};
  return guarda.Primeiro() ? TextoDoErroXml(*guarda.Primeiro()) : TextoXmlMalFormado();
}

}  // namespace nfe
