/*
 * Reports the cash of a period, optionally for one desk number, and lets the user enter the
 * counted cash. ImprimirRelatorio calculates the closing once, then either sends it to the printer
 * as text lines or passes it to MontarDetalhado, which lays out the listing and its summary.
 * InformarCaixaFisico writes the expected amounts to dm_.CAIXAFISICO, and TFormCaixaFisicoPedido
 * edits the rows there. The report and the entry screen share that table, so each closes it, sets
 * the desk filter and reopens it before reading.
 */
#include "cashier/screens/FormRelCaixaPedidos.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cashier/CaixaPedidos.h"
#include "cashier/screens/GradeEdicao.h"
#include "cashier/MascaraValor.h"
#include "cashier/screens/ModeloEdicao.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/Parametros.h"
#include "core/dm.h"
#include "platform/report/DataSetSource.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

// 210 less a margin of 6.35 on both sides leaves 197.3. Amount columns are placed from this right
// edge: one 30 wide starts at 167.3.
constexpr double kLarguraPagina = 210 - 2 * 6.35;

QDate QData(rtl::TDateTime d) { return QDate(d.Year(), d.Month(), d.Day()); }

// Lines of the summary: a description and up to three amounts on the right.
class TResumo {
public:
  // Keeps a reference, so the band must outlive this object. Writing starts 2 below the band's
  // top.
  explicit TResumo(report::TBand& banda) : banda_(banda) {}
  void Linha(const std::string& texto, std::vector<std::string> valores = {}, bool negrito = false) {
    report::TTextElement& t = banda_.AddText({0, y_, 100, 5}, texto);
    t.Font.Size = 8;
    t.Font.Bold = negrito;
    // Amounts sit flush right in columns of 30. Three values start at 107.3, 137.3 and 167.3,
    // clear of the text box that ends at 100; a fourth would start the row at 77.3 and overlap it.
    double x = kLarguraPagina - 30.0 * static_cast<double>(valores.size());
    for (const std::string& v : valores) {
      report::TTextElement& e = banda_.AddText({x, y_, 30, 5}, v);
      e.Font.Size = 8;
      e.Font.Bold = negrito;
      e.HAlign = report::THAlign::Right;
      x += 30;
    }
    // The band's height follows the last line written. Espaco moves only y_, so a gap at the very
    // end adds no height.
    y_ += 5;
    banda_.Height = y_;
  }
  void Espaco() { y_ += 3; }

private:
  report::TBand& banda_;
  double y_ = 2;
};

}  // namespace

TFormRelCaixaPedidos::TFormRelCaixaPedidos(core::Tdm& dm, QWidget* parent) : TfrmFiltroRelatorio(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório do Caixa"));
  // The default output; the function can be replaced. It captures dm by reference, so dm must
  // outlive the form.
  EnviarImpressao = [&dm](const std::vector<std::string>& linhas) { dm.EnviarImpressao(linhas); };
  auto* layout = new QHBoxLayout(pFiltro);
  Data1 = new ui::TDateEdit(pFiltro);
  data2 = new ui::TDateEdit(pFiltro);
  Data1->setObjectName("Data1");
  data2->setObjectName("data2");
  for (QDateEdit* d : {Data1, data2}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  layout->addWidget(new QLabel(QString::fromUtf8("Período de"), pFiltro));
  layout->addWidget(Data1);
  layout->addWidget(new QLabel(QString::fromUtf8("Até"), pFiltro));
  layout->addWidget(data2);
  LabelCaixa = new QLabel(QString::fromUtf8("Nº Caixa"), pFiltro);
  EditCaixa = new QLineEdit(pFiltro);
  EditCaixa->setObjectName("EditCaixa");
  layout->addWidget(LabelCaixa);
  layout->addWidget(EditCaixa);
  chkCaixaFisico = new QCheckBox(QString::fromUtf8("Caixa Físico"), pFiltro);
  chkCaixaFisico->setObjectName("chkCaixaFisico");
  layout->addWidget(chkCaixaFisico);
  rbDetalhado = new QRadioButton(QStringLiteral("Detalhado"), pFiltro);
  rbSimples = new QRadioButton(QStringLiteral("Simples"), pFiltro);
  rbDetalhado->setChecked(true);
  layout->addWidget(new QLabel(QString::fromUtf8("Opção"), pFiltro));
  layout->addWidget(rbDetalhado);
  layout->addWidget(rbSimples);
  btnCaixaFisico = NovoBotao(pFiltro, "Informar Caixa Físico", "btnCaixaFisico");
  btnCaixaFisico->hide();
  layout->addWidget(btnCaixaFisico);
  layout->addStretch();
  // The button needs both the tick and a visible desk field, which FormShow shows only when desk
  // shifts are in use.
  connect(chkCaixaFisico, &QCheckBox::toggled, this,
          [this](bool marcado) { btnCaixaFisico->setVisible(marcado && EditCaixa->isVisible()); });
  connect(btnCaixaFisico, &QPushButton::clicked, this, &TFormRelCaixaPedidos::InformarCaixaFisico);
  gDados->DefinirColunas({{"FORMA", "Forma de Pagamento", 18},
                          {"NUMERO", "Nº Pedido", 10},
                          {"NOME", "Cliente", 32},
                          {"DATA_EMISSAO", "Data Cupom", 12},
                          {"DATA_PAG", "Data Pag.", 12},
                          {"TOTAL", "Total", 12}});
  dm.CarregaImpressora();
}

void TFormRelCaixaPedidos::FormShow() {
  TfrmFiltroRelatorio::FormShow();
  // Must run before the date field below is read. Both pickers then start on that date, so the
  // default period is a single day.
  dm_.LerDataHoje();
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  Data1->setDate(QData(hoje));
  data2->setDate(QData(hoje));
  // The parameter can switch the flag on but not off: a value of true set before the form is shown
  // stays.
  FCaixaturnoPV = FCaixaturnoPV || core::TParametros(dm_.ArquivoParams()).Ligado(core::parametros::CAIXATURNOPV);
  if (FCaixaturnoPV) {
    const int aberto = dm_.GetCaixaAberto(dm_.FIDUsuario);
    // Suggests the user's open desk. Without one the field stays blank, which LerCaixa accepts as
    // no desk filter.
    EditCaixa->setText(aberto > 0 ? QString::number(aberto) : QString());
  } else {
    EditCaixa->clear();
    btnCaixaFisico->hide();
  }
  EditCaixa->setVisible(FCaixaturnoPV);
  LabelCaixa->setVisible(FCaixaturnoPV);
}

// The return value says whether the text is usable, and caixa whether a number was given. Blank
// gives true with no number, "7" gives true with 7, and "abc" or "-1" warns and gives false.
// Callers must stop on false, since an empty caixa would otherwise read as all desks.
bool TFormRelCaixaPedidos::LerCaixa(std::optional<int>& caixa) {
  caixa.reset();
  const std::string texto = rtl::Trim(EditCaixa->text().toStdString());
  if (texto.empty()) return true;
  long long numero = 0;
  if (!rtl::TryStrToInt(texto, numero) || numero < 0) {
    core::TExec::ShowMess("Nº Caixa inválido: " + texto, "Aviso", {"OK"}, core::MessAviso);
    return false;
  }
  caixa = static_cast<int>(numero);
  return true;
}

void TFormRelCaixaPedidos::ImprimirRelatorio() {
  std::optional<int> caixa;
  if (!LerCaixa(caixa)) return;
  const rtl::TDateTime inicio = DataDe(Data1->date()), fim = DataDe(data2->date());
  TCaixaPedidos calculo(dm_.RESTDataBase.StatementConnection());
  TFechamentoPedidos f = calculo.Calcular(inicio, fim, caixa);
  const std::string titulo = "RELATÓRIO DE CAIXA DE " + Data1->text().toStdString() + " ATÉ " + data2->text().toStdString();
  if (rbSimples->isChecked()) {
    // Refreshes the time that the next line copies into the closing. The operator is looked up
    // only when a desk number was given.
    dm_.LerHoraHoje();
    f.Impressao = dm_.sqlHoraHojehora().AsDateTime();
    if (caixa) f.Operador = dm_.GetUsuarioCaixa(*caixa);
    EnviarImpressao(ImprimirFechamentoCaixa(f));
    return;
  }
  // Opens the listing that MontarDetalhado counts and sums, so it has to come first.
  calculo.AbrirListagem(sqlRelatorio, pTipoPedido, inicio, fim, caixa);
  // Counted cash belongs to one desk, so the block needs a desk number as well as the tick. That
  // also guarantees caixa holds a value where the filter below reads it.
  const bool comFisico = caixa && chkCaixaFisico->isChecked();
  if (comFisico) {
    dm_.CAIXAFISICO.Close();
    dm_.CAIXAFISICO.SetFilterSQL("ID_CAIXA = " + std::to_string(*caixa));
    dm_.CAIXAFISICO.Open();
  }
  QrTitulo->Text = titulo;
  // The layout and summary must be complete before the base class prints them.
  MontarDetalhado(f, comFisico);
  TfrmFiltroRelatorio::ImprimirRelatorio();
  if (!ArquivoGerado().empty())
    core::TExec::ShowMess("Relatório do caixa salvo em: " + ArquivoGerado(), "Aviso", {"OK"}, core::MessAviso);
}

void TFormRelCaixaPedidos::MontarDetalhado(const TFechamentoPedidos& f, bool comFisico) {
  report::TSection& secao = SecaoDados();
  // The group and detail layout is added once. Later prints find the group and reuse it; adding it
  // again would repeat the headings and fields.
  if (secao.Groups().empty()) {
    report::TGroup& grupo = secao.AddGroup("FORMA");
    grupo.Header.Height = 11;
    grupo.Header.AddExpression({0, 0, 100, 5}, "'FORMA: ' + FORMA").Font.Bold = true;
    // These positions must match the detail fields below: 0, 30 and 120, with the total at the
    // right edge.
    const std::vector<std::pair<const char*, double>> colunas = {{"Nº PEDIDO", 0}, {"CLIENTE", 30}, {"DATA PAG.", 120}};
    for (const auto& [t, x] : colunas) grupo.Header.AddText({x, 5.5, 60, 5}, t).Font.Bold = true;
    grupo.Header.AddText({kLarguraPagina - 30, 5.5, 30, 5}, "TOTAL").HAlign = report::THAlign::Right;
    secao.Detail.Height = 5;
    secao.Detail.AddField({0, 0, 28, 5}, "NUMERO");
    secao.Detail.AddField({30, 0, 88, 5}, "NOME");
    secao.Detail.AddField({120, 0, 30, 5}, "DATA_PAG", "dd/mm/yyyy");
    secao.Detail.AddField({kLarguraPagina - 30, 0, 30, 5}, "TOTAL", kMascara).HAlign = report::THAlign::Right;
    grupo.Footer.Height = 11;
    grupo.Footer.AddText({0, 0.5, 60, 5}, "QUANTIDADE POR FORMA:");
    // In the group footer, so the count and the sum cover one payment form at a time.
    grupo.Footer.AddExpression({60, 0.5, 20, 5}, "Count()");
    grupo.Footer.AddText({0, 5.5, 100, 5}, "TOTAL POR FORMA DE PAGAMENTO").Font.Bold = true;
    grupo.Footer.AddExpression({kLarguraPagina - 30, 5.5, 30, 5}, "Sum(TOTAL)", kMascara).HAlign = report::THAlign::Right;
  }
  report::TBand& resumo = ppReport1.Summary;
  // Unlike the group layout, the summary holds the figures of one run as fixed text, so it starts
  // empty on each print.
  resumo = report::TBand();
  TResumo r(resumo);
  double quantidade = 0, total = 0;
  for (int i = 0; i < sqlRelatorio.RecordCount(); ++i) {
    ++quantidade;
    const rtl::Variant v = sqlRelatorio.RowValue(i, sqlRelatorio.FieldByName("TOTAL").Index());
    // A null TOTAL still counts as a record but adds nothing.
    total += v.IsNull() ? 0.0 : v.AsFloat();
  }
  r.Linha("QUANTIDADE TOTAL: " + rtl::FloatToStr(quantidade), {R(total)}, true);
  r.Espaco();
  // 1. expenses paid at the desk
  double despesas = 0;
  r.Linha("DESPESAS/SAÍDAS", {"VALOR"}, true);
  for (const TDespesaCaixa& d : f.Despesas) {
    r.Linha(d.Referencia, {R(d.Valor)});
    // Kept beyond this block: the sales balance and the general total at the end both subtract it.
    despesas += d.Valor;
  }
  r.Linha("TOTAL", {R(despesas)}, true);
  r.Espaco();
  // 2. sales tenders
  double vendas = 0;
  for (const TTotalForma& t : f.Formas) {
    r.Linha(t.Descricao, {R(t.Total)});
    vendas += t.Total;
  }
  r.Linha("TOTAL", {R(vendas)}, true);
  r.Linha("-DESPESAS/SAÍDA", {R(despesas)});
  // Sales of 1000 with expenses of 150 show 850 here. Customer receipts join only in the last
  // block.
  r.Linha("=TOTAL GERAL", {R(vendas - despesas)}, true);
  r.Espaco();
  // 3. counted cash
  if (comFisico) {
    r.Linha("[CAIXA FISICO]", {}, true);
    r.Linha("FORMA DE PAGAMENTO", {"VALOR CALC.", "VALOR INF.", "DIFERENÇA"}, true);
    double calc = 0, inf = 0;
    db::TTable& fisico = dm_.CAIXAFISICO;
    for (fisico.First(); !fisico.Eof(); fisico.Next()) {
      // Null amounts count as 0, so a form not yet counted shows its whole calculated value as
      // missing.
      const double c = fisico.FieldByName("VALOR_CALC").IsNull() ? 0 : fisico.FieldByName("VALOR_CALC").AsFloat();
      const double v = fisico.FieldByName("VALOR").IsNull() ? 0 : fisico.FieldByName("VALOR").AsFloat();
      // Counted less calculated: 95 counted against 100 gives -5, so a shortage is negative and a
      // surplus positive.
      r.Linha(fisico.FieldByName("DESCRICAO").AsString(), {R(c), R(v), R(v - c)});
      calc += c;
      inf += v;
    }
    r.Linha("TOTAIS", {R(calc), R(inf), R(inf - calc)}, true);
    r.Espaco();
  }
  // 4. customer receipts
  r.Linha("CLIENTES - RECEBIMENTO", {"TOTAL"}, true);
  double recebidoTitulos = 0;
  {
    db::TQuery q(dm_.RESTDataBase);
    std::optional<int> caixa;
    // Reads the desk field again, because the number is not a parameter of this method.
    // ImprimirRelatorio has just accepted the same text, so no second warning appears.
    LerCaixa(caixa);
    // The left joins keep a receipt whose customer or title row is missing. BETWEEN includes both
    // end dates. The desk condition is added only when a number was given, and :CAIXA is set under
    // the same test, since the parameter does not exist otherwise.
    q.SetSQL("SELECT C.RAZAOSOCIAL, D.VALE, R.DVENCIMENTO, R.NVALOR FROM TNOTADUPLICATA_REC R "
             "LEFT JOIN CLIENTES C ON C.ID = R.FK_CLIENTE LEFT JOIN TNOTADUPLICATA D ON D.HANDLE = R.HANDLE "
             "WHERE R.DATA_PAG_ULT BETWEEN :DD1 AND :DD2" +
             std::string(caixa ? " AND R.NUMEROCAIXA = :CAIXA" : "") + " ORDER BY C.RAZAOSOCIAL, R.HANDLE");
    q.ParamByName("DD1").SetAsDate(f.Inicio);
    q.ParamByName("DD2").SetAsDate(f.Fim);
    if (caixa) q.ParamByName("CAIXA").SetAsInteger(*caixa);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const double v = q.FieldByName("NVALOR").IsNull() ? 0 : q.FieldByName("NVALOR").AsFloat();
      // A null due date prints as empty text instead of being converted to a date.
      r.Linha(q.FieldByName("RAZAOSOCIAL").AsString() + "  " + q.FieldByName("VALE").AsString() + "  " +
                  (q.FieldByName("DVENCIMENTO").IsNull() ? "" : rtl::DateToStr(q.FieldByName("DVENCIMENTO").AsDateTime())),
              {R(v)});
      recebidoTitulos += v;
    }
  }
  r.Linha("TOTAL", {R(recebidoTitulos)}, true);
  r.Espaco();
  // 5. receipt tenders and the general total
  r.Linha("FORMA DE PAGAMENTO", {"TOTAL"}, true);
  // Taken from the closing's receipt tenders. This sum, not the titles' total above, enters the
  // general total, so the same receipts are not added twice.
  double recebimentos = 0;
  for (const TTotalForma& t : f.Recebimentos) {
    r.Linha(t.Descricao, {R(t.Total)});
    recebimentos += t.Total;
  }
  r.Linha("+TOTAL RECEBIMENTO", {R(recebimentos)});
  r.Linha("+TOTAL VENDAS", {R(vendas)});
  r.Linha("-DESPESAS/SAÍDA", {R(despesas)});
  // Sales of 1000, receipts of 200 and expenses of 150 give 1050.
  r.Linha("=TOTAL GERAL", {R(vendas + recebimentos - despesas)}, true);
}

void TFormRelCaixaPedidos::InformarCaixaFisico() {
  std::optional<int> caixa;
  if (!LerCaixa(caixa)) return;
  // An open desk is required before anything is calculated. Its number serves when the field is
  // blank, and its date is stamped on the rows written.
  const int aberto = dm_.GetCaixaAbertoDia(dm_.FIDUsuario);
  if (aberto <= 0) {
    core::TExec::ShowMess("Favor Abrir um Caixa!", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  if (!caixa) caixa = aberto;
  // Covers the whole calculation: on an error the message appears and the entry screen is not
  // opened.
  try {
    db::TConnection& con = dm_.RESTDataBase.StatementConnection();
    const rtl::TDateTime dataCaixa = con.ExecScalar("SELECT DATA FROM CAIXA WHERE ID = :ID", {{"ID", aberto}}).AsDateTime();
    db::TTable& fisico = dm_.CAIXAFISICO;
    fisico.Close();
    fisico.SetFilterSQL("ID_CAIXA = " + std::to_string(*caixa));
    fisico.Open();
    // Updates the matching row or appends one. It writes the calculated amount and never VALOR, so
    // counts already entered survive a new calculation. Payment forms are matched by description,
    // ignoring case, and card flags by INDICE.
    const auto gravar = [&](const std::string& indice, const std::string& descricao, double calculado, bool porDescricao) {
      bool achou = false;
      for (fisico.First(); !fisico.Eof() && !achou; ) {
        achou = porDescricao ? rtl::SameText(fisico.FieldByName("DESCRICAO").AsString(), descricao)
                             : fisico.FieldByName("INDICE").AsString() == indice;
        // The cursor moves only while nothing matches, so it rests on the found row and the Edit
        // below changes that one.
        if (!achou) fisico.Next();
      }
      if (achou) {
        fisico.Edit();
      } else {
        // Payment forms pass no index, so a new row takes the next number: with 4 rows present it
        // gets "5". The count is read before Append so that the new row is not included.
        const std::string novo = indice.empty() ? std::to_string(fisico.RecordCount() + 1) : indice;
        fisico.Append();
        fisico.FieldByName("INDICE").SetAsString(novo);
        fisico.FieldByName("DESCRICAO").SetAsString(descricao);
      }
      fisico.FieldByName("DATA").SetAsDateTime(dataCaixa);
      fisico.FieldByName("ID_CAIXA").SetAsInteger(*caixa);
      fisico.FieldByName("VALOR_CALC").SetAsFloat(calculado);
      fisico.Post();
    };
    db::TQuery formas(dm_.RESTDataBase);
    formas.SetSQL("SELECT ID, DESCRICAO FROM TIPOS_PAG ORDER BY ID");
    formas.Open();
    for (formas.First(); !formas.Eof(); formas.Next()) {
      const std::string descricao = formas.FieldByName("DESCRICAO").AsString();
      // Forms whose description starts with CART get no row here; the second loop writes one row
      // per CF_BANDEIRA record.
      if (rtl::StartsText("CART", descricao)) continue;
      // Leaves out cancelled orders and treats a null CANCELADO as not cancelled. Order and tender
      // must both carry the desk number, and the description is compared in upper case on both
      // sides.
      const rtl::Variant soma = con.ExecScalar(
          "SELECT SUM(F.VALOR) FROM QX_PEDIDO P INNER JOIN QX_PEDIDO_FPG F ON F.ID = P.ID AND F.TIPO_PEDIDO = P.TIPO_PEDIDO "
          "WHERE COALESCE(P.CANCELADO, 'N') <> 'S' AND P.ID_CAIXA = :C AND F.ID_CAIXA = :C AND UPPER(F.DESCRICAO) = :D",
          {{"C", *caixa}, {"D", rtl::UpperCase(descricao)}});
      // With no matching tenders SUM gives null, stored as 0, so the form still gets a row where
      // its count can be entered.
      gravar({}, descricao, soma.IsNull() ? 0.0 : soma.AsFloat(), true);
    }
    db::TQuery bandeiras(dm_.RESTDataBase);
    bandeiras.SetSQL("SELECT ID, DESCRICAO FROM CF_BANDEIRA ORDER BY ID");
    bandeiras.Open();
    for (bandeiras.First(); !bandeiras.Eof(); bandeiras.Next()) {
      const long long id = bandeiras.FieldByName("ID").AsInteger();
      // COO and SERIAL here hold the order's ID and type, which together identify the order. Desk
      // and cancellation are tested on the order alone.
      const rtl::Variant soma = con.ExecScalar(
          "SELECT SUM(B.VALOR) FROM CF_BANDEIRAS_FPG B INNER JOIN QX_PEDIDO P ON P.ID = B.COO "
          "AND P.TIPO_PEDIDO = B.SERIAL WHERE COALESCE(P.CANCELADO, 'N') <> 'S' "
          "AND P.ID_CAIXA = :C AND B.ID_BANDEIRA = :B",
          {{"C", *caixa}, {"B", id}});
      // The prefix keeps flag indexes apart from the plain numbers given to payment forms: flag 3
      // is "B3", never "3".
      gravar("B" + std::to_string(id), bandeiras.FieldByName("DESCRICAO").AsString(), soma.IsNull() ? 0.0 : soma.AsFloat(),
             false);
    }
    fisico.Refresh();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao calcular o caixa físico: ", e);
    return;
  }
  // The screen works on the table as left here, open and filtered to the chosen desk.
  TFormCaixaFisicoPedido tela(dm_, this);
  ui::ShowModal(tela);
}

TFormCaixaFisicoPedido::TFormCaixaFisicoPedido(core::Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormCaixaFisicoPedido", {640, 420}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Informar Caixa Físico"));
  moldura.Titulo->setText(windowTitle());
  // VALOR_CALC was filled by InformarCaixaFisico; VALOR takes the counted amount that the detailed
  // report compares with it.
  Grid = new TGradeEdicao(this, dm.CAIXAFISICO, "GridCaixaFisico", {"VALOR"},
                          {{"DESCRICAO", "DESCRIÇÃO", 30}, {"VALOR_CALC", "VALOR CALCULADO", 14},
                           {"VALOR", "VALOR INFORMADO", 14}, {"DIF", "DIFERENÇA", 12}});
  moldura.Layout->addWidget(Grid, 1);
  auto* botoes = new QHBoxLayout();
  btnSalvar = NovoBotao(this, "Salvar", "btnSalvar");
  btnCancelar = NovoBotao(this, "Cancelar", "btnCancelar");
  botoes->addStretch();
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  moldura.Layout->addLayout(botoes);
  connect(btnSalvar, &QPushButton::clicked, this, [this] {
    try {
      // Completes a row still being edited before the dialog closes. If that fails, the message
      // appears and the screen stays open with the entry, as accept is not reached.
      dm_.CAIXAFISICO.CheckBrowseMode();
    } catch (const std::exception& e) {
      MostrarErro("Erro ao salvar: ", e);
      return;
    }
    accept();
  });
  connect(btnCancelar, &QPushButton::clicked, this, [this] {
    // Drops only the row still being edited. Rows already posted stay, including the calculated
    // amounts written before the screen opened.
    if (dm_.CAIXAFISICO.State() != db::TDataSetState::Browse) dm_.CAIXAFISICO.Cancel();
    reject();
  });
}

}  // namespace cashier
