#pragma once
// "Lista de Abastecimento": every fuelling of a period with its attendant.
// "Visualizar" loads the list; the other outputs print the list last loaded.

#include <vector>

#include "core/screens/base/frmFiltroRelatorio.h"
#include "fuel/RelatoriosAbastecimento.h"

class QDateEdit;

namespace fuel {

class TFormRelListaAbast : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  explicit TFormRelListaAbast(core::Tdm& dm, QWidget* parent = nullptr);

  QDateEdit *Data1, *data2;

  void ImprimirRelatorio() override;

private:
  std::vector<TAbastecimento> carregados_;
};

}  // namespace fuel
