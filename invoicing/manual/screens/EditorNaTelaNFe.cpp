/*
 * Connects the NF-e query screen to the manual editor through three entries: a blank note, a
 * change to the items of the selected note, and a redone note that the screen hands over through
 * its AbrirEditorNFe callback. Each entry builds a local TNotaManual, binds it in a TEditorNFe,
 * presets the dialog's fields and then runs it modally. After a save the dialogs can call back to
 * refresh the list or send the note. The presets must be in place before ShowModal, and the screen
 * and data modules must outlive the stored lambdas.
 */
#include "invoicing/manual/screens/EditorNaTelaNFe.h"

#include <algorithm>
#include <map>
#include <string>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include "core/screens/base/ActionManager.h"
#include "core/dm.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/NovaNFe.h"
#include "invoicing/dmNFE.h"
#include "invoicing/manual/screens/FormItem.h"
#include "invoicing/manual/screens/FormNewNfe.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Seams.h"

namespace invoicing::manual {

namespace {

TEditorNFe Editor(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, TNotaManual& nota, finance::TdmBoleto* boleto,
                  finance::Tdmdespesas* despesas) {
  TEditorNFe editor{dm, dmNFE, nota, boleto, despesas, {}, {}};
  // The lambdas capture the screen and modules but not the working note; they find the stored note
  // by the handle they are given.
  editor.MostrarNota = [&tela, &dm, &dmNFE](long long handle) { MostrarNotaNaTela(tela, dm, dmNFE, handle); };
  editor.EnviarNota = [&tela, &dm, &dmNFE](long long handle) {
    MostrarNotaNaTela(tela, dm, dmNFE, handle);
    tela.btnNotaClick();
  };
  return editor;
}

// Both dates of the header on the server's today.
void DatasDeHoje(TFormNewNfe& cabecalho, core::Tdm& dm) {
  // The query has to run before sqlDataHojedata is read. One formatted string feeds both fields,
  // so they can't differ.
  dm.LerDataHoje();
  const QString hoje = QString::fromStdString(rtl::FormatDateTime("dd/mm/yyyy", dm.sqlDataHojedata().AsDateTime()));
  cabecalho.dtEmissao->setText(hoje);
  cabecalho.DtNota->setText(hoje);
}

void NovaNota(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, finance::TdmBoleto* boleto,
              finance::Tdmdespesas* despesas) {
  TNotaManual nota(dm.Conexao);
  TEditorNFe editor = Editor(tela, dm, dmNFE, nota, boleto, despesas);
  TFormNewNfe cabecalho(editor, &tela);
  const bool entrada = tela.consultaTiponota->currentIndex() == static_cast<int>(TTipoNotaFiltro::Entrada);
  cabecalho.cbxTipoNota->setCurrentIndex(entrada ? 1 : 0);
  DatasDeHoje(cabecalho, dm);
  ui::ShowModal(cabecalho);
}

// Index of a combo from a head column holding its 1-based choice.
int Indice(const std::map<std::string, rtl::Variant>& nota, const char* coluna) {
  // A missing column and a null value both select the first entry.
  const auto v = nota.find(coluna);
  if (v == nota.end() || v->second.IsNull()) return 0;
  // Stored choices count from 1 and combo entries from 0: "3" gives index 2. Text that isn't a
  // number falls back to 1 and so to index 0, and "0" would give -1 but is raised to 0.
  return static_cast<int>(std::max(0LL, rtl::StrToIntDef(rtl::Trim(v->second.AsString()), 1) - 1));
}

// Reads a head column as trimmed text. A missing column and a null both give an empty string, so
// callers can put the result straight into a field.
std::string Texto(const std::map<std::string, rtl::Variant>& nota, const char* coluna) {
  const auto v = nota.find(coluna);
  return v == nota.end() || v->second.IsNull() ? std::string() : rtl::Trim(v->second.AsString());
}

// "Refazer NF-e": the header on the new note, its rows copied from the old one.
void RefazerNota(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, finance::TdmBoleto* boleto,
                 finance::Tdmdespesas* despesas, const TNovaNFe& nova) {
  TNotaManual nota(dm.Conexao);
  // Loads the working copy from the source note's handle and the new head values. If that fails,
  // no dialog opens.
  if (!nota.CarregarComoNova(nova.NotaOrigem, nova.Nota)) return;
  TEditorNFe editor = Editor(tela, dm, dmNFE, nota, boleto, despesas);
  TFormNewNfe cabecalho(editor, &tela);
  // CTIPONFE "2" selects index 1; any other value selects index 0. The screen's filter plays no
  // part here, unlike in NovaNota.
  cabecalho.cbxTipoNota->setCurrentIndex(nova.CTIPONFE == "2" ? 1 : 0);
  // A redone note takes today's dates, not those of the note it was made from.
  DatasDeHoje(cabecalho, dm);
  cabecalho.EditCliente->setText(QString::fromStdString(Texto(nova.Nota, "FK_CLIENTE")));
  cabecalho.editChaveReferenciada->setText(QString::fromStdString(Texto(nova.Nota, "REFNFE")));
  cabecalho.cbxFormaPag->setCurrentIndex(Indice(nova.Nota, "NINDFORMAPAGAMENTO"));
  cabecalho.cbxFinalidade->setCurrentIndex(Indice(nova.Nota, "CFINALIDADEEMISSAO"));
  // The header writes these back from its fields: they keep the old note's.
  cabecalho.cbxTipoImpressao->setCurrentIndex(Indice(nova.Nota, "CTIPOIMPRESSAO"));
  const auto tarifa = nova.Nota.find("TARIFA");
  // A missing, null or zero tariff leaves the field as the dialog created it. Other values are
  // shown with two decimals.
  if (tarifa != nova.Nota.end() && !tarifa->second.IsNull() && tarifa->second.AsFloat() != 0)
    cabecalho.EditTarifa->setText(QString::fromStdString(rtl::FormatFixed(tarifa->second.AsFloat(), 2)));
  ui::ShowModal(cabecalho);
}

void AlterarItens(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, finance::TdmBoleto* boleto,
                  finance::Tdmdespesas* despesas) {
  const db::TQuery& lista = dmNFE.sqlConsultaNota;
  // Without an open list that has a row there is no current note, and HANDLE could not be read.
  if (!lista.Active() || lista.IsEmpty()) return;
  TNotaManual nota(dm.Conexao);
  if (!nota.CarregarNota(lista.FieldByName("HANDLE").AsInteger())) return;
  TEditorNFe editor = Editor(tela, dm, dmNFE, nota, boleto, despesas);
  TFormItem itens(editor, &tela);
  itens.FAlteracao = true;
  itens.btnconfirmar->setText(QStringLiteral("Alterar Nota (F3)"));
  // A protocol makes the dialog view-only for these two buttons: items can be looked at, but
  // neither the item button nor the confirm button works.
  const bool protocolada = !rtl::Trim(nota.cdsNota.FieldByName("CPROTOCOLO").AsString()).empty();
  itens.btnItem->setEnabled(!protocolada);
  itens.btnconfirmar->setEnabled(!protocolada);
  ui::ShowModal(itens);
}

}  // namespace

void MostrarNotaNaTela(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, long long handle) {
  // The date is read from the table by handle because a note just stored may not be in the list
  // yet.
  const rtl::Variant emissao = dm.Conexao.ExecScalar("SELECT DDATAEMIT FROM TNOTA WHERE HANDLE = :H", {{"H", handle}});
  if (!emissao.IsNull()) {
    const rtl::TDateTime d = emissao.AsDateTime();
    tela.dt1->setDate(QDate(d.Year(), d.Month(), d.Day()));
    tela.dt2->setDate(QDate(d.Year(), d.Month(), d.Day()));
  }
  // The search runs after the dates are set, so that it uses the new period.
  tela.PesquisarNFe();
  // The detail refresh runs just when the note is found. Other filters of the screen may still
  // keep it out of the result.
  if (dmNFE.sqlConsultaNota.Locate("HANDLE", {handle})) tela.dsPesquisaDataChange();
}

void LigarEditorNFe(TFormConsultaNFe& tela, core::Tdm& dm, TdmNFE& dmNFE, finance::TdmBoleto* boleto,
                    finance::Tdmdespesas* despesas) {
  core::TActionManager* acoes = tela.FActionmanagerPadrao;
  // Without an action manager none of the three entries is connected, AbrirEditorNFe included.
  if (!acoes) return;
  core::TAction* nova = acoes->Add("actNovaNota", QStringLiteral("Nova Nota"), kTagNovaNota, 9,
                                   [&tela, &dm, &dmNFE, boleto, despesas](core::TAction&) {
                                     NovaNota(tela, dm, dmNFE, boleto, despesas);
                                   });
  core::TAction* alterar = acoes->Add("actAlterarItens", QStringLiteral("Alterar/Itens"), kTagAlterarItens, 9,
                                      [&tela, &dm, &dmNFE, boleto, despesas](core::TAction&) {
                                        AlterarItens(tela, dm, dmNFE, boleto, despesas);
                                      });
  tela.AdicionarBotao(alterar, "btnAlterarItens", TFormConsultaNFe::TPagina::Detalhe);
  tela.AdicionarBotao(nova, "btnNovaNota", TFormConsultaNFe::TPagina::Lista);
  // The screen calls this with the values of the note to redo. The widget argument is ignored,
  // since the dialog takes the screen itself as parent.
  tela.AbrirEditorNFe = [&tela, &dm, &dmNFE, boleto, despesas](QWidget*, const TNovaNFe& refeita) {
    RefazerNota(tela, dm, dmNFE, boleto, despesas, refeita);
  };
}

}  // namespace invoicing::manual
