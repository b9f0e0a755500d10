/*
 * Runs the SQL that the order desk needs, with every value from the caller bound as a parameter.
 * One group of functions opens a query of its own and copies the rows into structs, so the results
 * outlive the query. Another works on a TQuery owned by the caller and leaves it prepared or open
 * there. Changes to vehicles go straight through the connection.
 */
#include "sales/ConsultasPedido.h"

#include "platform/db/Dialect.h"
#include "platform/rtl/Strings.h"

namespace sales {

TEmpresaPedido EmpresaDoPedido(db::TCustomConnection& conexao, std::int64_t empresa) {
  db::TQuery consulta(conexao);
  consulta.SetSQL("SELECT RAMO, TIPO_RESTAURANTE FROM CONTRIBUINTE WHERE ID = :ID");
  consulta.ParamByName("ID").SetAsInteger(empresa);
  consulta.Open();
  // There is no test for an empty result: an unknown company relies on its fields reading as zero
  // and empty text.
  return {static_cast<int>(consulta.FieldByName("RAMO").AsInteger()),
          consulta.FieldByName("TIPO_RESTAURANTE").AsString()};
}

std::vector<TModeloVeiculo> ModelosDeVeiculo(db::TCustomConnection& conexao) {
  db::TQuery consulta(conexao);
  consulta.SetSQL("SELECT ID, MARCA, MODELO FROM VEICULOS ORDER BY MARCA, MODELO");
  consulta.Open();
  std::vector<TModeloVeiculo> modelos;
  for (consulta.First(); !consulta.Eof(); consulta.Next())
    modelos.push_back({consulta.FieldByName("ID").AsInteger(), consulta.FieldByName("MARCA").AsString(),
                       consulta.FieldByName("MODELO").AsString()});
  return modelos;
}

// Only number and kind are checked, not payment or cancellation, so the caller has to know that
// the order is still open.
std::optional<TPedidoAberto> PedidoAberto(db::TCustomConnection& conexao, std::int64_t id,
                                                  const std::string& tipo) {
  db::TQuery consulta(conexao);
  consulta.SetSQL("SELECT ID_CLIENTE, OBS FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO");
  consulta.ParamByName("ID").SetAsInteger(id);
  consulta.ParamByName("TIPO").SetAsString(tipo);
  consulta.Open();
  if (consulta.IsEmpty()) return std::nullopt;
  return TPedidoAberto{consulta.FieldByName("ID_CLIENTE").AsInteger(), consulta.FieldByName("OBS").AsString()};
}

// Inactive customers are found here, unlike in the two searches by name, so an existing order can
// still show its customer. A record of another TIPO_CAD counts as not found.
std::optional<TClientePedido> ClienteDoPedido(db::TCustomConnection& conexao, std::int64_t id) {
  db::TQuery consulta(conexao, "sqlClientes");
  consulta.SetSQL("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID AND TIPO_CAD = 1");
  consulta.ParamByName("ID").SetAsInteger(id);
  consulta.Open();
  if (consulta.IsEmpty()) return std::nullopt;
  return TClientePedido{consulta.FieldByName("ID").AsInteger(), consulta.FieldByName("RAZAOSOCIAL").AsString()};
}

// Sets the statement without opening it, which is left to the caller. The COALESCE keeps customers
// whose INATIVO is NULL, because NULL <> 'S' is not true in SQL and would drop them.
void PrepararPesquisaClientes(db::TQuery& consulta) {
  consulta.SetSQL(
      "SELECT RAZAOSOCIAL, CPF_CNPJ, ID FROM CLIENTES WHERE TIPO_CAD = 1 AND COALESCE(INATIVO, 'N') <> 'S' "
      "ORDER BY RAZAOSOCIAL");
}

void BuscarClientesPorNome(db::TQuery& consulta, const std::string& nome) {
  // The caller's query is used again for each name typed, so it is closed before its statement
  // changes.
  consulta.Close();
  consulta.SetSQL(
      "SELECT ID, CPF_CNPJ, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = 1 AND COALESCE(INATIVO, 'N') <> 'S' "
      "AND UPPER(RAZAOSOCIAL) LIKE :NOME" + std::string(db::Dialect::LikeEscape) + " ORDER BY RAZAOSOCIAL");
  // Both sides are put in upper case, the column by the database and the text here. LikeStartsWith
  // and the LikeEscape clause in the statement belong together, so change them as a pair.
  consulta.ParamByName("NOME").SetAsString(db::Dialect::LikeStartsWith(rtl::UpperCase(nome)));
  consulta.Open();
}

std::optional<std::int64_t> ClientePorDocumento(db::TConnection& conexao, const std::string& numero,
                                                const std::string& formatado) {
  // ExecScalar yields a single value, so ORDER BY ID is what makes it the lowest code when a
  // document is registered twice. Both spellings are tried because the column may hold either.
  // Inactive customers match too.
  const rtl::Variant existente = conexao.ExecScalar(
      "SELECT ID FROM CLIENTES WHERE TIPO_CAD = 1 AND (CPF_CNPJ = :N OR CPF_CNPJ = :F) ORDER BY ID",
      {{"N", numero}, {"F", formatado}});
  if (existente.IsNull()) return std::nullopt;
  return existente.AsInteger();
}

std::optional<TDonoVeiculo> DonoDoVeiculo(db::TCustomConnection& conexao, const std::string& placa) {
  db::TQuery consulta(conexao);
  // With an inner join, a vehicle whose customer was deleted would look unregistered. The LEFT
  // JOIN still returns it, with the old customer code.
  consulta.SetSQL(
      "SELECT V.ID_CLIENTE, C.RAZAOSOCIAL FROM CLIENTES_VEICULO V LEFT JOIN CLIENTES C ON C.ID = V.ID_CLIENTE "
      "WHERE UPPER(V.PLACA) = UPPER(:PLACA)");
  consulta.ParamByName("PLACA").SetAsString(placa);
  consulta.Open();
  if (consulta.IsEmpty()) return std::nullopt;
  return TDonoVeiculo{consulta.FieldByName("ID_CLIENTE").AsInteger(), consulta.FieldByName("RAZAOSOCIAL").AsString()};
}

// Does not look for an existing row with the same plate; DonoDoVeiculo answers that beforehand.
// The plate is stored as given, which is why the lookups compare it in upper case.
void CadastrarVeiculo(db::TConnection& conexao, const TVeiculoCliente& veiculo) {
  conexao.ExecSQL(
      "INSERT INTO CLIENTES_VEICULO (PLACA, ANO, MARCA, MODELO, ID_CLIENTE) VALUES (:PLACA, :ANO, :MARCA, "
      ":MODELO, :ID_CLIENTE)",
      {{"PLACA", veiculo.Placa}, {"ANO", veiculo.Ano}, {"MARCA", veiculo.Marca}, {"MODELO", veiculo.Modelo},
       {"ID_CLIENTE", veiculo.Cliente}});
}

// Matches the plate just as DonoDoVeiculo does, so the vehicle found there is the one moved. An
// unknown plate updates no row and gives the caller no sign of it.
void TransferirVeiculo(db::TConnection& conexao, const std::string& placa, std::int64_t cliente) {
  conexao.ExecSQL("UPDATE CLIENTES_VEICULO SET ID_CLIENTE = :ID_CLIENTE WHERE UPPER(PLACA) = UPPER(:PLACA)",
                  {{"ID_CLIENTE", cliente}, {"PLACA", placa}});
}

std::optional<TVendedorPedido> VendedorDoPedido(db::TCustomConnection& conexao, std::int64_t id) {
  db::TQuery consulta(conexao);
  consulta.SetSQL("SELECT ID, NOME, SENHA FROM VENDEDOR WHERE ID = :ID");
  consulta.ParamByName("ID").SetAsInteger(id);
  consulta.Open();
  // Keeps an unknown code apart from a seller who exists but has no password.
  if (consulta.IsEmpty()) return std::nullopt;
  return TVendedorPedido{consulta.FieldByName("ID").AsInteger(), consulta.FieldByName("NOME").AsString(),
                         consulta.FieldByName("SENHA").AsString()};
}

namespace {

// Opens `consulta` on `sql` for the product of parameter ID.
void AbrirDoProduto(db::TQuery& consulta, const char* sql, std::int64_t produto) {
  // The same query serves one product after another, so it is closed before it is set again. Each
  // statement passed in must have the parameter :ID.
  consulta.Close();
  consulta.SetSQL(sql);
  consulta.ParamByName("ID").SetAsInteger(produto);
  consulta.Open();
}

}  // namespace

// In standard SQL, joining text with NULL gives NULL, so without the COALESCE a missing make would
// blank the whole name. An application whose vehicle is gone shows as a lone "-".
void AbrirAplicacoes(db::TQuery& consulta, std::int64_t produto) {
  AbrirDoProduto(consulta,
                 "SELECT COALESCE(V.MARCA, '') || '-' || COALESCE(V.MODELO, '') AS MARCA_MODELO, A.DESCRICAO "
                 "FROM PRODUTOS_APLIC A LEFT JOIN VEICULOS V ON V.ID = A.ID_VEICULO WHERE A.ID_PRODUTO = :ID",
                 produto);
}

// Links are read in one direction: a row from product 1 to product 2 lists 2 under 1, but not 1
// under 2. The inner join drops links to products that no longer exist.
void AbrirSimilares(db::TQuery& consulta, std::int64_t produto) {
  AbrirDoProduto(consulta,
                 "SELECT P.ID, P.REFERENCIA, P.DESCRICAO, P.VALOR_VENDA, P.ESTOQUE FROM PRODUTOS_SIMILAR S "
                 "INNER JOIN PRODUTOS P ON P.ID = S.ID_SIMILAR WHERE S.ID_PRODUTO = :ID",
                 produto);
}

void PrepararPrecos(db::TQuery& consulta) {
  consulta.Close();
  consulta.SetSQL("SELECT VALOR_VENDA, VL_ATACADO FROM PRODUTOS WHERE ID = :ID");
}

// Needs PrepararPrecos to have run on this query, since only the parameter changes here. Closing
// first makes Open read the new product instead of keeping the previous rows.
TPrecosProduto PrecosDoProduto(db::TQuery& consulta, std::int64_t produto) {
  consulta.Close();
  consulta.ParamByName("ID").SetAsInteger(produto);
  consulta.Open();
  return {consulta.FieldByName("VALOR_VENDA").AsCurrency(), consulta.FieldByName("VL_ATACADO").AsCurrency()};
}

}  // namespace sales
