/*
 * Prints payables by expense type, each split over its cost centres, with cashier expenses joined
 * in on request. Leaving the expense or supplier box looks the code up and fills the label beside
 * it, and an expense also presets the type and group boxes. ImprimirRelatorio builds the query and
 * the printed filter line side by side, binds the parameters it named, and groups the rows by
 * expense description. FormShow has to run before a cost centre can be picked, as it fills that
 * list.
 */
#include "reports/screens/FrmRelDespesas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/ui/EditorData.h"

namespace reports {

TFrmRelDespesas::TFrmRelDespesas(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Despesas"));
  TitulosProprios({{"NOME", "Fornecedor"}, {"CODIGO", "Lançamento"}, {"DESCRICAO", "Centro de custo"}, {"VALOR", "Valor da despesa"}, {"PERCENTUAL", "Rateio %"}});
  const auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), pFiltro); };
  const auto combo = [this](const char* nome, QStringList itens) {
    auto* c = new QComboBox(pFiltro);
    c->setObjectName(nome);
    c->addItems(itens);
    return c;
  };
  DataInicial = new ui::TMaskedDateEdit(pFiltro);
  DataInicial->setObjectName("Data1");
  DataFinal = new ui::TMaskedDateEdit(pFiltro);
  DataFinal->setObjectName("data2");
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Período de"), DataInicial, rotulo("Até"), DataFinal})
    LayoutFiltro->addWidget(w);
  // ImprimirRelatorio tests this box by index, 1 for open and 2 for paid, so the order of the
  // items must not change.
  cbxSituacao = combo("cbxSituacao", {QStringLiteral("TODOS"), QStringLiteral("EM ABERTO"), QStringLiteral("PAGOS")});
  chkDespesaPDV = new QCheckBox(QStringLiteral("Incluir Despesas do PDV"), pFiltro);
  chkDespesaPDV->setObjectName("chkDespesaPDV");
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Situação"), cbxSituacao, chkDespesaPDV})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  QHBoxLayout* segunda = NovaLinhaFiltro();
  // The item text itself is compared with M.TIPO, and DespesaSaiu finds the item by its text, so
  // rewording one changes the filter. The blank first item means no filter.
  editTIpo = combo("editTIpo", {QString(), QStringLiteral("FIXA"), QString::fromUtf8("VARIÁVEL"),
                                QString::fromUtf8("NÃO FISCAL")});
  cbxGrupo = combo("cbxGrupo", {QString(), QStringLiteral("DESPESAS"), QStringLiteral("MERCADORIAS")});
  editDespesa = NovaCaixa("editDespesa", false, 60);
  lblDespesa = rotulo("");
  EditFornecedor = NovaCaixa("EditFornecedor", false, 60);
  lblFornecedor = rotulo("");
  cbxCC = combo("cbxCC", {});
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Tipo"), editTIpo, rotulo("Grupo"), cbxGrupo,
                                                    rotulo("Despesa"), editDespesa, lblDespesa, rotulo("Fornecedor"),
                                                    EditFornecedor, lblFornecedor, rotulo("C. Custo"), cbxCC})
    segunda->addWidget(w);
  segunda->addStretch();
  connect(editDespesa, &QLineEdit::editingFinished, this, &TFrmRelDespesas::DespesaSaiu);
  connect(EditFornecedor, &QLineEdit::editingFinished, this, &TFrmRelDespesas::FornecedorSaiu);
}

void TFrmRelDespesas::FormShow() {
  TRelatorioGerencial::FormShow();
  // Cleared first so that showing the form again does not list the centres twice. The first entry
  // carries an invalid QVariant, which ImprimirRelatorio reads as no cost-centre filter.
  cbxCC->clear();
  cbxCC->addItem(QString(), QVariant());
  db::TQuery lista(dm_.RESTDataBase);
  lista.SetSQL("SELECT CODIGO, DESCRICAO FROM CENTROCUSTO ORDER BY DESCRICAO");
  lista.Open();
  for (lista.First(); !lista.Eof(); lista.Next())
    cbxCC->addItem(QString::fromStdString(lista.FieldByName("DESCRICAO").AsString()),
                   QVariant::fromValue(static_cast<qlonglong>(lista.FieldByName("CODIGO").AsInteger())));
}

void TFrmRelDespesas::DespesaSaiu() {
  lblDespesa->clear();
  if (editDespesa->text().trimmed().isEmpty()) {
    editTIpo->setCurrentIndex(0);
    cbxGrupo->setCurrentIndex(0);
    return;
  }
  long long codigo = 0;
  db::TQuery despesa(dm_.RESTDataBase);
  despesa.SetSQL("SELECT DESCRICAO, TIPO, GRUPO FROM DESPESAS WHERE CODIGO = :CODIGO");
  // Text that is not a number is looked up as code -1, so it takes the same not-found path as an
  // unknown code, as long as no expense is stored under -1.
  despesa.ParamByName("CODIGO").SetAsInteger(Numero(editDespesa->text(), codigo) ? codigo : -1);
  despesa.Open();
  if (despesa.IsEmpty()) {
    core::TExec::ShowMess("Despesa não encontrada.", "Aviso", {"OK"}, core::MessAviso);
    editDespesa->clear();
    return;
  }
  lblDespesa->setText(QString::fromStdString(despesa.FieldByName("DESCRICAO").AsString()));
  // The type's own kind and group preset those boxes; an empty one clears it.
  const auto preset = [](QComboBox* combo, const std::string& valor) {
    if (valor.empty()) return combo->setCurrentIndex(0);
    // findText minds upper and lower case by default and the items are in capitals, hence toUpper:
    // "fixa" becomes "FIXA" and selects index 1. A value that is not in the list leaves the
    // present choice alone.
    const int i = combo->findText(QString::fromStdString(valor).toUpper());
    if (i >= 0) combo->setCurrentIndex(i);
  };
  preset(editTIpo, despesa.FieldByName("TIPO").AsString());
  preset(cbxGrupo, despesa.FieldByName("GRUPO").AsString());
}

void TFrmRelDespesas::FornecedorSaiu() {
  lblFornecedor->clear();
  if (EditFornecedor->text().trimmed().isEmpty()) return;
  long long id = 0;
  rtl::Variant nome;
  if (Numero(EditFornecedor->text(), id))
    nome = dm_.RESTDataBase.StatementConnection().ExecScalar("SELECT RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID",
                                                             {{"ID", id}});
  if (nome.IsNull()) {
    core::TExec::ShowMess("Fornecedor não encontrado.", "Aviso", {"OK"}, core::MessAviso);
    EditFornecedor->clear();
    return;
  }
  lblFornecedor->setText(QString::fromStdString(nome.AsString()));
}

void TFrmRelDespesas::ImprimirRelatorio() {
  long long despesa = 0, fornecedor = 0;
  const bool comDespesa = Numero(editDespesa->text(), despesa), comFornecedor = Numero(EditFornecedor->text(), fornecedor);
  const std::string tipo = editTIpo->currentText().toStdString(), grupo = cbxGrupo->currentText().toStdString();
  const QVariant cc = cbxCC->currentData();
  const int situacao = cbxSituacao->currentIndex();
  // Paid expenses are dated by payment, the others by M.DATA. The choice goes into the printed
  // date, the period test and the sort order alike.
  const std::string data = situacao == 2 ? "M.DATA_PAG" : "M.DATA";
  // A payable gives one row per apportionment, or a single row at 100 percent when it has none.
  // With VALOR 200 split 30 and 70, Valor_Rateio is 60 and 140; without a split it is 200.
  // Dividing by 100.0 keeps the division a decimal one.
  std::string sql =
      "SELECT M.NOME, M.ID AS CODIGO, " + data + " AS DATA, M.TIPO, M.REFERENCIA, M.GRUPO, D.DESCRICAO AS desc_despesa,"
      " M.COD_DESPESA AS cod_despesa, M.VALOR, COALESCE(C.DESCRICAO, 'NENHUM') AS Descricao,"
      " COALESCE(R.PERCENTUAL, 100) AS PERCENTUAL, COALESCE(R.PERCENTUAL, 100) / 100.0 * M.VALOR AS Valor_Rateio"
      " FROM DESPESAS_MOVIMENTO M INNER JOIN DESPESAS D ON D.CODIGO = M.COD_DESPESA"
      " LEFT JOIN DESPESAS_RATEIO R ON R.COD_DESPESA = M.ID LEFT JOIN CENTROCUSTO C ON C.CODIGO = R.COD_CC"
      " WHERE M.ID_CONTRIBUINTE = :EMPRESA";
  rtl::TDateTime inicio, fim;
  const bool periodo = ui::LerData(*DataInicial, inicio) && ui::LerData(*DataFinal, fim);
  if (periodo) sql += " AND " + data + " BETWEEN :D1 AND :D2";
  std::string filtros;
  if (comFornecedor) sql += " AND M.ID_FORNECEDOR = :FORNECEDOR", filtros += "\r\nFornecedor: " + lblFornecedor->text().toStdString();
  if (comDespesa) sql += " AND M.COD_DESPESA = :DESPESA", filtros += "\r\nDespesa: " + lblDespesa->text().toStdString();
  if (!tipo.empty()) sql += " AND M.TIPO = :TIPO", filtros += "\r\nTipo: " + tipo;
  if (situacao == 1) sql += " AND M.DATA_PAG IS NULL", filtros += "\r\nSituação: EM ABERTO";
  if (situacao == 2) sql += " AND M.DATA_PAG IS NOT NULL", filtros += "\r\nSituação: PAGOS";
  // The clause is on the joined centre, so only that centre's share of a split payable remains,
  // and payables without a split drop out.
  if (cc.isValid()) sql += " AND C.CODIGO = :CC", filtros += "\r\nC. Custo: " + cbxCC->currentText().toStdString();
  if (!grupo.empty()) sql += " AND M.GRUPO = :GRUPO";
  if (periodo)
    filtros += "\r\nPeríodo de " + rtl::DateToStr(inicio) + " até " + rtl::DateToStr(fim);
  if (chkDespesaPDV->isChecked()) {
    // The union matches columns by position, so this SELECT must keep the same twelve in the same
    // order. UNION ALL keeps two equal expenses that UNION would merge into one. Of the filters on
    // the form, this half takes only the period.
    sql += " UNION ALL SELECT ' ', 999999, F.DATA, F.TIPO, F.HISTORICO, 'LANÇAMENTOS NO PDV', 'LANÇAMENTOS NO PDV',"
           " NULL, F.VALOR, NULL, NULL, F.VALOR FROM CF_DESPESAS F WHERE F.ID_CONTRIBUINTE = :EMPRESA"
           " AND F.TIPO = 'DESPESA'";
    if (periodo) sql += " AND F.DATA >= :T1 AND F.DATA < :T2";
  }
  sqlRelatorio.Close();
  // The outer SELECT lets ORDER BY use an expression over both halves. Cashier rows have no
  // cod_despesa and sort as 999999, after the lower codes.
  sqlRelatorio.SetSQL("SELECT * FROM (" + sql + ") X ORDER BY COALESCE(cod_despesa, 999999), DATA, NOME, CODIGO");
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  if (periodo) {
    sqlRelatorio.ParamByName("D1").SetAsDate(inicio);
    sqlRelatorio.ParamByName("D2").SetAsDate(fim);
    // A cashier expense has its time: the last day counts whole.
    if (db::TParam* t1 = sqlRelatorio.Params().FindParam("T1")) t1->SetAsDateTime(inicio);
    // T1 and T2 are in the text only when cashier expenses were asked for, hence the search for a
    // parameter that may be absent. A period ending on 31 March gives T2 as 1 April 00:00, and the
    // strict < still takes an expense from 18:30 on the 31st.
    if (db::TParam* t2 = sqlRelatorio.Params().FindParam("T2")) t2->SetAsDateTime(fim + 1);
  }
  if (comFornecedor) sqlRelatorio.ParamByName("FORNECEDOR").SetAsInteger(fornecedor);
  if (comDespesa) sqlRelatorio.ParamByName("DESPESA").SetAsInteger(despesa);
  if (!tipo.empty()) sqlRelatorio.ParamByName("TIPO").SetAsString(tipo);
  if (cc.isValid()) sqlRelatorio.ParamByName("CC").SetAsInteger(cc.toLongLong());
  if (!grupo.empty()) sqlRelatorio.ParamByName("GRUPO").SetAsString(grupo);
  sqlRelatorio.Open();
  QrTitulo->Text = "RELATÓRIO DE DESPESAS";
  // Each filter line begins with a two-character line break; substr(2) removes the first one so
  // that the text follows the caption directly.
  LinhaFiltro("Filtro(s): " + (filtros.empty() ? std::string() : filtros.substr(2)));
  const double w = Largura();
  // The total adds Valor_Rateio, not VALOR, because VALOR is repeated on each share: a payable of
  // 200 split in two would count as 400.
  MontarLayout({{{"Data", "DATA", 0, 24, "dd/mm/yyyy"},
                 {"Fornecedor", "NOME", 26, 70},
                 {"Ref.", "REFERENCIA", 98, 60},
                 {"Valor", "Valor_Rateio", w - 35, 35, kMascaraValor, true, true}},
                "desc_despesa", "'Despesa ' + desc_despesa", "TOTAL POR DESPESA:", {}, "TOTAL GERAL"});
  for (report::TBand* b : {&Grupo().Footer, &ppReport1.Summary})
    b->AddExpression({70, 0.5, 40, 5}, "'Qtd: ' + Count()").Font.Size = 8;
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
