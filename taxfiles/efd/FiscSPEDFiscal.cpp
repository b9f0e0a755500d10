#include "taxfiles/efd/FiscSPEDFiscal.h"

#include <filesystem>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace taxfiles::efd {

namespace {

const rtl::TDateTime kInicioBlocoB = rtl::TDateTime::EncodeDate(2019, 1, 1);
const rtl::TDateTime kInicioBlocoG = rtl::TDateTime::EncodeDate(2011, 1, 1);
const rtl::TDateTime kInicioBlocoK = rtl::TDateTime::EncodeDate(2016, 1, 1);

}  // namespace

TFiscSPEDFiscal::TFiscSPEDFiscal() : EventsBloco_0(Bloco_0), EventsBloco_C(Bloco_C), ChecksBloco_C(Bloco_C) {
  txt_.SetLinhasBuffer(1000);
  Bloco_1.Bloco_0 = &Bloco_0;
  Bloco_B.Bloco_0 = &Bloco_0;
  Bloco_C.Bloco_0 = &Bloco_0;
  Bloco_D.Bloco_0 = &Bloco_0;
  Bloco_E.Bloco_0 = &Bloco_0;
  Bloco_G.Bloco_0 = &Bloco_0;
  Bloco_H.Bloco_0 = &Bloco_0;
  Bloco_K.Bloco_0 = &Bloco_0;
  path_ = rtl::DataFolder();
  if (!path_.empty() && !path_.ends_with('/')) path_ += '/';
  SetDelimitador("|");
  SetReplaceDelimitador(false);
  SetCurMascara("#0.00");
  SetTrimString(true);
}

TFiscSPEDFiscal::~TFiscSPEDFiscal() = default;

std::vector<taxfiles::TFiscSPED*> TFiscSPEDFiscal::Blocos() {
  return {&Bloco_0, &Bloco_B, &Bloco_C, &Bloco_D, &Bloco_E, &Bloco_G, &Bloco_H, &Bloco_K, &Bloco_1, &Bloco_9};
}

void TFiscSPEDFiscal::SetPath(const std::string& value) {
  std::string path = rtl::Trim(value);
  if (path.empty()) throw EFiscSPEDFiscalException("Campo não pode ser vazio!");
  if (!path.ends_with('/')) path += '/';
  path_ = std::move(path);
}

void TFiscSPEDFiscal::SetArquivo(const std::string& value) {
  if (value == arquivo_) return;
  const std::filesystem::path file(value);
  arquivo_ = file.filename().string();
  if (file.has_parent_path()) SetPath(file.parent_path().string());
}

void TFiscSPEDFiscal::SetDelimitador(const std::string& value) {
  if (value.empty()) throw EFiscSPEDFiscalException("Campo não pode ser vazio!");
  delimitador_ = value;
  for (auto* bloco : Blocos()) bloco->Delimitador = value;
}

void TFiscSPEDFiscal::SetReplaceDelimitador(bool value) {
  replaceDelimitador_ = value;
  for (auto* bloco : Blocos()) bloco->ReplaceDelimitador = value;
}

void TFiscSPEDFiscal::SetTrimString(bool value) {
  trimString_ = value;
  for (auto* bloco : Blocos()) bloco->TrimString = value;
}

void TFiscSPEDFiscal::SetCurMascara(const std::string& value) {
  if (value.empty()) throw EFiscSPEDFiscalException("Campo não pode ser vazio! Para deixar sem mascara digite #");
  curMascara_ = value;
  for (auto* bloco : Blocos()) bloco->CurMascara = value;
}

void TFiscSPEDFiscal::SetOnError(taxfiles::TErrorEvent value) {
  onError_ = value;
  txt_.OnError = value;
  for (auto* bloco : Blocos()) bloco->OnError = value;
}

void TFiscSPEDFiscal::SetDT_INI(rtl::TDateTime value) {
  dtIni_ = value;
  for (auto* bloco : Blocos()) bloco->DT_INI = value;
  Bloco_0.Registro0000->DT_INI = value;
}

void TFiscSPEDFiscal::SetDT_FIN(rtl::TDateTime value) {
  dtFin_ = value;
  for (auto* bloco : Blocos()) bloco->DT_FIN = value;
  Bloco_0.Registro0000->DT_FIN = value;
}

void TFiscSPEDFiscal::IniciaGeracao() {
  if (inicializado_) return;
  if (dtIni_.IsZero())
    throw EFiscSPEDFiscalException("Informe a data inicial das informações contidas no arquivo!");
  if (dtFin_.IsZero()) throw EFiscSPEDFiscalException("Informe a data final das informações contidas no arquivo!");
  if (rtl::Trim(arquivo_).empty() || rtl::Trim(path_).empty())
    throw EFiscSPEDFiscalException("Caminho ou nome do arquivo não informado!");

  txt_.SetNomeArquivo(path_ + arquivo_);
  txt_.Reset();
  for (auto* bloco : Blocos()) {
    bloco->SetNomeArquivo(txt_.NomeArquivo());
    bloco->SetLinhasBuffer(txt_.LinhasBuffer());
    bloco->Gravado = false;
    bloco->Conteudo().clear();
    bloco->ResetCounts();
  }
  txt_.Check(dtIni_.Day() == 1,
             "CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!");
  txt_.Check(dtIni_ <= dtFin_, "CHECAGEM INICIAL: A data final deve se maior que a data inicial!");
  txt_.Check(dtFin_.DateOnly() == dtFin_.EndOfMonth(),
             "CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!");
  Bloco_9.Registro9900->Clear();
  Bloco_9.Registro9999->QTD_LIN = 0;
  inicializado_ = true;
}

void TFiscSPEDFiscal::CancelaGeracao() { ResetBlocks(); }

void TFiscSPEDFiscal::ResetBlocks() {
  for (auto* bloco : Blocos()) {
    bloco->LimpaRegistros();
    bloco->Gravado = false;
  }
  // The fresh 0000 keeps the component's period, as the setters gave it.
  Bloco_0.Registro0000->DT_INI = dtIni_;
  Bloco_0.Registro0000->DT_FIN = dtFin_;
  txt_.Conteudo().clear();
  inicializado_ = false;
}

void TFiscSPEDFiscal::AddEntry(const std::string& reg, int count) {
  TRegistro9900* entry = Bloco_9.Registro9900New();
  entry->REG_BLC = reg;
  entry->QTD_REG_BLC = count;
}

void TFiscSPEDFiscal::AddEntries(const taxfiles::TFiscSPED& bloco) {
  for (const auto& count : bloco.RecordCounts()) AddEntry(count.REG, count.Count);
}

template <class Write>
void TFiscSPEDFiscal::WriteBlock(taxfiles::TFiscSPED& bloco, bool gate, Write write) {
  if (gate) {
    write();
    AddEntries(bloco);
    bloco.WriteBuffer();
  }
  bloco.Conteudo().clear();
  bloco.Gravado = true;
}

void TFiscSPEDFiscal::WriteBloco_0() {
  if (Bloco_0.Gravado) return;
  if (!inicializado_) throw EFiscSPEDFiscalException("Métodos \"IniciaGeracao\" não foi executado");
  WriteBlock(Bloco_0, true, [this] {
    Bloco_0.WriteRegistro0000();
    Bloco_0.WriteRegistro0001();
    Bloco_0.WriteRegistro0990();
  });
}

void TFiscSPEDFiscal::WriteBloco_B() {
  if (Bloco_B.Gravado) return;
  WriteBloco_0();
  WriteBlock(Bloco_B, dtIni_ >= kInicioBlocoB, [this] {
    Bloco_B.WriteRegistroB001();
    Bloco_B.WriteRegistroB990();
  });
}

void TFiscSPEDFiscal::WriteBloco_C(bool FechaBloco) {
  if (Bloco_C.Gravado) return;
  WriteBloco_B();
  Bloco_C.WriteRegistroC001();
  if (Bloco_C.RegistroC001->IND_MOV == TFiscIndMov::imSemDados) FechaBloco = true;
  if (FechaBloco) {
    Bloco_C.WriteRegistroC990();
    AddEntries(Bloco_C);
  }
  Bloco_C.WriteBuffer();
  Bloco_C.Conteudo().clear();
  Bloco_C.Gravado = FechaBloco;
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
  WriteBlock(Bloco_G, dtIni_ >= kInicioBlocoG, [this] {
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
  WriteBlock(Bloco_K, dtIni_ >= kInicioBlocoK, [this] {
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
  // Block 9 lists itself too: 9001, one 9900 per entry, 9990 and 9999.
  const int entries = Bloco_9.Registro9900->Count() + 4;
  AddEntry("9001", 1);
  AddEntry("9900", entries);
  AddEntry("9990", 1);
  AddEntry("9999", 1);
  Bloco_9.WriteRegistro9001();
  Bloco_9.WriteRegistro9900();
  Bloco_9.WriteRegistro9990();
  int lines = 1;  // the 9999 line itself
  for (auto* bloco : Blocos()) lines += bloco->LinesWritten();
  Bloco_9.Registro9999->QTD_LIN = lines;
  Bloco_9.WriteRegistro9999();
  Bloco_9.WriteBuffer();
  Bloco_9.Conteudo().clear();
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
