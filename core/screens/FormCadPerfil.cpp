#include "core/screens/FormCadPerfil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/ui/Tag.h"
#include "registrations/dmCadastros.h"

namespace core {

TFormCadPerfil::TFormCadPerfil(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormCadPadrao(dm, cad.PERFIL, parent) {
  setObjectName("FormCadPerfil");
  setWindowTitle(QStringLiteral("Perfil de Usuário"));

  auto* campos = new QFormLayout(pnlCadastro);
  auto texto = [&](const char* rotulo, const char* coluna) {
    auto* editor = new QLineEdit(pnlCadastro);
    editor->setObjectName(QStringLiteral("Edit") + QString::fromUtf8(coluna));
    campos->addRow(QString::fromUtf8(rotulo), editor);
    VincularCampo(editor, coluna);
    editores_.emplace_back(coluna, editor);
    return editor;
  };
  auto marca = [&](const char* rotulo, const char* coluna) {
    auto* editor = new QCheckBox(QString::fromUtf8(rotulo), pnlCadastro);
    editor->setObjectName(QStringLiteral("chk") + QString::fromUtf8(coluna));
    ui::SetTag(editor, kTagEdicao);
    campos->addRow(QString(), editor);
    VincularCampo(editor, coluna);
    editores_.emplace_back(coluna, editor);
  };
  texto("ID", "CODIGO")->setReadOnly(true);
  for (auto [rotulo, coluna] : {std::pair{"Perfil", "DESCRICAO"},
                                {"% Limite Desconto Item", "DESCONTOITEM"},
                                {"% Limite Desconto Total", "DESCONTOCF"},
                                {"% Limite Crédito Cliente", "VALORLIMITE"},
                                {"% Limite Acrescimo Item", "ACRESCIMOITEM"},
                                {"% Limite Acrescimo Total", "ACRESCIMOCF"}})
    ui::SetTag(texto(rotulo, coluna), kTagEdicao);
  marca("Libera Cliente Devedor", "FLAG_LIBERADEV");
  marca("Libera Limite Excedido", "FLAG_LIBERALIM");
  marca("Não altera estoque", "FLAG_ESTOQUE");
  marca("Não Visualiza Pedidos Fechados", "FLAG_PEDIDOF");
  FSetfocus = Editor("DESCRICAO");

  DefinirPesquisa("PERFIL",
                  {{"CÓD.", "CODIGO", TComparacao::Numero}, {"DESCRIÇÃO", "DESCRICAO", TComparacao::Prefixo}},
                  "CODIGO");
  cbxPesquisa->setCurrentIndex(1);
  SecaoDados().Detail.Height = 6;
  SecaoDados().Detail.AddField({0, 0, 20, 6}, "CODIGO");
  SecaoDados().Detail.AddField({22, 0, 120, 6}, "DESCRICAO");
}

QWidget* TFormCadPerfil::Editor(const std::string& coluna) const {
  for (const auto& [nome, editor] : editores_)
    if (nome == coluna) return editor;
  return nullptr;
}

}  // namespace core
