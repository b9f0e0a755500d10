#pragma once
// "ASSOCIAR NOTA": the picker of a recorded note for the purchase import's
// special finishes. In the replacement mode it lists only inbound notes
// without an authorisation protocol (the ones an import may take the place
// of); in the warranty mode only notes sent out for warranty and not yet
// returned.

#include <memory>
#include <optional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui {
class TDataSetModel;
}
namespace core {
class TGridDados;
}

namespace purchasing {

class TFormAssociaNota : public core::TFormPadrao {
  Q_OBJECT
public:
  enum class TModo { Substituicao, Garantia };

  explicit TFormAssociaNota(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormAssociaNota() override;

  void DefinirModo(TModo modo);

  QComboBox* Situacao;  // "Todos", "Aguardando", "Autorizado", "Cancelado", "Denegada", "Garantia"
  QLineEdit *pNumero, *pSerie, *dt1, *dt2, *EditCliente2, *PesquisaChave;
  QPushButton *btnPesquisa, *btnImportar;
  core::TGridDados* cxGrid1;

  void btnPesquisaClick();
  void btnImportarClick();
  // The chosen note (the list's current row) after Accepted.
  std::optional<int> HandleEscolhido() const;

  db::TQuery& Lista() { return lista_; }

private:
  TModo modo_ = TModo::Substituicao;
  db::TQuery lista_;
  std::unique_ptr<ui::TDataSetModel> modelo_;
};

}  // namespace purchasing
