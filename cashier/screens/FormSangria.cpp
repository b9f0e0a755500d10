/*
 * Shows one editable amount per payment form and writes each positive one as an expense of type
 * SANGRIA on a cashier opening. The constructor builds the list; FormShow, which relies on
 * pOperacao and vVendedor being set before it, fills the attendants and hides them in order-desk
 * mode. GravarClick finds the opening and checks that there is something to write, then Gravar
 * inserts row by row and, in that mode, prints. The cells themselves record what is still to be
 * written, so a failed insert leaves its own and the later amounts for the next try.
 */
#include "cashier/screens/FormSangria.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "cashier/screens/PecasTela.h"
#include "cashier/Sangria.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"

namespace cashier {

namespace {

// The conferred opening's date; false when no opening has the id.
bool DataDoCaixa(core::Tdm& dm, int caixa, rtl::TDateTime& data) {
  // data stays untouched when no row comes back, so the caller must test the result before using
  // it.
  db::TQuery consulta(dm.RESTDataBase);
  consulta.SetSQL("SELECT DATA FROM CAIXA WHERE ID = :ID");
  consulta.ParamByName("ID").SetAsInteger(caixa);
  consulta.Open();
  if (consulta.IsEmpty()) return false;
  data = consulta.FieldByName("DATA").AsDateTime();
  return true;
}

// Blocks the calling thread; zero or a negative time skips the wait, so PausaImpressaoMs = 0 turns
// the pauses off.
void Pausa(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

TFormSangria::TFormSangria(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormSangria", {460, 440}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Sangria"));
  LabelTitulo = moldura.Titulo;
  // The default holds dm by reference, so the data module must outlive the form.
  Imprimir = [&dm](const std::vector<std::string>& linhas) { dm.EnviarImpressao(linhas); };

  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(8, 8, 8, 8);
  auto* rotulo = new QLabel(QStringLiteral("VENDEDOR"), this);
  rotulo->setObjectName("LabelVendedor");
  cbxVendedor = new QComboBox(this);
  cbxVendedor->setObjectName("cbxVendedor");
  corpo->addWidget(rotulo);
  corpo->addWidget(cbxVendedor);

  Lista = new QTableWidget(static_cast<int>(FormasSangria().size()), 2, this);
  Lista->setObjectName("Lista");
  Lista->setHorizontalHeaderLabels({QString::fromUtf8("DESCRIÇÃO"), QStringLiteral("VALOR")});
  Lista->verticalHeader()->hide();
  Lista->horizontalHeader()->setStretchLastSection(true);
  for (int i = 0; i < Lista->rowCount(); ++i) {
    auto* descricao = new QTableWidgetItem(Q(FormasSangria()[static_cast<std::size_t>(i)]));
    // Enabled but not editable: the descriptions are the keys LinhaDe searches by and the text
    // that goes into HISTORICO.
    descricao->setFlags(Qt::ItemIsEnabled);
    Lista->setItem(i, 0, descricao);
    // Even an empty amount gets its item, because reading and clearing the amounts relies on
    // item(i, 1) being there.
    Lista->setItem(i, 1, new QTableWidgetItem(QString()));
  }
  Lista->setColumnWidth(0, 220);
  corpo->addWidget(Lista);

  auto* botoes = new QHBoxLayout();
  btnGravar = NovoBotao(this, "Gravar", "btnGravar");
  btnGravar->setToolTip(QString::fromUtf8("Exportação dos registros"));
  btnSair = NovoBotao(this, "Fechar", "btnSair");
  botoes->addStretch();
  botoes->addWidget(btnGravar);
  botoes->addWidget(btnSair);
  corpo->addLayout(botoes);
  moldura.Layout->addLayout(corpo);

  connect(btnGravar, &QPushButton::clicked, this, &TFormSangria::GravarClick);
  connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSangria::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  cbxVendedor->clear();
  // The blank entry carries id 0, which Gravar writes as ID_VENDEDOR when nobody is chosen.
  cbxVendedor->addItem(QString(), 0);
  db::TQuery vendedores(dm_.RESTDataBase);
  vendedores.SetSQL("SELECT ID, NOME FROM VENDEDOR ORDER BY NOME");
  vendedores.Open();
  for (vendedores.First(); !vendedores.Eof(); vendedores.Next())
    cbxVendedor->addItem(Q(vendedores.FieldByName("NOME").AsString()),
                         static_cast<int>(vendedores.FieldByName("ID").AsInteger()));
  if (vVendedor > 0) {
    // An id that is not in the list gives -1 and leaves the blank entry selected.
    const int indice = cbxVendedor->findData(vVendedor);
    if (indice >= 0) cbxVendedor->setCurrentIndex(indice);
  }
  const bool pedido = pOperacao == "P";
  cbxVendedor->setVisible(!pedido);
  // Found by the object name given in the constructor; the two must change together.
  findChild<QLabel*>("LabelVendedor")->setVisible(!pedido);
}

// Compares the whole text exactly. For -1, DefinirValor does nothing and Valor returns an empty
// text.
int TFormSangria::LinhaDe(const std::string& forma) const {
  for (int i = 0; i < Lista->rowCount(); ++i)
    if (Lista->item(i, 0)->text().toStdString() == forma) return i;
  return -1;
}

void TFormSangria::DefinirValor(const std::string& forma, const std::string& texto) {
  if (const int linha = LinhaDe(forma); linha >= 0) Lista->item(linha, 1)->setText(Q(texto));
}

std::string TFormSangria::Valor(const std::string& forma) const {
  const int linha = LinhaDe(forma);
  return linha >= 0 ? Lista->item(linha, 1)->text().toStdString() : std::string();
}

void TFormSangria::GravarClick() {
  Lista->setCurrentItem(nullptr);  // ends an edit still open in the list
  const bool pedido = pOperacao == "P";
  int caixa = 0;
  rtl::TDateTime dataCaixa;
  try {
    if (pedido) {
      caixa = dm_.GetCaixaAbertoDia(dm_.FIDUsuario);
    } else {
      // A text that is no number counts as 0, skips the lookup and ends at the request for an
      // opening below.
      caixa = static_cast<int>(rtl::StrToIntDef(FID_CAIXA, 0));
      if (caixa > 0 && !DataDoCaixa(dm_, caixa, dataCaixa)) {
        core::TExec::ShowMess("Caixa: " + std::to_string(caixa) + " não encontrado!", "Aviso", {"OK"},
                              core::MessAviso);
        return;
      }
    }
  } catch (const std::exception& e) {
    MostrarErro("Erro ao localizar o caixa: ", e);
    return;
  }
  if (caixa <= 0) {
    core::TExec::ShowMess("Favor informar um caixa!", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  bool algum = false;
  for (int i = 0; i < Lista->rowCount(); ++i) algum = algum || ValorSangria(Lista->item(i, 1)->text().toStdString()) > 0;
  if (!algum) {
    core::TExec::ShowMess("Favor informar o valor da sangria.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }

  // Enabled again on both outcomes, since a failed write leaves the form open for another try.
  btnGravar->setEnabled(false);
  try {
    Gravar(caixa, dataCaixa);
  } catch (const std::exception& e) {
    btnGravar->setEnabled(true);
    MostrarErro("Erro ao gravar a sangria: ", e);
    return;
  }
  btnGravar->setEnabled(true);
  accept();
}

void TFormSangria::Gravar(int caixa, rtl::TDateTime dataCaixa) {
  const bool pedido = pOperacao == "P";
  const int vendedor = cbxVendedor->currentData().toInt();
  const TEmpresaRecibo empresa = pedido ? LerEmpresaRecibo(dm_) : TEmpresaRecibo{};
  if (pedido) dm_.LerHoraHoje();
  // Each amount is inserted on its own. With 100 and 50 typed and the second insert failing, the
  // 100 is stored and its cell empty, so the next "Gravar" skips that row and writes just the 50.
  for (int i = 0; i < Lista->rowCount(); ++i) {
    QTableWidgetItem* celula = Lista->item(i, 1);
    const double valor = ValorSangria(celula->text().toStdString());
    if (valor <= 0) continue;
    const std::string forma = Lista->item(i, 0)->text().toStdString();

    core::TComandoFixo& insercao = dm_.sqlInserirDespesa;
    insercao.ParamByName("ID").SetAsInteger(dm_.CreateID("CF_DESPESAS"));
    insercao.ParamByName("ID_CAIXA").SetAsInteger(caixa);
    // The order desk stamps the current time, read before the loop for the first amount and again
    // after each insert; the conference uses the date of the conferred opening.
    insercao.ParamByName("DATA").SetAsDateTime(pedido ? dm_.sqlHoraHojehora().AsDateTime() : dataCaixa);
    insercao.ParamByName("VALOR").SetAsFloat(valor);
    insercao.ParamByName("HISTORICO").SetAsString(forma);
    insercao.ParamByName("TIPO").SetAsString("SANGRIA");
    insercao.ParamByName("ID_VENDEDOR").SetAsInteger(vendedor);
    insercao.ExecSQL();
    // Written: a second "Gravar" after a later failure must not write it again.
    celula->setText(QString());
    dm_.LerHoraHoje();

    if (pedido) {
      // Read once, so that both copies of the receipt carry the same time.
      const rtl::TDateTime emissao = dm_.sqlHoraHojehora().AsDateTime();
      Imprimir(ReciboSangria(empresa, 1, emissao, caixa, valor, forma));
      Pausa(PausaImpressaoMs);
      Imprimir(ReciboSangria(empresa, 2, emissao, caixa, valor, forma));
    }
    // Also separates the second receipt of one amount from the first receipt of the next.
    Pausa(PausaImpressaoMs);
  }
}

}  // namespace cashier
