#pragma once
// "Consulta e Emissão de NF-e": the notes listed with their filters, the
// detail page of the current note and the actions its state allows.

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "invoicing/ConsultaNFe.h"
#include "invoicing/NovaNFe.h"

class QComboBox;
class QLabel;
class QBoxLayout;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace core {
class TActionManager;
class TGridDados;
}
namespace finance {
class TdmBoleto;
}

namespace invoicing {

class TdmNFE;
class TdmEnviarNFE;
class TEnvioNFe;
struct TNumeroSemUso;

class TFormConsultaNFe : public core::TFormPadrao {
  Q_OBJECT
public:
  // Function ids of the screen's actions.
  enum : int {
    kTagPesquisar = 9501, kTagDetalhes = 9502, kTagVoltar = 9503, kTagDanfe = 9504, kTagEnviar = 9505,
    kTagCancelar = 9508, kTagCartaCorrecao = 9509, kTagExcluir = 9530, kTagEmail = 9531, kTagConsultar = 9532,
    kTagRecuperar = 9533, kTagRefazer = 9534, kTagComprovanteCanc = 9535, kTagSalvarXml = 9536,
    kTagManifesto = 9537, kTagImportar = 9538, kTagExportarLista = 9550,
    kTagImprimirLista = 9551, kTagGarantia = 9552, kTagImportarXml = 9553, kTagExportarLote = 9554
  };

  TFormConsultaNFe(core::Tdm& dm, TdmNFE& dmNFE, QWidget* parent = nullptr);
  ~TFormConsultaNFe() override;

  // Station settings (params.ini [CONFIG]): move the stock on authorisation
  // and use the alternative technical contact.
  bool vEstoque = false;
  bool vRespOut = false;
  // The payment provider's module (the program's own unless set).
  finance::TdmBoleto* Boleto = nullptr;
  // The NF-e editor on the new note "Refazer NF-e" makes; unset: that action
  // stays off.
  std::function<void(QWidget* pai, const TNovaNFe& nota)> AbrirEditorNFe;
  // The DF-e download and the recipient-manifest screen ("Importar"); unset: off.
  std::function<void(QWidget* pai)> ImportarManifesto;

  // The note-type filter the menu sets ("Saída" or "Entrada").
  void DefinirTipoNota(TTipoNotaFiltro tipo);

  void FormShow() override;
  void PesquisarNFe();
  // The list on the note's day (the period widened to it), positioned on it.
  void ReabrirNaNota(int handle);
  void dsPesquisaDataChange();
  void btnDanfeClick();
  // "&Enviar Nota": numbers, builds, signs and sends the current note; an
  // authorised note's DANFE is offered at once. On a screen that is not
  // shown, a note not authorised is told in a message.
  void btnNotaClick();
  // "&Cancelar": the cancellation event of the current authorised note.
  void btnCancelarClick();
  // "Carta de Correção": the letters of the current authorised note.
  void cxButton1Click();
  // "Excluir Nota": the note and its rows, unless the authority knows it;
  // the list follows, and the voiding of the number it leaves unused is
  // offered.
  void btnExcluirNotaClick();
  // "Enviar Email": the DANFE (or the cancellation's report) and the XML.
  void btnEmailClick();
  // "Consultar": the note's situation at the authority.
  void btnConsultaClick();
  // "&Recuperar": the note's protocols recovered by that query.
  void btnRecuperarClick();
  // "Refazer NF-e": a new note from a cancelled or denied one, in the editor.
  void btnRecuperarCancClick();
  // "Comprov. Canc.": prints the cancellation event.
  void btnComprovanteCancClick();
  // "Salvar XML": the stored XML and its PDF under a chosen name.
  void BitBtn3Click();
  // "Manifesto NF-E" (Ctrl+M): the current inbound note in TMANIFESTO.
  void btnManifestoClick();
  void btnImportarClick();
  // Ctrl+I: an authorised XML file taken for the current note.
  void ImportarXmlClick();
  // Ctrl+L: the XML and PDF of every listed note into a chosen folder.
  void ExportarLoteClick();
  // "Exportar Lista" (XLSX) and "Imprimir Lista" (printer, PDF or screen).
  void btnExcelClick();
  void btnImprimirClick();
  // "NF-e" beside "Dev. Garantia": the guarantee return note alone in the list.
  void btnGarantiaClick();
  // The customer picker of the filter (F2 in EditCliente2).
  void Image6Click();
  // A button of another module's action, first among the buttons of the list
  // page (an action that needs no note, as a new one) or of the detail page.
  enum class TPagina { Lista, Detalhe };
  void AdicionarBotao(core::TAction* acao, const char* nome, TPagina pagina);

  // ---- list page
  QStackedWidget* Paginas;
  QDateEdit *dt1, *dt2;
  QComboBox *cbxFiltro, *cbxSituacao, *consultaTiponota;
  QLineEdit *txtPesquisa, *EditCliente2, *NomeCliente2;
  core::TGridDados* GridNotas;
  // ---- detail page
  QLineEdit *EditCliente, *NomeCliente, *editNumero, *EditSerie, *dtEmissao, *DtNota, *DtGarantia, *DTGARANTIA_DEV;
  QComboBox *cbxTipoImpressao, *cbxTipoNota, *cbxFinalidade, *cbxFormaPag, *cbxDocs;
  QLineEdit *TotalProdutos, *TotalFrete, *TotalOutras, *Totaldesconto, *TotalSeguro, *TotalNota;
  QLineEdit *TotalBaseICMS, *TotalValorICMS, *TotalBaseIcmsST, *TotalValorICMSSt, *TotalIPI, *TotalPis, *TotalCOFINS;
  QLineEdit *TotalPeso, *TotalPeso_liquido, *EditTarifa, *editChave, *editChaveReferenciada;
  QLineEdit *EditProtocolo, *EditProtocoloCancelamento, *editSituacao;
  QPlainTextEdit* Memo1;
  // Why the note cannot be sent, under the detail page's buttons (hidden
  // while it can).
  QLabel* LabelSemEnvio;
  // "Status: ONLINE" (green) or "Status: OFFLINE" (red): the NF-e service.
  QLabel* LabelStatus;
  core::TAction *actPesquisar, *actDetalhes, *actVoltar, *actDanfe, *actNota, *actCancelarNota, *actCartaCorrecao,
      *actExcluirNota;
  core::TAction *actEmail, *actConsultar, *actRecuperar, *actRefazer, *actComprovanteCanc, *actSalvarXml,
      *actManifesto, *actImportar, *actExportarLista, *actImprimirLista, *actGarantia,
      *actImportarXml, *actExportarLote;

private:
  QWidget* CriarPaginaPesquisa();
  QWidget* CriarPaginaDetalhe();
  TFiltroNFe Filtro() const;
  void AplicarEstado(const TNotaAcoes& nota);
  void OferecerInutilizacao(const TNumeroSemUso& numero, const std::string& documento);
  // The current note's HANDLE; 0 with no current row.
  int NotaAtual() const;
  // "Exibe Docs.": the DANFE shows the referenced documents unless "Não".
  bool ExibeDocs() const;
  bool FiltroSaida() const;
  void CriarAcoesExtras(core::TActionManager& gerenciador);
  void MostrarErrosParcelas(const std::vector<std::string>& erros);
  // The list report: its title set, its rows those of the list.
  void EnviarLista(int destino, const std::string& arquivo);
  // "Imprimir" or "Salvar" (PDF) of the loaded note through the linked DANFE.
  void GerarDanfe();

  TdmNFE& dmNFE_;
  QBoxLayout* botoesLista_ = nullptr;
  QBoxLayout* botoesDetalhe_ = nullptr;
  std::unique_ptr<TdmEnviarNFE> dmEnviarNFE_;
  std::unique_ptr<TEnvioNFe> envio_;
};

}  // namespace invoicing
