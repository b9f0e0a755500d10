#pragma once
// A product table of 100,000 products, or as many as asked (every 50th
// inactive, every 40th with three variants), as the order desk and the
// start-up benchmarks read it.

#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Currency.h"

namespace bench {

constexpr int kProdutos = 100000;
constexpr int kInativos = 50;  // every 50th product is inactive

inline std::string Ean(int i) { return "789" + std::to_string(1000000000 + i); }

inline void PreencherProdutos(db::TConnection& conn, int produtos = kProdutos) {
  static const char* const kPalavras[] = {"OLEO",     "FILTRO",  "CABO",    "CORREIA", "PNEU",
                                          "VELA",     "LAMPADA", "PASTILHA", "AGUA",    "REFRIGERANTE",
                                          "CERVEJA",  "CHOCOLATE", "BISCOITO", "CARVAO", "GELO",
                                          "ADITIVO",  "PALHETA", "FLUIDO",  "BATERIA", "ESPONJA"};
  static const char* const kComplementos[] = {"MOTOR", "500ML", "1L", "LATA", "PREMIUM", "5W30", "DIANTEIRO", "AZUL"};
  db::TTransaction t(conn);
  db::TQuery produto(conn, "produto");
  produto.SetSQL(
      "INSERT INTO PRODUTOS (ID, DESCRICAO, COMPLEMENTO, UNIDADE, TIPO, VALOR_VENDA, VL_ATACADO, VALOR_CUSTO, "
      "EAN, REFERENCIA, ICMS_STB, ICMS_ALIQ, ESTOQUE, INATIVO) VALUES (:ID, :D, :C, 'UN', '1', :P, 0, 1, :E, "
      ":R, 'T', 18, 10, :I)");
  produto.Prepare();
  db::TQuery grade(conn, "grade");
  grade.SetSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, ESTOQUE) "
               "VALUES (:P, :G, :D, 0, 1)");
  grade.Prepare();
  for (int i = 1; i <= produtos; ++i) {
    const std::string nome = std::string(kPalavras[i % 20]) + " " + kPalavras[(i / 20) % 20] + " " +
                             std::to_string(i);
    produto.ParamByName("ID").SetAsInteger(i);
    produto.ParamByName("D").SetAsString(nome);
    produto.ParamByName("C").SetAsString(kComplementos[i % 8]);
    produto.ParamByName("P").SetAsCurrency(rtl::Currency::FromScaled(10000 + i));
    produto.ParamByName("E").SetAsString(Ean(i));
    produto.ParamByName("R").SetAsString(i % 3 == 0 ? "REF-" + std::to_string(i) : "");
    produto.ParamByName("I").SetAsString(i % kInativos == 0 ? "S" : "N");
    produto.ExecSQL();
    if (i % 40 == 0)
      for (const char* g : {"P", "M", "G"}) {
        grade.ParamByName("P").SetAsInteger(i);
        grade.ParamByName("G").SetAsString(std::to_string(i) + g);
        grade.ParamByName("D").SetAsString(std::string("TAM ") + g);
        grade.ExecSQL();
      }
  }
  t.Commit();
  // A server's statistics, visibility map and trigram indexes' pending
  // entries are kept by its own autovacuum, which would have run by the time
  // a station's catalogue is searched: done here at once. An SQLite file of
  // the program has no statistics, so none are made here either.
  if (conn.Engine() == db::TEngine::PostgreSQL) conn.ExecSQL("VACUUM ANALYZE");
}

}  // namespace bench
