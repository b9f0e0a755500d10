#pragma once
// The printed documents of the order module, laid out on the report engine
// for the preview, the printer and PDF: the sales document of an order
// (RelPedido), the service order (RelOS), the credit note of a return
// (RelTroca) and the stock transfer note (RelTransf).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report/PreparedReport.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace db {
class TDataSet;
}

namespace sales {

class Tdmpedido;

// What the documents show of the company record.
struct TEmpresaDocumento {
  std::string RazaoSocial, Cnpj, Ie, Endereco, Numero, Complemento, Bairro, Cidade, Uf, Cep, Fone, Email;
};
// The company the run works for.
TEmpresaDocumento LerEmpresaDocumento(core::Tdm& dm);

// The credit note of a return.
struct TDocumentoTroca {
  std::string Titulo = "NOTA DE CRÉDITO PARA COMPRA Nº ";
  std::int64_t Numero = 0;
  std::string CodigoCliente, NomeCliente;
  struct TLinha {
    std::int64_t Produto = 0;
    std::string Descricao;
    double Qtd = 0;
    rtl::Currency Total;
  };
  std::vector<TLinha> Linhas;
  rtl::Currency ValorCredito;  // the credit granted, which may be below the lines' value
  rtl::TDateTime Data;
  std::string Logo;  // picture file; empty: none
};
// The returned rows of the return list (QTD above 0) as the note's lines.
std::vector<TDocumentoTroca::TLinha> LinhasTroca(db::TDataSet& item);

report::TPreparedReport PrepararRelTroca(const TEmpresaDocumento& empresa, const TDocumentoTroca& troca);

// An order as its documents show it: the head and the live lines, ordered
// by product type and line.
struct TDocumentoPedido {
  std::int64_t ID = 0;
  std::string TipoPedido;
  std::int64_t Cliente = 0;
  std::string CpfCnpj, Nome, Endereco, Numero, Complemento, Bairro, Cidade, Uf, Cep, Fone1, Fone2, Email;
  std::string Placa, Km, Marca, Modelo, Ano, Renavan, Equipamento, SerieEquipamento, AnoEquipamento, Obs;
  rtl::TDateTime Cadastro, Validade;
  rtl::Currency ValorPago;  // the tenders other than credit sales ("VALE")
  std::string Vendedor;     // the seller of the last line
  struct TLinha {
    std::int64_t Produto = 0;
    std::string Descricao;  // reference, description and complement
    std::string Texto;      // the line's own description
    double Qtd = 0;
    rtl::Currency Valor, Desconto, TotalBruto, Total;
    int TipoProduto = 0;
    std::int64_t Vendedor = 0;
  };
  std::vector<TLinha> Linhas;
};
TDocumentoPedido LerDocumentoPedido(Tdmpedido& pedido, std::int64_t id, const std::string& tipoPedido);

struct TOpcoesDocumento {
  bool OcultarRegistro = false;  // OCULTADADOSP: no company registration line
  bool Validade = false;         // UVALIDADEDAV: the validity date shown
  bool Valores = true;           // a service order printed without prices
  std::string Logo;
  rtl::TDateTime Impressao;      // the print's date and time
};

// The document's title by the order type.
std::string TituloDocumento(const std::string& tipoPedido);

report::TPreparedReport PrepararRelPedido(const TEmpresaDocumento& empresa, const TDocumentoPedido& pedido,
                                          const TOpcoesDocumento& opcoes);
// The order printed on the continuous form as text lines: pages of ten
// item lines, each closed by the footer with the running total.
std::vector<std::string> LinhasFormContinuo(const TDocumentoPedido& pedido);

report::TPreparedReport PrepararRelOS(const TEmpresaDocumento& empresa, const TDocumentoPedido& pedido,
                                      const TOpcoesDocumento& opcoes);

// A stock transfer (the produtos_transf rows of one transfer number).
struct TDocumentoTransf {
  std::int64_t Numero = 0;
  rtl::TDateTime Data;
  std::string Origem, Destino;
  struct TLinha {
    std::int64_t Produto = 0;
    std::string Descricao;
    double Qtd = 0;
    rtl::Currency Custo, Venda, Total;  // Total = Qtd x Custo
  };
  std::vector<TLinha> Linhas;
};
TDocumentoTransf LerTransferencia(core::Tdm& dm, std::int64_t numero);

report::TPreparedReport PrepararRelTransf(const TEmpresaDocumento& empresa, const TDocumentoTransf& transf,
                                          const TOpcoesDocumento& opcoes);

}  // namespace sales
