#pragma once
// The fiscal printer (ECF) as the order closing drives it: a certified
// device with its vendor's own protocol, which this program does not speak.
// TFiscECF holds the calls the closing makes; TFiscECFArquivo is the
// stand-in that writes each call as one line of a file, keeps the coupon's
// subtotal and numbers its coupons, so that a closing can run and be
// checked without the device.

#include <string>

#include "platform/rtl/DateTime.h"

namespace devices {

enum class TEstadoECF { estLivre, estVenda, estPagamento };

class TFiscECF {
public:
  virtual ~TFiscECF() = default;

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
  TEstadoECF estado_ = TEstadoECF::estLivre;
  double subtotal_ = 0;
  int coo_ = 0, ccf_ = 0;
};

}  // namespace devices
