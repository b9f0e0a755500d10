#pragma once
// "Relatório de Recebimento de Correntistas Simples": per charge customer the
// open balance of their receivables, or what they paid in a period. The
// detailed report (FrmRelClientesDetalhado.h) shares the filters.

#include "reports/screens/RelatorioGerencial.h"

class QComboBox;
class QLineEdit;

namespace reports {

class TFrmRelClientesSimples : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelClientesSimples(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit *EditCliente, *EditNomeCliente;
  QPushButton *btnCliente, *btnLimpaCliente;
  QComboBox* cbxSituacao;  // "EM ABERTO", "PAGOS" (and "TODOS" in the detailed report)
  QComboBox* OpData;       // "Por Vencimento", "Por Emissão", "Por Data pag"

  void ImprimirRelatorio() override;
  void PesquisaCliente();

protected:
  QHBoxLayout* LinhaSituacao;
  // The date column "Filtro" chooses: of the receivable, or of its payment
  // (TNOTADUPLICATA_REC R) for "Por Data pag" on a paid receivable.
  std::string ColunaDataAberto() const;
  std::string ColunaDataPago() const;
  bool ClienteEscolhido() const;
  void ParametrosComuns(db::TQuery& consulta);
  std::string Titulo(const std::string& inicio) const;
};

}  // namespace reports
