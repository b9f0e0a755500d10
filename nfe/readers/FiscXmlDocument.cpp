/*
 * Wraps a libxml2 tree in C++ objects for reading, building and writing XML, and converts node
 * text to typed values. A text or file is parsed into a document, Carregar takes it over, and the
 * wrapper of the root builds wrappers for everything below it. Edits go to the tree and to the
 * wrapper lists together, while Xml writes from the tree alone. The document owns the attached
 * nodes and the wrappers only point at them, so wrappers must be destroyed before the tree.
 * ConteudoDoNo, near the end, picks a conversion by a numeric type code and leans on the date and
 * number helpers at the top.
 */
#include "nfe/readers/FiscXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "nfe/model/ErroXml.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// Without XML_PARSE_NOENT or XML_PARSE_DTDLOAD, entities are not substituted and no external DTD
// is loaded. The other two flags stop the parser from printing its messages; the reason for a
// failure comes from ErroDaLeitura.
constexpr int kOpcoesLeitura = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The pointer looks into the string's own buffer, so it must not be kept after the string changes
// or goes away.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
// libxml2 uses null for an absent name, prefix or content; here that becomes an empty string.
std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// A parse of a text from outside: no DTD, no entities, no network.
xmlDocPtr Ler(const std::string& texto, const char* nome) {
  if (texto.empty()) throw EFiscXmlException(TextoXmlMalFormado("o documento está vazio"));
  xmlDocPtr doc = nullptr;
  const std::string erro = ErroDaLeitura([&] {
    // Naming the encoding overrides the one in the XML declaration, since the text is already
    // UTF-8 in memory.
    doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nome, "UTF-8", kOpcoesLeitura);
    return doc != nullptr;
  });
  if (doc == nullptr) throw EFiscXmlException(erro);
  // A DOCTYPE leaves an internal subset in the tree even when it declares nothing. The tree is
  // freed before the throw because no wrapper owns it yet; on success the caller takes it over.
  if (doc->intSubset != nullptr) {
    xmlFreeDoc(doc);
    throw EFiscXmlException("Documento XML com DTD não é aceito");
  }
  return doc;
}

void Exigir(bool ok, const char* mensagem) {
  if (!ok) throw EFiscXmlException(mensagem);
}

[[noreturn]] void ErroDeConversao(const std::string& texto) {
  throw rtl::EVariantError("\"" + texto + "\" não é uma data ou hora válida");
}

// Signs and blanks are refused as well, so a part that comes out of a badly split date raises
// instead of reading as something else.
int Numero(const std::string& texto) {
  if (texto.empty() || !rtl::IsAllDigits(texto)) ErroDeConversao(texto);
  return std::stoi(texto);
}

// Pads on the left: 7 in width 2 gives "07". A longer number is kept whole.
std::string Digitos(int n, std::size_t largura) {
  std::string s = std::to_string(n);
  if (s.size() < largura) s.insert(0, largura - s.size(), '0');
  return s;
}

// The date text normalised as the readers of the answers expect, then read
// with the pattern's order of year, month and day.
rtl::TDateTime DataDoTexto(const std::string& original, const std::string& padrao) {
  // Traced with "2024-03-15T10:20:30-03:00" and YYYY/MM/DD: the date becomes "2024/03/15", the
  // time loses its offset, and both are joined as "2024/03/15 10:20:30" before the pattern is
  // applied. An empty text gives the default value, not an error.
  if (original.empty()) return {};
  std::string t = rtl::Trim(leitura::MaiusculasAscii(original));
  if (std::any_of(t.begin(), t.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    // Portuguese and English abbreviations; those spelled alike in both stand once. "15-MAR-2024"
    // becomes "15-03-2024". This has to come before the search for the T that parts date and time,
    // since SET, OUT and OCT contain one.
    static const char* const kMeses[][2] = {
        {"JAN", "01"}, {"FEV", "02"}, {"MAR", "03"}, {"ABR", "04"}, {"MAI", "05"}, {"JUN", "06"},
        {"JUL", "07"}, {"AGO", "08"}, {"SET", "09"}, {"OUT", "10"}, {"NOV", "11"}, {"DEZ", "12"},
        {"FEB", "02"}, {"APR", "04"}, {"MAY", "05"}, {"AUG", "08"}, {"SEP", "09"}, {"OCT", "10"}, {"DEC", "12"}};
    for (const auto& m : kMeses) t = rtl::ReplaceAll(std::move(t), m[0], m[1]);
  }
  t.erase(std::remove(t.begin(), t.end(), 'Z'), t.end());
  std::size_t corte = t.find('T');
  if (corte == std::string::npos) corte = t.find(' ');
  // Works without a separator too: npos is then cut down to the length of the text. Ten characters
  // hold a full date.
  std::string data = t.substr(0, std::min(corte, t.size())).substr(0, 10);
  std::replace(data.begin(), data.end(), '-', '/');
  if (data.find('/') != std::string::npos) {
    // A month and year alone get day 1: "2024/03" becomes "2024/03/01" and "03/2024" becomes
    // "01/03/2024".
    if (data.size() == 7) data = data.find('/') == 4 ? data + "/01" : "01/" + data;
    const std::size_t b1 = data.find('/');
    const std::size_t b2 = data.find('/', b1 + 1);
    // A first slash at position 4 means the year leads. Parts are padded, so "2024/3/5" becomes
    // "2024/03/05", and a missing day is 1.
    if (b1 == 4) {
      const int ano = Numero(data.substr(0, 4));
      const int mes = Numero(data.substr(5, b2 == std::string::npos ? std::string::npos : b2 - 5));
      const int dia = b2 == std::string::npos ? 1 : Numero(data.substr(b2 + 1));
      data = Digitos(ano, 4) + "/" + Digitos(mes, 2) + "/" + Digitos(dia, 2);
    } else {
      // Only padding and the century are settled here: "5/3/24" becomes "05/03/2024". With the
      // pattern MM/DD/YYYY the first part is really the month, which does no harm because the
      // meaning of each part is decided further down.
      const int dia = Numero(data.substr(0, b1 == 2 ? 2 : 1));
      const int mes = Numero(data.substr(b1 + 1, b2 == std::string::npos ? std::string::npos : b2 - b1 - 1));
      int ano = b2 == std::string::npos ? 0 : Numero(data.substr(b2 + 1));
      if (ano <= 99) ano += 2000;
      data = Digitos(dia, 2) + "/" + Digitos(mes, 2) + "/" + Digitos(ano, 4);
    }
  }
  std::string hora;
  if (corte != std::string::npos) {
    hora = t.substr(corte + 1);
    // A minus, a plus or a blank can open the offset; the time itself contains none of them.
    std::size_t fuso = hora.find('-');
    if (fuso == std::string::npos) fuso = hora.find('+');
    if (fuso == std::string::npos) fuso = hora.find(' ');
    if (fuso != std::string::npos) hora.erase(fuso);  // the offset: the time is taken as written
    const std::size_t fracao = hora.find('.');
    if (fracao != std::string::npos) hora.erase(fracao);
  }
  t = rtl::Trim(data + " " + hora);
  // Compact dates, which had no slash to normalise above: "202403" becomes "2024/03/01" and
  // "20240315" becomes "2024/03/15". The length tests work only when no time follows.
  if (t.size() == 6) t = t.substr(0, 4) + "/" + t.substr(4, 2) + "/01";
  else if (t.size() == 7) t = t.find('/') == 2 ? "01/" + t : t + "/01";
  else if (t.size() == 8 && rtl::IsAllDigits(t)) t = t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2);
  // A year of zeros stands for no date: "0000-00-00" gives the default value instead of failing in
  // DataHora.
  if (t.find("0000/") != std::string::npos || t.find("/0000") != std::string::npos) return {};
  if (t == "0") return {};

  // Only the date part of the pattern is used; the time is read as hours, minutes and seconds
  // whatever the pattern says.
  const std::string formato = padrao.substr(0, padrao.find(' '));
  const std::size_t espaco = t.find(' ');
  std::string dataLida = t.substr(0, espaco);
  // Dots are accepted as well, so "15.03.2024" splits into three parts.
  std::replace_if(dataLida.begin(), dataLida.end(), [](char c) { return c == '.' || c == '-'; }, '/');
  const std::vector<std::string> partes = rtl::Split(dataLida, '/');
  const std::vector<std::string> ordem = rtl::Split(formato, '/');
  if (partes.size() != 3 || ordem.size() != 3) ErroDeConversao(original);
  int ano = 0, mes = 0, dia = 0;
  // The first letter of each pattern part tells what the text part in the same place is. The text
  // must follow the pattern's order: "15/03/2024" read as YYYY/MM/DD would take 2024 for the day
  // and raise.
  for (std::size_t i = 0; i < 3; ++i) {
    const int v = Numero(partes[i]);
    if (ordem[i][0] == 'Y') ano = v;
    else if (ordem[i][0] == 'M') mes = v;
    else dia = v;
  }
  // With no time in the text the result is midnight, and minutes or seconds left out count as 0.
  std::optional<int> h = 0, n = 0, s = 0;
  if (espaco != std::string::npos) {
    const std::vector<std::string> tempo = rtl::Split(t.substr(espaco + 1), ':');
    h = Numero(tempo[0]);
    n = tempo.size() > 1 ? Numero(tempo[1]) : 0;
    s = tempo.size() > 2 ? Numero(tempo[2]) : 0;
  }
  const auto r = leitura::DataHora(ano, mes, dia, h, n, s);
  // Dates that do not exist, such as February 31, end here, with the text as it came in the
  // message.
  if (!r) ErroDeConversao(original);
  return *r;
}

// "hh:nn:ss" or "hhnnss": hours and minutes must be numbers, seconds default to 0.
rtl::TDateTime HoraDoTexto(const std::string& t, bool separada) {
  if (t.empty()) return {};
  // Positions count from 1: "10:20:30" has its parts at 1, 4 and 7, "102030" at 1, 3 and 5.
  const std::size_t ph = 1, pn = separada ? 4 : 3, ps = separada ? 7 : 5;
  const auto h = leitura::Numero(t, ph, 2), n = leitura::Numero(t, pn, 2);
  if (!h || !n) ErroDeConversao(t);
  const auto s = leitura::Numero(t, ps, 2);
  const auto r = leitura::Hora(h, n, s ? s : 0);
  if (!r) ErroDeConversao(t);
  return *r;
}

// With inteiroComCasas the text holds no point and its last digits are the decimals: "12345" with
// 2 places is 123.45. Otherwise casas plays no part and the text's own point counts. Text that
// cannot be read gives 0, not an error.
double DecimalDoNo(const std::string& texto, int casas, bool inteiroComCasas) {
  if (texto.empty()) return 0;
  if (inteiroComCasas) {
    const auto n = leitura::InteiroDosDigitos(texto, true);
    return n ? static_cast<double>(*n) / std::pow(10.0, casas) : 0;
  }
  const auto v = leitura::DecimalDoTexto(texto);
  return v ? v->AsFloat() : 0;
}

}  // namespace

// ---- nodes ----

TFiscXmlNode::TFiscXmlNode(TFiscXmlDocument* xmlDoc, _xmlNode* xmlNode) : doc_(xmlDoc), no_(xmlNode) {
  // The check must precede Envolver, which reads the node at once.
  Exigir(xmlDoc != nullptr, "XmlDocument não pode ser nulo.");
  Exigir(xmlNode != nullptr, "XmlNode não pode ser nulo.");
  Envolver();
}

TFiscXmlNode::~TFiscXmlNode() {
  // The wrappers of the children go first: their destructors look at their own nodes, which
  // xmlFreeNode below would already have freed along with this one.
  filhos_.itens_.clear();
  // A node that belongs to the tree goes with the document; one never attached goes with its wrapper.
  if (no_ && no_->parent == nullptr && no_->doc && no_ != xmlDocGetRootElement(no_->doc)) xmlFreeNode(no_);
}

// Builds the lists from the tree. Each child wrapper runs this again from its constructor, so
// wrapping the root wraps the whole tree.
void TFiscXmlNode::Envolver() {
  // nsDef lists only the namespaces declared on this element, not those it inherits.
  for (xmlNsPtr ns = no_->nsDef; ns != nullptr; ns = ns->next)
    namespaces_.itens_.push_back(std::make_unique<TFiscXmlNamespace>(*this, ns));
  // Text, comments and CDATA get no wrapper; text and CDATA are reached through Content.
  for (xmlNodePtr f = no_->children; f != nullptr; f = f->next)
    if (f->type == XML_ELEMENT_NODE) filhos_.itens_.push_back(std::make_unique<TFiscXmlNode>(doc_, f));
  for (xmlAttrPtr a = no_->properties; a != nullptr; a = a->next)
    atributos_.itens_.push_back(std::make_unique<TFiscXmlAttribute>(*this, a));
}

std::string TFiscXmlNode::Name() const {
  std::string nome = S(no_->name);
  if (no_->ns && no_->ns->prefix) nome = S(no_->ns->prefix) + ":" + nome;
  return nome;
}

void TFiscXmlNode::Name(const std::string& nome) {
  Exigir(!nome.empty(), "O nome do nó não pode ser vazio.");
  // Sets the name without touching the namespace, so the getter still puts the old prefix in
  // front.
  xmlNodeSetName(no_, X(nome));
}

// Works on the text of the full name, so it also strips a prefix that was written straight into
// the name given to CreateElement.
std::string TFiscXmlNode::LocalName() const {
  const std::string nome = Name();
  const auto dois = nome.find(':');
  return dois == std::string::npos ? nome : nome.substr(dois + 1);
}

std::string TFiscXmlNode::Content() const {
  // libxml2 joins the text of the element and of everything below it in a new buffer, which must
  // be freed here.
  xmlChar* c = xmlNodeGetContent(no_);
  std::string r = S(c);
  xmlFree(c);
  return r;
}

void TFiscXmlNode::Content(const std::string& valor) {
  if (cdata_) {
    xmlUnlinkNode(cdata_);
    xmlFreeNode(cdata_);
    cdata_ = nullptr;
  }
  // A value that mentions CDATA is stored as a CDATA block. The markers are stripped first,
  // because libxml2 writes its own around the block; the opening one is 9 characters long.
  if (valor.find("CDATA") != std::string::npos) {
    std::string interno = valor;
    const auto inicio = interno.find("<![CDATA[");
    if (inicio != std::string::npos) interno = interno.substr(inicio + 9);
    const auto fim = interno.rfind("]]>");
    if (fim != std::string::npos) interno.erase(fim);
    xmlNodeSetContent(no_, nullptr);
    cdata_ = xmlNewCDataBlock(no_->doc, X(interno), static_cast<int>(interno.size()));
    xmlAddChild(no_, cdata_);
    return;
  }
  // xmlNodeSetContent reads its argument as XML content and would take a bare ampersand for the
  // start of an entity, so the value is escaped first.
  xmlChar* escapado = xmlEncodeSpecialChars(no_->doc, X(valor));
  xmlNodeSetContent(no_, escapado);
  xmlFree(escapado);
  filhos_.itens_.clear();
}

std::string TFiscXmlNode::OuterXml() const {
  xmlBufferPtr b = xmlBufferCreate();
  // Level 0 and format 0: the element is written without added line breaks or indentation and
  // without an XML declaration, whatever SaveOptions says.
  xmlNodeDump(b, no_->doc, no_, 0, 0);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(b)), static_cast<std::size_t>(xmlBufferLength(b)));
  xmlBufferFree(b);
  return r;
}

TFiscXmlNode& TFiscXmlNode::AddChild(const std::string& AName, const std::string& ANamespace,
                                     const std::string& APrefix) {
  // The list holds pointers to the wrappers, so the returned reference stays good while more
  // children are added.
  AppendChild(doc_->CreateElement(AName, ANamespace, APrefix));
  return *filhos_.itens_.back();
}

void TFiscXmlNode::AppendChild(std::unique_ptr<TFiscXmlNode> ANode) {
  Exigir(ANode != nullptr, "XmlNode não pode ser nulo.");
  // Gives the node a parent, and from then on the tree frees it and the wrapper's destructor
  // leaves it alone. The wrapper passes to this node's list.
  xmlAddChild(no_, ANode->no_);
  filhos_.itens_.push_back(std::move(ANode));
}

void TFiscXmlNode::SetAttribute(const std::string& AName, const std::string& AContent) {
  // For a name already present xmlSetProp changes the value in place, so the existing wrapper
  // still points at the right attribute and no second one is added.
  xmlAttrPtr a = xmlSetProp(no_, X(AName), X(AContent));
  Exigir(a != nullptr, "Erro ao adicionar atributo");
  for (const auto& existente : atributos_.itens_)
    if (existente->Name() == AName) return;
  atributos_.itens_.push_back(std::make_unique<TFiscXmlAttribute>(*this, a));
}

void TFiscXmlNode::SetNamespace(const std::string& AHref, const std::string& APrefix) {
  const std::string uri = rtl::Trim(AHref), prefixo = rtl::Trim(APrefix);
  Exigir(!uri.empty(), "Erro Namespace não pode ser vazio ou nulo");
  xmlNsPtr ns = xmlNewNs(no_, X(uri), prefixo.empty() ? nullptr : X(prefixo));
  // xmlNewNs returns null when this element already declares the same prefix, so declaring it
  // twice raises.
  Exigir(ns != nullptr, "Erro ao adicionar namespace");
  xmlSetNs(no_, ns);
  namespaces_.itens_.push_back(std::make_unique<TFiscXmlNamespace>(*this, ns));
}

void TFiscXmlNode::ImportXml(const std::string& AXmlString) {
  if (AXmlString.empty()) return;
  // The temporary root lets the text hold several elements side by side. An XML declaration in it
  // is refused, as it may only stand at the start of a document.
  xmlDocPtr fragmento = Ler("<a>" + AXmlString + "</a>", "fragmento.xml");
  for (xmlNodePtr f = xmlDocGetRootElement(fragmento)->children; f != nullptr; f = f->next) {
    if (f->type != XML_ELEMENT_NODE) continue;
    // The original belongs to the fragment, which is freed below, so a deep copy made for this
    // document is attached instead. Text between the elements is not carried over.
    xmlNodePtr copia = xmlDocCopyNode(f, no_->doc, 1);
    xmlAddChild(no_, copia);
    filhos_.itens_.push_back(std::make_unique<TFiscXmlNode>(doc_, copia));
  }
  xmlFreeDoc(fragmento);
}

namespace {

// Steps a cursor kept by the caller. Past the last item it goes back to -1, so the next loop
// starts from the beginning; a loop left early resumes where it stopped.
template <class T>
bool Proximo(const TFiscXmlLista<T>& lista, int& cursor, T*& item) {
  ++cursor;
  if (cursor >= lista.Count()) {
    cursor = -1;
    item = nullptr;
    return false;
  }
  item = &lista[cursor];
  return true;
}

}  // namespace

// The cursor belongs to the node, so two nested loops over the same node's children would disturb
// each other.
bool TFiscXmlNode::GetNextChild(TFiscXmlNode*& ANode) { return Proximo(filhos_, cursorFilho_, ANode); }
bool TFiscXmlNode::GetNextAttribute(TFiscXmlAttribute*& AAttribute) {
  return Proximo(atributos_, cursorAtributo_, AAttribute);
}
bool TFiscXmlNode::GetNextNamespace(TFiscXmlNamespace*& ANamespace) {
  return Proximo(namespaces_, cursorNamespace_, ANamespace);
}

int TFiscXmlNode::AsInteger() const {
  const std::string t = rtl::Trim(Content());
  long long n = 0;
  // Stricter than type 1 of ConteudoDoNo, which keeps only the digits and turns a value out of
  // range into 0.
  if (!rtl::TryStrToInt(t, n) || n < INT32_MIN || n > INT32_MAX)
    throw rtl::EVariantError("\"" + t + "\" não é um número inteiro");
  return static_cast<int>(n);
}

double TFiscXmlNode::AsDouble() const { return rtl::StrToFloat(rtl::Trim(Content())); }
rtl::TDateTime TFiscXmlNode::AsDateTime(const std::string& Formato) const { return DataDoTexto(Content(), Formato); }
rtl::TDateTime TFiscXmlNode::AsDate(const std::string& Formato) const {
  // The whole part of the value is the day; AsTime keeps the fraction.
  return rtl::TDateTime(std::trunc(DataDoTexto(Content(), Formato).Value()));
}
rtl::TDateTime TFiscXmlNode::AsTime(const std::string& Formato) const {
  const double v = DataDoTexto(Content(), Formato).Value();
  return rtl::TDateTime(v - std::trunc(v));
}

// Looks at the direct children only and returns the first match or null. The wrapper stays the
// property of the list.
TFiscXmlNode* TFiscXMLNodeList::FindAnyNs(const std::string& Name) const {
  for (const auto& n : itens_)
    if (n->LocalName() == Name) return n.get();
  return nullptr;
}

TFiscXmlNodeArray TFiscXMLNodeList::FindAllAnyNs(const std::string& Name) const {
  TFiscXmlNodeArray r;
  for (const auto& n : itens_)
    if (n->LocalName() == Name) r.push_back(n.get());
  return r;
}

// Compares the full name, prefix included: a child written with the prefix ds is found as
// "ds:Signature", not as "Signature".
TFiscXmlNode* TFiscXMLNodeList::Find(const std::string& Name) const {
  for (const auto& n : itens_)
    if (n->Name() == Name) return n.get();
  return nullptr;
}

TFiscXmlNodeArray TFiscXMLNodeList::FindAll(const std::string& Name) const {
  TFiscXmlNodeArray r;
  for (const auto& n : itens_)
    if (n->Name() == Name) r.push_back(n.get());
  return r;
}

TFiscXmlAttribute* TFiscXMLAttributeList::GetItem(const std::string& AName) const {
  for (const auto& a : itens_)
    if (a->Name() == AName) return a.get();
  return nullptr;
}

// ---- attributes and namespaces ----

std::string TFiscXmlAttribute::Name() const { return S(atributo_->name); }

void TFiscXmlAttribute::Name(const std::string& nome) {
  // The attribute is replaced by a new one, so its content and its element are fetched before
  // xmlRemoveProp frees it. The renamed attribute goes to the end of the element's attributes.
  const std::string conteudo = Content();
  xmlNodePtr elemento = no_->Interno();
  xmlRemoveProp(atributo_);
  atributo_ = xmlSetProp(elemento, X(nome), X(conteudo));
}

std::string TFiscXmlAttribute::Content() const {
  xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(atributo_));
  std::string r = S(v);
  xmlFree(v);
  return r;
}

void TFiscXmlAttribute::Content(const std::string& valor) {
  atributo_ = xmlSetProp(no_->Interno(), atributo_->name, X(valor));
}

std::string TFiscXmlNamespace::Prefixo() const { return S(ns_->prefix); }
std::string TFiscXmlNamespace::Content() const { return S(ns_->href); }
void TFiscXmlNamespace::Prefixo(const std::string& prefixo) { Trocar(Content(), prefixo); }
void TFiscXmlNamespace::Content(const std::string& uri) { Trocar(uri, Prefixo()); }

// Changes the libxml2 record in place, so every element that uses this namespace follows. The
// strings must be copied with xmlStrdup because libxml2 frees them with the document. The setters
// pass copies of the part they keep, so freeing the old strings first is harmless.
void TFiscXmlNamespace::Trocar(const std::string& uri, const std::string& prefixo) {
  xmlFree(const_cast<xmlChar*>(ns_->href));
  ns_->href = xmlStrdup(X(uri));
  if (ns_->prefix) xmlFree(const_cast<xmlChar*>(ns_->prefix));
  ns_->prefix = prefixo.empty() ? nullptr : xmlStrdup(X(prefixo));
}

// ---- document ----

TFiscXmlDocument::TFiscXmlDocument(const std::string& AName, const std::string& ANamespace, const std::string& APrefix)
    : SaveOptions(XML_SAVE_FORMAT | XML_SAVE_AS_XML) {
  doc_ = xmlNewDoc(X("1.0"));
  // Without a name the document starts with no root and waits for a load or a call to Root.
  if (!AName.empty()) {
    Root(CreateElement(AName));
    if (!ANamespace.empty()) raiz_->SetNamespace(ANamespace, APrefix);
  }
}

TFiscXmlDocument::~TFiscXmlDocument() {
  // The wrappers' destructors read the nodes, so they must run while the tree still exists.
  raiz_.reset();
  xmlFreeDoc(doc_);
}

// Takes ownership of novo even when it raises: a document without a root is held in doc_ and freed
// later. The previous wrappers go before the previous tree.
void TFiscXmlDocument::Carregar(_xmlDoc* novo) {
  raiz_.reset();
  xmlFreeDoc(doc_);
  doc_ = novo;
  xmlNodePtr raiz = xmlDocGetRootElement(doc_);
  if (raiz == nullptr) throw EFiscXmlException(TextoXmlMalFormado("o documento não tem elementos"));
  raiz_ = std::make_unique<TFiscXmlNode>(this, raiz);
}

void TFiscXmlDocument::LoadFromXml(const std::string& AXmlDocument) { Carregar(Ler(AXmlDocument, "documento.xml")); }

void TFiscXmlDocument::LoadFromFile(const std::string& AFilename) {
  xmlDocPtr doc = nullptr;
  // Same rules as Ler, but libxml2 opens the file itself; a file it cannot open also ends in a
  // null document.
  const std::string erro = ErroDaLeitura([&] {
    doc = xmlReadFile(AFilename.c_str(), "UTF-8", kOpcoesLeitura);
    return doc != nullptr;
  });
  if (doc == nullptr) throw EFiscXmlException(erro);
  if (doc->intSubset != nullptr) {
    xmlFreeDoc(doc);
    throw EFiscXmlException("Documento XML com DTD não é aceito");
  }
  Carregar(doc);
}

void TFiscXmlDocument::Root(std::unique_ptr<TFiscXmlNode> no) {
  Exigir(no != nullptr, "XmlNode não pode ser nulo.");
  xmlNodePtr antigo = xmlDocSetRootElement(doc_, no->no_);
  raiz_ = std::move(no);
  if (antigo) xmlFreeNode(antigo);
}

std::unique_ptr<TFiscXmlNode> TFiscXmlDocument::CreateElement(const std::string& AName, const std::string& ANamespace,
                                                              const std::string& APrefix) {
  // The new node knows its document but has no parent yet. If it is never attached, its wrapper
  // frees it, and that destructor reads the document, so the wrapper must not outlive it.
  auto no = std::make_unique<TFiscXmlNode>(this, xmlNewDocNode(doc_, nullptr, X(AName), nullptr));
  if (!ANamespace.empty()) no->SetNamespace(ANamespace, APrefix);
  return no;
}

void TFiscXmlDocument::Clear() { raiz_.reset(); }

std::string TFiscXmlDocument::Xml() const {
  xmlBufferPtr b = xmlBufferCreate();
  xmlSaveCtxtPtr ctx = xmlSaveToBuffer(b, "UTF-8", SaveOptions);
  const long ok = ctx ? xmlSaveDoc(ctx, doc_) : -1;
  // Closing flushes what is still pending into the buffer, so it must come before the buffer is
  // read.
  if (ctx) xmlSaveClose(ctx);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(b)), static_cast<std::size_t>(xmlBufferLength(b)));
  xmlBufferFree(b);
  // The parser's detail goes to RegistrarErroXml and the caller gets a general message. The last
  // error is then cleared so that a later failure does not report it again.
  if (ok < 0) {
    if (const xmlError* e = xmlGetLastError()) RegistrarErroXml(*e);
    xmlResetLastError();
    throw EFiscXmlException("O documento XML não pôde ser escrito em texto");
  }
  return r;
}

void TFiscXmlDocument::SaveToFile(const std::string& AFilename) const {
  // The text is complete before the file is touched, so a document that cannot be written out
  // leaves an existing file as it was.
  const std::string texto = Xml();
  try {
    rtl::ReplaceFile(AFilename, texto);
  } catch (const std::runtime_error& e) {
    throw EFiscXmlException(e.what());
  }
}

std::string TFiscXmlDocument::Name() const { return doc_ && doc_->name ? doc_->name : ""; }

// ---- readers' conversions ----

rtl::Variant ConteudoDoNo(const TFiscXmlNode* no, int tipo) {
  // A missing node reads like an empty one: an empty string, 0 or the default date, according to
  // the type.
  const std::string t = no ? rtl::Trim(no->Content()) : std::string();
  const bool inteiroComCasas = no && no->FloatIsIntString;
  // Decimal places for types 6 to 13, indexed by tipo - 6: type 6 has 2, type 12 has 8 and type 13
  // has 10.
  constexpr int kCasas[] = {2, 3, 4, 5, 6, 7, 8, 10};
  switch (tipo) {
    case 0:
    case 5:
    case 20:
    case 21: return t;
    case 1: {
      const auto n = t.empty() ? std::optional<std::int64_t>(0) : leitura::InteiroDosDigitos(t, false);
      // A value out of range becomes 0: "3000000000" gives 0 as type 1 but is kept as type 2.
      return static_cast<int>(n.value_or(0));
    }
    case 2: {
      const auto n = t.empty() ? std::optional<std::int64_t>(0) : leitura::InteiroDosDigitos(t, true);
      return static_cast<long long>(n.value_or(0));
    }
    case 3:
    // The time of day is cut off here; types 4 and 18 keep it.
    case 15: return rtl::TDateTime(std::trunc(DataDoTexto(t, "YYYY/MM/DD").Value()));
    case 4:
    case 18: return DataDoTexto(t, "YYYY/MM/DD");
    case 14: return HoraDoTexto(t, true);
    case 16: return HoraDoTexto(t, false);
    case 17: return DataDoTexto(t, "DD/MM/YYYY");
    // Only the word "true", in upper or lower case, counts; "1" gives false.
    case 19: return rtl::SameText(t, "true");
    case 22: return DataDoTexto(t, "MM/DD/YYYY");
    default:
      if (tipo >= 6 && tipo <= 13) return DecimalDoNo(t, kCasas[tipo - 6], inteiroComCasas);
      // Reached only for a code outside the table, whatever the text holds.
      throw std::runtime_error("Node <" + (no ? no->Name() : std::string()) + "> com conteúdo inválido. " + t);
  }
}

std::string ConteudoDoAtributo(const TFiscXmlAttribute* atributo) {
  return atributo ? rtl::Trim(atributo->Content()) : std::string();
}

TdfTipoAmbiente StrToFiscTipoAmbiente(bool& ok, const std::string& texto) {
  ok = true;
  if (rtl::SameText(texto, "1")) return TdfTipoAmbiente::taProducao;
  if (rtl::SameText(texto, "2")) return TdfTipoAmbiente::taHomologacao;
  // The value returned with ok false is a mere filler, so callers must look at ok before using it.
  ok = false;
  return TdfTipoAmbiente::taProducao;
}

}  // namespace nfe
