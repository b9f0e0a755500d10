// terminal_teste <conexão> <passo> [argumentos]
//
// <conexão>: "sqlite:<arquivo>" or a libpq connection text. The steps:
//   segredo <COLUNA>                 prints the plain value of the lowest company's secret
//   gravar-credenciais <id> <secret> saves the payment provider's credentials (a company secret)
//   empresa <COLUNA> <valor> ...     changes those columns of the lowest company
// Prints "ERRO: <message>" and ends with 1 when the step fails.

#include <cctype>
#include <iostream>
#include <string>

#include "core/CredenciaisBoleto.h"
#include "core/SegredosEmpresa.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"

namespace {

db::ConnectionParams Conexao(const std::string& texto) {
  if (texto.rfind("sqlite:", 0) == 0) {
    db::ConnectionParams p;
    p.Engine = db::TEngine::SQLite;
    p.Database = texto.substr(7);
    return p;
  }
  return db::ConnectionParams::FromPostgresConnInfo(texto);
}

bool NomeDeColuna(const std::string& nome) {
  if (nome.empty()) return false;
  for (char c : nome)
    if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
      return false;
  return true;
}

int Passo(db::TConnection& conexao, const std::string& passo, int argc, char** argv) {
  if (passo == "segredo" && argc == 1 && NomeDeColuna(argv[0])) {
    const std::string guardado =
        conexao.ExecScalar("SELECT " + std::string(argv[0]) + " FROM CONTRIBUINTE ORDER BY ID LIMIT 1").AsString();
    std::cout << core::DecifrarSegredoEmpresa(guardado) << "\n";
    return 0;
  }
  if (passo == "gravar-credenciais" && argc == 2) {
    core::GravarCredenciaisBoleto(conexao, 0, {argv[0], argv[1], "S"});
    std::cout << "OK\n";
    return 0;
  }
  if (passo == "empresa" && argc >= 2 && argc % 2 == 0) {
    std::string sets;
    db::TParamValues valores;
    for (int i = 0; i < argc; i += 2) {
      if (!NomeDeColuna(argv[i])) break;
      sets += std::string(sets.empty() ? "" : ", ") + argv[i] + " = :P" + std::to_string(i);
      valores.push_back({"P" + std::to_string(i), std::string(argv[i + 1])});
    }
    conexao.ExecSQL("UPDATE CONTRIBUINTE SET " + sets + " WHERE ID = (SELECT MIN(ID) FROM CONTRIBUINTE)", valores);
    std::cout << "OK\n";
    return 0;
  }
  std::cout << "ERRO: passo desconhecido: " << passo << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "uso: terminal_teste <conexão> <passo> [argumentos]\n";
    return 2;
  }
  try {
    db::TConnection conexao(Conexao(argv[1]));
    conexao.Open();
    return Passo(conexao, argv[2], argc - 3, argv + 3);
  } catch (const std::exception& e) {
    std::cout << "ERRO: " << e.what() << "\n";
    return 1;
  }
}
