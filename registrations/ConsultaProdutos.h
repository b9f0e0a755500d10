#pragma once
// The counter's product and price look-up: one row per product, variant and
// vehicle application, with the variant's price and stock where it has
// them. Found by code (a scanned or typed text tried as a reference, then as
// a bar code, then as the product code) or by the beginning of the composed
// name. Inactive products are left out unless asked for.
//
//   TConsultaProdutos consulta(dm.RESTDataBase);
//   consulta.PorCodigo("7891000100103");   // the rows found, cursor placed
//   consulta.Linhas().FieldByName("valor_venda") ...
//
// Columns of a row: ID, ID_GRADE (empty without variant), nome (product
// description, variant description, complement, vehicle model and
// application description joined by blanks), valor_venda, estoque,
// qtd_deposito, INATIVO, REFERENCIA, EAN, ID_FATOR, LOCALIZACAO, DESC_GRADE.

#include <string>

#include "platform/db/Query.h"

namespace registrations {

class TConsultaProdutos {
public:
  explicit TConsultaProdutos(db::TCustomConnection& conexao);

  // Inactive products are listed too.
  bool vInativo = false;

  // The list (dataset sqlp).
  db::TQuery& Linhas() { return sqlp_; }

  // Reference (begins with, then contains), then bar code (the same), then
  // every product with a bar code with the cursor on the one whose code is
  // the text. The text goes in as a parameter only.
  void PorCodigo(const std::string& texto);
  // Rows whose composed name begins with the text.
  void PorNome(const std::string& texto);

private:
  void Abrir(const std::string& condicao, const std::string& parametro, const std::string& valor);

  db::TQuery sqlp_;
};

}  // namespace registrations
