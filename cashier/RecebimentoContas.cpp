/*
 * Records a customer's payment of titles and rebuilds a stored receipt for its second copy.
 * ConcluirRecebimento re-reads the titles with interest and fine, shares the discount out, and
 * then in one transaction settles them in the given order until the money runs out. It re-issues
 * an unpaid rest as a new title and stores the tenders, cash book lines and credit note use.
 * Amounts are compared and split as whole cents. The receipt number ties the stored title and
 * tender rows together, and LerSegundaVia finds them by it and the customer.
 */
#include "cashier/RecebimentoContas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cashier/FormasCupom.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

using Centavos = std::int64_t;

// Rounds to the nearest cent instead of cutting off: 0.29 * 100.0 comes out just below 29 as a
// double, and truncation would lose a cent.
Centavos Cents(double valor) { return std::llround(valor * 100.0); }
double Reais(Centavos c) { return static_cast<double>(c) / 100.0; }
// Builds the amount from the integer with no double in between, which needs Scale to be a multiple
// of 100.
rtl::Currency Moeda(Centavos c) { return rtl::Currency::FromScaled(c * (rtl::Currency::Scale / 100)); }
std::string Dinheiro(Centavos c) { return rtl::FormatFloat("###,###,##0.00", Reais(c)); }

// `total` spread over the weights in proportion, in cents; what rounding
// leaves over goes to the first share, so the shares add up to `total`.
std::vector<Centavos> Ratear(Centavos total, const std::vector<Centavos>& pesos) {
  std::vector<Centavos> partes(pesos.size(), 0);
  Centavos soma = 0;
  for (Centavos p : pesos) soma += p;
  // Without this return, partes[0] below would be read from an empty vector.
  if (pesos.empty()) return partes;
  Centavos distribuido = 0;
  for (std::size_t i = 0; i < pesos.size(); ++i) {
    // 1000 over the weights 1, 1 and 1 gives 333 three times, and the first share then rises to
    // 334. When the weights add up to 0, each share starts at 0 and the first one takes the whole
    // total.
    partes[i] = soma > 0 ? std::llround(static_cast<double>(total) * static_cast<double>(pesos[i]) /
                                        static_cast<double>(soma))
                         : 0;
    distribuido += partes[i];
  }
  // The leftover can be negative too: 1 cent over the weights 1 and 1 rounds to 1 and 1, and the
  // first share comes down to 0.
  partes[0] += total - distribuido;
  return partes;
}

// A title as re-read at the moment of the receipt.
struct TTitulo {
  int Handle = 0;
  std::string CNUMERO, VALE, NCupom, TNota;
  // The untouched database values, nulls included, kept so that they can be copied to other rows.
  // The texts above serve the printed document reference and the tests for blank.
  rtl::Variant NCupomValor, TNotaValor, TBanco, Impressao, CodPlano, Empresa;
  rtl::TDateTime Vencimento;
  TCorrecao Correcao;
  // V is the corrected balance, Desconto the title's share of the discount and Devido the
  // difference. LerTitulo fills V alone; the other two stay 0 until ConcluirRecebimento has split
  // the discount.
  Centavos V = 0, Desconto = 0, Devido = 0;
};

// Works from the handle alone, so the amounts are those stored at this moment, with interest and
// fine counted up to `hoje`. It runs before the transaction starts; a title settled elsewhere in
// between is noticed later, by the row count in Liquidar.
TTitulo LerTitulo(core::Tdm& dm, int handle, rtl::TDateTime hoje, const TRegraJuros& regra) {
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT * FROM TNOTADUPLICATA WHERE HANDLE = :HANDLE");
  q.ParamByName("HANDLE").SetAsInteger(handle);
  q.SetFieldType("DVENCIMENTO", db::TFieldType::Date);
  q.Open();
  if (q.IsEmpty()) throw std::runtime_error("Título " + std::to_string(handle) + " não encontrado.");
  TTitulo t;
  t.Handle = handle;
  t.CNUMERO = q.FieldByName("CNUMERO").AsString();
  t.VALE = q.FieldByName("VALE").AsString();
  t.NCupomValor = q.FieldByName("N_CUPOM").Value();
  t.NCupom = rtl::Trim(t.NCupomValor.AsString());
  t.TNotaValor = q.FieldByName("TNOTA").Value();
  t.TNota = t.TNotaValor.AsString();
  t.TBanco = q.FieldByName("TBANCO").Value();
  t.Impressao = q.FieldByName("IMPRESSAO").Value();
  t.CodPlano = q.FieldByName("COD_PLANO").Value();
  t.Empresa = q.FieldByName("ID_CONTRIBUINTE").Value();
  t.Vencimento = q.FieldByName("DVENCIMENTO").AsDateTime();
  const double saldo = q.FieldByName("SALDO").AsFloat();
  t.Correcao = CorrigirTitulo(saldo, t.Vencimento, hoje, regra);
  t.V = Cents(t.Correcao.VALOR_CORRIGIDO);
  return t;
}

// Writes a null as a typed null, where AsInteger or AsString would have to produce some value.
// Integer has a branch of its own; any other type is written as text.
void SetVariant(db::TParam& p, const rtl::Variant& v, db::TFieldType tipo) {
  if (v.IsNull())
    p.Clear(tipo);
  else if (tipo == db::TFieldType::Integer)
    p.SetAsInteger(v.AsInteger());
  else
    p.SetAsString(v.AsString());
}

// Brings the balance to 0 even when the title was paid only in part: the unpaid rest lives on in
// the title ReemitirRestante creates. `aplicado` is what this receipt paid of it.
void Liquidar(core::Tdm& dm, const TTitulo& t, Centavos aplicado, rtl::TDateTime hoje) {
  core::TComandoFixo& u = dm.UpdateDuplicatas;
  u.ParamByName("SALDO").SetAsCurrency(Moeda(0));
  u.ParamByName("DATA_PAG_ULT").SetAsDate(hoje);
  u.ParamByName("VALOR_PAG_ULT").SetAsCurrency(Moeda(aplicado));
  u.ParamByName("HANDLE").SetAsInteger(t.Handle);
  // No row updated is taken to mean that the title was settled after it was read. The exception
  // leaves ConcluirRecebimento before its Commit, so the receipt does not stand.
  if (u.ExecSQL() == 0)
    throw std::runtime_error("O título " + std::to_string(t.Handle) + " já foi recebido em outra estação.");
  RegistrarReplicacao(dm, std::to_string(t.Handle), "I", "TNOTADUPLICATA", "HANDLE");
}

// Creates a new title for what is still owed. The rest is taken from the amount due, so interest
// and fine already charged become part of its principal: 110.00 due with 60.00 paid gives a new
// title of 50.00. A title due on the 20th and part paid on the 10th keeps the 20th; one due on the
// 1st moves to the 10th.
void ReemitirRestante(core::Tdm& dm, const TTitulo& t, int cliente, Centavos restante, rtl::TDateTime hojeNegocio,
                      rtl::TDateTime hojeEstacao) {
  const std::int64_t handle = dm.CreateID("TNOTADUPLICATA");
  core::TComandoFixo& i = dm.sqlInsertDuplicatas;
  i.ParamByName("HANDLE").SetAsInteger(handle);
  i.ParamByName("CNUMERO").SetAsString(t.CNUMERO);
  // Not due before the title itself was: a part paid early does not make the
  // rest overdue (with interest and fine from the next day).
  i.ParamByName("DVENCIMENTO").SetAsDate(std::max(t.Vencimento.DateOnly(), hojeEstacao.DateOnly()));
  // The sale date is the business day, while the due date above uses the station's day, the one
  // the interest was counted with.
  i.ParamByName("DATA_VENDA").SetAsDate(hojeNegocio);
  i.ParamByName("NVALOR").SetAsCurrency(Moeda(restante));
  i.ParamByName("SALDO").SetAsCurrency(Moeda(restante));
  i.ParamByName("FK_CLIENTE").SetAsInteger(cliente);
  i.ParamByName("TIPO").SetAsString("V");
  i.ParamByName("IDUSUARIO").SetAsInteger(dm.FIDUsuario);
  i.ParamByName("NOMEUSUARIO").SetAsString(dm.FNomeUsuario);
  i.ParamByName("FLAG_ENTRADA").SetAsString("N");
  // The remainder is still the same company's voucher of the same coupon.
  SetVariant(i.ParamByName("ID_CONTRIBUINTE"), t.Empresa, db::TFieldType::Integer);
  SetVariant(i.ParamByName("N_CUPOM"), t.NCupomValor, db::TFieldType::Integer);
  // A title without a voucher passes on a null, not an empty text.
  if (t.VALE.empty())
    i.ParamByName("VALE").Clear(db::TFieldType::String);
  else
    i.ParamByName("VALE").SetAsString(t.VALE);
  i.ExecSQL();
  RegistrarReplicacao(dm, std::to_string(handle), "I", "TNOTADUPLICATA", "HANDLE");
}

// Stores the title's line of the receipt. NVALOR is what was paid, SALDO what was re-issued and
// DESCONTO its discount share; LerSegundaVia adds the three to get back the corrected balance, so
// they must stay consistent.
void GravarPagamentoTitulo(core::Tdm& dm, const TTitulo& t, int cliente, std::int64_t numero, Centavos aplicado,
                           Centavos restante, rtl::TDateTime hoje) {
  core::TComandoFixo& r = dm.sqlInsertDuplicatas_rec;
  r.ParamByName("HANDLE").SetAsInteger(t.Handle);
  r.ParamByName("SEQUENCIAL").SetAsInteger(numero);
  SetVariant(r.ParamByName("COD_PLANO"), t.CodPlano, db::TFieldType::Integer);
  r.ParamByName("CNUMERO").SetAsString(t.CNUMERO);
  r.ParamByName("DVENCIMENTO").SetAsDate(t.Vencimento);
  SetVariant(r.ParamByName("TBANCO"), t.TBanco, db::TFieldType::Integer);
  SetVariant(r.ParamByName("IMPRESSAO"), t.Impressao, db::TFieldType::String);
  r.ParamByName("FK_CLIENTE").SetAsInteger(cliente);
  SetVariant(r.ParamByName("N_CUPOM"), t.NCupomValor, db::TFieldType::Integer);
  r.ParamByName("DATA_VENDA").SetAsDate(hoje);
  r.ParamByName("DATA_PAG_ULT").SetAsDate(hoje);
  r.ParamByName("NVALOR").SetAsCurrency(Moeda(aplicado));
  r.ParamByName("SALDO").SetAsCurrency(Moeda(restante));
  r.ParamByName("TIPO").SetAsString("V");
  r.ParamByName("IDUSUARIO").SetAsInteger(0);
  r.ParamByName("NOMEUSUARIO").SetAsString("");
  r.ParamByName("NUMEROCAIXA").SetAsInteger(0);
  r.ParamByName("SERIAL").SetAsString("");
  r.ParamByName("JUROS").SetAsCurrency(rtl::Currency::FromDouble(t.Correcao.VJUROS));
  r.ParamByName("MULTA").SetAsCurrency(rtl::Currency::FromDouble(t.Correcao.VMULTA));
  r.ParamByName("FLAG_ENTRADA").SetAsString("S");
  r.ExecSQL();
  // What the printed receipt showed of the title and the shared insert does
  // not carry: its note and its share of the discount (for the second copy).
  db::TParams p;
  SetVariant(p.Add("TNOTA"), t.TNotaValor, db::TFieldType::Integer);
  p.Add("DESCONTO").SetAsCurrency(Moeda(t.Desconto));
  p.Add("HANDLE").SetAsInteger(t.Handle);
  p.Add("SEQUENCIAL").SetAsInteger(numero);
  // Completes the row inserted just above, so it has to run after it. Handle and receipt number
  // together pick out this payment of the title.
  dm.Conexao.ExecSQL("UPDATE TNOTADUPLICATA_REC SET TNOTA = :TNOTA, DESCONTO = :DESCONTO "
                     "WHERE HANDLE = :HANDLE AND SEQUENCIAL = :SEQUENCIAL",
                     p);
  RegistrarReplicacao(dm, std::to_string(t.Handle), "I", "TNOTADUPLICATA_REC", "HANDLE");
}

// Writes one cash book line. `entrada` decides both the operation and the wording: true for money
// received, false for the card fee taken from it.
void LivroCaixa(core::Tdm& dm, const TLinhaRecebimento& l, int cliente, std::int64_t numero, bool entrada,
                Centavos valor, rtl::TDateTime hoje) {
  db::TParams p;
  p.Add("ID_VALE").SetAsInteger(numero);
  p.Add("ID_CLIENTE").SetAsInteger(cliente);
  p.Add("DATA").SetAsDateTime(hoje);
  p.Add("OPERACAO").SetAsString(entrada ? "ENTRADA" : "SAÍDA");
  p.Add("HISTORICO").SetAsString((entrada ? "RECEBIMENTO VALE Nº " : "TARIFA CARTÃO REF VALE Nº ") +
                                 std::to_string(numero));
  p.Add("ID_CONTA").SetAsInteger(l.Conta);
  p.Add("VALOR").SetAsFloat(Reais(valor));
  p.Add("ID_FORMA").SetAsInteger(l.Forma);
  p.Add("DESC_FORMA").SetAsString(l.Descricao);
  p.Add("ID_USUARIO").SetAsInteger(dm.FIDUsuario);
  // HORA comes from the database clock as an expression of the dialect in use, so it stands in the
  // statement text and not among the parameters.
  dm.Conexao.ExecSQL("INSERT INTO LIVROCAIXA (ID_VALE, ID_CLIENTE, DATA, HORA, OPERACAO, HISTORICO, ID_CONTA, VALOR, "
                     "ID_FORMA, DESC_FORMA, ID_USUARIO) VALUES (:ID_VALE, :ID_CLIENTE, :DATA, " +
                         dm.Conexao.SQLDialect().CurrentTimestamp() +
                         ", :OPERACAO, :HISTORICO, :ID_CONTA, :VALOR, :ID_FORMA, :DESC_FORMA, :ID_USUARIO)",
                     p);
}

// Stores one tender with its share of the discount and logs it under the ID the database gave it.
void GravarTender(core::Tdm& dm, const TLinhaRecebimento& l, int cliente, std::int64_t numero, Centavos desconto,
                  rtl::TDateTime hoje, rtl::TDateTime hora) {
  core::TComandoFixo& t = dm.sqlinsertRecebimentos;
  // The command is shared and is opened as a query, so a result left open by an earlier call is
  // closed first.
  t.Close();
  t.ParamByName("ID_CLIENTE").SetAsInteger(cliente);
  t.ParamByName("SEQUENCIAL").SetAsInteger(numero);
  t.ParamByName("ID_FORMA").SetAsInteger(l.Forma);
  t.ParamByName("FORMA_RETAGUARDA").SetAsInteger(l.Forma);
  t.ParamByName("DESCONTO").SetAsCurrency(Moeda(desconto));
  // VALOR includes the discount share and VALOR_PAG does not: a tender of 90.00 with a share of
  // 10.00 stores 100.00 and 90.00.
  t.ParamByName("VALOR").SetAsCurrency(Moeda(Cents(l.Valor) + desconto));
  t.ParamByName("VALOR_PAG").SetAsCurrency(Moeda(Cents(l.Valor)));
  t.ParamByName("DATA_PAG").SetAsDate(hoje);
  t.ParamByName("HORA_PAG").SetAsDateTime(hora);
  for (const char* zero : {"COO", "IDUSUARIO", "NUMEROCAIXA"}) t.ParamByName(zero).SetAsInteger(0);
  t.ParamByName("JUROS").SetAsCurrency(Moeda(0));
  t.ParamByName("MULTA").SetAsCurrency(Moeda(0));
  t.ParamByName("SERIAL").SetAsString("");
  t.ParamByName("NOMEUSUARIO").SetAsString("");
  t.ParamByName("BANCO").SetAsString(l.Banco);
  t.ParamByName("AGENCIA").SetAsString(l.Agencia);
  t.ParamByName("CONTA").SetAsString(l.ContaCheque);
  t.ParamByName("CHEQUE").SetAsString(l.Cheque);
  // A tender that is not post-dated stores the zero date, not a null.
  t.ParamByName("DATA_CHEQUE").SetAsDate(l.Predatado.value_or(rtl::TDateTime(0)));
  // Opened and not just executed, because the statement returns the ID of the new row, which the
  // log entry needs.
  t.Open();
  const std::int64_t id = t.FieldByName("ID").AsInteger();
  t.Close();
  RegistrarReplicacao(dm, std::to_string(id), "I", "TNOTADUPLICATA_PAG", "ID");
}

// Takes the used amounts off the credit notes attached to a tender. It relies on the caller's
// transaction, so a note that fails also undoes the notes before it.
void ConsumirNotas(core::Tdm& dm, const TLinhaRecebimento& l, rtl::TDateTime hoje) {
  const int caixa = dm.GetCaixaAbertoDia(dm.FIDUsuario);
  for (const TUsoNotaCredito& n : l.Notas) {
    db::TParams p;
    p.Add("VALOR_USO").SetAsFloat(n.Valor);
    p.Add("DATA_USO").SetAsDateTime(hoje);
    p.Add("ID_USUARIO_USO").SetAsInteger(dm.FIDUsuario);
    p.Add("ID_CAIXA").SetAsInteger(caixa);
    p.Add("ID").SetAsInteger(n.Id);
    // Half a cent of tolerance for balances held as floating point: a use of 50.00 needs at least
    // 49.995, so 49.999999 passes and 49.99 does not.
    p.Add("MINIMO").SetAsFloat(n.Valor - 0.005);
    // The balance is tested inside the UPDATE that reduces it, so no gap lies between checking and
    // spending. No row updated means that the note no longer covers the amount.
    if (dm.Conexao.ExecSQL("UPDATE NOTA_CREDITO SET SALDO = SALDO - :VALOR_USO, VALOR_USO = :VALOR_USO, "
                           "DATA_USO = :DATA_USO, ID_USUARIO_USO = :ID_USUARIO_USO, ID_CAIXA = :ID_CAIXA "
                           "WHERE ID = :ID AND SALDO >= :MINIMO",
                           p) == 0)
      throw std::runtime_error("A nota de crédito " + std::to_string(n.Id) + " já foi utilizada.");
  }
}

}  // namespace

// An unknown company gives the default rule instead of raising.
TRegraJuros LerRegraJuros(core::Tdm& dm, int empresa) {
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT JUROS, MULTA, TIPO_JUROS, DIAS FROM CONTRIBUINTE WHERE ID = :ID");
  q.ParamByName("ID").SetAsInteger(empresa);
  q.Open();
  TRegraJuros r;
  if (q.IsEmpty()) return r;
  r.Juros = q.FieldByName("JUROS").AsFloat();
  r.Multa = q.FieldByName("MULTA").AsFloat();
  r.Tipo = q.FieldByName("TIPO_JUROS").AsString();
  r.Dias = static_cast<int>(q.FieldByName("DIAS").AsInteger());
  return r;
}

// Adds fine and interest to an overdue balance. Only whole days count, since both dates lose their
// time first, and a title due today or later keeps its balance.
TCorrecao CorrigirTitulo(double saldo, rtl::TDateTime vencimento, rtl::TDateTime hoje, const TRegraJuros& regra) {
  TCorrecao c;
  const rtl::TDateTime dia = hoje.DateOnly();
  const rtl::TDateTime venc = vencimento.DateOnly();
  if (dia > venc) {
    const int dias = rtl::TDateTime::DaysBetween(dia, venc);
    // Dias is a grace period that must be exceeded. With Dias at 5, five days late cost nothing,
    // while six days late are charged for all six.
    if (dias > regra.Dias) {
      // With "P" the figures are percentages, the interest per month of 30 days. A balance of
      // 100.00 ten days late, with Multa 2 and Juros 3, gets a fine of 2.00 and interest of 10 *
      // 0.1% = 1.00, in all 103.00.
      if (regra.Tipo == "P") {
        c.VMULTA = regra.Multa / 100.0 * saldo;
        c.VJUROS = dias * (regra.Juros / 30.0) / 100.0 * saldo;
      } else {
        // Otherwise they are amounts, the fine once and the interest per day: Multa 2 and Juros
        // 0.50 over ten days add 7.00 whatever the balance.
        c.VMULTA = regra.Multa;
        c.VJUROS = dias * regra.Juros;
      }
    }
  }
  // Only the corrected total is rounded to cents; interest and fine keep their fractions.
  c.VALOR_CORRIGIDO = rtl::RoundCents(saldo + c.VJUROS + c.VMULTA);
  return c;
}

std::string TituloRecibo(std::int64_t numero, bool segundaVia) {
  return "1. RECIBO DE PAGAMENTO Nº " + std::to_string(numero) + (segundaVia ? " (2ª VIA)" : "");
}

// A title with both a coupon and a note shows the coupon. The coupon is tested without trimming,
// so callers pass it trimmed.
std::string DocumentoTitulo(const std::string& cupom, const std::string& nota) {
  if (!cupom.empty()) return "CF: " + cupom;
  // A desk voucher or a charge launched by hand comes from no note.
  return rtl::Trim(nota).empty() ? std::string() : "NFe:" + nota;
}

// Validation, the reading of titles and the discount split all come before the transaction, so a
// refusal there has written nothing. From the receipt number to Commit, an exception leaves the
// transaction uncommitted.
TReciboRecebimento ConcluirRecebimento(core::Tdm& dm, const TRecebimento& r) {
  if (r.Titulos.empty()) throw std::invalid_argument("Favor selecionar pelo menos 1 recebimento.");
  for (const TLinhaRecebimento& l : r.Linhas)
    if (Cents(l.Valor) < 0) throw std::invalid_argument("Valor de pagamento negativo não é permitido.");
  const Centavos A = Cents(r.Valor), D = Cents(r.Desconto);
  if (A <= 0) throw std::invalid_argument("Favor informar valor!");
  if (D < 0) throw std::invalid_argument("Desconto negativo não é permitido.");

  // `hoje` is the business day written to the payment rows. Interest is counted up to the
  // station's day, passed to LerTitulo below.
  const rtl::TDateTime hoje = dm.sqlDataHojedata().AsDateTime().DateOnly();
  const TRegraJuros regra = LerRegraJuros(dm, EmpresaAtual(dm));
  std::vector<TTitulo> titulos;
  // The order of the handles is kept and decides which titles are paid first.
  for (int handle : r.Titulos) titulos.push_back(LerTitulo(dm, handle, r.HojeEstacao, regra));

  // The discount in proportion to each title's corrected balance (the rate
  // p = D / T of the nominal total would divide by zero for a total of 0).
  std::vector<Centavos> pesos;
  for (const TTitulo& t : titulos) pesos.push_back(t.V);
  // Titles of 100.00 and 50.00 with a discount of 15.00 get 10.00 and 5.00, which leaves 90.00 and
  // 45.00 due, 135.00 in all.
  const std::vector<Centavos> descontos = Ratear(D, pesos);
  Centavos devidoTotal = 0;
  for (std::size_t i = 0; i < titulos.size(); ++i) {
    titulos[i].Desconto = descontos[i];
    titulos[i].Devido = titulos[i].V - descontos[i];
    devidoTotal += titulos[i].Devido;
  }
  // Paying less than the total is accepted and leaves a rest; paying more is refused, which is why
  // the loop below never ends with money over.
  if (A > devidoTotal)
    throw std::runtime_error("Valor recebido maior que o saldo devedor (" + Dinheiro(devidoTotal) +
                             "): nenhum crédito é gerado para a diferença.");

  TReciboRecebimento recibo;
  recibo.Cliente = r.Cliente;
  {
    db::TQuery c(dm.Conexao);
    c.SetSQL("SELECT RAZAOSOCIAL, CPF_CNPJ FROM CLIENTES WHERE ID = :ID");
    c.ParamByName("ID").SetAsInteger(r.Cliente);
    c.Open();
    recibo.Nome = c.FieldByName("RAZAOSOCIAL").AsString();
    recibo.Cnpj = c.FieldByName("CPF_CNPJ").AsString();
  }
  // Collected during the loop and written only after Commit.
  std::vector<std::string> logs;
  db::TTransaction transacao(dm.Conexao);
  recibo.Numero = dm.CreateID("TRECEBIMENTO_SEQ");
  // Both start as the amount received and are equal at the top of each pass. `pago` stops at 0,
  // while `restante` may go negative on the last title, after which the loop ends.
  Centavos pago = A, restante = A;
  for (const TTitulo& t : titulos) {
    // Titles the money does not reach stay as they are and do not appear on the receipt.
    if (pago <= 0) break;
    const Centavos u = t.Devido;
    TLinhaTituloRecibo linha;
    linha.DOC = DocumentoTitulo(t.NCupom, t.TNota);
    linha.VALORBRUTO = Reais(t.V);
    linha.Valor = Reais(restante >= u ? u : restante);
    linha.DESCONTO = Reais(t.Desconto);
    linha.PARCELA = t.CNUMERO;
    linha.VALE = t.VALE;
    linha.VENCIMENTO = t.Vencimento;
    recibo.Titulos.push_back(linha);
    restante -= u;
    // With 100.00 received for titles of 70.00 and 50.00, the first takes 70.00. The second takes
    // the remaining 30.00, and its 20.00 of rest become a new title.
    const Centavos aplicado = pago >= u ? u : pago;
    const Centavos sobra = u <= pago ? 0 : u - pago;
    Liquidar(dm, t, aplicado, hoje);
    if (sobra > 0) ReemitirRestante(dm, t, r.Cliente, sobra, hoje, r.HojeEstacao);
    logs.push_back("RECEBIMENTO DE VALE CLIENTE: " + std::to_string(r.Cliente) + " VALOR: " + Dinheiro(aplicado));
    GravarPagamentoTitulo(dm, t, r.Cliente, recibo.Numero, aplicado, sobra, hoje);
    pago = pago >= u ? pago - u : 0;
  }

  // Taken once from the database clock and stored as the time of each tender, from which the
  // second copy recovers it.
  recibo.Emissao = dm.Conexao.ExecScalar("SELECT " + dm.Conexao.SQLDialect().CurrentTimestamp()).AsDateTime();
  std::vector<Centavos> valores;
  for (const TLinhaRecebimento& l : r.Linhas) valores.push_back(Cents(l.Valor));
  // The same discount is split a second time, now over the tenders, so the shares stored with the
  // tenders also add up to the whole discount.
  const std::vector<Centavos> partes = Ratear(D, valores);
  for (std::size_t i = 0; i < r.Linhas.size(); ++i) {
    const TLinhaRecebimento& l = r.Linhas[i];
    GravarTender(dm, l, r.Cliente, recibo.Numero, partes[i], hoje, recibo.Emissao);
    // A tender of 100.00 with a fee of 3.00 makes two lines, an entry of 100.00 and an exit of
    // 3.00. Without an account number above 0 neither is written.
    if (Cents(l.Valor) > 0 && l.Conta > 0) LivroCaixa(dm, l, r.Cliente, recibo.Numero, true, Cents(l.Valor), hoje);
    if (Cents(l.Taxa) > 0 && l.Conta > 0) LivroCaixa(dm, l, r.Cliente, recibo.Numero, false, Cents(l.Taxa), hoje);
    ConsumirNotas(dm, l, hoje);
  }
  transacao.Commit();
  recibo.Pagamentos = r.Linhas;
  // The usage log lives in the audit database, outside this transaction:
  // written once the receipt stands, so a failed one leaves none.
  for (const std::string& texto : logs) dm.Log(texto, 0, dm.FIDUsuario, dm.FNomeUsuario);
  return recibo;
}

// Rebuilds the receipt from its stored rows and recalculates no interest, so later changes to the
// rule do not alter it. Receipt number and customer must both match. It reads through
// RESTDataBase, not the connection the receipt was written on.
TReciboRecebimento LerSegundaVia(core::Tdm& dm, std::int64_t numero, int cliente) {
  TReciboRecebimento recibo;
  recibo.Numero = numero;
  recibo.SegundaVia = true;
  recibo.Cliente = cliente;
  db::TParams chave;
  chave.Add("SEQUENCIAL").SetAsInteger(numero);
  chave.Add("CLIENTE").SetAsInteger(cliente);
  {
    db::TQuery c(dm.RESTDataBase);
    c.SetSQL("SELECT RAZAOSOCIAL, CPF_CNPJ FROM CLIENTES WHERE ID = :ID");
    c.ParamByName("ID").SetAsInteger(cliente);
    c.Open();
    recibo.Nome = c.FieldByName("RAZAOSOCIAL").AsString();
    recibo.Cnpj = c.FieldByName("CPF_CNPJ").AsString();
  }
  {
    // In the order the receipt visited them: by due date, as the list was.
    db::TQuery t(dm.RESTDataBase);
    // The LEFT JOIN keeps a payment line whose title no longer exists; it then has no voucher.
    t.SetSQL("SELECT R.N_CUPOM, R.TNOTA, R.CNUMERO, R.DVENCIMENTO, R.NVALOR, R.SALDO, R.DESCONTO, D.VALE "
             "FROM TNOTADUPLICATA_REC R LEFT JOIN TNOTADUPLICATA D ON D.HANDLE = R.HANDLE "
             "WHERE R.SEQUENCIAL = :SEQUENCIAL AND R.FK_CLIENTE = :CLIENTE ORDER BY R.DVENCIMENTO, R.HANDLE");
    t.Params() = chave;
    t.SetFieldType("DVENCIMENTO", db::TFieldType::Date);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
      TLinhaTituloRecibo l;
      l.DOC = DocumentoTitulo(rtl::Trim(t.FieldByName("N_CUPOM").AsString()), t.FieldByName("TNOTA").AsString());
      l.Valor = t.FieldByName("NVALOR").AsFloat();
      l.DESCONTO = t.FieldByName("DESCONTO").AsFloat();
      // The corrected balance the title had: what it took, what was re-issued and its discount.
      l.VALORBRUTO = Reais(Cents(l.Valor) + Cents(t.FieldByName("SALDO").AsFloat()) + Cents(l.DESCONTO));
      l.PARCELA = t.FieldByName("CNUMERO").AsString();
      l.VALE = t.FieldByName("VALE").AsString();
      l.VENCIMENTO = t.FieldByName("DVENCIMENTO").AsDateTime();
      recibo.Titulos.push_back(l);
    }
  }
  db::TQuery p(dm.RESTDataBase);
  p.SetSQL("SELECT P.ID_FORMA, P.VALOR_PAG, P.HORA_PAG, P.BANCO, P.AGENCIA, P.CONTA, P.CHEQUE, F.DESCRICAO "
           "FROM TNOTADUPLICATA_PAG P LEFT JOIN TIPOS_PAG F ON F.ID = P.ID_FORMA "
           "WHERE P.SEQUENCIAL = :SEQUENCIAL AND P.ID_CLIENTE = :CLIENTE ORDER BY P.ID");
  p.Params() = chave;
  p.SetFieldType("HORA_PAG", db::TFieldType::DateTime);
  p.Open();
  for (p.First(); !p.Eof(); p.Next()) {
    // The tenders share one time, so the first one's serves as the time of issue.
    if (recibo.Pagamentos.empty()) recibo.Emissao = p.FieldByName("HORA_PAG").AsDateTime();
    TLinhaRecebimento l;
    l.Forma = static_cast<int>(p.FieldByName("ID_FORMA").AsInteger());
    // A payment form that is no longer found, or has no description, is shown as cash.
    l.Descricao = p.FieldByName("DESCRICAO").IsNull() ? "DINHEIRO" : p.FieldByName("DESCRICAO").AsString();
    l.Valor = p.FieldByName("VALOR_PAG").AsFloat();  // the tender as received, as the first copy shows it
    l.Banco = p.FieldByName("BANCO").AsString();
    l.Agencia = p.FieldByName("AGENCIA").AsString();
    l.ContaCheque = p.FieldByName("CONTA").AsString();
    l.Cheque = p.FieldByName("CHEQUE").AsString();
    l.Item = static_cast<int>(recibo.Pagamentos.size()) + 1;
    recibo.Pagamentos.push_back(l);
  }
  // The title lines decide whether the receipt exists; tenders alone are not enough.
  if (recibo.Titulos.empty()) throw std::runtime_error("Recibo " + std::to_string(numero) + " não encontrado.");
  return recibo;
}

}  // namespace cashier
