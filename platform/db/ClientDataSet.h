#pragma once
// Rows held in memory only, with the structure given by FieldDefs; saved to
// and loaded from a file of our own binary format (alias.db, the profile
// list). A file is written whole to a temporary name and then renamed, and a
// truncated, damaged or foreign file is refused whole: loading never leaves
// half a list. The rows live only while the dataset is open: Close drops them.
//
//   db::TClientDataSet cds("cdsAlias");
//   cds.FieldDefs().Add("EMPRESA", db::TFieldType::String, 100);
//   cds.CreateDataSet();

#include <string>
#include <vector>

#include "platform/db/DataSet.h"

namespace db {

class TClientDataSet : public TDataSet {
public:
  explicit TClientDataSet(std::string name = {});

  // Opens the dataset empty with the structure of FieldDefs (closes it first).
  void CreateDataSet();
  // Removes every row; stays open.
  void EmptyDataSet();

  // Raises EDatabaseError (with the file name and reason) when the file
  // cannot be written or read, or is not a dataset file of a known version.
  // Saves the posted rows in storage order (pending edits are not saved).
  void SaveToFile(const std::string& fileName) const;
  void LoadFromFile(const std::string& fileName);

  // Appends every row of the source's current view, fields matched by name
  // (fields the source lacks stay null). A closed dataset first takes the
  // source's data fields as its structure. Events of this dataset do not run.
  void CopyDataSet(const TDataSet& source);

protected:
  void DoOpen() override;

private:
  std::vector<TValues> pending_;  // rows for the next DoOpen (a loaded file)
};

}  // namespace db
