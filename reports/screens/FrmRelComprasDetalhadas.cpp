/*
 * Builds and prints the purchases report over inbound note items, either item by item under each
 * note or summed per group and sub-group. The constructor adds a second filter row to the period
 * and supplier filters that the parent class sets up. ImprimirRelatorio turns the filled boxes
 * into one shared FROM/WHERE text, puts one of two SELECT lists in front of it, opens sqlRelatorio
 * and lays out the bands for the fields chosen. In the detailed form the open dataset is also
 * walked once to fill totais_ before printing.
 */
#include "reports/screens/FrmRelComprasDetalhadas.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/dm.h"
#include "platform/rtl/Format.h"

namespace reports {

TFrmRelComprasDetalhadas::TFrmRelComprasDetalhadas(core::Tdm& dm, QWidget* parent) : TFrmRelComprasSimples(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Compras Detalhadas"));
  TitulosProprios({{"ID", "Cód. fornecedor"}, {"RAZAOSOCIAL", "Fornecedor"}});
  const auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), pFiltro); };
  EditNf = NovaCaixa("EditNf", false, 80);
  EditGrupo = NovaCaixa("EditGrupo", false, 60);
  lblGrupo = rotulo("");
  btnGrupo = NovoBotaoFiltro("btnGrupo", "...");
  EditSub = NovaCaixa("EditSub", false, 60);
  lblSub = rotulo("");
  btnSub = NovoBotaoFiltro("btnSub", "...");
  eDITprODUTO = NovaCaixa("eDITprODUTO", false, 200);
  chkDetalhado = new QCheckBox(QString::fromUtf8("Relatório Detalhado"), pFiltro);
  chkDetalhado->setObjectName("chkDetalhado");
  chkDetalhado->setChecked(true);
  chkSimples = new QCheckBox(QString::fromUtf8("Relatório Simples"), pFiltro);
  chkSimples->setObjectName("chkSimples");
  // The two boxes act as a pair: toggling one sets the other to the opposite. The exchange ends by
  // itself, since setChecked emits nothing when the state is already right. The first tick is set
  // before these connections, so the form opens with chkDetalhado on and chkSimples off.
  connect(chkDetalhado, &QCheckBox::toggled, chkSimples, [this](bool v) { chkSimples->setChecked(!v); });
  connect(chkSimples, &QCheckBox::toggled, chkDetalhado, [this](bool v) { chkDetalhado->setChecked(!v); });
  QHBoxLayout* segunda = NovaLinhaFiltro();
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Número NF"), EditNf, rotulo("Grupo"), EditGrupo, btnGrupo,
                                                    lblGrupo, rotulo("Sub-Grupo"), EditSub, btnSub, lblSub,
                                                    rotulo("Descriçâo"), eDITprODUTO, chkDetalhado, chkSimples})
    segunda->addWidget(w);
  segunda->addStretch();
  // editingFinished fires on Enter or when the box loses focus. The text in lblGrupo and lblSub
  // matters beyond the screen, as ImprimirRelatorio prints the label, not the code, in the
  // heading.
  connect(EditGrupo, &QLineEdit::editingFinished, this, [this] { ConferirGrupo(EditGrupo, lblGrupo); });
  connect(EditSub, &QLineEdit::editingFinished, this, [this] { ConferirSubGrupo(EditGrupo, EditSub, lblSub); });
  connect(btnGrupo, &QPushButton::clicked, this, [this] {
    // A temporary edit receives the description, so the label changes only when the search brought
    // one back; otherwise it keeps its present text.
    QLineEdit descricao;
    PesquisaGrupoGeral(EditGrupo, &descricao);
    if (!descricao.text().isEmpty()) lblGrupo->setText(descricao.text());
  });
  connect(btnSub, &QPushButton::clicked, this, [this] {
    QLineEdit descricao;
    PesquisaSubGrupoDe(EditGrupo, EditSub, &descricao);
    if (!descricao.text().isEmpty()) lblSub->setText(descricao.text());
  });
}

void TFrmRelComprasDetalhadas::ImprimirRelatorio() {
  long long fornecedor = 0, grupo = 0, sub = 0;
  const bool umFornecedor = Numero(EditFornecedor->text(), fornecedor), comGrupo = Numero(EditGrupo->text(), grupo),
             comSub = Numero(EditSub->text(), sub);
  const std::string numero = EditNf->text().trimmed().toStdString();
  const std::string descricao = eDITprODUTO->text().toUpper().toStdString();
  // Items of products deleted since stay, under the note's own description.
  std::string sql =
      " FROM TNOTA N INNER JOIN CLIENTES K ON K.ID = N.FK_CLIENTE INNER JOIN TNOTAITEM I ON I.TNOTA = N.HANDLE"
      " LEFT JOIN PRODUTOS P ON P.ID = I.FK_PRODUTO LEFT JOIN GRUPOSGERAL GG ON GG.ID = P.ID_GRUPO_GERAL"
      " LEFT JOIN GRUPOS G ON G.CODIGO = P.ID_GRUPO"
      " WHERE N.CTIPONFE = '2' AND N.DDATAEMIT >= :T1 AND N.DDATAEMIT < :T2 AND N.ID_CONTRIBUINTE = :EMPRESA";
  std::string linhas;
  // A parameter named in a clause must be bound below under the same condition, or the text and
  // the bindings no longer match. The note number is compared as text and in full, so 123 does not
  // find 1234.
  if (!numero.empty()) sql += " AND CAST(N.NUMERONF AS VARCHAR(20)) = :NUMERO", linhas += "\r\nNúmero NF: " + numero;
  // Products come through a LEFT JOIN, so an item without one has a NULL group; a group or
  // sub-group filter therefore leaves it out.
  if (comGrupo) sql += " AND P.ID_GRUPO_GERAL = :GRUPO", linhas += "\r\nGrupo: " + lblGrupo->text().toStdString();
  if (comSub) sql += " AND P.ID_GRUPO = :SUBGRUPO", linhas += "\r\nSubGrupo: " + lblSub->text().toStdString();
  if (umFornecedor)
    sql += " AND N.FK_CLIENTE = :FORNECEDOR", linhas += "\r\nFornecedor: " + EditNomeFornecedor->text().toStdString();
  if (!descricao.empty()) sql += " AND UPPER(COALESCE(P.DESCRICAO, I.CDESCRICAOPRODUTO)) LIKE :DESCRICAO ESCAPE '\\'";
  const bool simples = chkSimples->isChecked();
  // The SELECT goes in front of the shared text and the grouping or ordering behind it, so both
  // forms obey the same filters. The unit price is part of the grouping: 10 pieces at 5.00 and 4
  // at 5.50 of one product give two lines, not one of 14. The detailed order keeps a note's items
  // together, with HANDLE separating notes that agree in supplier, date, number and series; the
  // totals loop and the group break rely on that.
  if (simples)
    sql = "SELECT GG.DESCRICAO AS DESC_GRUPO, G.DESCRICAO AS DESC_SUBG, I.CDESCRICAOPRODUTO, I.FK_PRODUTO,"
          " I.NVLRUNITCOMERCIALIZACAO, SUM(I.NQTDECOMERCIALIZADA) AS QTD, SUM(I.NVLRBRUTOPRODUTO) AS TOTAL" +
          sql +
          " GROUP BY GG.DESCRICAO, G.DESCRICAO, I.CDESCRICAOPRODUTO, I.FK_PRODUTO, I.NVLRUNITCOMERCIALIZACAO"
          " ORDER BY COALESCE(GG.DESCRICAO, ''), COALESCE(G.DESCRICAO, ''), I.CDESCRICAOPRODUTO";
  else
    sql = "SELECT K.ID, K.CPF_CNPJ, K.RAZAOSOCIAL, N.DDATAEMIT, N.HANDLE, N.NUMERONF, N.NSERIE, N.NTVNF, N.TARIFA,"
          " I.NCODNCM, I.CDESCRICAOPRODUTO, I.NQTDECOMERCIALIZADA, I.NVLRBRUTOPRODUTO, I.FK_PRODUTO, I.CCFOP,"
          " I.NVLRUNITCOMERCIALIZACAO, I.NCUSTOUNITARIO, I.NCUSTOUNITARIO * I.NQTDECOMERCIALIZADA AS TOTALCUSTO" +
          sql + " ORDER BY K.RAZAOSOCIAL, N.DDATAEMIT, N.NUMERONF, N.NSERIE, N.HANDLE, I.NORDEMITEM";
  sqlRelatorio.Close();
  sqlRelatorio.SetSQL(sql);
  sqlRelatorio.ParamByName("T1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("T2").SetAsDateTime(FimExclusivo());
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  if (!numero.empty()) sqlRelatorio.ParamByName("NUMERO").SetAsString(numero);
  if (comGrupo) sqlRelatorio.ParamByName("GRUPO").SetAsInteger(grupo);
  if (comSub) sqlRelatorio.ParamByName("SUBGRUPO").SetAsInteger(sub);
  if (umFornecedor) sqlRelatorio.ParamByName("FORNECEDOR").SetAsInteger(fornecedor);
  if (!descricao.empty()) sqlRelatorio.ParamByName("DESCRICAO").SetAsString(LikeInicio(descricao));
  sqlRelatorio.Open();

  const std::string periodo = " de " + TextoData1() + " até " + TextoData2();
  const double w = Largura();
  constexpr const char* kValor = TRelatorioGerencial::kMascaraValor;
  if (simples) {
    QrTitulo->Text = "Relatório de Compras Simples" + periodo + linhas;
    const TLayout layout{{{"Código", "FK_PRODUTO", 0, 18},
                          {"Descrição", "CDESCRICAOPRODUTO", 20, 90},
                          {"Valor", "NVLRUNITCOMERCIALIZACAO", 112, 25, kValor, true},
                          {"Qtd", "QTD", 140, 25, kValor, true, true},
                          {"Total Item", "TOTAL", w - 30, 30, kValor, true, true}},
                         "DESC_GRUPO + ' / ' + DESC_SUBG",
                         "'Grupo: ' + DESC_GRUPO + '     Sub-Grupo: ' + DESC_SUBG",
                         "Total Compra:",
                         {},
                         "Total Compra:"};
    MontarLayout(layout);
    for (report::TBand* b : {&Grupo().Footer, &ppReport1.Summary})
      b->AddExpression({60, 0.5, 40, 5}, "'Qtd: ' + Count()").Font.Size = 8;
  } else {
    // A note counts once, however many items it has.
    totais_ = {};
    long long anterior = -1;
    for (sqlRelatorio.First(); !sqlRelatorio.Eof(); sqlRelatorio.Next()) {
      const long long nota = sqlRelatorio.FieldByName("HANDLE").AsInteger();
      // NTVNF is repeated on each item row, so it is added only when HANDLE changes, while the
      // cost belongs to the item and is added on each row. Handles 7, 7, 9 with note totals 100,
      // 100, 50 give Notas 2 and TotalCompra 150, where a plain sum would give 250.
      if (nota != anterior) ++totais_.Notas, totais_.TotalCompra += sqlRelatorio.FieldByName("NTVNF").AsFloat();
      anterior = nota;
      totais_.TotalCusto += sqlRelatorio.FieldByName("TOTALCUSTO").AsFloat();
    }
    // The loop left the dataset at its end, so it goes back to the first row before printing.
    sqlRelatorio.First();
    QrTitulo->Text = "Relatório de Compras Detalhadas" + periodo + linhas;
    const TLayout layout{{{"Código", "FK_PRODUTO", 0, 18},
                          {"Descrição", "CDESCRICAOPRODUTO", 20, 70},
                          {"Qtd", "NQTDECOMERCIALIZADA", 92, 20, kValor, true, true},
                          {"Vl. Custo", "NCUSTOUNITARIO", 114, 20, kValor, true},
                          {"Total Custo", "TOTALCUSTO", 136, 20, kValor, true, true},
                          {"Vl. Comp.", "NVLRUNITCOMERCIALIZACAO", 158, 18, kValor, true},
                          {"Total Item", "NVLRBRUTOPRODUTO", w - 20, 20, kValor, true, true}},
                         "HANDLE",
                         "RAZAOSOCIAL + '   Dt. Emissão: ' + FormatDateTime('dd/mm/yyyy', DDATAEMIT) + '   Número NF: ' +"
                         " NUMERONF + '   Série: ' + NSERIE + '   Tarifa: ' + FormatFloat('###,###,##0.00', TARIFA) +"
                         " '   Total NF: ' + FormatFloat('###,###,##0.00', NTVNF)",
                         "Total Custo / Total Compra:",
                         {},
                         {}};
    MontarLayout(layout);
    Grupo().Footer.AddExpression({60, 0.5, 30, 5}, "'Qtd: ' + Count()").Font.Size = 8;
    // The grand total is written as ready text from totais_, because a band sum of NTVNF would
    // take a note's value once per item. The layout above therefore passes no summary caption.
    report::TBand& resumo = ppReport1.Summary;
    resumo.Height = 7;
    resumo.AddText({0, 1, w, 5},
                   "TOTAL GERAL   Qtd: " + std::to_string(totais_.Notas) +
                       "   Total Custo: " + rtl::FormatFloat(kValor, totais_.TotalCusto) +
                       "   Total Compra: " + rtl::FormatFloat(kValor, totais_.TotalCompra))
        .Font.Bold = true;
  }
  // The call has to name the filter base: TFrmRelComprasSimples::ImprimirRelatorio would close
  // sqlRelatorio and load its own query and layout over the ones made here.
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
