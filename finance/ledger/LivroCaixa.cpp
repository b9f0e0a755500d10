/*
 * Reads the cash book table LIVROCAIXA by month and by day, appends manual movements to it and
 * lays out its monthly report. The constructor only prepares the statements; the Abrir methods and
 * Relatorio set the parameters and open them. Amounts are entered as positive numbers and the
 * OPERACAO text carries the sign, which the balance query applies. ValidarMovimento has to approve
 * a movement before Incluir gets it. AbrirDia and Incluir work on the same table object of the
 * main module, so a new row is appended to whatever day is open there.
 */
#include "finance/ledger/LivroCaixa.h"

#include "core/dm.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/report/Section.h"
#include "platform/rtl/Strings.h"

namespace finance {

std::optional<TRecusaMovimento> ValidarMovimento(const TMovimentoManual& m, int mesLivro, int anoLivro) {
  using C = TCampoMovimento;
  if (m.Operacao.empty()) return TRecusaMovimento{"Favor preencher a operação", C::Operacao};
  if (!m.Data) return TRecusaMovimento{"Favor preencher a Data", C::Data};
  // The date is known to be present here, so it can be dereferenced. With the book on month 3, a
  // day of month 4 is refused, and so is month 3 of another year.
  const rtl::DateParts d = m.Data->DecodeDate();
  if (d.month != mesLivro || d.year != anoLivro) return TRecusaMovimento{"Data inválida", C::Data};
  if (m.IdConta == 0) return TRecusaMovimento{"Favor preencher a Conta", C::Conta};
  // Trimmed, so a text of blanks alone counts as missing.
  if (rtl::Trim(m.Forma).empty()) return TRecusaMovimento{"Favor preencher a Forma", C::Forma};
  if (rtl::Trim(m.Historico).empty()) return TRecusaMovimento{"Favor preencher o Histórico", C::Historico};
  // An exit is also entered as a positive amount: the balance query subtracts it because of its
  // operation.
  if (m.Valor <= 0) return TRecusaMovimento{"Favor preencher o Valor", C::Valor};
  return std::nullopt;
}

TLivroCaixa::TLivroCaixa(core::Tdm& dm)
    : sqlMov(dm.RESTDataBase, "sqlMov"),
      sqlSaldo(dm.RESTDataBase, "sqlSaldo"),
      dm_(dm),
      sqlRelatorio_(dm.RESTDataBase, "sqlRelatorio"),
      empresa_(dm.RESTDataBase, "Empresa") {
  // The dialect supplies the date expressions, as their SQL differs between databases. In sqlMov
  // the grouping folds all movements of one day into a single row, and ORDER BY 2 sorts by DIA.
  const db::Dialect& d = dm.Conexao.SQLDialect();
  const std::string dia = d.DateOf("DATA");
  sqlMov.SetSQL("SELECT " + dia + " AS DATA, " + d.DatePart(db::TDatePart::Day, "DATA") +
                " AS DIA FROM LIVROCAIXA WHERE " + d.DatePart(db::TDatePart::Month, "DATA") + " = :MES AND " +
                d.DatePart(db::TDatePart::Year, "DATA") + " = :ANO GROUP BY " + dia + ", " +
                d.DatePart(db::TDatePart::Day, "DATA") + " ORDER BY 2");
  sqlMov.SetFieldType("DATA", db::TFieldType::Date);
  // One sum per account, so that equal entry and exit totals never fold into one row.
  sqlSaldo.SetSQL(
      "SELECT C.ID, C.DESCRICAO, SUM(CASE WHEN L.OPERACAO = 'ENTRADA' THEN L.VALOR ELSE -L.VALOR END) AS SALDO "
      "FROM LIVROCAIXA L JOIN CONTAS C ON C.ID = L.ID_CONTA "
      "WHERE L.DATA < :ATE AND L.OPERACAO IN ('ENTRADA', 'SAÍDA') GROUP BY C.ID, C.DESCRICAO ORDER BY C.ID");
  // Entries of 100 and 50 and an exit of 30 give a balance of 120. The ELSE branch subtracts
  // whatever is not an entry, so the statement's WHERE must keep admitting just these two
  // operations.
  sqlSaldo.SetFieldType("SALDO", db::TFieldType::Float);
  sqlSaldo.AfterOpen = [](db::TDataSet& ds) { ds.FieldByName("SALDO").DisplayFormat = "###,###,##0.00"; };
  // The left join keeps a movement whose account is not found, with a null DESCRICAO. The sort has
  // to begin with DESCRICAO and OPERACAO, the two groups of Relatorio in their nesting order;
  // otherwise a group would be split into several pieces.
  sqlRelatorio_.SetSQL("SELECT L.*, C.DESCRICAO FROM LIVROCAIXA L LEFT JOIN CONTAS C ON C.ID = L.ID_CONTA WHERE " +
                       d.DatePart(db::TDatePart::Month, "L.DATA") + " = :MES AND " +
                       d.DatePart(db::TDatePart::Year, "L.DATA") +
                       " = :ANO ORDER BY C.DESCRICAO, L.OPERACAO, L.DATA, L.DESC_FORMA, L.ID");
  sqlRelatorio_.SetFieldType("DATA", db::TFieldType::Date);
  sqlRelatorio_.SetFieldType("VALOR", db::TFieldType::Float);
  empresa_.SetSQL("SELECT * FROM CONTRIBUINTE WHERE ID = :ID");
}

void TLivroCaixa::AbrirDias(int mes, int ano) {
  sqlMov.Close();
  sqlMov.ParamByName("MES").SetAsInteger(mes);
  sqlMov.ParamByName("ANO").SetAsInteger(ano);
  sqlMov.Open();
}

void TLivroCaixa::AbrirDia(rtl::TDateTime dia) {
  db::TTable& livro = dm_.LIVROCAIXA;
  livro.Close();
  // The upper bound is the next midnight and is excluded, so for the 15th every time from 00:00 up
  // to the last instant of that day matches.
  livro.SetFilterSQL("DATA >= :DE AND DATA < :ATE");
  livro.SetOrderBy("OPERACAO, ID");
  livro.ParamByName("DE").SetAsDateTime(dia.DateOnly());
  livro.ParamByName("ATE").SetAsDateTime(dia.DateOnly().IncDay(1));
  livro.Open();
  sqlSaldo.Close();
  // The same excluded bound as for the rows, so the balances include the whole day shown.
  sqlSaldo.ParamByName("ATE").SetAsDateTime(dia.DateOnly().IncDay(1));
  sqlSaldo.Open();
}

void TLivroCaixa::Incluir(const TMovimentoManual& m) {
  db::TQuery forma(dm_.RESTDataBase, "TIPOS_PAG");
  // Case is ignored and the lowest ID wins when a description is repeated. Without a match
  // ID_FORMA stays unset, while DESC_FORMA still stores the text.
  forma.SetSQL("SELECT ID FROM TIPOS_PAG WHERE UPPER(DESCRICAO) = UPPER(:DESCRICAO) ORDER BY ID");
  forma.ParamByName("DESCRICAO").SetAsString(m.Forma);
  forma.Open();
  // Must come before sqlHoraHojehora() is read for HORA below.
  dm_.LerHoraHoje();
  db::TTable& livro = dm_.LIVROCAIXA;
  if (!livro.Active()) livro.Open();
  livro.Append();
  // Dereferenced without a test, which is why the movement must already have been validated.
  livro.FieldByName("DATA").SetAsDateTime(m.Data->DateOnly());
  livro.FieldByName("HORA").SetAsDateTime(dm_.sqlHoraHojehora().AsDateTime());
  livro.FieldByName("OPERACAO").SetAsString(m.Operacao);
  livro.FieldByName("HISTORICO").SetAsString(m.Historico);
  livro.FieldByName("ID_CONTA").SetAsInteger(m.IdConta);
  livro.FieldByName("VALOR").SetAsFloat(m.Valor);
  livro.FieldByName("ID_USUARIO").SetAsInteger(dm_.FIDUsuario);
  if (!forma.IsEmpty()) livro.FieldByName("ID_FORMA").SetAsInteger(forma.Fields(0).AsInteger());
  livro.FieldByName("DESC_FORMA").SetAsString(m.Forma);
  try {
    // A failed Post must not leave the shared table in the middle of an insert, so the row is
    // cancelled before the error goes on to the caller.
    livro.Post();
  } catch (...) {
    livro.Cancel();
    throw;
  }
}

std::unique_ptr<report::TReport> TLivroCaixa::Relatorio(int mes, int ano, const std::string& logo) {
  sqlRelatorio_.Close();
  sqlRelatorio_.ParamByName("MES").SetAsInteger(mes);
  sqlRelatorio_.ParamByName("ANO").SetAsInteger(ano);
  sqlRelatorio_.Open();
  empresa_.Close();
  empresa_.ParamByName("ID").SetAsInteger(dm_.EmpresaAtual());
  empresa_.Open();
  const auto e = [this](const char* campo) { return empresa_.FieldByName(campo).AsString(); };

  auto r = std::make_unique<report::TReport>();
  r->Name = "ppLivroCaixa";
  const std::string titulo = "LIVRO CAIXA MÊS " + std::to_string(mes) + " ANO " + std::to_string(ano);
  r->Info.Title = titulo;
  // The rows come from a member query; a local one would be gone once the report is returned.
  r->AddDataSet("Livro", std::make_unique<report::TDataSetSource>(sqlRelatorio_));
  report::TBand& topo = r->PageHeader;
  topo.Height = 40;
  if (!logo.empty()) topo.AddPicture({0, 0, 35, 25}).FileName = logo;
  topo.AddText({40, 0, 150, 7}, e("RAZAOSOCIAL")).Font.Bold = true;
  topo.AddText({40, 7, 150, 5}, e("ENDERECO") + ", " + e("NUMERO") + " " + e("COMPLEMENTO"));
  topo.AddText({40, 12, 150, 5}, e("BAIRRO") + " " + e("CIDADE") + " - " + e("UF") + " " + e("CEP"));
  topo.AddText({40, 17, 150, 5}, "Fone: " + e("FONE1") + " Email: " + e("EMAIL"));
  topo.AddText({40, 22, 150, 5}, "CNPJ: " + e("CNPJ") + "  Insc. " + e("IE"));
  report::TTextElement& cabecalho = topo.AddText({0, 30, 190, 8}, titulo);
  cabecalho.Font.Bold = true;
  cabecalho.Font.Size = 12;
  cabecalho.HAlign = report::THAlign::Center;

  report::TSection& livro = r->AddSection("Livro");
  report::TGroup& conta = livro.AddGroup("DESCRICAO");
  conta.Header.Height = 7;
  conta.Header.AddExpression({0, 1, 190, 6}, "'Conta: ' + DESCRICAO").Font.Bold = true;
  report::TGroup& operacao = livro.AddGroup("OPERACAO");
  operacao.Header.Height = 12;
  operacao.Header.AddExpression({5, 0, 185, 6}, "'Operação: ' + OPERACAO").Font.Bold = true;
  const char* cabecas[] = {"Data", "Histórico", "Valor", "Forma"};
  // Left edges and widths shared by the headings and the detail fields, so both stay aligned. The
  // last column ends at 150 + 40 = 190, the width of the title.
  const double x[] = {5, 30, 120, 150};
  const double w[] = {25, 90, 28, 40};
  for (int i = 0; i < 4; ++i) operacao.Header.AddText({x[i], 6, w[i], 5}, cabecas[i]).Font.Bold = true;
  livro.Detail.Height = 5;
  livro.Detail.AddField({x[0], 0, w[0], 5}, "DATA", "dd/mm/yyyy");
  livro.Detail.AddField({x[1], 0, w[1], 5}, "HISTORICO");
  livro.Detail.AddField({x[2], 0, w[2], 5}, "VALOR", "###,###,##0.00").HAlign = report::THAlign::Right;
  livro.Detail.AddField({x[3], 0, w[3], 5}, "DESC_FORMA");
  r->Summary.Height = 14;
  r->Summary.AddLine({0, 1, 190, 0});
  r->Summary.AddExpression({0, 2, 120, 6}, "'Quantidade Geral: ' + Count()");
  r->Summary.AddExpression({0, 8, 190, 6}, "'Total Geral: ' + FormatFloat('###,###,##0.00', Sum(VALOR))");
  r->PageFooter.Height = 6;
  r->PageFooter.AddExpression({0, 0, 120, 6}, "FormatDateTime('dd \"de\" mmmm \"de\" yyyy - hh:nn:ss', Now())");
  r->PageFooter.AddExpression({150, 0, 40, 6}, "Page() + '/' + TotalPages()").HAlign = report::THAlign::Right;
  return r;
}

}  // namespace finance
