#pragma once
// "Consulta Vendas": the counter coupons of a period with their NFC-e; the
// current coupon's items, tenders, customer, XML and the log of the last
// requests; the requests to the NF-e server (transmit, recover, situation
// query with F4, cancel); the tender and customer corrections of a coupon
// without NFC-e; and the period's XML files, optionally as one ZIP.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "invoicing/nfce/PedidosNFCe.h"
#include "platform/db/Query.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

namespace core {
class TGridDados;
}
namespace ui {
class WaitWindow;
}

namespace invoicing::nfce {

class TFormConsultaNFCE : public core::TFormPadrao {
  Q_OBJECT
public:
  // Function ids of the screen's actions ("Cancelar" keeps the program's 98).
  enum : int {
    kTagCancelar = 98,
    kTagTransmitir = 9540,
    kTagConsultar = 9541,
    kTagSalvarXML = 9542,
    kTagIncluirPag = 9543,
    kTagExcluirPag = 9544,
    kTagInformar = 9545,
    kTagInutilizar = 9546,
  };
  enum TPagina { pgVendas, pgProdutos, pgPagamento, pgConsumidor, pgXML, pgRetorno };

  TFormConsultaNFCE(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);
  ~TFormConsultaNFCE() override;

  // Opens the number-voiding screen (the hidden "Inutilizar").
  std::function<void(QWidget*)> AbrirInutilizar;

  TPedidosNFCe Pedidos;
  db::TQuery qryConsultaNFCE, qryConsultaNFCEItens, qryConsultaNFCEPag, qryConsultaNFCECliente;

  QDateEdit *dtInicio, *dtFinal;
  QComboBox *cbxSituacao, *cbxPesquisa;
  QLineEdit* EditPesquisa;
  QCheckBox* chkTodos;
  QStackedWidget* Paginas;
  core::TGridDados *GridAb, *GridItens, *GridPag, *GridCliente;
  QPlainTextEdit *MemoXML, *MemoRetorno;
  core::TAction *acReenviar, *acRecuperar, *acCancelarNfce, *acGerarXML, *acIncluirPag, *acExcluirPag, *acCliente,
      *acInutilizar;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void PesquisarNFCe();
  void dsConsultaNFCEDataChange();
  void MostrarPagina(TPagina pagina);
  void btnReenviarClick();
  void btnRecuperarClick();
  void SolicitarConsultaNFCe();
  void acCancelarNfceExecute();
  void btnGerarXMLClick();
  void btnIncluirPagClick();
  void btnExcluirPAGClick();
  void btnClienteClick();
  void chkTodosClick();

  // The coupons selected in the list, in list order.
  std::vector<TCupomNFCe> Selecionados() const;

private:
  QWidget* CriarFiltros();
  TCupomNFCe CupomAtual() const;
  void IrPara(const TCupomNFCe& cupom);
  void AbrirDetalhe(db::TQuery& q, const std::string& sql);
  // The selected coupons for a request; none (with a warning when none is
  // selected) while another request runs.
  std::vector<TCupomNFCe> SelecionadosParaPedido();
  // One request of the hand-off for the selected coupons, its failures
  // shown together afterwards.
  void PedirPelosSelecionados(std::vector<std::string> (TPedidosNFCe::*pedido)(const std::vector<TCupomNFCe>&));
  void Aguarde(const std::string& texto);

  registrations::TdmCadastros& cad_;
  std::unique_ptr<ui::WaitWindow> espera_;
  bool ocupado_ = false;
};

}  // namespace invoicing::nfce
