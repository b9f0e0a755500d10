#pragma once
// Customers (TIPO_CAD 1), suppliers (2) and carriers (3) in CLIENTES: the
// data page with the document checks (the shared validator) and the
// duplicate search (customers may share a document when CNPJREP is "S"),
// the finance page of a customer, the vehicles of a customer or carrier and
// the call records.
//
// A caller sets FTipo_cad and, for a picker, VTipo "P" (it then reads ID and
// RAZAOSOCIAL of the chosen row of SQLPesquisa). With IncluirEFechar the
// screen opens including (with FDocumento, when given, already typed) and
// closes with Accepted after the first save: UltimoID is the new customer,
// also the current row of the module's qryCliente.
//
// The writes of this screen go through the module's REST statements: only
// the columns it edits, and of an edited row only those changed.

#include "registrations/screens/FormCadRegistros.h"

class QCheckBox;
class QPlainTextEdit;
class QTimeEdit;

namespace ui {
class TDateEdit;
}

namespace registrations {

class TFormCadClienteNew : public TFormCadDoModulo {
  Q_OBJECT
public:
  enum TAba { TabDados = 0, TabFinanceiro = 1, TabVeiculos = 2, TabOcorrencias = 3 };

  TFormCadClienteNew(core::Tdm& dm, TdmCadastros& cad, QWidget* parent = nullptr);
  ~TFormCadClienteNew() override;

  int FTipo_cad = 1;
  // A CPF or CNPJ the opener already has (digits): the next include starts
  // with it, as a company when it has 14 digits.
  std::string FDocumento;
  std::string vCNPJREP;

  // The identity card of a person, the state registration otherwise.
  QLineEdit* EditRGIE;
  QCheckBox* chkIsento;
  TCampoCodigo Tabela, TipoCliente;
  QToolButton* btnCidade;
  QLineEdit *EditSaldoDisponivel, *EditSaldoDevedor;
  db::TQuery sqlDuplicatas, sqlNotaCredito;

  // Vehicles page.
  QLineEdit *EditPlaca, *EditAno, *EditMarca, *EditModelo, *EditRenavan, *EditAnoMaq, *EditMaquina, *EditSerieMaq;
  core::TGridDados* GridVeiculos;
  void VeiculoInserir();
  void VeiculoEditar();
  void VeiculoDeletar();
  // Calls page.
  core::TGridDados* GridOcorrencias;
  void OcorrenciaInserir();
  void OcorrenciaDeletar();

  // The person-type list changed; "Isento" ticked.
  void cbxPessoaChange();
  void chkIsentoClick();
  // Leaving the document editor: the duplicate search, the number's check
  // and, when the user wants it, the company's or person's data from the web.
  void EditCPFCNPJExit();
  // Leaving the postal-code editor: the address from the web.
  void EditCEPExit();
  // Leaving the state editor: the municipality code of city and state.
  void EditUFExit();
  void EditTabelaExit();
  void EditTipoClienteExit();
  void PesquisarCidade();
  void PesquisarTabela();
  void PesquisarTipoCliente();

  // The plate as stored: upper case, without punctuation.
  static std::string NormalizarPlaca(const std::string& placa);

  void Ac_IncluirExecute() override;
  void Ac_EditarExecute() override;

protected:
  void showEvent(QShowEvent* event) override;
  void LimpaCampos() override;
  void CarregaCampos() override;
  bool ChecagemExtra() override;
  TColunasValores ValoresDaTela() const override;
  TColunasValores ValoresIniciais() override;
  void DepoisDeSalvar() override;
  void DepoisDeCarregar() override;

private:
  void Visibilidade();
  std::string Nome() const;  // the kind in messages: "Cliente", "Fornecedor", "Transportadora"
  std::string Pessoa() const;
  std::int64_t Registro() const;
  // The document checks of the exit and of the save: false after the message.
  bool VerificarDocumento();
  // The web lookups of the document editor; the birth date as shown.
  void BuscarDadosCNPJ();
  void BuscarDadosCPF(const std::string& nascimento);
  // A member of the last lookup's answer, or empty.
  std::string Resposta(const char* campo) const;
  void AbrirListas();
  bool VeiculoDuplicado(const std::string& placa, const std::string& exceto);
  std::string cepConsultado_;        // the CEP whose address the editors show
  bool semConsultaAvisada_ = false;  // the missing look-up service was told
};

// The vehicles of a customer as the order screens pick one: the caller opens
// the dataset (the customer's CLIENTES_VEICULO rows) and, on Accepted,
// reads its current row.
class TFormVeiculo : public QDialog {
  Q_OBJECT
public:
  TFormVeiculo(db::TDataSet& veiculos, QWidget* parent = nullptr);
  core::TGridDados* GridVeiculos;
};

// "Inclusão de Ocorrência": a call made to the customer vIDCliente.
class TFormIncluirOcorrencia : public QDialog {
  Q_OBJECT
public:
  TFormIncluirOcorrencia(core::Tdm& dm, TdmCadastros& cad, std::int64_t vIDCliente, QWidget* parent = nullptr);

  ui::TDateEdit* EditData;
  QTimeEdit* EditHora;
  QComboBox* cbxStatus;
  QLineEdit* EditFone;
  QPlainTextEdit* MemoResumo;
  // "Salvar": checks, records and closes with Accepted.
  void Salvar();

private:
  core::Tdm& dm_;
  TdmCadastros& cad_;
  std::int64_t cliente_;
};

}  // namespace registrations
