#pragma once
// What a query is bound to: a database connection itself, or the REST data
// server path whose statements run on a database connection.

namespace db {

class TConnection;

class TCustomConnection {
public:
  virtual ~TCustomConnection() = default;
  // The connection the statements run on; raises EDatabaseError when there
  // is none or it is closed.
  virtual TConnection& StatementConnection() = 0;
};

}  // namespace db
