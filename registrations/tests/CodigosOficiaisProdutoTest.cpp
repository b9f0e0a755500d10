// The product screen's code look-ups over the official tables as a new
// installation loads them: each list offers the loaded rows and the code
// picked comes back with its official text (the CEST with its NCM link),
// however long the text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "core/DadosReferencia.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/tests/CadastroFixture.h"

namespace {

using registrations::TFormCadProdutoNew;

class CodigosOficiaisProdutoTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    core::AtualizarDadosReferencia(Conn());
  }
};

TEST_F(CodigosOficiaisProdutoTest, TheLookUpsPickTheLoadedCodesWithTheirTexts) {
  // The search dialog picks the row with the code wanted and reports the
  // link column of that row.
  std::string coluna, valor, vinculo;
  testing_ui::ModalAnswerer respostas;
  respostas.On<core::TFormPesquisaPadrao>([&](core::TFormPesquisaPadrao& d) {
    db::TDataSet* ds = d.dsPesquisa->DataSet();
    if (!ds->Locate(coluna, {valor})) return QDialog::Rejected;
    if (coluna == "CEST") vinculo = ds->FieldByName("NCM").AsString();
    return QDialog::Accepted;
  });
  auto f = std::make_unique<TFormCadProdutoNew>(Dm(), Cad());
  f->show();
  f->Ac_Incluir->trigger();
  const int larguraNcm = f->NCM.Painel->minimumSizeHint().width();

  const struct {
    registrations::TCampoCodigo TFormCadProdutoNew::*campo;
    const char* coluna;
    const char* valor;
    const char* inicio;  // of the official text
  } casos[] = {
      {&TFormCadProdutoNew::CFOP, "CFOP", "5102", "Venda de mercadoria adquirida ou recebida de terceiros"},
      {&TFormCadProdutoNew::NCM, "NCM", "22021000", "Águas, incluindo as águas minerais"},
      {&TFormCadProdutoNew::CEST, "CEST", "0300700", "Águas minerais, potáveis ou naturais"},
      {&TFormCadProdutoNew::CodANP, "COD", "320102001", "GASOLINA C COMUM"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.coluna);
    coluna = caso.coluna;
    valor = caso.valor;
    registrations::TCampoCodigo& campo = (*f).*(caso.campo);
    f->PesquisarCodigo(campo);
    EXPECT_EQ(campo.Edit->text().toStdString(), caso.valor);
    EXPECT_TRUE(campo.Rotulo->text().startsWith(QString::fromUtf8(caso.inicio))) << campo.Rotulo->text().toStdString();
  }
  EXPECT_EQ(vinculo, "22021000");
  // A long official text is cut at the form's edge; it does not widen the form.
  EXPECT_EQ(f->NCM.Painel->minimumSizeHint().width(), larguraNcm);

  // The first units are the ones the screen reads.
  f->Unidade.Edit->setText("LT");
  f->SairDoCodigo(f->Unidade);
  EXPECT_EQ(f->Unidade.Rotulo->text().toStdString(), "LITRO");
}

}  // namespace
