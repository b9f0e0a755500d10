#pragma once
// "Itens da Nota Fiscal": the items of the note in the working copy, each
// with its product, operation code, quantities, prices and taxes; the
// note's dialogs (additional information, transport, instalments, item
// observations, referenced coupons); and "Confirmar (F3)", which stores the
// note. Every field bound to an item column writes it when left, and the
// fields that drive the taxes recalculate them.

#include <QString>
#include <map>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "invoicing/manual/CalculoNota.h"
#include "invoicing/manual/screens/EditorNFe.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace core {
class TGridDados;
}
namespace db {
class TDataSet;
}

namespace invoicing::manual {

class TFormItem : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormItem(TEditorNFe& editor, QWidget* parent = nullptr);

  // "Voltar", "X" and Esc: back to the header without changes, an item
  // still being typed dropped.
  void reject() override;
  ~TFormItem() override;

  // The screen changes a stored note (set by the NF-e screen).
  bool FAlteracao = false;
  bool AtualizouFrete = false, AtualizouDuplicatas = false, JaPerguntou = false;
  // Station setting VLMARGEM: coupon items grouped by average net price.
  bool VLMARGEM = false;
  // A new note was stored: the header screen closes too.
  bool NotaGravada = false;

  core::TGridDados* GridItens = nullptr;
  QLabel *LabelTotal, *LabelTotalNota, *NomeProduto, *DescricaoCFOP;
  QGroupBox *GroupICMS, *GroupICMSST;
  QLabel* LabelCSOSN;
  QTabWidget* PaginasImpostos;
  QToolButton *btnProduto, *btnCFOP;
  QPushButton *btnModificarProduto, *btnDadosAdicionais, *btnTransporte, *btnDuplicatas, *btnObsItem, *cxButton2;
  QPushButton *btnItem, *btnDesfazer, *btnCancelar, *btnconfirmar, *btnVoltar;

  // The editor of an item column (line edit or list), by column name.
  QWidget* Editor(const std::string& coluna) const;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;

  // A new, empty item row is pending.
  void NovoItem();
  // The item button: starts an item or confirms the pending one.
  void btnItemClick();
  void btnDesfazerClick();
  // The Delete key in the item list.
  void ExcluirItem();
  void btnCancelarClick();
  // "Confirmar (F3)": stores the note. False when it was not stored.
  bool btnconfirmarClick();
  void btnDadosAdicionaisClick();
  void btnTransporteClick();
  void btnObsItemClick();
  void btnDuplicatasClick();
  void cxButton2Click();  // "Referenciar Cupons"
  void btnModificarProdutoClick();
  void btnProdutoClick();
  void btnCFOPClick();

  // The calculations on the current item row.
  void CalculaICMS(bool manual);
  void CalculaICMSST(bool manual);
  void RecalculaICMSItem();
  void CalculaRetencaoIR();
  // The freight of the note shared over the items, each item's ICMS again.
  void RateiaFreteItens();

  // A field was left: writes its column and runs what depends on it.
  void CampoSaiu(const std::string& coluna);
  // Loads a product into the current row (code lookup or search).
  void CarregaProduto(long long idProduto, const std::string& idGrade, int idFator, const std::string& descGrade);

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  struct TCampo {
    QWidget* Editor;
    std::string Coluna;
    int Casas;  // -1 text, 0 whole number, otherwise decimals shown
    std::vector<std::string> Codigos;  // a list: the code of each entry
  };
  QWidget* CriarDados();
  QWidget* CriarImpostos();
  QLineEdit* CampoNumero(QWidget* pai, const std::string& coluna, int casas, bool leitura = false);
  QLineEdit* CampoTexto(QWidget* pai, const std::string& coluna);
  QComboBox* CampoLista(QWidget* pai, const std::string& coluna, const std::vector<std::pair<std::string, QString>>& itens);
  void MostrarLinha();
  void EscreverCampo(const TCampo& campo);
  void Aplicar(const std::function<void(TItemCalculo&)>& calculo);
  void Cadeia();
  bool LinhaPendente() const;
  void Editar();
  bool FlagFrete() const;
  bool Entrada() const;
  int EmpresaID() const;
  long long DepositoID() const;
  void Renumerar();
  void AtualizarTotalItens();
  void ProdutoSaiu();
  void CFOPSaiu();
  double AplicaFator(int idFator, double valor);
  void AtualizaVisibilidadeST();
  bool ConfirmarItem();
  // A fuel bought by hand goes into the tanks of the fuel book as an imported
  // one does: false, after saying so, while a fuel of an incoming note has no
  // tank volume.
  bool ConferirTanques();
  bool Gravar();
  void CancelarPendente();

  TEditorNFe& editor_;
  db::TDataSet& itens_;
  std::vector<TCampo> campos_;
  // The manual ICMS base of the current row (reset when the row changes).
  TBaseManual baseManual_;
  bool carregando_ = false;
};

}  // namespace invoicing::manual
