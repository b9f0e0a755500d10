#pragma once
// The order data module: the station's order switches (params.ini [CONFIG],
// read at creation and again whenever they are saved), the in-memory lists
// on which an order is built before it is saved or paid, and the statements
// over the order tables QX_PEDIDO, QX_PEDIDO_ITEM and QX_PEDIDO_FPG (REST
// data server path).
//
// An order is identified by ID and TIPO_PEDIDO together: each type numbers
// its orders from its own sequence, so budget 7 and pre-sale 7 are different
// orders. Its state follows from its columns (see EstadoPedido).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "core/ComandoFixo.h"

namespace core {
class Tdm;
}

namespace sales {

// The order types ("O", "D", "P", "R").
struct TTipoPedido {
  const char* Tipo;
  const char* Sequencia;  // NUMERADOR
  const char* Titulo;     // the order desk's title
};
// Null for a type that is none of the four.
const TTipoPedido* TipoPedido(const std::string& tipo);

// The connection the order's own statements run on.
db::TConnection& Comandos(core::Tdm& dm);

// Marks of the rows of cdsItem.
inline constexpr const char* kItemCarregado = "X";  // loaded, unchanged
inline constexpr const char* kItemAlterado = "A";   // loaded and changed here
inline constexpr const char* kItemIncluido = "I";   // added here

class Tdmpedido {
public:
  explicit Tdmpedido(core::Tdm& dm);
  Tdmpedido(const Tdmpedido&) = delete;
  Tdmpedido& operator=(const Tdmpedido&) = delete;

  // Reads the switches and creates the empty lists; the switches are read
  // again each time the station's parameters are saved.
  void DataModuleCreate();

  // ---- the station's switches (on only when exactly "S")
  int FDeposito = 0;                 // DEPOSITOPV: stock location of the items
  bool FPEDIDOPDV = false;           // a launch goes straight on to the closing
  bool FNaoVendedorPV = false;       // no seller required
  bool FCaixaturnoPV = false;        // orders belong to the user's opening of the day
  bool FNaoImprimirPV = false;       // no automatic prints
  std::string FImpressoraGaveta;     // device of the drawer pulse (printer model 3)
  bool FNaoguilhotina = false;
  bool FGaveta = false;              // the drawer opens after a closing
  bool FUsaECF = false;              // a fiscal printer is attached
  bool FImprimirCupom = false;       // the coupon is printed without asking
  bool FFORMCONTINUO = false;
  bool FPRAZOSOS = false;            // exchange forecast of service-order lines
  bool FVALIDAESTOQUEPV = false;     // products without stock are refused
  bool FAlterarPrecoPedido = false;  // a line's price may be changed
  bool FValidadeDAV = false;         // budgets carry a validity date
  bool FOcultaCampos = false;

  // ---- in-memory lists
  // The items of the order being entered, ordered by ITEM; FLAG marks each
  // row (kItemCarregado, kItemAlterado, kItemIncluido). Its before-post rule
  // computes TOTAL, vDESCONTO and vACRESCIMO.
  db::TClientDataSet cdsItem{"cdsItem"};
  // The tenders being taken by a closing.
  db::TClientDataSet cdsForma{"cdsForma"};
  // Card tenders by brand (structure only; opened by its users).
  db::TClientDataSet cdsBandeiras{"cdsBandeiras"};
  // The lines being taken back (return or credit note); its before-post
  // rule refuses more than was sold and computes the line's TOTAL.
  db::TClientDataSet Item{"Item"};

  // ---- statements over the order tables (REST path)
  db::TQuery sqlPedido;      // the desk's list; callers set the statement
  db::TQuery sqlItem;        // items of :ID, :TIPO with the seller's NOMEVENDEDOR
  db::TQuery sqlPedidoItem;  // scratch for the items of one order
  db::TQuery sqlGetIDMesa, sqlGetVendedor, sqlVendedor, sqlTemp;
  core::TComandoFixo qrySalvarPedido;        // insert of a head, every column a parameter
  core::TComandoFixo qryUpdatePedido;        // update of a head by :ID, :TIPO_PEDIDO
  core::TComandoFixo qrySalvarPedidoItem;    // insert of an item
  core::TComandoFixo QryAtualizaPedidoItem;  // update of an item by its key
  core::TComandoFixo qrySalvaPedidoFPG;      // insert of a tender
  core::TComandoFixo qrySalvaPedidoCheque;   // insert of a cheque tender's cheque data
  core::TComandoFixo InsertCF_Bandeiras;     // insert of a card slip
  db::TQuery sqlVeiculo;         // CLIENTES_VEICULO by :PLACA
  db::TQuery sqlVeiculoCliente;  // CLIENTES_VEICULO by :ID_CLIENTE

  // The open table order (type "R", COO and DATA_PAG empty) labelled
  // `mesa`; 0 when there is none. Database errors reach the caller.
  std::int64_t GetIDMesa(const std::string& mesa);
  // NOME of the seller, empty when there is none.
  std::string GetVendedor(std::int64_t id);

  // Cancels the current row of cdsItem on the list (the save writes it): a
  // composition product is also marked for the kitchen ticket, a loaded row
  // becomes changed.
  void CancelarItemAtual();

  // The head columns the order save writes, in the order of qrySalvarPedido.
  static const std::vector<std::string>& ColunasCabecalho();
  // The item columns the order save writes.
  static const std::vector<std::string>& ColunasItem();

  core::Tdm& Dm() const { return dm_; }

  // The rules of the lists (bound as their before-post events).
  static void cdsItemBeforePost(db::TDataSet& DataSet);
  static void ItemBeforePost(db::TDataSet& DataSet);

private:
  void LerParametros();
  void DefinirListas();
  void DefinirComandos();

  core::Tdm& dm_;
  std::shared_ptr<void> avisoParametros_;  // while registered with the main module
};

// The one order module of the program.
extern Tdmpedido* dmpedido;

}  // namespace sales
