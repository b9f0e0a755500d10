#pragma once
// The documents that suppliers issue against the company, fetched from the
// national distribution service one batch per call and kept one row per
// access key (TMANIFESTO) with the reply that brought them (TDFE); and the
// recipient's manifest events sent for a key, their answer stored on its row.

#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace db {
class TConnection;
}
namespace nfe {
class TFiscNFe;
}

namespace purchasing {

// The manifest kinds: 1 confirmation, 2 awareness, 3 not recognised, 4 not performed.
std::string StatusDoManifesto(int tipo);  // "MANIFESTADO", "CIENTE", "DESCONHECIDO", "NAO REALIZADO"

class TManifestoDFe {
public:
  TManifestoDFe(db::TConnection& conexao, nfe::TFiscNFe& fiscNFe);

  // The company: its CNPJ (punctuation allowed), state letters and the
  // authority code of its events (0: the national environment, 91).
  std::string CNPJ, UF;
  int CORGAO = 0;

  // One distribution cycle after UltNsu (plain decimal text). Every failure
  // is shown here; the caller never sees one.
  void ListarManifesto(const std::string& UltNsu);
  // Sends the event of kind vTipoEventoManifesto for the key and stores the
  // answer on that key's row. Failures are shown here. Returns how it ended
  // for the function log: "REGISTRADO" or "RECUSADO" with the authority's
  // status and reason, or the failure.
  std::string ManifestoNfeEvento(const std::string& Chave);

  int vTipoEventoManifesto = 0;
  std::string vTipoStatusManifesto;

  // The highest NSU stored (0 when none), as plain decimal text.
  static std::string UltimoNSU(db::TConnection& conexao);
  // "Forced" update: stores the service's highest NSU as if fetched, after
  // the user agrees (F10 of the manifest screen).
  void AtualizarNSUForcado(const std::function<bool(const std::string& armazenado, const std::string& servico)>& confirmar);

  // The event's moment: the state's wall time by the component's settings.
  std::function<rtl::TDateTime()> Agora;

private:
  void GravarLote();
  void GravarDocumentos(int idDFe);

  db::TConnection& conexao_;
  nfe::TFiscNFe& fiscNFe_;
};

}  // namespace purchasing
