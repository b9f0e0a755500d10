#include "app/MenuScreens.h"

#include <QDialog>
#include <memory>

#include "cashier/FormFechamentoCaixa.h"
#include "core/FormParametros.h"
#include "core/dm.h"
#include "finance/provider/dmBoleto.h"
#include "finance/receivables/FormContaRec.h"
#include "fuel/DMLMC.h"
#include "fuel/FormLMCNew.h"
#include "invoicing/FormConsultaNFe.h"
#include "invoicing/NFeStatusMenu.h"
#include "invoicing/dmNFE.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/FormCadClassFiscalNew.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/screens/FormCadRegistros.h"
#include "registrations/screens/FormCadVendedorNew.h"

namespace {

// A screen that works on the master-data module.
template <class TTela>
core::TCriarTela Cadastro(core::Tdm& dm) {
  return [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<TTela>(dm, *registrations::dmCadastros, menu);
  };
}

}  // namespace

core::TMenuServices MenuServices(core::Tdm& dm) {
  core::TMenuServices servicos;
  if (invoicing::dmNFE) servicos.NFe = std::make_shared<invoicing::TNFeStatusMenu>(*invoicing::dmNFE);
  servicos.Telas["actParametros"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<core::TFormParametros>(dm, menu);
  };
  servicos.Telas["actCaixas"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    return std::make_unique<cashier::TFormFechamentoCaixa>(dm, menu);
  };
  servicos.Telas["actLMC"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    if (!fuel::DMLMC) return nullptr;
    return std::make_unique<fuel::TFormLMCNew>(dm, *fuel::DMLMC, menu);
  };
  for (auto [acao, tipo] : {std::pair{"actNFeSaida", invoicing::TTipoNotaFiltro::Saida},
                            std::pair{"actNFeEntrada", invoicing::TTipoNotaFiltro::Entrada}})
    servicos.Telas[acao] = [&dm, tipo = tipo](QWidget* menu) -> std::unique_ptr<QDialog> {
      if (!invoicing::dmNFE) return nullptr;
      auto tela = std::make_unique<invoicing::TFormConsultaNFe>(dm, *invoicing::dmNFE, menu);
      tela->DefinirTipoNota(tipo);
      return tela;
    };
  servicos.Telas["actContasReceber"] = [&dm](QWidget* menu) -> std::unique_ptr<QDialog> {
    if (!finance::dmBoleto) return nullptr;
    return std::make_unique<finance::TFormContaRec>(dm, *finance::dmBoleto, menu);
  };
  servicos.ConectaGerencianet = [&dm] { return dm.ConectaGerencianet(); };
  using namespace registrations;
  auto& telas = servicos.Telas;
  telas["actClassificacaoFiscal"] = Cadastro<TFormCadClassFiscalNew>(dm);
  telas["actProdutos"] = Cadastro<TFormCadProdutoNew>(dm);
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
  telas["actPlanoContas"] = Cadastro<TFormCadPlanos_ContaNew>(dm);
  for (auto [acao, tipo] : {std::pair{"actClientes", 1}, {"actFornecedor", 2}, {"actTransportadora", 3}})
    telas[acao] = [&dm, tipo = tipo](QWidget* menu) -> std::unique_ptr<QDialog> {
      auto tela = std::make_unique<TFormCadClienteNew>(dm, *dmCadastros, menu);
      tela->FTipo_cad = tipo;
      return tela;
    };
  return servicos;
}
