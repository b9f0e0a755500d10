#pragma once
// The small rules of a stored note that the invoice data module, the note
// builder and the NF-e screen share: the status text of a note row, the
// status window's texts, the emission form of the company's settings, the
// authority's status codes of a processed note and the two-digit tax codes.

#include <optional>
#include <string>

#include "nfe/model/VocabularioNFe.h"

namespace db {
class TConnection;
}

namespace invoicing {

// The columns of a TNOTA row the status is derived from.
struct TEstadoNota {
  std::string CPROTOCOLO;
  std::string CPROTCANCELAMENTO;
  std::string CTIPONFE;
  std::string MSG_RETORNO;
  int CSTAT = 0;          // the status of the note's protocol, 0 when unknown
  std::string FLAG_ENVIAR;  // "S": a request went out and has no final answer yet
};

constexpr const char* kCancelada = "CANCELADA";
constexpr const char* kAutorizada = "AUTORIZADA";
constexpr const char* kEntradaManual = "ENTRADA MANUAL";
constexpr const char* kAguardando = "AGUARDANDO";
constexpr const char* kDenegada = "DENEGADA";

// "CANCELADA", "AUTORIZADA", "ENTRADA MANUAL" or "AGUARDANDO", first match
// wins; "DENEGADA" over all of them for a denied note (by the status of its
// protocol, or by "Denegado" in the reply text of notes stored before the
// status was kept).
std::string SituacaoNota(const TEstadoNota& nota);

// A protocol status that settles the note for good: authorised (100, 150) or denied.
bool StatusAutorizado(int cStat);
bool StatusDenegado(int cStat);  // 110, 301, 302, 303
// The protocol query's answer for a key the authority never received.
inline constexpr int kNFeInexistente = 217;
// The authority already gave its use to a note of this key (204), or to
// another key of the same number and series (539, the key it holds in its
// reason).
inline constexpr int kDuplicidadeNFe = 204;
inline constexpr int kDuplicidadeOutraChave = 539;

// The status window's text for a status of the component; none for the
// statuses that leave the window as it is (stIdle hides it).
std::optional<std::string> TextoStatusNFe(nfe::TStatusFiscNFe status);

// The emission form a company setting (CERTIFICADO_FORMAEMISSAO) stands for:
// 0 normal, 1 the contingency authority of the company's state (SVC-RS for
// the states it serves, SVC-AN for the others). Any other value raises
// EFiscDFeException naming it: a note is never issued in an unknown form.
nfe::TdfTipoEmissao FormaEmissaoDaEmpresa(int formaEmissao, int codigoUF);

// A tax code as stored ("4", " 04 ") in the layout's two digits ("04");
// an empty text stays empty.
std::string CodigoDoisDigitos(const std::string& codigo);

// How the messages and the function log name a note: "NF-e nº 2 série 1",
// or "NF-e seq. 3 (sem número)" before it is numbered (HANDLE, the list's
// "Seq.").
std::string IdentificacaoNota(const std::string& numero, const std::string& serie, long long handle);
// The same for the stored note vHandle.
std::string IdentificacaoNota(db::TConnection& conexao, long long vHandle);

// Whether CLIENTES holds the customer `id` (0 or none: no customer).
bool ClienteCadastrado(db::TConnection& conexao, long long id);
// Why the stored note vHandle cannot be numbered and sent for want of its
// recipient (FK_CLIENTE not registered); empty when it can.
std::string RecusaDoDestinatario(db::TConnection& conexao, long long vHandle);

}  // namespace invoicing
