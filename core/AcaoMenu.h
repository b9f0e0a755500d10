#pragma once
// The main menu's actions: caption, function id (tag), function group, the
// panel that holds its button, what it does and the rules that show, hide,
// enable or disable it.

#include <string_view>
#include <vector>

namespace core {

enum class TPainelMenu { Nenhum, Lateral, Cadastros, Estoque, Movimento, Financeiro, Relatorios,
                         Configuracoes };

enum class TFazMenu {
  Tela,        // opens the screen registered under the action's name
  Painel,      // a category: opens or closes its panel of the sub-menu
  Mensagem,    // shows a fixed message
  Exportacao,  // writes the scale export file
  Nada,
};

enum TRegraMenu : unsigned {
  SoPosto = 1u << 0,               // shown only when RAMO is 2 (fuel station)
  HabilitadaSoPosto = 1u << 1,     // also enabled only when RAMO is 2
  SoRestaurante = 1u << 2,         // shown only when RAMO is 3
  SoOficina = 1u << 3,             // shown only when RAMO is 4
  SoMapaGas = 1u << 4,             // shown only with params.ini MAPAGAS "S"
  SoEtiquetas = 1u << 5,           // shown only with params.ini USAETQ "S"
  OcultaNoPedido = 1u << 6,        // hidden and disabled on an order terminal
  DesabilitadaNoPedido = 1u << 7,  // disabled on an order terminal
  TelaCheia = 1u << 8,             // its screen takes the menu's size
  VerificaCertificado = 1u << 9,   // certificate and NF-e status check first
  SemBotao = 1u << 10,             // reachable only by a stored shortcut key
  Balcao = 1u << 11,               // an order desk: not opened twice at once
};

struct TAcaoMenu {
  const char* Nome;  // the action's object name
  const char* Caption;
  int Tag;
  int Grupo;
  TPainelMenu Painel;
  TFazMenu Faz = TFazMenu::Tela;
  unsigned Regras = 0;
  // Panel opened by a category; the text of a message action.
  TPainelMenu Alvo = TPainelMenu::Nenhum;
  const char* Mensagem = nullptr;
};

// All 86 actions in the order of the action manager.
const std::vector<TAcaoMenu>& AcoesMenu();

// The action of that name; nullptr when there is none.
const TAcaoMenu* AcaoMenu(std::string_view nome);

}  // namespace core
