// The schema validator: its error lines, the schema folder setting, the
// compiled-schema cache and its use from several threads.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/tests/NotaTeste.h"
#include "platform/rtl/Strings.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// Drives TValidadorSchema with whole signed notes and with a one-element schema written on the
// spot. Tests on this fixture need the official schemas and skip themselves without them; those
// under ValidadorSchemaArquivos make their own files in a temporary folder. In both, Validar
// answers true or false for the document and puts its messages in the string passed in, while a
// schema that cannot be loaded raises EFiscDFeException. The last test runs the same checks from
// several threads at once.
class ValidadorSchema : public TesteComFuso {
protected:
  // The order matters: the note is filled, then signed, and only then handed to the writer, whose
  // text exists after GerarXml. The text is returned by value because the writer dies with this
  // call.
  std::string NotaValida() {
    TNFe n;
    PreencherNota(n);
    Assinar(n);
    TNFeW w(n);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
  }
};

// A small schema of our own, so that the cache can be watched on a file that changes.
const char* kSchemaNumero =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"n\">"
    "<xs:simpleType><xs:restriction base=\"xs:string\"><xs:pattern value=\"%s\"/></xs:restriction>"
    "</xs:simpleType></xs:element></xs:schema>";

// Puts the pattern in place of "%s" by plain text replacement, so "[0-9]+" ends up inside
// value="[0-9]+". Nothing is escaped: a pattern holding a quote, "<" or "&" would have to come
// already escaped.
std::string SchemaNumero(const std::string& padrao) {
  std::string s = kSchemaNumero;
  return s.replace(s.find("%s"), 2, padrao);
}

TEST_F(ValidadorSchema, NotaValidaNaoTemErros) {
  PULAR_SEM_SCHEMAS();
  const TValidadorSchema v(testing_support::NfeSchemasDir().string());
  // Starts with old text so that the last check proves a successful validation clears it.
  std::string erros = "anterior";
  EXPECT_TRUE(v.Validar(NotaValida(), "nfe_v4.00.xsd", erros)) << erros;
  EXPECT_EQ(erros, "");
}

TEST_F(ValidadorSchema, CadaErroTemLinhaECaminhoDoElemento) {
  PULAR_SEM_SCHEMAS();
  const TValidadorSchema v(testing_support::NfeSchemasDir().string());
  std::string xml = NotaValida();
  // 19 is the length of the text replaced. If the sample note no longer holds that NCM, find gives
  // npos and replace throws, so the test cannot go on with an unchanged note.
  xml.replace(xml.find("<NCM>27101932</NCM>"), 19, "<NCM>271</NCM>");
  // The second error one line down, its value holding a line break.
  xml.replace(xml.find("<modFrete>9</modFrete>"), 22, "\n<modFrete>\n7</modFrete>");
  std::string erros;
  EXPECT_FALSE(v.Validar(xml, "nfe_v4.00.xsd", erros));
  // Two errors must make two lines although the second value contains a line break; a break copied
  // into the message would give a third.
  const std::vector<std::string> linhas = rtl::Split(erros, '\n');
  // ASSERT rather than EXPECT, because the lines are indexed below.
  ASSERT_EQ(linhas.size(), 2u) << erros;
  // rfind with position 0 tests for a prefix, leaving the rest of the libxml2 wording free to
  // differ.
  EXPECT_EQ(linhas[0].rfind("Linha 1, /NFe/infNFe/det/prod/NCM: Element 'NCM': [facet 'pattern'] The value '271'", 0),
            0u)
      << linhas[0];
  EXPECT_EQ(linhas[1].rfind("Linha 2, /NFe/infNFe/transp/modFrete: Element 'modFrete':", 0), 0u) << linhas[1];
  EXPECT_FALSE(Contem(erros, "portalfiscal"));  // namespaces are left out of the messages
}

TEST_F(ValidadorSchema, PosicaoEntreElementosRepetidos) {
  PULAR_SEM_SCHEMAS();
  TNFe n;
  PreencherNota(n);
  // Only the second item is wrong, and it is added before signing and writing.
  NovoItem(n).Prod.NCM = "123";
  Assinar(n);
  TNFeW w(n);
  w.GerarXml();
  std::string erros;
  EXPECT_FALSE(ValidaNoSchema(w.Gerador.ArquivoFormatoXML, "nfe_v4.00.xsd", erros));
  // The index shows because det is repeated; with a single item the path reads plain /det/, as in
  // the test above.
  EXPECT_TRUE(Contem(erros, "/NFe/infNFe/det[2]/prod/NCM:")) << erros;
}

TEST_F(ValidadorSchema, DocumentoMalFormado) {
  PULAR_SEM_SCHEMAS();
  const TValidadorSchema v(testing_support::NfeSchemasDir().string());
  std::string erros;
  // Broken XML is an ordinary false result with one message, not an exception.
  EXPECT_FALSE(v.Validar("<NFe><infNFe></NFe>", "nfe_v4.00.xsd", erros));
  EXPECT_EQ(erros, "Documento XML mal formado ou incompleto (linha 1): o elemento <infNFe> é fechado por </NFe>");
}

TEST(ValidadorSchemaArquivos, EntidadeExternaNuncaEhLida) {
  testing_support::TempDir pasta;
  testing_support::WriteFile(pasta.File("numero.xsd"), SchemaNumero("[0-9]+"));
  testing_support::WriteFile(pasta.File("valor.txt"), "12");
  const TValidadorSchema v(pasta.Path().string());
  std::string erros;
  // Shows first that the value 12 is valid under this schema, so the refusal below comes from the
  // entity and not from the number.
  EXPECT_TRUE(v.Validar("<n>12</n>", "numero.xsd", erros)) << erros;
  // Were the entity read, the document would hold a valid number.
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE n [<!ENTITY e SYSTEM \"file://" +
                          pasta.File("valor.txt") + "\">]><n>&e;</n>";
  EXPECT_FALSE(v.Validar(xml, "numero.xsd", erros));
}

TEST(ValidadorSchemaArquivos, PastaCaminhoCompletoEFalhas) {
  testing_support::TempDir pasta;
  testing_support::WriteFile(pasta.File("numero.xsd"), SchemaNumero("[0-9]+"));
  const TValidadorSchema naPasta(pasta.Path().string());
  // Without a folder the schema argument is taken as the path itself, so the call below passes the
  // full path.
  const TValidadorSchema semPasta;
  std::string erros;
  EXPECT_TRUE(naPasta.Validar("<n>12</n>", "numero.xsd", erros)) << erros;
  EXPECT_TRUE(semPasta.Validar("<n>12</n>", pasta.File("numero.xsd"), erros)) << erros;
  EXPECT_EQ(naPasta.CaminhoSchema("numero.xsd"), pasta.File("numero.xsd"));

  // A missing schema raises instead of returning false, which keeps a setup problem apart from an
  // invalid document.
  EXPECT_THROW(naPasta.Validar("<n>1</n>", "nao_existe.xsd", erros), EFiscDFeException);
  // The root element is never closed, so the file exists but cannot be compiled.
  testing_support::WriteFile(pasta.File("quebrado.xsd"), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">");
  try {
    naPasta.Validar("<n>1</n>", "quebrado.xsd", erros);
    FAIL() << "a schema that does not compile must raise";
  } catch (const EFiscDFeException& e) {
    EXPECT_TRUE(Contem(e.what(), "Falha ao compilar o Schema")) << e.what();
  }
}

TEST(ValidadorSchemaArquivos, SchemaAlteradoEhCompiladoDeNovo) {
  testing_support::TempDir pasta;
  const std::string arquivo = pasta.File("numero.xsd");
  testing_support::WriteFile(arquivo, SchemaNumero("[0-9]+"));
  const TValidadorSchema v(pasta.Path().string());
  std::string erros;
  EXPECT_TRUE(v.Validar("<n>12</n>", "numero.xsd", erros));
  EXPECT_TRUE(v.Validar("<n>34</n>", "numero.xsd", erros));  // from the cache

  testing_support::WriteFile(arquivo, SchemaNumero("[A-Z]+"));
  // Both writes may fall within one tick of a coarse file clock. Moving the time two seconds ahead
  // makes the change visible to the cache.
  const auto depois = std::filesystem::last_write_time(arquivo) + std::chrono::seconds(2);
  std::filesystem::last_write_time(arquivo, depois);
  // The old pattern would still accept 12, so false here shows the new schema in use; "AB" below
  // confirms it from the other side.
  EXPECT_FALSE(v.Validar("<n>12</n>", "numero.xsd", erros));
  EXPECT_TRUE(Contem(erros, "Linha 1, /n: Element 'n'")) << erros;
  EXPECT_TRUE(v.Validar("<n>AB</n>", "numero.xsd", erros)) << erros;
}

TEST_F(ValidadorSchema, VariasThreadsCompartilhamOSchema) {
  PULAR_SEM_SCHEMAS();
  const std::string valida = NotaValida();
  std::string invalida = valida;
  // The replaced text is 17 characters long, and 0102 keeps the four digits, so only the value is
  // wrong.
  invalida.replace(invalida.find("<CFOP>5102</CFOP>"), 17, "<CFOP>0102</CFOP>");
  constexpr int kThreads = 4, kVoltas = 5;
  // Each thread writes only its own element, so no lock is needed.
  std::vector<int> certos(kThreads, 0);
  std::vector<std::thread> threads;
  // The thread number is captured by value because the loop goes on changing it; the rest is
  // captured by reference and outlives the threads, which are joined below.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own validator, so whatever they share lies behind the class.
      const TValidadorSchema v(testing_support::NfeSchemasDir().string());
      for (int i = 0; i < kVoltas; ++i) {
        std::string erros;
        const bool ok = v.Validar(valida, "nfe_v4.00.xsd", erros);
        const bool recusada = !v.Validar(invalida, "nfe_v4.00.xsd", erros) && Contem(erros, "/det/prod/CFOP:");
        // A round counts only if the valid note passes and the altered one fails at the CFOP path.
        // Results are tallied here and asserted after the join.
        if (ok && recusada) ++certos[t];
      }
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(certos[t], kVoltas) << "thread " << t;
}

}  // namespace
