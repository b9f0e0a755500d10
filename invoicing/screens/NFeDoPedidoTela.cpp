/*
 * Turns one order into a stored note and, if the user agrees, sends it. The steps run in a fixed
 * order: code picked, order checked, note generated, question asked. Until generation succeeds
 * each exit returns 0; after it the handle is returned, whatever the answer or the outcome of the
 * send.
 */
#include "invoicing/screens/NFeDoPedidoTela.h"

#include "core/Exec.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/dm.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/NFeDoPedido.h"
#include "invoicing/dmNFE.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"

namespace invoicing {

namespace {

// The operation code chosen in "Pesquisa de CFOPs"; 0 when none.
int EscolherCFOP(QWidget* pai, core::Tdm& dm) {
  // Declared before the search window and so destroyed after it: the window's data source and
  // field list point into this query.
  db::TQuery cfops(dm.Conexao, "sqlCFOP");
  cfops.SetSQL("SELECT HANDLE, CFOP, TIPO, CDESCRICAO FROM TCFOP ORDER BY CFOP");
  cfops.Open();
  core::TFormPesquisaPadrao pesquisa(dm, pai);
  pesquisa.dsPesquisa->SetDataSet(&cfops);
  db::TField& descricao = cfops.FieldByName("CDESCRICAO");
  descricao.DisplayLabel = "Descrição";
  descricao.DisplayWidth = 50;
  for (const char* campo : {"CFOP", "CDESCRICAO"}) pesquisa.ListaField().Add(&cfops.FieldByName(campo));
  pesquisa.setWindowTitle(QStringLiteral("Pesquisa de CFOPs"));
  if (ui::ShowModal(pesquisa) != QDialog::Accepted || cfops.IsEmpty()) return 0;
  const db::TField& cfop = cfops.FieldByName("CFOP");
  // The code is read as text, so " 5102 " gives 5102; null or non-numeric text gives 0, which the
  // caller takes as no choice.
  return cfop.IsNull() ? 0 : static_cast<int>(rtl::StrToIntDef(rtl::Trim(cfop.AsString()), 0));
}

}  // namespace

int GerarNFeDoPedido(QWidget* pai, core::Tdm& dm, TdmNFE& dmNFE, long long idPedido, const std::string& tipoPedido) {
  const int cfop = EscolherCFOP(pai, dm);
  if (cfop == 0) return 0;
  TNFeDoPedido nfe(dmNFE);
  const TPedidoNFe pedido{idPedido, tipoPedido};
  if (const std::string recusa = nfe.Recusa(pedido); !recusa.empty()) {
    core::TExec::ShowMess(recusa, "Aviso", {"OK"}, core::MessAviso);
    return 0;
  }
  int handle = 0;
  try {
    handle = nfe.Gerar(pedido, cfop);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Aviso", {"OK"}, core::MessAviso);
    return 0;
  }
  // The answer is the button's index: 0 is "Sim", and anything else leaves the note stored and
  // unsent.
  if (core::TExec::ShowMess("Deseja Enviar Nota?", "Pergunta", {"Sim", "Não"}, core::MessPergunta) != 0) return handle;
  // The screen's send, under its function, on this note alone.
  TFormConsultaNFe tela(dm, dmNFE, pai);
  tela.DefinirTipoNota(TTipoNotaFiltro::Saida);
  // The send handler takes no handle, so the screen must stand on the new note first.
  tela.ReabrirNaNota(handle);
  tela.btnNotaClick();
  return handle;
}

}  // namespace invoicing
