/*
 * Moves stock by relative updates on product, variant and tank rows, and undoes logged movements.
 * Captions and inventory column names are first resolved to a bucket, a fixed pair of column
 * names, and the moves build their SET lists from it. The MoverEstoque functions and
 * AcompanharTanques open no transaction of their own, so a caller that needs several writes to
 * stand or fall together must hold one; EstornarMovimento opens its own.
 */
#include "registrations/EstoqueProduto.h"

#include <string>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace registrations {

namespace {

// The bucket an inventory counted, by its product column.
const TBaldeEstoque* BaldePorColuna(const std::string& coluna) {
  const std::string c = rtl::UpperCase(rtl::Trim(coluna));
  if (c == "ESTOQUE") return BaldeEstoque("LOJA");
  if (c == "QTD_DEPOSITO") return BaldeEstoque("DEPÓSITO");
  if (c == "QTD_AVARIA") return BaldeEstoque("AVARIA");
  return nullptr;
}

// Adds `q` to one column and takes it from another (either may be absent).
void Mover(db::TConnection& c, const std::string& tabela, const std::string& chave, const char* mais,
           const char* menos, const db::TParamValues& p) {
  // With mais "ESTOQUE" and menos "QTD_DEPOSITO" the list reads "ESTOQUE = COALESCE(ESTOQUE, 0) +
  // :Q, QTD_DEPOSITO = COALESCE(QTD_DEPOSITO, 0) - :Q". With both null the list stays empty and no
  // statement is sent.
  std::string sets;
  if (mais) sets += std::string(mais) + " = COALESCE(" + mais + ", 0) + :Q";
  if (menos) sets += std::string(sets.empty() ? "" : ", ") + menos + " = COALESCE(" + menos + ", 0) - :Q";
  if (!sets.empty()) c.ExecSQL("UPDATE " + tabela + " SET " + sets + " WHERE " + chave, p);
}

}  // namespace

const TBaldeEstoque* BaldeEstoque(const std::string& caption) {
  // These are the only column names the stock statements are built with.
  static const TBaldeEstoque kLoja{"ESTOQUE", "ESTOQUE"}, kDeposito{"QTD_DEPOSITO", "DEPOSITO"},
      kAvaria{"QTD_AVARIA", "AVARIA"};
  const std::string t = rtl::UpperCase(rtl::Trim(caption));
  if (t == "LOJA") return &kLoja;
  if (t == "DEPÓSITO" || t == "DEPOSITO") return &kDeposito;
  if (t == "AVARIA") return &kAvaria;
  return nullptr;
}

void MoverEstoque(db::TConnection& c, std::int64_t produto, const std::string& grade, const TBaldeEstoque* mais,
                  const TBaldeEstoque* menos, double q) {
  const db::TParamValues p = {{"Q", q}, {"PRODUTO", produto}, {"GRADE", grade}};
  // The variant's row moves in addition to the product's, never instead of it, so that the
  // product's figure keeps covering its variants.
  if (!grade.empty())
    Mover(c, "PRODUTOS_GRADE", "ID_PRODUTO = :PRODUTO AND ID_GRADE = :GRADE", mais ? mais->Variante : nullptr,
          menos ? menos->Variante : nullptr, p);
  Mover(c, "PRODUTOS", "ID = :PRODUTO", mais ? mais->Produto : nullptr, menos ? menos->Produto : nullptr, p);
}

void MoverEstoque(db::TConnection& c, const TMovimentoEstoque& m) {
  if (m.Qtd == 0) return;
  // The sign of Qtd gives the direction, since the bucket is always passed as mais: -5 runs as "+
  // -5" and lowers the shop stock by 5.
  if (m.Produto > 0) MoverEstoque(c, m.Produto, m.Grade, BaldeEstoque("LOJA"), nullptr, m.Qtd);
  if (m.Tanque <= 0) return;
  // Zero updated rows means that no tank has this number. The product's columns have already been
  // changed by then, which is why the caller's transaction has to be rolled back on this
  // exception.
  if (c.ExecSQL("UPDATE TANQUES SET QTD_ESTOQUE = COALESCE(QTD_ESTOQUE, 0) + :Q WHERE NRTANQUE = :T",
                {{"Q", m.Qtd}, {"T", m.Tanque}}) == 0)
    throw std::runtime_error("O tanque " + rtl::FormatFloat("000", m.Tanque) +
                             " não está cadastrado: cadastre-o em Cadastros → Arvore do Posto ou corrija o tanque "
                             "da nota.");
}

std::vector<int> TanquesDoProduto(db::TConnection& c, std::int64_t produto) {
  db::TQuery q(c);
  // A tank with several nozzles for the product still comes back once, because the nozzles are
  // only tested in a subquery and not joined.
  q.SetSQL("SELECT NRTANQUE FROM TANQUES WHERE ID_PRODUTO = :P OR NRTANQUE IN "
           "(SELECT NRTANQUE FROM BICOS WHERE CODIGO = :P) ORDER BY NRTANQUE");
  q.ParamByName("P").SetAsInteger(produto);
  q.Open();
  std::vector<int> tanques;
  for (q.First(); !q.Eof(); q.Next()) tanques.push_back(static_cast<int>(q.Fields(0).AsInteger()));
  return tanques;
}

std::string AcompanharTanques(db::TConnection& c, std::int64_t produto, double antes, double depois) {
  if (depois == antes) return {};
  const std::vector<int> tanques = TanquesDoProduto(c, produto);
  // One tank holds the whole stock, so it takes the figure typed: moving it by
  // the difference would add the litres already read into it in Arvore do Posto.
  if (tanques.size() == 1)
    c.ExecSQL("UPDATE TANQUES SET QTD_ESTOQUE = :Q WHERE NRTANQUE = :T", {{"Q", depois}, {"T", tanques.front()}});
  // Reached with no tank, or with the single tank already updated above; neither needs a message.
  if (tanques.size() < 2) return {};
  std::string numeros;
  // Tanks 1, 2 and 5 are written as "001, 002 e 005".
  for (std::size_t i = 0; i < tanques.size(); ++i)
    numeros += std::string(i == 0 ? "" : i + 1 == tanques.size() ? " e " : ", ") + rtl::FormatFloat("000", tanques[i]);
  const std::string descricao =
      c.ExecScalar("SELECT DESCRICAO FROM PRODUTOS WHERE ID = :P", {{"P", produto}}).AsString();
  const auto litros = [](double v) { return rtl::FormatFloat("###,###,##0.###", v); };
  return "O estoque de " + descricao + " passou de " + litros(antes) + " para " + litros(depois) +
         " e ele está nos tanques " + numeros +
         ": corrija o estoque de cada tanque (\"LEITURA LITROS\") em Cadastros → Arvore do Posto.";
}

bool EstoqueBloqueado(core::Tdm& dm) {
  return dm.RESTDataBase.StatementConnection()
             .ExecScalar("SELECT FLAG_ESTOQUE FROM PERFIL WHERE CODIGO = :C",
                         {{"C", dm.RetornaPerfilUsuario(dm.FIDUsuario)}})
             .AsString() == "S";
}

bool EstornarMovimento(core::Tdm& dm, std::int64_t id) {
  db::TConnection& c = dm.RESTDataBase.StatementConnection();
  db::TQuery movimento(dm.RESTDataBase);
  movimento.SetSQL("SELECT * FROM PRODUTOS_TRANSF WHERE ID = :ID");
  movimento.ParamByName("ID").SetAsInteger(id);
  movimento.Open();
  if (movimento.IsEmpty()) return false;
  const double q = movimento.FieldByName("QTD_TRANSF").AsFloat();
  const std::int64_t inventario = movimento.FieldByName("ID_INVENTARIO").AsInteger();
  const std::int64_t produto = movimento.FieldByName("ID_PRODUTO").AsInteger();
  const std::string grade = rtl::Trim(movimento.FieldByName("ID_GRADE").AsString());

  const TBaldeEstoque* origem = BaldeEstoque(movimento.FieldByName("ORIGEM").AsString());
  // An unknown destination stays null; the reversal then gives the quantity back to the origin and
  // takes it from nowhere.
  const TBaldeEstoque* destino = BaldeEstoque(movimento.FieldByName("DESTINO").AsString());
  if (inventario > 0) {
    // For an inventory the movement's own ORIGEM is overridden by the column the inventory
    // counted, and an unknown column raises before anything is written.
    const std::string campo =
        c.ExecScalar("SELECT CAMPO FROM INVENTARIO WHERE ID = :ID", {{"ID", inventario}}).AsString();
    origem = BaldePorColuna(campo);
    if (!origem) throw EEstornoEstoque("o inventário " + std::to_string(inventario) + " não indica o estoque contado");
  } else if (!origem) {
    return false;
  }

  const db::TParamValues p = {{"PRODUTO", produto}, {"GRADE", grade}, {"INVENTARIO", inventario}};
  // The refusals above come before this point, so they leave no writes behind. From here to Commit
  // the stock and the log change together: undoing a transfer of 10 from LOJA to DEPÓSITO adds 10
  // to LOJA, takes 10 from DEPÓSITO and deletes the row.
  db::TTransaction unidade(dm.Conexao);
  // An inventory adjustment is taken off the bucket it counted; a transfer
  // goes back from its destination to its origin.
  if (inventario > 0)
    MoverEstoque(c, produto, grade, nullptr, origem, q);
  else
    MoverEstoque(c, produto, grade, origem, destino, q);
  // With a variant only that variant's counted item goes; without one, all items of the product in
  // this inventory are deleted.
  if (inventario > 0)
    c.ExecSQL(std::string("DELETE FROM INVENTARIO_ITEM WHERE ID_INVENTARIO = :INVENTARIO AND ID_PRODUTO = :PRODUTO") +
                  (grade.empty() ? "" : " AND COD_GRADE = :GRADE"),
              p);
  c.ExecSQL("DELETE FROM PRODUTOS_TRANSF WHERE ID = :ID", {{"ID", id}});
  unidade.Commit();
  return true;
}

}  // namespace registrations
