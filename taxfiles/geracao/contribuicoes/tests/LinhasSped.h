#pragma once
// The lines of a written EFD-Contribuições file by record, for the checks of
// both generation routes.

#include <map>
#include <string>
#include <vector>

#include "tests/sped/SpedFileCheck.h"

class TLinhasSped {
public:
  explicit TLinhasSped(const std::string& arquivo) : linhas_(testing_support::SpedFileLines(arquivo)) {
    for (const std::string& l : linhas_) {
      const std::vector<std::string> campos = testing_support::SpedFields(l);
      registros_[campos.at(0)].push_back(campos);
      ordem_.push_back(campos.at(0));
    }
  }
  const std::vector<std::string>& Linhas() const { return linhas_; }
  // The record codes in the file's order.
  const std::vector<std::string>& Ordem() const { return ordem_; }
  // Every line of the record, as its fields (the record code first).
  const std::vector<std::vector<std::string>>& operator[](const std::string& registro) const {
    static const std::vector<std::vector<std::string>> nenhum;
    const auto r = registros_.find(registro);
    return r == registros_.end() ? nenhum : r->second;
  }
  std::size_t Conta(const std::string& registro) const { return (*this)[registro].size(); }

private:
  std::vector<std::string> linhas_, ordem_;
  std::map<std::string, std::vector<std::vector<std::string>>> registros_;
};
