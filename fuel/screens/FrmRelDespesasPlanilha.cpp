/*
 * Reads the company's rows of CONTAS_POSTO and lays them out as a printed list with a grand total.
 * ImprimirRelatorio drives it: Filtro turns the widgets into a TFiltroDespesas, LerDespesas builds
 * its SQL from that struct, and PrepararDespesas sets the pages that go to EnviarPaginas. The free
 * functions touch no widget, so the struct carries everything the user chose. FormShow has to fill
 * the account list before an account can be picked.
 */
#include "fuel/screens/FrmRelDespesasPlanilha.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "cashier/screens/FormDespesa.h"
#include "cashier/LinhasRelatorio.h"
#include "cashier/screens/PecasTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"

namespace fuel {

// Each filter in use adds its condition to the SQL and its parameter to p in the same branch, so
// the two always match. With no filter set, the query still keeps to the company in FEmpresa.
std::vector<TLinhaDespesa> LerDespesas(core::Tdm& dm, const TFiltroDespesas& f) {
  db::TQuery q(dm.Conexao);
  std::string sql = "SELECT DATA, DESCRICAO, VALOR FROM CONTAS_POSTO WHERE ID_CONTRIBUINTE = :ID_CONTRIBUINTE";
  db::TParams p;
  p.Add("ID_CONTRIBUINTE").SetAsInteger(dm.FEmpresa);
  if (!f.Grupo.empty()) {
    sql += " AND GRUPO = :GRUPO";
    p.Add("GRUPO").SetAsString(f.Grupo);
  }
  // Both sides are put in upper case, so typing "luz" finds "Conta de LUZ". LikeEscape has to
  // follow the parameter, since LikeContains escapes the typed text.
  if (!f.Descricao.empty()) {
    sql += " AND UPPER(DESCRICAO) LIKE :DESCRICAO" + std::string(db::Dialect::LikeEscape);
    p.Add("DESCRICAO").SetAsString(db::Dialect::LikeContains(rtl::UpperCase(f.Descricao)));
  }
  if (f.Conta) {
    sql += " AND ID_CONTA = :ID_CONTA";
    p.Add("ID_CONTA").SetAsInteger(*f.Conta);
  }
  if (f.Data1 && f.Data2) {
    sql += " AND DATA BETWEEN :DATA1 AND :DATA2";
    p.Add("DATA1").SetAsDateTime(f.Data1->DateOnly());
    // DATA may carry a time, so the upper bound is moved to the end of the last day: 0.99999 of a
    // day is about 23:59:59. With the bare date, entries made later that day would drop out.
    p.Add("DATA2").SetAsDateTime(f.Data2->DateOnly() + 0.99999);
  }
  // ID settles ties, so entries with the same date and text print in the same order on each run.
  q.SetSQL(sql + " ORDER BY DATA, DESCRICAO, ID");
  q.Params() = p;
  q.SetFieldType("DATA", db::TFieldType::DateTime);
  q.SetFieldType("VALOR", db::TFieldType::Float);
  q.Open();
  std::vector<TLinhaDespesa> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back({q.FieldByName("DATA").AsDateTime(), q.FieldByName("DESCRICAO").AsString(),
                      q.FieldByName("VALOR").AsFloat()});
  return linhas;
}

std::vector<std::string> LinhasFiltro(const TFiltroDespesas& f) {
  std::vector<std::string> linhas;
  if (f.Conta) linhas.push_back("Conta: " + f.ContaTexto);
  if (!f.Grupo.empty()) linhas.push_back("Grupo: " + f.Grupo);
  if (!f.Descricao.empty()) linhas.push_back("DESCRIÇÃO: " + f.Descricao);
  // Uses the same test as LerDespesas, so the period is printed only when it really limited the
  // rows.
  if (f.Data1 && f.Data2)
    linhas.push_back("Período de " + rtl::DateToStr(*f.Data1) + " até " + rtl::DateToStr(*f.Data2));
  return linhas;
}

report::TPreparedReport PrepararDespesas(const TFiltroDespesas& f, const std::vector<TLinhaDespesa>& linhas) {
  cashier::TLinhasRelatorio l({30, 120, 40});
  l.Titulo("RELATÓRIO DE DESPESAS");
  l.Linha({"Filtro(s): "});
  for (const std::string& filtro : LinhasFiltro(f)) l.Linha({filtro});
  l.Branco();
  l.Linha({"Data", "Descrição", "Valor"}, true);
  double total = 0;
  for (const TLinhaDespesa& d : linhas) {
    l.Linha({rtl::DateToStr(d.Data), d.Descricao, rtl::FormatFloat("###,###,##0.00", d.Valor)});
    total += d.Valor;
  }
  // The middle cell holds the number of entries, not a text: rows of 100.50 and 49.50 give a count
  // of 2 and a total of 150.00.
  l.Linha({"TOTAL GERAL", std::to_string(linhas.size()), rtl::FormatFloat("###,###,##0.00", total)}, true);
  return l.Preparar();
}

TFrmRelDespesasPlanilha::TFrmRelDespesasPlanilha(core::Tdm& dm, QWidget* parent) : TfrmFiltroRelatorio(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Despesas"));
  auto* layout = new QHBoxLayout(pFiltro);
  cbxGrupo = new QComboBox(pFiltro);
  cbxGrupo->setObjectName("cbxGrupo");
  // The blank first item gives an empty Grupo, which LerDespesas takes as no group filter.
  cbxGrupo->addItem(QString());
  for (const std::string& g : cashier::TFormDespesa::Grupos()) cbxGrupo->addItem(cashier::Q(g));
  cbxConta = new QComboBox(pFiltro);
  cbxConta->setObjectName("cbxConta");
  chkPeriodo = new QCheckBox(QString::fromUtf8("Período de"), pFiltro);
  chkPeriodo->setObjectName("chkPeriodo");
  Data1 = new ui::TDateEdit(QDate::currentDate(), pFiltro);
  data2 = new ui::TDateEdit(QDate::currentDate(), pFiltro);
  Data1->setObjectName("Data1");
  data2->setObjectName("data2");
  EditDescricao = new QLineEdit(pFiltro);
  EditDescricao->setObjectName("EditDescricao");
  layout->addWidget(new QLabel(QStringLiteral("Grupo"), pFiltro));
  layout->addWidget(cbxGrupo);
  layout->addWidget(new QLabel(QStringLiteral("Conta"), pFiltro));
  layout->addWidget(cbxConta);
  layout->addWidget(chkPeriodo);
  layout->addWidget(Data1);
  layout->addWidget(new QLabel(QString::fromUtf8("Até"), pFiltro));
  layout->addWidget(data2);
  layout->addWidget(new QLabel(QString::fromUtf8("Descrição"), pFiltro));
  layout->addWidget(EditDescricao);
}

void TFrmRelDespesasPlanilha::FormShow() {
  TfrmFiltroRelatorio::FormShow();
  // Clearing first keeps a second showing from doubling the accounts. It also drops the earlier
  // choice and returns the box to the blank item, whose data 0 means no account.
  cbxConta->clear();
  cbxConta->addItem(QString(), 0);
  db::TQuery contas(dm_.RESTDataBase);
  contas.SetSQL("SELECT ID, DESCRICAO FROM CONTAS ORDER BY DESCRICAO");
  contas.Open();
  for (contas.First(); !contas.Eof(); contas.Next())
    cbxConta->addItem(cashier::Q(contas.FieldByName("DESCRICAO").AsString()),
                      static_cast<int>(contas.FieldByName("ID").AsInteger()));
}

TFiltroDespesas TFrmRelDespesasPlanilha::Filtro() const {
  TFiltroDespesas f;
  f.Grupo = cbxGrupo->currentText().toStdString();
  // Account ids travel as item data. Both 0 and the invalid data of a still empty box convert to
  // 0, so Conta stays unset in either case.
  if (cbxConta->currentData().toInt() > 0) {
    f.Conta = cbxConta->currentData().toInt();
    f.ContaTexto = cbxConta->currentText().toStdString();
  }
  // Sets both dates or neither, as LerDespesas and LinhasFiltro need the pair.
  if (chkPeriodo->isChecked()) {
    f.Data1 = ui::DataDe(Data1->date());
    f.Data2 = ui::DataDe(data2->date());
  }
  f.Descricao = EditDescricao->text().toStdString();
  return f;
}

void TFrmRelDespesasPlanilha::ImprimirRelatorio() {
  const TFiltroDespesas f = Filtro();
  const std::vector<TLinhaDespesa> linhas = LerDespesas(dm_, f);
  // Stops before the title is changed or any page is built, so an empty result never reaches
  // EnviarPaginas.
  if (linhas.empty()) throw report::EReportEmpty();
  QrTitulo->Text = "RELATÓRIO DE DESPESAS";
  report::TPreparedReport paginas = PrepararDespesas(f, linhas);
  EnviarPaginas(paginas);
}

}  // namespace fuel
