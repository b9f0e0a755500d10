#pragma once
// Voiding a range of NF-e numbers at the tax authority: the row of
// INUTILIZAR sent, the reply stored on it and the row marked done ("P"),
// and the company's last NF-e number raised past the range, so that no note
// ever takes a voided number.

#include <string>

#include "invoicing/EnvioNFe.h"
#include "platform/rtl/Variant.h"

namespace db {
class TConnection;
}

namespace invoicing {

class TdmNFE;

// Raises CONTRIBUINTE.SEQ_NFE of the company to `numero` in one statement
// that never lowers it; false when it already stood at or above it.
bool ElevarSeqNFe(db::TConnection& conexao, long long idEmpresa, long long numero);

// Why a range whose last number is below its first cannot be voided; empty
// for a range in order (or one still without both numbers).
std::string FaixaInvalida(const rtl::Variant& inicial, const rtl::Variant& final);

class TInutilizacaoNFe {
public:
  explicit TInutilizacaoNFe(TdmNFE& dmNFE);

  // Sends the voiding of the row `id`; a failure is stored in MSG_RETORNO
  // and returned, never raised. A row already done is refused unchanged.
  TEnvioNota Inutilizar(long long id);

private:
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
