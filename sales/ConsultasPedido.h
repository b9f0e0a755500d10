#pragma once
// What the order desk reads around an order (the company's line of business,
// the vehicle catalogue, a table's open order, customers, sellers, a
// product's applications, similar products and prices) and the registration
// of a customer's vehicle. The screen shows the results and asks the user;
// the statements are here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/CustomConnection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"

namespace sales {

// The company's line of business (CONTRIBUINTE.RAMO) and what its tables are
// called (TIPO_RESTAURANTE); zero and empty for a company not found.
struct TEmpresaPedido {
  int Ramo = 0;
  std::string TipoRestaurante;
};
TEmpresaPedido EmpresaDoPedido(db::TCustomConnection& conexao, std::int64_t empresa);

// The vehicle catalogue (VEICULOS) by make and model.
struct TModeloVeiculo {
  std::int64_t ID = 0;
  std::string Marca, Modelo;
};
std::vector<TModeloVeiculo> ModelosDeVeiculo(db::TCustomConnection& conexao);

// The customer and note of the open order `id` of kind `tipo`.
struct TPedidoAberto {
  std::int64_t Cliente = 0;
  std::string Obs;
};
std::optional<TPedidoAberto> PedidoAberto(db::TCustomConnection& conexao, std::int64_t id,
                                                  const std::string& tipo);

// A customer (TIPO_CAD 1) by its code.
struct TClientePedido {
  std::int64_t ID = 0;
  std::string Nome;
};
std::optional<TClientePedido> ClienteDoPedido(db::TCustomConnection& conexao, std::int64_t id);

// Sets `consulta` to the active customers by name (RAZAOSOCIAL, CPF_CNPJ, ID)
// for the customer picker.
void PrepararPesquisaClientes(db::TQuery& consulta);

// Opens `consulta` on the active customers whose name begins with `nome`
// (any case): ID, CPF_CNPJ, RAZAOSOCIAL.
void BuscarClientesPorNome(db::TQuery& consulta, const std::string& nome);

// The lowest code of a customer whose CPF/CNPJ is `numero` (digits) or
// `formatado`.
std::optional<std::int64_t> ClientePorDocumento(db::TConnection& conexao, const std::string& numero,
                                                const std::string& formatado);

// The customer a vehicle is registered to (CLIENTES_VEICULO, the plate in any
// case), with the customer's name (empty when the customer is gone).
struct TDonoVeiculo {
  std::int64_t Cliente = 0;
  std::string Nome;
};
std::optional<TDonoVeiculo> DonoDoVeiculo(db::TCustomConnection& conexao, const std::string& placa);

// Registers a vehicle to a customer.
struct TVeiculoCliente {
  std::string Placa, Ano, Marca, Modelo;
  std::int64_t Cliente = 0;
};
void CadastrarVeiculo(db::TConnection& conexao, const TVeiculoCliente& veiculo);

// Moves the vehicle of plate `placa` (any case) to `cliente`.
void TransferirVeiculo(db::TConnection& conexao, const std::string& placa, std::int64_t cliente);

// A seller by its code, with its password (empty when it has none).
struct TVendedorPedido {
  std::int64_t ID = 0;
  std::string Nome, Senha;
};
std::optional<TVendedorPedido> VendedorDoPedido(db::TCustomConnection& conexao, std::int64_t id);

// Opens `consulta` on the vehicle applications of a product (MARCA_MODELO,
// DESCRICAO).
void AbrirAplicacoes(db::TQuery& consulta, std::int64_t produto);

// Opens `consulta` on the products similar to a product (ID, REFERENCIA,
// DESCRICAO, VALOR_VENDA, ESTOQUE).
void AbrirSimilares(db::TQuery& consulta, std::int64_t produto);

// A product's retail and wholesale prices, read through `consulta`, which
// PrepararPrecos sets once for a run of products.
struct TPrecosProduto {
  rtl::Currency Venda, Atacado;
};
void PrepararPrecos(db::TQuery& consulta);
TPrecosProduto PrecosDoProduto(db::TQuery& consulta, std::int64_t produto);

}  // namespace sales
