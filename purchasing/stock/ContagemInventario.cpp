/*
 * Keeps one inventory open for counting and later turns its differences into stock. Abrir comes
 * first: it fixes id_ and the bucket in estoque_, which the posting of items and the closing read.
 * Posting an item passes through CalcularSaldo, so SALDO is written together with QTD_ATUAL;
 * Fechar reads that stored SALDO and hands the rows that differ to AjustarItem.
 */
#include "purchasing/stock/ContagemInventario.h"

#include "core/dm.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Strings.h"

namespace purchasing {

namespace {

// One inventory has one start date: its rows are told apart without DATA,
// whose stored text the engines give back in different forms.
constexpr const char* kChaveItem = "ID_INVENTARIO;ID_PRODUTO;COD_GRADE;ID_CONTRIBUINTE";

// True only when the whole text is a number: "12a" stops at position 2 of 3 and fails, and empty
// text or a value beyond long long makes stoll throw. valor may have changed even when the result
// is false.
bool Numero(const std::string& texto, long long& valor) {
  try {
    std::size_t fim = 0;
    valor = std::stoll(texto, &fim);
    return fim == texto.size();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// The column names come from these literals alone, since AjustarItem joins them into its SQL text.
// The warehouse is QTD_DEPOSITO on the item and the product but DEPOSITO on the variant.
std::optional<TEstoqueContado> EstoqueContado(const std::string& campo) {
  const std::string c = rtl::UpperCase(rtl::Trim(campo));
  if (c == "ESTOQUE") return TEstoqueContado{"ESTOQUE", "ESTOQUE", "ESTOQUE", "LOJA"};
  if (c == "QTD_DEPOSITO") return TEstoqueContado{"QTD_DEPOSITO", "QTD_DEPOSITO", "DEPOSITO", "DEPÓSITO"};
  return std::nullopt;
}

TContagemInventario::TContagemInventario(core::Tdm& dm)
    : INVENTARIO(dm.RESTDataBase, "INVENTARIO"), INVENTARIO_ITEM(dm.RESTDataBase, "INVENTARIO_ITEM"), dm_(dm) {
  INVENTARIO.SetSQL(
      "SELECT * FROM INVENTARIO WHERE ID = :ID AND ID_CONTRIBUINTE = :EMPRESA AND DATA_FECHA IS NULL");
  INVENTARIO.SetUpdateTable("INVENTARIO", "ID");
  INVENTARIO_ITEM.SetSQL(
      "SELECT * FROM INVENTARIO_ITEM WHERE ID_INVENTARIO = :ID AND ID_CONTRIBUINTE = :EMPRESA"
      " ORDER BY ID_GRUPO_GERAL, ID_GRUPO, DESCRICAO, COD_GRADE");
  INVENTARIO_ITEM.SetUpdateTable("INVENTARIO_ITEM", kChaveItem);
  INVENTARIO_ITEM.AddCalcField("TOTAL", db::TFieldType::Float);
  INVENTARIO_ITEM.AddCalcField("TOTALVENDA", db::TFieldType::Float);
  // Computed for display: a SALDO of -2 at a VALOR_CUSTO of 5.00 gives a TOTAL of -10.00.
  INVENTARIO_ITEM.OnCalcFields = [](db::TDataSet& item) {
    const double saldo = item.FieldByName("SALDO").AsFloat();
    item.FieldByName("TOTAL").SetAsFloat(saldo * item.FieldByName("VALOR_CUSTO").AsFloat());
    item.FieldByName("TOTALVENDA").SetAsFloat(saldo * item.FieldByName("VALOR_VENDA").AsFloat());
  };
  // Covers counts and prices typed in a grid as well as GravarContagem. The handler keeps this, so
  // the object must stay at its address.
  INVENTARIO_ITEM.BeforePost = [this](db::TDataSet& item) { CalcularSaldo(item); };
}

// The items are closed first and opened last, so after a refusal they stay closed and a caller can
// test Active(). A missing, a closed and another company's inventory get the same refusal, as the
// head query leaves them all out.
void TContagemInventario::Abrir(const std::string& id) {
  INVENTARIO_ITEM.Close();
  INVENTARIO.Close();
  if (!Numero(rtl::Trim(id), id_)) throw ERecusaInventario("Inventário não encontrado.");
  for (db::TQuery* q : {&INVENTARIO, &INVENTARIO_ITEM}) {
    q->ParamByName("ID").SetAsInteger(id_);
    q->ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  }
  INVENTARIO.Open();
  if (INVENTARIO.IsEmpty()) throw ERecusaInventario("Inventário não encontrado.");
  const auto estoque = EstoqueContado(INVENTARIO.FieldByName("CAMPO").AsString());
  if (!estoque) throw ERecusaInventario("Inventário sem estoque definido (Loja ou Depósito) não pode ser digitado.");
  estoque_ = *estoque;
  INVENTARIO_ITEM.Open();
}

// Count minus snapshot: 7 counted against 10 gives -3. A count of 0 is a real count and gives -10,
// unlike an empty QTD_ATUAL.
void TContagemInventario::CalcularSaldo(db::TDataSet& item) {
  // An item not counted keeps an empty difference, also when only its
  // prices were edited: the closing leaves its stock alone.
  db::TField& saldo = item.FieldByName("SALDO");
  const db::TField& contado = item.FieldByName("QTD_ATUAL");
  if (contado.IsNull())
    saldo.Clear();
  else
    saldo.SetAsFloat(contado.AsFloat() - item.FieldByName(estoque_.ColunaItem).AsFloat());
}

// Group text that is not a whole number is ignored like empty text.
void TContagemInventario::Filtrar(const std::string& grupo, const std::string& subGrupo,
                                  const std::string& descricao) {
  long long idGrupo = 0, idSubGrupo = 0;
  const bool porGrupo = Numero(rtl::Trim(grupo), idGrupo);
  const bool porSubGrupo = Numero(rtl::Trim(subGrupo), idSubGrupo);
  const std::string inicio = rtl::UpperCase(descricao);
  INVENTARIO_ITEM.SetFiltered(false);
  if (!porGrupo && !porSubGrupo && inicio.empty()) return;
  // The criteria are captured by value because the filter outlives this call. "arroz" keeps "ARROZ
  // TIPO 1" but not "FARINHA DE ARROZ"; empty text keeps every description.
  INVENTARIO_ITEM.SetFilter([=](const db::TDataSet& item) {
    if (porGrupo && item.FieldByName("ID_GRUPO_GERAL").AsInteger() != idGrupo) return false;
    if (porSubGrupo && item.FieldByName("ID_GRUPO").AsInteger() != idSubGrupo) return false;
    return rtl::UpperCase(item.FieldByName("DESCRICAO").AsString()).rfind(inicio, 0) == 0;
  });
  INVENTARIO_ITEM.SetFiltered(true);
}

// The lowest ID wins when active products share the code. An EAN or REFERENCIA equal to a typed
// product id is matched before the id itself, which LocalizarProduto tries afterwards.
std::string TContagemInventario::CodigoDoProduto(const std::string& codigo) {
  const rtl::Variant id = dm_.RESTDataBase.StatementConnection().ExecScalar(
      "SELECT ID FROM PRODUTOS WHERE COALESCE(INATIVO, 'N') <> 'S' AND (EAN = :CODIGO OR REFERENCIA = :CODIGO)"
      " ORDER BY ID LIMIT 1",
      {{"CODIGO", codigo}});
  return id.IsNull() ? codigo : id.AsString();
}

bool TContagemInventario::LocalizarProduto(const std::string& idProduto) {
  long long id = 0;
  if (!Numero(rtl::Trim(idProduto), id)) return false;
  return INVENTARIO_ITEM.Locate("ID_PRODUTO", {rtl::Variant(id)});
}

// Post runs CalcularSaldo before it writes. A failure goes to the caller, which has to Cancel the
// edit.
void TContagemInventario::GravarContagem(double quantidade) {
  INVENTARIO_ITEM.Edit();
  INVENTARIO_ITEM.FieldByName("QTD_ATUAL").SetAsFloat(quantidade);
  INVENTARIO_ITEM.Post();
}

// Works on the current row, inside the transaction of Fechar. With a snapshot of 10, a count of 7
// and 2 sold since, the present 8 becomes 5, while the log row holds 10, -3 and 7.
void TContagemInventario::AjustarItem(const rtl::TDateTime& hoje) {
  db::TDataSet& item = INVENTARIO_ITEM;
  const double saldo = item.FieldByName("SALDO").AsFloat();
  const rtl::Variant produto = item.FieldByName("ID_PRODUTO").Value();
  const std::string grade = rtl::Trim(item.FieldByName("COD_GRADE").AsString());
  db::TConnection& conexao = dm_.RESTDataBase.StatementConnection();
  conexao.ExecSQL(
      "INSERT INTO PRODUTOS_TRANSF (ID_INVENTARIO, V_CUSTO, V_VENDA, DATA, HORA, USUARIO, ESTOQUE_ANT, QTD_TRANSF,"
      " ESTOQUE_ATUAL, ID_PRODUTO, DESCRICAO, ID_GRADE, ORIGEM, DESTINO) VALUES (:ID_INVENTARIO, :V_CUSTO, :V_VENDA,"
      " :DATA, :HORA, :USUARIO, :ESTOQUE_ANT, :QTD_TRANSF, :ESTOQUE_ATUAL, :ID_PRODUTO, :DESCRICAO, :ID_GRADE,"
      " :ORIGEM, :DESTINO)",
      {{"ID_INVENTARIO", id_},
       {"V_CUSTO", item.FieldByName("VALOR_CUSTO").Value()},
       {"V_VENDA", item.FieldByName("VALOR_VENDA").Value()},
       {"DATA", hoje},
       {"HORA", rtl::TDateTime::Now()},
       {"USUARIO", dm_.FNomeUsuario},
       {"ESTOQUE_ANT", item.FieldByName(estoque_.ColunaItem).AsFloat()},
       {"QTD_TRANSF", saldo},
       {"ESTOQUE_ATUAL", item.FieldByName("QTD_ATUAL").AsFloat()},
       {"ID_PRODUTO", produto},
       {"DESCRICAO", rtl::Trim(item.FieldByName("DESCRICAO").AsString() + " " +
                               item.FieldByName("DESC_GRADE").AsString())},
       {"ID_GRADE", item.FieldByName("COD_GRADE").Value()},
       {"ORIGEM", "INVENTÁRIO"},
       {"DESTINO", estoque_.Destino}});
  // Relative updates: what other stations moved meanwhile stays counted.
  if (!grade.empty())
    conexao.ExecSQL("UPDATE PRODUTOS_GRADE SET " + estoque_.ColunaGrade + " = COALESCE(" + estoque_.ColunaGrade +
                        ", 0) + :SALDO WHERE ID_PRODUTO = :ID_PRODUTO AND ID_GRADE = :ID_GRADE",
                    {{"SALDO", saldo}, {"ID_PRODUTO", produto}, {"ID_GRADE", grade}});
  // Runs for variants too, so the product's own figure moves with the variant's. COALESCE counts
  // an empty stock as 0; NULL plus the difference would stay NULL.
  conexao.ExecSQL("UPDATE PRODUTOS SET " + estoque_.ColunaProduto + " = COALESCE(" + estoque_.ColunaProduto +
                      ", 0) + :SALDO WHERE ID = :ID_PRODUTO",
                  {{"SALDO", saldo}, {"ID_PRODUTO", produto}});
}

void TContagemInventario::Fechar() {
  // Settles a row still in edit before the loop below reads SALDO and moves on.
  INVENTARIO_ITEM.CheckBrowseMode();
  dm_.LerDataHoje();
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  db::TTransaction unidade(dm_.Conexao);
  const bool filtrado = INVENTARIO_ITEM.Filtered();
  INVENTARIO_ITEM.DisableControls();
  try {
    // Rows hidden by the filter must be adjusted too; rows without a difference get no log entry.
    INVENTARIO_ITEM.SetFiltered(false);
    for (INVENTARIO_ITEM.First(); !INVENTARIO_ITEM.Eof(); INVENTARIO_ITEM.Next())
      if (INVENTARIO_ITEM.FieldByName("SALDO").AsFloat() != 0) AjustarItem(hoje);
    // Only an inventory still open is closed: a second closing would adjust twice.
    const std::int64_t fechado = dm_.RESTDataBase.StatementConnection().ExecSQL(
        "UPDATE INVENTARIO SET DATA_FECHA = :DATA, ID_USUARIO_FECHA = :USUARIO WHERE ID = :ID AND DATA_FECHA IS NULL",
        {{"DATA", hoje}, {"USUARIO", dm_.FIDUsuario}, {"ID", id_}});
    // A count of 0 means that another closing came first. Throwing here skips the Commit, which
    // undoes the adjustments the loop has just made.
    if (fechado != 1) throw ERecusaInventario("o inventário já foi finalizado.");
    unidade.Commit();
  } catch (...) {
    INVENTARIO_ITEM.SetFiltered(filtrado);
    INVENTARIO_ITEM.EnableControls();
    throw;
  }
  INVENTARIO_ITEM.SetFiltered(filtrado);
  INVENTARIO_ITEM.EnableControls();
}

}  // namespace purchasing
