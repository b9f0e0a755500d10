/*
 * Turns the coupons picked for a note into item rows of the working copy. Executar leads the user
 * through the choice of coupons, the CFOP and the question about existing items, then calls
 * Importar. Importar sums the coupon items by product in one query, checks every group, and only
 * then appends one row to cdsNOTAITEM for each usable group. vlMargem_ governs the grouping, the
 * check and the way price and quantity are derived, so those three places must change together.
 */
#include "invoicing/manual/screens/ItensCupons.h"

#include <algorithm>

#include "cashier/screens/FormNotaCupom.h"
#include "core/Exec.h"
#include "core/dm.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/dmNFE.h"
#include "invoicing/manual/CalculoNota.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/InputQuery.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"

namespace invoicing::manual {

namespace {

using core::Aviso;

// The product columns the groups carry.
constexpr const char* kGrupo =
    "I.ID_PRODUTO, P.DESCRICAO, I.DESCRICAO_ADIC, I.ID_GRADE, P.NCM, P.EAN, P.UNIDADE, P.ICMS_ORIG, P.ICMS_CST, P.ICMS_MODBC, P.ICMS_ALIQ, "
    "P.ICMSST_ALIQRED, P.ICMSST_MVA, P.ICMSST_ALIQ, P.SIMPLES_CSOSN";

}  // namespace

TItensCupons::TItensCupons(TEditorNFe& editor, bool vlMargem) : editor_(editor), vlMargem_(vlMargem) {}

// True means the import ran to its end, even if it made no item; a cancelled dialog, a refused
// CFOP or a refused group gives false.
bool TItensCupons::Executar(QWidget* pai) {
  TNotaManual& nota = editor_.Nota;
  const cashier::TCuponsDaNota cupons = cashier::AbrirNotaCupom(
      editor_.Dm, pai, nota.cdsCupomREF, static_cast<int>(NumeroDaColuna(nota.cdsNota, "FK_CLIENTE")));
  if (!cupons.Gravar || nota.cdsCupomREF.IsEmpty()) return false;
  const auto resposta = ui::PerguntarTexto(pai, QStringLiteral("Informe o CFOP dos produtos"),
                                                      QStringLiteral("Informe o CFOP dos produtos"));
  if (!resposta || rtl::Trim(*resposta).empty()) {
    Aviso("Favor informar CFOP.");
    return false;
  }
  // Only digits are accepted: " 5102 " becomes 5102, while "5.102" gives 0 and is refused below.
  const long long cfop = rtl::IsAllDigits(rtl::Trim(*resposta)) ? rtl::StrToIntDef(rtl::Trim(*resposta), 0) : 0;
  if (cfop == 0) {
    Aviso("CFOP inválida!!!.");
    return false;
  }
  // Answer 0 is the first button, SIM. Otherwise the present items stay and Importar continues
  // their numbering.
  if (core::TExec::ShowMess("Deseja apagar os produtos lançados?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) ==
      0)
    nota.cdsNOTAITEM.EmptyDataSet();
  try {
    // The wait window belongs to the try block, so it is gone before the message of a refused
    // import appears.
    ui::WaitWindow espera(QStringLiteral("Aguarde..."));
    Importar(std::to_string(cfop), cupons.PAF);
  } catch (const ECalculoNota& e) {
    Aviso(e.what());
    return false;
  }
  return true;
}

// Returns the number of items appended, 0 when the coupon list is empty.
int TItensCupons::Importar(const std::string& cfop, bool paf) {
  TNotaManual& nota = editor_.Nota;
  // One bound pair per coupon: never the coupon's text in the statement.
  std::string selecao;
  db::TParamValues parametros;
  db::TClientDataSet& refs = nota.cdsCupomREF;
  int k = 0;
  for (refs.First(); !refs.Eof(); refs.Next(), ++k) {
    const std::string n = std::to_string(k);
    // The running number keeps the parameter names apart: two coupons with `paf` give "(C.COO =
    // :COO0 AND C.ECF_CAIXA = :ECF0) OR (C.COO = :COO1 AND C.ECF_CAIXA = :ECF1)". Without `paf`
    // the same two values are compared with the NFC-e number and series.
    selecao += std::string(selecao.empty() ? "" : " OR ") +
               (paf ? "(C.COO = :COO" + n + " AND C.ECF_CAIXA = :ECF" + n + ")"
                    : "(C.NUMERONFCE = :COO" + n + " AND C.SERIENFCE = :ECF" + n + ")");
    parametros.emplace_back("COO" + n, refs.FieldByName("COO").Value());
    parametros.emplace_back("ECF" + n, refs.FieldByName("ECF").Value());
  }
  // An empty selection would leave "WHERE ()", which is not valid SQL.
  if (selecao.empty()) return 0;
  // With vlMargem_ the unit price is no part of the group, so 2 units at 10.00 and 3 at 12.00
  // merge into one item; without it they stay two.
  const std::string grupo = std::string(kGrupo) + (vlMargem_ ? "" : ", I.VALOR");
  db::TQuery q(editor_.Dm.Conexao, "sqlCupomItens");
  // The parentheses around the selection keep its ORs from bypassing the test for cancelled items.
  // A NULL in CANCELADO counts as not cancelled.
  q.SetSQL("SELECT " + grupo +
           ", SUM(I.QTD) AS QTD, SUM(I.VALOR_LIQ) AS TOTAL, SUM(I.VL_TOTAL_PROD) AS TOTAL_BRUTO, "
           "SUM(I.DESCONTO) AS DESCONTO, SUM(I.DESCONTO_RAT) AS DESCONTO_RAT, SUM(I.ACRESCIMO) AS ACRESCIMO, "
           "SUM(I.ACRESCIMO_RAT) AS ACRESCIMO_RAT "
           "FROM CF_CUPOM_ITEM I JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO "
           "JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL "
           "WHERE (" + selecao + ") AND COALESCE(I.CANCELADO, 'N') <> 'S' GROUP BY " + grupo +
           " ORDER BY P.DESCRICAO");
  for (const auto& [nome, valor] : parametros) q.ParamByName(nome).SetValue(valor);
  q.Open();
  // A group that cannot be divided stops the import before any item is made.
  for (q.First(); !q.Eof(); q.Next()) {
    // The same skip test as in the import loop, so a group that would not be imported cannot stop
    // the others.
    if (NumeroDaColuna(q, "ID_PRODUTO") <= 0 || TextoAparado(q, "DESCRICAO").empty()) continue;
    // Each mode divides by a different column, QTD with vlMargem_ and VALOR without it, so each
    // checks its own divisor.
    if (vlMargem_ ? NumeroDaColuna(q, "QTD") == 0 : NumeroDaColuna(q, "VALOR") == 0)
      throw ECalculoNota("O cupom tem o produto " + TextoAparado(q, "DESCRICAO") +
                         (vlMargem_ ? " com quantidade zero." : " com preço unitário zero.") +
                         " Nenhum item foi importado.");
  }

  db::TClientDataSet& itens = nota.cdsNOTAITEM;
  itens.CheckBrowseMode();
  int numero = 1;
  if (!itens.IsEmpty()) {
    itens.Last();
    // Numbering goes on from the last row: after NORDEMITEM 3 the first imported item gets 4.
    numero = static_cast<int>(NumeroDaColuna(itens, "NORDEMITEM")) + 1;
  }
  const registrations::TdmCadastros& cad = editor_.NFE.Cadastros();
  const db::TDataSet& deposito = cad.DEPOSITO;
  int importados = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    if (NumeroDaColuna(q, "ID_PRODUTO") <= 0 || TextoAparado(q, "DESCRICAO").empty()) continue;
    itens.Append();
    const auto texto = [&](const char* c, const std::string& v) { itens.FieldByName(c).SetAsString(v); };
    const auto valor = [&](const char* c, double v) { itens.FieldByName(c).SetAsFloat(v); };
    itens.FieldByName("ID_CONTRIBUINTE").SetValue(cad.Contribuinte.FieldByName("ID").Value());
    if (deposito.Active() && !deposito.IsEmpty()) itens.FieldByName("ID_DEPOSITO").SetValue(deposito.FieldByName("ID").Value());
    itens.FieldByName("HANDLE").SetAsInteger(editor_.NFE.CreateHandle("TNOTAITEM"));
    itens.FieldByName("NORDEMITEM").SetAsInteger(numero);
    itens.FieldByName("TNOTA").SetValue(nota.cdsNota.FieldByName("HANDLE").Value());
    texto("CUNIDADETRIBUTAVEL", TextoAparado(q, "UNIDADE"));
    texto("CUNIDADECOMERCIAL", TextoAparado(q, "UNIDADE"));
    texto("CDESCRICAOPRODUTO", TextoAparado(q, "DESCRICAO"));
    texto("CCFOP", cfop);
    texto("ID_GRADE", TextoAparado(q, "ID_GRADE"));
    texto("DESCRICAO_ADIC", TextoAparado(q, "DESCRICAO_ADIC"));
    const double total = NumeroDaColuna(q, "TOTAL"), quantidade = NumeroDaColuna(q, "QTD");
    if (vlMargem_) {
      valor("NQTDECOMERCIALIZADA", quantidade);
      valor("NQTDETRIBUTAVEL", quantidade);
      // The price is an average over the merged sales: 2 at 10.00 and 3 at 12.00 total 56.00, and
      // 56.00 / 5 gives 11.20.
      valor("NVLRUNITCOMERCIALIZACAO", total / quantidade);
      valor("NVLRUNITTRIBUTAVEL", total / quantidade);
      valor("NVLRBRUTOPRODUTO", total);
    } else {
      const double bruto = NumeroDaColuna(q, "TOTAL_BRUTO"), unitario = NumeroDaColuna(q, "VALOR");
      const double desconto = NumeroDaColuna(q, "DESCONTO") + NumeroDaColuna(q, "DESCONTO_RAT");
      valor("NDESC_VALOR", desconto);
      // A gross of 100.00 with discounts of 8.00 and 2.00 gives 10 percent. A zero gross is
      // skipped because it is the divisor.
      if (desconto > 0 && bruto != 0) valor("NDESC_PERC", rtl::RoundTo(desconto * 100 / bruto, 2));
      // The quantity is derived from the gross value, so that quantity times price agrees with it:
      // 100.00 at 20.00 gives 5.
      valor("NQTDECOMERCIALIZADA", bruto / unitario);
      valor("NQTDETRIBUTAVEL", bruto / unitario);
      valor("NVLRUNITCOMERCIALIZACAO", unitario);
      valor("NVLRUNITTRIBUTAVEL", unitario);
      valor("NVOUTRAS", NumeroDaColuna(q, "ACRESCIMO") + NumeroDaColuna(q, "ACRESCIMO_RAT"));
      valor("NVLRBRUTOPRODUTO", bruto);
    }
    itens.FieldByName("FK_PRODUTO").SetValue(q.FieldByName("ID_PRODUTO").Value());
    texto("CCSOSN", TextoAparado(q, "SIMPLES_CSOSN"));
    texto("NCODNCM", TextoAparado(q, "NCM"));
    texto("NCODEAN", TextoAparado(q, "EAN"));
    // Going through a number drops leading zeros, so "00" is stored as "0". An empty or
    // non-numeric code also becomes 0 and takes the branch for CST 0 below.
    const long long cst = rtl::StrToIntDef(TextoAparado(q, "ICMS_CST"), 0);
    texto("CICMS_ORIG", std::to_string(rtl::StrToIntDef(TextoAparado(q, "ICMS_ORIG"), 0)));
    texto("CICMS_CST", std::to_string(cst));
    texto("CICMS_MODBC", TextoAparado(q, "ICMS_MODBC"));
    const double aliq = NumeroDaColuna(q, "ICMS_ALIQ"), mva = NumeroDaColuna(q, "ICMSST_MVA");
    const double aliqST = NumeroDaColuna(q, "ICMSST_ALIQ"), reducaoST = NumeroDaColuna(q, "ICMSST_ALIQRED");
    double icms = 0;
    if (aliq > 0 && (cst == 0 || cst == 10 || cst == 20)) {
      icms = rtl::RoundTo(aliq / 100 * total, 4);
      valor("NICMS_VBC", total);
      valor("NICMS_PICMS", aliq);
      valor("NICMS_VLRICMS", icms);
    }
    if ((cst == 10 || cst == 20 || cst == 30 || cst == 70) && mva > 0) {
      // For a total of 200.00, an MVA of 40 gives a base of 280.00, and a reduction of 10 percent
      // lowers it to 252.00.
      double base = total + total * mva / 100;
      if (reducaoST > 0) base -= base * reducaoST / 100;
      valor("NICMS_PMVAST", mva);
      valor("NICMS_PICMS", aliq);
      valor("NICMS_PREDBCST", reducaoST);
      valor("NICMS_VBCST", rtl::RoundTo(base, 2));
      valor("NICMS_PICMSST", aliqST);
      // Uses the base rounded as stored in NICMS_VBCST and takes off the ICMS found above: 18
      // percent of 252.00 is 45.36, less 36.00 leaves 9.36. A negative result is stored as 0.
      valor("NICMS_VICMSST", std::max(0.0, rtl::RoundTo(aliqST / 100 * rtl::RoundTo(base, 2) - icms, 4)));
    }
    // Added after whatever text the new row already has; Trim removes the joining space when there
    // is none.
    if (!TextoAparado(q, "DESCRICAO_ADIC").empty())
      texto("CINFADPROD", rtl::Trim(TextoAparado(itens, "CINFADPROD") + " " + TextoAparado(q, "DESCRICAO_ADIC")));
    itens.Post();
    ++numero;
    ++importados;
  }
  return importados;
}

}  // namespace invoicing::manual
