#pragma once
// Sellers and station attendants (VENDEDOR) with their identification cards
// (CARTAO_ID): at most one active card per seller, and an active number
// belongs to one seller only, on insert and on edit alike. A seller's
// password, which the order screens ask for, is stored as a salted hash; a
// seller cannot be saved without one. As a picker (VTipo "P") the caller
// reads ID and NOME of the chosen row of SQLPesquisa.

#include "registrations/screens/FormCadRegistros.h"

namespace registrations {

class TFormCadVendedorNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  TFormCadVendedorNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);

  QLineEdit* EditSenha;
  TPainelItens Cartoes;  // "Cartões de Identificação"
  QLineEdit* EditCartao;  // "Nº do Cartão"

  void CartaoInserir();
  void CartaoEditar();
  void CartaoCancelar();

protected:
  void PrepararInclusao() override;
  void PrepararEdicao() override;
  void LimpaCampos() override;
  void CarregaCampos() override;
  bool ChecagemExtra() override;
  TColunasValores ValoresDerivados() override;

private:
  std::int64_t Vendedor() const;
  // The seller holding the number as an active card, other than the card `exceto`.
  std::optional<std::int64_t> DonoDoCartao(const std::string& numero, const rtl::Variant& exceto);
  bool CartaoCancelado() const;
};

}  // namespace registrations
