/*
 * Builds a logged-in order desk without any screen, on top of AcessoFixture. SetUp writes the
 * profiles, users and company settings, fills in the login fields of Dm(), and then creates the
 * registrations module and the order module, which both work on Dm(). The fixture owns the two
 * modules and also publishes them through global pointers, so each pointer is cleared before its
 * module is destroyed. Helpers that register data insert straight through Conn(), while orders go
 * through GravarPedido and the module's shared item list, which has to be emptied before the next
 * order.
 */
#pragma once
// The order module on a fresh database: a company, a logged-in cashier user
// (profile with a 10 % discount limit), a supervisor, the master-data module,
// and helpers that register products, customers and sellers, save orders,
// start a second station and read the order tables back.

#include <memory>
#include <string>

#include "sales/GravacaoPedido.h"

#include "core/screens/base/tests/AcessoFixture.h"
#include "platform/db/Query.h"
#include "registrations/dmCadastros.h"
#include "sales/dmpedido.h"

class PedidoFixture : public AcessoFixture {
protected:
  static constexpr int kCaixa = 2;       // the logged-in user
  static constexpr int kSupervisor = 3;

  void SetUp() override {
    AcessoFixture::SetUp();
    perfilCaixa_ = NovoPerfil("CAIXA", 10);
    perfilSupervisor_ = NovoPerfil("GERENTE", 50);
    NovoUsuario(kCaixa, "MARIA", "maria", perfilCaixa_);
    NovoUsuario(kSupervisor, "GERENTE", "gerente", perfilSupervisor_);
    // The word the table's bill prints in its title and in front of the table number.
    Contribuinte("TIPO_RESTAURANTE", "Mesa");
    Contribuinte("UF", "PR");
    // Sets by hand what a login would leave behind, so no password is asked for.
    Dm().FEmpresa = Empresa();
    Dm().FIDUsuario = kCaixa;
    Dm().FNomeUsuario = "MARIA";
    Dm().xPerfil = perfilCaixa_;
    cad_ = std::make_unique<registrations::TdmCadastros>(Dm());
    registrations::dmCadastros = cad_.get();
    cad_->DataModuleCreate();
    CriarModulo();
  }
  // Undoes SetUp backwards. The modules go before the base class is torn down because they were
  // built on its Dm().
  void TearDown() override {
    sales::dmpedido = nullptr;
    pedido_.reset();
    registrations::dmCadastros = nullptr;
    cad_.reset();
    AcessoFixture::TearDown();
  }

  // Creates the order module again (after a change of params.ini).
  void CriarModulo() {
    // Cleared first because the assignment below destroys the old module. References taken from it
    // earlier, such as one to cdsItem, are no longer valid afterwards.
    sales::dmpedido = nullptr;
    pedido_ = std::make_unique<sales::Tdmpedido>(Dm());
    pedido_->DataModuleCreate();
    sales::dmpedido = pedido_.get();
  }

  sales::Tdmpedido& Pedido() { return *pedido_; }
  registrations::TdmCadastros& Cad() { return *cad_; }
  int PerfilCaixa() const { return perfilCaixa_; }
  int PerfilSupervisor() const { return perfilSupervisor_; }

  // The new key comes back from the insert itself, through the clause the database's dialect
  // supplies. Cost 1, stock 10, the tax rates and a wholesale price of 0 are the same for each
  // product.
  long long NovoProduto(const std::string& descricao, double preco, const std::string& ean = "",
                        const std::string& referencia = "", int tipo = 1) {
    return Conn()
        .ExecScalar(
            "INSERT INTO PRODUTOS (DESCRICAO, UNIDADE, TIPO, VALOR_VENDA, VL_ATACADO, VALOR_CUSTO, EAN, "
            "REFERENCIA, ICMS_STB, ICMS_ALIQ, ISS_ALIQ, ESTOQUE, INATIVO) VALUES (:D, 'UN', :T, :P, 0, 1, :E, "
            ":R, 'T', 18, 5, 10, 'N')" +
                Conn().SQLDialect().Returning("ID"),
            {{"D", descricao}, {"T", std::to_string(tipo)}, {"P", rtl::Currency::FromDouble(preco)},
             {"E", ean}, {"R", referencia}})
        .AsInteger();
  }

  // Document and city are fixed, and HeadCopiesTheCustomerAndTheHeader compares against these very
  // values.
  long long NovoCliente(const std::string& nome, long long tabela = 0) {
    return Conn()
        .ExecScalar(
            "INSERT INTO CLIENTES (TIPO_CAD, RAZAOSOCIAL, CPF_CNPJ, ENDERECO, CIDADE, UF, TABELA, INATIVO) "
            "VALUES (1, :N, '12345678909', 'RUA A', 'CURITIBA', 'PR', :T, 'N')" +
                Conn().SQLDialect().Returning("ID"),
            {{"N", nome}, {"T", tabela}})
        .AsInteger();
  }

  // A seller; an empty password stores none.
  long long NovoVendedor(const std::string& nome, const std::string& senha = "") {
    // The password is stored as a hash, so a test must keep the plain text itself if it wants to
    // type it later.
    return Conn()
        .ExecScalar("INSERT INTO VENDEDOR (NOME, SENHA, INATIVO) VALUES (:N, :S, 'N')" +
                        Conn().SQLDialect().Returning("ID"),
                    {{"N", nome}, {"S", senha.empty() ? rtl::Variant() : rtl::Variant(core::HashPassword(senha, kIteracoes))}})
        .AsInteger();
  }

  // An open cashier opening of today for the logged-in user.
  long long AbrirCaixaHoje() {
    // Date and time are taken from the database's clock through its dialect, not from the test
    // program.
    return Conn()
        .ExecScalar("INSERT INTO CAIXA (ID_USUARIO, DATA, HORA, SALDO_INICIAL, ID_CONTRIBUINTE) VALUES (:U, " +
                        Conn().SQLDialect().CurrentDate() + ", " + Conn().SQLDialect().CurrentTimestamp() +
                        ", 0, :E)" + Conn().SQLDialect().Returning("ID"),
                    {{"U", kCaixa}, {"E", Empresa()}})
        .AsInteger();
  }

  // Appends a row as the item entry does ("I").
  static void NovaLinha(db::TDataSet& itens, int item, long long produto, double qtd, double valor,
                        const char* flag = sales::kItemIncluido) {
    // Sets no total. It needs no fixture object, so the threads of the numbering test can call it
    // on their own lists.
    itens.Append();
    itens.FieldByName("ITEM").SetAsInteger(item);
    itens.FieldByName("ID_LOJA").SetAsInteger(1);
    // Product 0 leaves the field null, which a test uses to make an insert fail.
    if (produto > 0) itens.FieldByName("ID_PRODUTO").SetAsInteger(produto);
    itens.FieldByName("DESCRICAO").SetAsString("PRODUTO " + std::to_string(item));
    itens.FieldByName("QTD").SetAsFloat(qtd);
    itens.FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(valor));
    itens.FieldByName("CANCELADO").SetAsString("N");
    itens.FieldByName("FLAG").SetAsString(flag);
    itens.Post();
  }

  // A new order of one unit of `produto` at `preco`, saved as the item entry does.
  long long SalvarPedido(const std::string& tipo, long long produto, double preco, long long cliente = 0,
                         const std::string& mesa = "") {
    db::TClientDataSet& itens = Pedido().cdsItem;
    // Throws away any rows the test had put in the module's list.
    itens.EmptyDataSet();
    NovaLinha(itens, 1, produto, 1, preco);
    sales::TCabecalhoPedido c;
    c.TipoPedido = tipo;
    c.Cliente = cliente;
    c.Mesa = mesa;
    return sales::GravarPedido(Pedido(), c, itens);
  }

  // Another station on the same database, logged in as the cashier.
  struct TEstacao {
    std::unique_ptr<core::Tdm> dm;
    std::unique_ptr<sales::Tdmpedido> pedido;
  };
  TEstacao NovaEstacao() {
    TEstacao e;
    e.dm = std::make_unique<core::Tdm>();
    e.dm->vCaminho = TempFolder();
    // The same parameters as the main connection, but a connection of its own, so its transactions
    // are separate from those of the fixture.
    e.dm->Conexao.SetParams(MainParams());
    e.dm->Conexao.Open();
    e.dm->RESTDataBase.Open("", 0, "", "");
    e.dm->FEmpresa = Empresa();
    e.dm->FIDUsuario = kCaixa;
    // The module refers to the Tdm on the heap, not to the pointer in e, so returning or moving
    // the station does not break the link. It is not published in sales::dmpedido; callers have to
    // pass it on themselves.
    e.pedido = std::make_unique<sales::Tdmpedido>(*e.dm);
    e.pedido->DataModuleCreate();
    return e;
  }

  // For queries that give a single number; Valor returns the first value as it is, for the caller
  // to convert.
  long long Contar(const std::string& sql, const db::TParamValues& params = {}) {
    return Conn().ExecScalar(sql, params).AsInteger();
  }
  rtl::Variant Valor(const std::string& sql, const db::TParamValues& params = {}) {
    return Conn().ExecScalar(sql, params);
  }

private:
  int perfilCaixa_ = 0, perfilSupervisor_ = 0;
  std::unique_ptr<registrations::TdmCadastros> cad_;
  std::unique_ptr<sales::Tdmpedido> pedido_;
};
