#pragma once
// "Forma de pagamento": changes the selected tender of a coupon to another
// kind, or adds a tender (FItem 0). The caller sets FCoo, FSerial, FItem,
// the coupon (Cupom) and, in change mode, the tender being changed
// (FormaAtual). Accepted only after a change was committed.

#include <optional>
#include <string>

#include "cashier/TrocaForma.h"
#include "core/screens/base/FormPadrao.h"

class QLabel;
class QPushButton;

namespace cashier {

class TFormAlteraVendaForma : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormAlteraVendaForma(core::Tdm& dm, QWidget* parent = nullptr);

  int FCoo = 0;
  std::string FSerial;
  int FItem = 0;
  TCupomForma Cupom;                       // its opening and dates
  std::optional<TFormaAntiga> FormaAtual;  // the selected tender

  QLabel* LabelTitulo;
  QPushButton *btnDin, *btnCartao, *btnVale, *btnCheque, *btnCarteira, *btnSair;

  void FormShow() override;
  void btnDinClick() { Alterar(TDestinoForma::Dinheiro); }
  void btnCartaoClick() { Alterar(TDestinoForma::Cartao); }
  void btnValeClick() { Alterar(TDestinoForma::Vale); }
  void btnChequeClick() { Alterar(TDestinoForma::Cheque); }
  void AdvGlowButton2Click() { Alterar(TDestinoForma::Carteira); }

  // The wallet's sale id draw (tests fix it).
  std::function<int()> Sorteio;

private:
  void Alterar(TDestinoForma destino);
  bool PerguntarValor(double& valor);
  bool ColherDados(TDestinoForma destino, TDadosForma& dados);
  bool ColherVale(TDadosVale& vale);
};

}  // namespace cashier
