#pragma once
// One field of a dataset. The value lives in the dataset's current record (the
// edit buffer while editing); a field reads and writes that record. Fields
// belong to their dataset and stay valid for the dataset's lifetime, also
// across Close/Open: a field whose column is missing after a reopen raises on
// use.

#include <cstdint>
#include <string>

#include "platform/db/FieldType.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {

class TDataSet;
namespace detail {
struct Cell;
}

enum class TFieldKind { Data, Calculated };

class TField {
public:
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  int Size() const { return size_; }
  TFieldKind Kind() const { return kind_; }
  bool Calculated() const { return kind_ == TFieldKind::Calculated; }
  int Index() const { return index_; }  // position among the dataset's fields
  TDataSet& DataSet() const { return *dataSet_; }

  // Presentation, read by grids and reports; the data layer itself ignores
  // them except DisplayFormat in DisplayText().
  std::string DisplayLabel;   // empty: the field name
  int DisplayWidth = 0;       // characters; 0: the grid's choice
  bool Visible = true;
  std::string DisplayFormat;  // FormatFloat / FormatDateTime mask
  bool ReadOnly = false;      // refuses writes
  bool Required = false;      // Post refuses a null value

  // Whether an updatable query writes this field back (Post) - false for
  // columns that do not belong to the update table, e.g. joined names.
  bool InUpdate() const { return inUpdate_ && kind_ == TFieldKind::Data; }
  void SetInUpdate(bool value) { inUpdate_ = value; }

  const std::string& Label() const { return DisplayLabel.empty() ? name_ : DisplayLabel; }

  // The current value; null when the dataset is empty.
  rtl::Variant Value() const;
  // The value before the current Edit (null while inserting); the current
  // value when the dataset is browsing.
  rtl::Variant OldValue() const;
  bool IsNull() const;

  // Getters convert like rtl::Variant (null reads as 0, "", false, date 0);
  // a string field also reads ISO dates ("yyyy-mm-dd[ hh:nn:ss]").
  // AsString's text stays valid until the field is read again or its row
  // changes; keep a copy to hold it longer.
  const std::string& AsString() const;
  std::int64_t AsInteger() const;
  double AsFloat() const;
  rtl::Currency AsCurrency() const;
  rtl::TDateTime AsDateTime() const;
  bool AsBoolean() const;
  rtl::Blob AsBlob() const;
  // AsString, or the value formatted with DisplayFormat when one is set.
  std::string DisplayText() const;

  // Setters need the dataset in Edit or Insert (calculated fields: inside
  // OnCalcFields). The value is converted to the field's type; a text that
  // does not convert raises EDatabaseError naming the field. String fields
  // with a size keep at most that many characters.
  void SetValue(const rtl::Variant& value);
  void SetAsString(const std::string& value);
  void SetAsInteger(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsCurrency(rtl::Currency value);
  void SetAsDateTime(rtl::TDateTime value);
  void SetAsBoolean(bool value);
  void SetAsBlob(const rtl::Blob& value);
  void Clear();  // sets null

  // Converts a value to this field's type (what SetValue stores).
  rtl::Variant Coerce(const rtl::Variant& value) const;

private:
  friend class TDataSet;
  // The fetched cell this field reads, if any.
  static const detail::Cell* Cell(const TField& field);
  TField(TDataSet& dataSet, std::string name, TFieldType type, int size, TFieldKind kind);

  TDataSet* dataSet_;
  std::string name_;
  TFieldType type_;
  int size_;
  TFieldKind kind_;
  int index_ = -1;   // -1: not part of the open structure
  bool inUpdate_ = true;
  mutable std::string text_;     // AsString of a value that is not text, or of a cell
  mutable rtl::Variant cell_;    // the value of a fetched cell, read as a variant
};

}  // namespace db
