/*
 * Replaces or adds one tender of a coupon. Gravar opens a transaction, writes the tender row, then
 * writes the side row of the new kind and offers to delete those left by the old kind, and commits
 * at the end. The per-kind texts and patterns sit in one table read through Regra, while
 * MesmaClasse tells a caller beforehand whether the change would stay within one class. COO and
 * SERIAL tie the rows together across the tables. The yes/no questions and the random draw come in
 * as functions, so nothing here depends on a screen.
 */
#include "cashier/TrocaForma.h"

#include <QString>
#include <random>

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// Indexed by the numeric value of TDestinoForma, so the rows must stay in the enum's order: Cheque
// is 3 and takes the fourth row. A kind added to the enum needs its row at the same position, or
// Regra reads another kind's rule or runs past the end.
const TRegraDestino kRegras[] = {
    {"Favor escolhe uma forma diferente de DINHEIRO.", true, "DINHEI%", "DINHEIRO", ""},
    {"Favor escolhe uma forma diferente de CARTÃO.", false, "CART%", "CARTAO", "Favor informar os dados do cartão"},
    {"Favor escolhe uma forma diferente de VALE.", true, "VALE%", "VALE", "Favor informar o cliente"},
    {"Favor escolhe uma forma diferente de CHEQUE.", true, "CHEQUE%", "CHEQUE", "Favor informar os dados do cheque."},
    {"Favor escolhe uma forma diferente de CARTEIRA DIGITAL.", false, "CARTEIRA%", "CARTEIRA DIGITAL",
     "Favor informar os dados da Carteira Digital"},
};

db::TParamValues Chave(const TCupomForma& cupom) {
  return {{"COO", cupom.Chave.Coo}, {"SERIAL", cupom.Chave.Serial}};
}

// Drops the sign so that the joined sale id holds digits only: -15 gives "15".
std::string Digitos(long long numero) { return std::to_string(numero < 0 ? -numero : numero); }

}  // namespace

const TRegraDestino& Regra(TDestinoForma destino) { return kRegras[static_cast<int>(destino)]; }

// Vale is tested by its prefix, whereas PerguntaVale uses the wider FormaCredito. A credit tender
// whose description does not start with VALE can therefore become a voucher, but "Vale
// Funcionario" cannot, since the case is folded first.
bool MesmaClasse(TDestinoForma destino, const std::string& descricao) {
  switch (destino) {
    case TDestinoForma::Dinheiro: return FormaDinheiro(descricao);
    case TDestinoForma::Cartao: return FormaCartao(descricao);
    case TDestinoForma::Cheque: return FormaCheque(descricao);
    case TDestinoForma::Carteira: return FormaCarteira(descricao);
    // Only a voucher proper: another credit tender may become a voucher.
    case TDestinoForma::Vale: return QString::fromStdString(descricao).toUpper().startsWith("VALE");
  }
  return false;
}

TTrocaForma::TTrocaForma(core::Tdm& dm, TPergunta perguntar) : dm_(dm), perguntar_(std::move(perguntar)) {
  Sorteio = [] {
    // Static, so it is seeded once and shared by all instances; a generator built on each call
    // would be seeded again for every draw. Both bounds of the distribution are included.
    static std::mt19937 gerador{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 9998)(gerador);
  };
}

int TTrocaForma::Gravar(const TCupomForma& cupom, int item, const std::optional<TFormaAntiga>& antiga,
                        TDestinoForma destino, double valor, const TDadosForma& dados) {
  // Everything up to Commit is one unit, including the questions, which are asked while the
  // transaction is open. An exception from any step skips the Commit. Answering no to a question
  // is not a failure: the old side rows stay and the change goes on.
  db::TTransaction transacao(dm_.Conexao);
  item = GravarForma(cupom, item, destino, valor);
  // No branch asks about the side row of its own kind. PerguntaCheque deletes all CF_CHEQUE rows
  // of the coupon, so after InserirCheque it could take the new cheque with it. PerguntaVale could
  // likewise remove the instalment InserirVale has just added and clear the customer it has just
  // set on the coupon.
  switch (destino) {
    case TDestinoForma::Carteira:
      PerguntaVale(cupom, antiga);
      InserirCarteira(cupom, valor, dados.Carteira);
      PerguntaCheque(cupom, antiga);
      break;
    case TDestinoForma::Cartao:
      PerguntaVale(cupom, antiga);
      InserirCartao(cupom, valor, dados.Cartao);
      PerguntaCheque(cupom, antiga);
      break;
    case TDestinoForma::Cheque:
      InserirCheque(cupom, valor, dados.Cheque);
      PerguntaVale(cupom, antiga);
      PerguntaCartao(cupom, antiga);
      break;
    case TDestinoForma::Dinheiro:
      PerguntaVale(cupom, antiga);
      PerguntaCartao(cupom, antiga);
      PerguntaCheque(cupom, antiga);
      break;
    case TDestinoForma::Vale:
      InserirVale(cupom, valor, dados.Vale);
      PerguntaCartao(cupom, antiga);
      PerguntaCheque(cupom, antiga);
      break;
  }
  transacao.Commit();
  return item;
}

int TTrocaForma::GravarForma(const TCupomForma& cupom, int item, TDestinoForma destino, double valor) {
  const TRegraDestino& regra = Regra(destino);
  // Looks up the payment type by description prefix, ignoring case. ORDER BY with the limit makes
  // the choice repeatable when several match: the lowest ID wins. When none matches, INDICE is
  // written as 0 and the change still goes through.
  const rtl::Variant indice = dm_.Conexao.ExecScalar(
      "SELECT ID FROM TIPOS_PAG WHERE UPPER(DESCRICAO) LIKE :PADRAO ORDER BY ID" + dm_.Conexao.SQLDialect().Limit(1),
      {{"PADRAO", regra.Padrao}});
  db::TParams p = db::TParams::From(Chave(cupom));
  p.Add("INDICE").SetAsInteger(indice.IsNull() ? 0 : indice.AsInteger());
  p.Add("DESCRICAO").SetAsString(regra.Descricao);
  p.Add("VALOR").SetAsFloat(valor);
  // Below 1 means a new tender. Its number is one above the highest of this coupon, so the first
  // gets 1, and a coupon holding items 1 and 3 gets 4; gaps are not refilled.
  if (item < 1) {
    item = static_cast<int>(
        dm_.Conexao
            .ExecScalar("SELECT COALESCE(MAX(ITEM), 0) + 1 FROM CF_CUPOM_FPG WHERE COO = :COO AND SERIAL = :SERIAL",
                        Chave(cupom))
            .AsInteger());
    p.Add("ITEM").SetAsInteger(item);
    p.Add("ID_CAIXA").SetAsInteger(cupom.IdCaixa);
    dm_.Conexao.ExecSQL(
        "INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, VALOR, CANCELADO, ID_CAIXA, INDICE, DESCRICAO, FLAG_SIS) "
        "VALUES (:COO, :SERIAL, :ITEM, :VALOR, 'N', :ID_CAIXA, :INDICE, :DESCRICAO, 'A')",
        p);
  } else {
    // An existing tender keeps its number, its ID_CAIXA and its CANCELADO; only the kind, the
    // amount and FLAG_SIS are rewritten.
    p.Add("ITEM").SetAsInteger(item);
    dm_.Conexao.ExecSQL(
        "UPDATE CF_CUPOM_FPG SET INDICE = :INDICE, DESCRICAO = :DESCRICAO, VALOR = :VALOR, FLAG_SIS = 'A' "
        "WHERE COO = :COO AND SERIAL = :SERIAL AND ITEM = :ITEM",
        p);
  }
  return item;
}

void TTrocaForma::PerguntaVale(const TCupomForma& cupom, const std::optional<TFormaAntiga>& antiga) {
  if (!antiga || !FormaCredito(antiga->Descricao)) return;
  if (!perguntar_("Foi Localizado um registro de Vale deseja apagar?")) return;
  // Only instalments without a last payment date are deleted, so one that has already received a
  // payment survives a yes.
  dm_.Conexao.ExecSQL(
      "DELETE FROM TNOTADUPLICATA WHERE N_CUPOM = :COO AND SERIAL = :SERIAL AND DATA_PAG_ULT IS NULL", Chave(cupom));
  // The customer is cleared from the coupon as well, whether or not an instalment was deleted
  // above. This undoes the link that InserirVale makes through Update_CF_CUPOM.
  dm_.Conexao.ExecSQL("UPDATE CF_CUPOM SET ID_CLIENTE = NULL, CPF_CNPJ = NULL WHERE COO = :COO AND SERIAL = :SERIAL",
                      Chave(cupom));
}

void TTrocaForma::PerguntaCartao(const TCupomForma& cupom, const std::optional<TFormaAntiga>& antiga) {
  if (!antiga || !FormaCartao(antiga->Descricao)) return;
  if (!perguntar_("Foi Localizado um registro de Bandeira deseja apagar?")) return;
  db::TParams p = db::TParams::From(Chave(cupom));
  // The amount is the old tender's, not the new one. InserirCartao stores no tender item in this
  // table, so within the coupon the amount is what picks the row.
  p.Add("VALOR").SetAsFloat(antiga->Valor);
  // Besides the amount, a row must have REDE 'RMANUAL' or a filled NUMDOC to be deleted; COALESCE
  // makes a null NUMDOC count as empty.
  dm_.Conexao.ExecSQL(
      "DELETE FROM CF_BANDEIRAS_FPG WHERE COO = :COO AND SERIAL = :SERIAL AND VALOR = :VALOR "
      "AND (REDE = 'RMANUAL' OR COALESCE(NUMDOC, '') <> '')",
      p);
}

void TTrocaForma::PerguntaCheque(const TCupomForma& cupom, const std::optional<TFormaAntiga>& antiga) {
  if (!antiga || !FormaCheque(antiga->Descricao)) return;
  if (!perguntar_("Foi Localizado um registro de Cheque deseja apagar?")) return;
  // There is no filter by amount or item: a yes removes all cheques of the coupon, not just the
  // one behind the old tender.
  dm_.Conexao.ExecSQL("DELETE FROM CF_CHEQUE WHERE COO = :COO AND SERIAL = :SERIAL", Chave(cupom));
}

void TTrocaForma::InserirCarteira(const TCupomForma& cupom, double valor, const std::string& carteira) {
  db::TParams p = db::TParams::From(Chave(cupom));
  // Uppercased through QString because the text is UTF-8: accented letters change too, which a
  // byte-by-byte conversion would miss.
  p.Add("NOME_CARTEIRA").SetAsString(QString::fromStdString(carteira).toUpper().toStdString());
  // Plain joining of texts, not a sum: coupon 1234 with a draw of 57 gives "123457".
  p.Add("ID_VENDA").SetAsString(Digitos(cupom.Chave.Coo) + Digitos(Sorteio()));
  // The movement day, at midnight: the wallet entry counts on the coupon's day.
  p.Add("DTHORA").SetAsDateTime(cupom.DataMovimento.DateOnly());
  p.Add("VALOR").SetAsFloat(valor);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(EmpresaAtual(dm_));
  // The database assigns this ID, and the Returning clause hands it back so that the change log
  // can name the new row. Cards and vouchers instead take their ID from CreateID before the
  // insert.
  const rtl::Variant id = dm_.Conexao.ExecScalar(
      "INSERT INTO CF_CARTEIRAS_FPG (COO, SERIAL, NOME_CARTEIRA, ID_VENDA, TIPO_PG, DTHORA, VALOR, PENDENTE, "
      "TIPO_PEND, ID_CONTRIBUINTE, CANCELADO, ENDTOEND, IDDEV) VALUES (:COO, :SERIAL, :NOME_CARTEIRA, :ID_VENDA, "
      "'Carteira Digital', :DTHORA, :VALOR, NULL, NULL, :ID_CONTRIBUINTE, 'N', NULL, NULL)" +
          dm_.Conexao.SQLDialect().Returning("ID"),
      p);
  RegistrarReplicacao(dm_, id.AsString(), "I", "CF_CARTEIRAS_FPG", "ID");
}

void TTrocaForma::InserirCartao(const TCupomForma& cupom, double valor, const TDadosCartao& cartao) {
  const std::int64_t id = dm_.CreateID("CF_BANDEIRAS_FPG");
  // Taxa is a percentage: 2.5 on 200.00 gives a DESC_TAXA of 5.00 and a SALDO_TAXA of 195.00.
  // Neither figure is rounded here.
  const double taxa = cartao.Taxa * valor / 100;
  const rtl::TDateTime dia = cupom.DataMovimento.DateOnly();
  db::TParams p = db::TParams::From(Chave(cupom));
  p.Add("ID").SetAsInteger(id);
  p.Add("ID_BANDEIRA").SetAsInteger(cartao.IdBandeira);
  p.Add("NOME_BANDEIRA").SetAsString(cartao.Bandeira);
  p.Add("NSU").SetAsString(cartao.NumDoc);
  p.Add("REDE").SetAsString(cartao.Rede);
  // Joins the coupon's movement day with the time typed for the card. TimeOnly drops any date held
  // in Hora, which would otherwise be added to the day as a count of days.
  p.Add("DTHORA_TEF").SetAsDateTime(dia + cartao.Hora.TimeOnly().Value());
  p.Add("VALOR").SetAsFloat(valor);
  // Prazo counts days from the movement day, so 30 on 1 March falls due on 31 March and 0 on the
  // same day.
  p.Add("VENCIMENTO").SetAsDate(dia.IncDay(cartao.Prazo));
  p.Add("NUMAUT").SetAsString(cartao.NumAut);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(EmpresaAtual(dm_));
  p.Add("TAXA").SetAsFloat(cartao.Taxa);
  p.Add("DESC_TAXA").SetAsFloat(taxa);
  p.Add("SALDO_TAXA").SetAsFloat(valor - taxa);
  // Some parameters feed two columns: the brand name also fills HOST, the document number goes to
  // both NSU and NUMDOC, and the amount is VALOR and VALOR_ORIG alike. The sale is stored as a
  // single instalment.
  dm_.Conexao.ExecSQL(
      "INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, ID_BANDEIRA, NOME_BANDEIRA, NSU, REDE, HOST, DTHORA_TEF, "
      "VALOR, PARCELA, VENCIMENTO, VALOR_ORIG, NUMAUT, NUMDOC, ID_CONTRIBUINTE, TAXA, DESC_TAXA, SALDO_TAXA) "
      "VALUES (:ID, :COO, :SERIAL, :ID_BANDEIRA, :NOME_BANDEIRA, :NSU, :REDE, :NOME_BANDEIRA, :DTHORA_TEF, :VALOR, "
      "1, :VENCIMENTO, :VALOR, :NUMAUT, :NSU, :ID_CONTRIBUINTE, :TAXA, :DESC_TAXA, :SALDO_TAXA)",
      p);
  RegistrarReplicacao(dm_, std::to_string(id), "I", "CF_BANDEIRAS_FPG", "ID");
}

void TTrocaForma::InserirCheque(const TCupomForma& cupom, double valor, const TDadosCheque& cheque) {
  db::TParams p = db::TParams::From(Chave(cupom));
  p.Add("BANCO").SetAsString(cheque.Banco);
  p.Add("AGENCIA").SetAsString(cheque.Agencia);
  p.Add("CONTA").SetAsString(cheque.Conta);
  p.Add("CHEQUE").SetAsString(cheque.Cheque);
  p.Add("VALOR").SetAsFloat(valor);
  p.Add("ID_CAIXA").SetAsInteger(cupom.IdCaixa);
  // A cheque without a date is stored as null. The type is given because an empty parameter has no
  // value to take it from.
  if (cheque.Data.IsZero()) p.Add("DATA").Clear(db::TFieldType::Date);
  else p.Add("DATA").SetAsDate(cheque.Data.DateOnly());
  // HORA takes the coupon's own date and time, not the moment of the change.
  p.Add("HORA").SetAsDateTime(cupom.DataHora);
  p.Add("NOME").SetAsString(cheque.Nome);
  dm_.Conexao.ExecSQL(
      "INSERT INTO CF_CHEQUE (COO, SERIAL, BANCO, AGENCIA, CONTA, CHEQUE, VALOR, ID_CAIXA, ID_CLIENTE, DATA, HORA, "
      "NOME) VALUES (:COO, :SERIAL, :BANCO, :AGENCIA, :CONTA, :CHEQUE, :VALOR, :ID_CAIXA, 0, :DATA, :HORA, :NOME)",
      p);
}

void TTrocaForma::InserirVale(const TCupomForma& cupom, double valor, const TDadosVale& vale) {
  // The customer goes onto the coupon first, through a prepared command shared on dm_. The
  // odometer is stored there as typed, while the instalment's KM is set only from a whole number.
  core::TComandoFixo& cliente = dm_.Update_CF_CUPOM;
  cliente.ParamByName("PLACA").SetAsString(vale.Placa);
  cliente.ParamByName("HODOMETRO").SetAsString(vale.Km);
  cliente.ParamByName("NOME").SetAsString(vale.RazaoSocial);
  cliente.ParamByName("ID_CLIENTE").SetAsInteger(vale.IdCliente);
  cliente.ParamByName("CPF_CNPJ").SetAsString(vale.CpfCnpj);
  cliente.ParamByName("COO").SetAsInteger(cupom.Chave.Coo);
  cliente.ParamByName("SERIAL").SetAsString(cupom.Chave.Serial);
  cliente.ExecSQL();

  const std::int64_t handle = dm_.CreateID("TNOTADUPLICATA");
  const rtl::TDateTime dia = cupom.DataMovimento.DateOnly();
  core::TComandoFixo& parcela = dm_.sqlInsertDuplicatas;
  parcela.ParamByName("HANDLE").SetAsInteger(handle);
  parcela.ParamByName("TNOTA").SetAsInteger(0);
  parcela.ParamByName("CNUMERO").SetAsString("01");
  parcela.ParamByName("DVENCIMENTO").SetAsDate(dia.IncDay(vale.Dias));
  parcela.ParamByName("NVALOR").SetAsFloat(valor);
  // The open balance starts at the full amount, as nothing has been paid yet.
  parcela.ParamByName("SALDO").SetAsFloat(valor);
  parcela.ParamByName("FK_CLIENTE").SetAsInteger(vale.IdCliente);
  parcela.ParamByName("TIPO").SetAsString("V");
  parcela.ParamByName("NUMEROCAIXA").SetAsInteger(cupom.IdCaixa);
  // N_CUPOM and SERIAL are what PerguntaVale later searches by, so both must match the coupon's
  // key.
  parcela.ParamByName("N_CUPOM").SetAsInteger(cupom.Chave.Coo);
  parcela.ParamByName("SERIAL").SetAsString(cupom.Chave.Serial);
  parcela.ParamByName("DATA_VENDA").SetAsDate(dia);
  parcela.ParamByName("VALE").SetAsString(vale.NumeroVale);
  parcela.ParamByName("PLACA").SetAsString(vale.Placa);
  long long km = 0;
  if (rtl::TryStrToInt(rtl::Trim(vale.Km), km)) parcela.ParamByName("KM").SetAsInteger(km);
  parcela.ExecSQL();
  RegistrarReplicacao(dm_, std::to_string(handle), "I", "TNOTADUPLICATA", "HANDLE");
}

}  // namespace cashier
