#pragma once
// The SEF II / eDoc file: owns the six blocks (0, C, E, F, H, 9), hands them
// the common settings and writes each block when its caller asks, closing
// the file with block 9 (one 9900 line per record type written, 9990, 9999).
//
// Typical use: set DT_INI, DT_FIN, Path and Arquivo; IniciaGeracao; fill a
// block through its RegistroXxxxNew operations and write it, block by block
// in the file's order (0, C, E, F, H, 9); FinalizaGeracao, also after a
// failure, so that the next IniciaGeracao begins a new file. Each block is
// written once per file; the caller chooses which blocks the file holds.

#include "taxfiles/common/FiscSPEDArquivo.h"
#include "taxfiles/sef/Bloco_0.h"
#include "taxfiles/sef/Bloco_9.h"
#include "taxfiles/sef/Bloco_C.h"
#include "taxfiles/sef/Bloco_E.h"
#include "taxfiles/sef/Bloco_F.h"
#include "taxfiles/sef/Bloco_H.h"
#include "taxfiles/sef/FiscSEF2Exception.h"

namespace taxfiles::sef {

// What the file is for: the generation screen chooses its blocks by it.
enum class TFiscSEF2Arquivo { aSEF, aEDOC };

class TFiscSEF2 : public taxfiles::TFiscSPEDArquivo<TBloco_9, EFiscSEF2Exception> {
public:
  TFiscSEF2();
  ~TFiscSEF2() override;

  TFiscSEF2Arquivo TipoArquivo = TFiscSEF2Arquivo::aSEF;

  TBloco_0 Bloco_0;
  TBloco_C Bloco_C;
  TBloco_E Bloco_E;
  TBloco_F Bloco_F;
  TBloco_H Bloco_H;
  TBloco_9 Bloco_9;

  // Each raises unless IniciaGeracao began a file, and does nothing for a
  // block already written.
  void WriteBloco_0();
  // Writes block 0 first when it is not yet written. FechaBloco false writes
  // the documents added so far and keeps the block open for more; a block
  // without data is always closed.
  void WriteBloco_C(bool FechaBloco);
  void WriteBloco_E();
  void WriteBloco_F();
  void WriteBloco_H();
  void WriteBloco_9();

  // Ends the file: every block's records are dropped and the next
  // IniciaGeracao begins a new file.
  void FinalizaGeracao();

private:
  void CopiaPeriodo() override;
  // The period should be one whole month, not in the future; a mismatch is
  // reported through OnError, not refused.
  void ChecagemInicial() override;
};

}  // namespace taxfiles::sef
