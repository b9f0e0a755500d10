#pragma once
// The EFD ICMS/IPI file: owns the ten blocks, hands them the common
// settings, writes them in the file's order with their date gates and closes
// the file with block 9 (one 9900 line per record type written, 9990, 9999).
//
// Typical use: set DT_INI, DT_FIN, Path and Arquivo; IniciaGeracao; fill the
// blocks through their RegistroXxxxNew operations; WriteBloco_0 ... WriteBloco_9.
// Finishing block 9 ends the file: every block is emptied and the component
// is ready for the next file.

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "taxfiles/common/FiscTXTClass.h"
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

class TFiscSPEDFiscal {
public:
  TFiscSPEDFiscal();
  TFiscSPEDFiscal(const TFiscSPEDFiscal&) = delete;
  TFiscSPEDFiscal& operator=(const TFiscSPEDFiscal&) = delete;
  ~TFiscSPEDFiscal();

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
  TBloco_B Bloco_B;
  TBloco_C Bloco_C;
  TBloco_D Bloco_D;
  TBloco_E Bloco_E;
  TBloco_G Bloco_G;
  TBloco_H Bloco_H;
  TBloco_K Bloco_K;
  TBloco_9 Bloco_9;
  TEventsBloco_0 EventsBloco_0;
  TEventsBloco_C EventsBloco_C;
  TChecksBloco_C ChecksBloco_C;

  // Checks the period and the path and deletes an existing file of that name;
  // does nothing while a file is already begun.
  void IniciaGeracao();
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
  // The blocks in the file's order.
  std::vector<taxfiles::TFiscSPED*> Blocos();
  // Writes a whole block when its date gate holds; nothing at all otherwise.
  template <class Write>
  void WriteBlock(taxfiles::TFiscSPED& bloco, bool gate, Write write);
  void AddEntries(const taxfiles::TFiscSPED& bloco);
  void AddEntry(const std::string& reg, int count);
  // Empties every block so that the next file starts clean.
  void ResetBlocks();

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

}  // namespace taxfiles::efd
