/*
 * Prints card transactions of a period, by due date or by transaction time, grouped by the HOST
 * text stored with each one. The constructor builds two rows of filters and wires the search and
 * clear buttons. ImprimirRelatorio has AbrirCartoes turn the filters into a statement and open it,
 * then sets the titles and the layout. The same boxes are read for the statement and for the
 * titles, so their conditions have to stay in step.
 */
#include "reports/screens/FrmRelCartoes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Exec.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace reports {

namespace {

// The part after the semicolon formats negative values: a minus sign in the detail lines,
// parentheses in the totals.
constexpr const char* kMascaraDetalhe = "#,0.00;-#,0.00";
constexpr const char* kMascaraTotal = "#,0.00;(#,0.00)";

}  // namespace

TFrmRelCartoes::TFrmRelCartoes(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Cartões de Créditos"));
  TitulosProprios({{"DESCRICAO", "Bandeira"}, {"SALDO", "Valor da venda"}, {"DVENCIMENTO", "Previsão de recebimento"}});
  cbxTipo = new QComboBox(pFiltro);
  cbxTipo->setObjectName("cbxTipo");
  // The order matters: AbrirCartoes takes index 0 as the due date and anything else as the
  // transaction time, and Titulos prints the chosen text.
  cbxTipo->addItems({QStringLiteral("Por Vencimento"), QString::fromUtf8("Por Emissão")});
  cbxTipo->setCurrentIndex(1);
  LayoutFiltro->addWidget(new QLabel(QString::fromUtf8("Período"), pFiltro));
  LayoutFiltro->addWidget(cbxTipo);
  AdicionarPeriodo();

  // This second row holds the group and subgroup filters; the brand and cashier ones go on the
  // first, beside the period. The boxes are created here and placed by the two loops below.
  QHBoxLayout* segunda = NovaLinhaFiltro();
  EditBandeira = NovaCaixa("EditBandeira", true, 60);
  EditDescBandeira = NovaCaixa("EditDescBandeira", true, 200);
  btnBandeira = NovoBotaoFiltro("btnBandeira", "...");
  btnLimpaBandeira = NovoBotaoFiltro("btnLimpaBandeira", "X");
  EditCaixa = NovaCaixa("EditCaixa", false, 80);
  btnPesquisaCaixa = NovoBotaoFiltro("btnPesquisaCaixa", "...");
  LigarPesquisaCaixa(EditCaixa, btnPesquisaCaixa);
  EditGrupo = NovaCaixa("EditGrupo", true, 60);
  EditDescGrupo = NovaCaixa("EditDescGrupo", true, 200);
  btnGrupo = NovoBotaoFiltro("btnGrupo", "...");
  btnLimpaGrupo = NovoBotaoFiltro("btnLimpaGrupo", "X");
  EditSubGrupo = NovaCaixa("EditSubGrupo", true, 60);
  EditDescSub = NovaCaixa("EditDescSub", true, 200);
  btnSubGrupo = NovoBotaoFiltro("btnSubGrupo", "...");
  btnLimpaSubGrupo = NovoBotaoFiltro("btnLimpaSubGrupo", "X");
  const auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), pFiltro); };
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Bandeira"), EditBandeira, EditDescBandeira, btnBandeira,
                                                    btnLimpaBandeira, rotulo("N° Caixa"), EditCaixa,
                                                    btnPesquisaCaixa})
    LayoutFiltro->addWidget(w);
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Grupo"), EditGrupo, EditDescGrupo, btnGrupo, btnLimpaGrupo,
                                                    rotulo("SubGrupo"), EditSubGrupo, EditDescSub, btnSubGrupo,
                                                    btnLimpaSubGrupo})
    segunda->addWidget(w);
  segunda->addStretch();
  LayoutFiltro->addStretch();

  // Code and description are cleared together because the filters do not all read the same one:
  // the brand is filtered by its description, group and subgroup by their codes.
  const auto limpar = [](QLineEdit* a, QLineEdit* b) { a->clear(), b->clear(); };
  connect(btnBandeira, &QPushButton::clicked, this, &TFrmRelCartoes::PesquisaBandeira);
  connect(btnGrupo, &QPushButton::clicked, this, &TFrmRelCartoes::PesquisaGrupo);
  connect(btnSubGrupo, &QPushButton::clicked, this, &TFrmRelCartoes::PesquisaSubGrupo);
  // The lambda is copied into the slot, since limpar is a local that is gone once the constructor
  // returns.
  connect(btnLimpaBandeira, &QPushButton::clicked, this, [=, this] { limpar(EditBandeira, EditDescBandeira); });
  connect(btnLimpaGrupo, &QPushButton::clicked, this, [=, this] { limpar(EditGrupo, EditDescGrupo); });
  connect(btnLimpaSubGrupo, &QPushButton::clicked, this, [=, this] { limpar(EditSubGrupo, EditDescSub); });
}

// Both boxes are filled, but only the description reaches the statement, where it is compared with
// B.HOST.
void TFrmRelCartoes::PesquisaBandeira() {
  Escolher("SELECT ID, DESCRICAO FROM CF_BANDEIRA ORDER BY DESCRICAO", {}, "Pesquisa Bandeiras", "ID", "DESCRICAO",
           EditBandeira, EditDescBandeira);
}

void TFrmRelCartoes::PesquisaGrupo() { PesquisaGrupoGeral(EditGrupo, EditDescGrupo); }

void TFrmRelCartoes::PesquisaSubGrupo() { PesquisaSubGrupoDe(EditGrupo, EditSubGrupo, EditDescSub); }

// Builds the statement from the caller's columns, the active filters and the caller's closing
// clause, then opens it. Returns false, with the query untouched, when the cashier number is not a
// number.
bool TFrmRelCartoes::AbrirCartoes(const std::string& colunas, const std::string& final) {
  long long caixa = 0;
  const std::string textoCaixa = rtl::Trim(EditCaixa->text().toStdString());
  // A blank box means no cashier filter. The text is trimmed first, so spaces alone count as
  // blank.
  if (!textoCaixa.empty() && !rtl::TryStrToInt(textoCaixa, caixa)) {
    core::TExec::ShowMess("N° Caixa inválido: " + textoCaixa, "Aviso", {"OK"}, core::MessAviso);
    EditCaixa->setFocus();
    return false;
  }
  const bool porVencimento = cbxTipo->currentIndex() == 0;
  // A due date is a day; a transaction time runs to the end of the last day.
  std::string sql = "SELECT " + colunas +
                    " FROM CF_BANDEIRAS_FPG B INNER JOIN CF_CUPOM C ON C.COO = B.COO AND C.SERIAL = B.SERIAL"
                    " WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND B.ID_CONTRIBUINTE = :ID_CONTRIBUINTE" +
                    std::string(porVencimento ? " AND B.VENCIMENTO BETWEEN :D1 AND :D2"
                                              : " AND B.DTHORA_TEF >= :D1 AND B.DTHORA_TEF < :D2");
  // The subgroup counts only together with a group, because its condition sits inside the group's
  // EXISTS. A subgroup left behind after the group is cleared is ignored.
  const bool bandeira = !EditDescBandeira->text().isEmpty(), grupo = !EditGrupo->text().isEmpty(),
             subGrupo = grupo && !EditSubGrupo->text().isEmpty();
  // Upper case on both sides makes the match ignore case. The ESCAPE character, a single backslash
  // in the SQL, lets a % or _ within the description be matched literally.
  if (bandeira) sql += " AND UPPER(B.HOST) LIKE :BANDEIRA ESCAPE '\\'";
  if (!textoCaixa.empty()) sql += " AND C.ID_CAIXA = :CAIXA";
  // One matching item brings in the whole card transaction: for a 50 payment covering 30 of the
  // chosen group and 20 of another, the report shows 50. EXISTS also keeps several matching items
  // from repeating the row.
  if (grupo)
    sql += std::string(" AND EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I INNER JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO"
                       " WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL AND P.ID_GRUPO_GERAL = :GRUPO") +
           (subGrupo ? " AND P.ID_GRUPO = :SUBGRUPO" : "") + ")";
  sqlRelatorio.Close();
  sqlRelatorio.SetSQL(sql + " " + final);
  sqlRelatorio.ParamByName("ID_CONTRIBUINTE").SetAsInteger(dm_.FEmpresa);
  if (porVencimento) {
    sqlRelatorio.ParamByName("D1").SetAsDate(Inicio());
    sqlRelatorio.ParamByName("D2").SetAsDate(DataDe(data2->date()));
  } else {
    sqlRelatorio.ParamByName("D1").SetAsDateTime(Inicio());
    // Goes with the < in the statement. With a bound at midnight of the last day, a transaction at
    // 18:40 that day would be lost.
    sqlRelatorio.ParamByName("D2").SetAsDateTime(FimExclusivo());
  }
  // From here on each parameter is set under the same flag that added its clause, since without
  // the clause the statement has no such parameter.
  if (bandeira)
    sqlRelatorio.ParamByName("BANDEIRA").SetAsString(LikeInicio(EditDescBandeira->text().toUpper().toStdString()));
  if (!textoCaixa.empty()) sqlRelatorio.ParamByName("CAIXA").SetAsInteger(caixa);
  if (grupo) sqlRelatorio.ParamByName("GRUPO").SetAsInteger(EditGrupo->text().toLongLong());
  if (subGrupo) sqlRelatorio.ParamByName("SUBGRUPO").SetAsInteger(EditSubGrupo->text().toLongLong());
  sqlRelatorio.Open();
  return true;
}

// The given start must end in a space, as the chosen period type follows directly. Only group and
// subgroup are named in the filter line, not brand or cashier.
void TFrmRelCartoes::Titulos(const std::string& inicio) {
  QrTitulo->Text = inicio + cbxTipo->currentText().toStdString() + " de " + TextoData1() + " até " + TextoData2();
  std::string filtro;
  if (!EditGrupo->text().isEmpty()) filtro = "Grupo: " + EditDescGrupo->text().toStdString();
  if (!EditGrupo->text().isEmpty() && !EditSubGrupo->text().isEmpty())
    filtro += " Sub-Grupo: " + EditDescSub->text().toStdString();
  LinhaFiltro(filtro);
}

void TFrmRelCartoes::ImprimirRelatorio() {
  // Rows are ordered by HOST first because the layout groups on it under the name DESCRICAO; the
  // ID settles the order of transactions with the same time.
  if (!AbrirCartoes("B.DTHORA_TEF AS DATA_VENDA, B.VENCIMENTO AS DVENCIMENTO, B.VALOR AS SALDO, "
                    "B.COO AS N_CUPOM, B.SERIAL, B.TAXA, B.DESC_TAXA, B.SALDO_TAXA, B.HOST AS DESCRICAO, B.DTHORA_TEF",
                    "ORDER BY B.HOST, B.DTHORA_TEF, B.ID"))
    return;
  Titulos("Relatório dos Cartões ");
  // Each column starts 2 after the previous one ends, such as 20 + 32 + 2 = 54. The last is placed
  // from the right edge instead, and since the one before it ends at 158, the width must be at
  // least 186 to avoid an overlap.
  MontarLayout({{{"Seq.", "N_CUPOM", 0, 18},
                 {"Data Venda", "DATA_VENDA", 20, 32, "dd/mm/yyyy hh:nn"},
                 {"Previsão Receber", "DVENCIMENTO", 54, 26, "dd/mm/yyyy"},
                 {"Valor da Venda", "SALDO", 82, 28, kMascaraDetalhe, true, true},
                 {"Taxa", "TAXA", 112, 16, "#,0.00", true},
                 {"Valor do Desconto", "DESC_TAXA", 130, 28, kMascaraDetalhe, true, true},
                 {"Valor à Receber", "SALDO_TAXA", Largura() - 28, 28, kMascaraDetalhe, true, true}},
                "DESCRICAO",
                "'BANDEIRA ' + DESCRICAO",
                "TOTAL POR GRUPO",
                kMascaraTotal,
                "TOTAL GERAL"});
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
