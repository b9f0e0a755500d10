#pragma once
// "Conferência <Mesa>": the bill of one restaurant table with the service
// charge and the split per person, printed on the receipt printer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sales {

class Tdmpedido;

class TFormConferenciaMesa : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormConferenciaMesa(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent = nullptr);

  // ---- set by the opener
  std::int64_t FID = 0;  // the table order (0: the table is not open)
  double FPessoas = 0;

  QLabel* LabelTitulo;
  QPlainTextEdit* vRel;
  QPushButton *btnimprimir, *btnFechar;

  void FormShow() override;
  void btnimprimirClick();

  const std::vector<std::string>& Linhas() const { return linhas_; }

private:
  Tdmpedido& pedido_;
  std::vector<std::string> linhas_;
};

}  // namespace sales
