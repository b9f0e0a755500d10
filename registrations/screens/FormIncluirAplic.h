#pragma once
// "Incluir Aplicação": the vehicle (make and model) and the description of a
// product's application. On Accepted the caller reads VeiculoEscolhido() and
// EdDescricao.

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLineEdit;

namespace registrations {

class TdmCadastros;

class TFormIncluirAplic : public QDialog {
  Q_OBJECT
public:
  TFormIncluirAplic(TdmCadastros& cad, QWidget* parent = nullptr);

  QComboBox* cbxVeiculo;  // "MARCA; MODELO", keeping the vehicle's ID
  QLineEdit* EdDescricao;

  std::int64_t VeiculoEscolhido() const;
  // "Gravar": closes with Accepted once a vehicle and a description are given.
  void Gravar();
};

}  // namespace registrations
