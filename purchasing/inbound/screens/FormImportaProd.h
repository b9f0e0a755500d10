#pragma once
// "Dados dos Produtos": step 2 of the purchase import. Lists the note's
// items with their own product (matched through the supplier's codes or
// associated here by the product picker or a new registration), quantity
// for stock, unit cost and inbound CFOP, the price composition and, at a
// fuel station, the litres received per tank (in the volumes dialog);
// "Avançar" checks every item
// and opens the carrier step.

#include <functional>
#include <memory>

#include "core/screens/base/FormPadrao.h"
#include "purchasing/inbound/ImportacaoCompra.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class TClientDataSet;
}

namespace purchasing {

class TFormImportaProd : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormImportaProd(core::Tdm& dm, TImportacaoNFe& importacao, QWidget* parent = nullptr);
  ~TFormImportaProd() override;

  QLabel* LabelTitulo;
  // Why a fuel gets no tank proposed (its tanks have no nozzle); hidden otherwise.
  QLabel* lblTanques;
  QTableWidget* gridItens;
  QPushButton *btnCadastrar, *btnAssociar, *btnZerarCusto, *btnTanque, *btnFazerCalculo, *btnCancelarAssociacao, *btnVerCadastro,
      *btnCalcularFator, *btnVoltar, *btnNext;
  QComboBox* cbxTipo;
  QDoubleSpinBox* cxEditValor;
  QDoubleSpinBox *editMargem, *editPrecoSugerido;
  QCheckBox* chkConfirmaPreco;

  void FormShow() override;
  void btnAssociarClick();
  void cxButton1Click();  // "Cadastrar Item"
  void cxButton2Click();  // "Cancelar Associação"
  void AdvGlowButton2Click();  // "Calcular Fator"
  void AdvGlowButton3Click();  // "Fazer Calculo"
  void cxButton4Click();  // "Zerar Custo"
  // "Informar Tanque": the fuel items' tanks proposed, then the volumes dialog.
  void btnTanqueClick();
  void AdvGlowButton1Click();  // "Ver Cadastro"
  void btnNextClick();

  // The product picker and the registration of a new product: the chosen
  // product's id (and grade with its description), nothing when abandoned.
  struct TEscolha {
    int produto = 0;
    std::string grade, descricaoGrade;
  };
  std::function<std::optional<TEscolha>(QWidget* pai)> EscolherProduto;
  std::function<std::optional<int>(QWidget* pai, const TProdImportacao& item)> CadastrarProduto;
  // The associated product's registration, opened for editing.
  std::function<void(QWidget* pai, int produto)> VerCadastro;
  // The volumes per tank ("Volume Recebido") over the note's tank rows.
  std::function<void(QWidget* pai, db::TClientDataSet& tanques)> InformarVolumes;
  // The carrier step; Accepted when the import was written.
  std::function<int(QWidget* pai)> AbrirTransportadora;

  TPassoProdutos& Passo() { return *passo_; }
  std::size_t ItemAtual() const;

private:
  void Mostrar();
  void LerGrades();
  void Falha(const std::exception& e, bool aviso = true);

  TImportacaoNFe& imp_;
  std::unique_ptr<TPassoProdutos> passo_;
  bool mostrando_ = false;
};

}  // namespace purchasing
