#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"

#include <filesystem>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace taxfiles::contribuicoes {

namespace {

const rtl::TDateTime kInicioBlocoI = rtl::TDateTime::EncodeDate(2014, 1, 1);

}  // namespace

TFiscSPEDPisCofins::TFiscSPEDPisCofins() : EventsBloco_C(Bloco_C) {
  txt_.SetLinhasBuffer(1000);
  Bloco_1.Bloco_0 = &Bloco_0;
  Bloco_A.Bloco_0 = &Bloco_0;
  Bloco_C.Bloco_0 = &Bloco_0;
  Bloco_D.Bloco_0 = &Bloco_0;
  Bloco_F.Bloco_0 = &Bloco_0;
  Bloco_I.Bloco_0 = &Bloco_0;
  Bloco_M.Bloco_0 = &Bloco_0;
  Bloco_P.Bloco_0 = &Bloco_0;
  MarcaBlocosSemDados();
  path_ = rtl::DataFolder();
  if (!path_.empty() && !path_.ends_with('/')) path_ += '/';
  SetDelimitador("|");
  SetReplaceDelimitador(false);
  SetCurMascara("#0.00");
  SetTrimString(true);
}

TFiscSPEDPisCofins::~TFiscSPEDPisCofins() = default;

std::vector<taxfiles::TFiscSPED*> TFiscSPEDPisCofins::Blocos() {
  return {&Bloco_0, &Bloco_A, &Bloco_C, &Bloco_D, &Bloco_F, &Bloco_I, &Bloco_M, &Bloco_P, &Bloco_1, &Bloco_9};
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

void TFiscSPEDPisCofins::SetPath(const std::string& value) {
  std::string path = rtl::Trim(value);
  if (path.empty()) throw EFiscSPEDPisCofinsException("Campo não pode ser vazio!");
  if (!path.ends_with('/')) path += '/';
  path_ = std::move(path);
}

void TFiscSPEDPisCofins::SetArquivo(const std::string& value) {
  if (value == arquivo_) return;
  const std::filesystem::path file(value);
  arquivo_ = file.filename().string();
  if (file.has_parent_path()) SetPath(file.parent_path().string());
}

void TFiscSPEDPisCofins::SetDelimitador(const std::string& value) {
  if (value.empty()) throw EFiscSPEDPisCofinsException("Campo não pode ser vazio!");
  delimitador_ = value;
  for (auto* bloco : Blocos()) bloco->Delimitador = value;
}

void TFiscSPEDPisCofins::SetReplaceDelimitador(bool value) {
  replaceDelimitador_ = value;
  for (auto* bloco : Blocos()) bloco->ReplaceDelimitador = value;
}

void TFiscSPEDPisCofins::SetTrimString(bool value) {
  trimString_ = value;
  for (auto* bloco : Blocos()) bloco->TrimString = value;
}

void TFiscSPEDPisCofins::SetCurMascara(const std::string& value) {
  if (value.empty()) throw EFiscSPEDPisCofinsException("Campo não pode ser vazio! Para deixar sem mascara digite #");
  curMascara_ = value;
  for (auto* bloco : Blocos()) bloco->CurMascara = value;
}

void TFiscSPEDPisCofins::SetOnError(taxfiles::TErrorEvent value) {
  onError_ = value;
  txt_.OnError = value;
  for (auto* bloco : Blocos()) bloco->OnError = value;
}

void TFiscSPEDPisCofins::SetDT_INI(rtl::TDateTime value) {
  dtIni_ = value;
  for (auto* bloco : Blocos()) bloco->DT_INI = value;
  Bloco_0.Registro0000->DT_INI = value;
}

void TFiscSPEDPisCofins::SetDT_FIN(rtl::TDateTime value) {
  dtFin_ = value;
  for (auto* bloco : Blocos()) bloco->DT_FIN = value;
  Bloco_0.Registro0000->DT_FIN = value;
}

void TFiscSPEDPisCofins::IniciaGeracao() {
  if (inicializado_) return;
  if (dtIni_.IsZero())
    throw EFiscSPEDPisCofinsException("Informe a data inicial das informações contidas no arquivo!");
  if (dtFin_.IsZero()) throw EFiscSPEDPisCofinsException("Informe a data final das informações contidas no arquivo!");
  if (rtl::Trim(arquivo_).empty() || rtl::Trim(path_).empty())
    throw EFiscSPEDPisCofinsException("Caminho ou nome do arquivo não informado!");

  txt_.SetNomeArquivo(path_ + arquivo_);
  txt_.Reset();
  for (auto* bloco : Blocos()) {
    bloco->SetNomeArquivo(txt_.NomeArquivo());
    bloco->SetLinhasBuffer(txt_.LinhasBuffer());
    bloco->Gravado = false;
    bloco->Conteudo().clear();
    bloco->ResetCounts();
  }
  Bloco_9.Registro9900->Clear();
  Bloco_9.Registro9999->QTD_LIN = 0;
  inicializado_ = true;
}

void TFiscSPEDPisCofins::LimpaRegistros() {
  for (auto* bloco : Blocos()) {
    bloco->LimpaRegistros();
    bloco->Gravado = false;
  }
  MarcaBlocosSemDados();
  // The fresh 0000 keeps the component's period, as the setters gave it.
  Bloco_0.Registro0000->DT_INI = dtIni_;
  Bloco_0.Registro0000->DT_FIN = dtFin_;
}

void TFiscSPEDPisCofins::FinalizaGeracao() {
  LimpaRegistros();
  txt_.Conteudo().clear();
  inicializado_ = false;
}

void TFiscSPEDPisCofins::AddEntry(const std::string& reg, int count) {
  TRegistro9900* entry = Bloco_9.Registro9900New();
  entry->REG_BLC = reg;
  entry->QTD_REG_BLC = count;
}

void TFiscSPEDPisCofins::AddEntries(const taxfiles::TFiscSPED& bloco) {
  for (const auto& count : bloco.RecordCounts()) AddEntry(count.REG, count.Count);
}

template <class Write>
void TFiscSPEDPisCofins::WriteBlock(taxfiles::TFiscSPED& bloco, bool gate, Write write) {
  if (gate) {
    write();
    AddEntries(bloco);
    bloco.WriteBuffer();
  }
  bloco.Conteudo().clear();
  bloco.Gravado = true;
}

template <class Open, class Close>
void TFiscSPEDPisCofins::WritePortion(taxfiles::TFiscSPED& bloco, bool fecha, bool semDados, Open open,
                                      Close close) {
  open();
  if (semDados) fecha = true;
  if (fecha) {
    close();
    AddEntries(bloco);
  }
  bloco.WriteBuffer();
  bloco.Conteudo().clear();
  bloco.Gravado = fecha;
}

void TFiscSPEDPisCofins::WriteBloco_0() {
  if (Bloco_0.Gravado) return;
  if (!inicializado_) throw EFiscSPEDPisCofinsException("Métodos \"IniciaGeracao\" não foi executado");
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
  WriteBlock(Bloco_I, dtIni_ >= kInicioBlocoI, [this] {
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
  FinalizaGeracao();
}

}  // namespace taxfiles::contribuicoes
