#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"

namespace taxfiles::contribuicoes {

namespace {

const rtl::TDateTime kInicioBlocoI = rtl::TDateTime::EncodeDate(2014, 1, 1);

}  // namespace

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

void TFiscSPEDPisCofins::WriteBloco_0() {
  if (Bloco_0.Gravado) return;
  ExigeInicio();
  WriteBlock(Bloco_0, true, [this] {
    Bloco_0.WriteRegistro0000();
    Bloco_0.WriteRegistro0001();
    Bloco_0.WriteRegistro0990();
  });
}

void TFiscSPEDPisCofins::WriteBloco_A(bool FechaBloco) {
  if (Bloco_A.Gravado) return;
  WriteBloco_0();
  WritePortion(
      Bloco_A, FechaBloco, Bloco_A.RegistroA001->IND_MOV == TFiscIndMov::imSemDados,
      [this] { Bloco_A.WriteRegistroA001(); }, [this] { Bloco_A.WriteRegistroA990(); });
}

void TFiscSPEDPisCofins::WriteBloco_C(bool FechaBloco) {
  if (Bloco_C.Gravado) return;
  WriteBloco_A(true);
  WritePortion(
      Bloco_C, FechaBloco, Bloco_C.RegistroC001->IND_MOV == TFiscIndMov::imSemDados,
      [this] { Bloco_C.WriteRegistroC001(); }, [this] { Bloco_C.WriteRegistroC990(); });
}

void TFiscSPEDPisCofins::WriteBloco_D() {
  if (Bloco_D.Gravado) return;
  WriteBloco_C(true);
  WriteBlock(Bloco_D, true, [this] {
    Bloco_D.WriteRegistroD001();
    Bloco_D.WriteRegistroD990();
  });
}

void TFiscSPEDPisCofins::WriteBloco_F() {
  if (Bloco_F.Gravado) return;
  WriteBloco_D();
  WriteBlock(Bloco_F, true, [this] {
    Bloco_F.WriteRegistroF001();
    Bloco_F.WriteRegistroF990();
  });
}

void TFiscSPEDPisCofins::WriteBloco_I() {
  if (Bloco_I.Gravado) return;
  WriteBloco_F();
  WriteBlock(Bloco_I, DT_INI() >= kInicioBlocoI, [this] {
    Bloco_I.WriteRegistroI001();
    Bloco_I.WriteRegistroI990();
  });
}

void TFiscSPEDPisCofins::WriteBloco_M() {
  if (Bloco_M.Gravado) return;
  WriteBloco_I();
  WriteBlock(Bloco_M, true, [this] {
    Bloco_M.WriteRegistroM001();
    Bloco_M.WriteRegistroM990();
  });
}

void TFiscSPEDPisCofins::WriteBloco_P() {
  if (Bloco_P.Gravado) return;
  WriteBloco_M();
  // The contribution on gross revenue concerns only companies that declared
  // it in 0145; an empty block P is written all the same.
  const bool devido =
      Bloco_0.Registro0145Count() > 0 || Bloco_P.RegistroP001->IND_MOV == TFiscIndMov::imSemDados;
  WriteBlock(Bloco_P, devido, [this] {
    Bloco_P.WriteRegistroP001();
    Bloco_P.WriteRegistroP990();
  });
}

void TFiscSPEDPisCofins::WriteBloco_1() {
  if (Bloco_1.Gravado) return;
  WriteBloco_P();
  WriteBlock(Bloco_1, true, [this] {
    Bloco_1.WriteRegistro1001();
    Bloco_1.WriteRegistro1990();
  });
}

void TFiscSPEDPisCofins::WriteBloco_9() {
  if (Bloco_9.Gravado) return;
  WriteBloco_1();
  WriteBloco9();
  FinalizaGeracao();
}

}  // namespace taxfiles::contribuicoes
