/*
 * Turns a closed order into a stored note: head, payments, items and totals. Gerar first runs
 * Recusa, checks the company's series and works out each item's PIS and COFINS, so that these
 * refusals come before the first insert. It then opens one transaction, writes the head and the
 * tenders, and goes through the items a second time to calculate ICMS and ST and add up the
 * totals, which are put on the head last. The helpers above it calculate amounts and map codes
 * without writing to the database. Amounts are rounded item by item, and the head's totals are
 * sums of those rounded amounts.
 */
#include "invoicing/NFeDoPedido.h"

#include <algorithm>
#include <optional>

#include "core/Exec.h"
#include "core/dm.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/RegrasNota.h"
#include "invoicing/dmNFE.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/TabelasImpostos.h"
#include "platform/db/Insert.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "registrations/dmCadastros.h"

namespace invoicing {

namespace {

using rtl::Currency;

// p is a percentage, not a fraction: 18 on 33.33 gives 5.9994, rounded to 6.00.
Currency Percentual(double p, Currency base) { return Cur2(p / 100 * base.ToDouble()); }

// Closing first lets one query object serve several statements in turn, as Recusa does. The
// parameters belong to the SQL text, so they are set after it.
void Abrir(db::TQuery& q, const std::string& sql, const db::TParamValues& params) {
  q.Close();
  q.SetSQL(sql);
  for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
  q.Open();
}

// Running sums over the note's items, written to the head once the last item is stored.
struct TTotais {
  Currency vProd, vDesc, vOutro, vBC, vICMS, vBCST, vST, vPIS, vCOFINS;
  std::optional<Currency> vICMSMonoRet;  // none on a note without single-phase fuel
};

// "Item 2 (OLEO LUBRIFICANTE 1L)", as the messages name a line of the order.
std::string NomeDoItem(const TLinha& i) {
  return "Item " + std::to_string(i.I("ITEM")) + " (" + i.Aparado("DESCRICAO") + ")";
}

// The item's PIS or COFINS by its product's code: CST 01 and 02 on the
// line's value at the product's rate, 03 per unit sold, the others without
// value. A code missing or unknown stops the note: the authority would be
// told a tax that the product does not have.
TContribuicaoItem ContribuicaoDoItem(const TLinha& i, const char* tributo, const std::string& cst, double aliquota,
                                     double aliquotaProduto) {
  TContribuicaoItem c;
  c.CST = CodigoDoisDigitos(cst);
  bool valido = false;
  // The PIS conversion checks the COFINS code too, so both taxes accept the same set of codes.
  nfe::StrToCstPis(valido, c.CST);
  if (c.CST.empty() || !valido)
    throw nfe::EFiscDFeException(
        NomeDoItem(i) + ": " +
        (c.CST.empty() ? "o produto não tem CST de " + std::string(tributo)
                       : "CST de " + std::string(tributo) + " inválido no produto (\"" + c.CST + "\")") +
        ". Informe o CST de PIS/COFINS no cadastro do produto antes de gerar a NF-e.");
  if (c.CST == "01" || c.CST == "02") {
    // The base is the line's total, not quantity times price: 200.00 at 1.65% gives 3.30.
    c.Base = i.C("TOTAL");
    c.Aliquota = aliquota;
    c.Valor = Percentual(aliquota, c.Base);
  } else if (c.CST == "03") {
    // Here the rate is money per unit: 10 units at 0.50 give 5.00. Base and Aliquota stay zero,
    // which keeps their columns out of the item.
    c.Quantidade = i.D("QTD");
    c.AliquotaProduto = aliquotaProduto;
    c.Valor = Cur2(c.Quantidade * aliquotaProduto);
  }
  return c;
}

// The item's columns of one contribution (PIS or COFINS), by their names.
void ColunasContribuicao(db::TParamValues& c, const TContribuicaoItem& t, const char* cst, const char* base,
                         const char* aliquota, const char* valor, const char* quantidade, const char* aliquotaProduto) {
  // The code is stored even when there is no tax. The other columns enter the INSERT only when
  // above zero, so an item with CST 06 names the CST column alone.
  c.emplace_back(cst, t.CST);
  if (t.Base > Currency()) c.emplace_back(base, t.Base);
  if (t.Aliquota > 0) c.emplace_back(aliquota, t.Aliquota);
  if (t.Valor > Currency()) c.emplace_back(valor, t.Valor);
  if (t.Quantidade > 0) c.emplace_back(quantidade, t.Quantidade);
  if (t.AliquotaProduto > 0) c.emplace_back(aliquotaProduto, t.AliquotaProduto);
}

// The NF-e code of one tender of the desk: a card is a debit card when its
// brand says so; a VALE is the store's own credit, to be paid later.
TFormaPagamentoNota FormaDoTender(const std::string& descricao, const std::string& bandeira) {
  // Trimmed and upper-cased, so the spelling "Dinheiro " still matches.
  const std::string d = rtl::UpperCase(rtl::Trim(descricao));
  if (d == "DINHEIRO") return {"01", 0, {}, {}};
  if (d == "CHEQUE") return {"02", 0, {}, {}};
  if (d == "CARTAO") {
    // Accents go before the search, so a brand with "Débito" in its name is found as DEBITO. An
    // empty brand, as when the order has no slip left, counts as credit.
    const bool debito =
        rtl::UpperCase(core::TExec::RetiraAcento(bandeira)).find("DEBITO") != std::string::npos;
    return {debito ? "04" : "03", 0, {}, {}};
  }
  if (d == "VALE") return {"05", 1, {}, {}};
  if (d == "NOTA CREDITO") return {"05", 0, {}, {}};
  // Only this case fills xPag, with the tender's own text cut to 60.
  return {"99", 0, rtl::Utf8Left(rtl::Trim(descricao), 60), {}};
}

}  // namespace

std::vector<TFormaPagamentoNota> FormasDoPedido(db::TConnection& conexao, const TPedidoNFe& pedido) {
  const db::TParamValues chave = {{"ID", pedido.ID}, {"TIPO", pedido.TIPO_PEDIDO}};
  // The card slips of the order, in the order its card tenders were taken.
  db::TQuery cartoes(conexao, "sqlCartoesPedido");
  // Slips and tenders share no key here; they are matched by position, so both ORDER BY clauses
  // matter. Tenders CARTAO, DINHEIRO, CARTAO with a credit slip and then a debit slip give 03, 01,
  // 04.
  Abrir(cartoes, "SELECT NOME_BANDEIRA FROM CF_BANDEIRAS_FPG WHERE COO = :ID AND SERIAL = :TIPO ORDER BY ID", chave);
  db::TQuery formas(conexao, "sqlFormasPedido");
  Abrir(formas, "SELECT DESCRICAO, VALOR FROM QX_PEDIDO_FPG WHERE ID = :ID AND TIPO_PEDIDO = :TIPO ORDER BY ITEM",
        chave);
  std::vector<TFormaPagamentoNota> lista;
  cartoes.First();
  for (formas.First(); !formas.Eof(); formas.Next()) {
    const TLinha f(formas);
    std::string bandeira;
    // Only a card tender moves the slip cursor on. This test must accept the same texts as the
    // CARTAO case of FormaDoTender, or later cards would take the wrong slip.
    if (rtl::UpperCase(f.Aparado("DESCRICAO")) == "CARTAO" && !cartoes.Eof()) {
      bandeira = TLinha(cartoes).T("NOME_BANDEIRA");
      cartoes.Next();
    }
    TFormaPagamentoNota forma = FormaDoTender(f.T("DESCRICAO"), bandeira);
    // FormaDoTender leaves the amount at zero; it is filled in here from the tender's row.
    forma.vPag = f.C("VALOR");
    lista.push_back(std::move(forma));
  }
  return lista;
}

// The own ICMS of CST 00, 10, 20 and 70 (20 and 70 on the reduced base), and
// the ST of 10, 20, 30 and 70 less the own ICMS.
void CalcularImpostoItemPedido(TImpostoItemPedido& i) {
  const bool reduzida = i.CST == 20 || i.CST == 70;
  // A zero rate means no own ICMS even under these codes. vBC and vICMS then keep their initial
  // zero, which the ST below and the note's totals rely on.
  i.TemICMS = i.ICMS_ALIQ > 0 && (i.CST == 0 || i.CST == 10 || i.CST == 20 || i.CST == 70);
  if (i.TemICMS) {
    i.pRedBC = reduzida ? i.ICMS_ALIQRED : 0;
    // pRedBC is the part taken off the base, not the part kept. With a TOTAL of 100.00, a
    // reduction of 30 and a rate of 18, the base is 70.00 and the ICMS 12.60.
    i.vBC = Cur2(i.TOTAL.ToDouble() * (1 - i.pRedBC / 100));
    i.vICMS = Percentual(i.ICMS_ALIQ, i.vBC);
  }
  i.TemST = (i.CST == 10 || i.CST == 20 || i.CST == 30 || i.CST == 70) && i.ICMSST_MVA > 0;
  if (i.TemST) {
    // The margin is added to the line's total first and the ST reduction is then taken from the
    // enlarged base. The own ICMS reduction plays no part in it.
    double base = i.TOTAL.ToDouble() * (1 + i.ICMSST_MVA / 100);
    if (i.ICMSST_ALIQRED > 0) base -= base * i.ICMSST_ALIQRED / 100;
    i.vBCST = Cur2(base);
    // The own ICMS must already be calculated. For CST 10 with a TOTAL of 100.00, a margin of 40
    // and both rates at 18, the base is 140.00 and the ST 25.20 - 18.00 = 7.20. CST 30 has no own
    // ICMS here, so the full 25.20 remains.
    i.vICMSST = Percentual(i.ICMSST_ALIQ, i.vBCST) - i.vICMS;
  }
}

bool ItemComST(int regime, int cst, int csosn) {
  // Wider than TemST: CST 60 and 90 need the CEST although CalcularImpostoItemPedido works out no
  // ST for them.
  if (regime == 3) return cst == 10 || cst == 30 || cst == 60 || cst == 70 || cst == 90;
  return csosn >= 201 && csosn <= 500;
}

TNFeDoPedido::TNFeDoPedido(TdmNFE& dmNFE) : dmNFE_(dmNFE) {}

// Only reads, so it can be asked before offering the action as well as from Gerar. The checks run
// in order and the first that applies gives the text.
std::string TNFeDoPedido::Recusa(const TPedidoNFe& pedido) {
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  db::TQuery q(conexao, "sqlPedidoNFe");
  Abrir(q, "SELECT DATA_PAG, COO, CANCELADO, ID_CLIENTE FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
        {{"ID", pedido.ID}, {"TIPO", pedido.TIPO_PEDIDO}});
  if (q.IsEmpty()) return "Favor selecionar um pedido!";
  const TLinha p(q);
  if (p.Aparado("CANCELADO") == "S") return "Pedido cancelado não gera NF-e.";
  // Either a payment date or a COO is enough for the order to count as closed.
  if (p.Nulo("DATA_PAG") && p.Nulo("COO")) return "Pedido em aberto: feche o pedido antes de gerar a NF-e.";
  // Taken now because p reads the current row of q, and q is about to be reopened on another table
  // without this column.
  const long long cliente = p.I("ID_CLIENTE");
  // A note without a cancellation protocol blocks the order, even one not yet sent; once the
  // protocol is stored, the order can produce a new note.
  Abrir(q,
        "SELECT DDATAEMIT FROM TNOTA WHERE ID_PEDIDO = :ID AND TIPO_PEDIDO = :TIPO "
        "AND (CPROTCANCELAMENTO IS NULL OR CPROTCANCELAMENTO = '')",
        {{"ID", pedido.ID}, {"TIPO", pedido.TIPO_PEDIDO}});
  if (!q.IsEmpty())
    return "Pedido já foi enviado para NF-e em: " + rtl::FormatDateTime("dd/mm/yyyy", TLinha(q).DT("DDATAEMIT"));
  // The note is the order's customer's: without one it could never be sent.
  if (!ClienteCadastrado(conexao, cliente))
    return std::string(cliente > 0 ? "O cliente do pedido (código " + std::to_string(cliente) + ") não está cadastrado"
                                   : "Pedido sem cliente") +
           ": a NF-e é emitida para o cliente do pedido. Reabra o pedido (F2), informe o cliente em Alteração (F6) "
           "e feche-o de novo antes de gerar a NF-e.";
  return {};
}

// Goes through the items twice, first to validate and then to write, and returns the handle only
// after the commit.
int TNFeDoPedido::Gerar(const TPedidoNFe& pedido, int cfop) {
  // Asked again here, so a caller that did not call Recusa cannot produce a second note for the
  // order.
  const std::string recusa = Recusa(pedido);
  if (!recusa.empty()) throw nfe::EFiscDFeException(recusa);
  db::TConnection& conexao = dmNFE_.Dm().Conexao;
  registrations::TdmCadastros& cad = dmNFE_.Cadastros();
  // The company as it stands now, even when another terminal changed it.
  dmNFE_.Dm().ConferirEmpresa();
  if (!cad.Contribuinte.Active()) cad.Contribuinte.Open();
  // TLinha refers to the dataset itself, so Contribuinte has to stay open on this row until the
  // last item is built.
  const TLinha empresa(cad.Contribuinte);
  // Without the company's series the note could be stored but never sent.
  if (long long serie = 0; !rtl::TryStrToInt(empresa.Aparado("SERIE_NFE"), serie) || serie < 0 || serie > 999)
    throw nfe::EFiscDFeException(
        "A série da NF-e não está informada na empresa: preencha \"Série NFE\" em Configurações → Empresa, "
        "página FISCAL.");
  if (!cad.DEPOSITO.Active()) cad.DEPOSITO.Open();
  // With no deposit registered, the items get a null ID_DEPOSITO instead of stopping the note.
  const rtl::Variant deposito =
      cad.DEPOSITO.IsEmpty() ? rtl::Variant() : cad.DEPOSITO.FieldByName("ID").Value();

  db::TQuery cabeca(conexao, "sqlPedido");
  Abrir(cabeca, "SELECT * FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = :TIPO",
        {{"ID", pedido.ID}, {"TIPO", pedido.TIPO_PEDIDO}});
  const TLinha p(cabeca);
  db::TQuery itens(conexao, "sqlItem");
  // The LEFT JOINs keep order lines whose product is missing or has no entry in the fuel table. A
  // missing product reads as an empty PIS code, so the check below stops the note and names the
  // item. The P_ aliases keep the product's columns apart from those of I.*.
  Abrir(itens,
        "SELECT I.*, P.NCM AS P_NCM, P.EAN AS P_EAN, P.ICMS_ORIG AS P_ORIG, P.ICMS_CST AS P_CST, "
        "P.ICMS_MODBC AS P_MODBC, P.ICMS_ALIQ AS P_ALIQ, P.ICMS_ALIQRED AS P_ALIQRED, P.ICMSST_MVA AS P_MVA, "
        "P.ICMSST_ALIQ AS P_ALIQST, P.ICMSST_ALIQRED AS P_ALIQREDST, P.EAN_TRIB AS P_EAN_TRIB, "
        "P.PIS_CST AS P_PIS_CST, P.PIS_ALIQ AS P_PIS_ALIQ, P.PIS_ALIQPROD AS P_PIS_ALIQPROD, "
        "P.COFINS_CST AS P_COFINS_CST, P.COFINS_ALIQ AS P_COFINS_ALIQ, P.COFINS_ALIQPROD AS P_COFINS_ALIQPROD, "
        "P.CODIGOCFOP AS P_CFOP, P.CODIGO_CEST AS P_CEST, M.ICMS AS P_ICMS_MONO "
        "FROM QX_PEDIDO_ITEM I LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO "
        "LEFT JOIN COD_ANP_MONO M ON M.COD = P.CODANP "
        "WHERE I.ID = :ID AND I.TIPO_PEDIDO = :TIPO ORDER BY I.ITEM",
        {{"ID", pedido.ID}, {"TIPO", pedido.TIPO_PEDIDO}});

  // The contributions of the items are checked before anything is written.
  const auto naNota = [](const TLinha& i) { return i.Aparado("CANCELADO") != "S" && i.I("TIPO_PRODUTO") != 3; };
  // Holds one PIS and COFINS pair for each line that naNota accepts, in item order. The writing
  // loop takes them by position, so both loops must use the same filter and the same row order.
  std::vector<std::pair<TContribuicaoItem, TContribuicaoItem>> contribuicoes;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    const TLinha i(itens);
    if (!naNota(i)) continue;
    contribuicoes.emplace_back(
        ContribuicaoDoItem(i, "PIS", i.T("P_PIS_CST"), i.D("P_PIS_ALIQ"), i.D("P_PIS_ALIQPROD")),
        ContribuicaoDoItem(i, "COFINS", i.T("P_COFINS_CST"), i.D("P_COFINS_ALIQ"), i.D("P_COFINS_ALIQPROD")));
  }
  const std::vector<TFormaPagamentoNota> formas = FormasDoPedido(conexao, pedido);
  // One tender on credit makes the whole note a credit sale: NINDFORMAPAGAMENTO becomes 2,
  // otherwise 1.
  const bool aPrazo = std::any_of(formas.begin(), formas.end(), [](const auto& f) { return f.indPag == 1; });

  // Begun only after the refusals above have had their chance. Head, payments, items and totals
  // are committed together, so a failure midway never reaches the Commit with half a note.
  db::TTransaction transacao(conexao);
  // Created before the inserts because payments and items carry it in their TNOTA column.
  const int handle = static_cast<int>(dmNFE_.CreateHandle("TNOTA"));
  // Made now, on the company's clock (sending sets the moment again); the
  // goods left on the day of the order.
  db::InsertRow(conexao, "TNOTA",
          {{"HANDLE", handle}, {"CODIGO", dmNFE_.CreateCodigo("TNOTA")},
           {"FK_EMITENTE", cad.Contribuinte.FieldByName("ID").Value()},
           {"ID_CONTRIBUINTE", cad.Contribuinte.FieldByName("ID").Value()}, {"FK_CLIENTE", p.I("ID_CLIENTE")},
           {"FK_NATOP", dmNFE_.RetornaHandleCFOP("0")}, {"CNATOP", ""}, {"NINDFORMAPAGAMENTO", aPrazo ? 2 : 1},
           {"CTIPONFE", "1"}, {"NSERIE", empresa.Aparado("SERIE_NFE")}, {"DDATAEMIT", dmNFE_.Agora()},
           {"DDATAENTSAIDA", p.DT("DATA_CADASTRO")}, {"CTIPOIMPRESSAO", "1"}, {"CFINALIDADEEMISSAO", "1"},
           {"NREGIMETRIBUTACAO", empresa.I("REGIME")}, {"CMODELONF", "55"}, {"ID_PEDIDO", pedido.ID},
           {"TIPO_PEDIDO", pedido.TIPO_PEDIDO}, {"CMOVIMENTACAO", "S"}, {"CMODFRETE", "9"}});
  // Payments are numbered from 1 in the order FormasDoPedido returned them.
  int ordem = 0;
  for (const TFormaPagamentoNota& f : formas)
    db::InsertRow(conexao, "TNOTAPAGAMENTO",
                  {{"TNOTA", handle}, {"ITEM", ++ordem}, {"TPAG", f.tPag}, {"XPAG", f.xPag}, {"VPAG", f.vPag},
                   {"INDPAG", f.indPag}});

  TTotais t;
  std::size_t n = 0;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    const TLinha i(itens);
    if (!naNota(i)) continue;
    // n advances only for lines that pass the filter; moving it above the continue would give an
    // item its neighbour's contributions.
    const auto& [pis, cofins] = contribuicoes[n++];
    const Currency desconto = i.C("DESCONTO") + i.C("DESCONTO_RAT");
    const Currency outras = i.C("ACRESCIMO") + i.C("ACRESCIMO_RAT");
    // The gross value before discount and surcharge. It feeds the products total, while the taxes
    // are worked out on the line's TOTAL.
    const Currency bruto = Cur2(i.D("QTD") * i.D("VALOR"));
    // A new structure for each item, so results that do not apply stay zero and can be added to
    // the totals without a test.
    TImpostoItemPedido imposto;
    imposto.CST = i.I("P_CST");
    imposto.ICMS_ALIQ = i.D("P_ALIQ");
    imposto.ICMS_ALIQRED = i.D("P_ALIQRED");
    imposto.ICMSST_MVA = i.D("P_MVA");
    imposto.ICMSST_ALIQ = i.D("P_ALIQST");
    imposto.ICMSST_ALIQRED = i.D("P_ALIQREDST");
    imposto.TOTAL = i.C("TOTAL");
    CalcularImpostoItemPedido(imposto);
    const int cfopDoProduto = i.I("P_CFOP");
    // Holds the columns common to all items; those that depend on the tax situation are appended
    // below. The CST is padded to two digits, so 0 is stored as "00", and an empty taxable EAN
    // falls back to the product's EAN.
    db::TParamValues c = {
        {"HANDLE", dmNFE_.CreateHandle("TNOTAITEM")}, {"TNOTA", handle},
        {"ID_CONTRIBUINTE", cad.Contribuinte.FieldByName("ID").Value()}, {"ID_DEPOSITO", deposito},
        {"NORDEMITEM", i.I("ITEM")}, {"NDESC_VALOR", desconto}, {"CCSOSN", empresa.Aparado("CSOSN")},
        {"CUNIDADETRIBUTAVEL", i.T("UN")}, {"CUNIDADECOMERCIAL", i.T("UN")}, {"NQTDETRIBUTAVEL", i.D("QTD")},
        {"NQTDECOMERCIALIZADA", i.D("QTD")}, {"NVLRUNITTRIBUTAVEL", i.D("VALOR")},
        {"NVLRUNITCOMERCIALIZACAO", i.D("VALOR")}, {"NVOUTRAS", outras}, {"CDESCRICAOPRODUTO", i.T("DESCRICAO")},
        {"ID_GRADE", i.T("ID_GRADE")}, {"DESCRICAO_ADIC", i.T("DESCRICAO_ADIC")},
        {"CCFOP", std::to_string(cfopDoProduto > 0 ? cfopDoProduto : cfop)},
        {"NVLRBRUTOPRODUTO", bruto}, {"FK_PRODUTO", i.I("ID_PRODUTO")}, {"NCODNCM", i.T("P_NCM")},
        {"NCODEAN", i.T("P_EAN")}, {"CEANTRIB", i.Aparado("P_EAN_TRIB").empty() ? i.T("P_EAN") : i.T("P_EAN_TRIB")},
        {"CICMS_ORIG", std::to_string(i.I("P_ORIG"))},
        {"CICMS_CST", rtl::PadLeft(std::to_string(imposto.CST), 2, '0')}, {"CICMS_MODBC", i.T("P_MODBC")},
        {"CINFADPROD", rtl::Trim(i.T("DESCRICAO_ADIC"))}};
    ColunasContribuicao(c, pis, "CPIS_CST", "NPIS_VLRBC", "NPIS_PPIS", "NPIS_VPIS", "NPIS_QTDTRIB", "NPIS_VLRALIQPROD");
    ColunasContribuicao(c, cofins, "CCOFINS_CST", "NCOFINS_VLRBC", "NCOFINS_PCOFINS", "NCOFINS_VLRCOFINS",
                        "NCOFINS_QTDTRIB", "NCOFINS_ALIQPROD");
    // Punctuation is dropped before the cut, so "28.038.00" becomes "2803800"; cutting first would
    // lose digits.
    if (ItemComST(empresa.I("REGIME"), imposto.CST, empresa.I("CSOSN")))
      c.emplace_back("CODIGO_CEST", rtl::OnlyDigits(i.T("P_CEST")).substr(0, 7));  // seven digits
    // The test on bruto keeps the division from meeting zero. A discount of 5.00 on 50.00 is
    // stored as 10.
    if (i.D("DESCONTO") > 0 && bruto > Currency())
      c.emplace_back("NDESC_PERC", desconto.ToDouble() * 100 / bruto.ToDouble());
    if (imposto.TemICMS) {
      c.emplace_back("NICMS_VBC", imposto.vBC);
      c.emplace_back("NICMS_PICMS", imposto.ICMS_ALIQ);
      c.emplace_back("NICMS_VLRICMS", imposto.vICMS);
      if (imposto.pRedBC > 0) c.emplace_back("NICMS_PREDBC", imposto.pRedBC);
    }
    if (imposto.TemST) {
      c.emplace_back("NICMS_PMVAST", imposto.ICMSST_MVA);
      // With own ICMS the rate is already in the list, and adding it again would name the column
      // twice in the INSERT. Only CST 30, or an item without own ICMS, gets it here.
      if (!imposto.TemICMS) c.emplace_back("NICMS_PICMS", imposto.ICMS_ALIQ);
      c.emplace_back("NICMS_PREDBCST", imposto.ICMSST_ALIQRED);
      c.emplace_back("NICMS_VBCST", imposto.vBCST);
      c.emplace_back("NICMS_PICMSST", imposto.ICMSST_ALIQ);
      c.emplace_back("NICMS_VICMSST", imposto.vICMSST);
    }
    // A fuel whose single-phase ICMS was charged before (CST 61): the amount
    // per unit of the single-phase table on the litres (or kilograms) sold.
    if (imposto.CST == 61 && !i.Nulo("P_ICMS_MONO")) {
      // 40 litres at 1.50 give 60.00. The amount is kept apart from vICMS and does not enter the
      // note's total.
      const Currency mono = Cur2(i.D("QTD") * i.D("P_ICMS_MONO"));
      c.emplace_back("NICMSMONORET_ALIQ", i.D("P_ICMS_MONO"));
      c.emplace_back("NICMSMONORET_VALOR", mono);
      // The first such item turns the empty sum into a number. Without one it stays empty and the
      // head gets null, not 0.
      t.vICMSMonoRet = t.vICMSMonoRet.value_or(Currency()) + mono;
    }
    db::InsertRow(conexao, "TNOTAITEM", c);
    // Adds the same rounded amounts that were just stored, so the head agrees with its items to
    // the cent.
    t.vProd += bruto;
    t.vDesc += desconto;
    t.vOutro += outras;
    t.vBC += imposto.vBC;
    t.vICMS += imposto.vICMS;
    t.vBCST += imposto.vBCST;
    t.vST += imposto.vICMSST;
    t.vPIS += pis.Valor;
    t.vCOFINS += cofins.Valor;
  }
  // The sums exist only now, so the head inserted earlier is completed here. Only ST is added on
  // top of the goods; own ICMS, PIS and COFINS are not. Products 100.00, discount 5.00, surcharge
  // 2.00 and ST 7.20 give an NTVNF of 104.20.
  conexao.ExecSQL(
      "UPDATE TNOTA SET NTVPROD_SERV = :PROD, NTVDESC = :DESC, NTVOUTRO = :OUTRO, NTVBCICMS = :BC, NTVICMS = :ICMS, "
      "NTVBCICMSST = :BCST, NTICMSST = :ST, NTVPIS = :PIS, NTVCOFINS = :COFINS, NTVICMSMONORET = :MONORET, "
      "NTVNF = :NF WHERE HANDLE = :H",
      {{"PROD", t.vProd}, {"DESC", t.vDesc}, {"OUTRO", t.vOutro}, {"BC", t.vBC}, {"ICMS", t.vICMS},
       {"BCST", t.vBCST}, {"ST", t.vST}, {"PIS", t.vPIS}, {"COFINS", t.vCOFINS},
       {"MONORET", t.vICMSMonoRet ? rtl::Variant(*t.vICMSMonoRet) : rtl::Variant()},
       {"NF", t.vProd - t.vDesc + t.vOutro + t.vST}, {"H", handle}});
  transacao.Commit();
  return handle;
}

}  // namespace invoicing
