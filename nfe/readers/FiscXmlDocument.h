#pragma once
// A small document object over libxml2 for the answer readers that walk a
// parsed tree (service status, taxpayer registry): every element, attribute
// and namespace declaration of a loaded document is wrapped at load time, and
// children are found by local name whatever their prefix. Texts are UTF-8.
// Documents are read without DTDs, entity expansion or network access.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

struct _xmlDoc;
struct _xmlNode;
struct _xmlAttr;
struct _xmlNs;

namespace nfe {

class EFiscXmlException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TFiscXmlDocument;
class TFiscXmlNode;

class TFiscXmlAttribute {
public:
  TFiscXmlAttribute(TFiscXmlNode& no, _xmlAttr* atributo) : no_(&no), atributo_(atributo) {}
  TFiscXmlNode& Node() const { return *no_; }
  std::string Name() const;
  // Re-creates the attribute under the new name with its content.
  void Name(const std::string& nome);
  std::string Content() const;
  void Content(const std::string& valor);

private:
  TFiscXmlNode* no_;
  _xmlAttr* atributo_;
};

class TFiscXmlNamespace {
public:
  TFiscXmlNamespace(TFiscXmlNode& no, _xmlNs* ns) : no_(&no), ns_(ns) {}
  TFiscXmlNode& Node() const { return *no_; }
  std::string Prefixo() const;
  void Prefixo(const std::string& prefixo);
  std::string Content() const;  // the namespace URI
  void Content(const std::string& uri);

private:
  void Trocar(const std::string& uri, const std::string& prefixo);
  TFiscXmlNode* no_;
  _xmlNs* ns_;
};

template <class T>
class TFiscXmlLista {
public:
  int Count() const { return static_cast<int>(itens_.size()); }
  T& operator[](int i) const { return *itens_.at(static_cast<std::size_t>(i)); }
  auto begin() const { return itens_.begin(); }
  auto end() const { return itens_.end(); }

protected:
  friend class TFiscXmlNode;
  std::vector<std::unique_ptr<T>> itens_;
};

using TFiscXmlNodeArray = std::vector<TFiscXmlNode*>;

class TFiscXMLNodeList : public TFiscXmlLista<TFiscXmlNode> {
public:
  // The first child whose local name is Name (case-sensitive); null when none.
  TFiscXmlNode* FindAnyNs(const std::string& Name) const;
  TFiscXmlNodeArray FindAllAnyNs(const std::string& Name) const;
  // The same on the full name, prefix included.
  TFiscXmlNode* Find(const std::string& Name) const;
  TFiscXmlNodeArray FindAll(const std::string& Name) const;
};

class TFiscXMLAttributeList : public TFiscXmlLista<TFiscXmlAttribute> {
public:
  TFiscXmlAttribute* GetItem(const std::string& AName) const;
};

class TFiscXMLNamespaceList : public TFiscXmlLista<TFiscXmlNamespace> {};

class TFiscXmlNode {
public:
  TFiscXmlNode(TFiscXmlDocument* xmlDoc, _xmlNode* xmlNode);
  ~TFiscXmlNode();
  TFiscXmlNode(const TFiscXmlNode&) = delete;
  TFiscXmlNode& operator=(const TFiscXmlNode&) = delete;

  TFiscXmlDocument& Document() const { return *doc_; }
  std::string Name() const;
  void Name(const std::string& nome);
  std::string LocalName() const;
  TFiscXMLNamespaceList& Namespaces() { return namespaces_; }
  TFiscXMLNodeList& Childrens() { return filhos_; }
  TFiscXMLAttributeList& Attributes() { return atributos_; }
  // The text of the element and all its descendants.
  std::string Content() const;
  // A value holding "CDATA" is stored as the CDATA section it names.
  void Content(const std::string& valor);
  std::string OuterXml() const;
  bool FloatIsIntString = false;

  TFiscXmlNode& AddChild(const std::string& AName, const std::string& ANamespace = {}, const std::string& APrefix = {});
  void AppendChild(std::unique_ptr<TFiscXmlNode> ANode);
  void SetAttribute(const std::string& AName, const std::string& AContent);
  void SetNamespace(const std::string& AHref, const std::string& APrefix = {});
  // Copies of the elements of a fragment appended as children.
  void ImportXml(const std::string& AXmlString);

  // Cursors over the lists; false (and back to the start) after the last item.
  bool GetNextChild(TFiscXmlNode*& ANode);
  bool GetNextAttribute(TFiscXmlAttribute*& AAttribute);
  bool GetNextNamespace(TFiscXmlNamespace*& ANamespace);

  std::string AsString() const { return Content(); }
  int AsInteger() const;
  double AsDouble() const;
  rtl::TDateTime AsDateTime(const std::string& Formato) const;
  rtl::TDateTime AsDate(const std::string& Formato) const;
  rtl::TDateTime AsTime(const std::string& Formato) const;

  _xmlNode* Interno() const { return no_; }

private:
  friend class TFiscXmlDocument;
  friend class TFiscXmlNamespace;
  void Envolver();
  TFiscXmlDocument* doc_;
  _xmlNode* no_;
  _xmlNode* cdata_ = nullptr;
  TFiscXMLNamespaceList namespaces_;
  TFiscXMLNodeList filhos_;
  TFiscXMLAttributeList atributos_;
  int cursorFilho_ = -1, cursorAtributo_ = -1, cursorNamespace_ = -1;
};

class TFiscXmlDocument {
public:
  explicit TFiscXmlDocument(const std::string& AName = {}, const std::string& ANamespace = {},
                            const std::string& APrefix = {});
  ~TFiscXmlDocument();
  TFiscXmlDocument(const TFiscXmlDocument&) = delete;
  TFiscXmlDocument& operator=(const TFiscXmlDocument&) = delete;

  // Raise EFiscXmlException with the parser's message.
  void LoadFromXml(const std::string& AXmlDocument);
  void LoadFromFile(const std::string& AFilename);

  TFiscXmlNode* Root() const { return raiz_.get(); }
  void Root(std::unique_ptr<TFiscXmlNode> no);
  std::unique_ptr<TFiscXmlNode> CreateElement(const std::string& AName, const std::string& ANamespace = {},
                                              const std::string& APrefix = {});
  void Clear();
  std::string Xml() const;
  void SaveToFile(const std::string& AFilename) const;
  std::string Name() const;
  int SaveOptions;

  _xmlDoc* Interno() const { return doc_; }

private:
  void Carregar(_xmlDoc* novo);
  _xmlDoc* doc_ = nullptr;
  std::unique_ptr<TFiscXmlNode> raiz_;
};

// The node's text trimmed converted by field kind (the order of TdfTipoCampo):
// text, integers from their digits, dates, decimals, times, booleans.
rtl::Variant ConteudoDoNo(const TFiscXmlNode* no, int tipo);
std::string ConteudoDoAtributo(const TFiscXmlAttribute* atributo);
TdfTipoAmbiente StrToFiscTipoAmbiente(bool& ok, const std::string& texto);

}  // namespace nfe
