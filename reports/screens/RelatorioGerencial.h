#pragma once
// What the management report screens share on top of the report-filter
// base: the period filter, the "Exportar Excel" button, the column layout of
// the report's rows (header, detail, one optional group with its totals and
// the summary), and the typed filters turned into bound parameters.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/screens/base/frmFiltroRelatorio.h"
#include "platform/report/Group.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Datas.h"

class QDate;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace reports {

// A column of a report: its caption, the field it prints and where.
struct TColuna {
  TColuna(std::string titulo, std::string campo, double x, double largura, std::string mascara = {},
          bool direita = false, bool total = false)
      : Titulo(std::move(titulo)), Campo(std::move(campo)), X(x), Largura(largura), Mascara(std::move(mascara)),
        Direita(direita), Total(total) {}
  std::string Titulo;
  std::string Campo;  // a field, or "=" and an expression
  double X = 0;
  double Largura = 30;
  std::string Mascara;  // empty: the field's own text
  bool Direita = false;
  bool Total = false;   // summed in the group footer and the summary
};

// The text of a LIKE parameter that matches values beginning with `texto`:
// the user's "%", "_" and "\" match themselves (the statement says
// ESCAPE '\').
std::string LikeInicio(const std::string& texto);

// The title a report's grid and workbook give a field of that name (in any
// case); null for a name the reports do not know.
const char* TituloDoCampo(const std::string& campo);

using ui::DataDe;
// A typed whole number; false for anything else.
bool Numero(const QString& texto, long long& valor);

class TRelatorioGerencial : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  // The reports' number masks: plain, with the minus sign written, and with
  // a negative total in parentheses.
  static constexpr const char* kMascaraValor = "###,###,##0.00";
  static constexpr const char* kMascaraComSinal = "#,0.00;-#,0.00";
  static constexpr const char* kMascaraSoma = "#,0.00;(#,0.00)";

  explicit TRelatorioGerencial(core::Tdm& dm, QWidget* parent = nullptr);

  QHBoxLayout* LayoutFiltro;  // the first line of the filter panel
  QDateEdit* Data1 = nullptr;
  QDateEdit* data2 = nullptr;
  QPushButton* btnExcel;

  void FormShow() override;
  // F2 anywhere on the form opens the cashier-opening picker of "N° Caixa"
  // (see LigarPesquisaCaixa) while that box is shown.
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;

protected:
  // "N° Caixa" with its picker: `botao` beside it and the F2 key open the
  // cashier-opening picker, whose choice fills the box.
  void LigarPesquisaCaixa(QLineEdit* caixa, QPushButton* botao);
  // A box and a button of the filter panel.
  QLineEdit* NovaCaixa(const char* nome, bool leitura, int largura);
  QPushButton* NovoBotaoFiltro(const char* nome, const char* texto);
  // Lets the user pick a row of `sql` (with `pai` as its parameter PAI when
  // not null) in the generic search dialog captioned `titulo`; the chosen
  // row's `codigo` and `descricao` fill the two boxes.
  void Escolher(const std::string& sql, const rtl::Variant& pai, const char* titulo, const char* codigo,
                const char* descricao, QLineEdit* editCodigo, QLineEdit* editDescricao);
  // The same with the fields `campos` listed and the chosen row handed to
  // `ler`; false when nothing was chosen.
  bool EscolherLinha(const std::string& sql, const rtl::Variant& pai, const char* titulo,
                     const std::vector<const char*>& campos, const std::function<void(db::TQuery&)>& ler);
  // Another line of filters under the previous ones.
  QHBoxLayout* NovaLinhaFiltro();
  // "Período de" and "Até" on the filter panel, set to the business date
  // when the screen is shown.
  void AdicionarPeriodo();
  // The period's first instant and the instant after its last day: rows
  // with D1 <= value < D2 cover the whole last day, whatever its time.
  rtl::TDateTime Inicio() const;
  rtl::TDateTime FimExclusivo() const;
  // The two dates as the user sees them, for titles.
  std::string TextoData1() const;
  std::string TextoData2() const;

  // Lays out the rows of the report's section; a previous layout of the
  // screen is replaced. With `grupo` set, rows are grouped by that
  // expression, under `cabecalhoGrupo` (an expression) and over a footer
  // `rodapeGrupo` with the sums of the total columns.
  struct TLayout {
    std::vector<TColuna> Colunas;
    std::string Grupo;
    std::string CabecalhoGrupo;
    std::string RodapeGrupo;
    std::string MascaraTotal;  // of the money totals (two-decimal columns); empty: the column's mask
    std::string Resumo;        // caption of the summary's sums; empty: no summary
  };
  void MontarLayout(const TLayout& layout);
  // The column header and detail band of any section of the report.
  void MontarColunas(report::TSection& secao, const std::vector<TColuna>& colunas);
  // `banda` as a line of the sums of the layout's total columns, under `titulo`.
  void Somas(const TLayout& layout, report::TBand& banda, const std::string& titulo);
  // Landscape A4, the title band stretched to the page's width.
  void Paisagem();
  // The group (general group) and sub-group pickers shared by the reports
  // with those filters: the group registration in picker mode, and the
  // search over the group's sub-groups (which asks for the group first).
  void PesquisaGrupoGeral(QLineEdit* id, QLineEdit* descricao);
  void PesquisaSubGrupoDe(QLineEdit* grupo, QLineEdit* id, QLineEdit* descricao);
  // A typed group id (or sub-group code of the typed group) looked up on
  // leaving its box: the description goes to `descricao`; an unknown one is
  // refused with its message and the box emptied.
  void ConferirGrupo(QLineEdit* id, QLabel* descricao);
  void ConferirSubGrupo(QLineEdit* grupo, QLineEdit* id, QLabel* descricao);
  // After MontarLayout: groups of those groups, by `grupo`, under
  // `cabecalho` and over a footer `rodape` with the layout's sums.
  void MontarGrupoExterno(const TLayout& layout, const std::string& grupo, const std::string& cabecalho,
                          const std::string& rodape);
  // The line under the title naming the filters chosen; empty hides it.
  void LinhaFiltro(const std::string& texto);
  // The group MontarLayout set up.
  report::TGroup& Grupo() { return *grupo_; }
  // The printable width of the page (landscape or portrait).
  double Largura() const;
  // Titles of this report's fields (by name, in capitals) where the shared
  // ones would mislead: a name that is a supplier's, a description that is
  // a cost centre's. They stand until replaced.
  void TitulosProprios(std::map<std::string, std::string> titulos);
  // Each field gets its own title, else the shared one; a field printed in
  // a column with a number mask shows in the grid with that mask.
  void TitularCampos(db::TDataSet& dados) override;

private:
  std::map<std::string, std::string> titulosProprios_;
  std::map<std::string, std::string> mascarasDasColunas_;  // by field name, in capitals
  QVBoxLayout* linhasFiltro_;
  report::TGroup* externo_ = nullptr;
  report::TGroup* grupo_ = nullptr;
  report::TTextElement* filtro_ = nullptr;
  QLineEdit* caixa_ = nullptr;  // the "N° Caixa" that F2 fills
};

}  // namespace reports
