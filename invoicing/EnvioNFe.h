#pragma once
// Sending a stored note to the tax authority: its number drawn once from the
// company record, the note built, keyed, signed, validated and sent with
// receipt polling, and the outcome stored on its TNOTA row. A note whose
// last batch has no final answer yet is resolved by a protocol query before
// it may be sent again, so that one number never goes out twice. A note the
// authority already holds under its key (a duplicate) is settled by that
// key's protocol; a number it holds under another key stays with the note,
// which is refused naming that key. One station at a time reads, numbers,
// sends and stores a note (a session lock on the note that a killed station
// lets go at once).

#include <memory>
#include <string>
#include <utility>

namespace db {
class TConnection;
class TSessionLock;
}

namespace invoicing {

class TdmNFE;
class TdmEnviarNFE;

enum class TResultadoEnvio {
  Autorizada,  // protocol 100/150: "P", the processed note stored whole
  Denegada,    // 110/301-303: "P" with the protocol, no stock move
  Pendente,    // sent without a final answer stored: FLAG_ENVIAR "S", resolved by a query
  Erro         // rejected or failed: "E" with the message
};

struct TEnvioNota {
  TEnvioNota(TResultadoEnvio resultado = TResultadoEnvio::Erro, std::string mensagem = {})
      : Resultado(resultado), Mensagem(std::move(mensagem)) {}
  TResultadoEnvio Resultado;
  std::string Mensagem;
  // A failure after the outcome was stored (a cancellation's stock given
  // back); the outcome stays.
  std::string ErroPosterior;
};

// Lowers (baixar) or gives back the stock of the note's products, once per
// change of state (TNOTA.ESTOQUE_BAIXADO); false when nothing moved, as for
// a note made from an order, whose stock the order moves.
bool MoverEstoqueDaNota(db::TConnection& conexao, int vHandle, bool baixar);

// The authority's protocol of a note (authorisation or denial), as its row
// keeps it.
struct TProtocoloNota {
  std::string Chave;
  std::string Protocolo;
  int cStat = 0;
  std::string Mensagem;
  // The processed note. Empty when the XML at hand is not the authorised
  // one: the row is left "E" for its import and keeps the XML it sent.
  std::string XmlAutorizado;
  // A cancellation the authority registered for the note, when one came.
  std::string ProtocoloCancelamento{}, XmlCancelamento{};
};

// Stores the protocol and the stock move it calls for (vMoverEstoque:
// authorised lowers, cancelled gives back, denied moves nothing) as one
// unit: a failure (or a kill) between them leaves neither and raises.
void GravarProtocoloDaNota(db::TConnection& conexao, int vHandle, const TProtocoloNota& protocolo,
                           bool vMoverEstoque);

class TEnvioNFe {
public:
  TEnvioNFe(TdmNFE& dmNFE, TdmEnviarNFE& enviar);

  // Sends the note vHandle. A note another station is sending or querying
  // at that moment raises EFiscDFeException and nothing is written.
  // vBaixarEstoque lowers the stock of an authorised
  // outbound note's products (station setting NFEESTOQUE on a screen of
  // outbound notes); vRespOut as for TdmEnviarNFE::GerarNFe.
  TEnvioNota EnviarNota(int vHandle, bool vRespOut, bool vBaixarEstoque);

  // Asks the authority for the protocol of a note sent before whose answer
  // is not known (XML_ENVIADO kept) and stores it; a note the authority never
  // received is released for a new send ("E", number kept).
  TEnvioNota ConsultarEnviada(int vHandle, bool vBaixarEstoque);

private:
  struct TLinhaNota;
  TLinhaNota LerLinha(int vHandle);
  std::unique_ptr<db::TSessionLock> Travar(int vHandle);
  TEnvioNota Consultar(int vHandle, bool vBaixarEstoque);
  std::string Numerar(int vHandle);
  TEnvioNota Transmitir(int vHandle, const std::string& numero, bool vRespOut, bool vBaixarEstoque);
  TEnvioNota GravarProtocolo(int vHandle, const std::string& numero, bool vBaixarEstoque);
  void GravarPendente(int vHandle, const std::string& chave, const std::string& xml, const std::string& msg);
  void GravarErro(int vHandle, const std::string& numero, const std::string& chave, const std::string& msg,
                  bool manterEnviado);

  TdmNFE& dmNFE_;
  TdmEnviarNFE& enviar_;
};

}  // namespace invoicing
