#pragma once
// The status window of the NF-e web-service calls: "Aguardando Retorno" and
// what the component is doing, kept on top while a call blocks.

#include <QDialog>

#include "invoicing/dmNFE.h"

class QLabel;

namespace invoicing {

class TfrmStatus : public QDialog, public IJanelaStatus {
  Q_OBJECT
public:
  explicit TfrmStatus(QWidget* parent = nullptr);

  void Mostrar(const std::string& texto) override;
  void Esconder() override;
  void ProcessarMensagens() override;

  QLabel* lblStatus;
};

}  // namespace invoicing
