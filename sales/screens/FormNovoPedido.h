#pragma once
// "Lançamento de Itens": one order being filled in - a budget, a service
// order, a pre-sale or a restaurant table - on the order module's item list
// (cdsItem). The header takes the customer (with their vehicles), the
// seller (with the seller's password), the vehicle and equipment of a
// service order and the remarks; the item line resolves typed or scanned
// codes into priced rows; discounts and surcharges are taken per item or
// spread over the order; "Salvar (F3)" writes the order as one unit.
//
// The opener sets pTipoPedido, pOperacao, FMesa and, for an alteration, FID
// and the header editors (then runs EditClienteExit / EditVendedorExit),
// shows the screen modally and reads FID after an OK result. A save that
// fails keeps the screen open with everything typed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "registrations/screens/EditoresCadastro.h"
#include "sales/ProdutoPedido.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace sales {

class TAjustesPedido;
class Tdmpedido;

// The dialog of a Color Service line: its description and price, nullopt
// when it was not confirmed.
struct TColorService {
  std::string Descricao;
  double Preco = 0;
};
using TPedirColorService = std::function<std::optional<TColorService>(const std::string& descricao)>;

class TFormNovoPedido : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormNovoPedido(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent = nullptr);
  ~TFormNovoPedido() override;

  // ---- set by the opener
  std::string pTipoPedido = "P";
  std::string pOperacao = "I";
  std::int64_t FID = 0;
  std::string FMesa;
  // Cancels the current row of cdsItem when it is already saved; the order
  // desk runs its permission-tested "Cancelar Item" here. Unset: cancelled
  // on the list at once.
  std::function<void()> CancelarItemSalvo;
  // The Color Service dialog; unset: such products cannot be sold here.
  TPedirColorService PedirColorService;

  // ---- state
  double FTotal = 0;
  double FQtd = 1;
  double FPreco = 0;
  double vDescontoItem = 0, vAcrescimoItem = 0;
  std::string vTipoDescItem;
  bool FSalvou = false;

  // ---- header
  QLabel* LabelTitulo;
  QLineEdit *EditCliente, *NomeCliente, *EditVendedor, *NomeVendedor;
  QPushButton *btnPesquisaCliente, *btnCadastrarCliente, *btnVendedor;
  QWidget *PanelVendedor, *PanelVeiculo, *PanelMesa, *PanelAplicacao;
  QLabel *LabelVendedor, *LabelMesa, *LabelValidade;
  QLineEdit *pPlaca, *EditKM, *EditRenavam, *EditMarca, *EditModelo, *EditAno;
  QLineEdit *EditEquip, *EditSEquip, *EditAnoEquip, *EditOBS;
  QPushButton* btnSalvarVeiculo;
  QDateEdit* pDataValid;
  QComboBox* OpPreco;
  QComboBox* cbxVeiculo;
  QPushButton* btnLimparVeiculo;
  core::TGridDados* GridClientes;  // the customers whose name begins with what is typed

  // ---- item line and list
  QLineEdit* editBarras;
  QLabel* LabelQtdItem;
  core::TGridDados* GridProdutos;  // the live search
  core::TGridDados* cxGrid1;       // the rows
  core::TGridDados *GridAplicacoes, *GridSimilares;
  QLabel *LabelTotal, *LabelPecas, *LabelServicos;
  QPushButton *btnOK, *btnValor, *btnDesconto, *btnAcrescimo, *btnSair;

  db::TQuery sqlProdutos, sqlBuscaClientes, sqlAplicacoes, sqlSimilares;

  // ---- header operations
  // An alteration's header from the order head's row (plate, vehicle,
  // equipment, customer, seller outside type "R", remarks, KM), the
  // customer and seller resolved as if typed.
  void CarregarCabecalho(const db::TDataSet& cabecalho);
  void FormShow() override;
  void EditClienteExit();
  void btnPesquisaClienteClick();
  void NomeClienteChange();
  void EscolherClienteDaGrade();
  void btnCadastrarClienteClick();
  void pPlacaExit();
  void btnSalvarVeiculoClick();
  void EditVendedorExit();
  void btnVendedorClick();

  // ---- item line
  // The typing rule on the code box's text ("-", "+", "3*", live search).
  void editBarrasChange();
  // The resolution of the code box's text into a new row.
  void editBarrasExit();
  // The live search's current row into the code box, resolved.
  void EscolherProdutoDaGrade();
  // F2: asks a product code and resolves it.
  void PerguntarCodigo();

  // ---- rows
  void AtualizarTotais();
  void CancelarItem();
  void AlterarQuantidade();
  void AlterarValor();
  void AlterarVendedor();
  void AtualizarPrecos();

  // ---- discounts and surcharges
  void DescontoItem();
  void AcrescimoItem();
  void DescontoClick();
  void AcrescimoClick();
  void ValorFinalClick();
  // Spreads `valor` over the live rows as a discount ('D') or a surcharge
  // ('A'); a discount passes the profile's limit first. False when refused.
  bool RatearDescontoAcrescimo(char tipo, rtl::Currency valor);

  // ---- save
  // "Salvar (F3)": true when the order was saved (the screen then closes).
  bool btnOKClick();
  void ImprimirCozinha();

  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void FormKeyPress(QChar& Key) override;
  void reject() override;

private:
  void MontarCabecalho(QWidget* pai, QVBoxLayout* corpo);
  void MontarItens(QWidget* pai, QVBoxLayout* corpo);
  void MontarRodape(QWidget* pai, QVBoxLayout* corpo);
  void PrepararTipo();
  void CarregarMesa();
  void CarregarItens();
  void PrepararVendedor();
  void AplicarVeiculos(std::int64_t cliente);
  void PreencherVeiculo(const db::TDataSet& veiculo);
  void FocarVendedorOuBarras();
  bool VendedorDisponivel() const;
  void TomarVendedor(std::int64_t id, const std::string& nome);
  // "Novo" of the seller look-ups.
  registrations::TIncluirRegistro NovoVendedor();
  void AdicionarProduto(TProdutoPedido produto);
  bool PerguntarQuantidade(bool porBarras);
  bool EscolherGrade(TProdutoPedido& produto);
  void PrevisaoTroca(const TProdutoPedido& produto, std::int64_t& kmF, rtl::TDateTime& data);
  rtl::Currency Preco(const TProdutoPedido& produto) const;
  void ZerarRateio();
  bool LiberarDesconto(rtl::Currency valor, rtl::Currency total);
  void MarcarAlterado();
  int ProximoItem() const;
  void LimparCodigo();
  void MostrarPesquisa(bool mostrar);
  void MostrarAplicacoes();
  std::int64_t Cliente() const;
  std::int64_t Vendedor() const;
  bool ServicoOuOficina() const;

  Tdmpedido& pedido_;
  TProdutosPedido produtos_;
  std::unique_ptr<TAjustesPedido> ajustes_;
  bool resolucaoSuspensa_ = false;
  // A resolution that opens a dialog takes the focus from its box; the
  // box's leave handler must not run it again meanwhile.
  bool emResolucao_ = false;
  bool pesquisandoCliente_ = false;
  std::string vendedorResolvido_;
  std::optional<TColorService> colorService_;
  int ramo_ = 0;
  std::string tipoRestaurante_;
};

}  // namespace sales
