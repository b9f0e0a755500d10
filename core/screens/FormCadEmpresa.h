#pragma once
// "Dados da Empresa": the company record (CONTRIBUINTE, through the
// master-data module's Contribuinte table) and the accountant record
// (CONTABILISTA) on pages chosen by a row of buttons: company, fiscal,
// responsible person, accountant, e-mail account, NF-e settings and the
// payment-provider and PIX settings.
//
// Leaving "CPF / CNPJ" checks the document and looks for another company with
// it; a new CNPJ may fill the company from the web lookup. Leaving a CEP fills
// the address. The secret columns (SegredosEmpresa) have masked editors that
// never receive the stored value; what is typed there is stored encrypted.
//
// While shown, the screen narrows the company table to the row chosen in its
// search; freeing it gives the table back its own narrowing (the current
// company of the run).

#include <QDateTime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/screens/base/FormCadPadrao.h"
#include "registrations/FiscCEP.h"
#include "registrations/FiscIBGE.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace registrations {
class TdmCadastros;
}

namespace core {

class TEditorSegredo;

class TFormCadEmpresa : public TFormCadPadrao {
  Q_OBJECT
public:
  TFormCadEmpresa(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);

  // The page control (tabs hidden) and its buttons, in page order; the
  // eighth page (the tax-file profile indicators) has no button.
  QStackedWidget* PageControl2;
  std::vector<QWidget*> Paginas;
  std::vector<QPushButton*> BotoesPaginas;
  QTimer* TimerJanela;

  // The editor of a company column ("CNPJ", "EMAIL_SENHA", ...) or of an
  // accountant column ("CONTABILISTA.CRC"); nullptr when there is none.
  QWidget* Editor(const std::string& coluna) const;
  TEditorSegredo* Segredo(const std::string& coluna) const;

  QLineEdit* EditCNPJ;
  QLineEdit* EditCEP;
  QLineEdit* EditCidade;
  QLineEdit* EditUF;
  QLineEdit* EditFone;
  QLineEdit* EditNumero;
  QLineEdit* EditCEPResp;
  QLineEdit* EditNumeroResp;
  QComboBox* cbxPSP;
  QComboBox* cbxVersaoBB;
  QLabel* LabelVersaoBB;
  QToolButton* btnCaminhoCertificado;
  QToolButton* btnSerieCertificado;
  QToolButton* btnCertificadoPix;
  QToolButton* btnChavePix;
  // The ICP-Brasil chain the NF-e servers are checked against: a file or a folder.
  QToolButton* btnAutoridadesArquivo;
  QToolButton* btnAutoridadesPasta;

  // The fiscal pack's postal-code and municipality finders (responsible's
  // CEP, the municipality of "Cidade" and "UF"), set up from the settings.
  registrations::TFiscCEP FiscCEP1;
  registrations::TFiscIBGE FiscIBGE1;

  // Asks for a file (title, filter, starting folder); empty when cancelled.
  std::function<QString(const QString&, const QString&, const QString&)> EscolherArquivo;
  // Asks for a folder (title, starting folder); empty when cancelled.
  std::function<QString(const QString&, const QString&)> EscolherPasta;

  void FormShow() override;
  void MostrarPagina(int indice);
  void TimerJanelaTimer();

  void EditCNPJExit();
  void EditCEPExit();
  void EditCEPRespExit();
  void EditUFExit();
  void cbxPSPChange();
  void btnCaminhoCertificadoClick();
  void btnSerieCertificadoClick();
  void btnCertificadoPixClick();
  void btnChavePixClick();
  void btnAutoridadesArquivoClick();
  void btnAutoridadesPastaClick();

  void Ac_IncluirExecute() override;
  void Ac_EditarExecute() override;
  void Ac_SalvarExecute() override;

  // The texts and stored values of the lists (in order).
  using TItens = std::vector<std::pair<const char*, const char*>>;
  static const TItens& ListaCertificado();
  static const TItens& ListaFormaEmissao();
  static const TItens& ListaModelo();
  static const TItens& ListaVersao();
  static const TItens& ListaPSP();

protected:
  void DadosMostrados() override;

private:
  QWidget* NovaPagina(const char* nome);
  QLineEdit* Texto(QWidget* pagina, const char* rotulo, const char* coluna, bool digitos = false);
  QComboBox* Lista(QWidget* pagina, const char* rotulo, const char* coluna, const TItens& itens);
  QCheckBox* Marca(QWidget* pagina, const char* rotulo, const char* coluna);
  TEditorSegredo* NovoSegredo(QWidget* pagina, const char* rotulo, const char* coluna);
  QLineEdit* Contador(QWidget* pagina, const char* rotulo, const char* coluna);
  void MontarDados();
  void MontarFiscal();
  void MontarResponsavel();
  void MontarContador();
  void MontarEmail();
  void MontarConfigNFe();
  void MontarAPIs();
  void MontarIndicadores();
  void Linha(QWidget* pagina, const QString& rotulo, QWidget* editor);
  // A line of guidance under the field above it.
  void Ajuda(QWidget* pagina, const char* nome, const char* texto);
  void MostrarValoresNaoOferecidos();
  std::string ColunaDaLista(const QComboBox* lista) const;

  // A company row (other than the one being edited) with that document.
  int EmpresaComDocumento(const std::string& documento);
  void BuscarDadosCNPJ(const std::string& cnpj);
  void Preencher(const char* coluna, const std::string& valor);
  std::string Resposta(const char* campo) const;
  void GravarSegredos();
  void MostrarContador();
  bool salvando_ = false;
  void GravarContador();
  // After a save: what the tax files will report of the registration saved
  // (state registration, municipality, accountant's CRC), in one warning.
  void AvisarDadosFiscais();
  std::string SenhaCertificado() const;
  bool PorEmEdicao();
  void EscolherPara(const char* coluna, const QString& titulo, const QString& filtro);

  registrations::TdmCadastros& cad_;
  std::map<std::string, QWidget*> editores_;
  std::map<std::string, TEditorSegredo*> segredos_;
  std::vector<std::pair<QWidget*, std::string>> contador_;  // accountant editors and columns
  std::vector<QComboBox*> listasNFe_;  // the NF-e lists that keep values they no longer offer
  std::string cepConsultado_;          // the CEP whose address the editors show
  bool semConsultaAvisada_ = false;    // the missing look-up service was told
};

}  // namespace core
