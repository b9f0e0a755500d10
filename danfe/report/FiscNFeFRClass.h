#pragma once
// The dataset builder and printer behind the report DANFEs: it fills the 18
// datasets a layout binds to (their names and fields are the contract with
// the layouts), builds the chosen layout through the report model, prepares
// the pages and sends them to the preview, the printer or PDF.
//
// Layouts are our own, built in code (Layouts.h). A template setting names
// one by its name ("DANFeRetrato") or by a file whose name, without folder
// and extension, is that name (".../Danfe/DANFeRetrato.fr3").

#include <iosfwd>
#include <memory>
#include <string>

#include "danfe/base/ComponenteNFe.h"
#include "platform/db/ClientDataSet.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"

namespace danfe {

class TFiscDFeDANFeReport;

// Errors of the report DANFEs.
class EFiscNFeDANFEFR : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TPrintMode { pmDefault, pmSplit, pmJoin, pmScale };
enum class TZoomMode { zmDefault, zmWholePage, zmPageWidth, zmManyPages };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

// City names for the datasets: upper case, accents dropped, punctuation gone.
std::string MaiusculasSemAcento(const std::string& texto);

class TFiscNFeFRClass {
public:
  // Raises EFiscNFeException when the owner is null.
  explicit TFiscNFeFRClass(TFiscDFeDANFeReport* AOwner);
  ~TFiscNFeFRClass();
  TFiscNFeFRClass(const TFiscNFeFRClass&) = delete;
  TFiscNFeFRClass& operator=(const TFiscNFeFRClass&) = delete;

  const nfe::TNFe* NFe() const { return nfe_; }
  const nfe::TEventoNFe* Evento() const { return evento_; }
  const nfe::TRetInutNFe* Inutilizacao() const { return inutilizacao_; }
  TFiscDFeDANFeReport& DANFEClassOwner() const { return owner_; }
  // The report of the last preparation and its pages.
  report::TReport* frxReport() const { return report_.get(); }
  const report::TPreparedReport& Paginas() const { return paginas_; }

  std::string FastFile, FastFileEvento, FastFileInutilizacao;
  TPrintMode PrintMode = TPrintMode::pmDefault;
  int PrintOnSheet = 0;
  bool ExibeCaptionButton = false;
  TZoomMode ZoomModePadrao = TZoomMode::zmDefault;
  unsigned BorderIcon = biSystemMenu | biMinimize | biMaximize;
  bool IncorporarFontesPdf = true;
  bool IncorporarBackgroundPdf = true;
  bool OtimizaImpressaoPdf = true;
  bool ThreadSafe = false;

  // The dataset of that name (case-insensitive); nullptr when there is none.
  db::TClientDataSet* DataSet(std::string_view nome);
  // Registers the 18 datasets with the report, in their fixed order.
  void SetDataSetsToFrxReport(report::TReport& rep);

  // Loaders of the note datasets, in the order CarregaDadosNFe runs them.
  void CarregaDadosNFe();
  void CarregaParametros();
  void CarregaIdentificacao();
  void CarregaEmitente();
  void CarregaDestinatario();
  void CarregaDadosProdutos();
  void CarregaCalculoImposto();
  void CarregaTransportador();
  void CarregaVeiculo();
  void CarregaVolumes();
  void CarregaDuplicatas();
  void CarregaISSQN();
  void CarregaLocalRetirada();
  void CarregaLocalEntrega();
  void CarregaFatura();
  void CarregaPagamento();
  void CarregaInformacoesAdicionais();
  void CarregaDadosEventos();
  void CarregaDadosInutilizacao();
  // Adds a line to Parametros.Mensagem0 (the stamps of the note).
  void AcrescentarMensagem0(const std::string& Texto);

  // True when pages were prepared. A null note means every note loaded in
  // the NF-e component, their pages one after another.
  bool PrepareReport(const nfe::TNFe* ANFE = nullptr);
  bool PrepareReportEvento(const nfe::TNFe* ANFE = nullptr);
  bool PrepareReportInutilizacao();
  // The prepared pages; nullptr when the template is blank or nothing was prepared.
  const report::TPreparedReport* GetPreparedReport();
  const report::TPreparedReport* GetPreparedReportEvento();
  const report::TPreparedReport* GetPreparedReportInutilizacao();

  void ImprimirDANFE(const nfe::TNFe* ANFE = nullptr);
  void ImprimirDANFEResumido(const nfe::TNFe* ANFE = nullptr);
  void ImprimirEVENTO(const nfe::TNFe* ANFE = nullptr);
  void ImprimirINUTILIZACAO(const nfe::TNFe* ANFE = nullptr);
  // Returns the PDF file's full name (its folder is created when missing);
  // with a stream the document goes into it instead of the file.
  std::string ImprimirDANFEPDF(const nfe::TNFe* ANFE = nullptr, std::ostream* AStream = nullptr);
  std::string ImprimirEVENTOPDF(const nfe::TNFe* ANFE = nullptr, std::ostream* AStream = nullptr);
  std::string ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFE = nullptr, std::ostream* AStream = nullptr);

private:
  enum class TTipoRelatorio { DANFE, Evento, Inutilizacao };
  struct TDataSets;
  void CriarDataSets();
  void Carregar(db::TClientDataSet& ds);
  void LimparDadosNFe();
  void CarregarModelo(TTipoRelatorio tipo);
  bool Preparar(bool primeira);
  void AntesDeImprimirObjeto(report::TReportObject& objeto);
  void Mostrar(TTipoRelatorio tipo);
  std::string ExportarPDF(TTipoRelatorio tipo, std::ostream* AStream);
  TComponenteNFe& Componente() const;

  TFiscDFeDANFeReport& owner_;
  const nfe::TNFe* nfe_ = nullptr;
  const nfe::TEventoNFe* evento_ = nullptr;
  const nfe::TRetInutNFe* inutilizacao_ = nullptr;
  std::unique_ptr<TDataSets> ds_;
  std::unique_ptr<report::TReport> report_;
  report::TPreparedReport paginas_;
};

}  // namespace danfe
