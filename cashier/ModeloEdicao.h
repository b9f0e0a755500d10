#pragma once
// A grid model that edits some fields of a dataset in place: each typed
// value is posted at once through the dataset's rules. A refused change is
// reported and dropped; a new row stays pending until its values pass.

#include <set>
#include <string>

#include "platform/ui/DataSetModel.h"

namespace cashier {

class TModeloEdicao : public ui::TDataSetModel {
  Q_OBJECT
public:
  TModeloEdicao(db::TDataSet& dados, std::set<std::string> editaveis, QObject* parent = nullptr);

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
  bool Editavel(const QModelIndex& index) const;
  std::set<std::string> editaveis_;
};

}  // namespace cashier
