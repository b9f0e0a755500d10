/*
 * Binds an order's header and its list of items to the data module's prepared commands and runs
 * them in one transaction. Cashier, company and deposit are looked up before the transaction opens
 * and travel in one struct to the helpers that fill the parameters. GravarPedido writes the head
 * first, since that step yields the order number or the refusal, and then picks a command for each
 * row by its FLAG. AcrescentarItens uses the same row writer without touching the head. An
 * exception on the way skips Commit, so the unit is undone.
 */
#include "sales/GravacaoPedido.h"

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "sales/dmpedido.h"

namespace sales {

namespace {

// The list's columns that a row of QX_PEDIDO_ITEM takes as they are.
constexpr const char* kColunasDaLista[] = {
    "ID_PRODUTO",   "ITEM",          "QTD",      "UN",             "VALOR",     "DESCONTO",
    "ACRESCIMO",    "TOTAL",         "CANCELADO", "ID_VENDEDOR",   "TIPO_PRODUTO", "STB",
    "ALIQUOTA",     "DESCONTO_RAT",  "ACRESCIMO_RAT", "ID_GRADE",  "DESCRICAO_ADIC", "DESCRICAO",
    "KM_I",         "KM_F",          "DATA_GARANTIA", "VL_CUSTO"};

// The customer's data copied into the head; all empty without a customer.
constexpr const char* kCopiaCliente[] = {"CPF_CNPJ", "ENDERECO", "NUMERO", "COMPLEMENTO", "BAIRRO", "CIDADE",
                                         "CEP",      "UF",       "FONE1",  "FONE2",       "EMAIL"};

// Values settled once per save, so that the head and its rows agree on number, cashier and
// company. Deposito goes to the rows alone.
struct TValoresGravacao {
  std::int64_t Numero = 0;
  int Caixa = 0;
  int Empresa = 0;
  int Deposito = 0;
};

// The lookup runs only for an id from 1 up. Without it, or when the id has no row, every copied
// parameter is bound as an empty string, so an alteration that drops the customer does not bind
// the former one's data again.
void CopiarCliente(core::Tdm& dm, std::int64_t cliente, db::TQuery& comando) {
  db::TQuery sqlClientes(dm.RESTDataBase, "sqlClientes");
  sqlClientes.SetSQL("SELECT * FROM CLIENTES WHERE ID = :ID");
  sqlClientes.ParamByName("ID").SetAsInteger(cliente);
  if (cliente >= 1) sqlClientes.Open();
  const bool achou = sqlClientes.Active() && !sqlClientes.IsEmpty();
  // Tests achou before FieldByName, so no field is read from a query that was not opened or came
  // back empty.
  const auto texto = [&](const char* campo) {
    return achou ? sqlClientes.FieldByName(campo).AsString() : std::string();
  };
  comando.ParamByName("NOME").SetAsString(texto("RAZAOSOCIAL"));
  for (const char* campo : kCopiaCliente) comando.ParamByName(campo).SetAsString(texto(campo));
}

// Binds what the insert and the update of the head have in common, so a parameter added here must
// exist in both statements. CANCELADO is bound as "N" on alterations too.
void CabecalhoComum(const TCabecalhoPedido& c, db::TQuery& comando) {
  const auto por = [&comando](const char* nome, const std::string& valor) {
    comando.ParamByName(nome).SetAsString(valor);
  };
  comando.ParamByName("ID_CLIENTE").SetAsInteger(c.Cliente);
  por("CANCELADO", "N");
  por("OBS", c.Obs);
  por("KM", c.Km);
  por("PLACA", c.Placa);
  por("RENAVAN", c.Renavan);
  por("ANO", c.Ano);
  por("MARCA", c.Marca);
  por("MODELO", c.Modelo);
  // The three coupon parameters carry the equipment fields under other names: Equipamento,
  // SerieEquipamento and AnoEquipamento, in that order. Code reading them back has to use the same
  // pairing.
  por("SERIAL_CUPOM", c.Equipamento);
  por("MARCA_CUPOM", c.SerieEquipamento);
  por("MODELO_CUPOM", c.AnoEquipamento);
  // Only type "R" keeps its table label; for other types an empty string is bound even if Mesa is
  // filled.
  por("MESA", c.TipoPedido == "R" ? c.Mesa : std::string());
  comando.ParamByName("DT_VALIDADE").SetAsDateTime(c.Validade);
}

// Takes date and time from sqlDataHoje and sqlHoraHoje, so the caller must have run LerDataHoje
// and LerHoraHoje before. Seller, cashier, company and opening time are bound here and not by
// AlterarCabecalho.
void InserirCabecalho(Tdmpedido& pedido, const TCabecalhoPedido& c, const TValoresGravacao& v) {
  core::Tdm& dm = pedido.Dm();
  core::TComandoFixo& comando = pedido.qrySalvarPedido;
  comando.ParamByName("ID").SetAsInteger(v.Numero);
  comando.ParamByName("TIPO_PEDIDO").SetAsString(c.TipoPedido);
  comando.ParamByName("ID_LOJA").SetAsInteger(1);
  comando.ParamByName("ID_CONTRIBUINTE").SetAsInteger(v.Empresa);
  comando.ParamByName("DATA_CADASTRO").SetAsDateTime(dm.sqlDataHojedata().AsDateTime());
  comando.ParamByName("DATA_ABERTURA").SetAsDateTime(dm.sqlHoraHojehora().AsDateTime());
  comando.ParamByName("ID_VENDEDOR").SetAsInteger(c.Vendedor);
  comando.ParamByName("ID_CAIXA").SetAsInteger(v.Caixa);
  CabecalhoComum(c, comando);
  CopiarCliente(dm, c.Cliente, comando);
  comando.ExecSQL();
}

// The head of an order still open; false when it is closed (or gone), in
// which case nothing was changed. The condition makes the test and the write
// one step, so a closing by another station in between cannot be missed.
bool AlterarCabecalho(Tdmpedido& pedido, const TCabecalhoPedido& c) {
  core::TComandoFixo& comando = pedido.qryUpdatePedido;
  comando.ParamByName("ID").SetAsInteger(c.ID);
  comando.ParamByName("TIPO_PEDIDO").SetAsString(c.TipoPedido);
  CabecalhoComum(c, comando);
  CopiarCliente(pedido.Dm(), c.Cliente, comando);
  return comando.ExecSQL() == 1;
}

// Serves both the insert and the update command, which must therefore accept the same parameters.
// The row is addressed by its zero-based position, not through the list's current record.
void GravarItem(core::TComandoFixo& comando, const TCabecalhoPedido& c, const TValoresGravacao& v,
                const db::TDataSet& itens, int linha) {
  comando.ParamByName("ID").SetAsInteger(v.Numero);
  comando.ParamByName("ID_LOJA").SetAsInteger(1);
  comando.ParamByName("TIPO_PEDIDO").SetAsString(c.TipoPedido);
  for (const char* coluna : kColunasDaLista)
    comando.ParamByName(coluna).SetValue(itens.RowValue(linha, itens.FieldByName(coluna).Index()));
  comando.ParamByName("ID_CAIXA").SetAsInteger(v.Caixa);
  comando.ParamByName("ID_CONTRIBUINTE").SetAsInteger(v.Empresa);
  comando.ParamByName("ID_DEPOSITO").SetAsInteger(v.Deposito);
  comando.ExecSQL();
}

}  // namespace

// Only TipoPedido is filled in the header because GravarItem reads nothing else from it. FLAG is
// not consulted: each row goes through the insert command, whatever its mark.
void AcrescentarItens(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido, db::TDataSet& itens) {
  core::Tdm& dm = pedido.Dm();
  itens.CheckBrowseMode();
  TCabecalhoPedido cabecalho;
  cabecalho.TipoPedido = tipoPedido;
  TValoresGravacao valores;
  valores.Numero = id;
  valores.Caixa = dm.GetCaixaAbertoDia(dm.FIDUsuario);
  valores.Empresa = dm.EmpresaAtual();
  valores.Deposito = pedido.FDeposito;
  db::TTransaction unidade(dm.Conexao);
  for (int linha = 0; linha < itens.RecordCount(); ++linha)
    GravarItem(pedido.qrySalvarPedidoItem, cabecalho, valores, itens, linha);
  unidade.Commit();
}

// An empty list, an unknown type and a missing cashier are refused before the transaction opens. A
// closed order shows only when the head update matches no row, so that refusal is raised inside
// it.
std::int64_t GravarPedido(Tdmpedido& pedido, const TCabecalhoPedido& cabecalho, db::TDataSet& itens) {
  core::Tdm& dm = pedido.Dm();
  itens.CheckBrowseMode();
  if (itens.IsEmpty()) throw ERecusaPedido("Favor inserir pelo menos 1 item.");
  const TTipoPedido* tipo = TipoPedido(cabecalho.TipoPedido);
  if (!tipo) throw ERecusaPedido("Tipo de pedido inválido: " + cabecalho.TipoPedido);
  dm.LerDataHoje();
  dm.LerHoraHoje();

  TValoresGravacao valores;
  valores.Caixa = dm.GetCaixaAbertoDia(dm.FIDUsuario);
  // With FCaixaturnoPV off, a result below 1 is accepted and goes into ID_CAIXA as it is.
  if (pedido.FCaixaturnoPV && valores.Caixa < 1) throw ERecusaPedido("Favor Abrir um Caixa!");
  valores.Empresa = dm.EmpresaAtual();
  valores.Deposito = pedido.FDeposito;

  // Any Operacao other than "I" is handled as an alteration and so needs the ID of an existing
  // open order.
  const bool novo = cabecalho.Operacao == "I";
  db::TTransaction unidade(dm.Conexao);
  if (novo) {
    valores.Numero = dm.CreateID(tipo->Sequencia);
    InserirCabecalho(pedido, cabecalho, valores);
  } else {
    valores.Numero = cabecalho.ID;
    if (!AlterarCabecalho(pedido, cabecalho))
      throw ERecusaPedido("Não é possível alterar pedido, já foi fechado no caixa.");
  }

  const db::TField& flag = itens.FieldByName("FLAG");
  // With rows marked "I", "A" and "X", a new order gets one insert, while an alteration gets one
  // insert and one update. The "X" row is passed over in both cases.
  for (int linha = 0; linha < itens.RecordCount(); ++linha) {
    const std::string marca = itens.RowValue(linha, flag.Index()).AsString();
    if (marca == kItemIncluido)
      GravarItem(pedido.qrySalvarPedidoItem, cabecalho, valores, itens, linha);
    else if (!novo && marca == kItemAlterado)
      GravarItem(pedido.QryAtualizaPedidoItem, cabecalho, valores, itens, linha);
  }
  unidade.Commit();
  return valores.Numero;
}

}  // namespace sales
