#pragma once
// "IDENTIFICAÇÃO DO CLIENTE": who bought a coupon (document, name, address
// with its municipality code, plate, odometer and, when the opener shows it,
// a voucher number), filled by hand, from a registered customer and the
// customer's vehicles, from the postal-code lookup or from the municipality
// table. It writes nothing: the opener reads the editors and FIDCliente.
//
// The opener chooses which fields are visible and vTipoOperacao ("T"
// confirms without checks), shows it modally, reads it, then resets
// FIDCliente and calls LimparCampos.

#include <string>
#include <vector>

#include "registrations/FiscCEP.h"
#include "registrations/FiscIBGE.h"
#include "core/screens/base/FormPadrao.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace cashier {

using registrations::TCidadeIBGE;
using registrations::TEnderecoCEP;
using registrations::TFiscCEP;
using registrations::TFiscIBGE;

struct TClienteCupom;

class TFormIdentificaCliente : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormIdentificaCliente(core::Tdm& dm, QWidget* parent = nullptr);

  int FIDCliente = 0;
  int FDiaVenc = 0;
  int FDIAS = 0;
  std::string vTipoOperacao;

  // The lookups, set up from the installation's settings.
  TFiscCEP FiscCEP1;
  TFiscIBGE FiscIBGE1;

  QLabel* LabelTitulo;
  QLineEdit *EditCNPJ, *EditNome, *EditEndereco, *EditCEP, *EditNumero, *EditComplemento, *EditCMun, *EditUF,
      *EditBairro, *EditCidade, *EditPlaca, *EditHodometro, *EditVale;
  QLabel *LabelPlaca, *LabelHodometro, *LabelVale;
  QWidget* PanelEndereco;
  QPushButton *btnPadrao, *btnCancelar, *btnPesquisaCliente, *btnCMun;

  void FormCreate();
  void FormShow() override;
  void btnPadraoClick();
  void btnPesquisaClienteClick();
  void btnCMunClick();
  void EditCEPExit();
  void EditUFExit();
  void FiscCEP1BuscaEfetuada(const std::vector<TEnderecoCEP>& enderecos);
  void FiscIBGE1BuscaEfetuada(const std::vector<TCidadeIBGE>& cidades);
  void LimparCampos();
  // Set up to correct a stored coupon's customer: vehicle, address and the
  // customer search shown, no voucher.
  void MostrarParaCorrecao();
  // The customer as the editors hold it, with FIDCliente.
  TClienteCupom ClienteDigitado() const;

private:
  void BuscarMunicipio(const std::string& cidade, const std::string& uf);
  void OferecerVeiculos();
  std::vector<QLineEdit*> Editores() const;
};

}  // namespace cashier
