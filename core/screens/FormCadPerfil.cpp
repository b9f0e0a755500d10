/*
 * Builds the access profile screen in its constructor, binding text editors and check marks to
 * cad.PERFIL and setting up the search and the detail row. It only stores the limits and flags;
 * nothing here applies them, and record handling stays with TFormCadPadrao.
 */
#include "core/screens/FormCadPerfil.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "registrations/dmCadastros.h"

namespace core {

TFormCadPerfil::TFormCadPerfil(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormCadPadrao(dm, cad.PERFIL, parent) {
  setObjectName("FormCadPerfil");
  setWindowTitle(QStringLiteral("Perfil de Usuário"));

  auto* campos = new QFormLayout(pnlCadastro);
  // The key of this table is CODIGO, shown under the label "ID"; it is read-only and carries no
  // kTagEdicao.
  CampoTexto(campos, "ID", "CODIGO")->setReadOnly(true);
  for (auto [rotulo, coluna] : {std::pair{"Perfil", "DESCRICAO"},
                                {"% Limite Desconto Item", "DESCONTOITEM"},
                                {"% Limite Desconto Total", "DESCONTOCF"},
                                {"% Limite Crédito Cliente", "VALORLIMITE"},
                                {"% Limite Acrescimo Item", "ACRESCIMOITEM"},
                                {"% Limite Acrescimo Total", "ACRESCIMOCF"}})
    CampoTexto(campos, rotulo, coluna, kTagEdicao);
  CampoMarca(campos, "Libera Cliente Devedor", "FLAG_LIBERADEV");
  CampoMarca(campos, "Libera Limite Excedido", "FLAG_LIBERALIM");
  CampoMarca(campos, "Não altera estoque", "FLAG_ESTOQUE");
  CampoMarca(campos, "Não Visualiza Pedidos Fechados", "FLAG_PEDIDOF");
  // Editor() finds the editor by its column, so the loop that creates DESCRICAO has to come first.
  FSetfocus = Editor("DESCRICAO");

  DefinirPesquisa("PERFIL",
                  {{"CÓD.", "CODIGO", TComparacao::Numero}, {"DESCRIÇÃO", "DESCRICAO", TComparacao::Prefixo}},
                  "CODIGO");
  // Selects DESCRIÇÃO, the second criterion, instead of the numeric code.
  cbxPesquisa->setCurrentIndex(1);
  SecaoDados().Detail.Height = 6;
  SecaoDados().Detail.AddField({0, 0, 20, 6}, "CODIGO");
  SecaoDados().Detail.AddField({22, 0, 120, 6}, "DESCRICAO");
}

}  // namespace core
