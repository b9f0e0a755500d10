/*
 * Shows dataset rows as grid cells and writes typed text back as a posted row, overriding the base
 * model for a few cases. Editavel picks the editable columns by field name, so flags, data and
 * setData agree on which cells accept typing. Display text for NRBICO goes through NomeBico;
 * whatever data does not handle itself falls through to TDataSetModel.
 */
#include "cashier/screens/ModeloLeituras.h"

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/dm.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

TModeloLeituras::TModeloLeituras(core::Tdm& dm, db::TDataSet& leituras, QObject* parent)
    : TDataSetModel(&leituras, parent), dm_(dm) {}

bool TModeloLeituras::Editavel(const QModelIndex& index) const {
  const db::TField* campo = FieldOfColumn(index.column());
  return campo && (rtl::SameText(campo->FieldName(), "EI") || rtl::SameText(campo->FieldName(), "EF"));
}

Qt::ItemFlags TModeloLeituras::flags(const QModelIndex& index) const {
  Qt::ItemFlags base = TDataSetModel::flags(index);
  return Editavel(index) ? base | Qt::ItemIsEditable : base;
}

// Asks the data module once per number and keeps the answer in nomes_, which is mutable so that
// the const data() can fill it.
std::string TModeloLeituras::NomeBico(const std::string& numero) const {
  auto achado = nomes_.find(numero);
  if (achado == nomes_.end()) achado = nomes_.emplace(numero, dm_.GetProdutoNomeBico(numero)).first;
  return numero + "-" + achado->second;
}

QVariant TModeloLeituras::data(const QModelIndex& index, int role) const {
  const db::TField* campo = FieldOfColumn(index.column());
  if (role == Qt::DisplayRole && campo && rtl::SameText(campo->FieldName(), "NRBICO")) {
    const rtl::Variant numero = DataSet()->RowValue(index.row(), campo->Index());
    return Q(NomeBico(numero.AsString()));
  }
  // Editavel is false for a column without a field, so campo is not null inside this branch.
  if (role == Qt::EditRole && Editavel(index)) {
    const rtl::Variant valor = DataSet()->RowValue(index.row(), campo->Index());
    return valor.IsNull() ? QString() : Q(rtl::FormatFloat("0.000", valor.AsFloat()));
  }
  return TDataSetModel::data(index, role);
}

bool TModeloLeituras::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !Editavel(index)) return false;
  const std::string texto = rtl::Trim(value.toString().toStdString());
  double numero = 0;
  // Empty text skips the parse because it is a valid entry: it stores null below.
  if (!texto.empty() && !rtl::TryStrToFloat(texto, numero)) {
    core::TExec::ShowMess("Valor inválido: " + texto, "Aviso", {"OK"}, core::MessAviso);
    return false;
  }
  db::TDataSet& leituras = *DataSet();
  db::TField& campo = leituras.FieldByName(FieldOfColumn(index.column())->FieldName());
  try {
    MoveToRow(index.row());
    leituras.Edit();
    if (texto.empty()) campo.Clear();
    else campo.SetAsFloat(numero);
    leituras.Post();
  } catch (const std::exception& e) {
    // A failed Post can leave the row in edit state; Cancel drops the pending value before the
    // message is shown.
    if (leituras.State() != db::TDataSetState::Browse) leituras.Cancel();
    MostrarErro("Erro ao gravar o encerrante: ", e);
    return false;
  }
  return true;
}

}  // namespace cashier
