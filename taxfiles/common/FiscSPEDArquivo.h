#pragma once
// What the SPED file components (EFD ICMS/IPI, EFD-Contribuições) share: the
// settings that every block receives, the start of a file, the chain that
// writes a block and its 9900 entries, and block 9, which closes the file.
//
// Bloco9 is the file's block 9 (9900 list, 9001, 9990 and 9999 writers);
// Excecao is the file's exception class. The component that derives from it
// hands its blocks, in the file's order, to Configura from its constructor.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "taxfiles/common/FiscSPED.h"
#include "taxfiles/common/FiscTXTClass.h"

namespace taxfiles {

template <class Bloco9, class Excecao>
class TFiscSPEDArquivo {
public:
  TFiscSPEDArquivo(const TFiscSPEDArquivo&) = delete;
  TFiscSPEDArquivo& operator=(const TFiscSPEDArquivo&) = delete;
  virtual ~TFiscSPEDArquivo() = default;

  // Output folder, always ending with "/"; an empty value raises.
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& value) {
    std::string path = rtl::Trim(value);
    if (path.empty()) throw Excecao("Campo não pode ser vazio!");
    if (!path.ends_with('/')) path += '/';
    path_ = std::move(path);
  }
  // File name; a folder in the value goes to Path.
  const std::string& Arquivo() const { return arquivo_; }
  void SetArquivo(const std::string& value) {
    if (value == arquivo_) return;
    const std::filesystem::path file(value);
    arquivo_ = file.filename().string();
    if (file.has_parent_path()) SetPath(file.parent_path().string());
  }
  int LinhasBuffer() const { return txt_.LinhasBuffer(); }
  void SetLinhasBuffer(int value) { txt_.SetLinhasBuffer(value); }
  const std::string& Delimitador() const { return delimitador_; }
  void SetDelimitador(const std::string& value) {
    if (value.empty()) throw Excecao("Campo não pode ser vazio!");
    delimitador_ = value;
    for (auto* bloco : blocos_) bloco->Delimitador = value;
  }
  bool ReplaceDelimitador() const { return replaceDelimitador_; }
  void SetReplaceDelimitador(bool value) {
    replaceDelimitador_ = value;
    for (auto* bloco : blocos_) bloco->ReplaceDelimitador = value;
  }
  bool TrimString() const { return trimString_; }
  void SetTrimString(bool value) {
    trimString_ = value;
    for (auto* bloco : blocos_) bloco->TrimString = value;
  }
  const std::string& CurMascara() const { return curMascara_; }
  void SetCurMascara(const std::string& value) {
    if (value.empty()) throw Excecao("Campo não pode ser vazio! Para deixar sem mascara digite #");
    curMascara_ = value;
    for (auto* bloco : blocos_) bloco->CurMascara = value;
  }
  const TErrorEvent& OnError() const { return onError_; }
  void SetOnError(TErrorEvent value) {
    onError_ = value;
    txt_.OnError = value;
    for (auto* bloco : blocos_) bloco->OnError = value;
  }
  rtl::TDateTime DT_INI() const { return dtIni_; }
  void SetDT_INI(rtl::TDateTime value) {
    dtIni_ = value;
    for (auto* bloco : blocos_) bloco->DT_INI = value;
    CopiaPeriodo();
  }
  rtl::TDateTime DT_FIN() const { return dtFin_; }
  void SetDT_FIN(rtl::TDateTime value) {
    dtFin_ = value;
    for (auto* bloco : blocos_) bloco->DT_FIN = value;
    CopiaPeriodo();
  }
  bool Inicializado() const { return inicializado_; }
  const std::vector<std::string>& Conteudo() const { return txt_.Conteudo(); }

  // Checks the period and the path and clears every count; does nothing
  // while a file is already begun. The blocks are written to a temporary
  // file beside Path() + Arquivo(), which replaces that file only when block
  // 9 has closed it: until then an existing file of that name stays as it
  // was, and a run stopped (or killed) midway leaves no file under the name.
  void IniciaGeracao() {
    if (inicializado_) return;
    if (dtIni_.IsZero()) throw Excecao("Informe a data inicial das informações contidas no arquivo!");
    if (dtFin_.IsZero()) throw Excecao("Informe a data final das informações contidas no arquivo!");
    if (rtl::Trim(arquivo_).empty() || rtl::Trim(path_).empty())
      throw Excecao("Caminho ou nome do arquivo não informado!");
    try {
      arquivoNovo_ = std::make_unique<rtl::TFileReplacement>(path_ + arquivo_);
    } catch (const std::exception& e) {
      throw Excecao(e.what());
    }
    txt_.SetNomeArquivo(arquivoNovo_->TemporaryName());
    txt_.LimpaConteudo();
    for (auto* bloco : blocos_) {
      bloco->SetNomeArquivo(txt_.NomeArquivo());
      bloco->SetLinhasBuffer(txt_.LinhasBuffer());
      bloco->Gravado = false;
      bloco->LimpaConteudo();
      bloco->ResetCounts();
    }
    ChecagemInicial();
    bloco9_->Registro9900->Clear();
    bloco9_->Registro9999->QTD_LIN = 0;
    inicializado_ = true;
  }

protected:
  TFiscSPEDArquivo() = default;

  // The blocks in the file's order, block 9 last; then the defaults: 1000
  // lines a flush, the data folder, "|", "#0.00", trimmed fields.
  void Configura(std::vector<TFiscSPED*> blocos, Bloco9& bloco9) {
    blocos_ = std::move(blocos);
    bloco9_ = &bloco9;
    txt_.SetLinhasBuffer(1000);
    path_ = rtl::DataFolder();
    if (!path_.empty() && !path_.ends_with('/')) path_ += '/';
    SetDelimitador("|");
    SetReplaceDelimitador(false);
    SetCurMascara("#0.00");
    SetTrimString(true);
  }

  // The period also goes into the file's header record.
  virtual void CopiaPeriodo() = 0;
  // Checks of the period made when a file begins; they only report.
  virtual void ChecagemInicial() {}

  // Forgets the file begun: the next IniciaGeracao begins a new one. A file
  // that block 9 did not close is dropped; the old one stays.
  void Encerra() {
    for (auto* bloco : blocos_) bloco->SetNomeArquivo({});
    arquivoNovo_.reset();
    txt_.LimpaConteudo();
    inicializado_ = false;
  }
  // Raises unless IniciaGeracao ran (the first block's write checks it).
  void ExigeInicio() const {
    if (!inicializado_) throw Excecao("Métodos \"IniciaGeracao\" não foi executado");
  }
  const TFiscTXTClass& Txt() const { return txt_; }
  const std::vector<TFiscSPED*>& Blocos() const { return blocos_; }

  // Writes a whole block when its gate holds; nothing at all otherwise.
  template <class Write>
  void WriteBlock(TFiscSPED& bloco, bool gate, Write write) {
    if (gate) {
      write();
      AddEntries(bloco);
      bloco.WriteBuffer();
    }
    bloco.LimpaConteudo();
    bloco.Gravado = true;
  }

  // Writes a block that may come in portions; closes it when asked or when
  // it has no data. Only a closed block counts as written.
  template <class Open, class Close>
  void WritePortion(TFiscSPED& bloco, bool fecha, bool semDados, Open open, Close close) {
    open();
    if (semDados) fecha = true;
    if (fecha) {
      close();
      AddEntries(bloco);
    }
    bloco.WriteBuffer();
    bloco.LimpaConteudo();
    bloco.Gravado = fecha;
  }

  // Block 9 lists itself too: 9001, one 9900 per entry, 9990 and 9999, whose
  // count is every line the blocks wrote.
  void WriteBloco9() {
    Bloco9& b9 = *bloco9_;
    const int entries = b9.Registro9900->Count() + 4;
    AddEntry("9001", 1);
    AddEntry("9900", entries);
    AddEntry("9990", 1);
    AddEntry("9999", 1);
    b9.WriteRegistro9001();
    b9.WriteRegistro9900();
    b9.WriteRegistro9990();
    int lines = 1;  // the 9999 line itself
    for (auto* bloco : blocos_) lines += bloco->LinesWritten();
    b9.Registro9999->QTD_LIN = lines;
    b9.WriteRegistro9999();
    b9.WriteBuffer();
    b9.LimpaConteudo();
    // Complete: the new file takes the name.
    for (auto* bloco : blocos_) bloco->SetNomeArquivo({});
    try {
      arquivoNovo_->Commit();
    } catch (const std::exception& e) {
      throw Excecao(e.what());
    }
    arquivoNovo_.reset();
  }

private:
  void AddEntries(const TFiscSPED& bloco) {
    for (const auto& count : bloco.RecordCounts()) AddEntry(count.REG, count.Count);
  }
  void AddEntry(const std::string& reg, int count) {
    auto* entry = bloco9_->Registro9900New();
    entry->REG_BLC = reg;
    entry->QTD_REG_BLC = count;
  }

  std::vector<TFiscSPED*> blocos_;
  Bloco9* bloco9_ = nullptr;
  TFiscTXTClass txt_;
  std::unique_ptr<rtl::TFileReplacement> arquivoNovo_;  // the file being written, until block 9 closes it
  std::string arquivo_;
  bool inicializado_ = false;
  TErrorEvent onError_;
  rtl::TDateTime dtIni_;
  rtl::TDateTime dtFin_;
  std::string path_;
  std::string delimitador_;
  bool replaceDelimitador_ = false;
  bool trimString_ = false;
  std::string curMascara_;
};

}  // namespace taxfiles
