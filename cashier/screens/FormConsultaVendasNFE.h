#pragma once
// "Consulta Vendas": the authorised NFC-e coupons of a period for the note's
// customer; the user ticks those the NF-e references, sees their total and
// hands them to the opener with "Gravar". The ticks belong to this screen.

#include <QPointer>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cashier/CuponsNFCe.h"
#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class TGridDados;
}

namespace cashier {

class TFormConsultaVendasNFE : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormConsultaVendasNFE(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormConsultaVendasNFE() override;  // waits for the total's worker

  // The note's customer (FK_CLIENTE), set by the opener.
  int ClienteNota = 0;
  std::string vMarcaTodos = "N";

  db::TQuery sqlVendas, sqlItens;
  TSelecaoCupons Selecao;
  // Loaded by "Gravar"; the opener reads them after OK.
  std::vector<TCupomSelecionado> sqlSelecionado;

  QDateEdit *Data1, *data2;
  QCheckBox *chkTodos, *chkProd, *ckMarcaTodos;
  QLineEdit* EditProd;
  QLabel *LabelProd, *LabelTotal;
  QPushButton *btnFiltro, *btnExportar, *btnFechar;
  core::TGridDados *GridVendas, *GridItens;

  void FormShow() override;
  void btnFiltroClick();
  void chkProdClick();
  // The tick of the listed row changes.
  void MarcarCupom(int linha);
  void ckMarcaTodosClick();
  void dsVendasDataChange();
  void btnExportarClick();
  // Waits for the total's worker and shows its result (tests).
  void AguardarTotal();
  void done(int resultado) override;

private:
  void CalcularTotalEmSegundoPlano();
  void MostrarTotal(double total);

  std::thread total_;
};

// The selection for the note's customer, shown modally: the coupons ticked
// at "Gravar"; nullopt when the screen closes without it.
std::optional<std::vector<TCupomSelecionado>> SelecionarCuponsNFCe(core::Tdm& dm, QWidget* pai, int clienteNota);

}  // namespace cashier
