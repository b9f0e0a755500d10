/*
 * Validates an XML document against a schema file with libxml2 and returns the problems as text,
 * one per line. Validar resolves the path, takes the compiled schema from the process-wide cache,
 * parses the document and then validates the tree. ColetarErro is the callback for both schema
 * compilation and validation; it turns each libxml2 error into a line with its place in the
 * document. An invalid document is reported by returning false, while an unusable schema or lack
 * of memory raises EFiscDFeException.
 */
#include "nfe/model/ValidadorSchema.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "nfe/model/ErroXml.h"
#include "nfe/model/FiscDFeException.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace fs = std::filesystem;

namespace {

#if LIBXML_VERSION >= 21200
using TErroXml = const xmlError*;
#else
using TErroXml = xmlErrorPtr;
#endif

// Namespaces in braces ("{http://...}NCM") only lengthen the messages.
std::string SemNamespaces(std::string texto) {
  for (std::size_t ini = texto.find("{http"); ini != std::string::npos; ini = texto.find("{http", ini)) {
    const std::size_t fim = texto.find('}', ini);
    // An opening without its brace would be found again for ever, so the loop ends here.
    if (fim == std::string::npos) break;
    texto.erase(ini, fim - ini + 1);
  }
  return texto;
}

// "/NFe/infNFe/det[2]/prod/NCM": names without prefixes, with the position
// among siblings of the same name when there are several.
std::string CaminhoDoElemento(const xmlNode* no) {
  std::vector<std::string> partes;
  // Climbs from the element to the root; the document node above the root is not an element and
  // ends the loop. The parts are therefore collected innermost first and reversed below.
  for (; no && no->type == XML_ELEMENT_NODE; no = no->parent) {
    int posicao = 1, iguais = 0;
    // Goes through all the siblings, even after finding the element, because the index is shown
    // only if another one has the same name.
    for (const xmlNode* irmao = no->parent ? no->parent->children : nullptr; irmao; irmao = irmao->next) {
      if (irmao->type != XML_ELEMENT_NODE || !xmlStrEqual(irmao->name, no->name)) continue;
      ++iguais;
      if (irmao == no) posicao = iguais;
    }
    std::string parte = reinterpret_cast<const char*>(no->name);
    if (iguais > 1) parte += "[" + std::to_string(posicao) + "]";
    partes.push_back(std::move(parte));
  }
  std::string caminho;
  for (auto it = partes.rbegin(); it != partes.rend(); ++it) caminho += "/" + *it;
  return caminho;
}

// Prefers the element's path to the column, since a path still makes sense when the whole document
// is on one line.
std::string LinhaDeErro(const xmlError& e) {
  std::string linha = "Linha " + std::to_string(e.line);
  if (e.node && static_cast<const xmlNode*>(e.node)->type == XML_ELEMENT_NODE)
    linha += ", " + CaminhoDoElemento(static_cast<const xmlNode*>(e.node));
  else if (e.int2 > 0)
    linha += ", coluna " + std::to_string(e.int2);
  // One problem per line: line breaks inside a quoted value become blanks.
  std::string mensagem = rtl::Trim(SemNamespaces(e.message ? e.message : "erro sem descrição"));
  for (char& c : mensagem)
    if (c == '\n' || c == '\r') c = ' ';
  return linha + ": " + mensagem;
}

void ColetarErro(void* destino, TErroXml erro) {
  // Drops warnings, so they neither reach the caller's text nor count as a reported error.
  if (!erro || erro->level < XML_ERR_ERROR) return;
  auto& linhas = *static_cast<std::vector<std::string>*>(destino);
  linhas.push_back(LinhaDeErro(*erro));
}

std::string Juntar(const std::vector<std::string>& linhas) { return rtl::Join(linhas, "\n"); }

// The compiled schemas of the process, one per file, kept until the file
// changes. A compiled schema is read-only while validating, so threads share it.
class TCacheSchemas {
public:
  // A function-local static is initialised once even when several threads arrive together, so
  // xmlInitParser has run before any schema is compiled here.
  static TCacheSchemas& Instancia() {
    static TCacheSchemas cache;
    return cache;
  }

  std::shared_ptr<const xmlSchema> Obter(const std::string& caminho) {
    std::error_code erro;
    // Read before compiling: if the file changes meanwhile, the stored time is the older one and
    // the next call compiles again.
    const fs::file_time_type alteracao = fs::last_write_time(caminho, erro);
    if (erro) throw EFiscDFeException("Arquivo de Schema não encontrado: " + caminho);
    // Held during compilation, so threads asking for the same new schema compile it once; requests
    // for other files wait as well.
    std::lock_guard<std::mutex> trava(mutex_);
    // Creates an empty entry for a new path. If Compilar throws, the entry keeps its previous
    // state and the next call tries again.
    auto& entrada = schemas_[caminho];
    // Tests for a different time, not a later one, so putting an older file back also triggers a
    // new compilation.
    if (!entrada.schema || entrada.alteracao != alteracao) {
      entrada.schema = Compilar(caminho);
      entrada.alteracao = alteracao;
    }
    // The caller shares ownership, so a validation in progress keeps its schema when the cache
    // replaces the entry.
    return entrada.schema;
  }

private:
  TCacheSchemas() { xmlInitParser(); }

  static std::shared_ptr<const xmlSchema> Compilar(const std::string& caminho) {
    std::vector<std::string> erros;
    xmlSchemaParserCtxtPtr contexto = xmlSchemaNewParserCtxt(caminho.c_str());
    if (!contexto) throw EFiscDFeException("Não foi possível ler o Schema: " + caminho);
    xmlSchemaSetParserStructuredErrors(contexto, ColetarErro, &erros);
    xmlSchemaPtr schema = xmlSchemaParse(contexto);
    // Freed before the result is tested, so both the success and the failure path release it.
    xmlSchemaFreeParserCtxt(contexto);
    if (!schema) throw EFiscDFeException("Falha ao compilar o Schema " + caminho + ":\n" + Juntar(erros));
    // xmlSchemaFree takes a non-const pointer, hence the cast in the deleter.
    return std::shared_ptr<const xmlSchema>(schema, [](const xmlSchema* s) { xmlSchemaFree(const_cast<xmlSchema*>(s)); });
  }

  struct TEntrada {
    std::shared_ptr<const xmlSchema> schema;
    fs::file_time_type alteracao{};
  };
  std::mutex mutex_;
  std::map<std::string, TEntrada> schemas_;
};

struct TLiberaDocumento {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct TLiberaParser {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct TLiberaValidacao {
  void operator()(xmlSchemaValidCtxt* c) const { xmlSchemaFreeValidCtxt(c); }
};

}  // namespace

// The result is also the cache key. Normalising makes "schemas/./nfe.xsd" and "schemas/nfe.xsd"
// one entry; it works on the text alone, without touching the disk.
std::string TValidadorSchema::CaminhoSchema(const std::string& ArquivoSchema) const {
  const fs::path arquivo(ArquivoSchema);
  if (arquivo.is_absolute() || PathSchemas.empty()) return arquivo.lexically_normal().string();
  return (fs::path(PathSchemas) / arquivo).lexically_normal().string();
}

bool TValidadorSchema::Validar(std::string_view XML, const std::string& ArquivoSchema, std::string& Erros) const {
  Erros.clear();
  // Held until the end of the method, because the validation context uses the schema without
  // owning it. A missing schema throws before the document is parsed.
  const std::shared_ptr<const xmlSchema> schema = TCacheSchemas::Instancia().Obter(CaminhoSchema(ArquivoSchema));

  // libxml2 takes the length as int, so this test is what makes the cast below keep its value.
  if (XML.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    Erros = "Documento grande demais para validar";
    return false;
  }
  // No network, no entity expansion, no DTD: the document is outside input.
  std::unique_ptr<xmlParserCtxt, TLiberaParser> parser(xmlNewParserCtxt());
  if (!parser) throw EFiscDFeException("Sem memória para validar o documento");
  std::unique_ptr<xmlDoc, TLiberaDocumento> documento;
  Erros = ErroDaLeitura([&] {
    // The two NO flags stop libxml2 from printing its own messages. XML_PARSE_NOENT and
    // XML_PARSE_DTDLOAD stay out, as setting them would turn on entity substitution and DTD
    // loading.
    documento.reset(xmlCtxtReadMemory(parser.get(), XML.data(), static_cast<int>(XML.size()), "documento.xml",
                                      nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    return documento != nullptr;
  });
  // Erros already has the reading error at this point.
  if (!documento) return false;
  // The parser's copy of the text goes before validating, while the heap
  // holds little else to put in order.
  parser.reset();

  std::unique_ptr<xmlSchemaValidCtxt, TLiberaValidacao> validacao(
      xmlSchemaNewValidCtxt(const_cast<xmlSchema*>(schema.get())));
  if (!validacao) throw EFiscDFeException("Sem memória para validar o documento");
  std::vector<std::string> linhas;
  xmlSchemaSetValidStructuredErrors(validacao.get(), ColetarErro, &linhas);
  const int resultado = xmlSchemaValidateDoc(validacao.get(), documento.get());
  // libxml2 returns a positive code for an invalid document and -1 for an internal failure, which
  // may come without any collected error; this line keeps a false result from having an empty
  // text.
  if (resultado != 0 && linhas.empty()) linhas.push_back("Documento não confere com o Schema " + ArquivoSchema);
  Erros = Juntar(linhas);
  // Zero alone means valid.
  return resultado == 0;
}

}  // namespace nfe
