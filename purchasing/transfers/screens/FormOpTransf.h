#pragma once
// "Transferências de Produtos": the origin and destination buckets chosen,
// the products and quantities gathered in the order module's product-list
// picker, then the transfer stored and its document shown.

#include <cstdint>
#include <string>

#include "core/screens/base/FormPadrao.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

namespace registrations {
class TdmCadastros;
}
namespace sales {
class Tdmpedido;
}

namespace purchasing {

class TFormOpTransf : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormOpTransf(core::Tdm& dm, registrations::TdmCadastros& cad, sales::Tdmpedido& pedido, QWidget* parent = nullptr);

  int FID_Cliente = 0;
  std::string FRAZAO;

  QLabel *LabelTitulo, *Label1;
  QGroupBox *OpOrigem, *OpDestino;
  QPushButton *btnConfirmar, *btnCancelar;

  // The chosen radio (-1: none).
  int Origem() const;
  int Destino() const;
  void EscolherOrigem(int indice);
  void EscolherDestino(int indice);

  void FormShow() override;
  void OpDestinoClick();
  void ConfirmarClick();

private:
  registrations::TdmCadastros& cad_;
  sales::Tdmpedido& pedido_;
  QButtonGroup *origens_, *destinos_;
};

}  // namespace purchasing
