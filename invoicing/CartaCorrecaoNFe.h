#pragma once
// Correction letters (CC-e) of an authorised note: created, sent at once as
// an event under the sequence after the note's last accepted letter, resent
// or deleted while not accepted; the outcome stands on the letter's row.

#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace invoicing {

class TdmNFE;

class TCartaCorrecaoNFe {
public:
  static constexpr int kMaximoPorNota = 20;

  explicit TCartaCorrecaoNFe(TdmNFE& dmNFE);

  // A new letter of the note with the text as typed, sent at once; returns
  // its HANDLE. Raises EFiscDFeException for a blank text or a note that has
  // its 20 letters already.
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
