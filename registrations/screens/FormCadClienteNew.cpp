/*
 * Keeps customers, suppliers and carriers in the one table CLIENTES, told apart by TIPO_CAD, which
 * follows FTipo_cad (1, 2 and 3). The base builds the pages from DefinicaoClientes, and the
 * constructor adds the editors, balances and grids the definition does not cover. CarregaCampos
 * fills these, ChecagemExtra and ValoresDaTela serve the save, and DepoisDeSalvar follows it.
 * Vehicles and calls are written to their own tables at once, outside the form's save, so they
 * need a record that already has an ID. Address and person look-ups leave their answer in the
 * module's cdsHUBDEV, read through Resposta. Two dialogs close the unit: a vehicle picker and the
 * entry of a call.
 */
#include "registrations/screens/FormCadClienteNew.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/Parametros.h"
#include "core/screens/base/PecasCadastro.h"
#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Pecas.h"
#include "platform/validation/FiscValidador.h"
#include "registrations/RegrasCadastro.h"
#include "registrations/dmCadastros.h"

namespace registrations {

namespace {

using P = core::TComparacao;
using T = TTipoCampo;
using A = TFormCadClienteNew::TAba;

// Stands in the RG / IE box of an exempt person, and ValoresDaTela also writes it as the IE of
// each natural person.
constexpr const char* kIsento = "000000000";

// Shortens the definition below: by default a field is upper-case text on the data page.
// Whole-number fields alone get NuloSeVazio, here CODMUN, DIA_VENC and DIAS.
TCampoRegistro Campo(const char* coluna, const char* rotulo, T tipo = T::Texto, bool maiusculas = true,
                     int aba = A::TabDados) {
  TCampoRegistro c = NovoCampo(coluna, QString::fromUtf8(rotulo), tipo, maiusculas);
  c.Aba = aba;
  c.NuloSeVazio = tipo == T::Inteiro;
  return c;
}

// RG, IE, ISENTO_IE, TABELA and ID_TIPO are left out on purpose: their editors are made in the
// constructor, loaded in CarregaCampos and saved through ValoresDaTela. A column added here needs
// none of that.
TDefinicaoRegistro DefinicaoClientes() {
  TDefinicaoRegistro d;
  d.Titulo = QStringLiteral("Cadastro de Clientes");
  d.Tabela = "CLIENTES";
  d.Chave = "ID";
  d.Pesquisa = {{"Nome / Razão", "RAZAOSOCIAL", P::Prefixo},
                {"Apelido / Fantasia", "NOMEFANTASIA", P::Prefixo},
                {"Cód.", "ID", P::Numero},
                {"CPF / CNPJ", "CPF_CNPJ", P::Igual}};
  d.Ordem = "ID";
  d.Grade = {{"ID", "Cód.", 8},           {"CPF_CNPJ", "CPF / CNPJ", 16},
             {"RAZAOSOCIAL", "Nome / Razão Social", 36}, {"NOMEFANTASIA", "Apelido / Nome Fantasia", 30},
             {"FONE1", "Fone", 14},       {"FONE2", "Celular", 14},
             {"EMAIL", "E-Mail", 30}};
  // The pages are later fetched by index with the TAba constants, so this order and that
  // enumeration have to change together.
  d.Abas = {QStringLiteral("DADOS"), QStringLiteral("FINANCEIRO"), QString::fromUtf8("VEÍCULOS"),
            QString::fromUtf8("OCORRÊNCIAS")};
  // The stored code is the first letter of the item. The rest of the screen tests for "J" or for
  // "F", so "P" takes the other branch each time: a CPF is expected as for "F", but the number
  // typed beside it is kept as an IE as for "J".
  TCampoRegistro pessoa = Campo("PESSOA", "Pessoa", T::Lista);
  pessoa.Itens = {QString::fromUtf8("F - FÍSICA"), QString::fromUtf8("J - JURÍDICA"),
                  QStringLiteral("P - PRODUTOR RURAL")};
  pessoa.TamanhoCodigo = 1;
  pessoa.Carga = TCargaLista::SemCaixa;
  TCampoRegistro cadastro = Campo("DATA_CAD", "Data Cadastro", T::Data);
  TCampoRegistro limite = Campo("LIMITE", "Limite de Crédito", T::Decimal, false, A::TabFinanceiro);
  limite.Decimais = 3;
  TCampoRegistro desconto = Campo("DESCONTO", "Desconto %", T::Decimal, false, A::TabFinanceiro);
  d.Campos = {pessoa,
              Campo("CPF_CNPJ", "CPF / CNPJ", T::Texto, false),
              Campo("RAZAOSOCIAL", "Nome / Razão Social"),
              Campo("NOMEFANTASIA", "Apelido / Nome Fantasia"),
              Campo("IM", "Insc. Municipal", T::Texto, false),
              Campo("CNAE", "CNAE", T::Texto, false),
              Campo("DATA_NASC", "Nascimento / Fundação", T::Data),
              cadastro,
              Campo("CEP", "CEP", T::Texto, false),
              Campo("ENDERECO", "Endereço"),
              Campo("NUMERO", "Número"),
              Campo("COMPLEMENTO", "Complemento"),
              Campo("BAIRRO", "Bairro"),
              Campo("CIDADE", "Cidade"),
              Campo("UF", "UF"),
              Campo("CODMUN", "Cód. Cidade", T::Inteiro),
              Campo("FONE1", "Fone", T::Texto, false),
              Campo("FONE2", "Celular", T::Texto, false),
              Campo("EMAIL", "E-Mail", T::Texto, false),
              Campo("OBS", "Observação", T::Memo),
              Campo("INATIVO", "Inativo", T::Caixa),
              Campo("INSTPAG", "Inst. Pagamento", T::Caixa),
              Campo("ORGPUBLI", "Orgão Público", T::Caixa),
              limite,
              Campo("DIA_VENC", "Dia Venc.", T::Inteiro, false, A::TabFinanceiro),
              Campo("DIAS", "Dias Prazo", T::Inteiro, false, A::TabFinanceiro),
              desconto};
  return d;
}

// Goes through QString so that accented letters change too: "São João" becomes "SÃO JOÃO", which a
// byte-by-byte conversion of UTF-8 would not give.
std::string EmMaiusculas(const QString& texto) { return texto.toUpper().toStdString(); }

}  // namespace

// The base constructor has already created the pages and the definition's editors, which is why
// Linha, Lista and pcCadastro can be used in the body. The two finance queries belong to the form,
// while the vehicle and call queries belong to the module.
TFormCadClienteNew::TFormCadClienteNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoClientes(), cad.qryClienteI, cad.qryClienteE, parent),
      sqlDuplicatas(dm.RESTDataBase, "sqlDuplicatas"),
      sqlNotaCredito(dm.RESTDataBase, "sqlNotaCredito") {
  setObjectName("FormCadClienteNew");
  // Read once per form: a change of this parameter is noticed only by a form created later.
  // VerificarDocumento uses it to let customers share a document.
  vCNPJREP = core::TParametros(dm.ArquivoParams()).Texto(core::parametros::CNPJREP);
  ui::SomenteLeitura(Linha("DATA_CAD"));
  for (const char* digitos : {"CPF_CNPJ", "CEP", "IM"}) ui::ApenasNumeros(Linha(digitos));

  // The data page's editors of the screen's own.
  auto* dados = qobject_cast<QFormLayout*>(pcCadastro->widget(TabDados)->layout());
  auto* rgie = new QHBoxLayout();
  EditRGIE = NovoTexto(pcCadastro->widget(TabDados), true);
  EditRGIE->setObjectName("EditRGIE");
  chkIsento = new QCheckBox(QStringLiteral("Isento"), pcCadastro->widget(TabDados));
  chkIsento->setObjectName("chkIsento");
  rgie->addWidget(EditRGIE);
  rgie->addWidget(chkIsento);
  // Rows count from 0, so index 2 puts RG / IE third, after two rows the base has already laid
  // out. Reordering the first fields of the definition moves its neighbours.
  dados->insertRow(2, QStringLiteral("RG / IE"), rgie);
  btnCidade = ui::NovoBotaoPesquisa(pcCadastro->widget(TabDados), "btnCidade");
  dados->addRow(QStringLiteral("Pesquisar Cidade"), btnCidade);
  // Each of these is a group of code box, search button and description label. Only the code is
  // saved; the label merely shows what the code stands for.
  Tabela = NovoCampoCodigo(pcCadastro->widget(TabDados), "Tabela");
  TipoCliente = NovoCampoCodigo(pcCadastro->widget(TabDados), "TipoCliente");
  dados->addRow(QString::fromUtf8("Tabela de Preço"), Tabela.Painel);
  dados->addRow(QStringLiteral("Tipo de Cliente"), TipoCliente.Painel);

  // activated is emitted for a choice by the user, not for a change by code. Loading a record
  // therefore does not run cbxPessoaChange, which would replace the stored RG or IE; code that
  // sets PESSOA and wants that effect calls it explicitly.
  connect(Lista("PESSOA"), &QComboBox::activated, this, [this] { cbxPessoaChange(); });
  // clicked, unlike toggled, stays silent on setChecked, so ticking the box from CarregaCampos
  // does not overwrite the number.
  connect(chkIsento, &QCheckBox::clicked, this, [this] { chkIsentoClick(); });
  connect(Linha("CPF_CNPJ"), &QLineEdit::editingFinished, this, [this] { EditCPFCNPJExit(); });
  connect(Linha("UF"), &QLineEdit::editingFinished, this, [this] { EditUFExit(); });
  connect(Linha("CEP"), &QLineEdit::editingFinished, this, [this] { EditCEPExit(); });
  connect(Tabela.Edit, &QLineEdit::editingFinished, this, [this] { EditTabelaExit(); });
  connect(TipoCliente.Edit, &QLineEdit::editingFinished, this, [this] { EditTipoClienteExit(); });
  connect(Tabela.Botao, &QToolButton::clicked, this, [this] { PesquisarTabela(); });
  connect(TipoCliente.Botao, &QToolButton::clicked, this, [this] { PesquisarTipoCliente(); });
  connect(btnCidade, &QToolButton::clicked, this, [this] { PesquisarCidade(); });

  // Finance page: the balances and the open instalments and credit notes.
  auto* financeiro = qobject_cast<QFormLayout*>(pcCadastro->widget(TabFinanceiro)->layout());
  // Both balances are worked out at each load and shown read-only; neither is among the values
  // saved.
  EditSaldoDisponivel = NovoDecimal(pcCadastro->widget(TabFinanceiro), 3);
  EditSaldoDisponivel->setObjectName("EditSaldoDisponivel");
  EditSaldoDevedor = NovoDecimal(pcCadastro->widget(TabFinanceiro), 3);
  EditSaldoDevedor->setObjectName("EditSaldoDevedor");
  for (QLineEdit* saldo : {EditSaldoDisponivel, EditSaldoDevedor}) ui::SomenteLeitura(saldo);
  financeiro->addRow(QString::fromUtf8("Saldo Disponível"), EditSaldoDisponivel);
  financeiro->addRow(QStringLiteral("Saldo Devedor"), EditSaldoDevedor);
  auto* extrato = new QTabWidget(pcCadastro->widget(TabFinanceiro));
  auto* gridParcelas = new core::TGridDados(new ui::TDataSetModel(&sqlDuplicatas, this), "GridDuplicatas", extrato);
  gridParcelas->DefinirColunas({{"CNUMERO", "Parcela", 8}, {"DVENCIMENTO", "Vencimento", 12},
                                {"NVALOR", "Valor", 10}, {"N_CUPOM", "Cupom", 8}, {"VALE", "Vale", 8},
                                {"SALDO", "Saldo", 10}, {"SEQ_BOLETO", "Boleto", 12}});
  auto* gridCreditos = new core::TGridDados(new ui::TDataSetModel(&sqlNotaCredito, this), "GridNotaCredito", extrato);
  gridCreditos->DefinirColunas({{"ID", "Cód.", 8}, {"DATA", "Data", 12}, {"HORA", "Hora", 10},
                                {"ID_PEDIDO", "Pedido", 8}, {"TIPOa_PEDIDO", "Tipo Pedido", 8},
                                {"COO", "Cupom", 8}, {"VALOR", "Valor", 10}, {"DATA_USO", "Data Uso", 12},
                                {"SALDO", "Saldo", 10}});
  extrato->addTab(gridParcelas, QStringLiteral("Extrato"));
  extrato->addTab(gridCreditos, QString::fromUtf8("Devoluções"));
  financeiro->addRow(extrato);

  // Vehicles page.
  auto* veiculos = qobject_cast<QFormLayout*>(pcCadastro->widget(TabVeiculos)->layout());
  auto linha = [&](const char* rotulo, const char* nome) {
    QLineEdit* edit = NovoTexto(pcCadastro->widget(TabVeiculos), true);
    edit->setObjectName(nome);
    veiculos->addRow(QString::fromUtf8(rotulo), edit);
    return edit;
  };
  EditPlaca = linha("Placa", "EditPlaca");
  EditAno = linha("Ano", "EditAno");
  EditMarca = linha("Marca", "EditMarca");
  EditModelo = linha("Modelo", "EditModelo");
  EditRenavan = linha("Renavan", "EditRenavan");
  EditAnoMaq = linha("Ano Maq.", "EditAnoMaq");
  EditMaquina = linha("Maquina", "EditMaquina");
  EditSerieMaq = linha("Série Maq.", "EditSerieMaq");
  auto* botoesVeiculo = new QHBoxLayout();
  // The first entry fixes the tuple type for the others, and the three methods share one
  // signature. The lambda copies acao by name because a structured binding cannot be captured
  // directly before C++20.
  for (auto [texto, nome, acao] : {std::tuple{"Inserir", "btnVeiculoInserir", &TFormCadClienteNew::VeiculoInserir},
                                   {"Editar", "btnVeiculoEditar", &TFormCadClienteNew::VeiculoEditar},
                                   {"Deletar", "btnVeiculoDeletar", &TFormCadClienteNew::VeiculoDeletar}}) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pcCadastro->widget(TabVeiculos));
    b->setObjectName(nome);
    connect(b, &QPushButton::clicked, this, [this, acao = acao] { (this->*acao)(); });
    botoesVeiculo->addWidget(b);
  }
  veiculos->addRow(botoesVeiculo);
  GridVeiculos = new core::TGridDados(new ui::TDataSetModel(&cad.qryClienteVeiculo, this), "GridVeiculos",
                                      pcCadastro->widget(TabVeiculos));
  GridVeiculos->DefinirColunas({{"PLACA", "Placa", 10}, {"ANO", "Ano", 6}, {"MARCA", "Marca", 16},
                                {"MODELO", "Modelo", 16}, {"RENAVAN", "Renavan", 14}, {"ANO_MAQ", "Ano Maq.", 6},
                                {"MAQUINA", "Maquina", 16}, {"NUM_SERIE", "Série Maq.", 14}});
  veiculos->addRow(GridVeiculos);
  // Moving in the grid copies the row into the boxes, so "Editar" starts from what is stored. The
  // boxes are then free to change: the row to update is still identified by the plate in the
  // query, not by the one typed. An empty list leaves the boxes alone.
  connect(GridVeiculos->Modelo(), &ui::TDataSetModel::CurrentRowMoved, this, [this] {
    db::TQuery& l = cad_.qryClienteVeiculo;
    if (!l.Active() || l.IsEmpty()) return;
    for (auto [edit, coluna] : {std::pair{EditPlaca, "PLACA"}, {EditAno, "ANO"}, {EditMarca, "MARCA"},
                                {EditModelo, "MODELO"}, {EditRenavan, "RENAVAN"}, {EditAnoMaq, "ANO_MAQ"},
                                {EditMaquina, "MAQUINA"}, {EditSerieMaq, "NUM_SERIE"}})
      edit->setText(QString::fromStdString(l.FieldByName(coluna).AsString()));
  });

  // Calls page.
  auto* ocorrencias = qobject_cast<QFormLayout*>(pcCadastro->widget(TabOcorrencias)->layout());
  auto* botoesOcorrencia = new QHBoxLayout();
  auto* inserir = new QPushButton(QStringLiteral("Inserir"), pcCadastro->widget(TabOcorrencias));
  inserir->setObjectName("btnOcorrenciaInserir");
  auto* deletar = new QPushButton(QStringLiteral("Deletar"), pcCadastro->widget(TabOcorrencias));
  deletar->setObjectName("btnOcorrenciaDeletar");
  connect(inserir, &QPushButton::clicked, this, [this] { OcorrenciaInserir(); });
  connect(deletar, &QPushButton::clicked, this, [this] { OcorrenciaDeletar(); });
  botoesOcorrencia->addWidget(inserir);
  botoesOcorrencia->addWidget(deletar);
  ocorrencias->addRow(botoesOcorrencia);
  GridOcorrencias = new core::TGridDados(new ui::TDataSetModel(&cad.qryClienteOcorrencia, this),
                                         "GridOcorrencias", pcCadastro->widget(TabOcorrencias));
  // HORA appears under "Data" because it holds the full date and time of the call. The column
  // DATA, which is not shown, holds the moment the call was recorded.
  GridOcorrencias->DefinirColunas({{"ID", "Cód.", 8}, {"HORA", "Data", 16}, {"FONE", "Fone", 14},
                                   {"SITUACAO", "Situação", 16}, {"RESUMO", "Resumo", 50}});
  ocorrencias->addRow(GridOcorrencias);
}

TFormCadClienteNew::~TFormCadClienteNew() = default;

// Goes into the error texts set by showEvent. A type other than 2 or 3 counts as a customer.
std::string TFormCadClienteNew::Nome() const {
  return FTipo_cad == 2 ? "Fornecedor" : FTipo_cad == 3 ? "Transportadora" : "Cliente";
}

// The letter in the editor at this moment, not the one stored. With nothing chosen it is empty,
// which matches neither "F" nor "J".
std::string TFormCadClienteNew::Pessoa() const {
  const rtl::Variant p = Valor("PESSOA");
  return p.IsNull() ? std::string() : p.AsString();
}

// Gives 0 while the box holds no number. The vehicle and call rows take this as their ID_CLIENTE,
// so those actions belong to a record already saved.
std::int64_t TFormCadClienteNew::Registro() const {
  return rtl::StrToIntDef(EditID->text().toStdString(), 0);
}

// Inserting and editing both pass the plate through here, since VeiculoDuplicado compares by plain
// equality: "abc1234 " and "ABC1234" have to end up as the same text.
std::string TFormCadClienteNew::NormalizarPlaca(const std::string& placa) {
  return EmMaiusculas(QString::fromStdString(core::TExec::RemoveCaractesresEspeciais(rtl::Trim(placa))));
}

// Done at each showing and ahead of the base's own handler, so that title, filter and error texts
// agree with the current FTipo_cad. With 2, the title speaks of suppliers, the search is limited
// to TIPO_CAD = 2 and a failed insert reads "Erro ao Inserir Fornecedor ".
void TFormCadClienteNew::showEvent(QShowEvent* event) {
  setWindowTitle(FTipo_cad == 2   ? QStringLiteral("Cadastro de Fornecedores")
                 : FTipo_cad == 3 ? QStringLiteral("Cadastro de Transportadoras")
                                  : QStringLiteral("Cadastro de Clientes"));
  DefinirCondicaoPesquisa("TIPO_CAD = " + std::to_string(FTipo_cad));
  DefinirErros("Erro ao Inserir " + Nome() + " ", "Erro ao Editar " + Nome() + " ");
  TFormCadDoModulo::showEvent(event);
}

// ---------------------------------------------------------------- modes

void TFormCadClienteNew::Visibilidade() {
  // Reads vOperacao, so callers set that first. The finance page depends on the type alone and is
  // there for a new customer too.
  const bool editando = vOperacao == "E";
  const bool cliente = FTipo_cad == 1, fornecedor = FTipo_cad == 2, transportadora = FTipo_cad == 3;
  BotaoAba(TabFinanceiro)->setVisible(cliente);
  // The two lists hang on the ID of a stored record, so a new one does not offer them; neither
  // does a supplier.
  const bool listas = editando && (cliente || transportadora);
  BotaoAba(TabVeiculos)->setVisible(listas);
  BotaoAba(TabOcorrencias)->setVisible(listas);
  Editor("INSTPAG")->setVisible(fornecedor);
  Editor("ORGPUBLI")->setVisible(cliente);
}

// A document handed over in FDocumento is filled in after the base has prepared the empty form, or
// the clearing could wipe it. 14 characters mean a CNPJ, so the person becomes "J"; with 11 the
// "F" set by LimpaCampos stays. It is emptied after use so the next inclusion starts blank.
void TFormCadClienteNew::Ac_IncluirExecute() {
  vOperacao = "I";
  Visibilidade();
  TFormCadDoModulo::Ac_IncluirExecute();
  if (FDocumento.empty()) return;
  if (FDocumento.size() == 14) {
    Carregar("PESSOA", "J");
    // Setting the list from code does not emit activated, so the RG / IE and exemption have to be
    // reset by hand.
    cbxPessoaChange();
  }
  // setText does not emit editingFinished: the document is checked when the box is left or at the
  // save, not here.
  Linha("CPF_CNPJ")->setText(QString::fromStdString(FDocumento));
  FDocumento.clear();
}

// The mode changes only when there is a row to edit. Without one, vOperacao and the pages stay as
// they are and the base decides what to do.
void TFormCadClienteNew::Ac_EditarExecute() {
  if (SQLPesquisa.Active() && !SQLPesquisa.IsEmpty()) {
    vOperacao = "E";
    Visibilidade();
  }
  TFormCadDoModulo::Ac_EditarExecute();
}

// The base clears the definition's fields first, then the defaults go in: today, person "F", zero
// limit and discount. The four lists are closed so that no rows of the previous record remain in
// the grids.
void TFormCadClienteNew::LimpaCampos() {
  TFormCadDoModulo::LimpaCampos();
  Carregar("DATA_CAD", rtl::TDateTime::Today());
  Carregar("PESSOA", "F");
  for (const char* valor : {"LIMITE", "DESCONTO"}) Carregar(valor, 0.0);
  EditSaldoDisponivel->clear();
  EditSaldoDevedor->clear();
  Tabela.Limpar();
  TipoCliente.Limpar();
  for (QLineEdit* e : {EditPlaca, EditAno, EditMarca, EditModelo, EditRenavan, EditAnoMaq, EditMaquina, EditSerieMaq})
    e->clear();
  sqlDuplicatas.Close();
  sqlNotaCredito.Close();
  cad_.qryClienteVeiculo.Close();
  cad_.qryClienteOcorrencia.Close();
  // Forgetting the last postal code lets the first one typed be looked up, even if it equals that
  // of the previous record.
  cepConsultado_.clear();
  cbxPessoaChange();  // a new person starts exempt
}

// The base has to run first: Pessoa() and Registro() below read the editors it fills.
void TFormCadClienteNew::CarregaCampos() {
  TFormCadDoModulo::CarregaCampos();
  const db::TQuery& c = SQLPesquisa;
  chkIsento->setChecked(c.FieldByName("ISENTO_IE").AsString() == "S");
  // One box serves two columns: "F" shows RG, "J" and "P" show IE. ValoresDaTela makes the
  // matching split on the way back.
  EditRGIE->setText(QString::fromStdString(c.FieldByName(Pessoa() == "F" ? "RG" : "IE").AsString()));
  // Codes whose rows no longer exist load empty, and a save then clears them.
  auto buscar = [this](TCampoCodigo& campo, const char* tabela, const std::string& codigo) {
    campo.Limpar();
    if (rtl::Trim(codigo).empty()) return;
    db::TQuery q(dm_.RESTDataBase, "sqlCodigo");
    // A table name cannot be a bound parameter, so it is joined into the text; it comes from the
    // two literals passed below, while the code itself is bound.
    q.SetSQL(std::string("SELECT ID, DESCRICAO FROM ") + tabela + " WHERE ID = :ID");
    q.ParamByName("ID").SetAsInteger(rtl::StrToIntDef(codigo, 0));
    q.Open();
    if (!q.IsEmpty()) campo.Definir(codigo, q.FieldByName("DESCRICAO").AsString());
  };
  buscar(Tabela, "TABELA_PRECO", c.FieldByName("TABELA").AsString());
  buscar(TipoCliente, "TIPOS_CLIENTE", c.FieldByName("ID_TIPO").AsString());
  cepConsultado_ = Aparado(Linha("CEP"));  // the record's own address
  // The credit left is the limit less the open debt: with a limit of 1000 and 350.50 owed, the
  // boxes show 649.50 available and 350.50 due. It goes negative when the debt exceeds the limit.
  // The subtraction is made in Currency and turned into a double only for display.
  const rtl::Currency total = cad_.Regras().DebitoEmAberto(FTipo_cad, Registro());
  PorDecimal(EditSaldoDevedor, total.ToDouble(), 3);
  PorDecimal(EditSaldoDisponivel, (c.FieldByName("LIMITE").AsCurrency() - total).ToDouble(), 3);
  AbrirListas();
}

// Opens the four lists for the ID on screen. It runs on load and again after each change to
// vehicles or calls, because the grids show the result of a query that does not see new rows until
// it is reopened.
void TFormCadClienteNew::AbrirListas() {
  const std::int64_t id = Registro();
  sqlDuplicatas.Close();
  // What is still owed: type "V", a balance above zero and no last payment date. An instalment
  // that has a payment date is left out even if some balance remains.
  sqlDuplicatas.SetSQL(
      "SELECT * FROM TNOTADUPLICATA WHERE FK_CLIENTE = :ID AND SALDO > 0 AND TIPO = 'V' AND DATA_PAG_ULT IS NULL "
      "ORDER BY DVENCIMENTO");
  sqlDuplicatas.ParamByName("ID").SetAsInteger(id);
  sqlDuplicatas.Open();
  sqlNotaCredito.Close();
  // Credit notes not yet used and with a balance left.
  sqlNotaCredito.SetSQL("SELECT * FROM NOTA_CREDITO WHERE ID_CLIENTE = :ID AND SALDO > 0 AND DATA_USO IS NULL");
  sqlNotaCredito.ParamByName("ID").SetAsInteger(id);
  sqlNotaCredito.Open();
  // These two are the module's queries, given their text here. VeiculoEditar, VeiculoDeletar and
  // OcorrenciaDeletar read the current row from them.
  for (auto [lista, sql] : {std::pair{&cad_.qryClienteVeiculo, "SELECT * FROM CLIENTES_VEICULO WHERE ID_CLIENTE = :ID"},
                            {&cad_.qryClienteOcorrencia,
                             "SELECT * FROM CLIENTES_OCORRENCIA WHERE ID_CLIENTE = :ID ORDER BY HORA"}}) {
    lista->Close();
    lista->SetSQL(sql);
    lista->ParamByName("ID").SetAsInteger(id);
    lista->Open();
  }
}

// ---------------------------------------------------------------- data page

void TFormCadClienteNew::cbxPessoaChange() {
  // Replaces whatever the box held: a company starts without exemption and with an empty IE, the
  // other persons start exempt with the zeros. That is why it answers a choice of person or a new
  // record, and not a load.
  if (Pessoa() == "J") {
    chkIsento->setChecked(false);
    EditRGIE->clear();
  } else {
    chkIsento->setChecked(true);
    EditRGIE->setText(kIsento);
  }
}

void TFormCadClienteNew::chkIsentoClick() {
  // Only a company gets the zeros on ticking. Unticking leaves the text in place, to be typed
  // over.
  if (chkIsento->isChecked() && Pessoa() == "J") EditRGIE->setText(kIsento);
}

// Returns false after having told the user and placed the focus, so callers just stop. An empty
// document passes, because this also runs when the box is left; ChecagemExtra is what refuses an
// empty one at the save.
bool TFormCadClienteNew::VerificarDocumento() {
  QLineEdit* documento = Linha("CPF_CNPJ");
  const std::string numero = Aparado(documento);
  if (numero.empty()) return true;
  // Customers may repeat a document when vCNPJREP is "S"; suppliers and carriers may not. The
  // search stays within one TIPO_CAD, so the same company can be both customer and supplier.
  if (FTipo_cad != 1 || vCNPJREP != "S") {
    db::TQuery q(dm_.RESTDataBase, "sqlDocumento");
    q.SetSQL(
        "SELECT ID, CPF_CNPJ, RAZAOSOCIAL FROM CLIENTES WHERE CPF_CNPJ = :CPF_CNPJ AND TIPO_CAD = :TIPO_CAD "
        "AND ID <> :ID");
    q.ParamByName("CPF_CNPJ").SetAsString(numero);
    q.ParamByName("TIPO_CAD").SetAsInteger(FTipo_cad);
    // Leaves the record being edited out of the search: editing ID 57 ignores row 57, which
    // naturally has this document. A new record has no row of its own yet and passes 0.
    q.ParamByName("ID").SetAsInteger(vOperacao == "E" ? Registro() : 0);
    q.Open();
    if (!q.IsEmpty()) {
      Atencao("Cadastro Localizado ID: " + q.FieldByName("ID").AsString() +
              " Nome: " + q.FieldByName("RAZAOSOCIAL").AsString());
      // A document already in use is erased, whereas an invalid one below is kept and selected so
      // that it can be corrected.
      documento->clear();
      documento->setFocus();
      return false;
    }
  }
  const bool cnpj = Pessoa() == "J";
  // Every person but "J" is checked as a CPF, the rural producer included.
  if (!(cnpj ? validation::TFiscValidador::ValidaCNPJ(numero) : validation::TFiscValidador::ValidaCPF(numero))) {
    Erro(cnpj ? "CNPJ INVÁLIDO!" : "CPF INVÁLIDO!");
    documento->selectAll();
    documento->setFocus();
    return false;
  }
  return true;
}

// The automatic search is offered only for a document that passed both checks. A company needs
// nothing more; for the others the birth date goes along with the CPF.
void TFormCadClienteNew::EditCPFCNPJExit() {
  if (Aparado(Linha("CPF_CNPJ")).empty() || !VerificarDocumento()) return;
  if (Pessoa() == "J") {
    if (Pergunta("Deseja buscar dados automático?", "Pergunta", {"SIM", "NÃO"})) BuscarDadosCNPJ();
    return;
  }
  const rtl::Variant nascimento = Valor("DATA_NASC");
  if (nascimento.IsNull()) return;  // the person lookup needs the birth date
  if (Pergunta("Deseja buscar dados automático?", "Pergunta", {"SIM", "NÃO"}))
    BuscarDadosCPF(rtl::DateToStr(nascimento.AsDateTime()));
}

// Reads the answer left by the last HubDevConsulta. With no dataset, no row or no such column it
// gives an empty text, so callers need not test, but a field the service omits will blank the
// editor it is loaded into.
std::string TFormCadClienteNew::Resposta(const char* campo) const {
  const db::TClientDataSet& r = cad_.cdsHUBDEV;
  const db::TField* f = r.Active() && !r.IsEmpty() ? r.FindField(campo) : nullptr;
  return f ? f->AsString() : std::string();
}

// If the query fails, the reason is shown and the form keeps what was typed. If it succeeds, the
// name and address fields are overwritten, in upper case.
void TFormCadClienteNew::BuscarDadosCNPJ() {
  if (cad_.HubDevConsulta(Aparado(Linha("CPF_CNPJ")), "CNPJ", "", "") != "OK") {
    Erro("Erro ao consultar CNPJ: " + cad_.HubDevMotivo);
    return;
  }
  rtl::TDateTime abertura;
  // Loaded only when the text is a valid date, so an unusable answer does not erase a date already
  // typed.
  if (rtl::TryStrToDate(rtl::Trim(Resposta("abertura")), abertura)) Carregar("DATA_NASC", abertura);
  for (auto [coluna, campo] : {std::pair{"RAZAOSOCIAL", "nome"}, {"NOMEFANTASIA", "fantasia"},
                               {"ENDERECO", "logradouro"}, {"NUMERO", "numero"}, {"COMPLEMENTO", "complemento"},
                               {"BAIRRO", "bairro"}, {"CIDADE", "municipio"}, {"UF", "uf"}, {"EMAIL", "email"}})
    Carregar(coluna, EmMaiusculas(QString::fromStdString(Resposta(campo))));
  const std::string cep = core::TExec::RemoveCaractesresEspeciais(Resposta("cep"));
  Carregar("CEP", cep);
  // The phone is emptied rather than taken from the answer, and the focus ends on it so the user
  // types it.
  Carregar("FONE1", std::string());
  db::TClientDataSet& inscricoes = cad_.cdsHUBDEVIE;
  // Takes the first state registration returned. Without a row or without the column, the RG / IE
  // box keeps its content.
  if (inscricoes.Active() && !inscricoes.IsEmpty() && inscricoes.FindField("ie_uf_origem")) {
    inscricoes.First();
    EditRGIE->setText(QString::fromStdString(
        core::TExec::RemoveCaractesresEspeciais(inscricoes.FieldByName("ie_uf_origem").AsString())));
  }
  // The answer for the CNPJ has to be fully read before this point: the CEP query puts its own
  // answer in the same dataset, from which "ibge" is then read. If it fails, the rest of the
  // company's data stays and only the city code is missing.
  if (!rtl::Trim(cep).empty()) {
    if (cad_.HubDevConsulta(cep, "CEP", "", "") != "OK")
      Erro("Erro ao consultar IBGE: " + cad_.HubDevMotivo);
    else
      Carregar("CODMUN", Resposta("ibge"));
  }
  Editor("FONE1")->setFocus();
}

void TFormCadClienteNew::BuscarDadosCPF(const std::string& nascimento) {
  if (cad_.HubDevConsulta(Aparado(Linha("CPF_CNPJ")), "CPF", nascimento, "") != "OK") {
    Erro("Erro ao consultar CPF: " + cad_.HubDevMotivo);
    return;
  }
  const std::string nome = EmMaiusculas(QString::fromStdString(Resposta("nome_da_pf")));
  // A person has no trade name, so the one name returned fills both columns.
  Carregar("RAZAOSOCIAL", nome);
  Carregar("NOMEFANTASIA", nome);
  EditRGIE->setFocus();
}

void TFormCadClienteNew::EditCEPExit() {
  const std::string cep = Aparado(Linha("CEP"));
  if (cep.empty()) cepConsultado_.clear();  // typed again, it is looked up again
  // Leaving the field again neither repeats a failure nor overwrites an
  // address corrected by hand.
  if (!Editando() || cep.empty() || cep == cepConsultado_) return;
  cepConsultado_ = cep;
  try {
    // With no service configured the user is told once, not at every address. The first CEP goes
    // on to the query, fails, shows the message and sets semConsultaAvisada_; a second, different
    // CEP returns here in silence.
    if (!cad_.HubDevConfigurado() && semConsultaAvisada_) return;
    if (cad_.HubDevConsulta(cep, "CEP", "", "") != "OK") {
      const bool semServico = !cad_.HubDevConfigurado();
      // Follows the cause of the latest failure: a failure with the service configured puts the
      // flag back to false, so such errors are reported for each new CEP.
      semConsultaAvisada_ = semServico;
      Erro("Erro ao consultar CEP: " + cad_.HubDevMotivo + (semServico ? cad_.kSemConsultaCEP : ""));
      return;
    }
    // The city comes as "localidade" in this answer, not as "municipio" as in the one for a CNPJ.
    // The house number is not part of it, hence the focus on NUMERO.
    for (auto [coluna, campo] : {std::pair{"ENDERECO", "logradouro"}, {"BAIRRO", "bairro"},
                                 {"CIDADE", "localidade"}, {"UF", "uf"}, {"CODMUN", "ibge"}})
      Carregar(coluna, EmMaiusculas(QString::fromStdString(Resposta(campo))));
    Editor("NUMERO")->setFocus();
  } catch (const std::exception&) {
    // A failed look-up leaves the address as it was.
  }
}

// Finds the city code from name and state, ignoring case. No match leaves CODMUN as it was, and
// with several the last row read stays. The focus goes to CODMUN either way, so the user sees the
// result.
void TFormCadClienteNew::EditUFExit() {
  const std::string cidade = Aparado(Linha("CIDADE")), uf = Aparado(Linha("UF"));
  if (!cidade.empty() && !uf.empty()) {
    db::TQuery q(dm_.RESTDataBase, "sqlCidade");
    q.SetSQL("SELECT CODMUN FROM CIDADE WHERE UPPER(CIDADE) = UPPER(:CIDADE) AND UPPER(UF) = UPPER(:UF)");
    q.ParamByName("CIDADE").SetAsString(cidade);
    q.ParamByName("UF").SetAsString(uf);
    q.Open();
    for (; !q.Eof(); q.Next()) Carregar("CODMUN", q.FieldByName("CODMUN").Value());
  }
  Editor("CODMUN")->setFocus();
}

void TFormCadClienteNew::PesquisarCidade() {
  db::TQuery q(dm_.RESTDataBase, "sqlCidades");
  q.SetSQL("SELECT CIDADE, CODMUN FROM CIDADE ORDER BY CIDADE");
  if (!PesquisarNoDialogo(dm_, q, {{"CIDADE"}, {"CODMUN"}}, QStringLiteral("Pesquisa de Cidades"))) return;
  // After a choice the query is standing on the chosen row, so code and name are read straight
  // from it.
  Carregar("CODMUN", q.FieldByName("CODMUN").Value());
  Carregar("CIDADE", q.FieldByName("CIDADE").Value());
  Editor("FONE1")->setFocus();
}

// The label is cleared before the search, so an old description cannot stand beside a new code. An
// empty code is accepted and means no price table.
void TFormCadClienteNew::EditTabelaExit() {
  const std::string codigo = Aparado(Tabela.Edit);
  Tabela.Rotulo->clear();
  if (codigo.empty()) return;
  db::TQuery& q = cad_.qryTabelaP;
  q.Close();
  q.SetSQL("SELECT ID, DESCRICAO FROM TABELA_PRECO WHERE ID = :ID");
  // Text that is not a number is searched as 0; if no row has that ID, it ends in the same "not
  // found" message, which empties the whole group.
  q.ParamByName("ID").SetAsInteger(rtl::StrToIntDef(codigo, 0));
  q.Open();
  if (!q.IsEmpty()) {
    Tabela.Rotulo->setText(QString::fromStdString(q.FieldByName("DESCRICAO").AsString()));
    return;
  }
  Aviso("Tabela não encontrada.");
  Tabela.Limpar();
}

// Follows the same course as EditTabelaExit, over TIPOS_CLIENTE and the module's qryTipoCli.
void TFormCadClienteNew::EditTipoClienteExit() {
  const std::string codigo = Aparado(TipoCliente.Edit);
  TipoCliente.Rotulo->clear();
  if (codigo.empty()) return;
  db::TQuery& q = cad_.qryTipoCli;
  q.Close();
  q.SetSQL("SELECT ID, DESCRICAO FROM TIPOS_CLIENTE WHERE ID = :ID");
  q.ParamByName("ID").SetAsInteger(rtl::StrToIntDef(codigo, 0));
  q.Open();
  if (!q.IsEmpty()) {
    TipoCliente.Rotulo->setText(QString::fromStdString(q.FieldByName("DESCRICAO").AsString()));
    return;
  }
  Aviso("Tipo de Cliente não encontrado.");
  TipoCliente.Limpar();
}

// The screen of price tables serves as the picker, and the row chosen there comes back to the
// lambda. Definir gets code and description together, so no second search is needed.
void TFormCadClienteNew::PesquisarTabela() {
  EscolherEm<TFormCadTabelaNew>(dm_, cad_, this, [this](db::TQuery& linha) {
    Tabela.Definir(linha.FieldByName("ID").AsString(), linha.FieldByName("DESCRICAO").AsString());
  });
}

void TFormCadClienteNew::PesquisarTipoCliente() {
  EscolherEm<TFormCadTiposClienteNew>(dm_, cad_, this, [this](db::TQuery& linha) {
    TipoCliente.Definir(linha.FieldByName("ID").AsString(), linha.FieldByName("DESCRICAO").AsString());
  });
}

// ---------------------------------------------------------------- save

bool TFormCadClienteNew::ChecagemExtra() {
  // Tells whether an editor is filled and, if not, warns, shows the data page and moves the focus
  // there. CODMUN must also yield a value that is not null, since text in the box alone is not
  // enough. The comparison goes through std::string because two char pointers would compare
  // addresses.
  auto exigir = [this](const char* coluna, const char* mensagem) {
    if (!rtl::Trim(TextoDe(Editor(coluna))).empty() && !(coluna == std::string("CODMUN") && Valor(coluna).IsNull()))
      return true;
    Aviso(mensagem);
    MostrarAba(TabDados);
    Editor(coluna)->setFocus();
    return false;
  };
  // The checks stop at the first gap, so the user gets one message at a time, in the order of the
  // fields. Only the wording of the first two depends on the person.
  const bool juridica = Pessoa() == "J";
  if (!exigir("CPF_CNPJ", juridica ? "Favor Preencher o CNPJ" : "Favor Preencher o CPF")) return false;
  if (!exigir("RAZAOSOCIAL", juridica ? "Favor Preencher a Razão Social" : "Favor Preencher o Nome")) return false;
  for (auto [coluna, mensagem] :
       {std::pair{"CEP", "Favor Preencher o CEP"}, {"ENDERECO", "Favor Preencher o Endereço"},
        {"NUMERO", "Favor Preencher o Numero"}, {"BAIRRO", "Favor Preencher o Bairro"},
        {"CIDADE", "Favor Preencher a Cidade"}, {"UF", "Favor Preencher a UF"},
        {"CODMUN", "Favor Preencher o Cód. da Cidade"}})
    if (!exigir(coluna, mensagem)) return false;
  const db::TTable& empresa = cad_.Contribuinte;
  // Both credentials filled in the company's row mean that it issues boletos; only then do phone
  // and e-mail become compulsory.
  const bool boleto = !empresa.IsEmpty() && !rtl::Trim(empresa.FieldByName("CLIENTID_GN").AsString()).empty() &&
                      !rtl::Trim(empresa.FieldByName("CLIENTSECRET_GN").AsString()).empty();
  if (boleto) {
    if (!exigir("FONE1", "Você utiliza boleto, e para não haver falhas na emissão preencha o telefone.")) return false;
    if (!exigir("EMAIL", "Você utiliza boleto, e para não haver falhas na emissão preencha o email.")) return false;
  }
  // The document typed is checked at the save too, not only when its editor is left.
  if (!VerificarDocumento()) {
    // VerificarDocumento has already shown the message; what is left is to bring its page into
    // view.
    MostrarAba(TabDados);
    return false;
  }
  return true;
}

// Gives the save the columns whose editors lie outside the definition. For "F" with "1234567" in
// the box: RG is "1234567", IE the nine zeros and ISENTO_IE "S". For "J", unticked, with
// "123456789": RG is empty, IE "123456789" and ISENTO_IE "N".
TColunasValores TFormCadClienteNew::ValoresDaTela() const {
  const bool fisica = Pessoa() == "F";
  const std::string rgie = EditRGIE->text().toStdString();
  auto codigo = [](const TCampoCodigo& campo) {
    // An empty box, or text that is not a whole number, becomes null and so removes the link.
    long long id = 0;
    return rtl::TryStrToInt(rtl::Trim(campo.Edit->text().toStdString()), id) ? rtl::Variant(id) : rtl::Variant();
  };
  return {{"RG", fisica ? rgie : std::string()},
          {"IE", fisica ? std::string(kIsento) : rgie},
          {"ISENTO_IE", fisica || chkIsento->isChecked() ? "S" : "N"},
          {"TABELA", codigo(Tabela)},
          {"ID_TIPO", codigo(TipoCliente)}};
}

// These columns have no field in the definition, so their loaded values are marked here. The mark
// is the stored value, not the box: a code whose row is gone has an empty box, which then differs
// from the mark.
void TFormCadClienteNew::DepoisDeCarregar() {
  for (const char* coluna : {"TABELA", "ID_TIPO"}) MarcarCarregado(coluna, SQLPesquisa.FieldByName(coluna).Value());
}

// No editor shows the type, yet a row without it would not pass the filter set in showEvent.
TColunasValores TFormCadClienteNew::ValoresIniciais() { return {{"TIPO_CAD", FTipo_cad}}; }

// The registration number is judged after the save and only brings a warning, so a doubtful IE
// does not prevent the record from being kept. An exempt company and the other persons are not
// tested.
void TFormCadClienteNew::DepoisDeSalvar() {
  // Saved as typed; what the tax files will report of it is said at once.
  if (Pessoa() == "J" && !chkIsento->isChecked())
    if (const std::string problema =
            validation::TFiscValidador::ProblemaIE(EditRGIE->text().toStdString(), TextoDe(Editor("UF")));
        !problema.empty())
      Aviso("Cadastro salvo, mas " + problema +
            ": os arquivos fiscais (EFD ICMS/IPI, EFD-Contribuições e SEF II) vão relatá-la no participante.");
  // The rest concerns a form opened to add one record and close, and needs the ID that the insert
  // produced.
  if (!IncluirEFechar || !UltimoID) return;
  // The order screen reads the new customer from the module's query.
  db::TQuery& q = cad_.qryCliente;
  q.Close();
  q.SetSQL("SELECT * FROM CLIENTES WHERE ID = :ID");
  q.ParamByName("ID").SetAsInteger(*UltimoID);
  q.Open();
}

// ---------------------------------------------------------------- vehicles

bool TFormCadClienteNew::VeiculoDuplicado(const std::string& placa, const std::string& exceto) {
  // Looks for the plate among this customer's vehicles only; another customer may have the same
  // one. exceto takes out the row being edited: keeping ABC1234 asks for PLACA equal to and
  // different from ABC1234, finds nothing and passes. An insert has no row to take out.
  db::TQuery q(dm_.RESTDataBase, "sqlVeiculo");
  q.SetSQL(
      "SELECT * FROM CLIENTES_VEICULO WHERE ID_CLIENTE = :ID_CLIENTE AND PLACA = :PLACA AND PLACA <> :EXCETO");
  q.ParamByName("ID_CLIENTE").SetAsInteger(Registro());
  q.ParamByName("PLACA").SetAsString(placa);
  q.ParamByName("EXCETO").SetAsString(exceto);
  q.Open();
  if (q.IsEmpty()) return false;
  Aviso("Veiculo já cadastrado");
  return true;
}

// Writes at once, whether or not the form is saved later. The plate is required because it
// identifies the row, together with the customer, in later edits and deletions.
void TFormCadClienteNew::VeiculoInserir() {
  const std::string placa = NormalizarPlaca(EditPlaca->text().toStdString());
  if (placa.empty()) {
    Erro("Informe a Placa");
    EditPlaca->setFocus();
    return;
  }
  if (!Pergunta("Confirma a inclusão do registro?", "Perguta", {"SIM", "NÃO"})) return;
  if (VeiculoDuplicado(placa, "")) return;
  try {
    Inserir(cad_.qryClienteVeiculoI, "CLIENTES_VEICULO",
            {{"ID_CLIENTE", Registro()}, {"PLACA", placa}, {"RENAVAN", EditRenavan->text().toStdString()},
             {"ANO", EditAno->text().toStdString()}, {"MARCA", EditMarca->text().toStdString()},
             {"MODELO", EditModelo->text().toStdString()}, {"MAQUINA", EditMaquina->text().toStdString()},
             {"NUM_SERIE", EditSerieMaq->text().toStdString()}, {"ANO_MAQ", EditAnoMaq->text().toStdString()}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  // Reached only on success, so after a failure the list is not reloaded and the boxes keep what
  // was typed for another try.
  AbrirListas();
}

void TFormCadClienteNew::VeiculoEditar() {
  db::TQuery& l = cad_.qryClienteVeiculo;
  if (!l.Active() || l.IsEmpty()) return;
  const std::string placa = NormalizarPlaca(EditPlaca->text().toStdString());
  if (placa.empty()) {
    Erro("Informe a Placa");
    EditPlaca->setFocus();
    return;
  }
  if (!Pergunta("Confirma a edição do registro?", "Perguta", {"SIM", "NÃO"})) return;
  // The row chosen, as stored (another screen may have kept its punctuation).
  const std::string atual = l.FieldByName("PLACA").AsString();
  if (VeiculoDuplicado(placa, atual)) return;
  try {
    // The key uses the plate as stored and the values the normalised one, so a single update can
    // also change the plate: a row kept as "abc1234" is found by that text and becomes "ABC1234".
    Alterar(cad_.qryClienteVeiculoE, "CLIENTES_VEICULO",
            {{"PLACA", placa}, {"RENAVAN", EditRenavan->text().toStdString()},
             {"ANO", EditAno->text().toStdString()}, {"MARCA", EditMarca->text().toStdString()},
             {"MODELO", EditModelo->text().toStdString()}, {"MAQUINA", EditMaquina->text().toStdString()},
             {"NUM_SERIE", EditSerieMaq->text().toStdString()}, {"ANO_MAQ", EditAnoMaq->text().toStdString()}},
            {{"ID_CLIENTE", Registro()}, {"PLACA", atual}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao editar item ") + e.what());
    return;
  }
  AbrirListas();
}

void TFormCadClienteNew::VeiculoDeletar() {
  db::TQuery& l = cad_.qryClienteVeiculo;
  if (!l.Active() || l.IsEmpty()) return;
  const std::string placa = l.FieldByName("PLACA").AsString();
  if (!Pergunta("Deseja deletar a placa " + placa + "?")) return;
  try {
    // This command's text is not set here, so the parameter names ID_CLIENTE1 and PLACA1 have to
    // match the ones in the module.
    db::TQuery& d = cad_.qryClienteVeiculoD;
    d.ParamByName("ID_CLIENTE1").SetAsInteger(Registro());
    d.ParamByName("PLACA1").SetAsString(placa);
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar placa ") + e.what());
    return;
  }
  AbrirListas();
}

// ---------------------------------------------------------------- calls

void TFormCadClienteNew::OcorrenciaInserir() {
  // The dialog writes the call itself. The lists are reopened after a cancel as well, which costs
  // a query and changes nothing.
  TFormIncluirOcorrencia dialogo(dm_, cad_, Registro(), this);
  ui::ShowModal(dialogo);
  AbrirListas();
}

void TFormCadClienteNew::OcorrenciaDeletar() {
  db::TQuery& l = cad_.qryClienteOcorrencia;
  if (!l.Active() || l.IsEmpty()) return;
  if (!Pergunta("Deseja deletar a ocorrência " + l.FieldByName("ID").AsString() + "?")) return;
  try {
    db::TQuery& d = cad_.qryClienteOcorrenciaD;
    // The ID alone identifies the call, and it goes over as the field's own value with no
    // conversion to text.
    d.ParamByName("ID").SetValue(l.FieldByName("ID").Value());
    d.ExecSQL();
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao deletar ocorrência ") + e.what());
    return;
  }
  AbrirListas();
}

// ---------------------------------------------------------------- vehicle picker

TFormVeiculo::TFormVeiculo(db::TDataSet& veiculos, QWidget* parent) : QDialog(parent) {
  // Lets the user pick a vehicle from a dataset owned by the caller, which must outlive the
  // dialog. Nothing is returned directly: after an accept, the choice is the dataset's current
  // row.
  setWindowTitle(QStringLiteral("Veiculos"));
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormVeiculo", {760, 420}, [this] { reject(); });
  moldura.Titulo->setText(windowTitle());
  GridVeiculos = new core::TGridDados(new ui::TDataSetModel(&veiculos, this), "GridVeiculos", this);
  GridVeiculos->DefinirColunas({{"PLACA", "Placa", 10}, {"ANO", "Ano", 6}, {"MARCA", "Marca", 16},
                                {"MODELO", "Modelo", 16}, {"MAQUINA", "Máquina", 16},
                                {"NUM_SERIE", "Série Maquina", 14}, {"ANO_MAQ", "Ano Máquina", 8}});
  moldura.Layout->addWidget(GridVeiculos, 1);
  auto* botoes = new QHBoxLayout();
  auto* gravar = new QPushButton(QStringLiteral("Gravar"), this);
  gravar->setObjectName("btnGravar");
  auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
  fechar->setObjectName("btnFecharVeiculo");
  botoes->addStretch(1);
  botoes->addWidget(gravar);
  botoes->addWidget(fechar);
  moldura.Layout->addLayout(botoes);
  // With no row to choose, the dialog stays open instead of reporting a choice. Despite its
  // caption, "Gravar" writes nothing; it goes through here.
  auto escolher = [this, &veiculos] {
    if (veiculos.Active() && !veiculos.IsEmpty()) accept();
  };
  connect(gravar, &QPushButton::clicked, this, escolher);
  connect(fechar, &QPushButton::clicked, this, [this] { reject(); });
  connect(GridVeiculos, &QTableView::doubleClicked, this, [this, escolher](const QModelIndex& i) {
    // The dataset has to stand on the row clicked before the dialog closes, because the caller
    // reads the current row.
    GridVeiculos->Modelo()->MoveToRow(i.row());
    escolher();
  });
}

// ---------------------------------------------------------------- call dialog

TFormIncluirOcorrencia::TFormIncluirOcorrencia(core::Tdm& dm, TdmCadastros& cad, std::int64_t vIDCliente,
                                               QWidget* parent)
    : QDialog(parent), dm_(dm), cad_(cad), cliente_(vIDCliente) {
  setWindowTitle(QString::fromUtf8("Inclusão de Ocorrência"));
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormIncluirOcorrencia", {560, 360}, [this] { reject(); });
  moldura.Titulo->setText(windowTitle());
  auto* campos = new QFormLayout();
  // The day in the program's date editor, which refuses a day that does not
  // exist, and the hour beside it.
  const QDateTime agora = QDateTime::currentDateTime();
  EditData = new ui::TDateEdit(agora.date(), this);
  EditData->setObjectName("EditData");
  EditHora = new QTimeEdit(agora.time(), this);
  EditHora->setObjectName("EditHora");
  EditHora->setDisplayFormat(QStringLiteral("HH:mm"));
  auto* quando = new QHBoxLayout();
  quando->addWidget(EditData);
  quando->addWidget(EditHora);
  quando->addStretch(1);
  // The text of the item itself is stored in SITUACAO, so rewording an item here makes new rows
  // differ from those already saved.
  cbxStatus = NovaLista(this, {QStringLiteral("ATENDIDA"), QString::fromUtf8("NÃO ATENDIDA"),
                               QStringLiteral("DESLIGADO"), QString::fromUtf8("NÃO EXISTE"),
                               QString::fromUtf8("NÚMERO ERRADO")});
  cbxStatus->setObjectName("cbxStatus");
  cbxStatus->setCurrentIndex(0);
  EditFone = new QLineEdit(this);
  EditFone->setObjectName("EditFone");
  // In a Qt mask, 9 demands a digit and the part after the semicolon is the character shown for
  // blanks.
  EditFone->setInputMask(QStringLiteral("(99)99999-9999;_"));
  MemoResumo = new QPlainTextEdit(this);
  MemoResumo->setObjectName("MemoResumo");
  campos->addRow(QString::fromUtf8("Data/Hora Ligação"), quando);
  campos->addRow(QString::fromUtf8("Status Ligação"), cbxStatus);
  campos->addRow(QStringLiteral("Telefone"), EditFone);
  campos->addRow(QStringLiteral("Resumo"), MemoResumo);
  moldura.Layout->addLayout(campos);
  auto* botoes = new QHBoxLayout();
  auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
  salvar->setObjectName("btnSalvar");
  auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  cancelar->setObjectName("btnCancelar");
  connect(salvar, &QPushButton::clicked, this, [this] { Salvar(); });
  connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
  botoes->addStretch(1);
  botoes->addWidget(salvar);
  botoes->addWidget(cancelar);
  moldura.Layout->addLayout(botoes);
}

void TFormIncluirOcorrencia::Salvar() {
  const QDate d = EditData->date();
  const QTime t = EditHora->time();
  // Besides an invalid date or time, a year before 1900 is refused, as for a call it can only be a
  // typing slip.
  if (!d.isValid() || d.year() < 1900 || !t.isValid()) {
    Aviso("Favor informar a data/hora da ligação!");
    EditData->setFocus();
    return;
  }
  // The mask's own brackets and hyphen stay in the text even when nothing was typed, so everything
  // but the number has to be removed before testing for empty.
  const std::string fone = core::TExec::RemoveCaractesresEspeciais(
      EditFone->text().remove(QLatin1Char(' ')).remove(QLatin1Char('_')).toStdString());
  if (fone.empty()) {
    Aviso("Favor informar o telefone da ligação!");
    EditFone->setFocus();
    return;
  }
  try {
    // Both reads refresh the fields used just below, so they come first; the workstation's clock
    // only supplies the initial values of the editors.
    dm_.LerDataHoje();
    dm_.LerHoraHoje();
    // The server's date and time: when the call was recorded.
    const double hoje = dm_.sqlDataHojedata().AsDateTime().Value();
    const double hora = dm_.sqlHoraHojehora().AsDateTime().Value();
    // A TDateTime counts days in its whole part and the time in its fraction. The date gives up
    // any fraction and the hour any whole part: 45000 and 0.75 make 45000.75, six in the evening
    // of that day.
    const rtl::TDateTime registro(std::floor(hoje) + (hora - std::floor(hora)));
    // Two moments are kept: DATA is when the call was recorded, by the server, and HORA is when it
    // took place, as typed, with its day included.
    Inserir(cad_.qryClienteOcorrenciaI, "CLIENTES_OCORRENCIA",
            {{"ID_CLIENTE", cliente_}, {"FONE", fone}, {"DATA", registro},
             {"HORA", rtl::TDateTime::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second())},
             {"SITUACAO", cbxStatus->currentText().toStdString()},
             {"RESUMO", MemoResumo->toPlainText().toStdString()}});
  } catch (const std::exception& e) {
    // The dialog stays open after a failure, so the summary typed is not lost; it is accepted only
    // once the row is in.
    Erro(std::string("Erro ao inserir ocorrência ") + e.what());
    return;
  }
  accept();
}

}  // namespace registrations
