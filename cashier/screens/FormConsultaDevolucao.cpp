/*
 * Lists the returns of one product by giving the inherited history screen its columns and its
 * query; the base class holds `sqlConsulta`, which feeds the grid.
 */
#include "cashier/screens/FormConsultaDevolucao.h"

#include <QPushButton>

namespace cashier {

TFormConsultaDevolucao::TFormConsultaDevolucao(core::Tdm& dm, QWidget* parent)
    : TFormHistoricoProduto(dm, "FormConsultaDevolucao", "Consulta Devoluções", parent) {
  MontarGrade({{"NUMEROPEDIDO", "Nº Pedido/Coo"},
               {"NOME", "Cliente"},
               {"DESCRICAO_ADIC", "Grade"},
               {"QTD", "Qtd"},
               {"UN", "Unidade"},
               {"VALOR", "V. Venda"},
               {"DESCONTO", "Desc."},
               {"ACRESCIMO", "Acres."},
               {"TOTAL", "Total"},
               {"DATA_PAG", "Data"},
               {"CANCELADO", "Canc."},
               {"TIPO_PEDIDO", "Tipo/Num ECF"}});
}

// Overrides the base's opening step; the result must supply the field names given to
// `MontarGrade`.
void TFormConsultaDevolucao::Abrir(const TPeriodoProduto& periodo) { AbrirDevolucoesProduto(sqlConsulta, periodo); }

}  // namespace cashier
