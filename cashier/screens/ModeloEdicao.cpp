/*
 * Lets a grid edit a dataset in two ways. A cell of a stored row is parsed by setData and posted
 * at once by GravarLinhaExistente. A new row lives outside the dataset, in nova_, and is shown
 * after the stored rows until GravarLinhaNova appends and posts it or DescartarLinhaNova drops it;
 * digitados_ remembers which of its fields the user touched. Field names are kept in upper case as
 * keys throughout, and mudando_ marks a change under way so that cursor moves it causes do not
 * start another save.
 */
#include "cashier/screens/ModeloEdicao.h"

#include <QColor>

#include "core/Exec.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/EditorData.h"

namespace cashier {

namespace {

void Avisar(const std::string& texto) { core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAviso); }

bool Numerico(db::TFieldType tipo) {
  return tipo == db::TFieldType::Integer || tipo == db::TFieldType::Float || tipo == db::TFieldType::Currency;
}

// A typed text as the field's value (empty: null); false, after the
// message, for a text the field cannot take.
bool LerTexto(const db::TField& campo, const QVariant& texto, rtl::Variant& valor) {
  // Trimmed first, so a text of blanks alone also becomes null.
  const std::string t = rtl::Trim(texto.toString().toStdString());
  valor = rtl::Variant();
  if (t.empty()) return true;
  switch (campo.DataType()) {
    case db::TFieldType::String:
    case db::TFieldType::Memo: valor = t; return true;
    case db::TFieldType::Date:
    case db::TFieldType::DateTime: {
      rtl::TDateTime data;
      if (!ui::LerDataDigitada(t, data)) {
        Avisar("Data inválida: " + t);
        return false;
      }
      valor = data;
      return true;
    }
    // Every type not listed above is read as a number; an Integer field also receives a double
    // here.
    default: {
      double numero = 0;
      if (!rtl::TryStrToFloat(t, numero)) {
        Avisar("Valor inválido: " + t);
        return false;
      }
      valor = numero;
      return true;
    }
  }
}

// What the grid shows of a value of the waiting row, as a stored row's
// cell shows it.
std::string Texto(const db::TField& campo, const rtl::Variant& valor) {
  if (valor.IsNull()) return {};
  // The waiting row holds the value as parsed, such as a double for an Integer field, so it is
  // brought to the field's type before formatting.
  const rtl::Variant v = campo.Coerce(valor);
  switch (campo.DataType()) {
    case db::TFieldType::Integer:
    case db::TFieldType::Float:
    case db::TFieldType::Currency:
      return campo.DisplayFormat.empty() ? v.AsString() : rtl::FormatFloat(campo.DisplayFormat, v.AsFloat());
    case db::TFieldType::Date:
      return campo.DisplayFormat.empty() ? rtl::DateToStr(v.AsDateTime())
                                         : rtl::FormatDateTime(campo.DisplayFormat, v.AsDateTime());
    case db::TFieldType::DateTime:
      return campo.DisplayFormat.empty() ? v.AsString() : rtl::FormatDateTime(campo.DisplayFormat, v.AsDateTime());
    default: return v.AsString();
  }
}

}  // namespace

TModeloEdicao::TModeloEdicao(db::TDataSet& dados, std::set<std::string> editaveis, TOpcoesEdicao opcoes,
                             QObject* parent)
    : TDataSetModel(&dados, parent), opcoes_(std::move(opcoes)) {
  // Upper case on both sides makes the names match whatever their case; Editavel and Obrigatorio
  // convert theirs the same way.
  for (const std::string& campo : editaveis) editaveis_.insert(rtl::UpperCase(campo));
  std::set<std::string> obrigatorios;
  // Reads the member, because the parameter has already been moved from.
  for (const std::string& campo : opcoes_.Obrigatorios) obrigatorios.insert(rtl::UpperCase(campo));
  opcoes_.Obrigatorios = std::move(obrigatorios);
}

bool TModeloEdicao::Editavel(const QModelIndex& index) const {
  const db::TField* campo = FieldOfColumn(index.column());
  return campo && editaveis_.count(rtl::UpperCase(campo->FieldName())) > 0;
}

bool TModeloEdicao::Obrigatorio(const db::TField& campo) const {
  return campo.Required || opcoes_.Obrigatorios.count(rtl::UpperCase(campo.FieldName())) > 0;
}

// The new row comes right after the stored ones: with 3 stored rows it is row 3 and rowCount gives
// 4. Without one the result is -1, which no valid index matches.
int TModeloEdicao::LinhaNova() const { return nova_ ? TDataSetModel::rowCount() : -1; }

int TModeloEdicao::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : TDataSetModel::rowCount() + (nova_ ? 1 : 0);
}

QVariant TModeloEdicao::data(const QModelIndex& index, int role) const {
  // Stored rows go to the base class; the new row has no record there and is answered from nova_.
  if (!nova_ || index.row() != LinhaNova()) return TDataSetModel::data(index, role);
  const db::TField* campo = FieldOfColumn(index.column());
  if (!campo) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      const auto valor = nova_->find(rtl::UpperCase(campo->FieldName()));
      return QString::fromStdString(valor == nova_->end() ? std::string() : Texto(*campo, valor->second));
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter | (Numerico(campo->DataType()) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole:
      return QColor(255, 250, 205);  // not saved yet
    default: return {};
  }
}

Qt::ItemFlags TModeloEdicao::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = TDataSetModel::flags(index);
  return Editavel(index) ? base | Qt::ItemIsEditable : base;
}

bool TModeloEdicao::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !Editavel(index)) return false;
  db::TDataSet& dados = *DataSet();
  // FieldOfColumn gives a const field, so the writable one is fetched from the dataset by name.
  db::TField& campo = dados.FieldByName(FieldOfColumn(index.column())->FieldName());
  rtl::Variant valor;
  // Set on each attempt, so a corrected text clears the earlier refusal.
  recusado_ = !LerTexto(campo, value, valor);
  if (recusado_) return false;
  if (nova_ && index.row() == LinhaNova()) {
    const std::string nome = rtl::UpperCase(campo.FieldName());
    (*nova_)[nome] = valor;
    // Recorded even when the value is null: a default the user emptied must be saved as empty.
    digitados_.insert(nome);
    emit dataChanged(index, index);
    return true;
  }
  return GravarLinhaExistente(campo, valor, index.row());
}

bool TModeloEdicao::GravarLinhaExistente(db::TField& campo, const rtl::Variant& valor, int linha) {
  db::TDataSet& dados = *DataSet();
  // A row someone else started inserting takes the value and is posted with it.
  const bool inserindo = dados.State() == db::TDataSetState::Insert;
  try {
    // In the insert case the cursor must not move, and linha is not used: the value belongs to the
    // row being inserted.
    if (!inserindo) {
      MoveToRow(linha);
      dados.Edit();
    }
    if (valor.IsNull()) campo.Clear();
    else campo.SetValue(valor);
    dados.Post();
  } catch (const std::exception& e) {
    // Only the edit begun here is cancelled; an insert started elsewhere is left to whoever
    // started it.
    if (dados.State() == db::TDataSetState::Edit) dados.Cancel();
    Avisar(e.what());
    return false;
  }
  emit LinhaGravada();
  return true;
}

const db::TField* TModeloEdicao::PrimeiroObrigatorioVazio() const {
  if (!nova_) return nullptr;
  const db::TDataSet& dados = *DataSet();
  // Goes through the dataset's fields, not the grid's columns, so a required field without a
  // column also holds the row back. Defaults count as filled; null and blank text do not.
  for (int i = 0; i < dados.FieldCount(); ++i) {
    const db::TField& campo = dados.Fields(i);
    if (campo.Calculated() || !Obrigatorio(campo)) continue;
    const auto valor = nova_->find(rtl::UpperCase(campo.FieldName()));
    if (valor == nova_->end() || valor->second.IsNull() || rtl::Trim(valor->second.AsString()).empty()) return &campo;
  }
  return nullptr;
}

void TModeloEdicao::MostrarLinhaNova(std::map<std::string, rtl::Variant> valores) {
  const TMudanca mudanca(mudando_);
  // Taken before nova_ is set, and the change stands between begin and end, as Qt needs the
  // announced row to match rowCount before and after.
  const int linha = TDataSetModel::rowCount();
  beginInsertRows(QModelIndex(), linha, linha);
  nova_ = std::move(valores);
  digitados_.clear();
  endInsertRows();
}

void TModeloEdicao::EsconderLinhaNova() {
  if (!nova_) return;
  const TMudanca mudanca(mudando_);
  const int linha = LinhaNova();
  // LinhaNova would give -1 once nova_ is reset, so the row is read and announced first.
  beginRemoveRows(QModelIndex(), linha, linha);
  nova_.reset();
  digitados_.clear();
  endRemoveRows();
}

bool TModeloEdicao::IncluirLinha() {
  db::TDataSet* dados = DataSet();
  if (!opcoes_.Incluir || !dados || !dados->Active()) return false;
  // There is room for one waiting row; if the present one cannot be saved, no other is started.
  if (nova_ && !GravarLinhaNova()) return false;
  // The defaults the dataset gives a new row (its OnNewRecord and AfterInsert).
  std::map<std::string, rtl::Variant> valores;
  try {
    dados->Append();
    for (int i = 0; i < dados->FieldCount(); ++i)
      if (!dados->Fields(i).Calculated())
        valores[rtl::UpperCase(dados->Fields(i).FieldName())] = dados->Fields(i).Value();
    // The insert served only to collect the defaults; cancelling it leaves the dataset free while
    // the user types.
    dados->Cancel();
  } catch (const std::exception& e) {
    if (dados->State() == db::TDataSetState::Insert) dados->Cancel();
    Avisar(e.what());
    return false;
  }
  MostrarLinhaNova(std::move(valores));
  return true;
}

bool TModeloEdicao::GravarLinhaNova() {
  // While the new row is being shown, saved or dropped, the views' cursor
  // moves asking for it again: the change under way answers.
  if (!nova_ || mudando_) return true;
  // Checked before Append, so an incomplete row does not touch the dataset.
  if (const db::TField* vazio = PrimeiroObrigatorioVazio()) {
    Avisar("O campo \"" + vazio->Label() + "\" é obrigatório.");
    return false;
  }
  db::TDataSet& dados = *DataSet();
  const TMudanca mudanca(mudando_);
  // Posted while it is still shown: the stored row comes in before it, and a
  // refused row stays where it is, under the cursor.
  try {
    dados.Append();
    // Only touched fields are written. Append has just given the others their defaults afresh, and
    // the copies in nova_ serve for display and for the check of required fields.
    for (const std::string& nome : digitados_) {
      db::TField& campo = dados.FieldByName(nome);
      const rtl::Variant& valor = (*nova_)[nome];
      if (valor.IsNull()) campo.Clear();
      else campo.SetValue(valor);
    }
    dados.Post();
  } catch (const std::exception& e) {
    // Append itself may have failed, so there is not always an insert to cancel. nova_ is kept,
    // and the user can correct the row and save again.
    if (dados.State() == db::TDataSetState::Insert) dados.Cancel();
    Avisar(e.what());
    return false;
  }
  // With 5 stored rows, the post makes 6 and the waiting row stands at row 6 for a moment; hiding
  // it brings the count from 7 back to 6.
  EsconderLinhaNova();
  emit LinhaGravada();
  return true;
}

void TModeloEdicao::DescartarLinhaNova() { EsconderLinhaNova(); }

bool TModeloEdicao::ExcluirLinha(int linha) {
  // Dropping an unsaved row needs neither the Excluir option nor a confirmation.
  if (nova_ && linha == LinhaNova()) {
    DescartarLinhaNova();
    return true;
  }
  db::TDataSet* dados = DataSet();
  if (!opcoes_.Excluir || !dados || !dados->Active() || linha < 0 || linha >= TDataSetModel::rowCount()) return false;
  // The result is the position of the chosen button: 0 is "SIM", and anything else keeps the
  // record.
  if (opcoes_.ConfirmarExclusao &&
      core::TExec::ShowMess("Confirma a exclusão do registro?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return false;
  try {
    // Delete acts on the dataset's current record, so the cursor must be on the chosen row first.
    MoveToRow(linha);
    dados->Delete();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao excluir: ") + e.what(), "Erro", {"OK"}, core::MessError);
    return false;
  }
  // The same signal as for a save, so a listener hears of deletions too; dropping a new row does
  // not send it.
  emit LinhaGravada();
  return true;
}

}  // namespace cashier
