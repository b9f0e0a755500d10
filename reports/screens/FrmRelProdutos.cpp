/*
 * Prints product lists with stock and prices, and in inventory mode also stores such a list as an
 * inventory to be counted. Filtrar is the common entry: it settles what to do with an open
 * inventory, builds the query over Linhas and returns the stock field that the layouts then use. A
 * new inventory is saved from the rows in sqlRelatorio, after which the list is read again from
 * the stored items. State passes between these steps in inventario_, listaInventario_, reimprimir_
 * and apagar_. RelInventario is separate, with its own query and report for the differences of a
 * closed inventory.
 */
#include "reports/screens/FrmRelProdutos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/screens/base/ActionManager.h"
#include "core/Exec.h"
#include "core/dm.h"
#include "platform/db/Transaction.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/Section.h"
#include "platform/rtl/Format.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Pecas.h"

namespace reports {

// Shared by all instances and empty until assigned. It receives the open inventory's number as
// text, and a true result leads straight to the differences report.
std::function<bool(core::Tdm&, QWidget*, const std::string&)> TFrmRelProdutos::DigitarInventario;
// Returns the number of the inventory to print; 0 means that none was chosen.
std::function<long long(core::Tdm&, QWidget*)> TFrmRelProdutos::EscolherInventario;

namespace {

constexpr int kGrupoEstoque = 10;

// The stock fields of "Estoque", in its order: "Todos", "Depósito", "Loja".
const char* const kCampos[] = {"todos", "qtd_deposito", "estoque"};

// The rows of the list, with the same columns from the products as they
// are now or from an inventory's stored items. A variant's price is its own
// when above 0, else the product's, in the row and in its totals alike.
std::string Linhas(bool armazenadas) {
  // Computed outside the inner SELECT because they use its aliases, which already hold the
  // fallback price and have nulls turned to 0. With 4 in the store, 6 in the depot and a cost of
  // 2.50, TOTAL_LOJA_CUSTO is 10.00 and TOTAL_CUSTO 25.00.
  const std::string totais =
      " ESTOQUE * VALOR_VENDA AS TOTAL_LOJA_VENDA, ESTOQUE * VALOR_CUSTO AS TOTAL_LOJA_CUSTO,"
      " QTD_DEPOSITO * VALOR_CUSTO AS TOTAL_DEPOSITO_CUSTO, QTD_DEPOSITO * VALOR_VENDA AS TOTAL_DEPOSITO_VENDA,"
      " (ESTOQUE + QTD_DEPOSITO) * VALOR_VENDA AS TOTAL_VENDA, (ESTOQUE + QTD_DEPOSITO) * VALOR_CUSTO AS TOTAL_CUSTO,"
      " ESTOQUE + QTD_DEPOSITO AS todos";
  // Both inner queries must deliver exactly these names; the filters, the layouts and
  // GravarInventario rely on them.
  const std::string colunas =
      "ID, ID_PRODUTO, DESCRICAO, VALOR_VENDA, VALOR_CUSTO, ESTOQUE, QTD_DEPOSITO, COD_GRADE, UNIDADE, NCM,"
      " REFERENCIA, INATIVO, ID_GRUPO_GERAL, DESC_GRUPOGERAL, ID_GRUPO, DESC_GRUPO,";
  // Quantities, prices and group names come from the stored items, so later product changes do not
  // alter them; unit, NCM and reference are the product's current ones. The LEFT JOIN keeps items
  // whose product no longer exists, and the constant 'N' gets them past the inactive filter. This
  // form needs the INVENTARIO parameter bound.
  if (armazenadas)
    return "SELECT " + colunas + totais +
           " FROM (SELECT CASE WHEN T.COD_GRADE <> '0' THEN T.COD_GRADE ELSE CAST(T.ID_PRODUTO AS VARCHAR(20)) END"
           " AS ID, T.ID_PRODUTO, T.DESCRICAO, COALESCE(T.VALOR_VENDA, 0) AS VALOR_VENDA,"
           " COALESCE(T.VALOR_CUSTO, 0) AS VALOR_CUSTO, COALESCE(T.ESTOQUE, 0) AS ESTOQUE,"
           " COALESCE(T.QTD_DEPOSITO, 0) AS QTD_DEPOSITO, T.COD_GRADE, P.UNIDADE, P.NCM, P.REFERENCIA,"
           " 'N' AS INATIVO, T.ID_GRUPO_GERAL, T.DESC_GRUPO_GERAL AS DESC_GRUPOGERAL, T.ID_GRUPO, T.DESC_GRUPO"
           " FROM INVENTARIO_ITEM T LEFT JOIN PRODUTOS P ON P.ID = T.ID_PRODUTO"
           " WHERE T.ID_INVENTARIO = :INVENTARIO) I";
  // A product with variants gives one row for each variant, and one without gives a single row. A
  // variant uses its own quantities even when they are null, counted as 0, and never the
  // product's. Its price does fall back: a variant at 0 of a product at 12.90 is listed at 12.90.
  // The cost is always the product's.
  return "SELECT " + colunas + totais +
         " FROM (SELECT CASE WHEN V.ID_GRADE IS NOT NULL THEN V.ID_GRADE ELSE CAST(P.ID AS VARCHAR(20)) END AS ID,"
         " P.ID AS ID_PRODUTO, TRIM(COALESCE(P.LOCALIZACAO, '') || ' ' || COALESCE(P.REFERENCIA, '') || ' ' ||"
         " COALESCE(P.DESCRICAO, '') || ' ' || COALESCE(V.DESCRICAO, '')) AS DESCRICAO,"
         " CASE WHEN COALESCE(V.VALOR, 0) > 0 THEN V.VALOR ELSE COALESCE(P.VALOR_VENDA, 0) END AS VALOR_VENDA,"
         " COALESCE(P.VALOR_CUSTO, 0) AS VALOR_CUSTO,"
         " CASE WHEN V.ID_PRODUTO IS NOT NULL THEN COALESCE(V.ESTOQUE, 0) ELSE COALESCE(P.ESTOQUE, 0) END AS ESTOQUE,"
         " CASE WHEN V.ID_PRODUTO IS NOT NULL THEN COALESCE(V.DEPOSITO, 0) ELSE COALESCE(P.QTD_DEPOSITO, 0) END"
         " AS QTD_DEPOSITO, COALESCE(V.ID_GRADE, '0') AS COD_GRADE, P.UNIDADE, P.NCM, P.REFERENCIA, P.INATIVO,"
         " P.ID_GRUPO_GERAL, GG.DESCRICAO AS DESC_GRUPOGERAL, P.ID_GRUPO, G.DESCRICAO AS DESC_GRUPO"
         " FROM PRODUTOS P LEFT JOIN PRODUTOS_GRADE V ON V.ID_PRODUTO = P.ID"
         " LEFT JOIN GRUPOS G ON G.CODIGO = P.ID_GRUPO LEFT JOIN GRUPOSGERAL GG ON GG.ID = P.ID_GRUPO_GERAL) I";
}

}  // namespace

TFrmRelProdutos::TFrmRelProdutos(core::Tdm& dm, QWidget* parent)
    : TRelatorioGerencial(dm, parent), sqlRelInventario(dm.RESTDataBase, "sqlRelInventario") {
  setWindowTitle(QString::fromUtf8("Relatório de Estoque"));
  TitulosProprios({{"ID", "Código"}, {"ID_PRODUTO", "Cód. produto"}, {"ESTOQUE", "Estoque da loja"}});
  const auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), pFiltro); };
  const auto caixa = [this](const char* nome, const char* texto) {
    auto* c = new QCheckBox(QString::fromUtf8(texto), pFiltro);
    c->setObjectName(nome);
    return c;
  };
  EditIDGrupo = NovaCaixa("EditIDGrupo", false, 60);
  lblGrupo = rotulo("");
  btnGrupo = ui::NovoBotaoPesquisa(pFiltro, QStringLiteral("..."), "btnGrupo");
  EditIDSubGrupo = NovaCaixa("EditIDSubGrupo", false, 60);
  lblSubGrupo = rotulo("");
  btnSubGrupo = ui::NovoBotaoPesquisa(pFiltro, QStringLiteral("..."), "btnSubGrupo");
  // Tab goes from code to code; the searches are a click away.
  for (QPushButton* b : {btnGrupo, btnSubGrupo}) b->setFocusPolicy(Qt::NoFocus);
  eDITprODUTO = NovaCaixa("eDITprODUTO", false, 240);
  chkNaoContem = caixa("chkNaoContem", "Não contém descrição acima");
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Grupo"), EditIDGrupo, btnGrupo, lblGrupo,
                                                    rotulo("Sub-Grupo"), EditIDSubGrupo, btnSubGrupo, lblSubGrupo})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  QHBoxLayout* segunda = NovaLinhaFiltro();
  cbxEstoque = new QComboBox(pFiltro);
  cbxEstoque->setObjectName("cbxEstoque");
  cbxEstoque->addItems({QStringLiteral("Todos"), QString::fromUtf8("Depósito"), QStringLiteral("Loja")});
  // The index also selects the entry of kCampos, so the two lists must keep the same order; 2 is
  // the store.
  cbxEstoque->setCurrentIndex(2);
  cbxOrdem = new QComboBox(pFiltro);
  cbxOrdem->setObjectName("cbxOrdem");
  cbxOrdem->addItems({QString::fromUtf8("Código"), QString::fromUtf8("Descrição")});
  cbxOrdem->setCurrentIndex(1);
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Descriçâo"), eDITprODUTO, chkNaoContem, rotulo("Estoque"),
                                                    cbxEstoque, rotulo("Ordenar Por"), cbxOrdem})
    segunda->addWidget(w);
  segunda->addStretch();
  QHBoxLayout* terceira = NovaLinhaFiltro();
  chkZerados = caixa("chkZerados", "Mostrar apenas estoque zerados");
  chkEstoque = caixa("chkEstoque", "Mostrar apenas com estoque");
  chkCusto = caixa("chkCusto", "Mostrar Preço de Custo");
  chkPreco = caixa("chkPreco", "Mostrar Preço de Venda");
  chkTotal = caixa("chkTotal", "Imprimir Totais");
  chkNaoEstoque = caixa("chkNaoEstoque", "Não mostrar ESTOQUE");
  for (QWidget* w : {chkZerados, chkEstoque, chkCusto, chkPreco, chkTotal, chkNaoEstoque}) terceira->addWidget(w);
  terceira->addStretch();

  pInventario = new QWidget(pFiltro);
  pInventario->setObjectName("pInventario");
  auto* botoes = new QHBoxLayout(pInventario);
  btnIniciar = NovoBotaoFiltro("btnIniciar", "Iniciar Inventário");
  btnDigitar = NovoBotaoFiltro("btnDigitar", "Digitar Invenário");
  btnImprimirInventario = NovoBotaoFiltro("btnImprimirInventario", "Imprimir Inventário");
  btnFecharInventario = NovoBotaoFiltro("btnFecharInventario", "Fechar");
  for (QPushButton* b : {btnIniciar, btnDigitar, btnImprimirInventario, btnFecharInventario}) botoes->addWidget(b);
  botoes->addStretch();
  NovaLinhaFiltro()->addWidget(pInventario);
  // Stays hidden for the plain report; ModoInventario shows it.
  pInventario->setVisible(false);

  ActionManager1 = new core::TActionManager(this);
  // The action passes no number on. ApagarInventario takes the inventory from apagar_, which
  // Filtrar sets just before executing it.
  acApagarInventario = ActionManager1->Add(QStringLiteral("acApagarInventario"),
                                           QString::fromUtf8("Apagar Inventário"), kTagApagarInventario,
                                           kGrupoEstoque, [this](core::TAction&) { ApagarInventario(); });
  FActionmanagerPadrao = ActionManager1;

  // Connected once in each direction. Clearing the other box emits toggled(false), which does
  // nothing here, so the pair cannot loop, and both boxes may be off.
  const auto exclusivos = [](QCheckBox* a, QCheckBox* b) {
    connect(a, &QCheckBox::toggled, b, [b](bool marcado) {
      if (marcado) b->setChecked(false);
    });
  };
  exclusivos(chkZerados, chkEstoque);
  exclusivos(chkEstoque, chkZerados);
  exclusivos(chkCusto, chkPreco);
  exclusivos(chkPreco, chkCusto);
  // Uses setChecked, which emits toggled but not clicked, so clearing the box here does not start
  // the totals report.
  connect(cbxEstoque, &QComboBox::currentIndexChanged, this, [this] { chkTotal->setChecked(false); });
  // Ticking the box prints at once. The state also remains for MontarEstoque, which then adds the
  // total columns.
  connect(chkTotal, &QCheckBox::clicked, this, [this](bool marcado) {
    if (marcado) ImprimirTotais();
  });
  // textEdited reacts to typing and not to setText. The query is reopened on each change.
  connect(eDITprODUTO, &QLineEdit::textEdited, this, [this] { Filtrar(); });
  connect(chkNaoContem, &QCheckBox::clicked, this, [this] { Filtrar(); });
  connect(EditIDGrupo, &QLineEdit::editingFinished, this, [this] { ConferirGrupo(EditIDGrupo, lblGrupo); });
  connect(EditIDSubGrupo, &QLineEdit::editingFinished, this,
          [this] { ConferirSubGrupo(EditIDGrupo, EditIDSubGrupo, lblSubGrupo); });
  // The search writes the description into a temporary edit. If nothing was chosen it stays empty
  // and the label keeps its text.
  connect(btnGrupo, &QPushButton::clicked, this, [this] {
    QLineEdit descricao;
    PesquisaGrupoGeral(EditIDGrupo, &descricao);
    if (!descricao.text().isEmpty()) lblGrupo->setText(descricao.text());
  });
  connect(btnSubGrupo, &QPushButton::clicked, this, [this] {
    QLineEdit descricao;
    // The group's edit goes along with the sub-group's, so the search knows the chosen group.
    PesquisaSubGrupoDe(EditIDGrupo, EditIDSubGrupo, &descricao);
    if (!descricao.text().isEmpty()) lblSubGrupo->setText(descricao.text());
  });
  connect(btnIniciar, &QPushButton::clicked, this, &TFrmRelProdutos::IniciarInventario);
  connect(btnDigitar, &QPushButton::clicked, this, &TFrmRelProdutos::DigitarInventarioClick);
  connect(btnImprimirInventario, &QPushButton::clicked, this, &TFrmRelProdutos::ImprimirInventarioClick);
  connect(btnFecharInventario, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmRelProdutos::FormShow() {
  // Set before the inherited FormShow, so whatever runs there already finds the profile.
  FPerfil = dm_.xPerfil;
  TRelatorioGerencial::FormShow();
}

void TFrmRelProdutos::ModoInventario() {
  // This flag changes the course of Filtrar and ImprimirRelatorio: they then look for an open
  // inventory and may store a new one.
  inventario_ = true;
  setWindowTitle(QString::fromUtf8("Inventário de Produtos"));
  for (QWidget* b : {static_cast<QWidget*>(btnImprimir), static_cast<QWidget*>(btnVisualizar),
                     static_cast<QWidget*>(btnExportarPDF), static_cast<QWidget*>(btnExcel)})
    b->setVisible(false);
  pInventario->setVisible(true);
  // Fixes the counting list to show the cost and no stock quantity. The boxes are disabled below,
  // so these choices hold while the form is in this mode.
  chkNaoEstoque->setChecked(true);
  chkCusto->setChecked(true);
  chkPreco->setChecked(false);
  for (QWidget* c : {chkNaoEstoque, chkCusto, chkPreco, chkTotal}) c->setEnabled(false);
  // Checked only at this moment, so the two static functions must be assigned before the form
  // enters inventory mode.
  btnDigitar->setEnabled(static_cast<bool>(DigitarInventario));
  btnImprimirInventario->setEnabled(static_cast<bool>(EscolherInventario));
}

// Takes the oldest inventory of the current company without a closing date. The callers treat 0 as
// none open.
long long TFrmRelProdutos::InventarioAberto() {
  return dm_.RESTDataBase.StatementConnection()
      .ExecScalar("SELECT MIN(ID) FROM INVENTARIO WHERE DATA_FECHA IS NULL AND ID_CONTRIBUINTE = :EMPRESA",
                  {{"EMPRESA", dm_.FEmpresa}})
      .AsInteger();
}

// Opens sqlRelatorio for the current filter and returns the stock field to show. No value means
// that the user cancelled or chose to delete the open inventory; the query was not reopened, so
// callers must stop there.
std::optional<std::string> TFrmRelProdutos::Filtrar() {
  const std::string campo = kCampos[std::max(0, cbxEstoque->currentIndex())];
  // Reset on each call, so outside inventory mode the rows come from the current products.
  listaInventario_ = 0;
  if (inventario_) {
    const long long aberto = InventarioAberto();
    // Asks once for an inventory. If number 7 is open and the answer is to reprint, reimprimir_
    // becomes 7 and later calls go straight on; another number asks again.
    if (aberto != 0 && aberto != reimprimir_) {
      const int resposta =
          core::TExec::ShowMess("Já existe um inventário aberto. Escolha a opção desejada", "Pergunta",
                                {"RÉ-IMPRIMIR", "APAGAR", "CANCELAR"}, core::MessPergunta);
      // The answer is the button's position: 0 reprints, 1 deletes and 2 cancels. Changing the
      // order of the captions changes these meanings.
      if (resposta == 2) return std::nullopt;
      if (resposta == 1) {
        // Holds the number only while the action runs. Back at 0, the action does nothing when
        // started from elsewhere.
        apagar_ = aberto;
        acApagarInventario->Execute();
        apagar_ = 0;
        return std::nullopt;
      }
      reimprimir_ = aberto;
    }
    // Stays 0 when no inventory is open, and Linhas then reads the current products.
    listaInventario_ = aberto;
  }

  std::string sql = "SELECT * FROM (" + Linhas(listaInventario_ != 0) + ") L WHERE COALESCE(INATIVO, 'N') <> 'S'";
  // Upper case on both sides makes the search ignore case. ESCAPE makes the backslash the sign for
  // a literal % or _ in the pattern.
  const std::string descricao = eDITprODUTO->text().toUpper().toStdString();
  if (!descricao.empty())
    sql += std::string(" AND UPPER(DESCRICAO) ") + (chkNaoContem->isChecked() ? "NOT " : "") +
           "LIKE :DESCRICAO ESCAPE '\\'";
  // The stock field is one of the fixed names above, never typed.
  if (chkZerados->isChecked()) sql += " AND COALESCE(" + campo + ", 0) <= 0";
  // Zero and negative stock both count as zeroed above, so each row falls under exactly one of the
  // two conditions. The boxes exclude each other; both together would give an empty list.
  if (chkEstoque->isChecked()) sql += " AND COALESCE(" + campo + ", 0) > 0";
  long long grupo = 0, subGrupo = 0;
  // A text that is not a number, an empty one included, sets no condition. The sub-group filter
  // also works without a group.
  const bool comSub = Numero(EditIDSubGrupo->text(), subGrupo), comGrupo = Numero(EditIDGrupo->text(), grupo);
  if (comSub) sql += " AND ID_GRUPO = :SUBGRUPO";
  if (comGrupo) sql += " AND ID_GRUPO_GERAL = :GRUPO";
  // Group and sub-group come first in both orders because the report starts a new group whenever
  // they change. The final ID settles ties between variants of one product.
  sql += cbxOrdem->currentIndex() == 0 ? " ORDER BY DESC_GRUPOGERAL, DESC_GRUPO, ID_PRODUTO, ID"
                                       : " ORDER BY DESC_GRUPOGERAL, DESC_GRUPO, DESCRICAO, ID";
  sqlRelatorio.Close();
  sqlRelatorio.SetSQL(sql);
  // Each parameter is bound under the same test that added its condition; one without the other
  // would leave the SQL and its parameters out of step.
  if (!descricao.empty()) sqlRelatorio.ParamByName("DESCRICAO").SetAsString(LikeInicio(descricao));
  if (comSub) sqlRelatorio.ParamByName("SUBGRUPO").SetAsInteger(subGrupo);
  if (comGrupo) sqlRelatorio.ParamByName("GRUPO").SetAsInteger(grupo);
  if (listaInventario_) sqlRelatorio.ParamByName("INVENTARIO").SetAsInteger(listaInventario_);
  sqlRelatorio.Open();
  return campo;
}

void TFrmRelProdutos::ApagarInventario() {
  // Nothing has been selected for deletion unless Filtrar has just set the number.
  if (apagar_ == 0) return;
  db::TConnection& conexao = dm_.Conexao;
  try {
    // Items and head go in one transaction, the items first, so that none is left pointing at a
    // deleted head.
    db::TTransaction transacao(conexao);
    conexao.ExecSQL("DELETE FROM INVENTARIO_ITEM WHERE ID_INVENTARIO = :ID", {{"ID", apagar_}});
    conexao.ExecSQL("DELETE FROM INVENTARIO WHERE ID = :ID", {{"ID", apagar_}});
    transacao.Commit();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao apagar inventário: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
  // Forgets the earlier choice to reprint, so an inventory that is still open is asked about
  // again.
  reimprimir_ = 0;
}

std::string TFrmRelProdutos::ColunaTotal(const std::string& campo, bool custo) const {
  const std::string tipo = custo ? "CUSTO" : "VENDA";
  if (campo == "todos") return "TOTAL_" + tipo;
  return (campo == "qtd_deposito" ? "TOTAL_DEPOSITO_" : "TOTAL_LOJA_") + tipo;
}

// Lays out the list from the check boxes, while `campo` decides which quantity and which total
// column appear. It reads no rows, so it also fits the stored list opened later.
void TFrmRelProdutos::MontarEstoque(const std::string& campo) {
  const bool totais = chkTotal->isChecked();
  const bool custo = chkCusto->isChecked(), venda = chkPreco->isChecked();
  std::vector<TColuna> colunas{{"ID", "ID", 0, 22}, {"Descrição", "DESCRICAO", 24, 80}, {"NCM", "NCM", 106, 20},
                               {"UND", "UNIDADE", 128, 10}};
  // With neither price box ticked the sale price is still shown; the caption alone is written
  // differently.
  colunas.emplace_back(custo ? "V. CUSTO" : venda ? "V. VENDA" : "V. Venda", custo ? "VALOR_CUSTO" : "VALOR_VENDA",
                       140, 18, kMascaraComSinal, true);
  // The quantity is summed only when totals are wanted.
  if (!chkNaoEstoque->isChecked()) colunas.emplace_back("Estoque", campo, 160, 18, kMascaraComSinal, true, totais);
  if (totais) {
    const std::string onde = campo == "todos" ? "Etoque x " : campo == "qtd_deposito" ? "Depósito x " : "Est. Loja x ";
    colunas.emplace_back(onde + (custo ? "CUSTO" : "VENDA"), ColunaTotal(campo, custo), 180, 17, kMascaraComSinal, true, true);
  }
  // Groups by both names together, because sub-groups of the same name may occur under different
  // groups.
  MontarLayout({colunas, "DESC_GRUPOGERAL + ' / ' + DESC_GRUPO",
                "'Grupo: ' + DESC_GRUPOGERAL + '     Sub-Grupo: ' + DESC_GRUPO", totais ? "Total por Grupo" : "",
                kMascaraValor, totais ? "Total Geral" : ""});
  // The count of rows under each group and over the whole list.
  for (report::TBand* banda : {&Grupo().Footer, &ppReport1.Summary}) {
    // The count starts at 0.5 and is 5 high, so the band needs at least 5.5. A band that is
    // already higher keeps its height.
    if (banda->Height < 6) banda->Height = 6;
    const bool geral = banda == &ppReport1.Summary;
    banda->AddExpression({60, 0.5, 60, 5},
                         std::string(geral ? "'Quantidade Geral: '" : "'Quantidade por Grupo: '") + " + Count()")
        .Font.Size = 8;
  }
}

// The totals report shows cost and sale side by side, whatever the price boxes say, with the
// quantity and both totals summed by group and overall.
void TFrmRelProdutos::MontarTotais(const std::string& campo) {
  MontarLayout({{{"ID", "ID", 0, 22},
                 {"Descrição", "DESCRICAO", 24, 70},
                 {"V. Custo", "VALOR_CUSTO", 96, 18, kMascaraComSinal, true},
                 {"V. Venda", "VALOR_VENDA", 116, 18, kMascaraComSinal, true},
                 {"Estoque", campo, 136, 18, kMascaraComSinal, true, true},
                 {"Total Custo", ColunaTotal(campo, true), 156, 20, kMascaraComSinal, true, true},
                 {"Total Venda", ColunaTotal(campo, false), 177, 20, kMascaraComSinal, true, true}},
                "DESC_GRUPOGERAL + ' / ' + DESC_GRUPO",
                "'Grupo: ' + DESC_GRUPOGERAL + '     Sub-Grupo: ' + DESC_GRUPO",
                "Total por Grupo",
                kMascaraValor,
                "Total Geral"});
  for (report::TBand* banda : {&Grupo().Footer, &ppReport1.Summary})
    banda->AddExpression({40, 0.5, 50, 5}, "'Quantidade por Grupo: ' + Count()").Font.Size = 8;
}

void TFrmRelProdutos::ImprimirRelatorio() {
  const std::optional<std::string> campo = Filtrar();
  if (!campo) return;
  // Done before the two modes part, since the plain report and the counting list share this
  // layout.
  MontarEstoque(*campo);
  if (!inventario_) {
    QrTitulo->Text = "RELATÓRIO DE PRODUTOS";
    TfrmFiltroRelatorio::ImprimirRelatorio();
    return;
  }
  // Checked before anything is stored, so an empty filter result does not create an inventory
  // without items.
  if (sqlRelatorio.IsEmpty()) {
    core::TExec::ShowMess("Não foi encontrado nenhum produto para inventário Favor verificar filtro!", "Aviso",
                          {"OK"}, core::MessAviso);
    return;
  }
  long long aberto = listaInventario_;
  // An open inventory is printed again as stored. Only without one are title and date asked for;
  // giving up either leaves the database unchanged.
  if (aberto == 0) {
    QString titulo;
    if (!ui::InputQuery(QString::fromUtf8("Informe o título do inventário"),
                        QString::fromUtf8("Título do Inventário"), titulo, this))
      return;
    // The day whose stock is counted, which the tax files' inventory takes.
    const std::optional<rtl::TDateTime> data = DataDoInventario();
    if (!data) return;
    // Must run while sqlRelatorio still holds the current product rows, because they are what gets
    // copied. On failure the message has already been shown and nothing is printed.
    if (!GravarInventario(*campo, titulo.toUpper().toStdString(), *data)) return;
    // The counting list is the stored one, under the new number.
    aberto = reimprimir_ = InventarioAberto();
    // Switches the report from the live rows to the stored items. Since reimprimir_ now equals the
    // open number, the question about an open inventory does not come up.
    Filtrar();
  }
  // Pads the number to six digits, so 42 prints as 000042.
  QrTitulo->Text = "RELATÓRIO PARA INVENÁRIO Nº " + rtl::FormatFloat("000000", static_cast<double>(aberto));
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

std::optional<rtl::TDateTime> TFrmRelProdutos::DataDoInventario() {
  // Loads the current date, which is offered as the default below.
  dm_.LerDataHoje();
  const std::optional<std::string> texto = ui::PerguntarTexto(
      this, QString::fromUtf8("Data do Inventário"),
      QString::fromUtf8("Data do estoque contado (a do inventário dos arquivos fiscais)"),
      QString::fromStdString(rtl::DateToStr(dm_.sqlDataHojedata().AsDateTime())));
  // No value means that the question was cancelled, which is different from an invalid text and
  // needs no message.
  if (!texto) return std::nullopt;
  rtl::TDateTime data;
  // An invalid date is reported and treated as giving up; the user has to start again.
  if (!rtl::TryStrToDate(rtl::Trim(*texto), data)) {
    core::TExec::ShowMess("Data do inventário inválida: " + *texto + ". Informe a data como dd/mm/aaaa.", "Aviso",
                          {"OK"}, core::MessAviso);
    return std::nullopt;
  }
  // Drops any time of day, so the inventory carries the plain date.
  return data.DateOnly();
}

// Copies every row of sqlRelatorio into a new inventory and returns whether that worked. CAMPO
// records which stock field was chosen, while the items keep both store and depot quantities.
bool TFrmRelProdutos::GravarInventario(const std::string& campo, const std::string& titulo, rtl::TDateTime data) {
  db::TConnection& conexao = dm_.Conexao;
  const db::Dialect& d = conexao.SQLDialect();
  try {
    db::TTransaction transacao(conexao);
    // The database assigns the number, and the insert returns it so that the items can refer to
    // it. The dialect supplies the wording for the current time and for the returned ID.
    const long long id =
        conexao
            .ExecScalar("INSERT INTO INVENTARIO (DATA, HORA, ID_USUARIO, TITULO, CAMPO, ID_CONTRIBUINTE) VALUES (:DATA, " +
                            d.CurrentTimestamp() + ", :USUARIO, :TITULO, :CAMPO, :EMPRESA)" + d.Returning("ID"),
                        {{"DATA", data}, {"USUARIO", dm_.FIDUsuario}, {"TITULO", titulo}, {"CAMPO", campo},
                         {"EMPRESA", dm_.FEmpresa}})
            .AsInteger();
    db::TQuery item(conexao);
    item.SetSQL("INSERT INTO INVENTARIO_ITEM (DATA, ID_PRODUTO, DESCRICAO, ESTOQUE, QTD_DEPOSITO, VALOR_VENDA,"
                " VALOR_CUSTO, COD_GRADE, ID_INVENTARIO, ID_CONTRIBUINTE, ID_GRUPO_GERAL, DESC_GRUPO_GERAL, ID_GRUPO,"
                " DESC_GRUPO) VALUES (:DATA, :ID_PRODUTO, :DESCRICAO, :ESTOQUE, :QTD_DEPOSITO, :VALOR_VENDA, :VALOR_CUSTO, :COD_GRADE,"
                " :ID_INVENTARIO, :ID_CONTRIBUINTE, :ID_GRUPO_GERAL, :DESC_GRUPO_GERAL, :ID_GRUPO, :DESC_GRUPO)");
    // Goes back to the first row, because the cursor may stand anywhere after earlier reading and
    // rows before it would be missed.
    for (sqlRelatorio.First(); !sqlRelatorio.Eof(); sqlRelatorio.Next()) {
      const auto de = [this](const char* campo) { return sqlRelatorio.FieldByName(campo).Value(); };
      // For these fields the list and the table use the same name, so one loop copies them. The
      // group description is set apart below because its two names differ.
      for (const char* c : {"ID_PRODUTO", "DESCRICAO", "ESTOQUE", "QTD_DEPOSITO", "VALOR_VENDA", "VALOR_CUSTO",
                            "COD_GRADE", "ID_GRUPO_GERAL", "ID_GRUPO", "DESC_GRUPO"})
        item.ParamByName(c).SetValue(de(c));
      item.ParamByName("DESC_GRUPO_GERAL").SetValue(de("DESC_GRUPOGERAL"));
      item.ParamByName("ID_INVENTARIO").SetAsInteger(id);
      item.ParamByName("DATA").SetAsDate(data);
      // All values are set anew for each row, since the same prepared statement serves the whole
      // loop.
      item.ParamByName("ID_CONTRIBUINTE").SetAsInteger(dm_.FEmpresa);
      item.ExecSQL();
    }
    // Commits once after the last row, so head and items are stored together.
    transacao.Commit();
    return true;
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao iniciar inventário: ") + e.what(), "Erro", {"OK"}, core::MessError);
    return false;
  }
}

void TFrmRelProdutos::IniciarInventario() {
  if (cbxEstoque->currentIndex() == 0) {
    core::TExec::ShowMess("Favor escolher o Estoque Depósito ou Loja a ser contado!", "Aviso", {"OK"},
                          core::MessAviso);
    return;
  }
  Imprimir("V");
}

void TFrmRelProdutos::ImprimirTotais() {
  xpTipo = "V";
  // This runs from a Qt signal, and an exception must not travel through the event loop, so errors
  // become a message here.
  try {
    const std::optional<std::string> campo = Filtrar();
    // The user declined at the question about an open inventory, so there is no fresh list to lay
    // out.
    if (!campo) return;
    MontarTotais(*campo);
    QrTitulo->Text = "RELATÓRIO DE PRODUTOS";
    // Calls the inherited method directly. This class's own ImprimirRelatorio would run Filtrar
    // again and replace the totals layout with that of MontarEstoque.
    TfrmFiltroRelatorio::ImprimirRelatorio();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

void TFrmRelProdutos::DigitarInventarioClick() {
  const long long aberto = InventarioAberto();
  if (aberto == 0) {
    core::TExec::ShowMess("Não existe inventários em aberto. Favor iniciar o inventário!", "Aviso", {"OK"},
                          core::MessAviso);
    return;
  }
  // Tested for emptiness first, because calling an empty std::function throws. The differences are
  // printed only when the entry form reports success.
  if (DigitarInventario && DigitarInventario(dm_, this, std::to_string(aberto))) RelInventario(aberto);
}

void TFrmRelProdutos::ImprimirInventarioClick() {
  if (!EscolherInventario) return;
  // A result of 0 ends quietly, since no inventory was picked.
  if (const long long id = EscolherInventario(dm_, this)) RelInventario(id);
}

// Prints the differences of one inventory on screen, valued at cost or at sale price as the user
// answers. It leaves the form's own report and sqlRelatorio untouched.
void TFrmRelProdutos::RelInventario(long long id) {
  const bool custo = core::TExec::ShowMess("Informe o Valor para Cálculo do Saldo", "Pergunta",
                                           {"V. CUSTO", "V. VENDA"}, core::MessPergunta) == 0;
  sqlRelInventario.Close();
  // Only closed inventories and items with a difference give rows. The sign is kept: a shortage of
  // 2 at a cost of 5.00 gives a TOTAL of -10.00 and offsets surpluses in the sums.
  sqlRelInventario.SetSQL(
      "SELECT I.ID, I.DATA, I.DATA_FECHA, I.TITULO, T.ID_PRODUTO, T.DESCRICAO, T.ESTOQUE, T.QTD_DEPOSITO,"
      " T.VALOR_CUSTO, T.VALOR_VENDA, T.QTD_ATUAL, T.SALDO, T.ID_GRUPO_GERAL, T.DESC_GRUPO_GERAL, T.ID_GRUPO,"
      " T.DESC_GRUPO, T.SALDO * T.VALOR_CUSTO AS TOTAL, T.SALDO * T.VALOR_VENDA AS TOTALVENDA"
      " FROM INVENTARIO I INNER JOIN INVENTARIO_ITEM T ON T.ID_INVENTARIO = I.ID"
      " WHERE I.ID = :ID AND I.DATA_FECHA IS NOT NULL AND COALESCE(T.SALDO, 0) <> 0"
      " ORDER BY T.ID_GRUPO_GERAL, T.ID_GRUPO, T.DESCRICAO");
  sqlRelInventario.ParamByName("ID").SetAsInteger(id);
  sqlRelInventario.Open();

  // A local report, built afresh on each call. Its data source reads the member query, which
  // outlives it.
  report::TReport rel;
  rel.Name = "RelInventario";
  rel.Page.Margins = {6.35, 6.35, 6.35, 6.35};
  // The name given here is what AddSection refers to below, so the two must match.
  rel.AddDataSet("sqlRelInventario", std::make_unique<report::TDataSetSource>(sqlRelInventario));
  const double w = Largura();
  rel.Title.Height = 36;
  rel.Title.AddText({0, 0, w, 6}, TextoEmpresa()).Font.Bold = true;
  rel.Title.AddText({0, 6, w, 4.5}, TextoEndereco()).Font.Size = 8;
  rel.Title.AddText({0, 10.5, w, 4.5}, TextoRegistro()).Font.Size = 8;
  // Places one caption and value pair: the caption takes 45, the value starts at 46 and fills the
  // rest of the width.
  const auto linha = [&](double topo, const std::string& rotulo, const std::string& valor) {
    rel.Title.AddText({0, topo, 45, 5}, rotulo).Font.Bold = true;
    rel.Title.AddText({46, topo, w - 46, 5}, valor);
  };
  // The head is the inventory's own, also for a report without rows.
  db::TQuery cabecalho(dm_.RESTDataBase);
  cabecalho.SetSQL("SELECT DATA, DATA_FECHA, TITULO FROM INVENTARIO WHERE ID = :ID");
  cabecalho.ParamByName("ID").SetAsInteger(id);
  cabecalho.SetFieldType("DATA", db::TFieldType::Date);
  cabecalho.SetFieldType("DATA_FECHA", db::TFieldType::Date);
  cabecalho.Open();
  // An unknown number gives empty texts instead of a read from a missing row.
  const auto texto = [&](const char* c) {
    return cabecalho.IsEmpty() ? std::string() : cabecalho.FieldByName(c).DisplayText();
  };
  linha(16, "INVENTÁRIO NÚMERO:", rtl::FormatFloat("000000", static_cast<double>(id)));
  linha(21, "DATA ABERTURA:", texto("DATA"));
  linha(26, "DATA FECHAMENTO:", texto("DATA_FECHA"));
  linha(31, "TÍTULO INVENTÁRIO:", texto("TITULO"));
  report::TSection& itens = rel.AddSection("sqlRelInventario");
  const std::vector<TColuna> colunas{{"ID", "ID_PRODUTO", 0, 18},
                                     {"Descrição", "DESCRICAO", 20, 70},
                                     {"Estoq. Ant.", "ESTOQUE", 92, 20, kMascaraComSinal, true},
                                     {custo ? "V. CUSTO" : "V. VENDA", custo ? "VALOR_CUSTO" : "VALOR_VENDA", 114, 20,
                                      kMascaraComSinal, true},
                                     {"Estoq. Atual", "QTD_ATUAL", 136, 20, kMascaraComSinal, true},
                                     {"Saldo", "SALDO", 158, 18, kMascaraComSinal, true},
                                     {"Total", custo ? "TOTAL" : "TOTALVENDA", 178, 19, kMascaraComSinal, true, true}};
  MontarColunas(itens, colunas);
  // The query sorts by group and sub-group IDs and the report breaks on their names, so equal
  // names have to come in sequence for a single total.
  report::TGroup& grupo = itens.AddGroup("DESC_GRUPO_GERAL + ' / ' + DESC_GRUPO");
  grupo.Header.Height = 6;
  grupo.Header.AddExpression({0, 0.5, w, 5}, "'Grupo: ' + DESC_GRUPO_GERAL + '     Sub-Grupo: ' + DESC_GRUPO")
      .Font.Bold = true;
  // Serves Somas alone, which needs the columns and the mask; the group settings stay empty
  // because the group was built by hand above.
  const TLayout layout{colunas, {}, {}, {}, kMascaraValor, {}};
  // Only the Total column is marked for summing, so differences in quantity are not added across
  // unlike products.
  Somas(layout, grupo.Footer, "Total por Grupo");
  grupo.Footer.AddExpression({60, 0.5, 60, 5}, "'Quantidade por Grupo: ' + Count()").Font.Size = 8;
  Somas(layout, itens.Footer, "Total Geral");
  itens.Footer.AddExpression({60, 0.5, 60, 5}, "'Quantidade Geral: ' + Count()").Font.Size = 8;

  report::TOutputRequest saida;
  // The output is always the screen, whichever button led here.
  saida.Kind = report::TOutputKind::Screen;
  saida.Print.DocumentName = "Inventário";
  // An inventory still open has no differences yet: it prints without rows.
  report::TPreparedReport paginas = rel.Prepare();
  report::SendPrepared(paginas, saida);
}


}  // namespace reports
