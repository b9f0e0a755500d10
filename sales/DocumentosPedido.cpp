#include "sales/DocumentosPedido.h"

#include <filesystem>

#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace sales {

namespace {

constexpr const char* kMoeda = "###,###,##0.00";
constexpr double kLargura = 190;

// Adds a text element with its font.
report::TTextElement& Texto(report::TBand& banda, report::TRect onde, const std::string& texto, double tamanho = 9,
                            bool negrito = false) {
  report::TTextElement& e = banda.AddText(onde, texto);
  e.Font.Size = tamanho;
  e.Font.Bold = negrito;
  return e;
}

// The company block of every document: name, address, town, contact and,
// unless hidden, the registration line.
double BlocoEmpresa(report::TBand& banda, double y, const TEmpresaDocumento& e, bool registro) {
  Texto(banda, {0, y, kLargura, 6}, e.RazaoSocial, 11, true);
  Texto(banda, {0, y + 6, kLargura, 5}, e.Endereco + ", " + e.Numero + " " + e.Complemento);
  Texto(banda, {0, y + 11, kLargura, 5}, e.Bairro + " " + e.Cidade + " - " + e.Uf + " " + e.Cep);
  Texto(banda, {0, y + 16, kLargura, 5}, "Fone: " + e.Fone + " Email: " + e.Email);
  Texto(banda, {0, y + 21, kLargura, 5}, registro ? "CNPJ: " + e.Cnpj + "  Insc. " + e.Ie : std::string());
  return y + 27;
}

std::string Dez(std::int64_t numero) { return rtl::FormatFloat("0000000000", static_cast<double>(numero)); }

}  // namespace

TEmpresaDocumento LerEmpresaDocumento(core::Tdm& dm) {
  db::TQuery consulta(dm.RESTDataBase);
  consulta.SetSQL(std::string("SELECT * FROM CONTRIBUINTE") + (dm.FEmpresa > 0 ? " WHERE ID = :ID" : "") +
                  " ORDER BY ID");
  if (dm.FEmpresa > 0) consulta.ParamByName("ID").SetAsInteger(dm.FEmpresa);
  consulta.Open();
  const auto campo = [&consulta](const char* nome) {
    const db::TField* f = consulta.FindField(nome);
    return f && !consulta.IsEmpty() ? f->AsString() : std::string();
  };
  TEmpresaDocumento e;
  e.RazaoSocial = campo("RAZAOSOCIAL");
  e.Cnpj = campo("CNPJ");
  e.Ie = campo("IE");
  e.Endereco = campo("ENDERECO");
  e.Numero = campo("NUMERO");
  e.Complemento = campo("COMPLEMENTO");
  e.Bairro = campo("BAIRRO");
  e.Cidade = campo("CIDADE");
  e.Uf = campo("UF");
  e.Cep = campo("CEP");
  e.Fone = campo("FONE1");
  e.Email = campo("EMAIL");
  return e;
}

std::vector<TDocumentoTroca::TLinha> LinhasTroca(db::TDataSet& item) {
  std::vector<TDocumentoTroca::TLinha> linhas;
  item.CheckBrowseMode();
  for (item.First(); !item.Eof(); item.Next()) {
    if (item.FieldByName("QTD").AsFloat() <= 0) continue;
    linhas.push_back({item.FieldByName("ID_PRODUTO").AsInteger(),
                      rtl::Trim(item.FieldByName("DESCRICAO").AsString() + " " +
                                item.FieldByName("DESCRICAO_ADIC").AsString()),
                      item.FieldByName("QTD").AsFloat(), item.FieldByName("TOTAL").AsCurrency()});
  }
  item.First();
  return linhas;
}

report::TPreparedReport PrepararRelTroca(const TEmpresaDocumento& empresa, const TDocumentoTroca& troca) {
  report::TReport rel;
  rel.Name = "RelTroca";
  rel.Info.Title = "NOTA DE CRÉDITO";
  auto linhas = std::make_unique<report::TMemoryDataSource>(
      std::vector<std::string>{"ID_PRODUTO", "DESCRICAO", "QTD", "TOTAL"});
  for (const TDocumentoTroca::TLinha& l : troca.Linhas)
    linhas->AddRow({l.Produto, l.Descricao, l.Qtd, l.Total.ToDouble()});
  rel.AddDataSet("Item", std::move(linhas));

  report::TBand& cabecalho = rel.Title;
  if (!troca.Logo.empty() && std::filesystem::exists(troca.Logo))
    cabecalho.AddPicture({150, 0, 40, 20}).FileName = troca.Logo;
  Texto(cabecalho, {0, 0, 145, 8}, troca.Titulo + Dez(troca.Numero), 13, true);
  Texto(cabecalho, {0, 10, 145, 5}, "Identificação do Cliente", 7);
  Texto(cabecalho, {0, 15, 145, 6}, troca.CodigoCliente + " - " + troca.NomeCliente, 10);
  const double y = BlocoEmpresa(cabecalho, 24, empresa, true);
  Texto(cabecalho, {0, y, 25, 5}, "Código", 8, true);
  Texto(cabecalho, {25, y, 110, 5}, "Descrição", 8, true);
  Texto(cabecalho, {135, y, 25, 5}, "Qtd. devolução", 8, true).HAlign = report::THAlign::Right;
  Texto(cabecalho, {160, y, 30, 5}, "Total", 8, true).HAlign = report::THAlign::Right;
  cabecalho.AddLine({0, y + 5.5, kLargura, 0});
  cabecalho.Height = y + 6;

  report::TBand& linha = rel.AddSection("Item").Detail;
  linha.Height = 5;
  linha.AddField({0, 0, 25, 5}, "ID_PRODUTO").Font.Size = 9;
  linha.AddField({25, 0, 110, 5}, "DESCRICAO").Font.Size = 9;
  auto& qtd = linha.AddField({135, 0, 25, 5}, "QTD", "0.###");
  qtd.HAlign = report::THAlign::Right;
  auto& total = linha.AddField({160, 0, 30, 5}, "TOTAL", kMoeda);
  total.HAlign = report::THAlign::Right;

  report::TBand& resumo = rel.Summary;
  resumo.Height = 30;
  resumo.AddLine({0, 1, kLargura, 0});
  Texto(resumo, {100, 2, 55, 6}, "VALOR DO CRÉDITO", 10, true);
  Texto(resumo, {155, 2, 35, 6}, rtl::FormatFloat(kMoeda, troca.ValorCredito.ToDouble()), 10, true).HAlign =
      report::THAlign::Right;
  Texto(resumo, {0, 10, kLargura, 5}, "Observação", 8);
  Texto(resumo, {0, 16, kLargura, 5}, "VALIDADE DE 07 DIAS A PARTIR DA DATA DA TROCA", 9, true);

  rel.PageFooter.Height = 6;
  Texto(rel.PageFooter, {0, 0, kLargura, 5},
        "TROCA FEITA EM " + rtl::FormatDateTime("dd \"de\" mmmm \"de\" yyyy", troca.Data), 8);
  return rel.Prepare();
}

}  // namespace sales
