/*
 * Builds the seller screen on the generic record form: a definition supplies the search, grid,
 * fields and checks, and this class adds a password editor and a panel of cards. Loading a record
 * points the card list at the seller shown, and the three card buttons work on that list and on
 * the number typed beside it. Each button asks for confirmation, writes to CARTAO_ID itself and
 * reloads the list. When the write throws, the error is shown and the list is not reloaded.
 */
#include "registrations/screens/FormCadVendedorNew.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

#include "core/PasswordHash.h"
#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/InputQuery.h"
#include "registrations/dmCadastros.h"

namespace registrations {

namespace {

using P = core::TComparacao;
using T = TTipoCampo;

// SENHA is not listed as a field here; it reaches the save through ValoresDerivados. Each Pesquisa
// entry gives the caption, the column and the comparison, so the code is matched as a number and
// the name and CPF by prefix.
TDefinicaoRegistro DefinicaoVendedor() {
  TDefinicaoRegistro d;
  d.Titulo = QStringLiteral("Cadastro de Vendedores");
  d.Tabela = "VENDEDOR";
  d.Chave = "ID";
  d.Pesquisa = {{"NOME", "NOME", P::Prefixo}, {"CPF", "CPF", P::Prefixo}, {"CÓD.", "ID", P::Numero}};
  d.Ordem = "ID";
  d.Grade = {{"ID", "Cód.", 8}, {"NOME", "Nome", 40}, {"CPF", "CPF", 14}, {"FONE1", "Fone", 14},
             {"EMAIL", "Email", 30}};
  d.Campos = {NovoCampo("NOME", QStringLiteral("Nome"), T::Texto, true),
              NovoCampo("INATIVO", QStringLiteral("Inativo"), T::Caixa),
              NovoCampo("CPF", QStringLiteral("CPF")),
              NovoCampo("META", QStringLiteral("Meta R$"), T::Decimal),
              NovoCampo("COMISSAO", QString::fromUtf8("Comissão"), T::Decimal),
              NovoCampo("FONE1", QStringLiteral("Fone")),
              NovoCampo("FONE2", QStringLiteral("Celular")),
              NovoCampo("EMAIL", QStringLiteral("E-Mail"))};
  d.Checagens = {{"NOME", "Favor Preencher Nome"}};
  d.ErroInserir = "Erro ao Inserir Vendedor ";
  d.ErroEditar = "Erro ao Editar Vendedor ";
  return d;
}

}  // namespace

// The password row goes into a form the base constructor has already built, and EditCartao needs
// Cartoes.pnlDados, so both editors are created in the body, once the base and the Cartoes member
// exist.
TFormCadVendedorNew::TFormCadVendedorNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormCadDoModulo(dm, cad, DefinicaoVendedor(), cad.qryVendedorI, cad.qryVendedorE, parent),
      Cartoes(*this, QString::fromUtf8("Cartões de Identificação"), cad.qryCartaoID) {
  setObjectName("FormCadVendedorNew");
  EditSenha = NovoTexto(pnlCadastro, true);
  EditSenha->setObjectName("EditSenha");
  EditSenha->setEchoMode(QLineEdit::Password);
  FormularioPrincipal()->addRow(QStringLiteral("Senha"), EditSenha);

  EditCartao = NovoTexto(Cartoes.pnlDados, false);
  EditCartao->setObjectName("EditCartao");
  Cartoes.Campos->addRow(QString::fromUtf8("Nº do Cartão"), EditCartao);
  Cartoes.Botao(QStringLiteral("Inserir"), "btnCartaoInserir", [this] { CartaoInserir(); });
  Cartoes.Botao(QStringLiteral("Editar"), "btnCartaoEditar", [this] { CartaoEditar(); });
  Cartoes.Botao(QStringLiteral("Cancelar"), "btnCartaoCancelar", [this] { CartaoCancelar(); });
  // These names are the aliases of the SELECT in CarregaCampos; renaming one there means renaming
  // it here, in Selecionou and in the card methods.
  Cartoes.Grid->DefinirColunas({{"Cartao", "Cartao", 30}, {"Cancelamento", "Cancelamento", 14},
                                {"Motivo", "Motivo", 50}});
  Cartoes.Selecionou = [this] {
    EditCartao->setText(QString::fromStdString(Cartoes.Lista.FieldByName("Cartao").AsString()));
  };
}

// Gives 0 when EditID is empty or does not hold a number.
std::int64_t TFormCadVendedorNew::Vendedor() const { return rtl::StrToIntDef(EditID->text().toStdString(), 0); }

// Cards are stored under the ID held in EditID, so their panel is hidden while a seller is being
// added and shown again for editing.
void TFormCadVendedorNew::PrepararInclusao() { Cartoes.pnlDados->hide(); }
void TFormCadVendedorNew::PrepararEdicao() { Cartoes.pnlDados->show(); }

void TFormCadVendedorNew::LimpaCampos() {
  TFormCadDoModulo::LimpaCampos();
  EditSenha->clear();
  EditCartao->clear();
}

void TFormCadVendedorNew::CarregaCampos() {
  TFormCadDoModulo::CarregaCampos();
  // The stored password is never shown.
  Cartoes.Lista.Close();
  // ID has no grid column but must stay in the SELECT: CartaoEditar and CartaoCancelar use it to
  // find the row to change. Cancelled cards are listed too, with their date and reason.
  Cartoes.Lista.SetSQL(
      "SELECT ID, IDENTFID AS Cartao, DATA_CANC AS Cancelamento, MOTIVO AS Motivo FROM CARTAO_ID "
      "WHERE ID_VENDEDOR = :ID_VENDEDOR ORDER BY ID");
  Cartoes.Lista.ParamByName("ID_VENDEDOR").SetAsInteger(Vendedor());
  Cartoes.Reabrir();
}

// Works as a pair with ValoresDerivados: a blank editor passes here only if a hash is already
// stored, and then no SENHA is written.
bool TFormCadVendedorNew::ChecagemExtra() {
  // The order screens authorise with this password: a seller needs one.
  const bool temSenha = !Aparado(EditSenha).empty();
  // The stored hash counts only in an edit ("E"). During an inclusion the current row of
  // SQLPesquisa is not the seller being added, so its password must not satisfy the check.
  const bool guardada = vOperacao == "E" && !SQLPesquisa.FieldByName("SENHA").AsString().empty();
  if (!temSenha && !guardada) {
    Aviso("Favor Preencher a Senha");
    EditSenha->setFocus();
    return false;
  }
  return true;
}

// Leaving SENHA out of the result, instead of returning it empty, is what preserves the old hash.
// A typed password is upper-cased before hashing, so code that verifies it must upper-case its
// input as well.
TColunasValores TFormCadVendedorNew::ValoresDerivados() {
  // An empty password editor keeps the stored hash.
  if (Aparado(EditSenha).empty()) return {};
  return {{"SENHA", core::HashPassword(EditSenha->text().toUpper().toStdString())}};
}

// Cancelled cards are ignored, so a number becomes free again once its card has DATA_CANC set.
std::optional<std::int64_t> TFormCadVendedorNew::DonoDoCartao(const std::string& numero, const rtl::Variant& exceto) {
  db::TQuery q(dm_.RESTDataBase, "sqlCartao");
  q.SetSQL(
      "SELECT ID_VENDEDOR FROM CARTAO_ID WHERE IDENTFID = :IDENTFID AND DATA_CANC IS NULL AND ID <> :EXCETO");
  q.ParamByName("IDENTFID").SetAsString(numero);
  // In SQL, ID <> NULL is not true for any row, so a null exception would hide every owner. With 0
  // the comparison works and card 12, for example, is still found.
  q.ParamByName("EXCETO").SetValue(exceto.IsNull() ? rtl::Variant(0) : exceto);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  return q.Fields(0).AsInteger();
}

// Also false when the list has no row, so callers test TemLinha first to tell the two cases apart.
bool TFormCadVendedorNew::CartaoCancelado() const {
  return Cartoes.TemLinha() && !Cartoes.Lista.FieldByName("Cancelamento").IsNull();
}

// The checks run before the question, so the user confirms only an insert that has passed them: a
// number is given, the seller has no active card, and nobody holds the number.
void TFormCadVendedorNew::CartaoInserir() {
  const std::string numero = Aparado(EditCartao);
  if (numero.empty()) {
    Erro("Informe o Cartão");
    EditCartao->setFocus();
    return;
  }
  db::TConnection& conexao = dm_.RESTDataBase.StatementConnection();
  // Counts active cards only: a seller with two cancelled cards gives 0 and may receive a new one,
  // while one active card gives 1 and stops the insert.
  if (conexao
          .ExecScalar("SELECT COUNT(*) FROM CARTAO_ID WHERE ID_VENDEDOR = :V AND DATA_CANC IS NULL",
                      {{"V", Vendedor()}})
          .AsInteger() > 0) {
    Atencao("Já existe cartão cadastrado para esse vendedor, cancele o cartão antigo para inserir um novo");
    return;
  }
  if (auto dono = DonoDoCartao(numero, {})) {
    Atencao("Cartão já cadastrado para o vendedor de ID " + std::to_string(*dono));
    return;
  }
  if (!Pergunta("Confirma a inclusão do registro?", "Perguta", {"SIM", "NÃO"})) return;
  try {
    Inserir(cad_.qryCartaoIDI, "CARTAO_ID", {{"ID_VENDEDOR", Vendedor()}, {"IDENTFID", numero}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao inserir item ") + e.what());
    return;
  }
  Cartoes.Reabrir();
}

// Changes the number of the selected card in place, keeping its ID and seller. A cancelled card is
// refused before the typed number is looked at.
void TFormCadVendedorNew::CartaoEditar() {
  if (!Cartoes.TemLinha()) return;
  if (CartaoCancelado()) {
    Atencao("Cartão já cancelado não pode ser editado");
    return;
  }
  const std::string numero = Aparado(EditCartao);
  if (numero.empty()) {
    Erro("Informe o Cartão");
    EditCartao->setFocus();
    return;
  }
  // Passing the card's own ID as the exception lets an unchanged number through: if card 12 is
  // saved again with its present number, the search skips row 12 and finds no owner.
  const rtl::Variant cartao = Cartoes.Lista.FieldByName("ID").Value();
  // The new number may not be another active card's.
  if (auto dono = DonoDoCartao(numero, cartao)) {
    Atencao("Cartão já cadastrado para o vendedor de ID " + std::to_string(*dono));
    return;
  }
  if (!Pergunta("Confirma a edição do registro?", "Perguta", {"SIM", "NÃO"})) return;
  try {
    Alterar(cad_.qryCartaoIDE, "CARTAO_ID", {{"IDENTFID", numero}}, {{"ID", cartao}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao editar item ") + e.what());
    return;
  }
  Cartoes.Reabrir();
}

// Cancelling keeps the row and fills DATA_CANC and MOTIVO. From then on the card no longer counts
// in CartaoInserir or DonoDoCartao, so both the seller and the number are free for a new card.
void TFormCadVendedorNew::CartaoCancelar() {
  if (!Cartoes.TemLinha()) return;
  if (CartaoCancelado()) {
    Atencao("Cartão já cancelado");
    return;
  }
  // Taken from the list and not from EditCartao, whose text may have been changed since the row
  // was selected; the question must name the card that will be cancelled.
  const std::string numero = Cartoes.Lista.FieldByName("Cartao").AsString();
  if (!Pergunta("Confirma cancelamento do cartão " + numero + "?", "Perguta", {"SIM", "NÃO"})) return;
  const auto motivo =
      ui::PerguntarTexto(this, QStringLiteral("Informe o motivo do cancelamento"), QStringLiteral("Motivo:"));
  if (!motivo) {
    Atencao("Preencha o motivo do cancelamento");
    return;
  }
  try {
    Alterar(cad_.qryCartaoIDD, "CARTAO_ID",
            {{"DATA_CANC", rtl::TDateTime::Today()}, {"MOTIVO", QString::fromStdString(*motivo).toUpper().toStdString()}},
            {{"ID", Cartoes.Lista.FieldByName("ID").Value()}});
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao cancelar item ") + e.what());
    return;
  }
  Cartoes.Reabrir();
}

}  // namespace registrations
