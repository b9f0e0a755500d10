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

#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "taxfiles/common/FiscTXTClass.h"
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

class TFiscSPEDPisCofins {
public:
  TFiscSPEDPisCofins();
  TFiscSPEDPisCofins(const TFiscSPEDPisCofins&) = delete;
  TFiscSPEDPisCofins& operator=(const TFiscSPEDPisCofins&) = delete;
  ~TFiscSPEDPisCofins();

  // Output folder, always ending with "/"; an empty value raises.
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& value);
  // File name; a folder in the value goes to Path.
  const std::string& Arquivo() const { return arquivo_; }
  void SetArquivo(const std::string& value);
  int LinhasBuffer() const { return txt_.LinhasBuffer(); }
  void SetLinhasBuffer(int value) { txt_.SetLinhasBuffer(value); }
  const std::string& Delimitador() const { return delimitador_; }
  void SetDelimitador(const std::string& value);
  bool ReplaceDelimitador() const { return replaceDelimitador_; }
  void SetReplaceDelimitador(bool value);
  bool TrimString() const { return trimString_; }
  void SetTrimString(bool value);
  const std::string& CurMascara() const { return curMascara_; }
  void SetCurMascara(const std::string& value);
  const taxfiles::TErrorEvent& OnError() const { return onError_; }
  void SetOnError(taxfiles::TErrorEvent value);
  rtl::TDateTime DT_INI() const { return dtIni_; }
  void SetDT_INI(rtl::TDateTime value);
  rtl::TDateTime DT_FIN() const { return dtFin_; }
  void SetDT_FIN(rtl::TDateTime value);
  bool Inicializado() const { return inicializado_; }
  const std::vector<std::string>& Conteudo() const { return txt_.Conteudo(); }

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

  // Checks the period and the path, deletes an existing file of that name and
  // clears every count; does nothing while a file is already begun.
  void IniciaGeracao();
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
  // The blocks in the file's order.
  std::vector<taxfiles::TFiscSPED*> Blocos();
  // Blocks A, C, D, F, I, M, P and 1 start without data until a caller fills them.
  void MarcaBlocosSemDados();
  // Writes a whole block when its gate holds; nothing at all otherwise.
  template <class Write>
  void WriteBlock(taxfiles::TFiscSPED& bloco, bool gate, Write write);
  // Writes a block that may come in portions; closes it when asked or when
  // it has no data.
  template <class Open, class Close>
  void WritePortion(taxfiles::TFiscSPED& bloco, bool fecha, bool semDados, Open open, Close close);
  void AddEntries(const taxfiles::TFiscSPED& bloco);
  void AddEntry(const std::string& reg, int count);

  taxfiles::TFiscTXTClass txt_;
  std::string arquivo_;
  bool inicializado_ = false;
  taxfiles::TErrorEvent onError_;
  rtl::TDateTime dtIni_;
  rtl::TDateTime dtFin_;
  std::string path_;
  std::string delimitador_;
  bool replaceDelimitador_ = false;
  bool trimString_ = false;
  std::string curMascara_;
};

}  // namespace taxfiles::contribuicoes
