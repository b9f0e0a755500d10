#pragma once
// The EFD ICMS/IPI file: owns the ten blocks, hands them the common
// settings, writes them in the file's order with their date gates and closes
// the file with block 9 (one 9900 line per record type written, 9990, 9999).
//
// Typical use: set DT_INI, DT_FIN, Path and Arquivo; IniciaGeracao; fill the
// blocks through their RegistroXxxxNew operations; WriteBloco_0 ... WriteBloco_9.
// Finishing block 9 ends the file: every block is emptied and the component
// is ready for the next file.

#include "taxfiles/common/FiscSPEDArquivo.h"
#include "taxfiles/efd/Bloco_0.h"
#include "taxfiles/efd/Bloco_1.h"
#include "taxfiles/efd/Bloco_9.h"
#include "taxfiles/efd/Bloco_B.h"
#include "taxfiles/efd/Bloco_C.h"
#include "taxfiles/efd/Bloco_D.h"
#include "taxfiles/efd/Bloco_E.h"
#include "taxfiles/efd/Bloco_G.h"
#include "taxfiles/efd/Bloco_H.h"
#include "taxfiles/efd/Bloco_K.h"
#include "taxfiles/efd/FiscSPEDFiscalException.h"

namespace taxfiles::efd {

class TFiscSPEDFiscal : public taxfiles::TFiscSPEDArquivo<TBloco_9, EFiscSPEDFiscalException> {
public:
  TFiscSPEDFiscal();
  ~TFiscSPEDFiscal() override;

  TBloco_0 Bloco_0;
  TBloco_1 Bloco_1;
  TBloco_B Bloco_B;
  TBloco_C Bloco_C;
  TBloco_D Bloco_D;
  TBloco_E Bloco_E;
  TBloco_G Bloco_G;
  TBloco_H Bloco_H;
  TBloco_K Bloco_K;
  TBloco_9 Bloco_9;
  TEventsBloco_0 EventsBloco_0;
  TEventsBloco_B EventsBloco_B;
  TEventsBloco_C EventsBloco_C;
  TChecksBloco_C ChecksBloco_C;
  TEventsBloco_D EventsBloco_D;
  TEventsBloco_E EventsBloco_E;

  // Drops every block's records and lines; the next file starts afresh.
  void CancelaGeracao();

  // Each writes the unwritten blocks before it first; a block is written once.
  void WriteBloco_0();
  void WriteBloco_B();
  // FechaBloco false writes a portion of block C and keeps it open.
  void WriteBloco_C(bool FechaBloco);
  void WriteBloco_D();
  void WriteBloco_E();
  void WriteBloco_G();
  void WriteBloco_H();
  void WriteBloco_K();
  void WriteBloco_1();
  // Writes block 9 and ends the file.
  void WriteBloco_9();
  // The whole file in one call.
  void SaveFileTXT();

private:
  void CopiaPeriodo() override;
  // The period should be whole months; a mismatch is reported, not refused.
  void ChecagemInicial() override;
  // Empties every block so that the next file starts clean.
  void ResetBlocks();
};

}  // namespace taxfiles::efd
