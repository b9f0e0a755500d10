#pragma once
// Scoped transaction: rolls back on destruction unless committed. Inside a
// transaction already open on the connection it becomes a savepoint, so a
// routine that guards its own writes also works as part of a larger unit.

namespace db {

class TConnection;

class TTransaction {
public:
  explicit TTransaction(TConnection& connection);
  ~TTransaction();
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  void Commit();
  void Rollback();  // explicit early roll-back; the destructor then does nothing
  bool Active() const { return active_; }

private:
  TConnection& connection_;
  bool nested_ = false;
  bool active_ = true;
  int savepoint_ = 0;
};

}  // namespace db
