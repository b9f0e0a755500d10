#pragma once
// "Cadastro de Bandeiras": the card brands (CF_BANDEIRA) over the
// master-data module's direct table, so every post and delete passes its
// audit trail. The grid lists the brands; the editors below it hold the row
// chosen, or a new one after "Incluir". "OK" keeps a new row only when it
// has an ID other than 0 and a description, saves the row being changed
// and closes. Opened by the sales reports' "Taxa Cartões".

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"

class QLineEdit;
class QPushButton;

namespace registrations {

class TdmCadastros;

class TFormCadBandeiras : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormCadBandeiras(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);

  core::TGridDados* DBGrid1;
  QLineEdit *EditID, *EditDescricao, *EditCliente, *EditPrazo, *EditTaxa;
  QPushButton* BitBtn1;  // "OK"

  void Incluir();
  // Deletes the current row after the question.
  void Excluir();
  void BitBtn1Click();

private:
  void Carregar();
  void Escrever();
  TdmCadastros& cad_;
  bool novo_ = false;
};

}  // namespace registrations
