#pragma once
// A grid model that edits a dataset in place: each typed value of a stored
// row is posted at once through the dataset's rules; a refused change is
// reported and dropped. With its options it also adds and deletes rows. A
// new row waits at the end of the grid, outside the dataset and tinted,
// while its columns are typed; it is posted when it is saved (the cursor
// leaving it), and a row whose required columns are empty or that the rules
// refuse keeps waiting with what was typed.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/rtl/Variant.h"
#include "platform/ui/DataSetModel.h"

namespace cashier {

struct TOpcoesEdicao {
  bool Incluir = false;            // rows may be added
  bool Excluir = false;            // rows may be deleted
  bool ConfirmarExclusao = true;   // ... after "Confirma a exclusão do registro?"
  std::set<std::string> Obrigatorios;  // fields a new row needs (besides the dataset's required ones)
};

class TModeloEdicao : public ui::TDataSetModel {
  Q_OBJECT
public:
  TModeloEdicao(db::TDataSet& dados, std::set<std::string> editaveis, TOpcoesEdicao opcoes = {},
                QObject* parent = nullptr);

  TOpcoesEdicao& Opcoes() { return opcoes_; }

  // The grid row of the new row waiting to be saved; -1 without one.
  int LinhaNova() const;
  // Starts a new row, showing the dataset's defaults; a row already waiting
  // is saved first. False when adding is off or the waiting row stays.
  bool IncluirLinha();
  // Saves the waiting row. False when it stays, after a message naming the
  // first empty required column or the dataset's refusal.
  bool GravarLinhaNova();
  void DescartarLinhaNova();
  // Deletes a grid row, after the confirmation when the options ask for it;
  // the waiting row is dropped at once.
  bool ExcluirLinha(int linha);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // The last text given to a cell was no value of its column (and was told).
  bool TextoRecusado() const { return recusado_; }
  // The refused text was dropped (its editor left with Esc).
  void EsquecerTextoRecusado() { recusado_ = false; }

signals:
  // A row was saved or deleted: figures that follow the rows may be redrawn.
  void LinhaGravada();

private:
  bool Editavel(const QModelIndex& index) const;
  bool Obrigatorio(const db::TField& campo) const;
  const db::TField* PrimeiroObrigatorioVazio() const;
  void MostrarLinhaNova(std::map<std::string, rtl::Variant> valores);
  void EsconderLinhaNova();
  bool GravarLinhaExistente(db::TField& campo, const rtl::Variant& valor, int linha);

  std::set<std::string> editaveis_;
  TOpcoesEdicao opcoes_;
  // The waiting row: every field's value by upper-case name, and the fields typed.
  std::optional<std::map<std::string, rtl::Variant>> nova_;
  std::set<std::string> digitados_;
  bool mudando_ = false;  // the new row is being shown, saved or dropped
  bool recusado_ = false;
  // Marks a change of the new row for its duration.
  struct TMudanca {
    explicit TMudanca(bool& marca) : marca_(marca), antes_(marca) { marca_ = true; }
    ~TMudanca() { marca_ = antes_; }
    TMudanca(const TMudanca&) = delete;
    TMudanca& operator=(const TMudanca&) = delete;
    bool& marca_;
    bool antes_;
  };
};

}  // namespace cashier
