/*
 * Two separate steps share the period's two dates. The button runs CalcularGalonagem and lists the
 * sales it could not cost; printing reads rows through LerGalonagem and never starts the
 * calculation itself, so the costing has to be run first. PrepararGalonagem then groups the rows
 * by product and by note, with a total after each group.
 */
#include "fuel/screens/frmRelGalonagem.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>

#include "cashier/LinhasRelatorio.h"
#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "fuel/screens/FiltroPeriodo.h"
#include "fuel/Formatos.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Format.h"
#include "platform/ui/FormWait.h"

namespace fuel {

namespace {

// Running sums of one group; a fresh instance per product and per note starts them at zero.
struct TSomaLinhas {
  double Litros = 0, Custo = 0, Total = 0, Lucro = 0;
  void Mais(const TLinhaGalonagem& l) {
    Litros += l.Litros;
    Custo += l.TotalCusto;
    Total += l.Total;
    Lucro += l.Lucro;
  }
};

void Rodape(cashier::TLinhasRelatorio& r, const char* titulo, const TSomaLinhas& s) {
  r.Linha({titulo, "", "", "", "", L3(s.Litros), V2(s.Custo), V2(s.Total), V2(s.Lucro)}, true);
}

}  // namespace

report::TPreparedReport PrepararGalonagem(const std::vector<TLinhaGalonagem>& linhas, const std::string& titulo) {
  cashier::TLinhasRelatorio r({26, 20, 20, 20, 20, 24, 24, 24, 24}, report::TOrientation::Landscape);
  r.Titulo(titulo);
  // No increment here: the innermost loop alone advances i. Groups are runs of neighbouring rows,
  // so the rows must come ordered by product and then by note; a note that reappeared later would
  // get a second block.
  for (std::size_t i = 0; i < linhas.size();) {
    const TLinhaGalonagem& produto = linhas[i];
    r.Branco();
    r.Titulo("Produto: " + produto.Descricao);
    TSomaLinhas somaProduto;
    while (i < linhas.size() && linhas[i].Produto == produto.Produto) {
      const TLinhaGalonagem& nota = linhas[i];
      // One text: the note's volume beside its number, whole in the line.
      r.Linha({"Número NF-e: " + nota.NumeroNF + "      Volume LT: " + L3(nota.QtdOriginal)}, true);
      r.Linha({"Data", "Custo", "Venda", "Lucro", "Margem %", "Vendas LT", "R$ Custo", "R$ Venda", "R$ Lucro"}, true);
      TSomaLinhas somaNota;
      // The first row satisfies both conditions, being compared with itself, so each pass consumes
      // at least one row and the outer loops end.
      for (; i < linhas.size() && linhas[i].Produto == produto.Produto && linhas[i].NumeroNF == nota.NumeroNF; ++i) {
        const TLinhaGalonagem& l = linhas[i];
        r.Linha({rtl::DateToStr(l.Data), V2(l.Custo), V2(l.Preco), V2(l.LucroUnitario), V2(l.LucroPercentual),
                 L3(l.Litros), V2(l.TotalCusto), V2(l.Total), V2(l.Lucro)});
        somaNota.Mais(l);
        // Both sums take the row itself, so the product's total does not depend on the note
        // footers.
        somaProduto.Mais(l);
      }
      Rodape(r, "Total por NF-e", somaNota);
    }
    Rodape(r, "Total por Produto", somaProduto);
  }
  return r.Preparar();
}

TfrmRelGalonagem::TfrmRelGalonagem(core::Tdm& dm, QWidget* parent) : TfrmFiltroRelatorio(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Galonagem"));
  const TFiltroPeriodo periodo = MontarFiltroPeriodo(pFiltro);
  Data1 = periodo.Data1;
  data2 = periodo.data2;
  btncusto = cashier::NovoBotao(pFiltro, "Calcular Galonagem", "btncusto");
  periodo.Layout->addWidget(btncusto);
  periodo.Layout->addStretch();
  connect(btncusto, &QPushButton::clicked, this, &TfrmRelGalonagem::btncustoClick);
}

void TfrmRelGalonagem::btncustoClick() {
  ui::TFormWait espera(this);
  espera.SetMensagem(QStringLiteral("Aguarde..."));
  TResultadoGalonagem r;
  try {
    r = CalcularGalonagem(dm_, DataDoFiltro(Data1), DataDoFiltro(data2));
  } catch (const std::exception& e) {
    // The wait window is closed before the message on the failing path too, so it does not stay up
    // behind it.
    espera.close();
    cashier::MostrarErro("Erro ao calcular a galonagem: ", e);
    return;
  }
  espera.close();
  // With nothing pending the click ends without a message.
  if (r.Pendentes.empty()) return;
  std::string texto = "Vendas sem notas de compra suficientes nos tanques (não custeadas):";
  for (const TSomaPendente& p : r.Pendentes)
    texto += "\n" + rtl::DateToStr(p.Data) + " tanque " + p.Tanque + ": " + L3(p.Litros) + " LT a " + V2(p.Preco) +
             (p.SemLote > 0 ? " (" + L3(p.SemLote) + " LT sem nota)" : "");
  core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAviso);
}

void TfrmRelGalonagem::ImprimirRelatorio() {
  const std::vector<TLinhaGalonagem> linhas =
      LerGalonagem(dm_, DataDoFiltro(Data1), DataDoFiltro(data2));
  if (linhas.empty()) throw report::EReportEmpty();
  const std::string titulo = "Relatório de Galonagem por NF-e de " + TextoDoFiltro(Data1) + " até " + TextoDoFiltro(data2);
  QrTitulo->Text = titulo;
  report::TPreparedReport paginas = PrepararGalonagem(linhas, titulo);
  EnviarPaginas(paginas);
}

}  // namespace fuel
