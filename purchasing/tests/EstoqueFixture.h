#pragma once
// The order module's fixture with what purchasing reads: products with
// variants and stock in the three buckets, suppliers, and inbound notes
// (TNOTA with CTIPONFE "2") with their items.

#include <string>

#include "sales/tests/PedidoFixture.h"

class EstoqueFixture : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    SeguirChaves("PRODUTOS");
    SeguirChaves("CLIENTES");
  }

  void Baldes(long long produto, double loja, double deposito, double avaria) {
    Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = :L, QTD_DEPOSITO = :D, QTD_AVARIA = :A WHERE ID = :P",
                   {{"L", loja}, {"D", deposito}, {"A", avaria}, {"P", produto}});
  }
  void NovaGrade(long long produto, const std::string& grade, const std::string& descricao, double loja,
                 double deposito, const std::string& barras = "") {
    Conn().ExecSQL(
        "INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, ESTOQUE, DEPOSITO, GRADE_BARRAS) "
        "VALUES (:P, :G, :D, 0, :L, :DE, :B)",
        {{"P", produto}, {"G", grade}, {"D", descricao}, {"L", loja}, {"DE", deposito}, {"B", barras}});
  }

  long long NovoFornecedor(const std::string& nome) {
    return Conn()
        .ExecScalar("INSERT INTO CLIENTES (TIPO_CAD, RAZAOSOCIAL, CPF_CNPJ, INATIVO) VALUES (2, :N, '11444777000161', "
                    "'N')" + Conn().SQLDialect().Returning("ID"),
                    {{"N", nome}})
        .AsInteger();
  }

  // An inbound note `handle` of `fornecedor`, emitted and entered on `data`
  // (tipo "2"; other kinds for the company's own notes), with one item.
  void NotaEntrada(int handle, long long fornecedor, rtl::TDateTime data, long long produto, double qtd,
                   double valor, const std::string& grade = "", const std::string& tipo = "2") {
    Conn().ExecSQL(
        "INSERT INTO TNOTA (HANDLE, CTIPONFE, NUMERONF, NSERIE, DDATAEMIT, DDATAENTSAIDA, FK_CLIENTE, ID_CONTRIBUINTE) "
        "VALUES (:H, :T, :N, '1', :D, :D, :F, :E)",
        {{"H", handle}, {"T", tipo}, {"N", 1000 + handle}, {"D", data}, {"F", fornecedor}, {"E", Empresa()}});
    Conn().ExecSQL(
        "INSERT INTO TNOTAITEM (HANDLE, TNOTA, FK_PRODUTO, ID_GRADE, NQTDECOMERCIALIZADA, CUNIDADECOMERCIAL, "
        "NVLRUNITCOMERCIALIZACAO) VALUES (:H, :H, :P, :G, :Q, 'CX', :V)",
        {{"H", handle}, {"P", produto}, {"G", grade.empty() ? rtl::Variant() : rtl::Variant(grade)}, {"Q", qtd},
         {"V", valor}});
  }
};
