/*
 * Shows the CF_BANDEIRA table in a grid with boxes below it for editing one row. The boxes are not
 * bound to the table: Carregar copies the current row into them, and Escrever copies them back
 * only when OK is pressed. The flag novo_ decides what OK does, appending a row after Incluir and
 * otherwise changing the current one. Moving to another grid row clears the flag and reloads the
 * boxes. The table belongs to the data module, so its current row and open state are shared with
 * whatever else uses that module.
 */
#include "registrations/screens/FormCadBandeiras.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/screens/base/MolduraTela.h"
#include "platform/db/Table.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/FormCadRegistro.h"

namespace registrations {

TFormCadBandeiras::TFormCadBandeiras(core::Tdm& dm, TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent), cad_(cad) {
  setWindowTitle(QStringLiteral("Cadastro de Bandeiras"));
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormCadBandeiras", {640, 460}, [this] { reject(); });
  moldura.Titulo->setText(windowTitle());
  // The module may have the table open already, so it is opened only when closed; the screen does
  // not close it again.
  if (!cad_.CF_BANDEIRA.Active()) cad_.CF_BANDEIRA.Open();
  DBGrid1 = new core::TGridDados(new ui::TDataSetModel(&cad_.CF_BANDEIRA, this), "DBGrid1", this);
  DBGrid1->DefinirColunas({{"ID", "ID", 6}, {"DESCRICAO", "DESCRICAO", 30}, {"ID_CLIENTE", "ID. CLIENTE", 10},
                           {"PRAZO", "PRAZO", 8}, {"TAXA", "TAXA", 8}});
  moldura.Layout->addWidget(DBGrid1, 1);

  auto* campos = new QFormLayout();
  // Makes a plain text box with its object name and caption row; the boxes needing upper case or
  // decimals are built by hand below.
  auto linha = [&](const char* rotulo, const char* nome) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(nome);
    campos->addRow(QString::fromUtf8(rotulo), edit);
    return edit;
  };
  EditID = linha("ID", "EditID");
  EditDescricao = NovoTexto(this, true);
  EditDescricao->setObjectName("EditDescricao");
  campos->addRow(QString::fromUtf8("Descrição"), EditDescricao);
  EditCliente = linha("ID. Cliente", "EditCliente");
  EditPrazo = linha("Prazo", "EditPrazo");
  EditTaxa = NovoDecimal(this, 2);
  EditTaxa->setObjectName("EditTaxa");
  campos->addRow(QStringLiteral("Taxa %"), EditTaxa);
  moldura.Layout->addLayout(campos);

  auto* botoes = new QHBoxLayout();
  auto* incluir = new QPushButton(QStringLiteral("Incluir"), this);
  incluir->setObjectName("btnIncluir");
  auto* excluir = new QPushButton(QStringLiteral("Excluir"), this);
  excluir->setObjectName("btnExcluir");
  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName("BitBtn1");
  connect(incluir, &QPushButton::clicked, this, [this] { Incluir(); });
  connect(excluir, &QPushButton::clicked, this, [this] { Excluir(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  botoes->addWidget(incluir);
  botoes->addWidget(excluir);
  botoes->addStretch(1);
  botoes->addWidget(BitBtn1);
  moldura.Layout->addLayout(botoes);
  // Leaving the row abandons a new entry: novo_ goes back to false, so OK then changes the row
  // moved to instead of appending.
  connect(DBGrid1->Modelo(), &ui::TDataSetModel::CurrentRowMoved, this, [this] {
    novo_ = false;
    Carregar();
  });
  Carregar();
}

// With the table closed or empty no field is read and the boxes are emptied. A null TAXA also
// shows as empty rather than as 0.
void TFormCadBandeiras::Carregar() {
  db::TTable& t = cad_.CF_BANDEIRA;
  const bool linha = t.Active() && !t.IsEmpty();
  for (auto [edit, coluna] : {std::pair{EditID, "ID"}, {EditDescricao, "DESCRICAO"}, {EditCliente, "ID_CLIENTE"},
                              {EditPrazo, "PRAZO"}})
    edit->setText(linha ? QString::fromStdString(t.FieldByName(coluna).AsString()) : QString());
  PorDecimal(EditTaxa, linha ? t.FieldByName("TAXA").Value() : rtl::Variant(), 2);
}

// Needs the table already in Append or Edit, and the caller posts afterwards.
void TFormCadBandeiras::Escrever() {
  db::TTable& t = cad_.CF_BANDEIRA;
  // An empty or unreadable box is stored as null, not as 0, so a missing client does not become
  // client 0.
  auto inteiro = [](QLineEdit* e) { return InteiroDe(e, true); };
  t.FieldByName("ID").SetValue(inteiro(EditID));
  t.FieldByName("DESCRICAO").SetAsString(EditDescricao->text().toStdString());
  t.FieldByName("ID_CLIENTE").SetValue(inteiro(EditCliente));
  t.FieldByName("PRAZO").SetValue(inteiro(EditPrazo));
  t.FieldByName("TAXA").SetValue(DecimalDe(EditTaxa, true));
}

// Only the boxes and the flag change here. The table gets its new row in BitBtn1Click, so closing
// the screen before that leaves nothing to undo.
void TFormCadBandeiras::Incluir() {
  novo_ = true;
  for (QLineEdit* e : {EditID, EditDescricao, EditCliente, EditPrazo, EditTaxa}) e->clear();
  EditID->setFocus();
}

void TFormCadBandeiras::Excluir() {
  db::TTable& t = cad_.CF_BANDEIRA;
  if (!t.Active() || t.IsEmpty()) return;
  if (!Pergunta("Deseja Excluir este Registro", "Excluíndo...", {"Sim", "Não"})) return;
  try {
    t.Delete();
  } catch (const std::exception& e) {
    Erro(e.what());
  }
  // Runs after a refused deletion too, so the boxes again show whatever row is current.
  Carregar();
}

// Saves according to novo_ and closes the screen. With no row to change, or a new entry that is
// dropped, nothing is written but the screen still closes as accepted.
void TFormCadBandeiras::BitBtn1Click() {
  db::TTable& t = cad_.CF_BANDEIRA;
  try {
    // The ID is read with nuloSeVazio false, so an empty or unreadable box gives 0 and fails the
    // test below. ID 0 therefore cannot be registered here, nor can a description made only of
    // spaces.
    if (novo_) {
      // A new row without an ID or a description is dropped.
      if (InteiroDe(EditID, false).AsInteger() != 0 && !rtl::Trim(EditDescricao->text().toStdString()).empty()) {
        t.Append();
        Escrever();
        t.Post();
      }
    } else if (t.Active() && !t.IsEmpty()) {
      t.Edit();
      Escrever();
      t.Post();
    }
  } catch (const std::exception& e) {
    // A refusal (a repeated ID) keeps the screen open with what was typed.
    if (t.State() != db::TDataSetState::Browse) t.Cancel();
    // The table has left its insert or edit state by now, so the message does not wait over a
    // half-written row. The return keeps accept from closing the screen.
    Erro(e.what());
    return;
  }
  novo_ = false;
  accept();
}

}  // namespace registrations
