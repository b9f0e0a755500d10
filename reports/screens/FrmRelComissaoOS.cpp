/*
 * Computes sellers' commission from sold order and coupon items. ItensVendidos returns SQL text
 * giving one row per item with its rate and its share of the sale's exchanges; ImprimirRelatorio
 * wraps that text as a derived table and sums it in one of three ways chosen by opRel. The filters
 * travel as conditions in the text plus parameters bound afterwards, both driven by the same
 * flags, so the two places must be changed together. The remaining methods keep the code boxes and
 * the labels beside them in step.
 */
#include "reports/screens/FrmRelComissaoOS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Exec.h"
#include "core/dm.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadRegistros.h"
#include "registrations/screens/FormCadVendedorNew.h"

namespace reports {

namespace {

// Tenders paid with a credit note are exchanges.
constexpr const char* kTroca = "UPPER(DESCRICAO) LIKE 'NOTA%'";

// The codes are compared as text, so `codigo` must be a text expression, which is why the order
// part casts its column. NULL and any other code fall to PRODUTOS.
std::string Tipo(const std::string& codigo) {
  return "CASE " + codigo + " WHEN '3' THEN 'SERVICOS' WHEN '8' THEN 'COZINHA' ELSE 'PRODUTOS' END";
}

}  // namespace

// UNION ALL matches columns by position and takes their names from the first SELECT. A column
// added to one part must therefore be added at the same place in the other; `comuns` holds the
// stretch they share.
std::string ItensVendidos(bool semCupons, const std::string& condicoes, const std::string& pedidos,
                          const std::string& cupons) {
  // The gross value is rounded per item before any sum: 3.333 x 1.5 = 4.9995 becomes 5.00. For
  // TAXA a seller's rate above zero wins over the product's: seller 2 and product 3 give 2, seller
  // 0 and product 3 give 3.
  const std::string comuns =
      " V.NOME, I.ID_VENDEDOR, I.ID_PRODUTO, COALESCE(P.DESCRICAO, I.DESCRICAO) AS DESCRICAO, COALESCE(I.QTD, 0) AS QTD,"
      " ROUND(CAST(COALESCE(I.VALOR, 0) * COALESCE(I.QTD, 0) AS NUMERIC(18, 4)), 2) AS VLBRUTO,"
      " COALESCE(I.ACRESCIMO, 0) + COALESCE(I.ACRESCIMO_RAT, 0) AS ACRESCIMO,"
      " COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0) AS DESCONTO,"
      " CASE WHEN COALESCE(V.COMISSAO, 0) > 0 THEN V.COMISSAO ELSE COALESCE(P.COMISSAO, 0) END AS TAXA,";
  // Exchanges of 30 on items of 40 and 60 are shared as 12 and 18. S sums every uncancelled item
  // of the sale, outside `condicoes`, so an item keeps its share of 12 even when a filter hides
  // the other one. T and S are grouped before the join; joining the tenders directly would repeat
  // the item rows. NULLIF makes the share NULL when the sale totals zero, so readers of TROCA need
  // COALESCE. Orders with DATA_EMISSAO filled are left out.
  std::string sql =
      "SELECT 'PEDIDO' AS ORIGEM, 'P' || CAST(Q.ID AS VARCHAR(20)) || Q.TIPO_PEDIDO AS CHAVE,"
      " CAST(Q.ID AS VARCHAR(20)) AS VENDA, Q.DATA_PAG AS DATA," + comuns + " " +
      Tipo("CAST(I.TIPO_PRODUTO AS VARCHAR(5))") +
      " AS TIPOPRODUTO, COALESCE(I.TOTAL, 0) AS TOTAL,"
      " COALESCE(T.TROCAS, 0) * COALESCE(I.TOTAL, 0) / NULLIF(S.TOTAL, 0) AS TROCA"
      " FROM QX_PEDIDO_ITEM I INNER JOIN QX_PEDIDO Q ON Q.ID = I.ID AND Q.TIPO_PEDIDO = I.TIPO_PEDIDO"
      " LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO LEFT JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR"
      " LEFT JOIN (SELECT ID, TIPO_PEDIDO, SUM(VALOR) AS TROCAS FROM QX_PEDIDO_FPG WHERE " +
      std::string(kTroca) +
      " GROUP BY ID, TIPO_PEDIDO) T ON T.ID = Q.ID AND T.TIPO_PEDIDO = Q.TIPO_PEDIDO"
      " LEFT JOIN (SELECT ID, TIPO_PEDIDO, SUM(TOTAL) AS TOTAL FROM QX_PEDIDO_ITEM"
      " WHERE COALESCE(CANCELADO, 'N') <> 'S' GROUP BY ID, TIPO_PEDIDO) S"
      " ON S.ID = Q.ID AND S.TIPO_PEDIDO = Q.TIPO_PEDIDO"
      " WHERE COALESCE(Q.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S' AND Q.DATA_EMISSAO IS NULL"
      " AND Q.DATA_PAG >= :T1 AND Q.DATA_PAG < :T2 AND Q.ID_CONTRIBUINTE = :EMPRESA" +
      condicoes + pedidos;
  // The order part stands on its own. The text then has no :D1 or :D2, and `cupons` is ignored.
  if (semCupons) return sql;
  // The company comes from the CAIXA record of the coupon. MIN(ID) takes a single order per
  // coupon, since two orders naming the same coupon would otherwise double its items; a coupon
  // without an order has a NULL VENDA. The prefixes "C" here and "P" above keep the CHAVE of
  // coupons and orders from colliding. Cancelled tenders don't count as exchanges.
  return sql +
         " UNION ALL SELECT 'CUPOM', 'C' || C.SERIAL || '-' || CAST(C.COO AS VARCHAR(20)), CAST(O.ID AS VARCHAR(20)),"
         " C.DATA_MOVIMENTO," + comuns + " " +
         Tipo("P.TIPO") +
         ", COALESCE(I.VALOR_LIQ, 0), COALESCE(T.TROCAS, 0) * COALESCE(I.VALOR_LIQ, 0) / NULLIF(S.TOTAL, 0)"
         " FROM CF_CUPOM_ITEM I INNER JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL"
         " INNER JOIN CAIXA X ON X.ID = C.ID_CAIXA"
         " LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO LEFT JOIN VENDEDOR V ON V.ID = I.ID_VENDEDOR"
         " LEFT JOIN (SELECT COO, SERIAL, SUM(VALOR) AS TROCAS FROM CF_CUPOM_FPG WHERE " +
         kTroca +
         " AND COALESCE(CANCELADO, 'N') <> 'S' GROUP BY COO, SERIAL) T ON T.COO = C.COO AND T.SERIAL = C.SERIAL"
         " LEFT JOIN (SELECT COO, SERIAL, SUM(VALOR_LIQ) AS TOTAL FROM CF_CUPOM_ITEM"
         " WHERE COALESCE(CANCELADO, 'N') <> 'S' GROUP BY COO, SERIAL) S ON S.COO = C.COO AND S.SERIAL = C.SERIAL"
         " LEFT JOIN (SELECT COO, SERIAL, MIN(ID) AS ID FROM QX_PEDIDO WHERE COO IS NOT NULL GROUP BY COO, SERIAL) O"
         " ON O.COO = C.COO AND O.SERIAL = C.SERIAL"
         " WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S'"
         " AND C.DATA_MOVIMENTO BETWEEN :D1 AND :D2 AND X.ID_CONTRIBUINTE = :EMPRESA" +
         condicoes + cupons;
}

TFrmRelComissaoOS::TFrmRelComissaoOS(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Comissão por Vendedor"));
  TitulosProprios({{"NOME", "Vendedor"}, {"DESCRICAO", "Produto"}, {"TAXA", "Comissão %"}, {"VENDA", "Nº pedido"}});
  const auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), pFiltro); };
  EditVendedor = NovaCaixa("EditVendedor", false, 60);
  lblVendedor = rotulo("");
  btnVendedor = NovoBotaoFiltro("btnVendedor", "...");
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Vendedor"), EditVendedor, btnVendedor, lblVendedor})
    LayoutFiltro->addWidget(w);
  AdicionarPeriodo();
  // ImprimirRelatorio picks the statement by index: 0 per product, 1 per seller, and anything else
  // per sale. The screen starts on the per-seller form.
  opRel = new QComboBox(pFiltro);
  opRel->setObjectName("opRel");
  opRel->addItems({QStringLiteral("Detalhado"), QStringLiteral("Simples"), QStringLiteral("Por Venda")});
  opRel->setCurrentIndex(1);
  chkCupom = new QCheckBox(QString::fromUtf8("Não incluir os Cupons"), pFiltro);
  chkCupom->setObjectName("chkCupom");
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Opção de Relatório"), opRel, chkCupom})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  QHBoxLayout* segunda = NovaLinhaFiltro();
  EditIDGrupo = NovaCaixa("EditIDGrupo", false, 60);
  lblGrupo = rotulo("");
  btnGrupo = NovoBotaoFiltro("btnGrupo", "...");
  EditIDSubGrupo = NovaCaixa("EditIDSubGrupo", false, 60);
  lblSubGrupo = rotulo("");
  btnSubGrupo = NovoBotaoFiltro("btnSubGrupo", "...");
  eDITprODUTO = NovaCaixa("eDITprODUTO", false, 200);
  chkNaoContem = new QCheckBox(QString::fromUtf8("Não contém descrição acima"), pFiltro);
  chkNaoContem->setObjectName("chkNaoContem");
  for (QWidget* w : std::initializer_list<QWidget*>{rotulo("Grupo"), EditIDGrupo, btnGrupo, lblGrupo,
                                                    rotulo("Sub-Grupo"), EditIDSubGrupo, btnSubGrupo, lblSubGrupo,
                                                    rotulo("Descriçâo"), eDITprODUTO, chkNaoContem})
    segunda->addWidget(w);
  segunda->addStretch();

  // editingFinished comes on Enter or when the box loses focus, not on each key, so a half-typed
  // code isn't looked up.
  connect(EditVendedor, &QLineEdit::editingFinished, this, &TFrmRelComissaoOS::VendedorSaiu);
  connect(btnVendedor, &QPushButton::clicked, this, &TFrmRelComissaoOS::PesquisaVendedor);
  connect(EditIDGrupo, &QLineEdit::editingFinished, this, [this] { ConferirGrupo(EditIDGrupo, lblGrupo); });
  // The subgroup check is given the group box too, since both codes take part in it.
  connect(EditIDSubGrupo, &QLineEdit::editingFinished, this,
          [this] { ConferirSubGrupo(EditIDGrupo, EditIDSubGrupo, lblSubGrupo); });
  // The picker writes the description to a line edit, while the screen shows it in a label, so a
  // temporary box carries the text across. If it comes back empty the label keeps what it had.
  connect(btnGrupo, &QPushButton::clicked, this, [this] {
    QLineEdit descricao;
    PesquisaGrupoGeral(EditIDGrupo, &descricao);
    if (!descricao.text().isEmpty()) lblGrupo->setText(descricao.text());
  });
  connect(btnSubGrupo, &QPushButton::clicked, this, [this] {
    QLineEdit descricao;
    PesquisaSubGrupoDe(EditIDGrupo, EditIDSubGrupo, &descricao);
    if (!descricao.text().isEmpty()) lblSubGrupo->setText(descricao.text());
  });
}

// Shows the name of the typed seller. The label is cleared first, so a former name can't remain
// beside a new code, and an empty box is accepted as no seller filter.
void TFrmRelComissaoOS::VendedorSaiu() {
  lblVendedor->clear();
  if (EditVendedor->text().trimmed().isEmpty()) return;
  long long id = 0;
  rtl::Variant nome;
  // Text that isn't a number skips the query and leaves `nome` null, so it ends in the same
  // warning as an unknown ID. The box is then emptied, which also drops the filter.
  if (Numero(EditVendedor->text(), id))
    nome = dm_.RESTDataBase.StatementConnection().ExecScalar("SELECT NOME FROM VENDEDOR WHERE ID = :ID", {{"ID", id}});
  if (nome.IsNull()) {
    core::TExec::ShowMess("Vendedor não encontrado.", "Aviso", {"OK"}, core::MessAviso);
    EditVendedor->clear();
    return;
  }
  lblVendedor->setText(QString::fromStdString(nome.AsString()));
}

void TFrmRelComissaoOS::PesquisaVendedor() {
  // Without the registrations data module the picker can't be built, so the button does nothing.
  if (!registrations::dmCadastros) return;
  // The callback fills the label itself, because setText doesn't emit editingFinished and
  // VendedorSaiu won't run for a picked seller.
  registrations::EscolherEm<registrations::TFormCadVendedorNew>(
      dm_, *registrations::dmCadastros, this, [this](db::TQuery& vendedor) {
        EditVendedor->setText(QString::fromStdString(vendedor.FieldByName("ID").AsString()));
        lblVendedor->setText(QString::fromStdString(vendedor.FieldByName("NOME").AsString()));
      });
}

void TFrmRelComissaoOS::ImprimirRelatorio() {
  long long vendedor = 0, grupo = 0, subGrupo = 0;
  // Numero both parses the text and reports whether it held a number. A box where it returns false
  // adds no condition and later binds no parameter.
  const bool porVendedor = Numero(EditVendedor->text(), vendedor), comGrupo = Numero(EditIDGrupo->text(), grupo),
             comSub = Numero(EditIDSubGrupo->text(), subGrupo);
  const std::string descricao = eDITprODUTO->text().toUpper().toStdString();
  // Fuels earn no commission.
  std::string condicoes = " AND COALESCE(P.TIPO, '') <> '2'";
  // The typed text was put in upper case above to match UPPER on the column. The C++ literal '\\'
  // reaches the database as a single backslash, the escape character for the pattern.
  if (!descricao.empty())
    condicoes += std::string(" AND UPPER(COALESCE(P.DESCRICAO, I.DESCRICAO)) ") +
                 (chkNaoContem->isChecked() ? "NOT " : "") + "LIKE :DESCRICAO ESCAPE '\\'";
  // Mind the column names: the subgroup is compared with ID_GRUPO and the group with
  // ID_GRUPO_GERAL.
  if (comSub) condicoes += " AND P.ID_GRUPO = :SUBGRUPO";
  if (comGrupo) condicoes += " AND P.ID_GRUPO_GERAL = :GRUPO";
  if (porVendedor) condicoes += " AND I.ID_VENDEDOR = :VENDEDOR";
  // The conditions go to both parts of the union, so they may use only the aliases common to both:
  // I, P and V. Outside, the rows are known by the column names of the first SELECT.
  const std::string itens = "(" + ItensVendidos(chkCupom->isChecked(), condicoes) + ") R";
  // The commission is on the item's value less its share of the exchanges.
  const std::string comissao = "ROUND(CAST(SUM(TAXA / 100.0 * (TOTAL - COALESCE(TROCA, 0))) AS NUMERIC(18, 4)), 2)";
  const std::string periodo = " de " + TextoData1() + " até " + TextoData2();
  const double w = Largura();
  const int opcao = opRel->currentIndex();
  std::string sql;
  TLayout layout;
  if (opcao == 0) {
    // With a rate of 5, a TOTAL of 40 and a TROCA of 12, the row shows 28.00 and a commission of
    // 1.40. TAXA is in the grouping, so equal descriptions with different rates give separate
    // rows. NOME leads the order because the layout groups on it.
    sql = "SELECT NOME, DESCRICAO, TAXA, SUM(QTD) AS QTD, SUM(TOTAL - COALESCE(TROCA, 0)) AS TOTAL, " + comissao +
          " AS COMISSAO FROM " + itens + " GROUP BY NOME, DESCRICAO, TAXA ORDER BY NOME, DESCRICAO";
    QrTitulo->Text = "Relatório de Comissão de vendas" + periodo;
    layout = {{{"DESCRIÇÃO", "DESCRICAO", 0, 100},
               {"QTD", "QTD", 105, 25, kMascaraComSinal, true, true},
               {"TOTAL", "TOTAL", 135, 30, kMascaraComSinal, true, true},
               {"COMISSÃO", "COMISSAO", w - 30, 30, kMascaraComSinal, true, true}},
              "NOME", "'VENDEDOR ' + NOME", "TOTAL POR VENDEDOR", kMascaraSoma, "TOTAL GERAL"};
  } else if (opcao == 1) {
    // Grouping by ID_VENDEDOR as well as NOME keeps sellers with the same name on separate lines.
    // Gross value, surcharges, discounts and exchanges are summed side by side, while TOTAL
    // already has the exchanges taken off. The layout has no group, only the grand total.
    sql = "SELECT ID_VENDEDOR AS ID, NOME, SUM(QTD) AS QTD, SUM(VLBRUTO) AS vlbruto, SUM(ACRESCIMO) AS acrescimo,"
          " SUM(DESCONTO) AS desconto, SUM(COALESCE(TROCA, 0)) AS TROCAS, SUM(TOTAL - COALESCE(TROCA, 0)) AS TOTAL, " +
          comissao + " AS COMISSAO FROM " + itens + " GROUP BY ID_VENDEDOR, NOME ORDER BY NOME, ID_VENDEDOR";
    QrTitulo->Text = "Relatório de Comissão de vendas Simples" + periodo;
    layout = {{{"NOME", "NOME", 0, 60},
               {"VENDA BRUTA", "vlbruto", 62, 22, kMascaraComSinal, true, true},
               {"ACRÉS", "acrescimo", 86, 18, kMascaraComSinal, true, true},
               {"DESCONTOS", "desconto", 106, 20, kMascaraComSinal, true, true},
               {"TROCAS", "TROCAS", 128, 20, kMascaraComSinal, true, true},
               {"VENDA LÍQUIDA", "TOTAL", 150, 24, kMascaraComSinal, true, true},
               {"COMISSÃO", "COMISSAO", 176, w - 176, kMascaraComSinal, true, true}},
              {}, {}, {}, kMascaraSoma, "TOTAL GERAL"};
  } else {
    // CHAVE tells sales apart where VENDA can't: an order and a coupon may show the same number,
    // and coupons without an order all have NULL. A sale with items of two sellers gives one row
    // under each. The 2 in ORDER BY is the second column, the date. The CASE pair sends each
    // item's commission to either services or the rest, so COZINHA items count under
    // COMISSAOPRODUTOS.
    sql = "SELECT VENDA, " + std::string("MIN(DATA)") +
          " AS DATA, NOME, SUM(TOTAL - COALESCE(TROCA, 0)) AS TOTALOS,"
          " ROUND(CAST(SUM(CASE WHEN TIPOPRODUTO = 'SERVICOS' THEN 0 ELSE TAXA / 100.0 * (TOTAL - COALESCE(TROCA, 0))"
          " END) AS NUMERIC(18, 4)), 2) AS COMISSAOPRODUTOS, ROUND(CAST(SUM(CASE WHEN TIPOPRODUTO = 'SERVICOS' THEN"
          " TAXA / 100.0 * (TOTAL - COALESCE(TROCA, 0)) ELSE 0 END) AS NUMERIC(18, 4)), 2) AS COMISSAOSERVICOS, " +
          comissao + " AS TOTALCOMISSAO FROM " + itens +
          " GROUP BY CHAVE, VENDA, NOME, ID_VENDEDOR ORDER BY NOME, 2, VENDA";
    QrTitulo->Text = "Relatório de Comissão de vendas" + periodo;
    layout = {{{"Nº Pedido", "VENDA", 0, 25},
               {"DATA", "DATA", 27, 25, "dd/mm/yyyy"},
               {"TOTAL OS", "TOTALOS", 70, 30, kMascaraComSinal, true, true},
               {"PEÇAS", "COMISSAOPRODUTOS", 105, 28, kMascaraComSinal, true, true},
               {"SERVIÇOS", "COMISSAOSERVICOS", 138, 28, kMascaraComSinal, true, true},
               {"TOTAL", "TOTALCOMISSAO", w - 30, 30, kMascaraComSinal, true, true}},
              "NOME", "'VENDEDOR ' + NOME + '   COMISSÃO'", "TOTAL POR VENDEDOR", kMascaraSoma, "TOTAL GERAL"};
  }
  // The three branches only prepare text and layout; from here on the steps are common. The
  // statement is closed, replaced, given its parameters and then opened, in that order.
  sqlRelatorio.Close();
  sqlRelatorio.SetSQL(sql);
  // Without the coupons the statement has no day parameters.
  if (db::TParam* d1 = sqlRelatorio.Params().FindParam("D1")) d1->SetAsDate(Inicio());
  if (db::TParam* d2 = sqlRelatorio.Params().FindParam("D2")) d2->SetAsDate(DataDe(data2->date()));
  // The order part is in every statement, so T1 and T2 are too. It compares DATA_PAG with an
  // exclusive end, which takes in payments at any hour of the last day.
  sqlRelatorio.ParamByName("T1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("T2").SetAsDateTime(FimExclusivo());
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  if (!descricao.empty()) sqlRelatorio.ParamByName("DESCRICAO").SetAsString(LikeInicio(descricao));
  // These three repeat the flags that added the conditions, so a parameter is set only when its
  // name is in the text.
  if (comSub) sqlRelatorio.ParamByName("SUBGRUPO").SetAsInteger(subGrupo);
  if (comGrupo) sqlRelatorio.ParamByName("GRUPO").SetAsInteger(grupo);
  if (porVendedor) sqlRelatorio.ParamByName("VENDEDOR").SetAsInteger(vendedor);
  sqlRelatorio.Open();
  MontarLayout(layout);
  std::string empresa;
  // Only the per-seller form prints the company's CNPJ and text on the filter line. The other
  // forms, or an empty Contribuinte, pass an empty string.
  if (opcao == 1) {
    if (!dm_.Contribuinte.Active()) dm_.Contribuinte.Open();
    if (!dm_.Contribuinte.IsEmpty()) empresa = dm_.Contribuinte.FieldByName("CNPJ").AsString() + "-" + TextoEmpresa();
  }
  LinhaFiltro(empresa);
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
