/*
 * Reconciles what the selected cashiers sold with what they handed in, and loads the detail lists
 * behind those figures. CalcularResultado clears the totals and the two in-memory lists, then
 * fills them from fuellings, coupon items, expenses, station accounts and tenders; Totais turns
 * the stored sums into the difference, its text and its colour, so it must come afterwards.
 * Statements go through Abrir, which binds the cashier selection and, where present, the
 * attendant. Scalar sums and line loads share the single query temp_, so one must be finished and
 * closed before the next starts.
 */
#include "cashier/ConferenciaCaixa.h"

#include "cashier/MascaraValor.h"
#include "platform/db/Connection.h"
#include "platform/db/CustomConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// The value of a fuelling: what was paid less the discount plus the surcharge.
const std::string kValorAbastecimento =
    "((COALESCE(H.TOTAL_PAGAR, 0) - COALESCE(H.DESCONTO, 0)) + COALESCE(H.ACRESCIMO, 0))";
// The cards of the selected attendant.
const std::string kCartoesVendedor = "(SELECT K.IDENTFID FROM CARTAO_ID K WHERE K.ID_VENDEDOR = :VENDEDOR)";
// The percent sign stands for the table alias and is filled in by NaoCancelado. A NULL flag counts
// as not cancelled.
const std::string kNaoCancelado = "COALESCE(%.CANCELADO, 'N') <> 'S'";
const std::string kVales =
    "(UPPER(F.DESCRICAO) LIKE 'VALE%' OR UPPER(F.DESCRICAO) LIKE '%CORRENT%' "
    "OR UPPER(F.DESCRICAO) LIKE '%COBRAR%' OR UPPER(F.DESCRICAO) LIKE '%PRAZO%')";
const std::string kCheques = "UPPER(F.DESCRICAO) LIKE 'CHEQUE%'";
// The same renaming as NomeBandeira, done in SQL so that grouping and DISTINCT already see the
// final name.
const std::string kBandeira = "REPLACE(B.HOST, 'ELO_DEB', 'ELO DEBITO')";

std::string NaoCancelado(const std::string& alias) { return rtl::ReplaceAll(kNaoCancelado, "%", alias); }

// An attendant of 0 means no filter. The clause is then left out whole, and :VENDEDOR with it,
// which is why Abrir looks for the parameter before setting it.
std::string Se(int vendedor, const std::string& clausula) { return vendedor > 0 ? clausula : std::string(); }

// The coupons of the attendant: those with a fuel item made with one of the
// attendant's cards and those with a shop item the attendant sold. The
// tender lists take both items uncancelled and the shop item without a card.
std::string CupomDoVendedor(bool estrito) {
  // The test uses EXISTS rather than a join to the items: a coupon with three items of the
  // attendant would otherwise repeat each of its tenders three times in the sums. The clause
  // refers to the coupon as C, so the outer statement must use that alias.
  const std::string vivo = estrito ? " AND " + NaoCancelado("I") : std::string();
  return " AND (EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL"
         " AND I.SEQ_ABAST IS NOT NULL AND I.IDF_VENDEDOR IN " + kCartoesVendedor + vivo + ")"
         " OR EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL"
         " AND I.SEQ_ABAST IS NULL AND I.ID_VENDEDOR = :VENDEDOR" + vivo +
         (estrito ? " AND COALESCE(I.IDF_VENDEDOR, '') = ''" : "") + "))";
}

// The name of a fuelling's attendant: the card's seller, or the card itself.
const std::string kNomeAbastecimento =
    "COALESCE((SELECT MIN(V.NOME) FROM CARTAO_ID K INNER JOIN VENDEDOR V ON V.ID = K.ID_VENDEDOR "
    "WHERE K.IDENTFID = H.CARTAO), H.CARTAO)";

}  // namespace

// Station accounts correct the counted cash: a recorded shortage is added and a recorded surplus
// taken off, because both are already explained. With sales of 1000, cash of 950 and a recorded
// shortage of 30, the physical total is 980 and the text reports FALTA of 20.
TTotaisConferencia CalcularTotais(double vendas, double caixaFisico, double contasFalta, double contasSobra,
                                  int pedidosBalcao) {
  TTotaisConferencia t;
  t.Vendas = vendas;
  t.Fisico = caixaFisico + contasFalta - contasSobra;
  // Rounding to cents comes before the comparisons with zero; otherwise a tiny floating-point
  // remainder would show as a shortage or surplus instead of a balanced cashier.
  t.Diferenca = rtl::RoundABNT(vendas - t.Fisico, 2);
  t.TextoVendas = "Total das Vendas R$ " + rtl::FormatFloat(kMascara, t.Vendas);
  t.TextoFisico = "Total do Caixa Físico R$ " + rtl::FormatFloat(kMascara, t.Fisico);
  if (t.Diferenca > 0) {
    t.TextoDiferenca = "FALTA R$ " + rtl::FormatFloat(kMascara, t.Diferenca);
    t.Cor = kCorFalta;
  } else if (t.Diferenca < 0) {
    // The sign is turned because the word SOBRA already tells the direction.
    t.TextoDiferenca = "SOBRA R$ " + rtl::FormatFloat(kMascara, -t.Diferenca);
    t.Cor = kCorSobra;
  } else {
    t.TextoDiferenca = "CAIXA OK!";
    t.Cor = kCorCaixaOk;
  }
  if (pedidosBalcao > 0) {
    const std::string pedidos = std::to_string(pedidosBalcao) +
                                " PEDIDO(S) PAGO(S) NO BALCÃO: CONFERIR NO \"RELATÓRIO DO CAIXA\" DOS PEDIDOS";
    // Paid desk orders must not hide behind an "OK": on a zero difference the notice replaces both
    // text and colour. With a shortage or surplus it is appended, and the colour of the difference
    // stays.
    if (t.Diferenca == 0) {
      t.TextoDiferenca = pedidos;
      t.Cor = kCorPedidos;
    } else {
      t.TextoDiferenca += " - " + pedidos;
    }
  }
  return t;
}

std::string NomeBandeira(const std::string& host) { return rtl::ReplaceAll(host, "ELO_DEB", "ELO DEBITO"); }

TConferenciaCaixa::TConferenciaCaixa(db::TCustomConnection& conexao)
    : sqlCombustivel(conexao, "sqlCombustivel"),
      sqlProdutos(conexao, "sqlProdutos"),
      sqlCartoes(conexao, "sqlCartoes"),
      sqlCarteiras(conexao, "sqlCarteiras"),
      sqlVales(conexao, "sqlVales"),
      sqlSangrias(conexao, "sqlSangrias"),
      sqlFaltaSobra(conexao, "sqlFaltaSobra"),
      sqlVendasFormas(conexao, "sqlVendasFormas"),
      sqlFrentista(conexao, "sqlFrentista"),
      sqlEncerrantes(conexao, "sqlEncerrantes"),
      conexao_(conexao),
      temp_(conexao, "sqlTempConferencia") {
  // The three in-memory sets get their columns before CreateDataSet builds them. The two line
  // lists are indexed on ORDEM, so they show in the order the calculation appends them and not by
  // description.
  cdsFrentistas.FieldDefs().Add("CARTAO", db::TFieldType::String, 200);
  cdsFrentistas.FieldDefs().Add("ID", db::TFieldType::Integer);
  cdsFrentistas.FieldDefs().Add("NOME", db::TFieldType::String, 80);
  cdsFrentistas.CreateDataSet();
  cdsENTRADAS.FieldDefs().Add("ORDEM", db::TFieldType::Integer);
  cdsENTRADAS.FieldDefs().Add("DESCRICAO", db::TFieldType::String, 200);
  cdsENTRADAS.FieldDefs().Add("qtd", db::TFieldType::Float);
  cdsENTRADAS.FieldDefs().Add("VALOR", db::TFieldType::Float);
  cdsENTRADAS.CreateDataSet();
  cdsENTRADAS.SetIndexFieldNames("ORDEM");
  cdsFinanceiro.FieldDefs().Add("ORDEM", db::TFieldType::Integer);
  cdsFinanceiro.FieldDefs().Add("DESCRICAO", db::TFieldType::String, 200);
  cdsFinanceiro.FieldDefs().Add("VALOR", db::TFieldType::Float);
  cdsFinanceiro.CreateDataSet();
  cdsFinanceiro.SetIndexFieldNames("ORDEM");
  // Formats and visibility belong to the fields, so they are set once the sets exist. ORDEM serves
  // the sorting and is hidden from the user.
  for (db::TDataSet* ds : {static_cast<db::TDataSet*>(&cdsENTRADAS), static_cast<db::TDataSet*>(&cdsFinanceiro)}) {
    ds->FieldByName("VALOR").DisplayFormat = kMascara;
    ds->FieldByName("ORDEM").Visible = false;
  }
  cdsENTRADAS.FieldByName("qtd").DisplayFormat = "###,###,##0.000";
}

// The order matters: the new text has to be in place before its parameters can be bound. The
// cashier values match the conditions that caixas_.Condicao wrote into the statement. The query is
// left open, so the caller reads it and, for temp_, closes it.
void TConferenciaCaixa::Abrir(db::TQuery& consulta, const std::string& sql, int vendedor) {
  consulta.Close();
  consulta.SetSQL(sql);
  caixas_.Vincular(consulta.Params());
  if (db::TParam* p = consulta.Params().FindParam("VENDEDOR")) p->SetAsInteger(vendedor);
  consulta.Open();
}

// Takes the first column of the first row, or 0 when there is no row. It reuses temp_, so calling
// it while looping over temp_ would destroy the loop's result set.
double TConferenciaCaixa::Somar(const std::string& sql, int vendedor) {
  Abrir(temp_, sql, vendedor);
  const double total = temp_.IsEmpty() ? 0.0 : temp_.Fields(0).AsFloat();
  temp_.Close();
  return total;
}

void TConferenciaCaixa::AdicionarEntrada(const std::string& descricao, double qtd, double valor) {
  // Counted before Append, so the numbers run 1, 2, 3 from the last time the set was emptied.
  const int ordem = cdsENTRADAS.RecordCount() + 1;
  cdsENTRADAS.Append();
  cdsENTRADAS.FieldByName("ORDEM").SetAsInteger(ordem);
  cdsENTRADAS.FieldByName("DESCRICAO").SetAsString(descricao);
  cdsENTRADAS.FieldByName("qtd").SetAsFloat(qtd);
  cdsENTRADAS.FieldByName("VALOR").SetAsFloat(valor);
  cdsENTRADAS.Post();
}

// Runs a statement of (DESCRICAO, VALOR) lines, appends one physical-cash
// line per row and gives their total.
double TConferenciaCaixa::AdicionarFinanceiro(const std::string& sql, int vendedor) {
  Abrir(temp_, sql, vendedor);
  double total = 0;
  for (temp_.First(); !temp_.Eof(); temp_.Next()) {
    // Columns are read by position, description first and value second, since the statements name
    // them differently or leave the sum unnamed.
    const double valor = temp_.Fields(1).AsFloat();
    // The numbering goes on across calls, so the order in which CalcularCaixaFisico loads its
    // groups is the order of the lines on screen.
    const int ordem = cdsFinanceiro.RecordCount() + 1;
    cdsFinanceiro.Append();
    cdsFinanceiro.FieldByName("ORDEM").SetAsInteger(ordem);
    cdsFinanceiro.FieldByName("DESCRICAO").SetAsString(temp_.Fields(0).AsString());
    cdsFinanceiro.FieldByName("VALOR").SetAsFloat(valor);
    cdsFinanceiro.Post();
    total += valor;
  }
  temp_.Close();
  return total;
}

void TConferenciaCaixa::CarregarFrentistas() {
  // Lists attendants who have a card used in a fuelling of these cashiers or an expense recorded
  // in them. One with several cards appears once, with the lowest card code. The statement has no
  // :VENDEDOR, hence the 0.
  Abrir(temp_,
        "SELECT (SELECT MIN(K.IDENTFID) FROM CARTAO_ID K WHERE K.ID_VENDEDOR = V.ID) AS CARTAO, V.ID, V.NOME "
        "FROM VENDEDOR V WHERE V.ID IN (SELECT K.ID_VENDEDOR FROM CARTAO_ID K "
        "INNER JOIN BICOSABASTHIST H ON H.CARTAO = K.IDENTFID WHERE " + caixas_.Condicao("H.ID_CAIXA") + ") "
        "OR V.ID IN (SELECT D.ID_VENDEDOR FROM CF_DESPESAS D WHERE " + caixas_.Condicao("D.ID_CAIXA") + ") "
        "ORDER BY V.NOME, V.ID",
        0);
  cdsFrentistas.DisableControls();
  // Emptied after the query has opened, so a failing statement leaves the previous list in place.
  cdsFrentistas.EmptyDataSet();
  for (temp_.First(); !temp_.Eof(); temp_.Next()) {
    cdsFrentistas.Append();
    cdsFrentistas.FieldByName("CARTAO").SetAsString(temp_.FieldByName("CARTAO").AsString());
    cdsFrentistas.FieldByName("ID").SetAsInteger(temp_.FieldByName("ID").AsInteger());
    cdsFrentistas.FieldByName("NOME").SetAsString(temp_.FieldByName("NOME").AsString());
    cdsFrentistas.Post();
  }
  cdsFrentistas.EnableControls();
  temp_.Close();
}

void TConferenciaCaixa::CalcularVendas(int vendedor) {
  // Shared by the two calibration sums below, which add CUPOM = 'F'. The sale query uses the
  // opposite test, with COALESCE so that a fuelling with a NULL CUPOM still counts as a sale.
  const std::string abastecimentos = " FROM BICOSABASTHIST H WHERE " + caixas_.Condicao("H.ID_CAIXA") +
                                     Se(vendedor, " AND H.CARTAO IN " + kCartoesVendedor);
  Abrir(temp_,
        "SELECT P.DESCRICAO, SUM(H.TOTAL_LITROS) AS QTD, SUM(" + kValorAbastecimento + ") AS VALOR "
        "FROM BICOSABASTHIST H INNER JOIN BICOS B ON B.NRBICO = H.NRBICO "
        "INNER JOIN PRODUTOS P ON P.ID = B.CODIGO WHERE " + caixas_.Condicao("H.ID_CAIXA") +
        " AND COALESCE(H.CUPOM, '') <> 'F'" + Se(vendedor, " AND H.CARTAO IN " + kCartoesVendedor) +
        " GROUP BY P.DESCRICAO ORDER BY P.DESCRICAO",
        vendedor);
  for (temp_.First(); !temp_.Eof(); temp_.Next()) {
    const double valor = temp_.FieldByName("VALOR").AsFloat();
    AdicionarEntrada(temp_.FieldByName("DESCRICAO").AsString(), temp_.FieldByName("QTD").AsFloat(), valor);
    // Adds to the running total, which relies on CalcularResultado having set it to zero first.
    TotalCombustivel += valor;
  }
  // Closed before the Somar calls, which load temp_ with statements of their own.
  temp_.Close();

  FAfericaoVL = Somar("SELECT SUM(" + kValorAbastecimento + ")" + abastecimentos + " AND H.CUPOM = 'F'", vendedor);
  FAfericaoLT = Somar("SELECT SUM(H.TOTAL_LITROS)" + abastecimentos + " AND H.CUPOM = 'F'", vendedor);

  // Covers items of every product type, for the cancellation, discount and surcharge figures.
  const std::string itens = " FROM CF_CUPOM_ITEM I WHERE " + caixas_.Condicao("I.ID_CAIXA") +
                            Se(vendedor, " AND I.ID_VENDEDOR = :VENDEDOR");
  // Leaves out products of TIPO '2'. The LEFT JOIN with COALESCE keeps an item whose product
  // record is missing or has no type, so its value is not lost from the shop sales.
  const std::string loja = " FROM CF_CUPOM_ITEM I LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO WHERE " +
                           caixas_.Condicao("I.ID_CAIXA") + " AND " + NaoCancelado("I") +
                           " AND COALESCE(P.TIPO, '') <> '2'" + Se(vendedor, " AND I.ID_VENDEDOR = :VENDEDOR");
  const double qtdLoja = Somar("SELECT SUM(I.QTD)" + loja, vendedor);
  TotalProdutos = Somar("SELECT SUM(I.VALOR_LIQ)" + loja, vendedor);
  // One line stands for the whole shop and is added even when nothing was sold.
  AdicionarEntrada("VENDAS DE PRODUTOS", qtdLoja, TotalProdutos);

  // These three figures are for information and do not enter Totais: cancelled items are already
  // absent from the shop total, which sums the net value VALOR_LIQ.
  FCancelamentos = Somar("SELECT SUM(I.VALOR_LIQ)" + itens + " AND COALESCE(I.CANCELADO, 'N') = 'S'", vendedor);
  FDescontos = Somar("SELECT SUM(COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0))" + itens + " AND " +
                         NaoCancelado("I"),
                     vendedor);
  FAcrescimos = Somar("SELECT SUM(COALESCE(I.ACRESCIMO, 0) + COALESCE(I.ACRESCIMO_RAT, 0))" + itens + " AND " +
                          NaoCancelado("I"),
                      vendedor);
}

void TConferenciaCaixa::CalcularCaixaFisico(int vendedor) {
  const db::Dialect& dialeto = conexao_.StatementConnection().SQLDialect();
  FTotalCaixaFisico += AdicionarFinanceiro(
      "SELECT D.HISTORICO, SUM(D.VALOR) FROM CF_DESPESAS D WHERE " + caixas_.Condicao("D.ID_CAIXA") +
          Se(vendedor, " AND D.ID_VENDEDOR = :VENDEDOR") + " GROUP BY D.HISTORICO ORDER BY D.HISTORICO",
      vendedor);

  const auto contas = [&](const char* tipo) {
    return "SELECT P.GRUPO, SUM(P.VALOR) FROM CONTAS_POSTO P WHERE " + caixas_.Condicao("P.ID_TURNO") +
           " AND P.TIPO = '" + tipo + "'" + Se(vendedor, " AND P.ID_VENDEDOR = :VENDEDOR") +
           " GROUP BY P.GRUPO ORDER BY P.GRUPO";
  };
  // Type 'C' feeds the surplus and 'D' the shortage. Their lines are listed with the others, but
  // the sums stay out of FTotalCaixaFisico because CalcularTotais applies them with their signs;
  // adding them here would count them twice.
  ContasPostoSobra = AdicionarFinanceiro(contas("C"), vendedor);
  ContasPostoFalta = AdicionarFinanceiro(contas("D"), vendedor);

  // Each tender row once, by its key: two equal tenders of one coupon are two tenders.
  const auto formas = [&](const std::string& classe) {
    return "SELECT F.DESCRICAO, SUM(F.VALOR) FROM CF_CUPOM_FPG F INNER JOIN CF_CUPOM C "
           "ON C.COO = F.COO AND C.SERIAL = F.SERIAL WHERE " + caixas_.Condicao("C.ID_CAIXA") + " AND " +
           NaoCancelado("C") + " AND " + NaoCancelado("F") + " AND " + classe +
           Se(vendedor, CupomDoVendedor(true)) + " GROUP BY F.DESCRICAO ORDER BY F.DESCRICAO";
  };
  // From the coupon tenders just the classes of kVales and kCheques are taken. Cards and wallets
  // come from their own tables below.
  FTotalCaixaFisico += AdicionarFinanceiro(formas(kVales), vendedor);
  FTotalCaixaFisico += AdicionarFinanceiro(formas(kCheques), vendedor);

  // DISTINCT over the identifying columns drops exact repeats while keeping separate payments. Two
  // payments of 50 on one coupon with different NSU give 100; the same row stored twice gives 50.
  // A payment counts when its date equals the coupon's movement date, since COO and SERIAL alone
  // do not tie it to the day.
  FTotalCaixaFisico += AdicionarFinanceiro(
      "SELECT T.HOST, SUM(T.VALOR) FROM (SELECT DISTINCT " + kBandeira + " AS HOST, B.VALOR, B.COO, B.SERIAL, "
      "B.NSU, B.REDE, B.DTHORA_TEF FROM CF_BANDEIRAS_FPG B INNER JOIN CF_CUPOM C "
      "ON C.COO = B.COO AND C.SERIAL = B.SERIAL WHERE " + caixas_.Condicao("C.ID_CAIXA") + " AND " +
          dialeto.DateOf("B.DTHORA_TEF") + " = " + dialeto.DateOf("C.DATA_MOVIMENTO") +
          Se(vendedor, CupomDoVendedor(false)) + ") T GROUP BY T.HOST ORDER BY T.HOST",
      vendedor);

  // Works like the cards, with ID_VENDA, TIPO_PG and DTHORA telling payments apart, and leaves out
  // wallet payments marked as cancelled.
  FTotalCaixaFisico += AdicionarFinanceiro(
      "SELECT T.NOME_CARTEIRA, SUM(T.VALOR) FROM (SELECT DISTINCT W.NOME_CARTEIRA, W.VALOR, W.COO, W.SERIAL, "
      "W.ID_VENDA, W.TIPO_PG, W.DTHORA FROM CF_CARTEIRAS_FPG W INNER JOIN CF_CUPOM C "
      "ON C.COO = W.COO AND C.SERIAL = W.SERIAL WHERE " + caixas_.Condicao("C.ID_CAIXA") + " AND " +
          NaoCancelado("W") + " AND " + dialeto.DateOf("W.DTHORA") + " = " + dialeto.DateOf("C.DATA_MOVIMENTO") +
          Se(vendedor, CupomDoVendedor(false)) + ") T GROUP BY T.NOME_CARTEIRA ORDER BY T.NOME_CARTEIRA",
      vendedor);
}

// Calibrations are no sale of anyone: the attendants' totals leave them out.
void TConferenciaCaixa::CalcularFrentistas(int vendedor) {
  // Fuellings and shop items are stacked and then summed by name. UNION ALL is needed: a plain
  // UNION would merge two equal fuellings of one attendant, say 20 litres for 100 each, into one.
  // QTD therefore mixes litres and item quantities, attendants with the same name share a line,
  // and items without a seller fall under a NULL name. The query stays open for display.
  Abrir(sqlFrentista,
        "SELECT T.NOME, SUM(T.QTD) AS QTD, SUM(T.VALOR) AS VALOR FROM ("
        "SELECT " + kNomeAbastecimento + " AS NOME, H.TOTAL_LITROS AS QTD, " + kValorAbastecimento + " AS VALOR "
        "FROM BICOSABASTHIST H WHERE " + caixas_.Condicao("H.ID_CAIXA") + " AND COALESCE(H.CUPOM, '') <> 'F'" +
            Se(vendedor, " AND H.CARTAO IN " + kCartoesVendedor) +
            " UNION ALL SELECT V.NOME, I.QTD, I.VALOR_LIQ FROM CF_CUPOM_ITEM I "
            "LEFT JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO WHERE " +
            caixas_.Condicao("I.ID_CAIXA") + " AND " + NaoCancelado("I") + " AND COALESCE(P.TIPO, '') <> '2'" +
            Se(vendedor, " AND I.ID_VENDEDOR = :VENDEDOR") + ") T GROUP BY T.NOME ORDER BY T.NOME, QTD",
        vendedor);
  sqlFrentista.FieldByName("QTD").DisplayFormat = "###,###,##0.000";
  sqlFrentista.FieldByName("VALOR").DisplayFormat = kMascara;
}

void TConferenciaCaixa::CalcularResultado(int vendedor) {
  // Bound controls are held still while the lists are emptied and refilled line by line.
  cdsENTRADAS.DisableControls();
  cdsFinanceiro.DisableControls();
  cdsENTRADAS.EmptyDataSet();
  cdsFinanceiro.EmptyDataSet();
  // Several of these are built up with +=, so without the reset a second calculation would add to
  // the first.
  TotalCombustivel = TotalProdutos = FTotalCaixaFisico = 0;
  FCancelamentos = FDescontos = FAcrescimos = FAfericaoVL = FAfericaoLT = 0;
  ContasPostoSobra = ContasPostoFalta = 0;
  FPedidosBalcao = 0;
  try {
    CalcularVendas(vendedor);
    CalcularCaixaFisico(vendedor);
    CalcularFrentistas(vendedor);
    // Counts orders paid at the desk with no coupon (COO is NULL) and not cancelled. The condition
    // has no attendant part, so the count covers the whole cashier even when one attendant is
    // selected.
    FPedidosBalcao = static_cast<int>(
        Somar("SELECT COUNT(*) FROM QX_PEDIDO WHERE " + caixas_.Condicao("ID_CAIXA") +
                  " AND DATA_PAG IS NOT NULL AND COO IS NULL AND COALESCE(CANCELADO, 'N') <> 'S'",
              vendedor));
  } catch (...) {
    // The controls are switched on again before the exception goes on, or the screen would stay
    // frozen. Totals and lines computed up to that point remain as they are.
    cdsENTRADAS.EnableControls();
    cdsFinanceiro.EnableControls();
    throw;
  }
  cdsENTRADAS.EnableControls();
  cdsFinanceiro.EnableControls();
}

// Computes from the stored sums without touching the database, so it reflects the last
// CalcularResultado and the attendant chosen for it.
TTotaisConferencia TConferenciaCaixa::Totais() const {
  return CalcularTotais(TotalCombustivel + TotalProdutos, FTotalCaixaFisico, ContasPostoFalta, ContasPostoSobra,
                        FPedidosBalcao);
}

// ---------------------------------------------------------------- detail lists

void TConferenciaCaixa::CarregarCombustivel(int vendedor) {
  // Calibrations are listed too, recognisable by CUPOM = 'F', and LEFT JOINs keep fuellings whose
  // nozzle or product is not registered. The list can therefore add up to more than the fuel sales
  // of CalcularVendas.
  Abrir(sqlCombustivel,
        "SELECT " + kNomeAbastecimento + " AS FRENTISTA, P.DESCRICAO AS COMBUSTIVEL, H.NRBICO, H.CUPOM, "
        "H.ENCERRANTE_ANTERIOR, H.ENCERRANTE, H.DATA, H.HORA, H.PRECO_UNITARIO, H.TOTAL_LITROS, " +
            kValorAbastecimento + " AS TOTAL, H.ID FROM BICOSABASTHIST H "
            "LEFT JOIN BICOS B ON B.NRBICO = H.NRBICO LEFT JOIN PRODUTOS P ON P.ID = B.CODIGO WHERE " +
            caixas_.Condicao("H.ID_CAIXA") + Se(vendedor, " AND H.CARTAO IN " + kCartoesVendedor) +
            " ORDER BY FRENTISTA, H.ID",
        vendedor);
  sqlCombustivel.FieldByName("TOTAL_LITROS").DisplayFormat = "###,###,##0.000";
  sqlCombustivel.FieldByName("TOTAL").DisplayFormat = kMascara;
  // The fuelling's time of day: its date has a column of its own.
  sqlCombustivel.FieldByName("HORA").DisplayFormat = "hh:nn:ss";
}

void TConferenciaCaixa::CarregarProdutos(int vendedor) {
  // Uses the same item conditions as the shop total of CalcularVendas. The description is part of
  // the grouping, so a product sold under two descriptions by one attendant gives two lines.
  Abrir(sqlProdutos,
        "SELECT V.NOME AS VENDEDOR, I.ID_PRODUTO, I.DESCRICAO, SUM(I.QTD) AS QTD, "
        "SUM(COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0)) AS DESCONTO, "
        "SUM(COALESCE(I.ACRESCIMO, 0) + COALESCE(I.ACRESCIMO_RAT, 0)) AS ACRESCIMO, SUM(I.VALOR_LIQ) AS TOTAL "
        "FROM CF_CUPOM_ITEM I LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO "
        "LEFT JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR WHERE " + caixas_.Condicao("I.ID_CAIXA") + " AND " +
            NaoCancelado("I") + " AND COALESCE(P.TIPO, '') <> '2'" + Se(vendedor, " AND I.ID_VENDEDOR = :VENDEDOR") +
            " GROUP BY V.NOME, I.ID_PRODUTO, I.DESCRICAO ORDER BY V.NOME, I.ID_PRODUTO, I.DESCRICAO",
        vendedor);
  for (const char* campo : {"DESCONTO", "ACRESCIMO", "TOTAL"})
    sqlProdutos.FieldByName(campo).DisplayFormat = kMascara;
}

void TConferenciaCaixa::CarregarCartoes(int vendedor) {
  const db::Dialect& dialeto = conexao_.StatementConnection().SQLDialect();
  // Applies the same-day rule and the wider attendant test of the card total, one row per payment
  // instead of one per brand. NSU, COO and SERIAL in the DISTINCT keep equal amounts of different
  // payments apart.
  Abrir(sqlCartoes,
        "SELECT DISTINCT B.DTHORA_TEF, " + kBandeira + " AS HOST, B.NSU, C.NUMERONFCE, B.COO, B.SERIAL, "
        "B.VALOR, B.REDE FROM CF_BANDEIRAS_FPG B INNER JOIN CF_CUPOM C ON C.COO = B.COO AND C.SERIAL = B.SERIAL "
        "WHERE " + caixas_.Condicao("C.ID_CAIXA") + " AND " + dialeto.DateOf("B.DTHORA_TEF") + " = " +
            dialeto.DateOf("C.DATA_MOVIMENTO") + Se(vendedor, CupomDoVendedor(false)) +
            " ORDER BY B.DTHORA_TEF, B.REDE",
        vendedor);
  sqlCartoes.FieldByName("VALOR").DisplayFormat = kMascara;
}

void TConferenciaCaixa::CarregarCarteiras(int vendedor) {
  const db::Dialect& dialeto = conexao_.StatementConnection().SQLDialect();
  // DTHORA and ID_VENDA in the column list keep two wallet payments of equal value from collapsing
  // under DISTINCT.
  Abrir(sqlCarteiras,
        "SELECT DISTINCT W.DTHORA, W.NOME_CARTEIRA, C.NUMERONFCE, W.COO, W.SERIAL, W.VALOR, W.ID_VENDA, "
        "W.TIPO_PG FROM CF_CARTEIRAS_FPG W INNER JOIN CF_CUPOM C ON C.COO = W.COO AND C.SERIAL = W.SERIAL "
        "WHERE " + caixas_.Condicao("C.ID_CAIXA") + " AND " + dialeto.DateOf("W.DTHORA") + " = " +
            dialeto.DateOf("C.DATA_MOVIMENTO") + Se(vendedor, CupomDoVendedor(false)) +
            " ORDER BY W.DTHORA, W.NOME_CARTEIRA",
        vendedor);
  sqlCarteiras.FieldByName("VALOR").DisplayFormat = kMascara;
}

void TConferenciaCaixa::CarregarVales(int vendedor) {
  // Picks the coupon's item with the lowest number. The coupon is credited to that item's seller
  // or, if none is found, to the owner of the card on it; MIN keeps the second lookup to one name
  // when several sellers match.
  const std::string primeiroItem =
      " WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL AND I.ITEM = (SELECT MIN(I2.ITEM) FROM CF_CUPOM_ITEM I2 "
      "WHERE I2.COO = C.COO AND I2.SERIAL = C.SERIAL)";
  Abrir(sqlVales,
        "SELECT COALESCE((SELECT V.NOME FROM CF_CUPOM_ITEM I INNER JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR" +
            primeiroItem + "), (SELECT MIN(V.NOME) FROM CF_CUPOM_ITEM I INNER JOIN CARTAO_ID K "
            "ON K.IDENTFID = I.IDF_VENDEDOR INNER JOIN VENDEDOR V ON V.ID = K.ID_VENDEDOR" + primeiroItem +
            ")) AS VENDEDOR, C.CPF_CNPJ, C.NOME, C.PLACA, C.DATAHORA, F.COO, F.SERIAL, F.ITEM, F.DESCRICAO, F.VALOR "
            "FROM CF_CUPOM_FPG F INNER JOIN CF_CUPOM C ON C.COO = F.COO AND C.SERIAL = F.SERIAL WHERE " +
            caixas_.Condicao("C.ID_CAIXA") + " AND " + NaoCancelado("C") + " AND " + NaoCancelado("F") +
            " AND " + kVales + Se(vendedor, CupomDoVendedor(true)) + " ORDER BY VENDEDOR, F.COO, F.ITEM",
        vendedor);
  sqlVales.FieldByName("VALOR").DisplayFormat = kMascara;
}

void TConferenciaCaixa::CarregarSangrias(int vendedor) {
  // Shows the single expense rows that the physical cash groups by HISTORICO, under the same
  // cashier and attendant conditions.
  Abrir(sqlSangrias,
        "SELECT D.ID, D.DATA, D.HISTORICO, D.VALOR, V.NOME AS VENDEDOR, D.TIPO FROM CF_DESPESAS D "
        "LEFT JOIN VENDEDOR V ON V.ID = D.ID_VENDEDOR WHERE " + caixas_.Condicao("D.ID_CAIXA") +
            Se(vendedor, " AND D.ID_VENDEDOR = :VENDEDOR") + " ORDER BY V.NOME, D.ID",
        vendedor);
  sqlSangrias.FieldByName("VALOR").DisplayFormat = kMascara;
}

void TConferenciaCaixa::CarregarFaltaSobra(int vendedor) {
  // Loads both kinds in one list; sorting by TIPO puts the 'C' rows, the surplus, ahead of the 'D'
  // rows, the shortage. The cashier selection is matched against ID_TURNO here, as in the totals.
  Abrir(sqlFaltaSobra,
        "SELECT P.ID, P.TIPO, P.DESCRICAO, P.VALOR, P.ID_CONTA, P.GRUPO, V.NOME AS VENDEDOR FROM CONTAS_POSTO P "
        "LEFT JOIN VENDEDOR V ON V.ID = P.ID_VENDEDOR WHERE " + caixas_.Condicao("P.ID_TURNO") +
            Se(vendedor, " AND P.ID_VENDEDOR = :VENDEDOR") + " ORDER BY P.TIPO, P.GRUPO, V.NOME, P.ID",
        vendedor);
  sqlFaltaSobra.FieldByName("VALOR").DisplayFormat = kMascara;
}

void TConferenciaCaixa::CarregarVendasFormas() {
  // Every item of a coupon is paired with every tender: 2 items and 3 tenders give 6 rows. Summing
  // VALOR or VALOR_LIQ straight over the rows would therefore count amounts repeatedly; use
  // ITEM_PRODUTO and ITEM to tell repeats apart. A coupon without tenders keeps its items, with
  // the tender columns NULL. The seller comes from ID_VENDEDOR when it is set, otherwise from the
  // card.
  Abrir(sqlVendasFormas,
        "SELECT DISTINCT C.COO, C.SERIAL, C.DATAHORA, I.ITEM AS ITEM_PRODUTO, I.SEQ_ABAST, I.BICO, I.DESCRICAO AS PRODUTO, "
        "I.VALOR_LIQ, CASE WHEN COALESCE(I.ID_VENDEDOR, 0) > 0 THEN V.NOME ELSE (SELECT MIN(V2.NOME) "
        "FROM CARTAO_ID K INNER JOIN VENDEDOR V2 ON V2.ID = K.ID_VENDEDOR WHERE K.IDENTFID = I.IDF_VENDEDOR) "
        "END AS VENDEDOR, F.ITEM, F.DESCRICAO, F.VALOR, C.NOME FROM CF_CUPOM C "
        "INNER JOIN CF_CUPOM_ITEM I ON I.COO = C.COO AND I.SERIAL = C.SERIAL "
        "LEFT JOIN CF_CUPOM_FPG F ON F.COO = C.COO AND F.SERIAL = C.SERIAL "
        "LEFT JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR WHERE " + caixas_.Condicao("C.ID_CAIXA") + " AND " +
            NaoCancelado("C") + " AND " + NaoCancelado("I") + " ORDER BY C.COO, C.SERIAL, I.ITEM, F.ITEM",
        0);
  sqlVendasFormas.FieldByName("VALOR_LIQ").DisplayFormat = kMascara;
  sqlVendasFormas.FieldByName("VALOR").DisplayFormat = kMascara;
}

void TConferenciaCaixa::CarregarEncerrantes() {
  // Gives one row per stored nozzle reading, so with several cashiers selected a nozzle appears
  // once for each, in cashier order. LEFT JOINs keep readings of unregistered nozzles, with no
  // fuel name.
  Abrir(sqlEncerrantes,
        "SELECT L.NRBICO, P.DESCRICAO AS COMBUSTIVEL, L.EI, L.EF, L.AFERICAO, L.VENDAS, L.VENDASVALOR "
        "FROM CAIXA_BICOS L LEFT JOIN BICOS B ON B.NRBICO = L.NRBICO LEFT JOIN PRODUTOS P ON P.ID = B.CODIGO "
        "WHERE " + caixas_.Condicao("L.ID_CAIXA") + " ORDER BY L.NRBICO, L.ID_CAIXA",
        0);
}

}  // namespace cashier
