#pragma once
// The notes the NF-e component works on. Each item holds one note as the
// document model with its generated and signed XML and the messages of its
// validation; it writes, signs (reading the signature back, and for an NFC-e
// adding the QR code and consultation address), validates, verifies, saves,
// prints through the linked DANFE and reads a note back from XML. The
// collection loads notes from files and texts and applies the item
// operations to all its items.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "nfe/model/NFe.h"
#include "nfe/model/NFeW.h"
#include "nfe/readers/NFeR.h"

namespace nfe {

class TFiscNFe;

class NotaFiscal {
public:
  // The note's defaults come from the component's settings.
  explicit NotaFiscal(TFiscNFe& AFiscNFe);
  NotaFiscal(const NotaFiscal&) = delete;
  NotaFiscal& operator=(const NotaFiscal&) = delete;

  TNFe& NFe() { return *nfe_; }
  const TNFe& NFe() const { return *nfe_; }

  const std::string& XML() const { return xmlOriginal_; }
  bool XML(const std::string& valor) { return LerXML(valor); }
  const std::string& XMLOriginal() const { return xmlOriginal_; }
  // Stored in UTF-8 with its declaration; a text holding a signature is
  // also the signed XML, any other leaves the signed XML empty.
  void XMLOriginal(const std::string& valor);
  // Signs the note first when it is not signed yet.
  const std::string& XMLAssinado();

  std::string NomeArq;

  bool Confirmada() const;  // a final protocol: authorised or denied
  bool Processada() const;
  bool Cancelada() const;
  bool Autorizada() const;
  bool Denegada() const;
  int cStat() const { return nfe_->ProcNFe.cStat; }
  const std::string& Msg() const { return nfe_->ProcNFe.xMotivo; }
  std::string NumID() const;  // the 44 digits of the access key
  const std::string& Alertas() const { return alertas_; }
  const std::string& ErroValidacao() const { return erroValidacao_; }
  const std::string& ErroValidacaoCompleto() const { return erroValidacaoCompleto_; }
  const std::string& ErroRegrasdeNegocios() const { return erroRegrasdeNegocios_; }

  std::string GerarXML();
  void Assinar();
  // Raises EFiscNFeException with the note's number and alerts on failure.
  void Validar();
  bool VerificarAssinatura();
  bool LerXML(const std::string& AXML);

  bool GravarXML(const std::string& NomeArquivo = {}, const std::string& PathArquivo = {});
  bool GravarStream(std::ostream& AStream);
  std::string CalcularNomeArquivoCompleto(const std::string& NomeArquivo = {}, const std::string& PathArquivo = {});

  void Imprimir();
  void ImprimirPDF();
  bool ImprimirPDF(std::ostream& AStream);

private:
  // Writes the note with the component's settings into the writer's text,
  // leaving XMLOriginal as it was.
  void EscreverXML();
  std::string CalcularNomeArquivo() const;
  std::string CalcularPathArquivo();
  void ExigirDANFE() const;

  TFiscNFe& fiscNFe_;
  std::unique_ptr<TNFe> nfe_;
  TNFeW writer_;
  TNFeR reader_;
  std::string xmlOriginal_;
  bool assinado_ = false;  // xmlOriginal_ holds a signature: it is the signed text too
  std::string alertas_, erroValidacao_, erroValidacaoCompleto_, erroRegrasdeNegocios_;
};

class TNotasFiscais {
public:
  explicit TNotasFiscais(TFiscNFe& AFiscNFe) : fiscNFe_(AFiscNFe) {}
  TNotasFiscais(const TNotasFiscais&) = delete;
  TNotasFiscais& operator=(const TNotasFiscais&) = delete;

  TFiscNFe& FiscNFe() { return fiscNFe_; }
  std::string GetNamePath() const { return "NotaFiscal"; }

  int Count() const { return static_cast<int>(itens_.size()); }
  // Zero-based; std::out_of_range outside the list.
  NotaFiscal& Items(int Index);
  NotaFiscal& GetItem(int Index) { return Items(Index); }
  NotaFiscal& operator[](int Index) { return Items(Index); }
  // The note at Index becomes a copy of Valor (its XML read again).
  void SetItem(int Index, NotaFiscal& Valor);
  NotaFiscal& Add();
  NotaFiscal& Insert(int Index);
  void Clear() { itens_.clear(); }

  void GerarNFe();
  void Assinar();
  void Validar();
  bool VerificarAssinatura(std::string& Erros);

  void Imprimir();
  void ImprimirCancelado();
  void ImprimirResumido();
  void ImprimirPDF();
  void ImprimirPDF(std::ostream& AStream);
  void ImprimirResumidoPDF();
  void ImprimirResumidoPDF(std::ostream& AStream);

  // Every NFe of the text (bare, or in nfeProc or procNFe) becomes a note;
  // true when the collection is not empty afterwards. A note that cannot be
  // read (cut short, not well-formed, no NF-e) raises EFiscDFeException with
  // the reason and is not added. A file that is not blank but holds no note
  // (an event, a note with prefixed elements, another document) raises it
  // too, and an empty file EFiscNFeException; LoadFromString and
  // LoadFromStream just give false for those.
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe = false);
  bool LoadFromStream(std::istream& AStream, bool AGerarNFe = false);
  bool LoadFromString(const std::string& AXMLString, bool AGerarNFe = false);
  // Each note under its default name and folder, or the folder and name given.
  bool GravarXML(const std::string& APathNomeArquivo = {});

private:
  bool Carregar(const std::string& AXMLString, bool AGerarNFe, bool explicarSemNota);
  void LerNota(const std::string& documento, bool AGerarNFe);

  TFiscNFe& fiscNFe_;
  std::vector<std::unique_ptr<NotaFiscal>> itens_;
};

}  // namespace nfe
