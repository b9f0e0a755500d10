/*
 * Builds the shop screen entirely in its constructor: editors for the columns of cad.LOJA, then
 * the search over CONTRIBUINTE, then the detail row of SecaoDados(). No behaviour is overridden,
 * so editing, saving and searching run as TFormCadPadrao does them.
 */
#include "core/screens/FormCadLoja.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "registrations/dmCadastros.h"

namespace core {

TFormCadLoja::TFormCadLoja(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormCadPadrao(dm, cad.LOJA, parent) {
  setObjectName("FormCadLoja");
  setWindowTitle(QStringLiteral("Cadastro de Lojas"));

  auto* campos = new QFormLayout(pnlCadastro);
  // ID can be looked at but not typed over; unlike the editors below, it is created without
  // kTagEdicao.
  CampoTexto(campos, "Código", "ID")->setReadOnly(true);
  for (auto [rotulo, coluna] : {std::pair{"Razão Social", "RAZAOSOCIAL"},
                                {"Nome Fantasia", "NOMEFANTASIA"},
                                {"CNPJ", "CNPJ"},
                                {"Inscrição Estadual", "IE"},
                                {"Endereço", "ENDERECO"},
                                {"Número", "NUMERO"},
                                {"Bairro", "BAIRRO"},
                                {"Cidade", "CIDADE"},
                                {"UF", "UF"},
                                {"CEP", "CEP"},
                                {"Telefone", "FONE1"}})
    CampoTexto(campos, rotulo, coluna, kTagEdicao);
  FSetfocus = Editor("RAZAOSOCIAL");

  DefinirPesquisa("CONTRIBUINTE",
                  {{"CÓD.", "ID", TComparacao::Numero},
                   {"RAZÃO SOCIAL", "RAZAOSOCIAL", TComparacao::Prefixo},
                   {"FANTASIA", "NOMEFANTASIA", TComparacao::Prefixo}},
                  "ID");
  // Indexes count from zero, so 1 selects RAZÃO SOCIAL, a prefix search.
  cbxPesquisa->setCurrentIndex(1);
  SecaoDados().Detail.Height = 6;
  // Each field starts 2 units after the last one ends: 0 + 20 leaves the next at 22, and 22 + 100
  // leaves CNPJ at 124.
  SecaoDados().Detail.AddField({0, 0, 20, 6}, "ID");
  SecaoDados().Detail.AddField({22, 0, 100, 6}, "RAZAOSOCIAL");
  SecaoDados().Detail.AddField({124, 0, 60, 6}, "CNPJ");
}

}  // namespace core
