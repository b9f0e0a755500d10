/*
 * Shows the purchases of one product in a period, in a read-only grid fed by one query. Typing a
 * code, picking a product, pressing the filter button and the opener all end in CarregaCompra,
 * which binds the product and the dates, reopens compras_ and puts the grade filter back. The grid
 * reads compras_ through modelo_, so the query, the model and the grid have to be taken apart in
 * the right order. The two date boxes must be filled before a load, as their contents become the
 * query's bounds.
 */
#include "purchasing/history/screens/FormConsultaCompras.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"
#include "registrations/screens/EditoresCadastro.h"
#include "sales/screens/PecasPedido.h"

namespace purchasing {

using sales::NovoBotao;
using sales::NovoEditor;
using sales::NovoRotulo;
using sales::Q;
using sales::S;

namespace {

// D1 is included and D2 is not, so the caller passes the day after the last one wanted. The LEFT
// JOIN keeps items that have no variant, with DESC_GRADE null. VALOR_CUSTO comes from the product,
// so old notes show today's cost beside the price paid then.
constexpr const char* kCompras =
    "SELECT C.ID, C.RAZAOSOCIAL, G.DESCRICAO AS DESC_GRADE, I.NQTDECOMERCIALIZADA, I.CUNIDADECOMERCIAL, "
    "I.NVLRUNITCOMERCIALIZACAO, P.VALOR_CUSTO, N.DDATAENTSAIDA, N.DDATAEMIT, N.NUMERONF, N.NSERIE, I.ID_GRADE "
    "FROM TNOTA N "
    "JOIN TNOTAITEM I ON I.TNOTA = N.HANDLE "
    "JOIN CLIENTES C ON C.ID = N.FK_CLIENTE "
    "JOIN PRODUTOS P ON P.ID = I.FK_PRODUTO "
    "LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = I.FK_PRODUTO AND G.ID_GRADE = I.ID_GRADE "
    "WHERE N.CTIPONFE = '2' AND I.FK_PRODUTO = :ID_PRODUTO "
    "AND N.DDATAENTSAIDA >= :D1 AND N.DDATAENTSAIDA < :D2 "
    "ORDER BY N.DDATAEMIT DESC, C.RAZAOSOCIAL";

// An empty box gives a default TDateTime instead of a null. The time of day is cut off so that the
// bounds fall on midnight.
rtl::TDateTime DataDoCampo(const QLineEdit* campo) {
  const rtl::Variant data = registrations::DataDe(campo);
  return data.IsNull() ? rtl::TDateTime() : data.AsDateTime().DateOnly();
}

}  // namespace

TFormConsultaCompras::TFormConsultaCompras(core::Tdm& dm, QWidget* parent)
    : core::TFormPadrao(dm, parent), compras_(dm.RESTDataBase, "sqlCompras") {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormConsultaCompras", {1000, 560}, [this] { reject(); },
                                                     "SpeedButton1");
  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  setWindowTitle(QStringLiteral("Consulta Compras"));
  LabelTitulo = moldura.Titulo;

  auto* filtro = new QHBoxLayout();
  CodProd = NovoEditor(this, "CodProd");
  ui::ApenasNumeros(CodProd);
  btnPesquisaProduto = NovoBotao(this, QStringLiteral("F2"), "btnPesquisaProduto");
  NomeProduto = NovoEditor(this, "NomeProduto");
  NomeProduto->setReadOnly(true);
  Data1 = registrations::NovaData(this);
  Data1->setObjectName(QStringLiteral("Data1"));
  data2 = registrations::NovaData(this);
  data2->setObjectName(QStringLiteral("data2"));
  EditGrade = registrations::NovoTexto(this, true);
  EditGrade->setObjectName(QStringLiteral("EditGrade"));
  btnFiltrar = NovoBotao(this, QStringLiteral("Filtrar Dados"), "AdvGlowButton11");
  filtro->addWidget(NovoRotulo(this, QString::fromUtf8("Cód. Produto")));
  filtro->addWidget(CodProd);
  filtro->addWidget(btnPesquisaProduto);
  filtro->addWidget(NomeProduto, 2);
  filtro->addWidget(NovoRotulo(this, QString::fromUtf8("Período de")));
  filtro->addWidget(Data1);
  filtro->addWidget(NovoRotulo(this, QString::fromUtf8("Até")));
  filtro->addWidget(data2);
  filtro->addWidget(NovoRotulo(this, QString::fromUtf8("Descrição grade")));
  filtro->addWidget(EditGrade, 1);
  filtro->addWidget(btnFiltrar);
  corpo->addLayout(filtro);

  // The SQL is only set here; the query stays closed until the first CarregaCompra, which is why
  // EditGradeChange tests Active().
  compras_.SetSQL(kCompras);
  modelo_ = std::make_unique<ui::TDataSetModel>(&compras_);
  Grid = new core::TGridDados(modelo_.get(), QStringLiteral("Grid"), this);
  Grid->DefinirColunas({{"ID", "Código", 8},
                        {"RAZAOSOCIAL", "Fornecedor", 35},
                        {"DESC_GRADE", "Grade", 15},
                        {"NQTDECOMERCIALIZADA", "Qtd", 9},
                        {"CUNIDADECOMERCIAL", "Unidade", 6},
                        {"NVLRUNITCOMERCIALIZACAO", "V. Compra", 10},
                        {"VALOR_CUSTO", "V. Custo", 10},
                        {"DDATAENTSAIDA", "Data Entrada", 10},
                        {"DDATAEMIT", "Data Emissão", 10},
                        {"NUMERONF", "Número NF", 9},
                        {"NSERIE", "Série", 4}});
  corpo->addWidget(Grid, 1);

  // Qt emits editingFinished on Enter and when the box loses focus, so leaving the code box is
  // enough to load the list.
  connect(CodProd, &QLineEdit::editingFinished, this, [this] { CodProdExit(); });
  connect(btnPesquisaProduto, &QPushButton::clicked, this, [this] { btnPesquisaProdutoClick(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { FiltrarDadosClick(); });
  connect(EditGrade, &QLineEdit::textChanged, this, [this] { EditGradeChange(); });
}

// modelo_ is a member and is destroyed before the base class deletes its child widgets. The grid
// lets go of the model first, or it would still point to it while being deleted.
TFormConsultaCompras::~TFormConsultaCompras() { Grid->setModel(nullptr); }

void TFormConsultaCompras::FormShow() {
  core::TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
}

// Blank or non-numeric text gives 0, which as a product code loads an empty list.
std::int64_t TFormConsultaCompras::CodigoDigitado() const {
  return rtl::StrToIntDef(rtl::Trim(S(CodProd->text())), 0);
}

// Closes the query before binding new values and reopens it. With data2 at 31 March, D2 becomes 1
// April, so a note entered on 31 March at 18:00 is still listed.
void TFormConsultaCompras::CarregaCompra(std::int64_t produto) {
  compras_.Close();
  compras_.ParamByName("ID_PRODUTO").SetValue(produto);
  compras_.ParamByName("D1").SetValue(DataDoCampo(Data1));
  // Through the whole last day.
  compras_.ParamByName("D2").SetValue(DataDoCampo(data2).IncDay(1));
  compras_.Open();
  EditGradeChange();  // a grade filter stays on the reloaded rows
}

// Looks the typed code up and loads its purchases. A blank box leaves the screen as it is, so
// tabbing through it costs nothing.
void TFormConsultaCompras::CodProdExit() {
  if (rtl::Trim(S(CodProd->text())).empty()) return;
  db::TQuery produto(dm_.Conexao, "sqlProdutos");
  produto.SetSQL("SELECT DESCRICAO, EAN, ID, VALOR_VENDA, ESTOQUE, ICMS_ALIQ, ICMS_STB, NCM FROM PRODUTOS "
                 "WHERE ID = :id");
  produto.ParamByName("id").SetValue(CodigoDigitado());
  produto.Open();
  // Returning here leaves the previous product's name and rows on screen; only the focus goes back
  // to the code.
  if (produto.IsEmpty()) {
    sales::Aviso("Produto não encontrado!");
    CodProd->setFocus();
    return;
  }
  NomeProduto->setText(Q(produto.FieldByName("DESCRICAO").AsString()));
  CarregaCompra(produto.FieldByName("ID").AsInteger());
}

// Closing the search without a choice changes nothing. setText does not emit editingFinished, so
// the list is loaded here explicitly.
void TFormConsultaCompras::btnPesquisaProdutoClick() {
  const auto escolhido = cashier::PesquisarProduto(dm_, this);
  if (!escolhido) return;
  CodProd->setText(QString::number(escolhido->Id));
  NomeProduto->setText(Q(escolhido->Nome));
  CarregaCompra(escolhido->Id);
}

// Goes by the code alone: the product is not looked up and the name box is not refreshed.
void TFormConsultaCompras::FiltrarDadosClick() { CarregaCompra(CodigoDigitado()); }

// Keeps the rows whose variant name contains the text, case included: "AZUL" finds "AZUL P",
// "azul" does not. Empty text lifts the filter without running the query again.
void TFormConsultaCompras::EditGradeChange() {
  if (!compras_.Active()) return;
  const std::string texto = S(EditGrade->text());
  if (texto.empty()) {
    compras_.SetFiltered(false);
  } else {
    // The text is captured by copy because the filter goes on being used after this method has
    // returned.
    compras_.SetFilter([texto](const db::TDataSet& linha) {
      return linha.FieldByName("DESC_GRADE").AsString().find(texto) != std::string::npos;
    });
    compras_.SetFiltered(true);
  }
}

// The dates go in before CarregaCompra reads them; opened on 31 March, the screen covers 1 to 31
// March. The form lives on the stack, so it is gone when the modal loop ends.
void AbrirConsultaCompras(core::Tdm& dm, QWidget* pai, std::int64_t produto, const std::string& descricao) {
  TFormConsultaCompras consulta(dm, pai);
  const rtl::TDateTime hoje = rtl::TDateTime::Today();
  registrations::PorData(consulta.Data1, hoje.IncDay(-30));
  registrations::PorData(consulta.data2, hoje);
  consulta.CodProd->setText(QString::number(produto));
  consulta.NomeProduto->setText(Q(descricao));
  consulta.CarregaCompra(produto);
  ui::ShowModal(consulta);
}

}  // namespace purchasing
