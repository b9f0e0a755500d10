#pragma once
// "Estoque Turno": the shop's stock sheet for counting by hand at the
// worksheet's current shift: product, price and the quantity to count from
// (the replenishment quantity when the stock reaches it), in two layouts.

#include <optional>
#include <string>
#include <vector>

#include "core/screens/base/frmFiltroRelatorio.h"
#include "platform/report/PreparedReport.h"

class QCheckBox;
class QComboBox;

namespace fuel {

class Tdmplanilha;

struct TFiltroEstoque {
  bool Deposito = false;  // "Depósito": QTD_DEPOSITO; "Loja": ESTOQUE
  int Modelo = 2;         // 1, 2 or 3
  std::optional<int> Grupo;
  std::string GrupoTexto;
  bool Zerados = false, ComEstoque = false, SemReposicao = false;
  bool PorDescricao = false;
};

struct TLinhaEstoque {
  std::string Produto;  // "000003-REFRIGERANTE"
  double Preco = 0, Qtd = 0;
};

std::vector<TLinhaEstoque> LerEstoqueTurno(core::Tdm& dm, const TFiltroEstoque& filtro);
// The title lines: the title, the attendants line and the quantity column's head.
struct TTitulosEstoque {
  std::string Titulo, Funcionarios, Coluna, Grupo;
};
TTitulosEstoque TitulosEstoque(const TFiltroEstoque& f, int turno, rtl::TDateTime data, const std::string& nomeTurno,
                               const std::string& frentistas);
report::TPreparedReport PrepararEstoqueTurno(const TFiltroEstoque& f, const TTitulosEstoque& t,
                                             const std::vector<TLinhaEstoque>& linhas);

class TFrmRelEstoqueTurno : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  TFrmRelEstoqueTurno(core::Tdm& dm, Tdmplanilha& planilha, QWidget* parent = nullptr);

  QComboBox *opRef, *opModelo, *cbxGrupo, *opOrdem;
  QCheckBox *chkZerados, *chkComEstoque, *chkSemReposicao;

  void FormShow() override;
  TFiltroEstoque Filtro() const;
  void ImprimirRelatorio() override;

private:
  Tdmplanilha& planilha_;
};

}  // namespace fuel
