/*
 * Edits the transport data in the header row of the working note: carrier, freight mode, vehicle,
 * volumes, weights, freight and the delivery and pickup places. One table ties most editors to
 * their columns, and FormShow, Escrever and btnGravarClick all walk it to load and store. Fields
 * are written to the dataset as the user leaves them, so closing has to cancel the edit rather
 * than just drop the widgets. Saving posts the header and then has the item form spread the
 * freight. The three code fields also look up a name in CLIENTES, by typing or by the F2 search.
 */
#include "invoicing/manual/screens/FormDadostransportadora.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "cashier/screens/PecasTela.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "invoicing/manual/screens/FormItem.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Textos.h"
#include "registrations/screens/EditoresCadastro.h"

namespace invoicing::manual {

namespace {

// Letter case forced on a text field while the user types.
enum class TCaixa { Nenhuma, Alta, Baixa };

struct TCampoTransporte {
  // A pointer to member, not a widget: the table is constant and shared, and each form applies it
  // to itself with this->*Editor.
  QLineEdit* TFormDadostransportadora::*Editor;
  const char* Coluna;
  // Above 0 it is the number of decimals shown; any value below 0 makes Escrever store plain text.
  int Casas;  // -1 text, 0 whole number
  TCaixa Caixa;
};
// A new field added here is loaded, written on leaving and saved with no further code, but its
// editor must be created before the constructor's connecting loop and its column must exist in
// cdsNota.
constexpr TCampoTransporte kCampos[] = {
    {&TFormDadostransportadora::CodProd, "FK_TRANSPORTADORA", 0, TCaixa::Nenhuma},
    {&TFormDadostransportadora::EditCliente2, "FK_LOCALENTREGA", 0, TCaixa::Nenhuma},
    {&TFormDadostransportadora::EditCliente, "FK_LOCALRETIRADA", 0, TCaixa::Nenhuma},
    {&TFormDadostransportadora::EditPlaca, "CPLACAVEICTRANSP", -1, TCaixa::Alta},
    {&TFormDadostransportadora::EditUF, "CUFVEICTRANSP", -1, TCaixa::Alta},
    {&TFormDadostransportadora::EditRNTC, "CRNTCVEICTRANSP", -1, TCaixa::Baixa},
    {&TFormDadostransportadora::EditQtdVolume, "QTDVOLUME", 0, TCaixa::Nenhuma},
    {&TFormDadostransportadora::EditEspecie, "ESPECIEVOL", -1, TCaixa::Alta},
    {&TFormDadostransportadora::EditMarca, "MARCA", -1, TCaixa::Alta},
    {&TFormDadostransportadora::EditPesoBruto, "NTOTAL_PESO", 3, TCaixa::Nenhuma},
    {&TFormDadostransportadora::EditPesoLiquido, "NTOTAL_PESO_LIQUIDO", 3, TCaixa::Nenhuma},
    {&TFormDadostransportadora::EditFrete, "NTVFRETE", 2, TCaixa::Nenhuma},
};

using ui::Q;

}  // namespace

TFormDadostransportadora::TFormDadostransportadora(TEditorNFe& editor, TFormItem& itens, QWidget* parent)
    : TFormPadrao(editor.Dm, parent), editor_(editor), itens_(itens) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormDadostransportadora", {760, 480}, [this] { reject(); }, "SpeedButton1");
  QVBoxLayout* interior = core::CorpoDaMoldura(moldura);
  setWindowTitle(QStringLiteral("Dados da Transportadora"));
  LabelTitulo = moldura.Titulo;
  LabelTitulo->setObjectName("LabelTitulo");
  const auto campo = [this](const char* nome, bool leitura = false) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setReadOnly(leitura);
    return e;
  };
  const auto botaoF2 = [this](const char* nome) {
    auto* b = new QToolButton(this);
    b->setObjectName(nome);
    b->setText("F2");
    return b;
  };
  CodProd = campo("CodProd");
  NomeProduto = campo("NomeProduto", true);
  EditCliente2 = campo("EditCliente2");
  NomeCliente2 = campo("NomeCliente2", true);
  EditCliente = campo("EditCliente");
  NomeCliente = campo("NomeCliente", true);
  cbxModalidade = new QComboBox(this);
  cbxModalidade->setObjectName("cbxModalidade");
  // The entry order matters: the index itself is stored in CMODFRETE, "0" for the first and "1"
  // for the second.
  cbxModalidade->addItems({QStringLiteral("Por Conta do Emitente"), QString::fromUtf8("Por Conta do Destinatário")});
  EditPlaca = campo("EditPlaca");
  EditPlaca->setMaxLength(8);
  EditUF = campo("EditUF");
  EditUF->setMaxLength(2);
  EditRNTC = campo("EditRNTC");
  EditQtdVolume = campo("EditQtdVolume");
  EditEspecie = campo("EditEspecie");
  EditEspecie->setMaxLength(50);
  EditMarca = campo("EditMarca");
  EditMarca->setMaxLength(50);
  EditPesoBruto = campo("EditPesoBruto");
  EditPesoLiquido = campo("EditPesoLiquido");
  EditFrete = campo("EditFrete");
  // Keeps typed codes and the volume count within 0 to 999999999, which fits an int.
  for (QLineEdit* e : {CodProd, EditCliente2, EditCliente, EditQtdVolume})
    e->setValidator(new QIntValidator(0, 999999999, e));
  btnTransportadora = botaoF2("btnTransportadora");
  btnEntrega = botaoF2("btnEntrega");
  btnRetirada = botaoF2("btnRetirada");

  auto* g = new QGridLayout();
  int linha = 0;
  // Puts a label and up to three widgets on one grid row, then moves to the next. The headings
  // below advance the same counter themselves.
  const auto par = [&](const char* rotulo, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
    g->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha, 0);
    g->addWidget(a, linha, 1);
    if (b) g->addWidget(b, linha, 2);
    if (c) g->addWidget(c, linha, 3);
    ++linha;
  };
  par("Transportadora", CodProd, btnTransportadora, NomeProduto);
  par("Modalidade", cbxModalidade);
  g->addWidget(new QLabel(QString::fromUtf8("Dados do Veículo"), this), linha++, 0, 1, 4);
  par("Placa", EditPlaca);
  par("UF", EditUF);
  par("RNTC", EditRNTC);
  par("Qtd. Volume", EditQtdVolume);
  par("Espécie", EditEspecie);
  par("Marca", EditMarca);
  par("Peso Bruto", EditPesoBruto);
  par("Peso Líquido", EditPesoLiquido);
  par("Valor Total do Frete", EditFrete);
  g->addWidget(new QLabel(QStringLiteral("Dados da Entrega"), this), linha++, 0, 1, 4);
  par("Local de Entrega (Caso Seja Diferente do Destinatário)", EditCliente2, btnEntrega, NomeCliente2);
  par("Local de Retirada(Caso Seja diferente do endereço do Emitente)", EditCliente, btnRetirada, NomeCliente);
  interior->addLayout(g);

  auto* botoes = new QHBoxLayout();
  btnGravar = cashier::NovoBotao(this, "Gravar", "btnGravar");
  btnFechar = cashier::NovoBotao(this, "Fechar", "btnFechar");
  botoes->addWidget(btnGravar);
  botoes->addWidget(btnFechar);
  interior->addLayout(botoes);

  for (const TCampoTransporte& c : kCampos) {
    QLineEdit* e = this->*c.Editor;
    if (c.Caixa != TCaixa::Nenhuma)
      connect(e, &QLineEdit::textEdited, this, [e, baixa = c.Caixa == TCaixa::Baixa](const QString& t) {
        const QString convertido = baixa ? t.toLower() : t.toUpper();
        // textEdited is emitted for user edits but not for setText, so this correction does not
        // call the handler again.
        if (convertido != t) e->setText(convertido);
      });
    // Connected before the lookups below. Qt runs slots in connection order, so a code is already
    // in the dataset when its name is looked up.
    connect(e, &QLineEdit::editingFinished, this, [this, e] { Escrever(e); });
  }
  // activated fires on a user's choice and not on setCurrentIndex, so FormShow can preset the
  // combo without putting the row into edit.
  connect(cbxModalidade, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    Editar();
    editor_.Nota.cdsNota.FieldByName("CMODFRETE").SetAsString(std::to_string(i));
  });
  connect(CodProd, &QLineEdit::editingFinished, this, [this] { CodProdExit(); });
  connect(EditCliente2, &QLineEdit::editingFinished, this, [this] { EditCliente2Exit(); });
  connect(EditCliente, &QLineEdit::editingFinished, this, [this] { EditClienteExit(); });
  connect(btnTransportadora, &QToolButton::clicked, this, [this] { Pesquisar(CodProd); });
  connect(btnEntrega, &QToolButton::clicked, this, [this] { Pesquisar(EditCliente2); });
  connect(btnRetirada, &QToolButton::clicked, this, [this] { Pesquisar(EditCliente); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
}

void TFormDadostransportadora::Editar() {
  db::TDataSet& nota = editor_.Nota.cdsNota;
  // Starts an edit from browse alone. Later field writes join the same edit, which stays open
  // until btnGravarClick posts it or btnFecharClick cancels it.
  if (nota.State() == db::TDataSetState::Browse) nota.Edit();
}

// Finds the table entry of the given editor and stores its trimmed text by kind. An empty number
// becomes null, while empty text is stored as an empty string; a number that can't be read becomes
// 0.
void TFormDadostransportadora::Escrever(QLineEdit* campo) {
  for (const TCampoTransporte& c : kCampos) {
    if (this->*c.Editor != campo) continue;
    Editar();
    db::TField& f = editor_.Nota.cdsNota.FieldByName(c.Coluna);
    const std::string texto = rtl::Trim(campo->text().toStdString());
    if (c.Casas < 0)
      f.SetAsString(texto);
    else if (texto.empty())
      f.SetValue(rtl::Variant());
    else if (c.Casas == 0)
      f.SetAsInteger(rtl::StrToIntDef(texto, 0));
    else
      f.SetAsFloat(rtl::StrToFloatDef(texto, 0));
  }
}

void TFormDadostransportadora::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  const db::TDataSet& nota = editor_.Nota.cdsNota;
  for (const TCampoTransporte& c : kCampos) {
    const db::TField& f = nota.FieldByName(c.Coluna);
    QLineEdit* e = this->*c.Editor;
    // Null shows as an empty field, which Escrever turns back into null for the numeric columns. A
    // stored 0 stays visible as a number.
    if (f.IsNull())
      e->clear();
    else if (c.Casas < 0)
      e->setText(Q(f.AsString()));
    else if (c.Casas == 0)
      e->setText(QString::number(f.AsInteger()));
    else
      e->setText(Q(rtl::FormatFixed(f.AsFloat(), c.Casas)));
  }
  // Anything but "1", an empty value included, shows the first entry.
  cbxModalidade->setCurrentIndex(rtl::Trim(nota.FieldByName("CMODFRETE").AsString()) == "1" ? 1 : 0);
  // Looks up the names for the codes just loaded. A stored code without a match brings up the
  // warning as soon as the form is shown.
  CodProdExit();
  EditClienteExit();
  EditCliente2Exit();
}

void TFormDadostransportadora::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  // The base form sees the key first, and a key it has handled is not used again here.
  if (Handled || Key != kF2) return;
  // The loop needs no break: a search leaves the focus on the combo, on EditCliente2 or on the
  // same code, and none of these is a later field in this list.
  for (QLineEdit* codigo : {CodProd, EditCliente2, EditCliente})
    if (codigo->hasFocus()) {
      Handled = true;
      Pesquisar(codigo);
    }
}

// Shows the name for a typed code. For a carrier the row must also have TIPO_CAD 3, so the code of
// another kind of client counts as unknown.
void TFormDadostransportadora::Buscar(QLineEdit* codigo, QLineEdit* nome, bool transportadora) {
  const std::string texto = rtl::Trim(codigo->text().toStdString());
  // All three codes are optional: an empty one needs no query and gives no warning.
  if (texto.empty()) return;
  db::TQuery q(editor_.Dm.Conexao, "sqlClientes");
  q.SetSQL(std::string("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE ID = :ID") +
           (transportadora ? " AND TIPO_CAD = 3" : ""));
  q.ParamByName("ID").SetAsInteger(rtl::StrToIntDef(texto, 0));
  q.Open();
  nome->setText(q.IsEmpty() ? QString() : Q(q.FieldByName("RAZAOSOCIAL").AsString()));
  // Tests the name shown, so an unknown code and a row without a name both lead to the warning.
  if (!nome->text().isEmpty()) return;
  core::TExec::ShowMess(transportadora ? "Código da transportadora não existe." : "Código do Cliente não existe.",
                        "Aviso", {"OK"}, core::MessAviso);
  // Brings the user back with the code selected, so that the next typing replaces it.
  codigo->setFocus();
  codigo->selectAll();
}

void TFormDadostransportadora::CodProdExit() { Buscar(CodProd, NomeProduto, true); }
void TFormDadostransportadora::EditCliente2Exit() { Buscar(EditCliente2, NomeCliente2, false); }
void TFormDadostransportadora::EditClienteExit() { Buscar(EditCliente, NomeCliente, false); }

void TFormDadostransportadora::Pesquisar(QLineEdit* codigo) {
  // The code field passed in decides the filter, the name field to fill and where the focus goes
  // afterwards.
  const bool transportadora = codigo == CodProd;
  db::TQuery q(editor_.Dm.Conexao, "sqlClientes");
  q.SetSQL(std::string("SELECT ID, RAZAOSOCIAL FROM CLIENTES ") + (transportadora ? "WHERE TIPO_CAD = 3 " : "") +
           "ORDER BY RAZAOSOCIAL");
  // When the dialog returns true, the query stands on the chosen row, and the ID and name are read
  // from there. Otherwise the old code stays.
  if (!registrations::PesquisarNoDialogo(editor_.Dm, q, {{"ID", "Código", 8, ""}, {"RAZAOSOCIAL", "Nome", 40, ""}},
                                         QStringLiteral("Pesquisa de Clientes"))) {
    codigo->setFocus();
    return;
  }
  codigo->setText(QString::number(q.FieldByName("ID").AsInteger()));
  // setText does not emit editingFinished, so the code has to be written to the dataset here. The
  // name comes from the chosen row without a second query.
  Escrever(codigo);
  QLineEdit* nome = codigo == CodProd ? NomeProduto : codigo == EditCliente2 ? NomeCliente2 : NomeCliente;
  nome->setText(Q(q.FieldByName("RAZAOSOCIAL").AsString()));
  if (transportadora)
    cbxModalidade->setFocus();
  else
    EditCliente2->setFocus();
}

void TFormDadostransportadora::btnGravarClick() {
  // Writes every field again, because the one being typed in may not have emitted editingFinished
  // yet, for example when saving by keyboard.
  for (const TCampoTransporte& c : kCampos) Escrever(this->*c.Editor);
  Editar();
  editor_.Nota.cdsNota.Post();
  // Runs after Post so that the item form finds the new freight total in the header row.
  itens_.RateiaFreteItens();
  accept();
}

void TFormDadostransportadora::btnFecharClick() {
  // Undoes what Escrever and the combo have put into the row since the edit began.
  editor_.Nota.cdsNota.Cancel();
  reject();
}

}  // namespace invoicing::manual
