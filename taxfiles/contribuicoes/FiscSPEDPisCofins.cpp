#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"

namespace taxfiles::contribuicoes {

TFiscSPEDPisCofins::TFiscSPEDPisCofins() : EventsBloco_C(Bloco_C) {
  Bloco_1.Bloco_0 = &Bloco_0;
  Bloco_A.Bloco_0 = &Bloco_0;
  Bloco_C.Bloco_0 = &Bloco_0;
  Bloco_D.Bloco_0 = &Bloco_0;
  Bloco_F.Bloco_0 = &Bloco_0;
  Bloco_I.Bloco_0 = &Bloco_0;
  Bloco_M.Bloco_0 = &Bloco_0;
  Bloco_P.Bloco_0 = &Bloco_0;
  MarcaBlocosSemDados();
  Configura({&Bloco_0, &Bloco_A, &Bloco_C, &Bloco_D, &Bloco_F, &Bloco_I, &Bloco_M, &Bloco_P, &Bloco_1, &Bloco_9},
            Bloco_9);
}

TFiscSPEDPisCofins::~TFiscSPEDPisCofins() = default;

void TFiscSPEDPisCofins::CopiaPeriodo() {
  Bloco_0.Registro0000->DT_INI = DT_INI();
  Bloco_0.Registro0000->DT_FIN = DT_FIN();
}

void TFiscSPEDPisCofins::MarcaBlocosSemDados() {
  Bloco_A.RegistroA001->IND_MOV = TFiscIndMov::imSemDados;
  Bloco_C.RegistroC001->IND_MOV = TFiscIndMov::imSemDados;
  Bloco_D.RegistroD001->IND_MOV = TFiscIndMov::imSemDados;
  Bloco_F.RegistroF001->IND_MOV = TFiscIndMov::imSemDados;
  Bloco_I.RegistroI001->IND_MOV = TFiscIndMov::imSemDados;
  Bloco_M.RegistroM001->IND_MOV = TFiscIndMov::imSemDados;
  Bloco_P.RegistroP001->IND_MOV = TFiscIndMov::imSemDados;
  Bloco_1.Registro1001->IND_MOV = TFiscIndMov::imSemDados;
}

void TFiscSPEDPisCofins::LimpaRegistros() {
  for (auto* bloco : Blocos()) {
    bloco->LimpaRegistros();
    bloco->Gravado = false;
  }
  MarcaBlocosSemDados();
  // The fresh 0000 keeps the component's period, as the setters gave it.
  CopiaPeriodo();
}

void TFiscSPEDPisCofins::FinalizaGeracao() {
  LimpaRegistros();
  Encerra();
}

// The contribution on gross revenue concerns only companies that declared
// it in 0145; an empty block P is written all the same. (The block writes,
// WriteBloco_0 ... WriteBloco_9, are generated from the table's component
// lines: Arquivo.gen.cpp.)
bool TFiscSPEDPisCofins::BlocoPDevido() const {
  return Bloco_0.Registro0145Count() > 0 || Bloco_P.RegistroP001->IND_MOV == TFiscIndMov::imSemDados;
}

}  // namespace taxfiles::contribuicoes
