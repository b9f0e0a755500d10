/*
 * Shows a year of the gas map as a list of months, with the chosen month's figures, purchase notes
 * and sales beside it. The cursor of sqlMes ties the two sides together: each move runs MesMudou,
 * which opens that month's documents and fills the labels. Actions take the month's key from
 * MesEscolhido, leave the work to functions that receive that key, and, where data may have
 * changed, call Recarregar to read the year again and return to the same month.
 */
#include "fuel/screens/FormMapaGas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "fuel/screens/FormMapaGasInclusaoCF.h"
#include "fuel/screens/FormMapaInclusao.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"

namespace fuel {

namespace {

using cashier::NovoBotao;
using cashier::Q;

// ShowMess gives the index of the pressed button, so just the first one, "SIM", counts as a yes.
bool Confirma(const std::string& texto) {
  return core::TExec::ShowMess(texto, "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) == 0;
}

QLabel* Valor(QWidget* pai, QGridLayout* grade, int linha, const char* rotulo, const char* nome) {
  grade->addWidget(new QLabel(QString::fromUtf8(rotulo), pai), linha, 0);
  auto* l = new QLabel(pai);
  l->setObjectName(nome);
  grade->addWidget(l, linha, 1);
  return l;
}

}  // namespace

// sqlMes belongs to the form, while cad_ is held by reference and supplies the tables of both
// document grids, so it must outlive the dialog. The year's signal and AfterScroll are connected
// last, once the labels that MesMudou writes to exist.
TFormMapaGas::TFormMapaGas(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent), sqlMes(dm.RESTDataBase, "sqlMes"), cad_(cad) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormMapaGas", {1200, 720}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Mapa Gás"));
  moldura.Titulo->setText(windowTitle());
  MostrarRelatorio = [](report::TPreparedReport& r) { report::SendPrepared(r, {}); };

  auto* corpo = new QHBoxLayout();
  auto* esquerda = new QVBoxLayout();
  auto* ano = new QHBoxLayout();
  EditAno = new QSpinBox(this);
  EditAno->setObjectName("EditAno");
  EditAno->setRange(2000, 2100);
  ano->addWidget(new QLabel(QStringLiteral("Ano"), this));
  ano->addWidget(EditAno);
  esquerda->addLayout(ano);
  GridMeses = cashier::NovaGrade(this, sqlMes, "GridMeses", {{"NOMEMES", "MÊS"}, {"DESCRICAO", "DESCRIÇÃO"}});
  esquerda->addWidget(GridMeses, 1);
  // The tuples carry the address of each button member because the buttons are created inside the
  // loop; a copy of the pointer would leave the member itself unset.
  for (auto [botao, texto, nome] : {std::tuple{&btnIncluirMovimento, "INCLUIR MOVIMENTO", "btnIncluirMovimento"},
                                    std::tuple{&btnExcluirMovimento, "EXCLUIR MOVIMENTO", "btnExcluirMovimento"},
                                    std::tuple{&btnImprimir, "IMPRIMIR MAPA", "btnImprimir"},
                                    std::tuple{&btnAtualizar, "ATUALIZAR MAPA", "btnAtualizar"}}) {
    *botao = NovoBotao(this, texto, nome);
    esquerda->addWidget(*botao);
  }
  corpo->addLayout(esquerda, 1);

  auto* direita = new QVBoxLayout();
  auto* dados = new QGridLayout();
  LabelDistribuidor = Valor(this, dados, 0, "Distribuidor", "LabelDistribuidor");
  LabelTipo = Valor(this, dados, 1, "Tipo de Instalação", "LabelTipo");
  LabelCapacidade = Valor(this, dados, 2, "Capacidade", "LabelCapacidade");
  LabelPeso = Valor(this, dados, 3, "Peso", "LabelPeso");
  LabelCNP = Valor(this, dados, 4, "CNP", "LabelCNP");
  LabelAnterior = Valor(this, dados, 5, "Saldo Anterior", "LabelAnterior");
  LabelEntradas = Valor(this, dados, 6, "Entradas", "LabelEntradas");
  LabelSaidas = Valor(this, dados, 7, "Saídas", "LabelSaidas");
  LabelSaldo = Valor(this, dados, 8, "Saldo Mês Seguinte", "LabelSaldo");
  QFont negrito = LabelSaldo->font();
  negrito.setBold(true);
  LabelSaldo->setFont(negrito);
  direita->addLayout(dados);
  direita->addWidget(new QLabel(QStringLiteral("NOTAS DE COMPRAS/ENTRADA"), this));
  GridEntradas = cashier::NovaGrade(this, cad_.MAPA_GAS_ENTRADA, "GridEntradas",
                                    {{"DATA", "Data"}, {"NUMERONF", "Número NF-e"}, {"SERIENF", "Série"},
                                     {"QTD", "Qtd."}, {"VALOR", "Valor"}});
  direita->addWidget(GridEntradas, 1);
  auto* botoesEntrada = new QHBoxLayout();
  btnIncluirNota = NovoBotao(this, "Incluir Nota", "btnIncluirNota");
  btnApagarNota = NovoBotao(this, "Apagar Nota", "btnApagarNota");
  botoesEntrada->addWidget(btnIncluirNota);
  botoesEntrada->addWidget(btnApagarNota);
  direita->addLayout(botoesEntrada);
  direita->addWidget(new QLabel(QString::fromUtf8("NOTAS DE VENDAS/SAÍDAS"), this));
  GridSaidas = cashier::NovaGrade(this, cad_.MAPA_GAS_SAIDA, "GridSaidas",
                                  {{"COO", "Seq. Venda"}, {"NUMERONF", "Número NF-e"}, {"SERIENFE", "Série"},
                                   {"MODELO", "Modelo"}, {"QTD", "Qtd."}, {"VALOR", "Valor"}});
  direita->addWidget(GridSaidas, 1);
  auto* botoesSaida = new QHBoxLayout();
  btnIncluirVenda = NovoBotao(this, "Incluir Venda", "btnIncluirVenda");
  btnApagarVenda = NovoBotao(this, "Apagar Venda", "btnApagarVenda");
  botoesSaida->addWidget(btnIncluirVenda);
  botoesSaida->addWidget(btnApagarVenda);
  direita->addLayout(botoesSaida);
  corpo->addLayout(direita, 2);
  core::CorpoDaMoldura(moldura)->addLayout(corpo, 1);

  connect(EditAno, qOverload<int>(&QSpinBox::valueChanged), this, [this] { AbrirAno(); });
  sqlMes.AfterScroll = [this](db::TDataSet&) { MesMudou(); };
  connect(btnIncluirMovimento, &QPushButton::clicked, this, &TFormMapaGas::IncluirMovimentoClick);
  connect(btnExcluirMovimento, &QPushButton::clicked, this, &TFormMapaGas::ExcluirMovimentoClick);
  connect(btnImprimir, &QPushButton::clicked, this, &TFormMapaGas::ImprimirMapaClick);
  connect(btnAtualizar, &QPushButton::clicked, this, &TFormMapaGas::AtualizarMapaClick);
  connect(btnIncluirNota, &QPushButton::clicked, this, &TFormMapaGas::IncluirNotaClick);
  connect(btnIncluirVenda, &QPushButton::clicked, this, &TFormMapaGas::IncluirVendaClick);
  connect(btnApagarNota, &QPushButton::clicked, this, [this] { ApagarDocumento(false); });
  connect(btnApagarVenda, &QPushButton::clicked, this, [this] { ApagarDocumento(true); });
}

void TFormMapaGas::FormShow() {
  TFormPadrao::FormShow();
  // Without the blocker a changed year would run AbrirAno through valueChanged and then again
  // below. The direct call cannot be dropped instead, since setValue sends no signal when the box
  // already holds that year.
  const QSignalBlocker bloqueio(EditAno);
  EditAno->setValue(dm_.sqlDataHojedata().AsDateTime().Year());
  AbrirAno();
}

void TFormMapaGas::AbrirAno() {
  try {
    AbrirMesesDoAno(sqlMes, EditAno->value());
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao abrir o mapa: ", e);
  }
  // Called directly, and after a failure too, so that the right side is cleared when the year has
  // no month for the cursor to move to.
  MesMudou();
}

// Gives the month, year and product of the current row, or nothing when the list is closed or
// empty. The key is a copy of the values, so it stays usable after sqlMes is reopened, which
// Recarregar depends on.
std::optional<TChaveMapa> TFormMapaGas::MesAtual() {
  if (!sqlMes.Active() || sqlMes.IsEmpty()) return std::nullopt;
  return TChaveMapa{static_cast<int>(sqlMes.FieldByName("MES").AsInteger()),
                    static_cast<int>(sqlMes.FieldByName("ANO").AsInteger()),
                    static_cast<int>(sqlMes.FieldByName("ID_PRODUTO").AsInteger())};
}

// MesAtual with a message when there is no month, for the buttons; MesMudou and Recarregar use the
// silent form because an empty list is normal there.
std::optional<TChaveMapa> TFormMapaGas::MesEscolhido() {
  std::optional<TChaveMapa> mes = MesAtual();
  if (!mes)
    core::TExec::ShowMess(
        "Nenhum mês do mapa escolhido. Escolha um mês na lista ou crie-o com \"INCLUIR MOVIMENTO\".", "Aviso",
        {"OK"}, core::MessAviso);
  return mes;
}

void TFormMapaGas::MesMudou() {
  const std::optional<TChaveMapa> mes = MesAtual();
  const auto q2 = [](double v) { return Q(rtl::FormatFloat("###,###,##0.00", v)); };
  if (!mes) {
    for (QLabel* l : {LabelDistribuidor, LabelTipo, LabelCapacidade, LabelPeso, LabelCNP, LabelAnterior,
                      LabelEntradas, LabelSaidas, LabelSaldo})
      l->clear();
    // Closing the tables takes the previous month's documents out of the grids and makes
    // ApagarDocumento stop at its Active test.
    for (db::TTable* t : {&cad_.MAPA_GAS_ENTRADA, &cad_.MAPA_GAS_SAIDA}) t->Close();
    return;
  }
  AbrirMes(cad_, *mes);
  LabelDistribuidor->setText(Q(sqlMes.FieldByName("RAZAOSOCIAL").AsString()));
  LabelTipo->setText(Q(sqlMes.FieldByName("TIPO_INST").AsString()));
  LabelCapacidade->setText(q2(sqlMes.FieldByName("CAPACIDADE").AsFloat()));
  LabelPeso->setText(q2(sqlMes.FieldByName("PESO").AsFloat()));
  LabelCNP->setText(Q(sqlMes.FieldByName("CNP").AsString()));
  LabelAnterior->setText(q2(sqlMes.FieldByName("QTD_ANT").AsFloat()));
  LabelEntradas->setText(q2(sqlMes.FieldByName("QTD_ENTRADA").AsFloat()));
  LabelSaidas->setText(q2(sqlMes.FieldByName("QTD_VENDA").AsFloat()));
  LabelSaldo->setText(q2(sqlMes.FieldByName("QTD_MES").AsFloat()));
}

// The key must be read before the year is reopened, as that loses the current row. Locate needs no
// year, because the list holds a single one. After a month is deleted it finds no match, and
// MesMudou shows whichever row is then current, or clears the right side.
void TFormMapaGas::Recarregar() {
  const std::optional<TChaveMapa> mes = MesAtual();
  AbrirMesesDoAno(sqlMes, EditAno->value());
  if (mes)
    sqlMes.Locate("MES;ID_PRODUTO", {rtl::Variant(static_cast<std::int64_t>(mes->Mes)),
                                     rtl::Variant(static_cast<std::int64_t>(mes->Produto))});
  MesMudou();
}

void TFormMapaGas::IncluirMovimentoClick() {
  TFormMapaInclusao inclusao(dm_, cad_, EditAno->value(), this);
  ui::ShowModal(inclusao);
  Recarregar();
}

void TFormMapaGas::ExcluirMovimentoClick() {
  const std::optional<TChaveMapa> mes = MesEscolhido();
  // The order of the tests keeps the question from appearing when no month is chosen; MesEscolhido
  // has then already shown its message.
  if (!mes || !Confirma("Confirma exclusão do movimento selecionado")) return;
  try {
    ExcluirMovimento(dm_, *mes);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao excluir: ", e);
  }
  Recarregar();
}

// The month is settled before the dialog opens, so the user does not fill in a note that has
// nowhere to go. The dialog object must live until IncluirEntrada has run, because Documento is
// read from it after it closes.
void TFormMapaGas::IncluirNotaClick() {
  const std::optional<TChaveMapa> mes = MesEscolhido();
  if (!mes) return;
  TFormMapaGasInclusaoNF dialogo(dm_, this);
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return;
  try {
    IncluirEntrada(dm_, cad_, *mes, dialogo.Documento());
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao incluir: ", e);
  }
  Recarregar();
}

void TFormMapaGas::IncluirVendaClick() {
  const std::optional<TChaveMapa> mes = MesEscolhido();
  if (!mes) return;
  TFormMapaGasInclusaoCF dialogo(dm_, this);
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return;
  try {
    IncluirSaida(dm_, cad_, *mes, dialogo.Documento());
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao incluir: ", e);
  }
  Recarregar();
}

// Deletes the current row of the sales table when saida is true, of the purchases table otherwise.
// The totals are updated after Delete so that they no longer count the document, and the reload
// then brings the new figures to the labels. An empty table ends the action without a message.
void TFormMapaGas::ApagarDocumento(bool saida) {
  const std::optional<TChaveMapa> mes = MesEscolhido();
  db::TTable& documentos = saida ? cad_.MAPA_GAS_SAIDA : cad_.MAPA_GAS_ENTRADA;
  if (!mes || !documentos.Active() || documentos.IsEmpty()) return;
  if (!Confirma(saida ? "Confirma a exclusão da venda abaixo?" : "Confirma a exclusão da nota abaixo?")) return;
  try {
    documentos.Delete();
    AtualizarTotaisMapa(dm_, cad_, *mes);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao excluir: ", e);
  }
  Recarregar();
}

void TFormMapaGas::AtualizarMapaClick() {
  const std::optional<TChaveMapa> mes = MesEscolhido();
  if (!mes) return;
  try {
    AtualizarMapa(dm_, cad_, *mes);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao atualizar: ", e);
    // Leaves here so that a failed update neither reloads the list nor reaches the success
    // message.
    return;
  }
  Recarregar();
  core::TExec::ShowMess("Planilha Atualizada com sucesso!", "Aviso", {"OK"}, core::MessConfirma);
}

void TFormMapaGas::ImprimirMapaClick() {
  const std::optional<TChaveMapa> mes = MesEscolhido();
  if (!mes) return;
  // Index 0 is "Detalhado"; any other result prints the simple map.
  const bool detalhado =
      core::TExec::ShowMess("Escolha uma opção.", "Pergunta", {"Detalhado", "Simples"}, core::MessPergunta) == 0;
  try {
    // Kept in a named variable because MostrarRelatorio takes the report by non-const reference,
    // which a temporary cannot bind to.
    report::TPreparedReport mapa = PrepararMapa(dm_, *mes, detalhado, HojeEstacao);
    MostrarRelatorio(mapa);
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao imprimir: ", e);
  }
}

}  // namespace fuel
