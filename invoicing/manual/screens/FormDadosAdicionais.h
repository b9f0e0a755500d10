#pragma once
// The additional information of the note ("Dados Adicionais NF-e",
// CINFADCPL) or of the current item ("Dados Adicionais do Produto",
// CINFADPROD): one text box of up to 500 typed characters; "Gravar" stores
// each line followed by CR LF in the working copy, "Fechar" leaves it.

#include <string>

#include "core/screens/base/FormPadrao.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace db {
class TDataSet;
}

namespace invoicing::manual {

class TFormDadosAdicionais : public core::TFormPadrao {
  Q_OBJECT
public:
  // The note's text (cdsNota, CINFADCPL).
  TFormDadosAdicionais(core::Tdm& dm, db::TDataSet& nota, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QPlainTextEdit* Memo1;
  QPushButton *btnGravar, *btnFechar;

  void FormShow() override;
  void btnGravarClick();
  void btnFecharClick();

protected:
  TFormDadosAdicionais(core::Tdm& dm, db::TDataSet& linha, const char* coluna, const char* nome,
                       const char* titulo, QWidget* parent);

private:
  db::TDataSet& linha_;
  std::string coluna_;
};

// The current item's text (cdsNOTAITEM, CINFADPROD).
class TFormDadosAdicionaisProduto : public TFormDadosAdicionais {
  Q_OBJECT
public:
  TFormDadosAdicionaisProduto(core::Tdm& dm, db::TDataSet& item, QWidget* parent = nullptr);
};

}  // namespace invoicing::manual
