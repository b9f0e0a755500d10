/*
 * Collects the customer, address and vehicle data of a coupon and hands them over through
 * ClienteDigitado. The fields are filled by typing, by picking a registered customer, or by
 * lookups: leaving the postal code fills the address and then asks for the city code, and leaving
 * the state asks for the city code alone. FIDCliente ties these paths together: 0 means the
 * customer was typed, any other value is the id of a registered one. The searches run on queries
 * owned by the data module, so each one closes its query and sets the SQL again before opening it.
 */
#include "cashier/screens/FormIdentificaCliente.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <utility>
#include <vector>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <initializer_list>

#include "cashier/ManutencaoCupom.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/FormPesquisaPadrao.h"
#include "core/InstallationSettings.h"
#include "core/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {

constexpr long kTempoConsultaMs = 10000;

// Every text editor of the dialog upper-cases what is typed.
void Maiusculas(QLineEdit* editor) {
  // Only typing emits textEdited, so the setText below does not re-enter. Text set by code also
  // bypasses this, which is why the postal code result is upper-cased separately.
  QObject::connect(editor, &QLineEdit::textEdited, editor, [editor](const QString& texto) {
    const QString maiusculo = texto.toUpper();
    // Leaving early when nothing changes avoids a setText that would reset the undo history and
    // the cursor.
    if (maiusculo == texto) return;
    const int cursor = editor->cursorPosition();
    editor->setText(maiusculo);
    editor->setCursorPosition(cursor);
  });
}

QLineEdit* Editor(QWidget* pai, const char* nome) {
  auto* editor = new QLineEdit(pai);
  editor->setObjectName(QString::fromUtf8(nome));
  Maiusculas(editor);
  return editor;
}

std::string Texto(const QLineEdit* editor) { return editor->text().toStdString(); }
bool Vazio(const QLineEdit* editor) { return rtl::Trim(Texto(editor)).empty(); }

// Shows the search dialog over `dados` with the searchable fields (name and
// title); true when a row was chosen.
bool Pesquisar(core::Tdm& dm, QWidget* pai, db::TDataSet& dados, const char* titulo,
               const std::vector<std::pair<const char*, const char*>>& campos) {
  core::TFormPesquisaPadrao pesquisa(dm, pai);
  pesquisa.dsPesquisa->SetDataSet(&dados);
  for (const auto& [campo, rotulo] : campos) {
    db::TField& f = dados.FieldByName(campo);
    f.DisplayLabel = rotulo;
    pesquisa.ListaField().Add(&f);
  }
  pesquisa.setWindowTitle(QString::fromUtf8(titulo));
  // Accepting an empty list counts as no choice, so callers never read a row that is not there.
  return ui::ShowModal(pesquisa) == QDialog::Accepted && !dados.IsEmpty();
}

}  // namespace

TFormIdentificaCliente::TFormIdentificaCliente(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormIdentificaCliente", {640, 420}, [this] { reject(); }, "btnFecharTela");
  setWindowTitle(QString::fromUtf8("IDENTIFICAÇÃO DO CLIENTE"));
  LabelTitulo = moldura.Titulo;

  auto* corpo = new QVBoxLayout();
  corpo->setContentsMargins(10, 10, 10, 10);
  auto* cliente = new QGridLayout();
  EditCNPJ = Editor(this, "EditCNPJ");
  core::TExec::ApenasNumeros(EditCNPJ);
  EditNome = Editor(this, "EditNome");
  btnPesquisaCliente = NovoBotao(this, "...", "btnPesquisaCliente");
  cliente->addWidget(new QLabel(QStringLiteral("CPF/CNPJ"), this), 0, 0);
  cliente->addWidget(EditCNPJ, 0, 1);
  cliente->addWidget(new QLabel(QStringLiteral("NOME"), this), 1, 0);
  cliente->addWidget(EditNome, 1, 1);
  cliente->addWidget(btnPesquisaCliente, 1, 2);
  corpo->addLayout(cliente);

  PanelEndereco = new QWidget(this);
  PanelEndereco->setObjectName("PanelEndereco");
  auto* endereco = new QGridLayout(PanelEndereco);
  endereco->setContentsMargins(0, 0, 0, 0);
  EditEndereco = Editor(PanelEndereco, "EditEndereco");
  EditCEP = Editor(PanelEndereco, "EditCEP");
  EditNumero = Editor(PanelEndereco, "EditNumero");
  EditComplemento = Editor(PanelEndereco, "EditComplemento");
  EditCMun = Editor(PanelEndereco, "EditCMun");
  EditUF = Editor(PanelEndereco, "EditUF");
  EditBairro = Editor(PanelEndereco, "EditBairro");
  EditCidade = Editor(PanelEndereco, "EditCidade");
  btnCMun = NovoBotao(PanelEndereco, "...", "btnCMun");
  // Places two label and editor pairs on grid row l, in columns 0 to 3; column 4 stays free for
  // the city button on row 3.
  const auto linha = [&](int l, const char* r1, QWidget* e1, const char* r2, QWidget* e2) {
    endereco->addWidget(new QLabel(QString::fromUtf8(r1), PanelEndereco), l, 0);
    endereco->addWidget(e1, l, 1);
    endereco->addWidget(new QLabel(QString::fromUtf8(r2), PanelEndereco), l, 2);
    endereco->addWidget(e2, l, 3);
  };
  linha(0, "ENDERECO", EditEndereco, "CEP", EditCEP);
  linha(1, "NUMERO", EditNumero, "COMPLEMENTO", EditComplemento);
  linha(2, "BAIRRO", EditBairro, "CIDADE", EditCidade);
  linha(3, "UF", EditUF, "C. MUN", EditCMun);
  endereco->addWidget(btnCMun, 3, 4);
  corpo->addWidget(PanelEndereco);

  auto* veiculo = new QGridLayout();
  EditPlaca = Editor(this, "EditPlaca");
  EditHodometro = Editor(this, "EditHodometro");
  EditVale = Editor(this, "EditVale");
  LabelPlaca = new QLabel(QStringLiteral("PLACA"), this);
  LabelHodometro = new QLabel(QStringLiteral("KM"), this);
  LabelVale = new QLabel(QString::fromUtf8("Nº DO VALE"), this);
  veiculo->addWidget(LabelPlaca, 0, 0);
  veiculo->addWidget(EditPlaca, 0, 1);
  veiculo->addWidget(LabelHodometro, 0, 2);
  veiculo->addWidget(EditHodometro, 0, 3);
  veiculo->addWidget(LabelVale, 0, 4);
  veiculo->addWidget(EditVale, 0, 5);
  corpo->addLayout(veiculo);

  auto* botoes = new QHBoxLayout();
  btnPadrao = NovoBotao(this, "Confirmar", "btnPadrao");
  btnCancelar = NovoBotao(this, "Voltar", "btnCancelar");
  botoes->addStretch();
  botoes->addWidget(btnPadrao);
  botoes->addWidget(btnCancelar);
  corpo->addLayout(botoes);
  moldura.Layout->addLayout(corpo);

  connect(btnPadrao, &QPushButton::clicked, this, &TFormIdentificaCliente::btnPadraoClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnPesquisaCliente, &QPushButton::clicked, this, &TFormIdentificaCliente::btnPesquisaClienteClick);
  connect(btnCMun, &QPushButton::clicked, this, &TFormIdentificaCliente::btnCMunClick);
  // editingFinished comes with Enter as well as with loss of focus, and never from setText, so
  // filling these fields by code starts no lookup.
  connect(EditCEP, &QLineEdit::editingFinished, this, &TFormIdentificaCliente::EditCEPExit);
  connect(EditUF, &QLineEdit::editingFinished, this, &TFormIdentificaCliente::EditUFExit);
  FormCreate();
}

void TFormIdentificaCliente::FormCreate() {
  FIDCliente = 0;
  FiscCEP1.Servico = TFiscCEP::TServico::wsKingHost;
  // Both lookups get the same limits, 5 seconds to connect and 10 seconds for the request, because
  // the exit handlers wait for the answer and the dialog waits with them.
  FiscCEP1.Opcoes.ConnectTimeoutMs = FiscIBGE1.Opcoes.ConnectTimeoutMs = 5000;
  FiscCEP1.Opcoes.TimeoutMs = FiscIBGE1.Opcoes.TimeoutMs = kTempoConsultaMs;
  try {
    const core::InstallationSettings& ajustes = core::InstallationSettings::Current();
    FiscCEP1.Url = ajustes.CepServiceUrl();
    FiscCEP1.ChaveAcesso = ajustes.CepAccessKey();
    FiscIBGE1.Url = ajustes.IbgeServiceUrl();
  } catch (const std::exception&) {
    // Without the settings the lookups find nothing; the fields are typed by hand.
  }
  // Set outside the try, so the cache path is there even when the settings cannot be read.
  FiscIBGE1.ArquivoCache = (std::filesystem::path(rtl::DataFolder()) / "FiscIBGE.txt").string();
}

// FormShow and LimparCampos clear through this list, so an editor missing from it would keep the
// text of the previous customer.
std::vector<QLineEdit*> TFormIdentificaCliente::Editores() const {
  return {EditCNPJ, EditNome,  EditEndereco, EditHodometro, EditVale, EditPlaca, EditCEP,
          EditNumero, EditComplemento, EditCMun, EditUF, EditBairro, EditCidade};
}

// Text placed in the editors before this runs is erased, so values to be shown must be set
// afterwards. FIDCliente is not reset: it decides whether the document and the name can be typed.
void TFormIdentificaCliente::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  EditCNPJ->setEnabled(FIDCliente == 0);
  EditNome->setEnabled(FIDCliente == 0);
  for (QLineEdit* editor : Editores()) editor->clear();
}

// The city keeps its text, and neither FIDCliente nor the enabled state of the editors changes.
void TFormIdentificaCliente::LimparCampos() {
  for (QLineEdit* editor : Editores())
    if (editor != EditCidade) editor->clear();
}

// Operation "T" accepts at once, with no field required. Otherwise the fields are checked in table
// order and the first empty one gets the message and the focus, so the user is told of one gap at
// a time. A box holding only spaces counts as empty in this table.
void TFormIdentificaCliente::btnPadraoClick() {
  if (vTipoOperacao == "T") return accept();
  const std::pair<QLineEdit*, const char*> exigidos[] = {
      {EditCNPJ, "Favor Preencher CPF/CNPJ!"}, {EditNome, "Favor Preencher Nome!"},
      {EditCEP, "Favor Preencher CEP!"},       {EditEndereco, "Favor Preencher Endereço!"},
      {EditNumero, "Favor Preencher Número!"}, {EditBairro, "Favor Preencher Bairro!"},
  };
  for (const auto& [editor, mensagem] : exigidos) {
    if (!Vazio(editor)) continue;
    core::TExec::ShowMess(mensagem, "Aviso", {"OK"}, core::MessAviso);
    editor->setFocus();
    return;
  }
  if (EditCMun->text().isEmpty()) {
    core::TExec::ShowMess("Favor Preencher Código do Município!", "Aviso", {"OK"}, core::MessAviso);
    EditCMun->setFocus();
    return;
  }
  accept();
}

void TFormIdentificaCliente::btnPesquisaClienteClick() {
  try {
    db::TQuery& clientes = dm_.qryClientes;
    clientes.Close();
    // The query is shared through the data module, and a filter left on by another use would hide
    // customers from the list.
    clientes.SetFiltered(false);
    clientes.SetSQL(
        "SELECT RAZAOSOCIAL, ID, CPF_CNPJ, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, CEP, UF, CODMUN, "
        "DIA_VENC, DIAS FROM CLIENTES WHERE TIPO_CAD IN (1, 4, 5, 7) AND COALESCE(INATIVO, 'N') <> 'S' "
        "ORDER BY RAZAOSOCIAL");
    clientes.Open();
    clientes.FieldByName("RAZAOSOCIAL").DisplayWidth = 50;
    if (Pesquisar(dm_, this, clientes, "Pesquisa de Clientes",
                  {{"RAZAOSOCIAL", "NOME/RAZÃO SOCIAL"}, {"ID", "Código"}, {"CPF_CNPJ", "CPF/CNPJ"},
                   {"DIA_VENC", "Dia Venc."}})) {
      const auto campo = [&clientes](const char* nome) { return Q(clientes.FieldByName(nome).AsString()); };
      EditCNPJ->setText(campo("CPF_CNPJ"));
      EditNome->setText(campo("RAZAOSOCIAL"));
      // The document and the name are locked so that they keep matching the id stored in
      // FIDCliente below; the address stays editable.
      EditCNPJ->setEnabled(false);
      EditNome->setEnabled(false);
      EditEndereco->setText(campo("ENDERECO"));
      EditNumero->setText(campo("NUMERO"));
      EditComplemento->setText(campo("COMPLEMENTO"));
      EditBairro->setText(campo("BAIRRO"));
      EditCidade->setText(campo("CIDADE"));
      EditUF->setText(campo("UF"));
      EditCEP->setText(campo("CEP"));
      // A null code has to become an empty box, because btnPadraoClick asks for the code only when
      // the box is empty; a "0" here would be accepted as filled in.
      EditCMun->setText(clientes.FieldByName("CODMUN").IsNull()
                            ? QString()
                            : QString::number(clientes.FieldByName("CODMUN").AsInteger()));
      FIDCliente = static_cast<int>(clientes.FieldByName("ID").AsInteger());
      FDiaVenc = static_cast<int>(clientes.FieldByName("DIA_VENC").AsInteger());
      FDIAS = static_cast<int>(clientes.FieldByName("DIAS").AsInteger());
    }
    // Runs after a cancelled search too, using the id FIDCliente already holds.
    OferecerVeiculos();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao pesquisar clientes: ", e);
  }
}

// Lets the plate be typed only when the customer has no registered vehicle; otherwise the editor
// is locked and the plate comes from the list. Errors are left to btnPesquisaClienteClick, which
// reports them.
void TFormIdentificaCliente::OferecerVeiculos() {
  db::TQuery& veiculos = dm_.qryClientesVeiculos;
  veiculos.Close();
  veiculos.SetSQL("SELECT PLACA, MARCA, MODELO, ANO FROM CLIENTES_VEICULO WHERE ID_CLIENTE = :ID ORDER BY PLACA");
  veiculos.ParamByName("ID").SetAsInteger(FIDCliente);
  veiculos.Open();
  if (veiculos.IsEmpty()) {
    EditPlaca->setEnabled(true);
    return;
  }
  EditPlaca->setEnabled(false);
  if (Pesquisar(dm_, this, veiculos, "Pesquisa de Veiculos", {{"PLACA", "Placa"}, {"MARCA", "Marca"}, {"MODELO", "Modelo"}, {"ANO", "Ano"}}))
    EditPlaca->setText(Q(veiculos.FieldByName("PLACA").AsString()));
}

void TFormIdentificaCliente::btnCMunClick() {
  try {
    db::TQuery& cidades = dm_.sqlCidade;
    cidades.Close();
    cidades.SetSQL("SELECT CIDADE, CODMUN FROM CIDADE ORDER BY CIDADE");
    cidades.Open();
    if (Pesquisar(dm_, this, cidades, "Pesquisa de Cidade", {{"CIDADE", "Cidade"}, {"CODMUN", "Cód. IBGE"}})) {
      // Code and city name are taken from the same row, so the two boxes agree.
      EditCMun->setText(QString::number(cidades.FieldByName("CODMUN").AsInteger()));
      EditCidade->setText(Q(cidades.FieldByName("CIDADE").AsString()));
      EditPlaca->setFocus();
    }
  } catch (const std::exception& e) {
    MostrarErro("Erro ao pesquisar cidades: ", e);
  }
}

// Looks up the address while the user moves on, so a failure gives no message. An empty result
// also changes nothing.
void TFormIdentificaCliente::EditCEPExit() {
  if (Vazio(EditCEP)) return;
  std::vector<TEnderecoCEP> enderecos;
  try {
    enderecos = FiscCEP1.Buscar(Texto(EditCEP));
  } catch (const std::exception&) {
    return;  // an unresolved postal code leaves the fields as typed
  }
  if (!enderecos.empty()) FiscCEP1BuscaEfetuada(enderecos);
}

// With several addresses each one overwrites the one before, so the last stays on screen. A type
// "Rua" with the name "das Flores" becomes "RUA DAS FLORES".
void TFormIdentificaCliente::FiscCEP1BuscaEfetuada(const std::vector<TEnderecoCEP>& enderecos) {
  for (const TEnderecoCEP& e : enderecos) {
    EditEndereco->setText(Q(e.TipoLogradouro + " " + e.Logradouro).toUpper());
    EditBairro->setText(Q(e.Bairro).toUpper());
    EditCidade->setText(Q(e.Municipio).toUpper());
    EditUF->setText(Q(e.UF).toUpper());
    // Setting EditUF by code does not trigger EditUFExit, so the city code has to be requested
    // here.
    BuscarMunicipio(e.Municipio, e.UF);
    // The house number is not filled by this lookup, so the user is taken to it next.
    EditNumero->setFocus();
  }
}

// Common to the postal code and state paths. The current code is replaced only when at least one
// city is found.
void TFormIdentificaCliente::BuscarMunicipio(const std::string& cidade, const std::string& uf) {
  std::vector<TCidadeIBGE> cidades;
  try {
    cidades = FiscIBGE1.BuscarPorNome(cidade, uf);
  } catch (const std::exception&) {
    return;  // an unresolved city leaves the code as it was
  }
  if (!cidades.empty()) FiscIBGE1BuscaEfetuada(cidades);
}

void TFormIdentificaCliente::FiscIBGE1BuscaEfetuada(const std::vector<TCidadeIBGE>& cidades) {
  // When several cities match, the code of the last one remains.
  for (const TCidadeIBGE& c : cidades) EditCMun->setText(QString::number(c.Codigo));
}

// The lookup needs both the city and the state, so it waits until neither is empty.
void TFormIdentificaCliente::EditUFExit() {
  if (Vazio(EditCidade) || Vazio(EditUF)) return;
  BuscarMunicipio(Texto(EditCidade), Texto(EditUF));
  // MostrarParaCorrecao hides this editor, and the focus must not go to a hidden field.
  if (EditVale->isVisibleTo(this)) EditVale->setFocus();
}

// Call this before showing the dialog: FormShow copies the window title to LabelTitulo, so a later
// change would not reach the visible heading.
void TFormIdentificaCliente::MostrarParaCorrecao() {
  setWindowTitle(QString::fromUtf8("Identificação de Cliente"));
  // The element type is spelled out because the list mixes labels, editors, a panel and a button,
  // from which no common type can be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{LabelPlaca, EditPlaca, LabelHodometro, EditHodometro,
                                                     PanelEndereco, btnPesquisaCliente})
    w->setVisible(true);
  LabelVale->setVisible(false);
  EditVale->setVisible(false);
}

// Copies the boxes exactly as they stand, without trimming or checking, so read it after the
// dialog is accepted and before FormShow or LimparCampos clears them. IdCliente is 0 for a typed
// customer. The voucher number in EditVale, FDiaVenc and FDIAS are not part of the result.
TClienteCupom TFormIdentificaCliente::ClienteDigitado() const {
  const auto texto = [](const QLineEdit* e) { return e->text().toStdString(); };
  TClienteCupom cliente;
  cliente.CpfCnpj = texto(EditCNPJ);
  cliente.IdCliente = FIDCliente;
  cliente.Nome = texto(EditNome);
  cliente.Endereco = texto(EditEndereco);
  cliente.Numero = texto(EditNumero);
  cliente.Complemento = texto(EditComplemento);
  cliente.Bairro = texto(EditBairro);
  cliente.Cep = texto(EditCEP);
  cliente.Uf = texto(EditUF);
  cliente.Cidade = texto(EditCidade);
  cliente.CodMun = texto(EditCMun);
  cliente.Placa = texto(EditPlaca);
  cliente.Hodometro = texto(EditHodometro);
  return cliente;
}

}  // namespace cashier
