#pragma once
// "Relatório de Despesas": the worksheet's cash entries and exits of the
// company, filtered by group, account, period and a text in the history.

#include <optional>
#include <string>
#include <vector>

#include "core/screens/base/frmFiltroRelatorio.h"
#include "platform/report/PreparedReport.h"
#include "platform/rtl/DateTime.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace fuel {

struct TFiltroDespesas {
  std::string Grupo;  // empty: every group
  std::optional<int> Conta;
  std::string ContaTexto;
  std::optional<rtl::TDateTime> Data1, Data2;  // the period counts only with both
  std::string Descricao;                       // found anywhere in the history, taken literally
};

struct TLinhaDespesa {
  rtl::TDateTime Data;
  std::string Descricao;
  double Valor = 0;
};

std::vector<TLinhaDespesa> LerDespesas(core::Tdm& dm, const TFiltroDespesas& filtro);
// The filter lines: account, group, description, period.
std::vector<std::string> LinhasFiltro(const TFiltroDespesas& filtro);
report::TPreparedReport PrepararDespesas(const TFiltroDespesas& filtro, const std::vector<TLinhaDespesa>& linhas);

class TFrmRelDespesasPlanilha : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  explicit TFrmRelDespesasPlanilha(core::Tdm& dm, QWidget* parent = nullptr);

  QComboBox* cbxGrupo;
  QComboBox* cbxConta;
  QCheckBox* chkPeriodo;
  QDateEdit *Data1, *data2;
  QLineEdit* EditDescricao;

  void FormShow() override;
  TFiltroDespesas Filtro() const;
  void ImprimirRelatorio() override;
};

}  // namespace fuel
