#pragma once
// The note list of the NF-e screen: its filters turned into the statement of
// the list, and which actions the state of the current note allows.

#include <optional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace db {
class TQuery;
}

namespace invoicing {

enum class TSituacaoFiltro { Todos, Aguardando, Autorizado, Cancelado, Denegada, Garantia };
enum class TTipoNotaFiltro { Todos, Saida, Entrada };

struct TFiltroNFe {
  // Both dates or none: the emission days from dt1 to dt2, both included.
  std::optional<rtl::TDateTime> dt1, dt2;
  bool PorChave = false;    // txtPesquisa is the access key, else the note number
  std::string txtPesquisa;  // empty: no condition
  TSituacaoFiltro Situacao = TSituacaoFiltro::Todos;
  std::optional<int> Cliente;
  TTipoNotaFiltro TipoNota = TTipoNotaFiltro::Todos;
  // One note by its HANDLE, whatever the other filters say.
  std::optional<int> Handle;
};

// Sets the list's statement (every column of TNOTA, the customer's name,
// state, city and municipality code, and the CFOP of one item) with the
// filters as parameters, and opens it.
void PesquisarNFe(db::TQuery& lista, const TFiltroNFe& filtro);

// The columns the actions of the NF-e screen depend on.
struct TNotaAcoes {
  bool Chave = false;        // CCHAVENFE not blank
  bool Protocolo = false;    // CPROTOCOLO not blank
  bool Cancelada = false;    // CPROTCANCELAMENTO not blank
  bool Numero = false;       // NUMERONF set
  bool Denegada = false;     // the protocol denied the use
  bool ServicoOnline = false;
};

struct TEstadoAcoesNFe {
  bool Enviar, RefazerVisivel, Cancelar, Danfe, Email, Boleto, Recuperar, Consultar, ComprovanteCanc;
};

TEstadoAcoesNFe EstadoAcoesNFe(const TNotaAcoes& nota);

// Why "Enviar Nota" is off for the note, for the screen to say; empty when
// it is on, and for a note with a protocol (its situation says it all).
// `motivoSemServico` is why the service is off, when known.
std::string MotivoSemEnvio(const TNotaAcoes& nota, const std::string& motivoSemServico);
// "<acao> indisponível: " and why the NF-e service is off at this station
// (`motivoSemServico`, or where to look when it is not known).
std::string ServicoIndisponivel(const std::string& acao, const std::string& motivoSemServico);

}  // namespace invoicing
