#pragma once
// "Relatório de Estoque": the active products and their variants with
// price, stock and stock value by group and sub-group, with the cost and
// sale totals report. In inventory mode ("Inventário de Produtos") the
// same list is the counting list of a physical inventory: starting one
// stores its head and one item per listed row with the stock of the moment;
// an open inventory of the company is reprinted from its stored items or
// deleted (a permission-checked action); a closed one prints its
// differences.

#include <functional>
#include <optional>
#include <string>

#include "platform/db/Query.h"
#include "reports/screens/RelatorioGerencial.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace core {
class TAction;
class TActionManager;
}

namespace reports {

class TFrmRelProdutos : public TRelatorioGerencial {
  Q_OBJECT
public:
  static constexpr int kTagApagarInventario = 1021;

  explicit TFrmRelProdutos(core::Tdm& dm, QWidget* parent = nullptr);

  // The inventory count entry: shown modally for the inventory (its id as
  // text); true when the count was stored and the inventory closed. Empty
  // while no such screen is connected, and "Digitar Invenário" is off.
  static std::function<bool(core::Tdm&, QWidget*, const std::string&)> DigitarInventario;
  // The inventory chooser of "Imprimir Inventário": the chosen inventory, or
  // 0. Empty while no chooser is connected, and the button is off.
  static std::function<long long(core::Tdm&, QWidget*)> EscolherInventario;

  QLineEdit* EditIDGrupo;
  QLabel* lblGrupo;
  QPushButton* btnGrupo;
  QLineEdit* EditIDSubGrupo;
  QLabel* lblSubGrupo;
  QPushButton* btnSubGrupo;
  QLineEdit* eDITprODUTO;
  QCheckBox* chkNaoContem;
  QComboBox* cbxEstoque;  // "Todos", "Depósito", "Loja"
  QComboBox* cbxOrdem;    // "Código", "Descrição"
  QCheckBox *chkZerados, *chkEstoque, *chkCusto, *chkPreco, *chkTotal, *chkNaoEstoque;
  QWidget* pInventario;
  QPushButton *btnIniciar, *btnDigitar, *btnImprimirInventario, *btnFecharInventario;
  core::TActionManager* ActionManager1;
  core::TAction* acApagarInventario;

  db::TQuery sqlRelInventario;

  // Set by the menu's "Inventário" before the screen is shown.
  void ModoInventario();
  void FormShow() override;
  bool Inventario() const { return inventario_; }

  // Runs the list with the filters; the stock field, or nothing when the
  // run was stopped.
  std::optional<std::string> Filtrar();
  void ImprimirRelatorio() override;
  void IniciarInventario();
  void DigitarInventarioClick();
  void ImprimirInventarioClick();
  // The report of a closed inventory, its differences valued at cost or
  // sale price as the user answers.
  void RelInventario(long long id);
  void ImprimirTotais();

private:
  // The company's open inventory: its id, or 0.
  long long InventarioAberto();
  void ApagarInventario();
  // The inventory's date, asked with the server's today as its default;
  // none when cancelled or not a date (said).
  std::optional<rtl::TDateTime> DataDoInventario();
  bool GravarInventario(const std::string& campo, const std::string& titulo, rtl::TDateTime data);
  std::string ColunaTotal(const std::string& campo, bool custo) const;
  void MontarEstoque(const std::string& campo);
  void MontarTotais(const std::string& campo);

  bool inventario_ = false;
  // The open inventory the user chose to reprint (asked once per inventory).
  long long reimprimir_ = 0;
  // Set while the list shows an inventory's stored items.
  long long listaInventario_ = 0;
  long long apagar_ = 0;
};

}  // namespace reports
