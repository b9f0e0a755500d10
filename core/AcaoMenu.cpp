/*
 * Holds the main menu as one constant table and finds its entries by name. Each row says where an
 * action appears, what choosing it does and which rule flags limit it; the code here only stores
 * those flags and leaves applying them to the reader of the table. Three small builders fill the
 * rows by kind: a category that opens a panel, a screen, or a fixed message. AcoesMenu builds the
 * table on its first call and hands out the same one from then on, and AcaoMenu searches it, so
 * the pointers it returns refer to that shared table.
 */
#include "core/AcaoMenu.h"

namespace core {

namespace {

using P = TPainelMenu;
using F = TFazMenu;

// A category sits in the side panel under group 11, and alvo is the panel it opens, not the one it
// appears in. The struct wants the rules before the target, the reverse of the parameters here, so
// that a category without rules, such as actMovimento, can leave them out. All three builders fill
// TAcaoMenu by position: a field added or moved in the struct has to be followed in each of them
// and in the rows written out in the table.
TAcaoMenu Categoria(const char* nome, const char* caption, int tag, P alvo, unsigned regras = 0) {
  return {nome, caption, tag, 11, P::Lateral, F::Painel, regras, alvo};
}

// Here painel is the panel the entry itself appears in. The target panel and the message text are
// left to the struct's defaults, as a screen has neither. The group is a separate argument and
// does not follow from the panel: actPlanoContas has 0 where its neighbours in Cadastros have 3.
TAcaoMenu Tela(const char* nome, const char* caption, int tag, int grupo, P painel,
               unsigned regras = 0) {
  return {nome, caption, tag, grupo, painel, F::Tela, regras};
}

// Choosing such an entry shows texto and opens no screen. P::Nenhum has to be written out, because
// the text comes after the target panel in the struct and can only be reached by filling that
// field too. The rules have no default here, so they must always be given.
TAcaoMenu Mensagem(const char* nome, const char* caption, int tag, int grupo, P painel,
                   unsigned regras, const char* texto) {
  return {nome, caption, tag, grupo, painel, F::Mensagem, regras, P::Nenhum, texto};
}

}  // namespace

const std::vector<TAcaoMenu>& AcoesMenu() {
  // Built once, on the first call, and constant afterwards, so references and pointers into it
  // stay good while the program runs. Rules combine with |: actLMC carries SoPosto, TelaCheia and
  // OcultaNoPedido at once. Two rows skip the builders because their kinds, F::Nada and
  // F::Exportacao, have none. No name and no tag occurs twice; a new row should keep it so, since
  // a search by name stops at the first match and would never reach a second.
  static const std::vector<TAcaoMenu> acoes = {
      Categoria("actCadastros", "Cadastros", 110, P::Cadastros, DesabilitadaNoPedido),
      Categoria("actEstoque", "Estoque", 111, P::Estoque, DesabilitadaNoPedido),
      Categoria("actMovimento", "Movimento", 112, P::Movimento),
      Categoria("actFinanceiro", "Financeiro", 113, P::Financeiro, DesabilitadaNoPedido),
      Categoria("actRelatorios", "Relatórios", 114, P::Relatorios, DesabilitadaNoPedido),
      Categoria("actConfiguracoes", "Configurações", 115, P::Configuracoes),

      Tela("actProdutos", "Produtos", 19, 3, P::Cadastros),
      Tela("actTabelaPrecos", "Tabela de Preços", 20, 3, P::Cadastros),
      Tela("actGrupos", "Grupos", 21, 3, P::Cadastros),
      Tela("actClientes", "Clientes", 22, 3, P::Cadastros),
      Tela("actFornecedor", "Fornecedor", 23, 3, P::Cadastros),
      Tela("actTransportadora", "Transportadora", 24, 3, P::Cadastros),
      Tela("actVendedores", "Vendedores", 25, 3, P::Cadastros),
      Tela("actArvorePosto", "Arvore do Posto", 26, 3, P::Cadastros, SoPosto),
      Tela("actFicha", "Ficha", 27, 3, P::Cadastros),
      Tela("actCentroCusto", "Centro de Custo", 28, 3, P::Cadastros),
      Tela("actGrupoDespesas", "Grupo Despesas", 89, 3, P::Cadastros),
      Tela("actUnidades", "Unidades de Medida", 41, 3, P::Cadastros),
      Tela("actFatorConversao", "Fator de Conversão", 54, 3, P::Cadastros),
      Tela("actContas", "Contas", 60, 3, P::Cadastros),
      Tela("actTiposPagamento", "Tipos de Pagamento", 62, 3, P::Cadastros),
      Tela("actCadastroLojas", "Cadastro de Lojas", 67, 3, P::Cadastros, SemBotao),
      Tela("actTiposClientes", "Tipos Clientes", 79, 3, P::Cadastros),
      Tela("actCFOP", "CFOP", 86, 3, P::Cadastros),
      Tela("actPlanoContas", "Plano de Contas", 96, 0, P::Cadastros),
      Tela("actClassificacaoFiscal", "Classificação Fiscal", 117, 3, P::Cadastros),
      Tela("actCombustiveisMonofasicos", "Combustíveis Monofásicos", 148, 3, P::Cadastros),

      Tela("actNFeEntrada", "NF-e Entrada", 29, 4, P::Movimento,
           TelaCheia | VerificaCertificado | OcultaNoPedido),
      Tela("actNFeSaida", "NF-e Saida", 30, 4, P::Movimento,
           TelaCheia | VerificaCertificado | OcultaNoPedido),
      {"actCCE", "CC-E", 31, 4, P::Movimento, F::Nada, SemBotao | OcultaNoPedido},
      Tela("actLMC", "LMC", 32, 4, P::Movimento, SoPosto | TelaCheia | OcultaNoPedido),
      Tela("actCaixas", "Caixas", 33, 4, P::Movimento, OcultaNoPedido),
      Tela("actOrdemServico", "Ordem de Serviço", 35, 4, P::Movimento, SoOficina | Balcao | TelaCheia),
      Tela("actDAV", "DAV", 36, 4, P::Movimento, Balcao | TelaCheia),
      Tela("actPreVenda", "Pré-Venda", 37, 4, P::Movimento, Balcao | TelaCheia),
      Tela("actMesa", "Mesa/Conta Cliente", 38, 4, P::Movimento, SoRestaurante | Balcao | TelaCheia),
      Tela("actEnvioSMS", "Envio SMS", 56, 4, P::Movimento, OcultaNoPedido),
      Tela("actPlanilha", "Planilha de Automação", 63, 4, P::Movimento,
           SoPosto | TelaCheia | OcultaNoPedido),
      Tela("actMapaGas", "Mapa Gás", 65, 4, P::Movimento, SoMapaGas | TelaCheia | OcultaNoPedido),
      Mensagem("actMudarPreco", "Mudar Preço", 85, 4, P::Movimento, SoPosto | OcultaNoPedido,
               "Testando Função do Botão"),
      Tela("actNFeInutilizacao", "NF-e Inutilização", 87, 4, P::Movimento,
           VerificaCertificado | OcultaNoPedido),
      Tela("actNFeManifesto", "NF-e Manifesto", 88, 4, P::Movimento,
           TelaCheia | VerificaCertificado | OcultaNoPedido),
      Tela("actSpedPisCofis", "SPED PIS/COFIS", 131, 4, P::Movimento, OcultaNoPedido),
      Tela("actSefEdoc", "SEF II/E-DOC", 132, 4, P::Movimento, OcultaNoPedido),
      Tela("actRecuperarXML", "Recuperar XML NF-e", 147, 4, P::Movimento, OcultaNoPedido),

      Tela("actContasPagar", "Contas a Pagar", 34, 7, P::Financeiro),
      Tela("actCheques", "Controle de Cheques", 47, 7, P::Financeiro),
      Tela("actLivroCaixa", "Livro Caixa", 61, 7, P::Financeiro, TelaCheia),
      Tela("actInfFinanceira", "Informação Financeira", 91, 7, P::Financeiro),
      Tela("actContasReceber", "Contas a Receber", 116, 7, P::Financeiro, TelaCheia),

      Tela("actListaCompras", "Lista de Compras", 78, 10, P::Estoque, TelaCheia),
      Tela("actEtiquetas", "Etiquetas", 93, 10, P::Estoque, SoEtiquetas),
      Tela("actTransferirMercadoria", "Transferir Mercadoria", 94, 10, P::Estoque),
      Tela("actInventario", "Inventário", 105, 10, P::Estoque),
      Tela("actDigitacaoEstoque", "Digitação de Estoque", 106, 10, P::Estoque, TelaCheia),
      {"actExportacaoBalanca", "Exportação Para Balança", 107, 10, P::Estoque, F::Exportacao},

      Tela("actRelEstoque", "Estoque", 42, 5, P::Relatorios),
      Tela("actRelTransferencias", "Transferências de Estoque", 43, 5, P::Relatorios),
      Tela("actRelDespesas", "Despesas", 44, 5, P::Relatorios),
      Tela("actRelVendasClienteSimples", "Vendas Por Cliente Simples", 45, 5, P::Relatorios),
      Tela("actRelVendasClienteDetalhado", "Vendas Por Cliente Detalhado", 46, 5, P::Relatorios),
      Tela("actRelVendasFrentistas", "Vendas Por Frentistas", 48, 5, P::Relatorios,
           SoPosto | HabilitadaSoPosto),
      Tela("actRelRankingGrupo", "Ranking de Vendas Por Grupo", 49, 5, P::Relatorios),
      Tela("actRelComprasSimples", "Compras Simples", 50, 5, P::Relatorios),
      Tela("actRelComprasDetalhadas", "Compras Detalhadas", 51, 5, P::Relatorios),
      Tela("actRelComissaoVendedor", "Comissão Por Vendedor", 52, 5, P::Relatorios),
      Tela("actRelCartoesDetalhados", "Cartões Detalhados", 53, 5, P::Relatorios),
      Tela("actRelVendasGeral", "Vendas Geral", 55, 5, P::Relatorios),
      Tela("actRelVendasProdutosClientes", "Vendas de Produtos Por Clientes", 58, 5, P::Relatorios),
      Tela("actRelCartoesSimples", "Cartões Simples", 64, 5, P::Relatorios),
      Tela("actRelMapaResumo", "Mapa resumo por ECF", 66, 5, P::Relatorios, SemBotao),
      Tela("actRelEstoqueContabil", "Estoque Contábil", 68, 5, P::Relatorios),
      Tela("actRelVendasCombustiveisDia", "Vendas de Combustíveis Por Dia", 95, 5, P::Relatorios,
           SoPosto | HabilitadaSoPosto),
      Tela("actRelNFCeEmitidas", "NFC-e Emitidas", 97, 5, P::Relatorios),
      Tela("actRelVendasFPG", "Vendas Por Forma de Pagamento", 100, 5, P::Relatorios),
      Tela("actRelVendasFPGSimples", "Vendas Por Formas de Pagamentos Simples", 101, 5,
           P::Relatorios),
      Tela("actRelVendasOperador", "Vendas Por Operador", 102, 5, P::Relatorios),
      Tela("actRelEstoqueDia", "Estoque Por Dia", 103, 5, P::Relatorios),
      Tela("actRelListaAbastecimentos", "Lista de Abastecimentos", 118, 5, P::Relatorios, SoPosto),
      Mensagem("actRelVendasBicos", "Vendas Por Bicos", 119, 5, P::Relatorios, SoPosto,
               "Função Sendo Implementada."),
      Tela("actRelGalonagem", "Galonagem por NFE", 123, 5, P::Relatorios, SoPosto),
      Tela("actRelAfericoes", "Aferições", 124, 5, P::Relatorios, SoPosto),

      Tela("actUsuarios", "Usuários", 39, 6, P::Configuracoes, OcultaNoPedido),
      Tela("actEmpresa", "Empresa", 40, 6, P::Configuracoes, OcultaNoPedido),
      Tela("actParametros", "Parâmetros", 57, 6, P::Configuracoes),
      Tela("actLog", "Log", 59, 6, P::Configuracoes, TelaCheia | OcultaNoPedido),
      Tela("actTeclasAtalho", "Teclas de Atalho", 82, 6, P::Configuracoes, OcultaNoPedido),
      Tela("actPerfilUsuario", "Perfil de Usuário", 83, 6, P::Configuracoes, OcultaNoPedido),
      Tela("actFuncoesUsuario", "Funções de Usuário", 84, 6, P::Configuracoes, OcultaNoPedido),
  };
  return acoes;
}

// The comparison is exact, case included: "actDAV" finds the row with tag 36, "actdav" finds
// nothing. An unknown name gives a null pointer, which the caller has to test before using it. The
// pointer belongs to the table and must not be deleted.
const TAcaoMenu* AcaoMenu(std::string_view nome) {
  // The loop variable has to stay a reference. With a copy, the address returned would be that of
  // a local object that is gone once the function ends.
  for (const TAcaoMenu& acao : AcoesMenu())
    if (nome == acao.Nome) return &acao;
  return nullptr;
}

}  // namespace core
