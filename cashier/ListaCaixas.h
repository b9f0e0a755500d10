#pragma once
// The cashier openings a conference covers, as the comma-separated id text
// the screens pass around ("12" or "12, 13"), and the statement condition
// that restricts a column to them with one bound parameter per id.
//
//   TListaCaixas caixas("12, 13");
//   q.SetSQL("SELECT ... WHERE " + caixas.Condicao("B.ID_CAIXA"));
//   caixas.Vincular(q.Params());

#include <string>
#include <vector>

namespace db {
class TParams;
}

namespace cashier {

class TListaCaixas {
public:
  TListaCaixas() = default;
  // Ids that are not whole numbers are left out.
  explicit TListaCaixas(const std::string& texto);
  explicit TListaCaixas(std::vector<int> ids) : ids_(std::move(ids)) {}

  const std::vector<int>& Ids() const { return ids_; }
  bool Vazia() const { return ids_.empty(); }
  int Primeiro() const { return ids_.empty() ? 0 : ids_.front(); }

  // "COLUNA IN (:CX0, :CX1)"; a condition no row meets when the list is
  // empty. `prefixo` names the parameters, so that two lists can share a
  // statement.
  std::string Condicao(const std::string& coluna, const std::string& prefixo = "CX") const;
  // Gives the parameters of Condicao their values (adding them when missing).
  void Vincular(db::TParams& params, const std::string& prefixo = "CX") const;

private:
  std::vector<int> ids_;
};

}  // namespace cashier
