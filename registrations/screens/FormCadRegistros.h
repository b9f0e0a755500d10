#pragma once
// The small registries, each a registry screen (TFormCadRegistro) opened by
// the menu and, as a picker (VTipo "P"), by the screens that need a code:
// product groups with their sub-groups, units, conversion factors, spec
// sheets with their fields, customer types, vehicle makes and models, price
// tables with their products, expense types, accounts, payment forms, the
// chart of accounts with its tax-file settings, cost centres, CFOP and the
// fuels of the single-phase ICMS.
// A picker's caller reads the chosen row of SQLPesquisa (its key and
// DESCRICAO).

#include <QDialog>
#include <functional>
#include <optional>

#include "platform/db/Query.h"
#include "platform/ui/Seams.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/FormCadRegistro.h"

class QGroupBox;
class QHBoxLayout;

namespace registrations {

class TdmCadastros;

// A registry screen on the master-data module.
class TFormCadDoModulo : public TFormCadRegistro {
  Q_OBJECT
public:
  TFormCadDoModulo(core::Tdm& dm, TdmCadastros& cad, TDefinicaoRegistro definicao, db::TQuery& inserir,
                   db::TQuery& editar, QWidget* parent);

protected:
  db::TQuery& ComandoInserir() override { return inserir_; }
  db::TQuery& ComandoEditar() override { return editar_; }
  TdmCadastros& cad_;

private:
  db::TQuery& inserir_;
  db::TQuery& editar_;
};

// The item panel of a record (pnlDados): editors, the item grid over a
// list of the master-data module and the item buttons; shown only while a
// stored record is edited. Selecting a row runs Selecionou.
class TPainelItens {
public:
  TPainelItens(TFormCadRegistro& tela, const QString& titulo, db::TQuery& lista);
  QGroupBox* pnlDados;
  QFormLayout* Campos;
  core::TGridDados* Grid;
  QPushButton* Botao(const QString& caption, const char* nome, std::function<void()> acao);
  std::function<void()> Selecionou;
  db::TQuery& Lista;
  // Opens the list again with its parameters; false on a failure (shown).
  void Reabrir();
  bool TemLinha() const { return Lista.Active() && !Lista.IsEmpty(); }

private:
  QHBoxLayout* botoes_;
};

class TFormCadGruposGeralNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadGruposGeralNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
  TPainelItens Itens;
  QLineEdit *EditCodSubGrupo, *EditDescSubGrupo;
  void btnIPIClick();   // "Inserir" sub-group
  void btnPISClick();   // "Editar" sub-group
  void btnICMSClick();  // "Transferir" sub-group

protected:
  void PrepararInclusao() override;
  void PrepararEdicao() override;
  void CarregaCampos() override;
};

class TFormCadUnidadesNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadUnidadesNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);

protected:
  // Products carry the unit's code: a code in use is not changed.
  void AntesDeAlterarChave(const rtl::Variant& antiga, const rtl::Variant& nova) override;
};

class TFormCadFatorNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadFatorNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
};

class TFormCadFichaNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadFichaNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
  TPainelItens Itens;
  QLineEdit *EditOrdem, *EditCampo;
  void btnIPIClick();   // "Inserir" field
  void btnPISClick();   // "Editar" field
  void btnICMSClick();  // "Deletar" field

protected:
  void PrepararInclusao() override;
  void PrepararEdicao() override;
  void CarregaCampos() override;

private:
  bool ChecarCampo();
};

class TFormCadTiposClienteNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadTiposClienteNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
};

class TFormCadVeiculoNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadVeiculoNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
};

class TFormCadTabelaNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadTabelaNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
  TPainelItens Itens;
  QLineEdit *EditCodProd, *EditDescProd, *EditValTab, *EditPercentualTab;
  QComboBox* cbxTipo;
  void btnIPIClick();   // "Inserir" product
  void btnPISClick();   // "Editar" product
  void btnICMSClick();  // "Deletar" product

protected:
  void PrepararInclusao() override;
  void PrepararEdicao() override;
  void CarregaCampos() override;
};

class TFormCadDespesasNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadDespesasNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
};

class TFormCadContasNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadContasNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
};

class TFormCadTipos_pagNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadTipos_pagNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
  TCampoCodigo Conta;
  void SpeedButton1Click();  // the account picker
  void EditContaExit();

protected:
  void LimpaCampos() override;
  void CarregaCampos() override;
  TColunasValores ValoresDaTela() const override;
  void DepoisDeCarregar() override;

private:
  std::optional<std::string> DescricaoConta(const std::string& codigo);
};

class TFormCadPlanos_ContaNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadPlanos_ContaNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
  TPainelItens Itens;
  void btnIPIClick();   // "Inserir" setting
  void btnICMSClick();  // "Deletar" setting

protected:
  void PrepararInclusao() override;
  void PrepararEdicao() override;
  void CarregaCampos() override;
  // The account's tax-file settings follow its code.
  void AntesDeAlterarChave(const rtl::Variant& antiga, const rtl::Variant& nova) override;
};

class TFormCadCentroCustoNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadCentroCustoNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
};

class TFormCadCFOPNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadCFOPNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);

protected:
  TColunasValores ValoresDerivados() override { return {{"BATIVO", 1}}; }
};

// The fuels of the single-phase ICMS (COD_ANP_MONO): the amount per unit of
// each ANP code, which the accountant corrects every January, with its unit,
// the day it applies from and the agreement.
class TFormCadAnpMonoNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadAnpMonoNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);

protected:
  // The code must be one of the ANP table's (the NF-e writes its text) and
  // the amount above zero.
  bool ChecagemExtra() override;
};

// Opens a registry screen as a picker; true when a row was chosen, which is
// then the current row of the screen's SQLPesquisa, read by `ler` before the
// screen goes away.
template <class TTela>
bool EscolherEm(core::Tdm& dm, TdmCadastros& cad, QWidget* pai, const std::function<void(db::TQuery&)>& ler) {
  TTela tela(dm, cad, pai);
  tela.VTipo = std::string(1, 'P');  // picker mode (a literal trips a false -Wrestrict)
  if (ui::ShowModal(tela) != QDialog::Accepted || !tela.SQLPesquisa.Active() || tela.SQLPesquisa.IsEmpty())
    return false;
  ler(tela.SQLPesquisa);
  return true;
}

}  // namespace registrations
