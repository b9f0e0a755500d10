#pragma once
// "Controle de Log": the audit trail (AUDITORIA) and the function log (LOG)
// of the audit database, filtered by period, operation, table, field and the
// values before and after, or by the function's text. Every filter goes in
// as a parameter.

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace ui {
class TDataSetModel;
}

namespace core {

class TGridDados;

class TFormLog : public TFormPadrao {
  Q_OBJECT
public:
  explicit TFormLog(Tdm& dm, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QToolButton* btnFechar;
  QDateEdit* Data1;  // "Período de"
  QDateEdit* data2;  // "Até"
  QComboBox* cbxSituacao;
  QComboBox* cbxTabelas;
  QComboBox* cbxCampos;
  QLineEdit* EditAnterior;
  QLineEdit* EditAlterado;
  QPushButton* btnFiltrar;
  QTabWidget* PageControl1;
  TGridDados* GridAlteracoes;
  QLineEdit* EditFuncao;
  QPushButton* btnFiltrarLog;
  TGridDados* GridFuncoes;

  db::TQuery sqlConsulta;
  db::TQuery sqlConsultaLog;
  db::TQuery sqlTemp;

  void FormShow() override;
  void cbxTabelasChange();
  void btnFiltrarClick();
  void btnFiltrarLogClick();

private:
  // "TODOS" and the distinct values of a column among this year's rows.
  void PreencherLista(QComboBox* lista, const std::string& coluna, const std::string& tabela);
  void Mostrar(db::TQuery& consulta, ui::TDataSetModel* modelo);

  ui::TDataSetModel* dsConsulta_;
  ui::TDataSetModel* dsConsultaLog_;
};

}  // namespace core
