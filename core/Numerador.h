#pragma once
// The named sequences of table NUMERADOR (business database): the keys of
// new rows that several stations create at the same time.

#include <cstdint>
#include <string>
#include <string_view>

namespace db {
class TConnection;
}

namespace core {

class TNumerador {
public:
  TNumerador() = delete;

  // 2 for the sequences whose rows come in pairs, 1 for every other one.
  static int Incremento(std::string_view vTabela);

  // Raises SEQUENCIAL of the named row by its increment and returns the new
  // value, in one statement: two stations never receive the same value. Inside
  // a transaction the row stays locked until it ends, and a roll-back gives
  // the number back. A name without a row raises EDatabaseError.
  static std::int64_t CreateID(db::TConnection& conexao, const std::string& vTabela);
};

}  // namespace core
