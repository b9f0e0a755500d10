#pragma once
// The EFD-Contribuições (PIS/Pasep and Cofins) file: owns the ten blocks,
// hands them the common settings, writes them in the file's order (0, A, C,
// D, F, I, M, P, 1, 9) and closes the file with block 9 (one 9900 line per
// record type written, 9990, 9999).
//
// Typical use: set DT_INI, DT_FIN, Path and Arquivo; IniciaGeracao; fill the
// blocks through their RegistroXxxxNew operations; WriteBloco_0 ... WriteBloco_9.
// Blocks A and C may be written in portions (FechaBloco false) while the
// caller goes on adding documents. Finishing block 9 ends the file: every block
// is emptied and the component is ready for the next file.

#include <utility>

#include "taxfiles/common/FiscSPEDArquivo.h"
#include "taxfiles/contribuicoes/Bloco_0.h"
#include "taxfiles/contribuicoes/Bloco_1.h"
#include "taxfiles/contribuicoes/Bloco_9.h"
#include "taxfiles/contribuicoes/Bloco_A.h"
#include "taxfiles/contribuicoes/Bloco_C.h"
#include "taxfiles/contribuicoes/Bloco_D.h"
#include "taxfiles/contribuicoes/Bloco_F.h"
#include "taxfiles/contribuicoes/Bloco_I.h"
#include "taxfiles/contribuicoes/Bloco_M.h"
#include "taxfiles/contribuicoes/Bloco_P.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofinsException.h"

namespace taxfiles::contribuicoes {

// Publishes the callbacks of block C's fiscal-printer item records; the
// handlers live in the block.
class TEventsBloco_C {
public:
  explicit TEventsBloco_C(TBloco_C& bloco) : bloco_(&bloco) {}

  const TWriteRegistroC481Event& OnBeforeWriteRegistroC481() const { return bloco_->OnBeforeWriteRegistroC481; }
  void SetOnBeforeWriteRegistroC481(TWriteRegistroC481Event value) {
    bloco_->OnBeforeWriteRegistroC481 = std::move(value);
  }
  const TWriteRegistroC485Event& OnBeforeWriteRegistroC485() const { return bloco_->OnBeforeWriteRegistroC485; }
  void SetOnBeforeWriteRegistroC485(TWriteRegistroC485Event value) {
    bloco_->OnBeforeWriteRegistroC485 = std::move(value);
  }
  const TWriteRegistroC491Event& OnBeforeWriteRegistroC491() const { return bloco_->OnBeforeWriteRegistroC491; }
  void SetOnBeforeWriteRegistroC491(TWriteRegistroC491Event value) {
    bloco_->OnBeforeWriteRegistroC491 = std::move(value);
  }
  const TWriteRegistroC495Event& OnBeforeWriteRegistroC495() const { return bloco_->OnBeforeWriteRegistroC495; }
  void SetOnBeforeWriteRegistroC495(TWriteRegistroC495Event value) {
    bloco_->OnBeforeWriteRegistroC495 = std::move(value);
  }

private:
  TBloco_C* bloco_;
};

class TFiscSPEDPisCofins : public taxfiles::TFiscSPEDArquivo<TBloco_9, EFiscSPEDPisCofinsException> {
public:
  TFiscSPEDPisCofins();
  ~TFiscSPEDPisCofins() override;

  TBloco_0 Bloco_0;
  TBloco_1 Bloco_1;
  TBloco_9 Bloco_9;
  TBloco_A Bloco_A;
  TBloco_C Bloco_C;
  TBloco_D Bloco_D;
  TBloco_F Bloco_F;
  TBloco_I Bloco_I;
  TBloco_M Bloco_M;
  TBloco_P Bloco_P;
  TEventsBloco_C EventsBloco_C;

  // Drops every block's records and lines; the blocks after 0 say again that
  // they have no data.
  void LimpaRegistros();
  // Ends a file: LimpaRegistros, and the next IniciaGeracao begins a new one.
  void FinalizaGeracao();

  // Each writes the unwritten blocks before it first; a block is written once.
  void WriteBloco_0();
  // FechaBloco false writes a portion of block A (or C) and keeps it open.
  void WriteBloco_A(bool FechaBloco);
  void WriteBloco_C(bool FechaBloco);
  void WriteBloco_D();
  void WriteBloco_F();
  // Only for periods from January 2014.
  void WriteBloco_I();
  void WriteBloco_M();
  // Only when block 0 wrote a 0145 or P001 says there is no data.
  void WriteBloco_P();
  void WriteBloco_1();
  // Writes block 9 and ends the file.
  void WriteBloco_9();

private:
  void CopiaPeriodo() override;
  // Blocks A, C, D, F, I, M, P and 1 start without data until a caller fills them.
  void MarcaBlocosSemDados();
  // The gate of block P (the table's component lines).
  bool BlocoPDevido() const;
};

}  // namespace taxfiles::contribuicoes
