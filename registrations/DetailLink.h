#pragma once
// Keeps a detail dataset on the rows of its master's current row. The
// detail's statement names parameters for the master's fields (for example
// "ID_CLIENTE = :ID"); before each open they take the master's current
// values (null while the master is closed or empty), and an open detail is
// read again when the master moves to another row, is read again itself or
// posts a row whose linked values changed. A detail that is closed stays
// closed until someone opens it.

#include <string>
#include <utility>
#include <vector>

#include "platform/db/DataSetListener.h"
#include "platform/db/SQLDataSet.h"
#include "platform/rtl/Variant.h"

namespace registrations {

class TDetailLink : public db::TDataSetListener {
public:
  // campos: pairs of master field and detail parameter.
  TDetailLink(db::TDataSet& master, db::TSQLDataSet& detail,
              std::vector<std::pair<std::string, std::string>> campos);
  ~TDetailLink() override;
  TDetailLink(const TDetailLink&) = delete;
  TDetailLink& operator=(const TDetailLink&) = delete;

  db::TDataSet& Master() const { return master_; }
  db::TSQLDataSet& Detail() const { return detail_; }

  void RowsReset(db::TDataSet&) override { Acompanhar(); }
  void CurrentRowChanged(db::TDataSet&) override { Acompanhar(); }
  void RowChanged(db::TDataSet&, int) override { Acompanhar(); }
  void RowInserted(db::TDataSet&, int) override { Acompanhar(); }
  void RowDeleted(db::TDataSet&, int) override { Acompanhar(); }

private:
  std::vector<rtl::Variant> ValoresMestre() const;
  void AplicarParametros();
  void Acompanhar();

  db::TDataSet& master_;
  db::TSQLDataSet& detail_;
  std::vector<std::pair<std::string, std::string>> campos_;
  std::vector<rtl::Variant> aplicados_;
  db::TDataSet::TDataSetEvent beforeOpenAnterior_;
};

}  // namespace registrations
