#pragma once
// "Consulta e Emissão de NF-e": the notes listed with their filters, the
// detail page of the current note and the actions its state allows.

#include <QString>
#include <memory>
#include <string>

#include "core/FormPadrao.h"
#include "invoicing/ConsultaNFe.h"

class QComboBox;
class QLayout;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace core {
class TGridDados;
}

namespace invoicing {

class TdmNFE;
class TdmEnviarNFE;
class TEnvioNFe;

class TFormConsultaNFe : public core::TFormPadrao {
  Q_OBJECT
public:
  // Function ids of the screen's actions.
  enum : int { kTagPesquisar = 9501, kTagDetalhes = 9502, kTagVoltar = 9503, kTagDanfe = 9504, kTagEnviar = 9505, kTagCancelar = 9508, kTagCartaCorrecao = 9509, kTagExcluir = 9530 };

  TFormConsultaNFe(core::Tdm& dm, TdmNFE& dmNFE, QWidget* parent = nullptr);
  ~TFormConsultaNFe() override;

  // Station settings (params.ini [CONFIG]): move the stock on authorisation
  // and use the alternative technical contact.
  bool vEstoque = false;
  bool vRespOut = false;
  // A note to show on the detail page when the screen opens (0: none).
  int HandleInicial = 0;

  // The note-type filter the menu sets ("Saída" or "Entrada").
  void DefinirTipoNota(TTipoNotaFiltro tipo);

  void FormShow() override;
  void PesquisarNFe();
  void dsPesquisaDataChange();
  void btnDanfeClick();
  // "&Enviar Nota": numbers, builds, signs and sends the current note; an
  // authorised note's DANFE is offered at once.
  void btnNotaClick();
  // "&Cancelar": the cancellation event of the current authorised note.
  void btnCancelarClick();
  // "Carta de Correção": the letters of the current authorised note.
  void cxButton1Click();
  // "Excluir Nota": the note and its rows, unless the authority knows it.
  void btnExcluirNotaClick();
  // A button of another module's action among the detail page's buttons.
  void AdicionarBotao(core::TAction* acao, const char* nome);

  // ---- list page
  QStackedWidget* Paginas;
  QDateEdit *dt1, *dt2;
  QComboBox *cbxFiltro, *cbxSituacao, *consultaTiponota;
  QLineEdit *txtPesquisa, *EditCliente2;
  core::TGridDados* GridNotas;
  // ---- detail page
  QLineEdit *EditCliente, *NomeCliente, *editNumero, *EditSerie, *dtEmissao, *DtNota, *DtGarantia, *DTGARANTIA_DEV;
  QComboBox *cbxTipoImpressao, *cbxTipoNota, *cbxFinalidade, *cbxFormaPag;
  QLineEdit *TotalProdutos, *TotalFrete, *TotalOutras, *Totaldesconto, *TotalSeguro, *TotalNota;
  QLineEdit *TotalBaseICMS, *TotalValorICMS, *TotalBaseIcmsST, *TotalValorICMSSt, *TotalIPI, *TotalPis, *TotalCOFINS;
  QLineEdit *TotalPeso, *TotalPeso_liquido, *EditTarifa, *editChave, *editChaveReferenciada;
  QLineEdit *EditProtocolo, *EditProtocoloCancelamento, *editSituacao;
  QPlainTextEdit* Memo1;
  core::TAction *actPesquisar, *actDetalhes, *actVoltar, *actDanfe, *actNota, *actCancelarNota, *actCartaCorrecao, *actExcluirNota;

private:
  QWidget* CriarPaginaPesquisa();
  QWidget* CriarPaginaDetalhe();
  TFiltroNFe Filtro() const;
  void AplicarEstado(const TNotaAcoes& nota);
  void ReabrirNaNota(int handle);
  // "Imprimir" or "Salvar" (PDF) of the loaded note through the linked DANFE.
  void GerarDanfe();

  TdmNFE& dmNFE_;
  QLayout* botoesDetalhe_ = nullptr;
  std::unique_ptr<TdmEnviarNFE> dmEnviarNFE_;
  std::unique_ptr<TEnvioNFe> envio_;
};

}  // namespace invoicing
