#pragma once
// A party allowed to fetch the XML.

#include <string>

namespace nfe {

class TautXMLCollectionItem {
public:
  std::string CNPJCPF;
};

}  // namespace nfe
