#pragma once
// A TXT writer for tests: each record is written with its values placed by
// the field names of the version's template, so that a note can be taken to
// the TXT layout and read back.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "nfe/model/NFe.h"

namespace nfe_teste {

class TEscritorTXT {
public:
  explicit TEscritorTXT(const std::string& versao = "4.00");

  using TValores = std::vector<std::pair<std::string, std::string>>;
  // One record line: the letter and, in the template's order, the values
  // named here (the others empty). A letter outside the template is an
  // error, and so is a field it lacks unless `soOsDaLinha` says to skip it.
  void Registro(const std::string& letra, const TValores& valores, bool soOsDaLinha = false);
  void Linha(const std::string& linha) { texto_ += linha + "\r\n"; }
  const std::string& Texto() const { return texto_; }

private:
  std::map<std::string, std::vector<std::string>> campos_;  // letter (upper) -> field names (upper)
  std::string texto_;
};

// The whole note in layout 4.00, every group that the layout carries.
std::string NotaEmTXT(const nfe::TNFe& n);

}  // namespace nfe_teste
