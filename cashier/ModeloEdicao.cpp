/*
 * Opens chosen dataset fields for typing in a grid. flags and setData ask the same test, so a cell
 * that cannot be edited also refuses a value. setData converts the text by the field's type before
 * touching the dataset, then writes and posts it.
 */
#include "cashier/ModeloEdicao.h"

#include "core/Exec.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

// The names in `editaveis` must be in capitals, because Editavel capitalizes the field name before
// looking it up.
TModeloEdicao::TModeloEdicao(db::TDataSet& dados, std::set<std::string> editaveis, QObject* parent)
    : TDataSetModel(&dados, parent), editaveis_(std::move(editaveis)) {}

// A column without a field is not editable.
bool TModeloEdicao::Editavel(const QModelIndex& index) const {
  const db::TField* campo = FieldOfColumn(index.column());
  return campo && editaveis_.count(rtl::UpperCase(campo->FieldName())) > 0;
}

Qt::ItemFlags TModeloEdicao::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = TDataSetModel::flags(index);
  return Editavel(index) ? base | Qt::ItemIsEditable : base;
}

bool TModeloEdicao::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !Editavel(index)) return false;
  db::TDataSet& dados = *DataSet();
  db::TField& campo = dados.FieldByName(FieldOfColumn(index.column())->FieldName());
  const std::string texto = rtl::Trim(value.toString().toStdString());
  rtl::Variant valor;
  // Empty text leaves the value null, which clears the field whatever its type.
  if (!texto.empty()) {
    switch (campo.DataType()) {
      case db::TFieldType::String:
      case db::TFieldType::Memo: valor = texto; break;
      case db::TFieldType::Date:
      case db::TFieldType::DateTime: {
        rtl::TDateTime data;
        if (!rtl::TryStrToDate(texto, data)) {
          core::TExec::ShowMess("Data inválida: " + texto, "Aviso", {"OK"}, core::MessAviso);
          return false;
        }
        valor = data;
        break;
      }
      // Types not named above, integers among them, are read as a number.
      default: {
        double numero = 0;
        if (!rtl::TryStrToFloat(texto, numero)) {
          core::TExec::ShowMess("Valor inválido: " + texto, "Aviso", {"OK"}, core::MessAviso);
          return false;
        }
        valor = numero;
      }
    }
  }
  // A pending new row is already open for writing, so neither the move nor Edit is done for it.
  const bool nova = dados.State() == db::TDataSetState::Insert;
  try {
    if (!nova) {
      MoveToRow(index.row());
      dados.Edit();
    }
    if (valor.IsNull()) campo.Clear();
    else campo.SetValue(valor);
    dados.Post();
  } catch (const std::exception& e) {
    // A change of a stored row is dropped; a new row waits for its other values.
    if (dados.State() == db::TDataSetState::Edit) dados.Cancel();
    core::TExec::ShowMess(e.what(), "Aviso", {"OK"}, core::MessAviso);
    return false;
  }
  return true;
}

}  // namespace cashier
