#pragma once
// Correction letters (CC-e) of an authorised note: created, sent at once as
// an event under the sequence after the note's last accepted letter, resent
// or deleted while not accepted; the outcome stands on the letter's row.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace invoicing {

class TdmNFE;

class TCartaCorrecaoNFe {
public:
  static constexpr int kMaximoPorNota = 20;
  // The text of a letter, as the event's layout takes it (trimmed).
  static constexpr std::size_t kMinimoCaracteres = 15, kMaximoCaracteres = 1000;

  // Why the text cannot be a letter ("A correção deve ter de 15 a 1000
  // caracteres"); empty when it can.
  static std::string RecusaDoTexto(const std::string& texto);

  explicit TCartaCorrecaoNFe(TdmNFE& dmNFE);

  // A new letter of the note with the text as typed, sent at once; returns
  // its HANDLE. Raises EFiscDFeException, keeping nothing, for a blank text,
  // one the layout does not take (RecusaDoTexto) or a note that has its 20
  // letters already.
  int Criar(int vNota, const std::string& texto);
  // Sends the waiting letter vHandle and stores the outcome; raises nothing.
  void EnviaCce(int vHandle);
  // A letter that was not accepted, marked waiting and sent again.
  void Reenviar(int vHandle);
  // Deletes a letter that was not accepted; false for an accepted one.
  bool Excluir(int vHandle);

  // The event's moment: the module's clock, the state's wall time.
  std::function<rtl::TDateTime()> Agora;

private:
  bool Aceita(int vHandle);
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
