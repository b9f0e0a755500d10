#pragma once
// The printed documents of the order module, laid out on the report engine
// for the preview, the printer and PDF: the credit note of a return
// (RelTroca).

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

}  // namespace sales
