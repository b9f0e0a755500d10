#pragma once
// "Manifesto de Documentos Fiscais": the NF-e that suppliers issued against
// the company, filtered by manifest status, period, key or number; the four
// recipient events for the current note; and the purchase import of the
// note's stored XML ("Download XML") or of an XML file ("Importar XML"),
// each note of the text through the three steps of the import wizard.

#include <functional>
#include <memory>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"
#include "purchasing/inbound/ImportacaoNFe.h"
#include "purchasing/inbound/ManifestoDFe.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace ui {
class TDataSetModel;
}
namespace invoicing {
class TdmNFE;
}

namespace purchasing {

class TCartoesManifesto;

// The list statement of the manifest rows with the id of the purchase note
// of the same key (ID_NOTA, 0 when not imported yet), for a condition.
std::string SQLManifesto(const std::string& condicao);

// What the main menu runs before the screen: a download when this station is
// the NF-e server, then the list of rows still pending. True when that list
// has rows. Failures are shown ("Erro ao consultar manifesto: ").
bool CarregarManifesto(core::Tdm& dm, invoicing::TdmNFE& nfe, TManifestoDFe& manifesto, db::TQuery& lista);

// The NF-e screen's "Importar": the manifest screen, whose opening runs the
// DF-e download when this station is the NF-e server.
void ImportarManifesto(core::Tdm& dm, invoicing::TdmNFE& nfe, QWidget* pai);

class TFormTelaManifesto : public core::TFormPadrao {
  Q_OBJECT
public:
  // The functions of the four events, "Manifestar" to "Não Realizado".
  enum : int { kTagManifestar = 9570, kTagCiencia, kTagDesconhecer, kTagNaoRealizado };

  TFormTelaManifesto(core::Tdm& dm, invoicing::TdmNFE& nfe, QWidget* parent = nullptr);
  ~TFormTelaManifesto() override;

  QDateEdit *dtInicio, *dtFinal;
  QLineEdit* editChaveNumero;
  QPushButton *btnCarregaNotas, *btnNaoManifestadas, *btnFManifestadas, *btnFCientes, *btnFDesconhecidas,
      *btnFNaoRealizadas;
  QPushButton *btnManifestar, *btnCiencia, *btnDesconhece, *btnNaoRalizado, *btnImportar, *btnImportarMa;
  TCartoesManifesto* DBCtrlGrid1;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void ConsultarManifestos();
  void FiltrarManifestos(int filtro);
  void EnviarEventoManifesto(int tipo, const std::string& status);
  void CarregarArquivoImportacao();
  void CarregarXMLImportacao();
  void AtualizarNSUForcado();

  db::TQuery& TManifesto() { return lista_; }
  TManifestoDFe& Manifesto() { return *manifesto_; }
  // The file to import ("Selecione a NFe"); empty when the user gives up.
  std::function<std::string(QWidget* pai)> EscolherArquivo;
  // The wizard for one loaded note.
  std::function<void(QWidget* pai, TImportacaoNFe& importacao)> Importar;

private:
  void ImportarTexto(const std::string& texto);
  void AtualizarBotoes();
  std::string Atual(const char* coluna) const;

  invoicing::TdmNFE& nfe_;
  db::TQuery lista_;
  std::unique_ptr<ui::TDataSetModel> modelo_;
  std::unique_ptr<TManifestoDFe> manifesto_;
  int filtro_ = 0;
};

}  // namespace purchasing
