#pragma once
// The fiscal printer (ECF) as the order desk and closing drive it: a
// certified device with its vendor's own protocol, which this program does
// not speak. TFiscECF holds the calls the desk's start-up and the closing
// make; TFiscECFArquivo is the stand-in that writes each call as one line of
// a file, keeps the coupon's subtotal and numbers its coupons, so that a
// closing can run and be checked without the device.

#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace devices {

enum class TEstadoECF { estLivre, estVenda, estPagamento };

// A payment form programmed in the printer.
struct TFormaPagamentoECF {
  std::string Indice;
  std::string Descricao;
  bool PermiteVinculado = false;  // a linked non-fiscal receipt is allowed
};

class TFiscECF {
public:
  virtual ~TFiscECF() = default;

  // ---- start-up
  // Model number of the driver family (0: unknown), serial port and baud rate.
  virtual void Configurar(int modelo, const std::string& porta, int velocidade) = 0;
  // Tries every model on every port; false when no printer answers.
  virtual bool AcharECF() = 0;
  virtual void Ativar() = 0;
  virtual int Modelo() const = 0;
  virtual std::string Porta() const = 0;
  // The printer refuses other work until its X reading is printed.
  virtual bool ExigeLeituraX() const = 0;
  virtual void LeituraX() = 0;
  // A pause after every command, for slow emulators.
  virtual void DefinirPausaComandos(int milissegundos) = 0;
  virtual std::string NumSerie() const = 0;
  virtual rtl::TDateTime DataHoraSB() const = 0;  // of the basic software
  virtual int NumECF() const = 0;                 // the printer's number at the shop
  virtual std::string NumLoja() const = 0;
  virtual std::vector<TFormaPagamentoECF> FormasPagamento() = 0;

  virtual TEstadoECF Estado() const = 0;
  // Empty texts: a coupon without customer data.
  virtual void AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) = 0;
  virtual void VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                         double qtd, double valorUnitario, double descontoAcrescimo, const std::string& unidade,
                         const std::string& tipoDescontoAcrescimo, const std::string& descontoOuAcrescimo,
                         int departamento) = 0;
  // A negative value is a discount of the coupon.
  virtual void SubtotalizaCupom(double descontoAcrescimo) = 0;
  virtual double Subtotal() const = 0;
  virtual void EfetuaPagamento(const std::string& codigoForma, double valor) = 0;
  virtual void FechaCupom(const std::string& observacao) = 0;
  virtual std::string NumCupom() const = 0;
  virtual std::string NumCCF() const = 0;
  virtual rtl::TDateTime DataHora() const = 0;
  virtual std::string ModeloStr() const = 0;
  virtual void AbreGaveta() = 0;
  // A cash withdrawal outside a coupon (a non-fiscal document).
  virtual void Sangria(double valor, const std::string& observacao, const std::string& descricaoCNF,
                       const std::string& descricaoFPG) = 0;
};

class TFiscECFArquivo : public TFiscECF {
public:
  // Each call is appended to `arquivo`; a write failure raises
  // std::runtime_error, as a device fault would.
  explicit TFiscECFArquivo(std::string arquivo) : arquivo_(std::move(arquivo)) {}

  // ---- what the stand-in answers (a printer's own data)
  std::string Serial = "ARQUIVO0001";
  int NumeroECF = 1;
  std::string Loja = "1";
  rtl::TDateTime DataSB = rtl::TDateTime::EncodeDate(2010, 1, 1);
  std::vector<TFormaPagamentoECF> Formas = {{"01", "DINHEIRO", false}, {"02", "CHEQUE", false},
                                            {"03", "CARTAO", true},    {"04", "VALE", false},
                                            {"05", "NOTA CREDITO", false}};
  bool Encontravel = true;         // AcharECF finds it
  bool LeituraXPendente = false;   // ExigeLeituraX
  // A coupon left open by an earlier run (the state the printer reports).
  void DeixarCupomAberto() { estado_ = TEstadoECF::estVenda; }
  int PausaComandos() const { return pausa_; }

  void Configurar(int modelo, const std::string& porta, int velocidade) override;
  bool AcharECF() override;
  void Ativar() override;
  int Modelo() const override { return modelo_; }
  std::string Porta() const override { return porta_; }
  bool ExigeLeituraX() const override { return LeituraXPendente; }
  void LeituraX() override;
  void DefinirPausaComandos(int milissegundos) override { pausa_ = milissegundos; }
  std::string NumSerie() const override { return Serial; }
  rtl::TDateTime DataHoraSB() const override { return DataSB; }
  int NumECF() const override { return NumeroECF; }
  std::string NumLoja() const override { return Loja; }
  std::vector<TFormaPagamentoECF> FormasPagamento() override { return Formas; }

  TEstadoECF Estado() const override { return estado_; }
  void AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
  void VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota, double qtd,
                 double valorUnitario, double descontoAcrescimo, const std::string& unidade,
                 const std::string& tipoDescontoAcrescimo, const std::string& descontoOuAcrescimo,
                 int departamento) override;
  void SubtotalizaCupom(double descontoAcrescimo) override;
  double Subtotal() const override { return subtotal_; }
  void EfetuaPagamento(const std::string& codigoForma, double valor) override;
  void FechaCupom(const std::string& observacao) override;
  std::string NumCupom() const override { return std::to_string(coo_); }
  std::string NumCCF() const override { return std::to_string(ccf_); }
  rtl::TDateTime DataHora() const override { return rtl::TDateTime::Now(); }
  std::string ModeloStr() const override { return "ARQUIVO"; }
  void AbreGaveta() override;
  void Sangria(double valor, const std::string& observacao, const std::string& descricaoCNF,
               const std::string& descricaoFPG) override;

private:
  void Escrever(const std::string& linha);

  std::string arquivo_;
  int modelo_ = 0, pausa_ = 0;
  std::string porta_ = "COM1";
  TEstadoECF estado_ = TEstadoECF::estLivre;
  double subtotal_ = 0;
  int coo_ = 0, ccf_ = 0;
};

}  // namespace devices
