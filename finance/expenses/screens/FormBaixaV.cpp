/*
 * Fills a table with open payables, keeps the keys of the ticked rows in marcados_ and settles
 * those keys in one call. A search runs through Tdmdespesas, and Preencher rebuilds the rows from
 * its sqlDespesasMov list. Ticks made by hand, by Marcar or by the mark-all box reach marcados_ by
 * one path, the table's itemChanged signal and MarcaMudou. Saving reads that set and not the
 * table, so the two must stay in step. After a settlement the set is emptied, the list is read
 * again and the form closes as accepted.
 */
#include "finance/expenses/screens/FormBaixaV.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/dm.h"
#include "finance/expenses/Despesas.h"
#include "finance/expenses/screens/PecasDespesas.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Seams.h"
#include "registrations/screens/FormCadRegistros.h"

namespace finance {

// The three dates start at the date read through dm_, not at HojeEstacao, which serves the check
// of the payment date in BtnSalvarClick. The widgets must exist before the connections below are
// made.
TFormBaixaV::TFormBaixaV(core::Tdm& dm, Tdmdespesas& despesas, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent), despesas_(despesas), cad_(cad) {
  setObjectName(QStringLiteral("FormBaixaV"));
  setWindowTitle(QStringLiteral("Baixar Várias Despesas por seleção"));
  auto* layout = new QVBoxLayout(this);
  auto* filtros = new QHBoxLayout;
  Data1 = NovaData(this, "Data1");
  Data2 = NovaData(this, "Data2");
  Fornecedor = registrations::NovoCampoCodigo(this, QStringLiteral("Fornecedor"));
  BtnPesquisar = cashier::NovoBotao(this, "Pesquisar", "BtnPesquisar");
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Data Inicial"), this), Data1,
                                                    new QLabel(QStringLiteral("Data Final"), this), Data2,
                                                    new QLabel(QStringLiteral("Fornecedor"), this), Fornecedor.Painel,
                                                    BtnPesquisar})
    filtros->addWidget(w);
  layout->addLayout(filtros);

  gDados = new QTableWidget(0, 7, this);
  gDados->setObjectName(QStringLiteral("gDados"));
  gDados->setHorizontalHeaderLabels({QString(), QStringLiteral("Código"), QStringLiteral("Fornecedor"),
                                     QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                                     QStringLiteral("Referência"), QStringLiteral("Grupo")});
  gDados->verticalHeader()->hide();
  gDados->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Typing into the cells is off, but the check boxes still work because they depend on the item
  // flags set in Preencher.
  gDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(gDados, 1);

  auto* baixo = new QHBoxLayout;
  ckMarcaTodos = new QCheckBox(QStringLiteral("Marcar Todos"), this);
  ckMarcaTodos->setObjectName(QStringLiteral("ckMarcaTodos"));
  data_pag = NovaData(this, "data_pag");
  Forma = registrations::NovoCampoCodigo(this, QStringLiteral("Forma"));
  BtnSalvar = cashier::NovoBotao(this, "Salvar", "BtnSalvar");
  BtnCancelar = cashier::NovoBotao(this, "Voltar", "BtnCancelar");
  for (QWidget* w : std::initializer_list<QWidget*>{ckMarcaTodos, new QLabel(QStringLiteral("Data Pagamento"), this),
                                                    data_pag, new QLabel(QStringLiteral("Forma"), this), Forma.Painel,
                                                    BtnSalvar, BtnCancelar})
    baixo->addWidget(w);
  layout->addLayout(baixo);

  connect(BtnPesquisar, &QPushButton::clicked, this, [this] { BtnPesquisarClick(); });
  connect(BtnSalvar, &QPushButton::clicked, this, [this] { BtnSalvarClick(); });
  connect(BtnCancelar, &QPushButton::clicked, this, [this] { close(); });
  // The clicked signal answers the user's click and not a setChecked from code, so the rows change
  // together on a real click.
  connect(ckMarcaTodos, &QCheckBox::clicked, this, [this] { ckMarcaTodosClick(); });
  connect(Fornecedor.Edit, &QLineEdit::editingFinished, this, [this] { EditFornecedorExit(); });
  connect(Forma.Edit, &QLineEdit::editingFinished, this, [this] { EditFormaExit(); });
  connect(Fornecedor.Botao, &QToolButton::clicked, this, [this] { EscolherFornecedor(dm_, cad_, this, Fornecedor); });
  connect(Forma.Botao, &QToolButton::clicked, this, [this] {
    registrations::EscolherEm<registrations::TFormCadTipos_pagNew>(dm_, cad_, this, [this](db::TQuery& linha) {
      Forma.Definir(linha.FieldByName("ID").AsString(), linha.FieldByName("DESCRICAO").AsString());
    });
  });
  // itemChanged fires for every column and also while Preencher builds rows, hence the test of
  // column 0 and of preenchendo_.
  connect(gDados, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!preenchendo_ && item->column() == 0) MarcaMudou(item->row());
  });

  dm_.LerDataHoje();
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  for (QLineEdit* e : {Data1, Data2, data_pag}) MostrarData(*e, hoje);
}

// The first list appears without a click, using the dates set by the constructor.
void TFormBaixaV::FormShow() {
  TFormPadrao::FormShow();
  BtnPesquisarClick();
}

// A refused date ends the search and leaves the present list as it is. An end date without a value
// falls back to the start date, so a start of 10 March alone lists that single day. With no start
// either, a zero date is passed and the period is left out.
void TFormBaixaV::BtnPesquisarClick() {
  std::optional<rtl::TDateTime> de, ate;
  if (!ui::DataParaAcao(*Data1, de) || !ui::DataParaAcao(*Data2, ate)) return;
  despesas_.AbrirBaixa(de.value_or(rtl::TDateTime()), ate ? *ate : de.value_or(rtl::TDateTime()),
                       CodigoDigitado(Fornecedor.Edit));
  Preencher();
}

// Rebuilds the table and ticks again the payables already in marcados_, so marks survive a new
// search while their payable is listed. With marks 5 and 8 and a new list of 8 and 9, row 8 comes
// back ticked and mark 5 is dropped.
void TFormBaixaV::Preencher() {
  db::TQuery& lista = despesas_.sqlDespesasMov;
  std::set<int> listados;
  // Raised before the first row is built and lowered after the last, so that building the rows
  // does not write to marcados_.
  preenchendo_ = true;
  gDados->setRowCount(0);
  int linha = 0;
  for (lista.First(); !lista.Eof(); lista.Next(), ++linha) {
    const int codigo = static_cast<int>(lista.FieldByName("ID").AsInteger());
    listados.insert(codigo);
    gDados->insertRow(linha);
    auto* marca = new QTableWidgetItem;
    marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    marca->setCheckState(marcados_.count(codigo) ? Qt::Checked : Qt::Unchecked);
    // The key travels with the check box item; MarcaMudou and Marcar find the payable by it and
    // not by the row number.
    marca->setData(Qt::UserRole, codigo);
    gDados->setItem(linha, 0, marca);
    const std::string textos[] = {std::to_string(codigo), lista.FieldByName("NOME").AsString(),
                                  rtl::DateToStr(lista.FieldByName("DATA").AsDateTime()),
                                  rtl::FormatFloat("###,###,##0.00", lista.FieldByName("VALOR").AsFloat()),
                                  lista.FieldByName("REFERENCIA").AsString(), lista.FieldByName("GRUPO").AsString()};
    // Column 0 holds the mark, so the texts 0 to 5 go to columns 1 to 6, in the order of the
    // header labels.
    for (int c = 0; c < 6; ++c) gDados->setItem(linha, c + 1, new QTableWidgetItem(cashier::Q(textos[c])));
  }
  preenchendo_ = false;
  // A mark of a payable no longer listed (settled elsewhere, filtered out) is dropped.
  std::erase_if(marcados_, [&listados](int c) { return !listados.count(c); });
}

// Copies the state of one check box into marcados_. Inserting a key already there or erasing a
// missing one changes nothing, so repeated signals do no harm.
void TFormBaixaV::MarcaMudou(int linha) {
  const QTableWidgetItem* marca = gDados->item(linha, 0);
  const int codigo = marca->data(Qt::UserRole).toInt();
  if (marca->checkState() == Qt::Checked)
    marcados_.insert(codigo);
  else
    marcados_.erase(codigo);
}

// Changes the check box and leaves marcados_ to the itemChanged signal. A key that is not in the
// table has no effect.
void TFormBaixaV::Marcar(int codigo, bool marcado) {
  for (int linha = 0; linha < gDados->rowCount(); ++linha)
    if (gDados->item(linha, 0)->data(Qt::UserRole).toInt() == codigo)
      gDados->item(linha, 0)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// Gives every listed row the state of the box; each row that changes updates marcados_ through
// MarcaMudou.
void TFormBaixaV::ckMarcaTodosClick() {
  const Qt::CheckState estado = ckMarcaTodos->isChecked() ? Qt::Checked : Qt::Unchecked;
  for (int linha = 0; linha < gDados->rowCount(); ++linha) gDados->item(linha, 0)->setCheckState(estado);
}

// Checks the date text, then date and form together, then asks for confirmation, and settles last.
// Each early return leaves the form open with its marks.
void TFormBaixaV::BtnSalvarClick() {
  std::optional<rtl::TDateTime> data;
  if (!ui::DataParaAcao(*data_pag, data)) return;
  const int forma = CodigoDigitado(Forma.Edit);
  if (const std::string recusa = ValidarBaixa(data, forma, HojeEstacao); !recusa.empty()) {
    // After the message the focus goes to the field at fault: the date when it is missing, the
    // form when its code is 0, otherwise the date again.
    core::TExec::ShowMess(recusa, "Aviso", {"OK"}, core::MessAtencao);
    (!data ? static_cast<QWidget*>(data_pag) : forma == 0 ? Forma.Edit : data_pag)->setFocus();
    return;
  }
  // Going on needs the answer 0, the position of "SIM" in the button list.
  if (core::TExec::ShowMess("Confirma baixa dos itens selecionados?", "Perguta", {"SIM", "NÃO"},
                            core::MessPergunta) != 0)
    return;
  // An empty selection skips the settlement call. The use of *data relies on ValidarBaixa having
  // refused a missing date. On an exception the marks are kept, so the user can try again.
  try {
    if (!marcados_.empty()) despesas_.Baixar(marcados_, *data, forma);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao baixar despesas: ") + e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  // Cleared before the search, otherwise Preencher would tick again a settled key that was still
  // listed.
  marcados_.clear();
  BtnPesquisarClick();
  accept();
}

// An emptied field is cleared without a message. Code 0 skips the lookup and is reported as not
// found, like an unknown supplier.
void TFormBaixaV::EditFornecedorExit() {
  if (rtl::Trim(Fornecedor.Edit->text().toStdString()).empty()) return Fornecedor.Limpar();
  const int id = CodigoDigitado(Fornecedor.Edit);
  if (const std::optional<std::string> nome = id ? despesas_.NomeFornecedor(id) : std::nullopt) {
    Fornecedor.Rotulo->setText(cashier::Q(*nome));
    return;
  }
  core::TExec::ShowMess("Fornecedor não encontrado.", "Aviso", {"OK"}, core::MessAviso);
  Fornecedor.Limpar();
}

// Follows the same steps as EditFornecedorExit, so after leaving the field it holds a known
// payment form or is empty.
void TFormBaixaV::EditFormaExit() {
  if (rtl::Trim(Forma.Edit->text().toStdString()).empty()) return Forma.Limpar();
  const int id = CodigoDigitado(Forma.Edit);
  if (const std::optional<std::string> d = id ? despesas_.DescricaoForma(id) : std::nullopt) {
    Forma.Rotulo->setText(cashier::Q(*d));
    return;
  }
  core::TExec::ShowMess("Forma de Pagamento não encontrada.", "Aviso", {"OK"}, core::MessAviso);
  Forma.Limpar();
}

}  // namespace finance
