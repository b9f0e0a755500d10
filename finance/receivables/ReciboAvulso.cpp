/*
 * Lays out the receipt as a one-page report with elements at fixed positions. MontarReciboAvulso
 * takes a filled TReciboAvulso, lets its text methods word the number, the amount, the declaration
 * and the place and date, and puts the results into a single detail band. It reads no database, so
 * the company data and the amount in words must be in the struct before the call. The caller owns
 * the returned report and chooses its output.
 */
#include "finance/receivables/ReciboAvulso.h"

#include "core/Exec.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/rtl/Format.h"

namespace finance {

std::string TReciboAvulso::TextoNumero() const { return "Nº " + std::to_string(Numero); }

std::string TReciboAvulso::TextoValor() const { return "R$ " + rtl::FormatCurr("##,###,##0.00", Valor); }

std::string TReciboAvulso::Declaracao() const {
  // The words in ValorPorExtenso go in as given; the caller must have derived them from the same
  // Valor.
  return "Declaramos para os devidos fins, que recebemos de " + Cliente + " a importância de " +
         rtl::FormatCurr("###,###,##0.00", Valor) + "(" + ValorPorExtenso + ") referente a " + Referencia +
         ", pelo qual dou a plena irrevogável quitação.";
}

std::string TReciboAvulso::LocalData() const {
  return Empresa.CIDADE + ", " + rtl::FormatDateTime("d \"de\" mmmm \"de\" yyyy", Data);
}

std::unique_ptr<report::TReport> MontarReciboAvulso(const TReciboAvulso& recibo) {
  auto relatorio = std::make_unique<report::TReport>();
  relatorio->Name = "ppRecibo";
  relatorio->Info.Title = "RECIBO";
  // One row: the receipt is one page.
  auto linha = std::make_unique<report::TMemoryDataSource>(std::vector<std::string>{"ID"});
  linha->AddRow({1});
  relatorio->AddDataSet("Recibo", std::move(linha));
  report::TBand& pagina = relatorio->AddSection("Recibo").Detail;
  pagina.Height = 200;

  const TEmpresaRecibo& e = recibo.Empresa;
  // Hands back the element held by the band, so that a call can go on to set its alignment or
  // wrapping.
  const auto texto = [&pagina](report::TRect onde, const std::string& t, double tamanho = 9, bool negrito = false) {
    report::TTextElement& elemento = pagina.AddText(onde, t);
    elemento.Font.Size = tamanho;
    elemento.Font.Bold = negrito;
    return &elemento;
  };
  pagina.AddBox({0, 0, 190, 40});
  texto({2, 1, 120, 5}, "Identificação do Estabelecimento Emitente", 7);
  texto({2, 7, 140, 7}, e.RAZAOSOCIAL, 12, true);
  texto({2, 15, 140, 5}, "CNPJ " + core::TExec::Formata_CNPJ_CPF(core::TExec::RemoveCaractesresEspeciais(e.CNPJ)) +
                             "   IE " + e.IE);
  texto({2, 20, 140, 5}, e.ENDERECO + "   Nº " + e.NUMERO + "   " + e.BAIRRO);
  texto({2, 25, 140, 5}, e.CIDADE + " - " + e.UF);
  texto({2, 30, 140, 5}, "FONE " + e.FONE1 + "   EMAIL " + e.EMAIL);
  // The picture ends at 145 + 42 = 187 and 3 + 34 = 37, inside the 190 by 40 box, and starts right
  // of the company texts, which end at 142.
  if (!recibo.Logo.empty()) pagina.AddPicture({145, 3, 42, 34}).FileName = recibo.Logo;

  texto({0, 50, 190, 10}, "RECIBO", 18, true)->HAlign = report::THAlign::Center;
  texto({130, 62, 60, 7}, recibo.TextoNumero(), 11, true)->HAlign = report::THAlign::Right;
  texto({130, 70, 60, 7}, recibo.TextoValor(), 11, true)->HAlign = report::THAlign::Right;
  report::TTextElement* declaracao = texto({0, 85, 190, 30}, recibo.Declaracao(), 11);
  // The length depends on the customer and the reference, so the text wraps and may grow; from 85
  // it has 30 of height, up to 115, before the date line at 125.
  declaracao->WordWrap = true;
  declaracao->AutoStretch = true;
  texto({0, 125, 190, 7}, recibo.LocalData(), 11)->HAlign = report::THAlign::Right;
  pagina.AddLine({50, 160, 90, 0});
  texto({50, 161, 90, 6}, "Assinatura")->HAlign = report::THAlign::Center;
  return relatorio;
}

}  // namespace finance
