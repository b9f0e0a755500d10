#pragma once
// Tax classifications (PRODUTOS_CLASSFISC): named sets of ICMS, Simples
// Nacional, ICMS-ST, PIS, COFINS and IPI codes and rates that products copy
// at each of their saves. Opened by the menu and, as a picker (VTipo "P"),
// by the product screen, which reads ID, DESCRICAO and ICMS_CST of the
// chosen row of SQLPesquisa.

#include "registrations/screens/FormCadRegistro.h"

namespace registrations {

class TdmCadastros;

class TFormCadClassFiscalNew : public TFormCadRegistro {
  Q_OBJECT
public:
  enum TAba { TabICMS = 0, TabPIS = 1, TabCOFINS = 2, TabIPI = 3 };

  TFormCadClassFiscalNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);

  // The situation letter, the two indicators: held between load and save.
  std::string vICMS_STB, vICMS_IPPT, vICMS_IAT;

  // The letter of the CST chosen; the fuel CSTs keep the letter held.
  void cbxICMSCSTExit();

protected:
  void PrepararInclusao() override;
  void CarregaCampos() override;
  bool ChecagemExtra() override;
  TColunasValores ValoresDerivados() override;
  db::TQuery& ComandoInserir() override;
  db::TQuery& ComandoEditar() override;

private:
  TdmCadastros& cad_;
};

}  // namespace registrations
