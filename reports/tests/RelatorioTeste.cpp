/*
 * Reads exported workbooks back as rows of text and checks them, and the screens' grids, against
 * what a test expects. A workbook goes from its zip parts through regular expressions into a
 * TPlanilha, whose first row the column helpers take as the headings. The fixture adds two
 * companies, selects company 1 and swaps the shared AbrirArquivo hook for one that records paths
 * in abertos_. The hook outlives each test, so TearDown has to put the earlier one back.
 */
#include "reports/tests/RelatorioTeste.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include <QLineEdit>

#include "cashier/screens/FormImportaCaixa.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/frmFiltroRelatorio.h"
#include "platform/db/Field.h"
#include "platform/ui/DataSetModel.h"
#include "platform/rtl/Strings.h"

namespace reports_test {

namespace {

// An archive that does not open, or a part it lacks, gives an empty string, so LerPlanilha then
// finds no rows instead of throwing.
std::string ParteZip(const std::string& arquivo, const std::string& parte) {
  std::string conteudo;
  unzFile zip = unzOpen(arquivo.c_str());
  if (!zip) return conteudo;
  if (unzLocateFile(zip, parte.c_str(), 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
    char bloco[4096];
    int lidos = 0;
    while ((lidos = unzReadCurrentFile(zip, bloco, sizeof bloco)) > 0) conteudo.append(bloco, lidos);
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  return conteudo;
}

// "&amp;" is replaced last, so "&amp;lt;" ends as "&lt;" and is not decoded twice. The search
// resumes after each replacement for the same reason.
std::string SemEntidades(std::string texto) {
  for (const auto& [de, para] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t p = 0; (p = texto.find(de, p)) != std::string::npos; p += std::string(para).size())
      texto.replace(p, std::string(de).size(), para);
  return texto;
}

// Reads the letters as a base-26 number without a zero, then makes it zero-based: "A" gives 0,
// "AB" gives 1 * 26 + 2 - 1 = 27.
int ColunaDe(const std::string& referencia) {
  int coluna = 0;
  for (char c : referencia) {
    if (c < 'A' || c > 'Z') break;
    coluna = coluna * 26 + (c - 'A' + 1);
  }
  return coluna - 1;
}

}  // namespace

TPlanilha LerPlanilha(const std::string& arquivo) {
  std::vector<std::string> compartilhados;
  const std::string textos = ParteZip(arquivo, "xl/sharedStrings.xml");
  const std::regex si(R"(<si>(.*?)</si>)"), t(R"(<t[^>]*>([^<]*)</t>)");
  for (auto i = std::sregex_iterator(textos.begin(), textos.end(), si); i != std::sregex_iterator(); ++i) {
    const std::string item = (*i)[1];
    std::string texto;
    // One shared string may be split into several formatted runs, each with its own <t>; together
    // they are the cell's text.
    for (auto j = std::sregex_iterator(item.begin(), item.end(), t); j != std::sregex_iterator(); ++j)
      texto += (*j)[1];
    // Added even when the text is empty, because cells refer to these strings by position.
    compartilhados.push_back(SemEntidades(texto));
  }
  TPlanilha planilha;
  const std::string folha = ParteZip(arquivo, "xl/worksheets/sheet1.xml");
  const std::regex linha(R"(<row[^>]*>(.*?)</row>)"),
      celula(R"(<c r="([A-Z]+)\d+"([^>]*?)(?:/>|>(.*?)</c>))"), valor(R"(<v>([^<]*)</v>)");
  for (auto i = std::sregex_iterator(folha.begin(), folha.end(), linha); i != std::sregex_iterator(); ++i) {
    const std::string conteudo = (*i)[1];
    std::vector<std::string> celulas;
    for (auto j = std::sregex_iterator(conteudo.begin(), conteudo.end(), celula); j != std::sregex_iterator(); ++j) {
      const std::size_t coluna = static_cast<std::size_t>(ColunaDe((*j)[1]));
      // A row may leave out blank cells, so the place comes from the reference: a row holding only
      // C5 gets three entries, the first two empty.
      if (celulas.size() <= coluna) celulas.resize(coluna + 1);
      const std::string atributos = (*j)[2], dentro = (*j)[3];
      std::smatch v;
      // A cell without a value keeps the empty text that the resize gave it.
      if (!std::regex_search(dentro, v, valor)) continue;
      // With t="s" the value is an index into the shared strings; otherwise it is the text itself.
      celulas[coluna] = atributos.find("t=\"s\"") != std::string::npos
                            ? compartilhados.at(static_cast<std::size_t>(std::stoi(v[1])))
                            : SemEntidades(v[1]);
    }
    planilha.push_back(celulas);
  }
  return planilha;
}

// The heading is matched without regard to case and the first match wins. An empty sheet gives an
// empty list, but an unknown heading throws.
std::vector<std::string> Coluna(const TPlanilha& planilha, const std::string& coluna) {
  std::vector<std::string> valores;
  if (planilha.empty()) return valores;
  std::size_t indice = 0;
  while (indice < planilha[0].size() && !rtl::SameText(planilha[0][indice], coluna)) ++indice;
  if (indice == planilha[0].size()) throw std::runtime_error("no column " + coluna);
  // A row that ends before the column yields an empty text, so the result has one entry per data
  // row and two columns can be read side by side.
  for (std::size_t r = 1; r < planilha.size(); ++r)
    valores.push_back(indice < planilha[r].size() ? planilha[r][indice] : std::string());
  return valores;
}

void EsperaTitulos(const core::TfrmFiltroRelatorio& tela, const TPlanilha& planilha) {
  const ui::TDataSetModel& modelo = *tela.DataSource1;
  ASSERT_GT(modelo.columnCount(), 0) << "the grid shows no column";
  std::vector<std::string> titulos;
  for (int c = 0; c < modelo.columnCount(); ++c) {
    const db::TField* campo = modelo.FieldOfColumn(c);
    ASSERT_NE(campo, nullptr);
    EXPECT_FALSE(campo->DisplayLabel.empty()) << campo->FieldName() << " is headed by its field name";
    const std::string titulo = modelo.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
    // Only the headings of earlier columns are in the list here, so a count above zero means a
    // repeat.
    EXPECT_EQ(std::count(titulos.begin(), titulos.end(), titulo), 0) << titulo << " heads two columns";
    titulos.push_back(titulo);
  }
  if (!planilha.empty()) {
    EXPECT_EQ(planilha.front(), titulos) << "the workbook is headed as the grid";
  }
}

std::vector<std::string> ColunaDaGrade(const core::TfrmFiltroRelatorio& tela, const std::string& titulo) {
  const ui::TDataSetModel& modelo = *tela.DataSource1;
  std::vector<std::string> textos;
  for (int c = 0; c < modelo.columnCount(); ++c) {
    if (modelo.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString() != titulo) continue;
    for (int linha = 0; linha < modelo.rowCount(); ++linha)
      textos.push_back(modelo.data(modelo.index(linha, c), Qt::DisplayRole).toString().toStdString());
    return textos;
  }
  ADD_FAILURE() << "the grid has no column " << titulo;
  return textos;
}

void EscolherCaixaNoPicker(testing_ui::ModalAnswerer& respostas, int caixa) {
  // The answer runs later, when the picker opens, so the number is captured by value. Both ends of
  // the range get it, which leaves that opening alone to be selected.
  respostas.On<cashier::TFormImportaCaixa>([caixa](cashier::TFormImportaCaixa& picker) {
    EXPECT_TRUE(picker.FLeitura);
    picker.show();
    picker.EditNumeroInicial->setText(QString::number(caixa));
    picker.EditNumeroFinal->setText(QString::number(caixa));
    picker.FiltrarClick();
    picker.gCaixas->selectAll();
    picker.ConfirmarClick();
    return picker.result();
  });
}

void EsperaTextos(const std::string& texto, std::initializer_list<const char*> esperados) {
  for (const char* esperado : esperados) EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
}

double SomaColuna(const TPlanilha& planilha, const std::string& coluna) {
  // Blank cells are skipped because std::stod throws on an empty text.
  double soma = 0;
  for (const std::string& v : Coluna(planilha, coluna))
    if (!v.empty()) soma += std::stod(v);
  return soma;
}

void RelatorioTest::SetUp() {
  testing_ui::App();
  DataModuleTest::SetUp();
  Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, CNPJ, RAMO) VALUES (1, 'POSTO TRUMO LTDA', "
                 "'12.345.678/0001-90', 2), (2, 'OUTRA EMPRESA LTDA', '98.765.432/0001-10', 1)");
  Dm().FEmpresa = 1;
  // Saved before the next line replaces it, for TearDown to restore.
  anterior_ = core::TfrmFiltroRelatorio::AbrirArquivo;
  core::TfrmFiltroRelatorio::AbrirArquivo = [this](const std::string& arquivo) { abertos_.push_back(arquivo); };
}

void RelatorioTest::TearDown() {
  // The recording lambda holds this fixture's `this`, so it must not stay in place once the test
  // is over.
  core::TfrmFiltroRelatorio::AbrirArquivo = anterior_;
  DataModuleTest::TearDown();
}

// The text is cut at each ";", even inside quotes, so seeded values must not contain one. Blank
// pieces, such as the one after a final ";", are skipped.
void RelatorioTest::Executar(const std::string& sql) {
  std::stringstream texto(sql);
  std::string comando;
  while (std::getline(texto, comando, ';'))
    if (comando.find_first_not_of(" \n\t") != std::string::npos) Conn().ExecSQL(comando);
}

}  // namespace reports_test
