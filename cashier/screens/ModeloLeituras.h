#pragma once
// The grid model of the nozzle-reading page: the nozzle shown as its number
// and its product, and only the start and end totalizers editable. An edit
// is posted at once through the audited reading table; a value that is not
// a number, or a post the database refuses, is reported and dropped, so the
// grid shows what is stored.

#include <map>
#include <string>

#include "platform/ui/DataSetModel.h"

namespace core {
class Tdm;
}

namespace cashier {

class TModeloLeituras : public ui::TDataSetModel {
  Q_OBJECT
public:
  TModeloLeituras(core::Tdm& dm, db::TDataSet& leituras, QObject* parent = nullptr);

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
  bool Editavel(const QModelIndex& index) const;
  std::string NomeBico(const std::string& numero) const;

  core::Tdm& dm_;
  mutable std::map<std::string, std::string> nomes_;
};

}  // namespace cashier
