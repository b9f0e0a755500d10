/*
 * Records fiscal printer calls as lines of a file, with fields separated by "|", and keeps just
 * enough state to answer the caller. A coupon runs from AbreCupom through VendeItem and
 * SubtotalizaCupom to EfetuaPagamento and FechaCupom, moving the state from free to sale to
 * payment and back to free. Where a call both writes and changes state, it writes first, so a
 * failed write throws with the state unchanged.
 */
#include "platform/devices/FiscECF.h"

#include <fstream>
#include <stdexcept>

#include "platform/rtl/Format.h"

namespace devices {

namespace {

std::string Numero(double valor) { return rtl::FormatFixed(valor, 2); }

}  // namespace

void TFiscECFArquivo::Escrever(const std::string& linha) {
  std::ofstream arquivo(arquivo_, std::ios::app);
  arquivo << linha << '\n';
  // A file that could not be opened is caught here too, since the stream is then already in a
  // failed state.
  if (!arquivo) throw std::runtime_error("Impressora fiscal: não foi possível gravar em " + arquivo_);
}

void TFiscECFArquivo::AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
  Escrever("AbreCupom|" + cpfCnpj + "|" + nome + "|" + endereco);
  estado_ = TEstadoECF::estVenda;
  subtotal_ = 0;
  ++coo_;
}

void TFiscECFArquivo::VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                                double qtd, double valorUnitario, double descontoAcrescimo,
                                const std::string& unidade, const std::string& tipoDescontoAcrescimo,
                                const std::string& descontoOuAcrescimo, int departamento) {
  Escrever("VendeItem|" + codigo + "|" + descricao + "|" + aliquota + "|" + rtl::FloatToStr(qtd) + "|" +
           Numero(valorUnitario) + "|" + Numero(descontoAcrescimo) + "|" + unidade + "|" + tipoDescontoAcrescimo +
           "|" + descontoOuAcrescimo + "|" + std::to_string(departamento));
  // The product is added unrounded: 1.5 at 3.99 adds 5.985.
  subtotal_ += qtd * valorUnitario;
}

void TFiscECFArquivo::SubtotalizaCupom(double descontoAcrescimo) {
  Escrever("SubtotalizaCupom|" + Numero(descontoAcrescimo));
  // The sign decides the direction: a subtotal of 50.00 with -5.00 becomes 45.00.
  subtotal_ += descontoAcrescimo;
  estado_ = TEstadoECF::estPagamento;
}

void TFiscECFArquivo::EfetuaPagamento(const std::string& codigoForma, double valor) {
  // The payment is only recorded; subtotal and state stay as they are, so several payment forms
  // can follow one another.
  Escrever("EfetuaPagamento|" + codigoForma + "|" + Numero(valor));
}

void TFiscECFArquivo::FechaCupom(const std::string& observacao) {
  Escrever("FechaCupom|" + observacao);
  estado_ = TEstadoECF::estLivre;
  // Coupons are counted in coo_ when opened and in ccf_ when closed, so during the first one
  // NumCupom gives 1 and NumCCF 0.
  ++ccf_;
}

void TFiscECFArquivo::AbreGaveta() { Escrever("AbreGaveta"); }

void TFiscECFArquivo::Configurar(int modelo, const std::string& porta, int velocidade) {
  Escrever("Configurar|" + std::to_string(modelo) + "|" + porta + "|" + std::to_string(velocidade));
  modelo_ = modelo;
  porta_ = porta;
}

bool TFiscECFArquivo::AcharECF() {
  Escrever("AcharECF");
  if (!Encontravel) return false;
  // The stand-in answers as the driver family's own escape model on the first port.
  modelo_ = 16;
  porta_ = "COM1";
  return true;
}

void TFiscECFArquivo::Ativar() {
  // Checked before writing, so a refused activation leaves no line in the file.
  if (!Encontravel) throw std::runtime_error("Impressora fiscal não responde em " + porta_);
  Escrever("Ativar");
}

void TFiscECFArquivo::LeituraX() {
  Escrever("LeituraX");
  LeituraXPendente = false;
}

void TFiscECFArquivo::Sangria(double valor, const std::string& observacao, const std::string& descricaoCNF,
                              const std::string& descricaoFPG) {
  // A withdrawal is a document of its own and is refused during both sale and payment.
  if (estado_ != TEstadoECF::estLivre) throw std::runtime_error("Impressora fiscal: cupom aberto");
  Escrever("Sangria|" + Numero(valor) + "|" + observacao + "|" + descricaoCNF + "|" + descricaoFPG);
}

}  // namespace devices
