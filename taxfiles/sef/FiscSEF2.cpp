#include "taxfiles/sef/FiscSEF2.h"

#include "platform/rtl/Format.h"

namespace taxfiles::sef {

TFiscSEF2::TFiscSEF2() {
  Configura({&Bloco_0, &Bloco_C, &Bloco_E, &Bloco_F, &Bloco_H, &Bloco_9}, Bloco_9);
}

TFiscSEF2::~TFiscSEF2() = default;

void TFiscSEF2::CopiaPeriodo() {
  Bloco_0.Registro0000->DT_INI = DT_INI();
  Bloco_0.Registro0000->DT_FIN = DT_FIN();
}

void TFiscSEF2::ChecagemInicial() {
  const rtl::TDateTime hoje = rtl::TDateTime::Today();
  Txt().Check(DT_INI().Day() == 1,
              "CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!");
  Txt().Check(DT_INI() <= DT_FIN(), "CHECAGEM INICIAL: A data final deve se maior que a data inicial!");
  Txt().Check(DT_FIN().DateOnly() <= hoje,
              "CHECAGEM INICIAL: A data final \"%s\"  não pode ser superior a data atual \"%s\"!",
              {rtl::DateToStr(DT_FIN()), rtl::DateToStr(hoje)});
  Txt().Check(DT_FIN().DateOnly() == DT_FIN().EndOfMonth(),
              "CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!");
}

void TFiscSEF2::FinalizaGeracao() {
  for (auto* bloco : Blocos()) {
    bloco->LimpaRegistros();
    bloco->Gravado = false;
  }
  // The fresh 0000 keeps the component's period, as the setters gave it.
  CopiaPeriodo();
  Encerra();
}

// The block writes (WriteBloco_0 ... WriteBloco_9) are generated from the
// table's component lines (Arquivo.gen.cpp).

}  // namespace taxfiles::sef
