/*
 * Prints a list of active products with a starting quantity and blank columns to be filled in by
 * hand. ImprimirRelatorio takes the choices from Filtro, has LerEstoqueTurno fetch the rows, gets
 * the shift's data from planilha_ for TitulosEstoque, and hands both to PrepararEstoqueTurno for
 * layout. SemReposicao runs through the whole path: it changes the quantity computed in SQL as
 * well as the title, the attendants line and a column heading.
 */
#include "fuel/screens/FrmRelEstoqueTurno.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <cstdio>

#include "cashier/LinhasRelatorio.h"
#include "cashier/screens/PecasTela.h"
#include "core/dm.h"
#include "fuel/dmPlanilha.h"
#include "platform/db/Query.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Format.h"

namespace fuel {

namespace {

// Pads with zeros to at least six digits: 3 becomes "000003", while 1234567 is printed whole. The
// buffer holds the longest long long with its sign and terminator.
std::string Seis(long long n) {
  char texto[24];
  std::snprintf(texto, sizeof texto, "%06lld", n);
  return texto;
}

// Builds a fixed list box owned by pai. Filtro reads these boxes by position, so the order of the
// items carries meaning and must change together with it.
QComboBox* Opcoes(QWidget* pai, const char* nome, std::initializer_list<const char*> itens, int inicial) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  for (const char* i : itens) c->addItem(QString::fromUtf8(i));
  c->setCurrentIndex(inicial);
  return c;
}

}  // namespace

std::vector<TLinhaEstoque> LerEstoqueTurno(core::Tdm& dm, const TFiltroEstoque& f) {
  // The stock column is one of two fixed names, never typed text.
  const std::string estoque = f.Deposito ? "PRODUTOS.QTD_DEPOSITO" : "PRODUTOS.ESTOQUE";
  // The quantity is capped at the replenishment amount. With QTD_REPOSICAO 10, a stock of 25 gives
  // 10 and a stock of 4 gives 4; with no replenishment amount, a stock of 5 gives 0. SemReposicao
  // skips the cap and shows the stock itself.
  const std::string qtd = f.SemReposicao ? "COALESCE(" + estoque + ", 0)"
                                         : "CASE WHEN COALESCE(" + estoque + ", 0) >= COALESCE(PRODUTOS.QTD_REPOSICAO, 0) "
                                           "THEN COALESCE(PRODUTOS.QTD_REPOSICAO, 0) ELSE COALESCE(" + estoque + ", 0) END";
  // The COALESCE calls keep products whose INATIVO or TIPO is null; a plain <> against null is not
  // true and would drop them.
  std::string sql = "SELECT PRODUTOS.ID, PRODUTOS.DESCRICAO, PRODUTOS.VALOR_VENDA, " + qtd +
                    " AS QTD FROM PRODUTOS LEFT JOIN GRUPOS ON GRUPOS.CODIGO = PRODUTOS.ID_GRUPO "
                    "WHERE COALESCE(PRODUTOS.INATIVO, 'N') <> 'S' AND COALESCE(PRODUTOS.TIPO, '') <> '2'";
  db::TParams p;
  if (f.Grupo) {
    sql += " AND PRODUTOS.ID_GRUPO_GERAL = :GRUPO";
    p.Add("GRUPO").SetAsInteger(*f.Grupo);
  }
  // Both stock conditions test the real stock, not the capped QTD. A null stock counts as zero,
  // and negative stock belongs with the zeroed products.
  if (f.Zerados) sql += " AND COALESCE(" + estoque + ", 0) <= 0";
  if (f.ComEstoque) sql += " AND COALESCE(" + estoque + ", 0) > 0";
  // The product group comes first in either case, so the chosen order applies within each group.
  sql += std::string(" ORDER BY PRODUTOS.ID_GRUPO, ") + (f.PorDescricao ? "PRODUTOS.DESCRICAO" : "PRODUTOS.ID");
  db::TQuery q(dm.Conexao);
  q.SetSQL(sql);
  q.Params() = p;
  q.SetFieldType("VALOR_VENDA", db::TFieldType::Float);
  q.SetFieldType("QTD", db::TFieldType::Float);
  q.Open();
  std::vector<TLinhaEstoque> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back({Seis(q.FieldByName("ID").AsInteger()) + "-" + q.FieldByName("DESCRICAO").AsString(),
                      q.FieldByName("VALOR_VENDA").AsFloat(), q.FieldByName("QTD").AsFloat()});
  return linhas;
}

// Without SemReposicao the title names the shift, as in "Registro do Caixa 000012 aberto no dia
// ...". With it, Funcionarios stays empty, and the layout still writes that line, as a blank one.
TTitulosEstoque TitulosEstoque(const TFiltroEstoque& f, int turno, rtl::TDateTime data, const std::string& nomeTurno,
                               const std::string& frentistas) {
  TTitulosEstoque t;
  if (f.SemReposicao) {
    t.Titulo = "Relatório de Estoque";
    t.Coluna = "Entrada";
  } else {
    t.Titulo = "Registro do Caixa " + Seis(turno) + " aberto no dia " + rtl::DateToStr(data) + " Turno: " + nomeTurno;
    t.Funcionarios = "Funcionário(s):" + frentistas;
    t.Coluna = "Final";
  }
  t.Grupo = "Grupo: " + (f.Grupo ? f.GrupoTexto : std::string("TODOS"));
  return t;
}

report::TPreparedReport PrepararEstoqueTurno(const TFiltroEstoque& f, const TTitulosEstoque& t,
                                             const std::vector<TLinhaEstoque>& linhas) {
  const std::string preco = "#,0.00;-#,0.00";
  std::vector<std::string> rodape;
  // Model 1 has six columns and closes with a product count. Any other model gets the ten-column
  // sheet, whose time of printing is passed to Preparar.
  if (f.Modelo == 1) {
    cashier::TLinhasRelatorio l({80, 22, 22, 22, 22, 22});
    l.Titulo(t.Titulo);
    l.Linha({t.Funcionarios});
    l.Linha({t.Grupo});
    l.Linha({"Produto", "Preço", "Inicial", t.Coluna, "Final", "Total"}, true);
    // Only three cells are filled in each row; the other columns stay empty for writing. The
    // format "0.###" shows 3 as 3 and keeps up to three decimals when there are any.
    for (const TLinhaEstoque& e : linhas)
      l.Linha({e.Produto, rtl::FormatFloat(preco, e.Preco), rtl::FormatFloat("0.###", e.Qtd)});
    l.Linha({"Quantide de Produtos", std::to_string(linhas.size())}, true);
    return l.Preparar();
  }
  cashier::TLinhasRelatorio l({70, 18, 13, 13, 13, 13, 13, 13, 13, 13});
  l.Titulo(t.Titulo);
  l.Linha({t.Funcionarios});
  l.Linha({t.Grupo});
  l.Linha({"Produto", "Preço", "Inicial", "Saída", "R$ VALOR", "Final", "Inicial", "Saída", "R$ VALOR", "Final"}, true);
  for (const TLinhaEstoque& e : linhas)
    l.Linha({e.Produto, rtl::FormatFloat(preco, e.Preco), rtl::FormatFloat("0.###", e.Qtd)});
  return l.Preparar({rtl::FormatDateTime("dd 'de' mmmm 'de' yyyy - hh:nn:ss", rtl::TDateTime::Now())});
}

TFrmRelEstoqueTurno::TFrmRelEstoqueTurno(core::Tdm& dm, Tdmplanilha& planilha, QWidget* parent)
    : TfrmFiltroRelatorio(dm, parent), planilha_(planilha) {
  setWindowTitle(QStringLiteral("Estoque Turno"));
  auto* g = new QGridLayout(pFiltro);
  opRef = Opcoes(pFiltro, "opRef", {"Depósito", "Loja"}, 1);
  opModelo = Opcoes(pFiltro, "opModelo", {"Modelo 01", "Modelo 02", "Modelo 03"}, 1);
  opOrdem = Opcoes(pFiltro, "opOrdem", {"Código", "Descrição"}, 0);
  cbxGrupo = new QComboBox(pFiltro);
  cbxGrupo->setObjectName("cbxGrupo");
  chkZerados = new QCheckBox(QStringLiteral("Mostrar apenas estoque zerados"), pFiltro);
  chkZerados->setObjectName("chkZerados");
  chkComEstoque = new QCheckBox(QStringLiteral("Mostrar apenas com estoque"), pFiltro);
  chkComEstoque->setObjectName("chkComEstoque");
  chkSemReposicao = new QCheckBox(QString::fromUtf8("Não utilizar reposição"), pFiltro);
  chkSemReposicao->setObjectName("chkSemReposicao");
  g->addWidget(new QLabel(QString::fromUtf8("Referência"), pFiltro), 0, 0);
  g->addWidget(opRef, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Modelo"), pFiltro), 0, 2);
  g->addWidget(opModelo, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Grupo"), pFiltro), 1, 0);
  g->addWidget(cbxGrupo, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Ordenar Por"), pFiltro), 1, 2);
  g->addWidget(opOrdem, 1, 3);
  g->addWidget(chkZerados, 2, 0, 1, 2);
  g->addWidget(chkComEstoque, 2, 2, 1, 2);
  g->addWidget(chkSemReposicao, 3, 0, 1, 2);
  // The two stock filters exclude each other, since together they would match nothing. Unchecking
  // the other box fires its toggled signal with false, which its handler ignores, so the calls do
  // not loop. Both may be off.
  connect(chkZerados, &QCheckBox::toggled, this, [this](bool m) {
    if (m) chkComEstoque->setChecked(false);
  });
  connect(chkComEstoque, &QCheckBox::toggled, this, [this](bool m) {
    if (m) chkZerados->setChecked(false);
  });
}

void TFrmRelEstoqueTurno::FormShow() {
  TfrmFiltroRelatorio::FormShow();
  // The list is rebuilt at each showing, which resets the choice to the blank item with data 0.
  cbxGrupo->clear();
  cbxGrupo->addItem(QString(), 0);
  db::TQuery grupos(dm_.RESTDataBase);
  grupos.SetSQL("SELECT ID, DESCRICAO FROM GRUPOSGERAL ORDER BY DESCRICAO");
  grupos.Open();
  for (grupos.First(); !grupos.Eof(); grupos.Next())
    cbxGrupo->addItem(cashier::Q(grupos.FieldByName("DESCRICAO").AsString()),
                      static_cast<int>(grupos.FieldByName("ID").AsInteger()));
}

TFiltroEstoque TFrmRelEstoqueTurno::Filtro() const {
  TFiltroEstoque f;
  f.Deposito = opRef->currentIndex() == 0;
  // Models are numbered from 1 and list positions from 0, so the initial index 1 means model 2.
  f.Modelo = opModelo->currentIndex() + 1;
  if (cbxGrupo->currentData().toInt() > 0) {
    f.Grupo = cbxGrupo->currentData().toInt();
    f.GrupoTexto = cbxGrupo->currentText().toStdString();
  }
  f.Zerados = chkZerados->isChecked();
  f.ComEstoque = chkComEstoque->isChecked();
  f.SemReposicao = chkSemReposicao->isChecked();
  f.PorDescricao = opOrdem->currentIndex() == 1;
  return f;
}

void TFrmRelEstoqueTurno::ImprimirRelatorio() {
  const TFiltroEstoque f = Filtro();
  // Model 3 can be picked in the list but is refused here, before any query runs.
  if (f.Modelo == 3) throw std::runtime_error("Modelo 03 não disponível.");
  const std::vector<TLinhaEstoque> linhas = LerEstoqueTurno(dm_, f);
  // Only model 1 treats an empty result as an error; model 2 goes on and prints its headings
  // without products.
  if (linhas.empty() && f.Modelo == 1) throw report::EReportEmpty();
  // FRENTISTA is read only when a shift is current, that is, when TurnoId is not zero. Otherwise
  // the names are left empty.
  const std::string frentistas =
      planilha_.TurnoId() ? planilha_.qryPeriodo.FieldByName("FRENTISTA").AsString() : std::string();
  const TTitulosEstoque t =
      TitulosEstoque(f, planilha_.TurnoId(), planilha_.TurnoData(), planilha_.TurnoNome(), frentistas);
  QrTitulo->Text = t.Titulo;
  report::TPreparedReport paginas = PrepararEstoqueTurno(f, t, linhas);
  EnviarPaginas(paginas);
}

}  // namespace fuel
