/*
 * Finishes an order at the desk and undoes that finish, either by cancelling the order or by
 * reopening it. BaixarPedido claims the head row first, then writes the tender lines with their
 * cheque, card and receivable rows, draws on the credit notes and takes the goods out of stock.
 * CancelarPedido and ReabrirPedido share one path back: they read the head, remove what the finish
 * wrote, return the stock where the desk had moved it, and only then change the head. Each of the
 * three works inside one transaction on the main data module's connection and commits as its last
 * step, so an exception on the way skips the commit.
 */
#include "sales/FechamentoPedido.h"

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "registrations/EstoqueProduto.h"
#include "sales/dmpedido.h"

namespace sales {

namespace {

// An order is identified by number and type together, so every statement here filters on both. The
// parameter names match the :ID and :TIPO placeholders of those statements.
struct TChavePedido {
  std::int64_t ID;
  std::string Tipo;
  db::TParamValues Parametros() const { return {{"ID", ID}, {"TIPO", Tipo}}; }
};

// Claims the order for the finish: the paid mark is written only on an open
// order, and on a server the row stays locked until the unit ends.
void MarcarPago(core::Tdm& dm, const TChavePedido& chave) {
  db::TParamValues p = chave.Parametros();
  p.push_back({"DATA", dm.sqlDataHojedata().AsDateTime()});
  p.push_back({"HORA", dm.sqlHoraHojehora().AsDateTime()});
  p.push_back({"CAIXA", dm.GetCaixaAbertoDia(dm.FIDUsuario)});
  const std::int64_t linhas = Comandos(dm).ExecSQL(
      "UPDATE QX_PEDIDO SET DATA_PAG = :DATA, HORA_PAG = :HORA, ID_CAIXA = :CAIXA "
      "WHERE ID = :ID AND TIPO_PEDIDO = :TIPO AND DATA_PAG IS NULL AND COO IS NULL "
      "AND COALESCE(CANCELADO, 'N') = 'N'",
      p);
  // Zero rows means the order does not exist, is already paid, has a coupon number or is
  // cancelled. The throw comes before any tender, credit or stock row is written.
  if (linhas != 1) throw EPedidoFechado();
}

// The cheque row repeats the order key and ITEM of the tender row that BaixarPedido has just
// written, which ties the two together.
void GravarCheque(Tdmpedido& pedido, const TChavePedido& chave, const db::TDataSet& formas, int item) {
  core::TComandoFixo& comando = pedido.qrySalvaPedidoCheque;
  comando.ParamByName("ID").SetAsInteger(chave.ID);
  comando.ParamByName("TIPO_PEDIDO").SetAsString(chave.Tipo);
  comando.ParamByName("ITEM").SetAsInteger(item);
  for (const char* campo : {"BANCO", "AGENCIA", "CONTA", "CHEQUE", "DATA_CHEQUE"})
    comando.ParamByName(campo).SetValue(formas.FieldByName(campo).Value());
  comando.ExecSQL();
}

void GravarCartao(Tdmpedido& pedido, const TChavePedido& chave, const db::TDataSet& formas) {
  core::Tdm& dm = pedido.Dm();
  core::TComandoFixo& comando = pedido.InsertCF_Bandeiras;
  const rtl::Currency valor = formas.FieldByName("VALOR").AsCurrency();
  comando.ParamByName("ID").SetAsInteger(dm.CreateID("CF_BANDEIRAS_FPG"));
  // For a desk order the COO and SERIAL columns carry the order's number and type. EstornarFormas
  // finds the card rows by this same pair, so the two places must change together.
  comando.ParamByName("COO").SetAsInteger(chave.ID);
  comando.ParamByName("SERIAL").SetAsString(chave.Tipo);
  comando.ParamByName("ID_BANDEIRA").SetAsInteger(formas.FieldByName("ID_BANDEIRA").AsInteger());
  comando.ParamByName("NOME_BANDEIRA").SetAsString(formas.FieldByName("NOME_BANDEIRA").AsString());
  for (const char* campo : {"NSU", "REDE", "HOST"}) comando.ParamByName(campo).SetAsString("");
  comando.ParamByName("DTHORA_TEF").SetAsDateTime(dm.sqlHoraHojehora().AsDateTime());
  comando.ParamByName("VALOR").SetAsCurrency(valor);
  comando.ParamByName("PARCELA").SetAsInteger(1);
  // The due date is today plus PRAZO days: with PRAZO 30, a sale on 10 March falls due on 9 April.
  comando.ParamByName("VENCIMENTO")
      .SetAsDateTime(dm.sqlDataHojedata().AsDateTime().IncDay(
          static_cast<int>(formas.FieldByName("PRAZO").AsInteger())));
  comando.ParamByName("VALOR_ORIG").SetAsCurrency(valor);
  comando.ParamByName("ID_CONTRIBUINTE").SetAsInteger(dm.EmpresaAtual());
  comando.ExecSQL();
}

// The receivable of one credit-sale line, through the main data module's
// receivable insert.
void LancarDuplicata(core::Tdm& dm, const TChavePedido& chave, std::int64_t cliente, const db::TDataSet& formas) {
  core::TComandoFixo& comando = dm.sqlInsertDuplicatas;
  const rtl::Currency valor = formas.FieldByName("VALOR").AsCurrency();
  comando.ParamByName("HANDLE").SetAsInteger(dm.CreateID("TNOTADUPLICATA"));
  comando.ParamByName("CNUMERO").SetAsString(std::to_string(formas.FieldByName("ITEM").AsInteger()));
  // A credit-sale line carries its due date in DATA_CHEQUE, the field that a cheque line uses for
  // the cheque's date.
  comando.ParamByName("DVENCIMENTO").SetAsDateTime(formas.FieldByName("DATA_CHEQUE").AsDateTime());
  comando.ParamByName("NVALOR").SetAsCurrency(valor);
  // The balance starts equal to the value. EstornarFormas relies on this: a balance below the
  // value means that something was received.
  comando.ParamByName("SALDO").SetAsCurrency(valor);
  comando.ParamByName("DATA_VENDA").SetAsDateTime(dm.sqlDataHojedata().AsDateTime());
  comando.ParamByName("FK_CLIENTE").SetAsInteger(cliente);
  comando.ParamByName("TIPO").SetAsString("V");
  comando.ParamByName("IDUSUARIO").SetAsInteger(dm.FIDUsuario);
  comando.ParamByName("NOMEUSUARIO").SetAsString(dm.FNomeUsuario);
  comando.ParamByName("VALE").SetAsString(ValeDoPedido(chave.Tipo, chave.ID));
  comando.ParamByName("FLAG_ENTRADA").SetAsString("N");
  comando.ExecSQL();
}

// Removes what the finish wrote for the order. A receivable already
// (partly) received cannot be undone here.
void EstornarFormas(core::Tdm& dm, const TChavePedido& chave) {
  db::TConnection& c = Comandos(dm);
  const db::TParamValues vale = {{"VALE", ValeDoPedido(chave.Tipo, chave.ID)}};
  // A receivable of 100.00 with a balance of 60.00 counts as received, and so does one with a last
  // payment date whatever its balance. The test runs before the first delete, so a refusal leaves
  // the tenders as they were.
  const std::int64_t recebidas =
      c.ExecScalar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE TIPO = 'V' AND VALE = :VALE "
                   "AND (COALESCE(SALDO, 0) < COALESCE(NVALOR, 0) OR DATA_PAG_ULT IS NOT NULL)",
                   vale)
          .AsInteger();
  if (recebidas > 0)
    throw ERecusaEstorno("Pedido possui parcela a prazo já recebida; estorne o recebimento primeiro.");
  c.ExecSQL("DELETE FROM TNOTADUPLICATA WHERE TIPO = 'V' AND VALE = :VALE", vale);
  // Gives each note back the amount this order took from it. It must run before the usage rows are
  // deleted, because both subqueries read them, and it expects one usage row per note and order.
  c.ExecSQL("UPDATE NOTA_CREDITO SET SALDO = COALESCE(SALDO, 0) + (SELECT U.VALOR FROM QX_PEDIDO_CREDITO U "
            "WHERE U.ID = :ID AND U.TIPO_PEDIDO = :TIPO AND U.ID_NOTA = NOTA_CREDITO.ID) "
            "WHERE ID IN (SELECT ID_NOTA FROM QX_PEDIDO_CREDITO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO)",
            chave.Parametros());
  c.ExecSQL("DELETE FROM QX_PEDIDO_CREDITO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO", chave.Parametros());
  c.ExecSQL("DELETE FROM CF_BANDEIRAS_FPG WHERE COO = :ID AND SERIAL = :TIPO", chave.Parametros());
  c.ExecSQL("DELETE FROM QX_PEDIDO_FPG_CHEQUE WHERE ID = :ID AND TIPO_PEDIDO = :TIPO", chave.Parametros());
  c.ExecSQL("DELETE FROM QX_PEDIDO_FPG WHERE ID = :ID AND TIPO_PEDIDO = :TIPO", chave.Parametros());
}

// Takes the amounts from the notes, each only while its balance covers it.
void ConsumirCreditos(core::Tdm& dm, const TChavePedido& chave, const std::vector<TUsoCredito>& creditos) {
  db::TConnection& c = Comandos(dm);
  const int caixa = dm.GetCaixaAbertoDia(dm.FIDUsuario);
  for (const TUsoCredito& uso : creditos) {
    // The balance is tested in the same statement that lowers it, so an amount chosen from an
    // older reading cannot overdraw the note. The margin of 0.00001 absorbs the rounding of the
    // amount passed as a double, so a note of 50.00 can be used up in full.
    const std::int64_t linhas =
        c.ExecSQL("UPDATE NOTA_CREDITO SET SALDO = SALDO - :VALOR, VALOR_USO = :VALOR, DATA_USO = :DATA, "
                  "ID_USUARIO_USO = :USUARIO, ID_CAIXA = :CAIXA WHERE ID = :NOTA AND SALDO >= :VALOR - 0.00001",
                  {{"VALOR", uso.Valor.ToDouble()},
                   {"DATA", dm.sqlDataHojedata().AsDateTime()},
                   {"USUARIO", dm.FIDUsuario},
                   {"CAIXA", caixa},
                   {"NOTA", uso.Nota}});
    if (linhas != 1) throw ERecusaEstorno("A nota de crédito " + std::to_string(uso.Nota) + " não tem mais esse saldo.");
    // VALOR_USO on the note holds just the latest use. This row keeps the amount per order, and
    // the reversal restores the balance from it.
    c.ExecSQL("INSERT INTO QX_PEDIDO_CREDITO (ID, TIPO_PEDIDO, ID_NOTA, VALOR) VALUES (:ID, :TIPO, :NOTA, :VALOR)",
              {{"ID", chave.ID}, {"TIPO", chave.Tipo}, {"NOTA", uso.Nota}, {"VALOR", uso.Valor}});
  }
}

// Moves the stock of the order's live lines by `sinal` (-1 out, +1 back),
// on the product and, for a line with a variant, on the variant (a desk line
// names no tank). What a return took back is already in stock and is not
// moved again.
void MoverEstoque(core::Tdm& dm, const TChavePedido& chave, double sinal) {
  db::TConnection& c = Comandos(dm);
  db::TQuery linhas(c);
  // The quantity is net of returns: a line of 5 with 2 returned moves 3, out with sinal -1 and
  // back with +1. Cancelled lines are left out, so callers must move the stock before they mark
  // lines as cancelled.
  linhas.SetSQL(
      "SELECT ID_PRODUTO, COALESCE(ID_GRADE, '') AS ID_GRADE, "
      "COALESCE(QTD, 0) - COALESCE(QTD_DEVOLUCAO, 0) AS QTD FROM QX_PEDIDO_ITEM "
      "WHERE ID = :ID AND TIPO_PEDIDO = :TIPO AND COALESCE(CANCELADO, 'N') <> 'S' ORDER BY ITEM");
  linhas.ParamByName("ID").SetAsInteger(chave.ID);
  linhas.ParamByName("TIPO").SetAsString(chave.Tipo);
  // QTD is a computed expression, so its type is set before Open and fractional quantities are
  // read as floats.
  linhas.SetFieldType("QTD", db::TFieldType::Float);
  linhas.Open();
  for (linhas.First(); !linhas.Eof(); linhas.Next()) {
    registrations::MoverEstoque(c, {linhas.FieldByName("ID_PRODUTO").AsInteger(),
                                    linhas.FieldByName("ID_GRADE").AsString(), 0,
                                    sinal * linhas.FieldByName("QTD").AsFloat()});
  }
}

// What the reversals need of the order head.
struct TSituacaoPedido {
  bool Pago = false;  // DATA_PAG set
  std::int64_t Coo = 0;
  std::string Serial;
  // Paid at the desk: a coupon of the front end moves its own stock.
  bool PagoSemCupom() const { return Pago && Coo < 1; }
};

TSituacaoPedido LerSituacao(db::TConnection& c, const TChavePedido& chave) {
  TSituacaoPedido s;
  db::TQuery cabecalho(c);
  cabecalho.SetSQL(
      "SELECT DATA_PAG, COALESCE(COO, 0) AS COO, COALESCE(SERIAL, '') AS SERIAL FROM QX_PEDIDO "
      "WHERE ID = :ID AND TIPO_PEDIDO = :TIPO");
  cabecalho.ParamByName("ID").SetAsInteger(chave.ID);
  cabecalho.ParamByName("TIPO").SetAsString(chave.Tipo);
  cabecalho.Open();
  // An order that is not found yields the defaults, unpaid and without coupon, so the callers move
  // no stock for it.
  if (cabecalho.IsEmpty()) return s;
  s.Pago = !cabecalho.FieldByName("DATA_PAG").IsNull();
  s.Coo = cabecalho.FieldByName("COO").AsInteger();
  s.Serial = cabecalho.FieldByName("SERIAL").AsString();
  return s;
}

}  // namespace

// Spreads the amount over the notes in the order given. With balances 30, 0 and 50 and an amount
// of 60, it takes 30 from the first, skips the second and takes 30 from the third. If the balances
// do not reach the amount, the uses simply add up to less.
std::vector<TUsoCredito> UsarCreditos(const std::vector<std::pair<std::int64_t, rtl::Currency>>& saldos,
                                      rtl::Currency valor) {
  std::vector<TUsoCredito> usos;
  for (const auto& [nota, saldo] : saldos) {
    if (valor <= rtl::Currency()) break;
    const rtl::Currency parte = saldo <= valor ? saldo : valor;
    if (parte <= rtl::Currency()) continue;
    usos.push_back({nota, parte});
    valor -= parte;
  }
  return usos;
}

// Builds the text that links a receivable to its order: type "O" with id 15 gives "OS.15", and a
// type not listed gets "PED.". The finish stores it and the reversal searches by it, so a changed
// prefix would leave stored receivables unfound.
std::string ValeDoPedido(const std::string& tipoPedido, std::int64_t id) {
  const char* prefixo = tipoPedido == "O" ? "OS." : tipoPedido == "R" ? "RES." : tipoPedido == "D" ? "DAV." : "PED.";
  return prefixo + std::to_string(id);
}

void BaixarPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido, db::TDataSet& formas,
                  const std::vector<TUsoCredito>& creditos) {
  core::Tdm& dm = pedido.Dm();
  const TChavePedido chave{id, tipoPedido};
  dm.LerDataHoje();
  dm.LerHoraHoje();
  formas.CheckBrowseMode();
  const int caixa = dm.GetCaixaAberto(dm.FIDUsuario);

  db::TTransaction unidade(dm.Conexao);
  // The claim goes first so that a second finish of the same order stops here, before it can
  // repeat tenders, credits or stock.
  MarcarPago(dm, chave);
  const std::int64_t cliente =
      Comandos(dm)
          .ExecScalar("SELECT COALESCE(ID_CLIENTE, 0) FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
                      chave.Parametros())
          .AsInteger();
  for (formas.First(); !formas.Eof(); formas.Next()) {
    const int item = static_cast<int>(formas.FieldByName("ITEM").AsInteger());
    const std::string descricao = formas.FieldByName("DESCRICAO").AsString();
    core::TComandoFixo& fpg = pedido.qrySalvaPedidoFPG;
    fpg.ParamByName("ID").SetAsInteger(id);
    fpg.ParamByName("TIPO_PEDIDO").SetAsString(tipoPedido);
    fpg.ParamByName("ITEM").SetAsInteger(item);
    fpg.ParamByName("DESCRICAO").SetAsString(descricao);
    fpg.ParamByName("VALOR").SetAsCurrency(formas.FieldByName("VALOR").AsCurrency());
    fpg.ParamByName("ID_CAIXA").SetAsInteger(caixa);
    fpg.ExecSQL();
    // The three tests are independent. Cheque and credit sale go by the exact description, a card
    // by a positive ID_BANDEIRA, and a line matching none leaves just its tender row.
    if (descricao == "CHEQUE") GravarCheque(pedido, chave, formas, item);
    if (formas.FieldByName("ID_BANDEIRA").AsInteger() > 0) GravarCartao(pedido, chave, formas);
    if (descricao == "VALE") LancarDuplicata(dm, chave, cliente, formas);
  }
  ConsumirCreditos(dm, chave, creditos);
  MoverEstoque(dm, chave, -1);
  unidade.Commit();
}

void CancelarPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido) {
  core::Tdm& dm = pedido.Dm();
  const TChavePedido chave{id, tipoPedido};
  dm.LerDataHoje();
  dm.LerHoraHoje();
  db::TConnection& c = Comandos(dm);
  db::TTransaction unidade(dm.Conexao);
  // Must be read before the head is updated below, since an open order also receives a payment
  // date there and would then look paid.
  const TSituacaoPedido situacao = LerSituacao(c, chave);
  EstornarFormas(dm, chave);
  // Comes before the lines are cancelled, because MoverEstoque skips cancelled lines. For the same
  // reason, cancelling an order again returns no stock twice.
  if (situacao.PagoSemCupom()) MoverEstoque(dm, chave, +1);
  c.ExecSQL("UPDATE QX_PEDIDO_ITEM SET CANCELADO = 'S' WHERE ID = :ID AND TIPO_PEDIDO = :TIPO "
            "AND COALESCE(CANCELADO, 'N') <> 'S'",
            chave.Parametros());
  db::TParamValues cabecalho = chave.Parametros();
  cabecalho.push_back({"DATA", dm.sqlDataHojedata().AsDateTime()});
  cabecalho.push_back({"HORA", dm.sqlHoraHojehora().AsDateTime()});
  // A paid order keeps its original payment date and time; an open one takes the moment of
  // cancellation.
  if (situacao.Pago)
    c.ExecSQL("UPDATE QX_PEDIDO SET CANCELADO = 'S' WHERE ID = :ID AND TIPO_PEDIDO = :TIPO", chave.Parametros());
  else
    c.ExecSQL("UPDATE QX_PEDIDO SET DATA_PAG = :DATA, HORA_PAG = :HORA, CANCELADO = 'S' "
              "WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
              cabecalho);
  // The coupon and its items are cancelled with the order, but their stock is not touched here.
  if (situacao.Coo > 0) {
    const db::TParamValues cupom = {{"COO", situacao.Coo}, {"SERIAL", situacao.Serial}};
    c.ExecSQL("UPDATE CF_CUPOM SET CANCELADO = 'S' WHERE COO = :COO AND SERIAL = :SERIAL", cupom);
    c.ExecSQL("UPDATE CF_CUPOM_ITEM SET CANCELADO = 'S' WHERE COO = :COO AND SERIAL = :SERIAL "
              "AND COALESCE(CANCELADO, 'N') <> 'S'",
              cupom);
  }
  unidade.Commit();
}

void ReabrirPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido) {
  core::Tdm& dm = pedido.Dm();
  const TChavePedido chave{id, tipoPedido};
  db::TTransaction unidade(dm.Conexao);
  db::TConnection& c = Comandos(dm);
  // Read first, because the update below clears the payment date and coupon number that decide
  // whether stock goes back.
  const TSituacaoPedido situacao = LerSituacao(c, chave);
  EstornarFormas(dm, chave);
  if (situacao.PagoSemCupom()) MoverEstoque(dm, chave, +1);
  // MarcarPago requires DATA_PAG and COO to be null, so clearing them lets the order be finished
  // again. The lines stay live.
  c.ExecSQL(
      "UPDATE QX_PEDIDO SET COO = NULL, SERIAL = NULL, DATA_PAG = NULL WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
      chave.Parametros());
  unidade.Commit();
}

}  // namespace sales
