#pragma once
// Small pieces the order screens share: texts, named controls, the message
// box in its usual forms and the input box.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Exec.h"
#include "platform/ui/Pecas.h"
#include "platform/ui/Textos.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace core {
class Tdm;
}

namespace sales {

struct TProdutoPedido;
class TProdutosPedido;

using ui::Q;
using ui::S;

// The order screens' buttons take no focus, so that typing stays in the
// item editor.
QPushButton* NovoBotao(QWidget* pai, const QString& texto, const char* nome);
using ui::NovoEditor;
using ui::NovoRotulo;

// The message box: "Aviso" (OK), "Erro" (OK, error icon) and the questions;
// Pergunta gives the index of the button pressed (99: closed without one).
using core::Aviso;
// What was asked for was done: "Aviso" (OK) with the confirmation icon.
void Sucesso(const std::string& texto);
void Erro(const std::string& texto);
int Pergunta(const std::string& texto, const std::vector<std::string>& botoes,
             const std::string& titulo = "Pergunta");
// "SIM" / "NÃO"; true for "SIM".
bool Confirma(const std::string& texto);

// The platform's input box (ui::PerguntarTexto); nullopt when closed without OK.
std::optional<std::string> Perguntar(QWidget* pai, const std::string& titulo, const std::string& rotulo,
                                     const std::string& padrao = {});

// "Novo" of the order screens' look-ups: a seller, or a customer (starting
// with `documento`, a CPF or CNPJ already typed), registered in its own
// registration screen under that screen's access right.
std::optional<std::int64_t> IncluirVendedor(core::Tdm& dm, QWidget* pai);
std::optional<std::int64_t> IncluirCliente(core::Tdm& dm, QWidget* pai, const std::string& documento = {});

// A product of kind 6 found as a product: its variants offered in the
// search dialog ("Pesquisa de Produtos"), the chosen one read again as a
// variant into `produto`. False when none was chosen.
bool EscolherGrade(core::Tdm& dm, TProdutosPedido& produtos, TProdutoPedido& produto, bool maximizada = false);

}  // namespace sales
