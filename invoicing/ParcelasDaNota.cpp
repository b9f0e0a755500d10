/*
 * Settles a note's instalments in two independent steps: one cancels the waiting charges at the
 * provider, the other deletes the rows that have no charge. Their row sets cannot overlap, since
 * one requires a filled ID_COBRANCA and the other a null or empty one.
 */
#include "invoicing/ParcelasDaNota.h"

#include "core/dm.h"
#include "finance/provider/RespostaProvedor.h"
#include "finance/provider/dmBoleto.h"
#include "finance/receivables/Recebiveis.h"
#include "platform/db/Query.h"

namespace invoicing {

TAcertoParcelas CancelarCobrancasDaNota(core::Tdm& dm, finance::TdmBoleto* boleto, int vHandle) {
  TAcertoParcelas r;
  db::TQuery parcelas(dm.Conexao, "sqlParcelasNota");
  parcelas.SetSQL(
      "SELECT * FROM TNOTADUPLICATA WHERE TNOTA = :H AND ID_COBRANCA IS NOT NULL AND ID_COBRANCA <> '' "
      "AND STATUS = 'waiting' ORDER BY HANDLE");
  parcelas.ParamByName("H").SetValue(vHandle);
  parcelas.Open();
  std::vector<finance::TBoletoLinha> linhas;
  // The rows are copied out and the query closed before the provider is called, because the loop
  // below updates these same instalments.
  for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) linhas.push_back(finance::LerBoletoLinha(parcelas));
  parcelas.Close();
  for (const finance::TBoletoLinha& linha : linhas) {
    if (boleto == nullptr) {
      r.Erros.push_back("Erro ao Cancelar Cobrança " + linha.ID_COBRANCA + ": provedor de cobranças não configurado.");
      continue;
    }
    try {
      const finance::TRespostaProvedor cancelada = finance::LerRespostaProvedor(boleto->CancelarCobranca(linha.ID_COBRANCA));
      if (!cancelada.Aceita) {
        r.Erros.push_back(cancelada.MensagemRecusa("Erro ao Cancelar Cobrança "));
        continue;
      }
      // The status stored is the one read back, not one assumed from the accepted cancellation.
      // When this read is refused, the charge goes to Erros and is not counted, although its
      // cancellation was accepted.
      const finance::TRespostaProvedor lida = finance::LerRespostaProvedor(boleto->ConsultaCobranca(linha.ID_COBRANCA));
      if (!lida.Aceita) {
        r.Erros.push_back(lida.MensagemRecusa("Erro ao Consultar Cobrança "));
        continue;
      }
      finance::SincronizarStatusCobranca(dm, boleto->sqlBoletoE, linha, lida.Dados);
      ++r.CobrancasCanceladas;
    } catch (const std::exception& e) {
      r.Erros.push_back("Erro ao Cancelar Cobrança " + linha.ID_COBRANCA + ": " + e.what());
    }
  }
  return r;
}

int ExcluirParcelasSemCobranca(core::Tdm& dm, int vHandle) {
  return static_cast<int>(dm.Conexao.ExecSQL(
      "DELETE FROM TNOTADUPLICATA WHERE TNOTA = :H AND (ID_COBRANCA IS NULL OR ID_COBRANCA = '')", {{"H", vHandle}}));
}

}  // namespace invoicing
