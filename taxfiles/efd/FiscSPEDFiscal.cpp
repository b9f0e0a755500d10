/*
 * Wires the blocks together and drives the writing of a file from start to end. The constructor
 * gives the other data blocks access to block 0, and SaveFileTXT writes them in sequence. A
 * cancelled or failed run goes through ResetBlocks, which empties the blocks and restores the
 * period.
 */
#include "taxfiles/efd/FiscSPEDFiscal.h"

namespace taxfiles::efd {

TFiscSPEDFiscal::TFiscSPEDFiscal()
    : EventsBloco_0(Bloco_0),
      EventsBloco_B(Bloco_B),
      EventsBloco_C(Bloco_C),
      ChecksBloco_C(Bloco_C),
      EventsBloco_D(Bloco_D),
      EventsBloco_E(Bloco_E) {
  Bloco_1.Bloco_0 = &Bloco_0;
  Bloco_B.Bloco_0 = &Bloco_0;
  Bloco_C.Bloco_0 = &Bloco_0;
  Bloco_D.Bloco_0 = &Bloco_0;
  Bloco_E.Bloco_0 = &Bloco_0;
  Bloco_G.Bloco_0 = &Bloco_0;
  Bloco_H.Bloco_0 = &Bloco_0;
  Bloco_K.Bloco_0 = &Bloco_0;
  // Listed in the order in which SaveFileTXT writes them, with block 1 after K.
  Configura({&Bloco_0, &Bloco_B, &Bloco_C, &Bloco_D, &Bloco_E, &Bloco_G, &Bloco_H, &Bloco_K, &Bloco_1, &Bloco_9},
            Bloco_9);
}

TFiscSPEDFiscal::~TFiscSPEDFiscal() = default;

void TFiscSPEDFiscal::CopiaPeriodo() {
  Bloco_0.Registro0000->DT_INI = DT_INI();
  Bloco_0.Registro0000->DT_FIN = DT_FIN();
}

void TFiscSPEDFiscal::ChecagemInicial() {
  Txt().Check(DT_INI().Day() == 1,
              "CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!");
  Txt().Check(DT_INI() <= DT_FIN(), "CHECAGEM INICIAL: A data final deve se maior que a data inicial!");
  // DateOnly drops a time of day, so 31 March at 18:00 still matches the month's end.
  Txt().Check(DT_FIN().DateOnly() == DT_FIN().EndOfMonth(),
              "CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!");
}

void TFiscSPEDFiscal::CancelaGeracao() { ResetBlocks(); }

void TFiscSPEDFiscal::ResetBlocks() {
  for (auto* bloco : Blocos()) {
    bloco->LimpaRegistros();
    // Without this the next file would take the block as already written.
    bloco->Gravado = false;
  }
  // The fresh 0000 keeps the component's period, as the setters gave it.
  CopiaPeriodo();
  Encerra();
}

// The block writes (WriteBloco_0 ... WriteBloco_9) are generated from the
// table's component lines (Arquivo.gen.cpp).

void TFiscSPEDFiscal::SaveFileTXT() {
  try {
    IniciaGeracao();
    WriteBloco_0();
    WriteBloco_B();
    WriteBloco_C(true);
    WriteBloco_D();
    WriteBloco_E();
    WriteBloco_G();
    WriteBloco_H();
    WriteBloco_K();
    WriteBloco_1();
    WriteBloco_9();
  } catch (...) {
    // Resets before rethrowing, so a failed file leaves no records behind for the next.
    ResetBlocks();
    throw;
  }
}

}  // namespace taxfiles::efd
