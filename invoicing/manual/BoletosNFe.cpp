/*
 * Cancels a list of charges at the payment provider, one by one. After an accepted cancellation
 * the charge is queried again, and that answer, not the cancellation's, updates the stored
 * instalment.
 */
#include "invoicing/manual/BoletosNFe.h"

#include <exception>
#include <string>

#include "core/Exec.h"
#include "finance/provider/RespostaProvedor.h"
#include "finance/provider/dmBoleto.h"
#include "finance/receivables/Recebiveis.h"

namespace invoicing::manual {

namespace {

constexpr const char* kErroCancelar = "Erro ao Cancelar Cobrança ";
constexpr const char* kErroConsultar = "Erro ao Consultar Cobrança ";

void Erro(const std::string& texto) { core::TExec::ShowMess(texto, "Erro", {"OK"}, core::MessError); }

// Cancels one charge and records what the provider then says of it.
void CancelarCobranca(core::Tdm& dm, finance::TdmBoleto& boleto, const finance::TBoletoLinha& linha) {
  const finance::TRespostaProvedor cancelamento =
      finance::LerRespostaProvedor(boleto.CancelarCobranca(linha.ID_COBRANCA));
  // A refused cancellation ends here, so the stored instalment is not touched.
  if (!cancelamento.Aceita) {
    Erro(cancelamento.MensagemRecusa(kErroCancelar));
    return;
  }
  // This has its own try because the cancellation was already accepted: a failure from here on is
  // reported as a failed query, not a failed cancellation.
  try {
    const finance::TRespostaProvedor consulta =
        finance::LerRespostaProvedor(boleto.ConsultaCobranca(linha.ID_COBRANCA));
    if (!consulta.Aceita) {
      Erro(consulta.MensagemRecusa(kErroConsultar));
      return;
    }
    finance::SincronizarStatusCobranca(dm, boleto.sqlBoletoE, linha, consulta.Dados);
  } catch (const std::exception& e) {
    Erro(kErroConsultar + std::string(e.what()));
  }
}

}  // namespace

void CancelarCobrancasRetiradas(core::Tdm& dm, finance::TdmBoleto& boleto,
                                const std::vector<finance::TBoletoLinha>& retiradas) {
  for (const finance::TBoletoLinha& linha : retiradas) {
    // The try sits inside the loop so that one exception does not keep the remaining charges from
    // being tried.
    try {
      CancelarCobranca(dm, boleto, linha);
    } catch (const std::exception& e) {
      Erro(kErroCancelar + std::string(e.what()));
    }
  }
}

}  // namespace invoicing::manual
