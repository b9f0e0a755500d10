/*
 * Adds two actions to the NF-e query screen: one opens a header dialog on a blank working note,
 * the other opens the item dialog on the note selected in the list. Each handler keeps its
 * TNotaManual on the stack, wraps it with the data modules in a TEditorNFe and runs one modal
 * dialog, so the working copy ends when that call returns. The dialogs reach the screen through
 * the editor's two callbacks, which bring its list onto a stored note. The action handlers hold
 * references, so the screen and both data modules must outlive them.
 */
#include "invoicing/manual/EditorNaTelaNFe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include "core/ActionManager.h"
#include "core/dm.h"
#include "invoicing/FormConsultaNFe.h"
#include "invoicing/dmNFE.h"
#include "invoicing/manual/FormItem.h"
#include "invoicing/manual/FormNewNfe.h"
#include "invoicing/manual/NotaManual.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Seams.h"

namespace invoicing::manual {

namespace {

TEditorNFe Editor(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, TNotaManual& nota, finance::TdmBoleto* boleto,
                  finance::Tdmdespesas* despesas) {
  TEditorNFe editor{dm, dmNFE, nota, boleto, despesas, {}, {}};
  editor.MostrarNota = [&tela, &dm, &dmNFE](long long handle) { MostrarNotaNaTela(tela, dm, dmNFE, handle); };
  // The list is placed on the note first because the screen's send handler takes no handle.
  editor.EnviarNota = [&tela, &dm, &dmNFE](long long handle) {
    MostrarNotaNaTela(tela, dm, dmNFE, handle);
    tela.btnNotaClick();
  };
  return editor;
}

void NovaNota(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, finance::TdmBoleto* boleto,
              finance::Tdmdespesas* despesas) {
  TNotaManual nota(dm.Conexao);
  TEditorNFe editor = Editor(tela, dm, dmNFE, nota, boleto, despesas);
  TFormNewNfe cabecalho(editor, &tela);
  // The screen's note type filter presets the header: Entrada gives combo index 1, and every other
  // filter gives 0.
  const bool entrada = tela.consultaTiponota->currentIndex() == static_cast<int>(TTipoNotaFiltro::Entrada);
  cabecalho.cbxTipoNota->setCurrentIndex(entrada ? 1 : 0);
  // Runs the date query before its field is read, so both dates come from the database and not
  // from the workstation clock.
  dm.LerDataHoje();
  const QString hoje = QString::fromStdString(rtl::FormatDateTime("dd/mm/yyyy", dm.sqlDataHojedata().AsDateTime()));
  cabecalho.dtEmissao->setText(hoje);
  cabecalho.DtNota->setText(hoje);
  ui::ShowModal(cabecalho);
}

void AlterarItens(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, finance::TdmBoleto* boleto,
                  finance::Tdmdespesas* despesas) {
  const db::TQuery& lista = dmNFE.sqlConsultaNota;
  if (!lista.Active() || lista.IsEmpty()) return;
  TNotaManual nota(dm.Conexao);
  if (!nota.CarregarNota(lista.FieldByName("HANDLE").AsInteger())) return;
  TEditorNFe editor = Editor(tela, dm, dmNFE, nota, boleto, despesas);
  TFormItem itens(editor, &tela);
  itens.FAlteracao = true;
  itens.btnconfirmar->setText(QStringLiteral("Alterar Nota (F3)"));
  // Trimming makes a protocol of blanks count as none. With a real protocol the dialog still
  // opens, but adding items and confirming are disabled.
  const bool protocolada = !rtl::Trim(nota.cdsNota.FieldByName("CPROTOCOLO").AsString()).empty();
  itens.btnItem->setEnabled(!protocolada);
  itens.btnconfirmar->setEnabled(!protocolada);
  ui::ShowModal(itens);
}

}  // namespace

void MostrarNotaNaTela(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, long long handle) {
  const rtl::Variant emissao = dm.Conexao.ExecScalar("SELECT DDATAEMIT FROM TNOTA WHERE HANDLE = :H", {{"H", handle}});
  if (!emissao.IsNull()) {
    const rtl::TDateTime d = emissao.AsDateTime();
    // Both ends of the period get the issue day, so a note of 5 March lists 5 March to 5 March. A
    // null date leaves the period as it was.
    tela.dt1->setDate(QDate(d.Year(), d.Month(), d.Day()));
    tela.dt2->setDate(QDate(d.Year(), d.Month(), d.Day()));
  }
  tela.PesquisarNFe();
  if (dmNFE.sqlConsultaNota.Locate("HANDLE", {handle})) tela.dsPesquisaDataChange();
}

void LigarEditorNFe(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, finance::TdmBoleto* boleto,
                    finance::Tdmdespesas* despesas) {
  core::TActionManager* acoes = tela.FActionmanagerPadrao;
  if (!acoes) return;
  core::TAction* nova = acoes->Add("actNovaNota", QStringLiteral("Nova Nota"), kTagNovaNota, 9,
                                   [&tela, &dm, &dmNFE, boleto, despesas](core::TAction&) {
                                     NovaNota(tela, dm, dmNFE, boleto, despesas);
                                   });
  core::TAction* alterar = acoes->Add("actAlterarItens", QStringLiteral("Alterar/Itens"), kTagAlterarItens, 9,
                                      [&tela, &dm, &dmNFE, boleto, despesas](core::TAction&) {
                                        AlterarItens(tela, dm, dmNFE, boleto, despesas);
                                      });
  tela.AdicionarBotao(alterar, "btnAlterarItens");
  tela.AdicionarBotao(nova, "btnNovaNota");
}

}  // namespace invoicing::manual
