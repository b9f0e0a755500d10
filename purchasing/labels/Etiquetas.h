#pragma once
// The label list (ETIQUETAS, shared by every station) and the labels'
// layouts: four on the label printer's driver and the A4 sheet of three
// columns. A product sold in variants has one label per variant (keyed by
// the product and the variant's code), so its unit and price are its own.

#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/devices/FiscETQ.h"
#include "platform/report/PreparedReport.h"

namespace core {
class Tdm;
}

namespace purchasing {

// "Pesquisar Por:".
enum class TPesquisaEtiqueta { Grupo, Descricao, EAN };

struct TFiltroEtiquetas {
  TPesquisaEtiqueta Por = TPesquisaEtiqueta::Descricao;
  std::string Texto;        // the search field (upper case)
  long long Grupo = 0;      // 0: any
  long long SubGrupo = 0;   // 0: any
  long long Produto = 0;    // 0: any; else that product's rows only
};

// The search: one row per active product and variant (ID_PRODUTO, ID_GRADE,
// DESCRICAO, VALOR, REFERENCIA, EAN, UNIDADE), by group, subgroup and description.
void PesquisarProdutos(db::TQuery& sqlProdutos, const TFiltroEtiquetas& filtro);

// Adds a label for each row of the search that has none yet (the current
// row only when `soAtual`); the labels added.
int IncluirEtiquetas(core::Tdm& dm, db::TQuery& sqlProdutos, bool soAtual = false);

// One label of the list.
struct TEtiqueta {
  long long Produto = 0;
  std::string Grade, Descricao, Referencia, EAN, Unidade;
  double Valor = 0;
};
std::vector<TEtiqueta> LerEtiquetas(core::Tdm& dm);

enum class TLayoutEtiqueta { UmaColunaGrande, UmaColunaPequena, TresColunas, TresColunasPequena, PapelA4 };

// Runs a label-printer layout over the list on an active driver.
void ImprimirEtiquetas(devices::TFiscETQ& etq, TLayoutEtiqueta layout, const std::vector<TEtiqueta>& lista,
                       int copias);
// The A4 sheet: three labels across, each with description, reference,
// a Code 128 of the bar code and the price.
report::TPreparedReport EtiquetasA4(const std::vector<TEtiqueta>& lista, rtl::TDateTime impressao);

}  // namespace purchasing
