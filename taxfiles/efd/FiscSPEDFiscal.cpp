#include "taxfiles/efd/FiscSPEDFiscal.h"

namespace taxfiles::efd {

namespace {

const rtl::TDateTime kInicioBlocoB = rtl::TDateTime::EncodeDate(2019, 1, 1);
const rtl::TDateTime kInicioBlocoG = rtl::TDateTime::EncodeDate(2011, 1, 1);
const rtl::TDateTime kInicioBlocoK = rtl::TDateTime::EncodeDate(2016, 1, 1);

}  // namespace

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
  Txt().Check(DT_FIN().DateOnly() == DT_FIN().EndOfMonth(),
              "CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!");
}

void TFiscSPEDFiscal::CancelaGeracao() { ResetBlocks(); }

void TFiscSPEDFiscal::ResetBlocks() {
  for (auto* bloco : Blocos()) {
    bloco->LimpaRegistros();
    bloco->Gravado = false;
  }
  // The fresh 0000 keeps the component's period, as the setters gave it.
  CopiaPeriodo();
  Encerra();
}

void TFiscSPEDFiscal::WriteBloco_0() {
  if (Bloco_0.Gravado) return;
  ExigeInicio();
  WriteBlock(Bloco_0, true, [this] {
    Bloco_0.WriteRegistro0000();
    Bloco_0.WriteRegistro0001();
    Bloco_0.WriteRegistro0990();
  });
}

void TFiscSPEDFiscal::WriteBloco_B() {
  if (Bloco_B.Gravado) return;
  WriteBloco_0();
  WriteBlock(Bloco_B, DT_INI() >= kInicioBlocoB, [this] {
    Bloco_B.WriteRegistroB001();
    Bloco_B.WriteRegistroB990();
  });
}

void TFiscSPEDFiscal::WriteBloco_C(bool FechaBloco) {
  if (Bloco_C.Gravado) return;
  WriteBloco_B();
  WritePortion(
      Bloco_C, FechaBloco, Bloco_C.RegistroC001->IND_MOV == TFiscIndMov::imSemDados,
      [this] { Bloco_C.WriteRegistroC001(); }, [this] { Bloco_C.WriteRegistroC990(); });
}

void TFiscSPEDFiscal::WriteBloco_D() {
  if (Bloco_D.Gravado) return;
  WriteBloco_C(true);
  WriteBlock(Bloco_D, true, [this] {
    Bloco_D.WriteRegistroD001();
    Bloco_D.WriteRegistroD990();
  });
}

void TFiscSPEDFiscal::WriteBloco_E() {
  if (Bloco_E.Gravado) return;
  WriteBloco_D();
  WriteBlock(Bloco_E, true, [this] {
    Bloco_E.WriteRegistroE001();
    Bloco_E.WriteRegistroE990();
  });
}

void TFiscSPEDFiscal::WriteBloco_G() {
  if (Bloco_G.Gravado) return;
  WriteBloco_E();
  WriteBlock(Bloco_G, DT_INI() >= kInicioBlocoG, [this] {
    Bloco_G.WriteRegistroG001();
    Bloco_G.WriteRegistroG990();
  });
}

void TFiscSPEDFiscal::WriteBloco_H() {
  if (Bloco_H.Gravado) return;
  WriteBloco_G();
  WriteBlock(Bloco_H, true, [this] {
    Bloco_H.WriteRegistroH001();
    Bloco_H.WriteRegistroH990();
  });
}

void TFiscSPEDFiscal::WriteBloco_K() {
  if (Bloco_K.Gravado) return;
  WriteBloco_H();
  WriteBlock(Bloco_K, DT_INI() >= kInicioBlocoK, [this] {
    Bloco_K.WriteRegistroK001();
    Bloco_K.WriteRegistroK990();
  });
}

void TFiscSPEDFiscal::WriteBloco_1() {
  if (Bloco_1.Gravado) return;
  WriteBloco_K();
  WriteBlock(Bloco_1, true, [this] {
    Bloco_1.WriteRegistro1001();
    Bloco_1.WriteRegistro1990();
  });
}

void TFiscSPEDFiscal::WriteBloco_9() {
  if (Bloco_9.Gravado) return;
  WriteBloco_1();
  WriteBloco9();
  ResetBlocks();
}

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
    ResetBlocks();
    throw;
  }
}

}  // namespace taxfiles::efd
