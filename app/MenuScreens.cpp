/*
 * Builds the table that maps each main-menu action name to a factory for its dialog. MenuServices
 * runs one registrar per area over a shared TMenuServices; a factory runs only when its screen is
 * asked for, gets the menu as parent and hands back an owned dialog. The factories hold the main
 * data module by reference, so it must outlive the table, and most read the other modules' global
 * pointers at opening time, some returning null when theirs is not set. Registration also has
 * effects outside the returned table: it fills static hooks on several screen classes, through
 * which one area opens another's screens.
 */
#include "app/MenuScreens.h"

#include <QDialog>
#include <QLabel>
#include <memory>

#include "cashier/screens/FormCheque.h"
#include "cashier/screens/FormConsultaRecebimento.h"
#include "cashier/screens/FormFechamentoCaixa.h"
#include "cashier/screens/FormHistoricoProduto.h"
#include "cashier/screens/FormRecebimento.h"
#include "cashier/screens/FormRelCaixaPedidos.h"
#include "cashier/screens/FormSangria.h"
#include "core/screens/base/FormParametros.h"
#include "core/dm.h"
#include "core/screens/FormCadEmpresa.h"
#include "core/screens/FormCadLoja.h"
#include "core/screens/FormCadPerfil.h"
#include "core/screens/FormCadUsuario.h"
#include "core/screens/FormLog.h"
#include "core/screens/FormSeguranca.h"
#include "core/screens/FormTeclaAtalho.h"
#include "finance/expenses/screens/FormLancamentoDespesaNew.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/ledger/screens/FormLancamentoFinanceiro.h"
#include "finance/ledger/screens/FormLivroCaixa.h"
#include "finance/provider/dmBoleto.h"
#include "finance/sms/screens/FormEnviarSMS.h"
#include "finance/receivables/screens/FormContaRec.h"
#include "finance/receivables/screens/FormDuplicatas.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Format.h"
#include "fuel/DMLMC.h"
#include "fuel/screens/FormCadAutomacao.h"
#include "fuel/screens/FormLMCNew.h"
#include "fuel/screens/FormMapaGas.h"
#include "fuel/screens/FormPlanilha.h"
#include "fuel/screens/FrmRelFrentistaProdutosNew.h"
#include "fuel/screens/FormRelListaAbast.h"
#include "fuel/screens/FrmRelVendasCombDia.h"
#include "fuel/screens/frmRelAfericao.h"
#include "fuel/screens/frmRelGalonagem.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/screens/FormInutilizar.h"
#include "invoicing/screens/NFeDoPedidoTela.h"
#include "invoicing/NFeStatusMenu.h"
#include "invoicing/dmNFE.h"
#include "invoicing/manual/screens/EditorNaTelaNFe.h"
#include "invoicing/nfce/screens/FormConsultaNFCE.h"
#include "platform/ui/Seams.h"
#include "purchasing/history/screens/FormConsultaCompras.h"
#include "purchasing/inbound/screens/FormTelaManifesto.h"
#include "purchasing/labels/screens/FormGeracaoETQ.h"
#include "purchasing/orders/screens/FormCompras.h"
#include "purchasing/portal/screens/FrmImportaXML.h"
#include "purchasing/stock/screens/FormDigitaRapida.h"
#include "purchasing/stock/screens/TelasInventario.h"
#include "purchasing/transfers/screens/FormOpTransf.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadClassFiscalNew.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/screens/FormCadRegistros.h"
#include "registrations/screens/FormCadVendedorNew.h"
#include "reports/screens/FormRelVendasPorFPG.h"
#include "reports/screens/FrmRelCartoesSimples.h"
#include "reports/screens/FrmRelClientesDetalhado.h"
#include "reports/screens/FrmRelSobraFalta.h"
#include "reports/screens/FrmRelComissaoOS.h"
#include "reports/screens/FrmRelComprasDetalhadas.h"
#include "reports/screens/FrmRelComprasSimples.h"
#include "reports/screens/FrmRelDespesas.h"
#include "reports/screens/FrmRelEstoqueContabil.h"
#include "reports/screens/FrmRelEstoqueDia.h"
#include "reports/screens/FrmRelMapaResumo.h"
#include "reports/screens/FrmRelNfce.h"
#include "reports/screens/FrmRelProdutos.h"
#include "reports/screens/FrmRelProdutosTransf.h"
#include "reports/screens/FrmRelVendasGeral.h"
#include "reports/screens/FrmRelVendasOS.h"
#include "reports/screens/FrmRelVendasCliente.h"
#include "reports/screens/FrmRelVendasGrupoProd.h"
#include "reports/screens/FormRelVendasPorFPGSimples.h"
#include "reports/screens/frmRelVendasPorOP.h"
#include "platform/report/ReportOutput.h"
#include "sales/DocumentosPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/FormConsultaPedido.h"
#include "taxfiles/screens/FormArqFiscais.h"
#include "taxfiles/screens/FormGeracaoSEF.h"
#include "taxfiles/screens/contribuicoes/FormGeracao.h"

namespace {

// A screen that works on the master-data module.
template <class TTela>
core::TCriarTela Cadastro(core::Tdm& dm) {
  // Only the reference to dm is kept, so the stored factory stays valid after this function
  // returns for as long as the caller's module lives.
  return [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    // The global dmCadastros is read here, at opening time, and not when the table is filled. It
    // has to be set by the moment the screen is opened.
    return std::make_unique<TTela>(dm, *registrations::dmCadastros, menu);
  };
}

// A report screen on the main data module.
template <class TTela>
core::TCriarTela Relatorio(core::Tdm& dm) {
  // Fits any dialog whose constructor takes just the main data module and a parent; some
  // registrars below use it for screens that are not reports.
  return [&dm](QWidget* menu) -> std::unique_ptr<QDialog> { return std::make_unique<TTela>(dm, menu); };
}

// The credit sale's instalments from finance's instalment dialog.
std::optional<std::vector<sales::TParcela>> ParcelasDoDialogo(core::Tdm& dm, QWidget* pai, rtl::Currency valor,
                                                              std::int64_t cliente) {
  // The rows live in this local dataset, which the dialog fills by reference. It is declared
  // before the dialog so that it is destroyed after it.
  db::TClientDataSet lista("cdsDuplicatas");
  finance::CriarDuplicatas(lista);
  finance::TNotaDuplicatas nota;
  // The dialog's note holds the client as an int, so the 64-bit id is narrowed here and has to fit
  // in 32 bits.
  nota.FK_CLIENTE = static_cast<int>(cliente);
  finance::TFormDuplicatas dialogo(dm, lista, nota, pai);
  // The total goes in twice, as the number the dialog holds and as the caption the user reads.
  // Both must come from the same value.
  dialogo.FTotalNota = valor;
  // The mask has a fixed digit before the decimals and two after, so a zero total still shows a
  // figure and a whole amount still shows its cents.
  dialogo.Panel1->setText(QString::fromStdString("TOTAL " + rtl::FormatFloat("###,###,##0.00", valor.ToDouble())));
  // No value means the user gave up. An accepted dialog with no rows gives an empty vector
  // instead, so callers can tell the two apart.
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return std::nullopt;
  std::vector<sales::TParcela> parcelas;
  // Starts again from the first row, because the dialog may have left the cursor anywhere; the
  // instalments come out in the dataset's own order.
  for (lista.First(); !lista.Eof(); lista.Next())
    parcelas.push_back({lista.FieldByName("DVENCIMENTO").AsDateTime(), lista.FieldByName("NVALOR").AsCurrency()});
  return parcelas;
}

// The screens of core: the parameters, the log, the shortcut keys and the administration screens.
void RegistrarCore(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  telas["actParametros"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<core::TFormParametros>(dm, menu);
  };
  telas["actLog"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<core::TFormLog>(dm, menu);
  };
  telas["actTeclasAtalho"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<core::TFormTeclaAtalho>(dm, menu);
  };
  // These administration screens belong to core but their constructors also take the master-data
  // module, which is why they go through Cadastro and the three above do not.
  telas["actEmpresa"] = Cadastro<core::TFormCadEmpresa>(dm);
  telas["actCadastroLojas"] = Cadastro<core::TFormCadLoja>(dm);
  telas["actUsuarios"] = Cadastro<core::TFormCadUsuario>(dm);
  telas["actPerfilUsuario"] = Cadastro<core::TFormCadPerfil>(dm);
  telas["actFuncoesUsuario"] = Cadastro<core::TFormSeguranca>(dm);
}

// The screens of registrations: the registries, products and people.
void RegistrarRegistrations(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  using namespace registrations;
  telas["actClassificacaoFiscal"] = Cadastro<TFormCadClassFiscalNew>(dm);
  telas["actProdutos"] = Cadastro<TFormCadProdutoNew>(dm);
  // A static hook: one assignment serves every product screen, whichever menu entry opened it. It
  // keeps dm by reference after registration ends.
  TFormCadProdutoNew::ImprimirTransferencia = [&dm](QWidget*, std::int64_t transferencia) {
    sales::TOpcoesDocumento opcoes;
    // With no order module the left side is already false, so the flag stays off and the module is
    // never touched.
    opcoes.OcultarRegistro = sales::dmpedido && sales::dmpedido->FOcultaCampos;
    opcoes.Impressao = rtl::TDateTime::Now();
    // The company and the transfer are read again at each printing, so the document shows the data
    // as stored at that moment.
    report::TPreparedReport nota =
        sales::PrepararRelTransf(sales::LerEmpresaDocumento(dm), sales::LerTransferencia(dm, transferencia), opcoes);
    report::SendPrepared(nota, {});
  };
  // The product's history.
  TFormCadProdutoNew::AbrirCompras = [&dm](QWidget* tela, std::int64_t produto, const std::string& descricao) {
    // The product screen calls this through its hook, so registrations needs no knowledge of
    // purchasing; the link between the two is made only here.
    purchasing::AbrirConsultaCompras(dm, tela, produto, descricao);
  };
  // Each pair joins the address of a static hook with the kind of history it opens, so the body
  // assigns through the pointer. The kind is copied into the lambda because the loop's variables
  // are gone by the time the hook is called.
  for (auto [abrir, tipo] : {std::pair{&TFormCadProdutoNew::AbrirVendas, cashier::THistoricoProduto::Vendas},
                             {&TFormCadProdutoNew::AbrirDevolucoes, cashier::THistoricoProduto::Devolucoes}})
    *abrir = [&dm, tipo = tipo](QWidget* tela, std::int64_t produto, const std::string& descricao) {
      // The history screen takes an int, so the 64-bit product id is narrowed and has to fit in 32
      // bits.
      cashier::AbrirHistoricoProduto(dm, tela, tipo, static_cast<int>(produto), descricao);
    };
  // The same class as actProdutos under a second key, with another title and VTipo set before the
  // dialog is handed over, so the screen is already in picker mode when it is first shown.
  telas["btnConsultas"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    auto tela = std::make_unique<TFormCadProdutoNew>(dm, *dmCadastros, menu);
    tela->setWindowTitle(QStringLiteral("Consulta de Produtos"));
    tela->VTipo = std::string(1, 'P');  // picker mode
    return tela;
  };
  telas["actTabelaPrecos"] = Cadastro<TFormCadTabelaNew>(dm);
  telas["actGrupos"] = Cadastro<TFormCadGruposGeralNew>(dm);
  telas["actVendedores"] = Cadastro<TFormCadVendedorNew>(dm);
  telas["actFicha"] = Cadastro<TFormCadFichaNew>(dm);
  telas["actCentroCusto"] = Cadastro<TFormCadCentroCustoNew>(dm);
  telas["actGrupoDespesas"] = Cadastro<TFormCadDespesasNew>(dm);
  telas["actUnidades"] = Cadastro<TFormCadUnidadesNew>(dm);
  telas["actFatorConversao"] = Cadastro<TFormCadFatorNew>(dm);
  telas["actContas"] = Cadastro<TFormCadContasNew>(dm);
  telas["actTiposPagamento"] = Cadastro<TFormCadTipos_pagNew>(dm);
  telas["actTiposClientes"] = Cadastro<TFormCadTiposClienteNew>(dm);
  telas["actCFOP"] = Cadastro<TFormCadCFOPNew>(dm);
  telas["actCombustiveisMonofasicos"] = Cadastro<TFormCadAnpMonoNew>(dm);
  telas["actPlanoContas"] = Cadastro<TFormCadPlanos_ContaNew>(dm);
  // One form serves three registries, told apart by FTipo_cad: 1 for customers, 2 for suppliers, 3
  // for carriers. The first element is spelled as std::pair to fix the list's type; the other two
  // are plain braces converted to it.
  for (auto [acao, tipo] : {std::pair{"actClientes", 1}, {"actFornecedor", 2}, {"actTransportadora", 3}})
    telas[acao] = [&dm, tipo = tipo](QWidget* menu) -> std::unique_ptr<QDialog> {
      auto tela = std::make_unique<TFormCadClienteNew>(dm, *dmCadastros, menu);
      // Set on the finished object but before it is returned, so the form knows its registry
      // before anyone shows it.
      tela->FTipo_cad = tipo;
      return tela;
    };
}

// What the order desk opens of the other folders.
void LigarBalcao(core::Tdm& dm, sales::TFormConsultaPedido& tela) {
  // Flag and reason are stored together on each call, so a later success also replaces the reason
  // left by an earlier failure. Without the invoice module the result is dropped.
  tela.MarcarServidorNfe = [](bool ok, const std::string& falha) {
    if (!invoicing::dmNFE) return;
    invoicing::dmNFE->ServidorNfe = ok;
    invoicing::dmNFE->MotivoSemServico = falha;
  };
  // The dialog lives on the stack for the length of the modal call, and the desk learns only
  // whether it was accepted. The operation letter has to be set before showing it.
  tela.AbrirSangria = [&dm](QWidget* desk) {
    cashier::TFormSangria sangria(dm, desk);
    sangria.pOperacao = "P";
    return ui::ShowModal(sangria) == QDialog::Accepted;
  };
  // The invoice module is looked up when the user asks for the invoice, so a desk can be open
  // without one; the request then does nothing.
  tela.GerarNFe = [&dm](QWidget* desk, long long id, const std::string& tipoPedido) {
    if (!invoicing::dmNFE) return;
    invoicing::GerarNFeDoPedido(desk, dm, *invoicing::dmNFE, id, tipoPedido);
  };
  // Gives the amount of the expense recorded from the desk. No value comes back in three cases: a
  // needed module is not there, the dialog was cancelled, or it was accepted without a recorded
  // amount.
  tela.AbrirDespesa = [&dm](QWidget* desk, std::int64_t caixa) -> std::optional<rtl::Currency> {
    if (!finance::dmdespesas || !registrations::dmCadastros) return std::nullopt;
    finance::TFormLancamentoDespesaNew despesa(dm, *finance::dmdespesas, *registrations::dmCadastros, desk);
    // These fields mark the expense as coming from the desk and tie it to the given till. The
    // payables entry of the menu opens the same form without them.
    despesa.Flag_pedido = "S";
    despesa.FID_CAIXA = static_cast<int>(caixa);
    despesa.FUsaECF = sales::dmpedido->FUsaECF;
    // Order matters: ValorGravado is looked at only after an accepted dialog, and the dereference
    // below relies on this test having found a value.
    if (ui::ShowModal(despesa) != QDialog::Accepted || !despesa.ValorGravado) return std::nullopt;
    return rtl::Currency::FromDouble(*despesa.ValorGravado);
  };
  // The order type is passed on so that the report opened from a desk is given that desk's own
  // type, for example D from the desk opened by actDAV.
  tela.AbrirRelCaixa = [&dm](QWidget* desk, const std::string& tipoPedido) {
    cashier::TFormRelCaixaPedidos relatorio(dm, desk);
    relatorio.pTipoPedido = tipoPedido;
    ui::ShowModal(relatorio);
  };
  tela.AbrirRelVendas = [&dm](QWidget* desk) {
    reports::TFrmRelVendasOS relatorio(dm, desk);
    ui::ShowModal(relatorio);
  };
  tela.AbrirRelComissao = [&dm](QWidget* desk) {
    reports::TFrmRelComissaoOS relatorio(dm, desk);
    ui::ShowModal(relatorio);
  };
  tela.AbrirRecebimento = [&dm](QWidget* desk, std::int64_t cliente) {
    cashier::TFormRecebimento recebimento(dm, desk);
    // The receipt form keeps the client as text, so client 57 is handed over as the string 57.
    recebimento.IDCliente = std::to_string(cliente);
    ui::ShowModal(recebimento);
  };
  // The parent is the window that is closing the sale, not the desk, so the instalment dialog is
  // modal over the right window. A cancelled dialog passes through as no value.
  tela.EscolherParcelas = [&dm](QWidget* closing, rtl::Currency valor, std::int64_t cliente) {
    return ParcelasDoDialogo(dm, closing, valor, cliente);
  };
}

// The screens of sales: the order desk, one per order type.
void RegistrarSales(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  // Four actions share one desk class and differ only in the order-type letter. The captured
  // letter is a pointer to a string literal, which lives for the whole program, so copying the
  // pointer is enough.
  for (auto [acao, tipo] : {std::pair{"actOrdemServico", "O"}, {"actDAV", "D"}, {"actPreVenda", "P"}, {"actMesa", "R"}})
    telas[acao] = [&dm, tipo = tipo](QWidget* menu) -> std::unique_ptr<QDialog> {
      // A null result tells the caller that there is no screen to show, as the desk cannot be
      // built without the order module.
      if (!sales::dmpedido) return nullptr;
      auto tela = std::make_unique<sales::TFormConsultaPedido>(dm, *sales::dmpedido, menu);
      tela->pTipoPedido = tipo;
      // The hooks are wired before the desk is handed over, so they are in place when it is first
      // shown. They capture only dm, not the desk, so moving its ownership to the caller does not
      // disturb them.
      LigarBalcao(dm, *tela);
      return tela;
    };
}

// The screens of cashier: the conference and the cheques.
void RegistrarCashier(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  telas["actCaixas"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<cashier::TFormFechamentoCaixa>(dm, menu);
  };
  telas["actCheques"] = Cadastro<cashier::TFormCheque>(dm);
  // Another static hook, which lets the till conference open a report without depending on the
  // reports folder. The data module arrives as an argument here, so nothing is captured.
  cashier::TFormFechamentoCaixa::RelatorioFaltas = [](core::Tdm& dados, QWidget* pai) -> std::unique_ptr<QDialog> {
    return std::make_unique<reports::TFrmRelSobraFalta>(dados, pai);
  };
}

// The screens of fuel: the fuel book, the worksheet, the LPG map, the station tree and their reports.
void RegistrarFuel(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  telas["actLMC"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    // The module is tested at opening time, so the entry exists in the table even in a run where
    // the fuel book's module was not made.
    if (!fuel::DMLMC) return nullptr;
    return std::make_unique<fuel::TFormLMCNew>(dm, *fuel::DMLMC, menu);
  };
  telas["actPlanilha"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    if (!fuel::dmplanilha) return nullptr;
    auto tela = std::make_unique<fuel::TFormPlanilha>(dm, *fuel::dmplanilha, menu);
    // The worksheet opens screens of reports and finance through these three hooks. Each builds
    // its dialog on the stack over the worksheet and lets it go when it closes.
    tela->AbrirRelTransferencias = [&dm](QWidget* pai) {
      reports::TFrmRelProdutosTransf relatorio(dm, pai);
      ui::ShowModal(relatorio);
    };
    tela->AbrirRelMovimentoEstoque = [&dm](QWidget* pai) {
      reports::TFrmRelEstoqueContabil relatorio(dm, pai);
      // Preselects the second entry, as the index counts from zero, before the report is shown.
      relatorio.opRef->setCurrentIndex(1);  // the worksheet's sales
      ui::ShowModal(relatorio);
    };
    tela->AbrirMovimentoFinanceiro = [&dm](QWidget* pai) {
      // The ledger dialog works on the same worksheet module as the screen that opens it, so both
      // share that module's state.
      finance::TFormLancamentoFinanceiro lancamento(dm, *fuel::dmplanilha, pai);
      ui::ShowModal(lancamento);
    };
    return tela;
  };
  telas["actRelVendasFrentistas"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<fuel::TFrmRelFrentistaProdutosNew>(dm, menu);
  };
  telas["actMapaGas"] = Cadastro<fuel::TFormMapaGas>(dm);
  telas["actArvorePosto"] = Cadastro<fuel::TFormCadAutomacao>(dm);
  telas["actRelGalonagem"] = Relatorio<fuel::TfrmRelGalonagem>(dm);
  telas["actRelAfericoes"] = Relatorio<fuel::TfrmRelAfericao>(dm);
  telas["actRelVendasCombustiveisDia"] = Relatorio<fuel::TFrmRelVendasCombDia>(dm);
  telas["actRelListaAbastecimentos"] = Relatorio<fuel::TFormRelListaAbast>(dm);
}

// The screens of finance: receivables, payables, the cash book, SMS and the payment provider.
void RegistrarFinance(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  telas["actContasReceber"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    if (!finance::dmBoleto) return nullptr;
    auto tela = std::make_unique<finance::TFormContaRec>(dm, *finance::dmBoleto, menu);
    // Receivables gets its two till screens from outside: the first argument makes a receipt, the
    // second only looks receipts up. The client comes as text and goes on unchanged.
    tela->SetTelasRecebimento(finance::TFormContaRec::RecebimentoDoCaixa(dm),
                              [&dm](QWidget* pai, const std::string& cliente) {
                                cashier::TFormConsultaRecebimento consulta(dm, pai);
                                consulta.IDCliente = cliente;
                                ui::ShowModal(consulta);
                              });
    return tela;
  };
  telas["actContasPagar"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    // The payables form holds references to both modules, so both must exist before it is built.
    if (!finance::dmdespesas || !registrations::dmCadastros) return nullptr;
    return std::make_unique<finance::TFormLancamentoDespesaNew>(dm, *finance::dmdespesas,
                                                                *registrations::dmCadastros, menu);
  };
  telas["actLivroCaixa"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<finance::TFormLivroCaixa>(dm, menu);
  };
  telas["actInfFinanceira"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<finance::TFormInfFinanceira>(dm, menu);
  };
  telas["actEnvioSMS"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    if (!finance::dmSMS) return nullptr;
    return std::make_unique<finance::TFormEnviarSMS>(dm, *finance::dmSMS, menu);
  };
  // Only the call is stored; the connection is attempted when the menu invokes it, and the main
  // module's result is passed back.
  servicos.ConectaGerencianet = [&dm] { return dm.ConectaGerencianet(); };
}

// The screens of invoicing: the NF-e lists, the number voiding and the status check.
void RegistrarInvoicing(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  // Unlike the screen factories, this tests the module during registration. The invoice module
  // must therefore exist before MenuServices is called; one made later would leave NFe empty for
  // this table.
  if (invoicing::dmNFE) servicos.NFe = std::make_shared<invoicing::TNFeStatusMenu>(*invoicing::dmNFE);
  // Outgoing and incoming invoices are one list class, separated by the filter that is set before
  // the dialog is returned.
  for (auto [acao, tipo] : {std::pair{"actNFeSaida", invoicing::TTipoNotaFiltro::Saida},
                            std::pair{"actNFeEntrada", invoicing::TTipoNotaFiltro::Entrada}})
    telas[acao] = [&dm, tipo = tipo](QWidget* menu) -> std::unique_ptr<QDialog> {
      if (!invoicing::dmNFE) return nullptr;
      auto tela = std::make_unique<invoicing::TFormConsultaNFe>(dm, *invoicing::dmNFE, menu);
      tela->DefinirTipoNota(tipo);
      // The manifest opens over the invoice list and works on the same invoice module as the list
      // does.
      tela->ImportarManifesto = [&dm](QWidget* pai) {
        purchasing::TFormTelaManifesto manifesto(dm, *invoicing::dmNFE, pai);
        ui::ShowModal(manifesto);
      };
      // The invoice module goes by reference and must exist, which the test above ensures. The
      // payment and expense modules go as the globals stand at this moment.
      invoicing::manual::LigarEditorNFe(*tela, dm, *invoicing::dmNFE, finance::dmBoleto, finance::dmdespesas);
      return tela;
    };
  telas["actNFeInutilizacao"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    if (!invoicing::dmNFE) return nullptr;
    return std::make_unique<invoicing::TFormInutilizar>(dm, *invoicing::dmNFE, menu);
  };
}

// The screens of reports: the management reports and the inventory list.
void RegistrarReports(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  telas["actRelVendasFPG"] = Relatorio<reports::TFormRelVendasPorFPG>(dm);
  telas["actRelVendasFPGSimples"] = Relatorio<reports::TFormRelVendasPorFPGSimples>(dm);
  telas["actRelVendasOperador"] = Relatorio<reports::TfrmRelVendasPorOP>(dm);
  telas["actRelCartoesDetalhados"] = Relatorio<reports::TFrmRelCartoes>(dm);
  telas["actRelCartoesSimples"] = Relatorio<reports::TFrmRelCartoesSimples>(dm);
  telas["actRelVendasClienteSimples"] = Relatorio<reports::TFrmRelClientesSimples>(dm);
  telas["actRelVendasClienteDetalhado"] = Relatorio<reports::TFrmRelClientesDetalhado>(dm);
  telas["actRelVendasGeral"] = Relatorio<reports::TFrmRelVendasGeral>(dm);
  telas["actRelEstoque"] = Relatorio<reports::TFrmRelProdutos>(dm);
  telas["actRelEstoqueContabil"] = Relatorio<reports::TFrmRelEstoqueContabil>(dm);
  telas["actRelComissaoVendedor"] = Relatorio<reports::TFrmRelComissaoOS>(dm);
  telas["actRelRankingGrupo"] = Relatorio<reports::TFrmRelVendasGrupoProd>(dm);
  telas["actRelVendasProdutosClientes"] = Relatorio<reports::TFrmRelVendasCliente>(dm);
  telas["actRelEstoqueDia"] = Relatorio<reports::TfrmRelEstoqueDia>(dm);
  telas["actRelMapaResumo"] = Relatorio<reports::TFrmRelMapaResumo>(dm);
  telas["actRelNFCeEmitidas"] = Relatorio<reports::TFrmRelNfce>(dm);
  telas["actRelComprasSimples"] = Relatorio<reports::TFrmRelComprasSimples>(dm);
  telas["actRelComprasDetalhadas"] = Relatorio<reports::TFrmRelComprasDetalhadas>(dm);
  telas["actRelDespesas"] = Relatorio<reports::TFrmRelDespesas>(dm);
  telas["actRelTransferencias"] = Relatorio<reports::TFrmRelProdutosTransf>(dm);
  // The same class as actRelEstoque, switched to inventory mode before it is handed over. Each
  // opening builds a new dialog, so the switch does not carry over to the plain stock report.
  telas["actInventario"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    auto tela = std::make_unique<reports::TFrmRelProdutos>(dm, menu);
    tela->ModoInventario();
    return tela;
  };
}

// The screens of purchasing: the manifest, purchase orders, transfers, stock typing, XML recovery and labels.
void RegistrarPurchasing(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  telas["actNFeManifesto"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    if (!invoicing::dmNFE) return nullptr;
    return std::make_unique<purchasing::TFormTelaManifesto>(dm, *invoicing::dmNFE, menu);
  };
  telas["actListaCompras"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    if (!sales::dmpedido) return nullptr;
    return std::make_unique<purchasing::TFormCompras>(dm, *sales::dmpedido, menu);
  };
  telas["actTransferirMercadoria"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    // Testing the order module covers the master-data one used below as well: TModulosDoPrograma
    // publishes dmCadastros before dmpedido and clears it after.
    if (!sales::dmpedido) return nullptr;
    return std::make_unique<purchasing::TFormOpTransf>(dm, *registrations::dmCadastros, *sales::dmpedido, menu);
  };
  telas["actDigitacaoEstoque"] = Cadastro<purchasing::TFormDigitaRapida>(dm);
  // These two are not reports; they use Relatorio because their constructors have the same shape,
  // the main data module and a parent.
  telas["actRecuperarXML"] = Relatorio<purchasing::TFrmImportaXML>(dm);
  telas["actEtiquetas"] = Relatorio<purchasing::TFormGeracaoETQ>(dm);
  // The inventory actions of the stock report are plain functions of purchasing, set once on the
  // class. Both its plain and its inventory openings see them.
  reports::TFrmRelProdutos::DigitarInventario = purchasing::DigitarInventario;
  reports::TFrmRelProdutos::EscolherInventario = purchasing::EscolherInventario;
}

// The screens of taxfiles: the tax files.
void RegistrarTaxfiles(core::Tdm& dm, core::TMenuServices& servicos) {
  auto& telas = servicos.Telas;
  telas["actSpedPisCofis"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<taxfiles::contribuicoes_dados::TFormGeracao>(dm, menu);
  };
  telas["btnArquivosFiscais"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    auto tela = std::make_unique<taxfiles::screens::TFormArqFiscais>(dm, menu);
    // Three dialogs can stack here: the tax files, the NFC-e list over them and the number voiding
    // over that. Each level looks up its own module when clicked, and a missing one leaves the
    // user on the screen already open.
    tela->AbrirConsultaNFCE = [&dm](QWidget* pai) {
      if (!registrations::dmCadastros) return;
      invoicing::nfce::TFormConsultaNFCE nfce(dm, *registrations::dmCadastros, pai);
      // Has to be set before the list is shown below, because the modal call does not return until
      // the list is closed.
      nfce.AbrirInutilizar = [&dm](QWidget* tela) {
        if (!invoicing::dmNFE) return;
        invoicing::TFormInutilizar inutilizar(dm, *invoicing::dmNFE, tela);
        ui::ShowModal(inutilizar);
      };
      ui::ShowModal(nfce);
    };
    return tela;
  };
  telas["actSefEdoc"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    auto tela = std::make_unique<taxfiles::screens::TFormGeracaoSEF>(dm, menu);
    tela->AbrirEmpresa = [&dm](QWidget* pai) {
      // Builds the company factory and calls it at once, with the tax screen as parent in place of
      // the menu. The local pointer owns the dialog until the modal call is over.
      const std::unique_ptr<QDialog> empresa = Cadastro<core::TFormCadEmpresa>(dm)(pai);
      ui::ShowModal(*empresa);
    };
    return tela;
  };
}

}  // namespace

// Call this after the run's modules are made, and keep dm alive as long as the result or the
// static hooks can be used. Calling it again assigns the same hooks anew, with the dm of the
// latest call.
core::TMenuServices MenuServices(core::Tdm& dm) {
  core::TMenuServices servicos;
  // The registrars share one signature, which lets the list hold them as plain function pointers.
  // No action name is written by two of them, so their order does not decide which screen an
  // action opens; a repeated name would replace the earlier factory.
  for (auto registrar : {RegistrarCore, RegistrarRegistrations, RegistrarSales, RegistrarCashier, RegistrarFuel,
                         RegistrarFinance, RegistrarInvoicing, RegistrarReports, RegistrarPurchasing, RegistrarTaxfiles})
    registrar(dm, servicos);
  return servicos;
}
