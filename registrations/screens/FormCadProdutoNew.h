#pragma once
// The product registration (PRODUTOS): the search list, the edit page with
// its side menu of pages, the save with its checks in order and the tax
// columns copied from the classification, the clone, the sale-price
// calculation, every code field resolved by look-up and by picker, and the
// lists below a stored product (variants, components, supplier codes,
// spec-sheet values, applications, similar products, stock movements).
//
// Ways in: the menu (VTipo "C"); as a picker (VTipo "P", caption "Consulta
// de Produtos"): a double click closes with Accepted and the chosen row
// current in SQLPesquisa; from a purchase import with TNota "S" and vEAN,
// vNCM, vDESCRICAO (opens including, closes after the save, UltimoID holds
// the new product), or TNotaRef "S" after a search by code (opens the row).
//
// A save writes the columns the user changed and the copied tax columns; a
// stored product's stock quantities only when typed here (a new product
// starts with those shown), so that sales and moves made meanwhile stand.

#include <functional>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "core/screens/base/FormNewCadPadrao.h"
#include "platform/db/Query.h"
#include "registrations/ComandosCadastro.h"
#include "registrations/screens/EditoresCadastro.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace registrations {

class TdmCadastros;

class TFormCadProdutoNew : public core::TFormNewCadPadrao {
  Q_OBJECT
public:
  TFormCadProdutoNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
  ~TFormCadProdutoNew() override;

  // Set by the purchase import before showing.
  std::string TNota, TNotaRef, vEAN, vNCM, vDESCRICAO;
  // The ICMS CST of the classification shown.
  std::string vCSTICMS;
  // The product the last insert created.
  std::optional<std::int64_t> UltimoID;

  // The pages of the side menu, in its order.
  enum TPagina {
    TabDados, TabFiscal, TabANP, TabGrade, Tabcomposicao, TabFicha, TabAplicacao, TabSimilar,
    TabTransf, TabAssociacao
  };
  QTabWidget* pcProduto;
  std::vector<QPushButton*> BotoesMenu;  // by TPagina
  void MostrarPagina(TPagina pagina);
  TPagina PaginaAtual() const;

  QComboBox* cbxSituacao;

  // DADOS
  QComboBox* cbxTipo;
  QLineEdit *EditID, *EditDescricao, *EditComplemento, *EditReferencia, *EditEAN, *EditLocalizacao;
  QCheckBox *chkInativo, *chkSemLMC;
  QLineEdit *EditComissao, *EditKMGarantia, *EditDTGarantia;
  TCampoCodigo Grupo, SubGrupo, Unidade, Fator, Ficha, Vendedor;
  QComboBox* cbxEstoqueEnt;
  QLineEdit *EditEstoque, *EditDeposito, *EditAvaria, *EditEstoqueMin;
  QLineEdit *EditPrecoCusto, *EditMargem, *EditPrecoVenda, *EditAtacado;
  QPushButton* SpeedButton6;  // "Calcular Preço"
  // FISCAL
  TCampoCodigo ClassFisc, CFOP, NCM, CEST;
  QComboBox* cbxTipoItem;
  QLineEdit *EditCodNatureza, *EditISSAliq, *EditISSCodServ, *EditISSItemServ;
  // CÓD. ANP
  TCampoCodigo CodANP;
  QLineEdit *EditUFANP, *EditCODIF, *EditAliqCIDE, *EditQTempANP, *EditValorPart, *EditCodSac;

  // The lists' panels, hidden while a new product is entered.
  QGroupBox *pnlGrade, *pnlComposicao, *pnlFicha, *pnlAplicacao, *pnlSimilar;
  // GRADE
  QLineEdit *EditCodGrade, *EditDescGrade, *EditPrecoGrade, *EditEANGrade, *EditEstoqueGrade,
      *EditDepositoGrade;
  // COMPOSIÇÃO
  QLineEdit *EditCodComp, *EditDescComp, *EditQtdComp;
  // FICHA ITENS
  QLineEdit *EditCampoFicha, *EditValorFicha;

  void btnPesquisaClick() override;
  void Ac_IncluirExecute() override;
  void Ac_EditarExecute() override;
  void Ac_SalvarExecute() override;
  void Ac_CancelarExecute() override;

  // Ctrl+C in the search grid.
  void ClonarProduto();
  // "Calcular Preço".
  void SpeedButton6Click();
  void cbxTipoChange();
  void DestacaBotaoMenu();

  // Looks up the code typed in a code editor, as leaving it does: a code
  // that exists shows its description; one that does not is refused with
  // its message and stays typed for the user to correct.
  void SairDoCodigo(TCampoCodigo& campo);
  // The search button beside a code editor.
  void PesquisarCodigo(TCampoCodigo& campo);

  // The lists' actions.
  void GradeInserir();
  void GradeEditar();
  void GradeDeletar();
  void CompInserir();
  void CompEditar();
  void CompDeletar();
  void FornecDeletar();
  void FichaInserir();
  void FichaDeletar();
  void AplicInserir();
  void AplicDeletar();
  void SimilarInserir();
  void SimilarDeletar();
  // "TRANSFERÊNCIAS": "Deletar" reverses the current movement, "Reimprimir"
  // prints its transfer again.
  void TransfDeletar();
  void TransfReimprimir();
  // Prints the stock transfer note of a transfer number (the order module's
  // document, set by the program); unset, "Reimprimir" does nothing.
  static std::function<void(QWidget* tela, std::int64_t transferencia)> ImprimirTransferencia;
  // The history buttons: "Compras (F8)", "Vendas (F9)" and "Devoluções"
  // open the purchases, sales or returns of the search list's current
  // product (its code and description) in the screens the program gives;
  // a button without its screen stays disabled.
  using TAbrirHistorico = std::function<void(QWidget* tela, std::int64_t produto, const std::string& descricao)>;
  static TAbrirHistorico AbrirCompras, AbrirVendas, AbrirDevolucoes;
  QPushButton *btnCompras, *btnVendas, *btnDevolucoes;
  QWidget* pnlHistorico;  // hidden while a new product is entered
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  // "Não altera estoque" on the user's profile: the three stock editors are off.
  bool EstoqueTravado() const { return estoqueTravado_; }

  // The lists (datasets of the master-data module) and their grids.
  core::TGridDados *GridGrade, *GridComp, *GridFornec, *GridFicha, *GridAplic, *GridSimilar, *GridTransf;

  void setVisible(bool visible) override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  bool estoqueTravado_ = false;
  struct TColunaEditor;
  QWidget* NovaPaginaDados();
  QWidget* NovaPaginaFiscal();
  QWidget* NovaPaginaANP();
  void NovasPaginasListas();
  void LigarCodigos();

  // Puts the focus on an editor of the page shown, scrolled into view.
  void Focar(QWidget* editor);
  void LimpaCampos();
  void CarregaCampos();
  TColunasValores ColunasTela() const;
  // Adds a variant's store and warehouse quantities (only those typed when
  // `soDigitados`); nothing for a profile that may not change stock.
  void EstoqueDaGrade(TColunasValores& v, bool soDigitados) const;
  bool Checar();
  bool Gravar();
  // Writes a stored product's changed columns; what the tanks' move says.
  std::string AlterarComOsTanques(const TColunasValores& colunas);
  void AbrirListas();
  void AbrirLista(db::TQuery& lista, const std::string& sql);
  void MostrarPaineis(bool visivel);
  void AbrirHistorico(const TAbrirHistorico& abrir);
  std::int64_t ProdutoAtual() const;
  std::vector<TCampoCodigo*> CamposCodigo();
  struct TBuscaCodigo;
  static const std::vector<TBuscaCodigo>& Buscas();
  const TBuscaCodigo& BuscaDe(const TCampoCodigo& campo) const;
  // Looks a code up; the description, or nothing when it does not exist.
  std::optional<std::string> Descricao(const TCampoCodigo& campo, const std::string& codigo);
  // Every code typed exists; the first that does not is refused as leaving
  // its editor refuses it, and its page shown.
  bool ConferirCodigos();
  void CarregarCodigo(TCampoCodigo& campo, const rtl::Variant& codigo);
  void CarregarCodigosDoClone();

  TdmCadastros& cad_;
  QScrollArea* rolagem_ = nullptr;
  db::TQuery consultaCodigo_;
  bool conferindoCodigo_ = false;
  bool escondendo_ = false;
  std::vector<TColunaEditor> colunas_;
  TColunasValores carregados_;
};

}  // namespace registrations
