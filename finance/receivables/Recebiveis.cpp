/*
 * Records instalments and their boletos in TNOTADUPLICATA and applies the provider's later news to
 * them. DuplicatasDaLista reads the dialog's list, BoletoDaResposta extracts the boleto an
 * instalment can carry, and GravarLancamento inserts the rows. Afterwards LerBoletoLinha copies a
 * listed row, and SincronizarStatusCobranca or GravarVencimento updates it by customer and charge
 * id. An instalment counts as open while SALDO is above zero and TIPO is not 'E'; payment and
 * write-off both bring SALDO to zero. Launch, write-off and synchronisation each do their writes
 * in one transaction.
 */
#include "finance/receivables/Recebiveis.h"

#include "cashier/FormasCupom.h"
#include "core/dm.h"
#include "finance/provider/RespostaProvedor.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace finance {

namespace {

using nlohmann::json;

// Also the name given to CreateID for new HANDLE values.
constexpr const char* kTabela = "TNOTADUPLICATA";
constexpr const char* kTabelaRecebida = "TNOTADUPLICATA_REC";

// Refreshes the date held by dm before reading it, so the result is not left over from an earlier
// call. Callers take it once, before opening their transaction, and use that one date throughout.
rtl::TDateTime HojeServidor(core::Tdm& dm) {
  dm.LerDataHoje();
  return dm.sqlDataHojedata().AsDateTime();
}

// Called after the row's own statement has run and before the caller commits.
void Replicar(core::Tdm& dm, long long handle, const char* tabela) {
  cashier::RegistrarReplicacao(dm, std::to_string(handle), "I", tabela, "HANDLE");
}

// The statement of the boleto row's updates: by customer and charge id.
void PrepararBoleto(db::TQuery& runner, const std::string& sql, const TBoletoLinha& linha) {
  // The WHERE is added here, so the given statement must end with its SET clause. The parameters
  // of that clause are left for the caller to bind before ExecSQL.
  runner.Close();
  runner.SetSQL(sql + " WHERE FK_CLIENTE = :FK_CLIENTE AND ID_COBRANCA = :ID_COBRANCA");
  runner.ParamByName("FK_CLIENTE").SetAsInteger(linha.FK_CLIENTE);
  runner.ParamByName("ID_COBRANCA").SetAsString(linha.ID_COBRANCA);
}

// A null column reads as 0, so callers cannot tell it from a stored 0. The value is also narrowed
// to int.
int Inteiro(const db::TDataSet& lista, const char* campo) {
  const db::TField& f = lista.FieldByName(campo);
  return f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
}

rtl::Currency Valor(const db::TDataSet& lista, const char* campo) {
  const db::TField& f = lista.FieldByName(campo);
  return f.IsNull() ? rtl::Currency() : f.AsCurrency();
}

// The four audit rows of an instalment: customer, voucher, due date, value.
void Auditar(core::Tdm& dm, db::TClientDataSet& auditoria, int idCliente, const std::string& vale,
             const TDuplicataLancada& d) {
  // dm.Auditoria is called while the appended row is still being edited, and dm.GravarAuditoria
  // after it is posted. The dataset is shared by all instalments of a launch, and its four columns
  // are text, hence the formatting of date and value here.
  auditoria.Append();
  auditoria.FieldByName("ID").SetAsString(std::to_string(idCliente));
  auditoria.FieldByName("VALE").SetAsString(vale);
  auditoria.FieldByName("VENCIMENTO").SetAsString(rtl::DateToStr(d.DVENCIMENTO));
  auditoria.FieldByName("VALOR").SetAsString(rtl::FormatCurr("###,###,##0.00", d.NVALOR));
  dm.Auditoria(auditoria, "ID: " + std::to_string(idCliente));
  auditoria.Post();
  dm.GravarAuditoria(auditoria);
}

// The payment row of a paid boleto, with the provider's value and date.
void InserirRecebimento(core::Tdm& dm, const TBoletoLinha& linha, rtl::Currency pago, rtl::TDateTime dataPagamento,
                        rtl::TDateTime hoje) {
  // The receipt carries the HANDLE of the instalment it pays and a SEQUENCIAL of its own. The
  // caller inserts it only after its update has found the instalment open, which keeps a charge
  // that is read twice from producing two receipts.
  core::TComandoFixo& rec = dm.sqlInsertDuplicatas_rec;
  rec.ParamByName("HANDLE").SetAsInteger(linha.HANDLE);
  rec.ParamByName("SEQUENCIAL").SetAsInteger(dm.CreateID("TRECEBIMENTO_SEQ"));
  rec.ParamByName("CNUMERO").SetAsString(linha.CNUMERO);
  rec.ParamByName("DVENCIMENTO").SetAsDate(linha.DVENCIMENTO);
  rec.ParamByName("NVALOR").SetAsCurrency(pago);
  rec.ParamByName("COD_PLANO").SetAsInteger(linha.COD_PLANO);
  rec.ParamByName("TBANCO").SetAsInteger(linha.TBANCO);
  rec.ParamByName("IMPRESSAO").SetAsString(linha.IMPRESSAO);
  rec.ParamByName("FK_CLIENTE").SetAsInteger(linha.FK_CLIENTE);
  rec.ParamByName("N_CUPOM").SetAsInteger(linha.N_CUPOM);
  rec.ParamByName("JUROS").SetAsCurrency(linha.JUROS);
  rec.ParamByName("MULTA").SetAsCurrency(linha.MULTA);
  rec.ParamByName("DATA_VENDA").SetAsDate(hoje);
  rec.ParamByName("DATA_PAG_ULT").SetAsDate(dataPagamento);
  rec.ParamByName("SALDO").SetAsCurrency(rtl::Currency());
  rec.ParamByName("TIPO").SetAsString("V");
  // The receipt names no user or cash desk: the numbers are 0 and the texts blank.
  rec.ParamByName("IDUSUARIO").SetAsInteger(0);
  rec.ParamByName("NUMEROCAIXA").SetAsInteger(0);
  rec.ParamByName("NOMEUSUARIO").SetAsString("");
  rec.ParamByName("SERIAL").SetAsString("");
  rec.ParamByName("FLAG_ENTRADA").SetAsString("S");
  rec.ExecSQL();
}

}  // namespace

// All or nothing: a boleto comes back only when the reply was accepted and the id, bar code, link,
// PDF and status are all present. A caller therefore never has to deal with a partly filled one.
std::optional<TBoletoGerado> BoletoDaResposta(const TRespostaProvedor& resposta) {
  if (!resposta.Aceita || !resposta.Dados.is_object()) return std::nullopt;
  const json& dados = resposta.Dados;
  TBoletoGerado boleto;
  // Only a non-zero JSON integer is taken: 1234 becomes "1234", while a text "1234" or a 0 leaves
  // the id empty and so makes the loop below reject the boleto.
  if (dados.contains("charge_id") && dados["charge_id"].is_number_integer() && dados["charge_id"].get<long long>() != 0)
    boleto.IdCobranca = std::to_string(dados["charge_id"].get<long long>());
  boleto.Barras = resposta.TextoDados("barcode");
  boleto.Link = resposta.TextoDados("link");
  if (dados.contains("pdf") && dados["pdf"].is_object() && dados["pdf"].contains("charge") &&
      dados["pdf"]["charge"].is_string())
    boleto.Pdf = dados["pdf"]["charge"].get<std::string>();
  boleto.Status = resposta.TextoDados("status");
  for (const std::string* valor : {&boleto.IdCobranca, &boleto.Barras, &boleto.Link, &boleto.Pdf, &boleto.Status})
    if (valor->empty()) return std::nullopt;
  return boleto;
}

// Moves the list's own cursor and leaves it at the end. The boleto data is not filled in here;
// GeraBoleto only records that one is wanted.
std::vector<TDuplicataLancada> DuplicatasDaLista(db::TDataSet& lista) {
  std::vector<TDuplicataLancada> duplicatas;
  for (lista.First(); !lista.Eof(); lista.Next()) {
    TDuplicataLancada d;
    d.CNUMERO = lista.FieldByName("CNUMERO").AsString();
    d.DVENCIMENTO = lista.FieldByName("DVENCIMENTO").AsDateTime();
    // Rounded to cents here because this value becomes both NVALOR and the opening SALDO of the
    // stored row.
    d.NVALOR = Valor(lista, "NVALOR").Round(2);
    d.TBANCO = Inteiro(lista, "TBANCO");
    d.IMPRESSAO = lista.FieldByName("IMPRESSAO").AsString();
    d.GeraBoleto = lista.FieldByName("GERA_BOLETO").AsString() == "S";
    duplicatas.push_back(std::move(d));
  }
  return duplicatas;
}

// Stores all instalments of one launch in a single transaction and returns their new handles in
// the order of the input. An empty vector stores nothing and gives an empty result. An exception
// in the loop leaves before Commit is reached.
std::vector<long long> GravarLancamento(core::Tdm& dm, int idCliente, const std::string& vale,
                                        const std::vector<TDuplicataLancada>& duplicatas) {
  const rtl::TDateTime hoje = HojeServidor(dm);
  const int empresa = cashier::EmpresaAtual(dm);
  db::TClientDataSet auditoria(kTabela);
  for (const char* campo : {"ID", "VALE", "VENCIMENTO", "VALOR"}) auditoria.FieldDefs().Add(campo, db::TFieldType::String, 60);
  auditoria.CreateDataSet();

  std::vector<long long> handles;
  db::TTransaction transacao(dm.Conexao);
  for (const TDuplicataLancada& d : duplicatas) {
    const long long handle = dm.CreateID(kTabela);
    core::TComandoFixo& ins = dm.sqlInsertDuplicatas;
    ins.ParamByName("HANDLE").SetAsInteger(handle);
    ins.ParamByName("CNUMERO").SetAsString(d.CNUMERO);
    ins.ParamByName("DVENCIMENTO").SetAsDate(d.DVENCIMENTO);
    ins.ParamByName("NVALOR").SetAsCurrency(d.NVALOR);
    // A new instalment is wholly open: its balance equals its value. The later updates test this
    // column to see whether anything is still owed.
    ins.ParamByName("SALDO").SetAsCurrency(d.NVALOR);
    ins.ParamByName("DATA_VENDA").SetAsDate(hoje);
    ins.ParamByName("TBANCO").SetAsInteger(d.TBANCO);
    ins.ParamByName("IMPRESSAO").SetAsString(d.IMPRESSAO);
    ins.ParamByName("FK_CLIENTE").SetAsInteger(idCliente);
    ins.ParamByName("TIPO").SetAsString("V");
    ins.ParamByName("IDUSUARIO").SetAsInteger(dm.FIDUsuario);
    ins.ParamByName("NOMEUSUARIO").SetAsString(dm.FNomeUsuario);
    ins.ParamByName("VALE").SetAsString(vale);
    ins.ParamByName("FLAG_ENTRADA").SetAsString("N");
    ins.ParamByName("ID_CONTRIBUINTE").SetAsInteger(empresa);
    if (d.Boleto) {
      ins.ParamByName("SEQ_BOLETO").SetAsString(d.Boleto->IdCobranca);
      // This is the column by which PrepararBoleto finds the row again, together with the
      // customer.
      ins.ParamByName("ID_COBRANCA").SetAsString(d.Boleto->IdCobranca);
      ins.ParamByName("BARRAS").SetAsString(d.Boleto->Barras);
      ins.ParamByName("LINK").SetAsString(d.Boleto->Link);
      ins.ParamByName("PDF").SetAsString(d.Boleto->Pdf);
      ins.ParamByName("STATUS").SetAsString(d.Boleto->Status);
      ins.ParamByName("DESCRICAO").SetAsString("Parcela " + d.CNUMERO + " da venda no dia " + rtl::DateToStr(hoje));
    }
    ins.ExecSQL();
    Replicar(dm, handle, kTabela);
    Auditar(dm, auditoria, idCliente, vale, d);
    handles.push_back(handle);
  }
  transacao.Commit();
  // Runs only once the instalments are committed.
  dm.GravarAuditoriaPendente();
  return handles;
}

// Writes off an open instalment: the balance goes to zero, the day is kept in DATA_DISPENSA and
// TIPO becomes 'E'. Returns false, with nothing changed, when the handle does not belong to the
// customer or the instalment is already settled or written off.
bool DispensarDivida(core::Tdm& dm, long long handle, int idCliente) {
  const rtl::TDateTime hoje = HojeServidor(dm);
  db::TQuery q(dm.RESTDataBase, "sqlDispensa");
  db::TTransaction transacao(dm.Conexao);
  // COALESCE keeps rows whose TIPO is null: in SQL, NULL <> 'E' is not true and would leave them
  // out.
  q.SetSQL(
      "SELECT N_CUPOM, SERIAL FROM TNOTADUPLICATA WHERE HANDLE = :HANDLE AND FK_CLIENTE = :FK_CLIENTE "
      "AND SALDO > 0 AND COALESCE(TIPO, '') <> 'E'");
  q.ParamByName("HANDLE").SetAsInteger(handle);
  q.ParamByName("FK_CLIENTE").SetAsInteger(idCliente);
  q.Open();
  if (q.IsEmpty()) return false;
  // Both values are copied before Close because the same query object is reused for the two
  // updates. The serial stays a Variant so that a null is still known as null further down.
  const int coo = Inteiro(q, "N_CUPOM");
  const rtl::Variant serial = q.FieldByName("SERIAL").Value();
  q.Close();

  q.SetSQL("UPDATE TNOTADUPLICATA SET SALDO = 0, DATA_DISPENSA = :HOJE, TIPO = 'E' WHERE HANDLE = :HANDLE");
  q.ParamByName("HOJE").SetAsDate(hoje);
  q.ParamByName("HANDLE").SetAsInteger(handle);
  q.ExecSQL();
  Replicar(dm, handle, kTabela);
  // The coupon the voucher came from no longer names the customer.
  q.SetSQL("UPDATE CF_CUPOM SET ID_CLIENTE = NULL, CPF_CNPJ = NULL WHERE COO = :COO AND SERIAL = :SERIAL");
  q.ParamByName("COO").SetAsInteger(coo);
  q.ParamByName("SERIAL").SetValue(serial);
  // A null needs an explicit type when it is bound. The comparison SERIAL = NULL is true for no
  // row, so in that case no coupon is changed and the write-off still goes through.
  if (serial.IsNull()) q.ParamByName("SERIAL").Clear(db::TFieldType::String);
  q.ExecSQL();
  transacao.Commit();
  return true;
}

// Copies the list's current row without moving the cursor. An empty list gives a default
// TBoletoLinha, and null numbers and amounts become zero.
TBoletoLinha LerBoletoLinha(const db::TDataSet& lista) {
  TBoletoLinha linha;
  if (lista.IsEmpty()) return linha;
  linha.HANDLE = lista.FieldByName("HANDLE").AsInteger();
  linha.FK_CLIENTE = Inteiro(lista, "FK_CLIENTE");
  linha.ID_COBRANCA = lista.FieldByName("ID_COBRANCA").AsString();
  linha.CNUMERO = lista.FieldByName("CNUMERO").AsString();
  linha.DVENCIMENTO = lista.FieldByName("DVENCIMENTO").AsDateTime();
  linha.NVALOR = Valor(lista, "NVALOR");
  linha.COD_PLANO = Inteiro(lista, "COD_PLANO");
  linha.TBANCO = Inteiro(lista, "TBANCO");
  linha.N_CUPOM = Inteiro(lista, "N_CUPOM");
  linha.IMPRESSAO = lista.FieldByName("IMPRESSAO").AsString();
  linha.PDF = lista.FieldByName("PDF").AsString();
  linha.JUROS = Valor(lista, "JUROS");
  linha.MULTA = Valor(lista, "MULTA");
  return linha;
}

// Applies the provider's status to the stored instalment. "canceled" writes it off, "paid" and
// "settled" close it and add a receipt, and "waiting", "unpaid", "refunded" and "contested" change
// STATUS alone. The result tells the caller which of these happened.
TEfeitoSincronizacao SincronizarStatusCobranca(core::Tdm& dm, db::TQuery& runner, const TBoletoLinha& linha,
                                               const json& dados) {
  const std::string status = dados.is_object() && dados.contains("status") && dados["status"].is_string()
                                 ? dados["status"].get<std::string>()
                                 : std::string();
  const bool pago = status == "paid" || status == "settled";
  const bool soStatus = status == "waiting" || status == "unpaid" || status == "refunded" || status == "contested";
  // Other words, such as "new", "link" or "expired", and a missing status end here, before the
  // date is read or a transaction opened.
  if (status != "canceled" && !pago && !soStatus) return TEfeitoSincronizacao::Nenhum;
  const rtl::TDateTime hoje = HojeServidor(dm);

  db::TTransaction transacao(dm.Conexao);
  TEfeitoSincronizacao efeito = TEfeitoSincronizacao::Status;
  if (status == "canceled") {
    PrepararBoleto(runner, "UPDATE TNOTADUPLICATA SET STATUS = :STATUS, SALDO = 0, DATA_DISPENSA = :HOJE, TIPO = 'E'",
                   linha);
    runner.ParamByName("HOJE").SetAsDate(hoje);
    efeito = TEfeitoSincronizacao::Cancelado;
  } else if (pago) {
    // The instalment's own value stands in when the reply has no integer paid_value. Otherwise the
    // cents are scaled up: 1050 becomes 10.50.
    rtl::Currency valor = linha.NVALOR;
    if (dados.contains("paid_value") && dados["paid_value"].is_number_integer())
      valor = rtl::Currency::FromScaled(dados["paid_value"].get<long long>() * (rtl::Currency::Scale / 100));
    // Today is used when paid_at is missing or cannot be read; a valid one loses its time of day.
    rtl::TDateTime data = hoje;
    rtl::TDateTime lida;
    if (dados.contains("paid_at") && dados["paid_at"].is_string() &&
        rtl::TDateTime::TryParseIso(dados["paid_at"].get<std::string>(), lida))
      data = lida.DateOnly();
    // Only an instalment still open takes the payment: a second reading of
    // the same charge, here or at another station, finds it settled.
    PrepararBoleto(runner,
                   "UPDATE TNOTADUPLICATA SET STATUS = :STATUS, SALDO = 0, VALOR_PAG_ULT = :VALOR, "
                   "DATA_PAG_ULT = :DATA",
                   linha);
    // Extends the WHERE that PrepararBoleto put at the end of the statement, so the open test and
    // the update are one statement and need no separate read beforehand.
    runner.SetSQL(runner.SQL() + " AND SALDO > 0 AND COALESCE(TIPO, '') <> 'E'");
    runner.ParamByName("VALOR").SetAsCurrency(valor);
    runner.ParamByName("DATA").SetAsDate(data);
    runner.ParamByName("STATUS").SetAsString(status);
    // No row changed means the instalment was no longer open. Returning here skips the receipt and
    // the replication records, and STATUS stays as it was.
    if (runner.ExecSQL() == 0) return TEfeitoSincronizacao::JaPago;
    Replicar(dm, linha.HANDLE, kTabela);
    InserirRecebimento(dm, linha, valor, data, hoje);
    Replicar(dm, linha.HANDLE, kTabelaRecebida);
    transacao.Commit();
    return TEfeitoSincronizacao::Pago;
  } else {
    PrepararBoleto(runner, "UPDATE TNOTADUPLICATA SET STATUS = :STATUS", linha);
  }
  // Shared end of the write-off and status-only branches; the payment branch binds, executes and
  // commits by itself because it has to look at the row count first.
  runner.ParamByName("STATUS").SetAsString(status);
  runner.ExecSQL();
  Replicar(dm, linha.HANDLE, kTabela);
  transacao.Commit();
  return efeito;
}

// Writes the new due date to the database only: linha keeps the old DVENCIMENTO, and the provider
// is not told here. TdmBoleto::AtualizaVencimento makes that request.
void GravarVencimento(core::Tdm& dm, db::TQuery& runner, const TBoletoLinha& linha, rtl::TDateTime data) {
  PrepararBoleto(runner, "UPDATE TNOTADUPLICATA SET DVENCIMENTO = :DVENCIMENTO", linha);
  runner.ParamByName("DVENCIMENTO").SetAsDate(data);
  runner.ExecSQL();
}

}  // namespace finance
