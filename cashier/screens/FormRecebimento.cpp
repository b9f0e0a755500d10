/*
 * Receives payment for a customer's open titles and shows the receipt. Opening the screen loads
 * the interest rule and runs the title query, which works out interest, fine and corrected balance
 * for its rows. The selected rows feed the footer and btnReceberClick, which hands their total to
 * the tender dialog. Once that is accepted, Concluir turns the same row numbers into title
 * handles, records the receipt and prints it. The row numbers are taken before the dialog opens
 * and used after it closes, so the query must not be reopened or reordered in between.
 */
#include "cashier/screens/FormRecebimento.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "cashier/screens/FormInformaValorRec.h"
#include "cashier/FormasCupom.h"
#include "cashier/LinhasRelatorio.h"
#include "cashier/MascaraValor.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

}  // namespace

report::TPreparedReport PrepararRecibo(const TEmpresaRecibo& e, const TReciboRecebimento& r) {
  // Both tables share these six widths, which add up to 190, so their headings, rows and totals
  // each pass six cells in the same order. The company and customer lines pass a single cell.
  TLinhasRelatorio l({50, 30, 25, 28, 28, 29});
  l.Titulo(e.RazaoSocial);
  l.Linha({e.Endereco + ", " + e.Numero + " " + e.Complemento});
  l.Linha({e.Bairro + " " + e.Cidade + " - " + e.Uf + " " + e.Cep});
  l.Linha({"Fone: " + e.Fone + " Email: " + e.Email});
  l.Linha({"CNPJ: " + e.Cnpj + "  Insc. " + e.Ie});
  l.Branco();
  l.Linha({TituloRecibo(r.Numero, r.SegundaVia), "", "", "", "", rtl::FormatDateTime("dd/mm/yyyy hh:nn", r.Emissao)}, true);
  l.Linha({"Cliente"});
  l.Linha({r.Cnpj + "-" + r.Nome});
  l.Branco();
  l.Titulo("2. DUPLICATAS");
  l.Linha({"Documento", "Nº DO VALE", "Vencimento", "Valor", "Desconto", "Valor Pago"}, true);
  // Totals add the raw amounts while the rows are written; R only formats the text. Gross values
  // of 100 and 50 with discounts of 10 and 0 print 150 and 10 in the total line.
  double bruto = 0, desconto = 0, pago = 0;
  for (const TLinhaTituloRecibo& t : r.Titulos) {
    l.Linha({t.DOC, t.VALE, rtl::DateToStr(t.VENCIMENTO), R(t.VALORBRUTO), R(t.DESCONTO), R(t.Valor)});
    bruto += t.VALORBRUTO;
    desconto += t.DESCONTO;
    pago += t.Valor;
  }
  l.Linha({"TOTAL", "", "", R(bruto), R(desconto), R(pago)}, true);
  l.Branco();
  l.Titulo("3. RECEBIMENTOS");
  l.Linha({"FORMAS DE PAGAMENTO", "BANCO", "AGÊNCIA", "CONTA", "Nº CHEQUE", "VALOR"}, true);
  // Summed from the tenders, apart from the titles' paid total above; nothing here compares the
  // two.
  double recebido = 0;
  for (const TLinhaRecebimento& p : r.Pagamentos) {
    l.Linha({p.Descricao, p.Banco, p.Agencia, p.ContaCheque, p.Cheque, R(p.Valor)});
    recebido += p.Valor;
  }
  l.Linha({"TOTAL PAGO", "", "", "", "", R(recebido)}, true);
  return l.Preparar();
}

TFormRecebimento::TFormRecebimento(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), SqlValesCR(dm.RESTDataBase, "SqlValesCR") {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormRecebimento", {980, 520}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Recebimento"));
  LabelTitulo = moldura.Titulo;
  MostrarRecibo = [](report::TPreparedReport& recibo) { report::SendPrepared(recibo, {}); };

  // The customer's open titles, as the shared statement lists them.
  SqlValesCR.SetSQL(dm.sqlDuplicatas.SQL());
  // The calculation below reads SALDO as a number and DVENCIMENTO as a date, so the types are set
  // before the query is opened.
  SqlValesCR.SetFieldType("DVENCIMENTO", db::TFieldType::Date);
  SqlValesCR.SetFieldType("DATA_VENDA", db::TFieldType::Date);
  SqlValesCR.SetFieldType("SALDO", db::TFieldType::Float);
  SqlValesCR.AddCalcField("VJUROS", db::TFieldType::Float);
  SqlValesCR.AddCalcField("VMULTA", db::TFieldType::Float);
  SqlValesCR.AddCalcField("VALOR_CORRIGIDO", db::TFieldType::Float);
  // Works from the row's balance and due date. The lambda captures the form, so it uses the
  // HojeEstacao and regra_ held when it runs, not those at construction; AbrirTitulos therefore
  // loads regra_ before opening the query.
  SqlValesCR.OnCalcFields = [this](db::TDataSet& ds) {
    const TCorrecao c = CorrigirTitulo(ds.FieldByName("SALDO").AsFloat(), ds.FieldByName("DVENCIMENTO").AsDateTime(),
                                       HojeEstacao, regra_);
    ds.FieldByName("VJUROS").SetAsFloat(c.VJUROS);
    ds.FieldByName("VMULTA").SetAsFloat(c.VMULTA);
    ds.FieldByName("VALOR_CORRIGIDO").SetAsFloat(c.VALOR_CORRIGIDO);
  };
  // Amounts as money: "123,80", never "123,8".
  SqlValesCR.AfterOpen = [](db::TDataSet& ds) {
    // The column list belongs to the shared statement, so a field it does not return is skipped
    // rather than demanded.
    for (const char* campo : {"NVALOR", "VALOR_PAG_ULT", "SALDO", "VJUROS", "VMULTA", "VALOR_CORRIGIDO"})
      if (db::TField* f = ds.FindField(campo)) f->DisplayFormat = "###,###,##0.00";
  };

  GridAb = NovaGrade(this, SqlValesCR, "GridAb",
                     {{"HANDLE", "Sequêncial"},
                      {"VALE", "Nº Vale"},
                      {"N_CUPOM", "Doc CF."},
                      {"DATA_VENDA", "Data Venda"},
                      {"CNUMERO", "Parcela"},
                      {"DVENCIMENTO", "Vencimento"},
                      {"NVALOR", "Val. Nominal"},
                      {"VALOR_PAG_ULT", "Val. Pag."},
                      {"SALDO", "Saldo"},
                      {"VJUROS", "Juros"},
                      {"VMULTA", "Multa"},
                      {"VALOR_CORRIGIDO", "Saldo Devedor"}});
  // In this mode a click toggles one row and leaves the others selected, so several titles can be
  // picked without a modifier key.
  GridAb->setSelectionMode(QAbstractItemView::MultiSelection);
  moldura.Layout->addWidget(GridAb);
  auto* rodape = new QHBoxLayout();
  // The frame lays its pieces edge to edge: the footer keeps its texts apart.
  rodape->setSpacing(8);
  chkMarcarTodos = new QCheckBox(QStringLiteral("Marcar Todos"), this);
  // The object name differs from the member name; a lookup by object name has to use this one.
  chkMarcarTodos->setObjectName("chkNaoImprime");
  LabelSelecionados = new QLabel(this);
  LabelSelecionados->setObjectName("LabelSelecionados");
  LabelTotal = new QLabel(this);
  LabelTotal->setObjectName("LabelTotal");
  btnReceber = NovoBotao(this, "&Receber", "btnVisualizar");
  rodape->addWidget(chkMarcarTodos);
  rodape->addWidget(LabelSelecionados);
  rodape->addStretch();
  rodape->addWidget(new QLabel(QStringLiteral("Total Selecionado:"), this));
  rodape->addWidget(LabelTotal);
  rodape->addWidget(btnReceber);
  moldura.Layout->addLayout(rodape);

  connect(GridAb->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelecaoMudou(); });
  connect(chkMarcarTodos, &QCheckBox::toggled, this, &TFormRecebimento::MarcarTodos);
  connect(btnReceber, &QPushButton::clicked, this, &TFormRecebimento::btnReceberClick);
}

void TFormRecebimento::FormShow() {
  TFormPadrao::FormShow();
  // Copied at show time, so a window title set after construction also reaches the frame.
  LabelTitulo->setText(windowTitle());
  AbrirTitulos();
}

void TFormRecebimento::AbrirTitulos() {
  // Comes before Open because the calculated fields use the rule.
  regra_ = LerRegraJuros(dm_, EmpresaAtual(dm_));
  SqlValesCR.Close();
  // IDCliente is text and must be set before the screen is shown; the parameter takes its
  // whole-number part.
  SqlValesCR.ParamByName("FK_CLIENTE").SetAsInteger(static_cast<int>(ValorSangria(IDCliente)));
  SqlValesCR.Open();
  // Brings the footer in line with the reloaded list even if no selection signal was sent.
  SelecaoMudou();
}

std::vector<int> TFormRecebimento::LinhasSelecionadas() const {
  std::vector<int> linhas;
  for (const QModelIndex& i : GridAb->selectionModel()->selectedRows()) linhas.push_back(i.row());
  // Qt does not promise selectedRows in row order. Rows clicked as 4, 1, 3 come back as 1, 3, 4,
  // and Concluir passes the titles on in that order.
  std::sort(linhas.begin(), linhas.end());  // the list's order: by due date
  return linhas;
}

void TFormRecebimento::SelecaoMudou() {
  const std::vector<int> linhas = LinhasSelecionadas();
  double total = 0;
  // With the query closed there is no column to look up, so the total stays 0.
  if (SqlValesCR.Active()) {
    const int coluna = SqlValesCR.FieldByName("NVALOR").Index();
    // Adds NVALOR, as btnReceberClick does, so the footer shows the amount the tender dialog
    // receives. Change the two sums together.
    for (int l : linhas) total += SqlValesCR.RowValue(l, coluna).AsFloat();
  }
  LabelSelecionados->setText(Q("Registros Selecionados: " + std::to_string(linhas.size())));
  LabelTotal->setText(Q(R(total)));
}

void TFormRecebimento::MarcarTodos(bool marcar) {
  if (marcar)
    GridAb->selectAll();
  else
    GridAb->clearSelection();
}

void TFormRecebimento::btnReceberClick() {
  const std::vector<int> linhas = LinhasSelecionadas();
  if (linhas.empty()) {
    core::TExec::ShowMess("Favor selecionar pelo menos 1 recebimento.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  double total = 0;
  const int coluna = SqlValesCR.FieldByName("NVALOR").Index();
  for (int l : linhas) total += SqlValesCR.RowValue(l, coluna).AsFloat();
  TFormInformaValorRec pagamento(dm_, this);
  pagamento.IDCliente = IDCliente;
  pagamento.DefinirTotal(total);
  // Runs after the customer and total are set, so the hook sees a dialog ready for input and may
  // still change it.
  if (AntesDoPagamento) AntesDoPagamento(pagamento);
  // Cancelling leaves this screen open with its selection untouched.
  if (ui::ShowModal(pagamento) != QDialog::Accepted) return;
  Concluir(pagamento, linhas);
  accept();
}

// Gathers the request from three places: amounts and tenders from the accepted dialog, title
// handles from the query rows, and the date from the screen.
void TFormRecebimento::Concluir(const TFormInformaValorRec& pagamento, const std::vector<int>& linhas) {
  TRecebimento r;
  r.Cliente = static_cast<int>(ValorSangria(IDCliente));
  r.Valor = pagamento.ValorRecebido();
  r.Desconto = pagamento.Desconto();
  r.TotalDevedor = pagamento.Total();
  r.Linhas = pagamento.Linhas();
  r.HojeEstacao = HojeEstacao;
  const int coluna = SqlValesCR.FieldByName("HANDLE").Index();
  // Each row number becomes the HANDLE found on that row; rows 0 and 2 with handles 51 and 60 give
  // the titles 51, 60.
  for (int l : linhas) r.Titulos.push_back(static_cast<int>(SqlValesCR.RowValue(l, coluna).AsInteger()));
  TReciboRecebimento recibo;
  // The try covers only the recording. A failure is reported and ends the method with no warning
  // or print, while an error raised later in printing is not mistaken for a failed receipt.
  try {
    recibo = ConcluirRecebimento(dm_, r);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Não foi possível concluir o recebimento: ") + e.what(), "Erro", {"OK"},
                          core::MessError);
    return;
  }
  AvisarFormasSemConta(r.Linhas);
  // Held in a variable because MostrarRecibo takes a non-const reference, which a temporary cannot
  // bind to.
  report::TPreparedReport impresso = PrepararRecibo(LerEmpresaRecibo(dm_), recibo);
  MostrarRecibo(impresso);
}

// A tender whose payment form has no account is received but reaches no
// cash book: a new installation's forms start without one, and the cash
// book then showed nothing of the receipt without a word.
void TFormRecebimento::AvisarFormasSemConta(const std::vector<TLinhaRecebimento>& linhas) {
  std::string formas;
  for (const TLinhaRecebimento& l : linhas) {
    // Left out are tenders with an account, tenders paid with credit notes and names already in
    // the text, so two "Pix" tenders without an account are named once.
    if (l.Conta > 0 || !l.Notas.empty() || formas.find(l.Descricao) != std::string::npos) continue;
    // The separator goes before each name but the first, as in "Pix, Boleto".
    formas += (formas.empty() ? "" : ", ") + l.Descricao;
  }
  if (formas.empty()) return;
  core::TExec::ShowMess("O recebimento foi concluído, mas não foi lançado no Livro Caixa: a forma de pagamento " +
                            formas +
                            " não tem conta. Cadastre a conta em Cadastros → Contas e informe-a na forma de "
                            "pagamento em Cadastros → Tipos de Pagamento.",
                        "Aviso", {"OK"}, core::MessAviso);
}

}  // namespace cashier
