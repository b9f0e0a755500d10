/*
 * Writes a Signature element from values already held in the record; nothing is hashed or signed
 * here. Groups are opened and closed by hand in nesting order, so each opening needs its matching
 * slash call. The algorithms are fixed to C14N and RSA with SHA-1, and the stored values must come
 * from a signature made with them.
 */
#include "nfe/model/Signature.h"

#include "nfe/model/RotinasXml.h"

namespace nfe {

bool TSignature::GerarXML() {
  TGerador& g = Gerador;
  // Text, alerts and tag level are reset so that a repeated call does not carry over the previous
  // output.
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.TagNivel.clear();
  g.Opcoes.TagVaziaNoFormatoResumido = false;
  g.IgnorarTagIdentacao = std::string("|Reference|SignatureMethod|Transform Algorithm=\"") + kC14N +
                          "\"|/Transforms|/Reference|";

  const auto vazio = [&g](const std::string& abertura, const char* nome, const char* id) {
    g.wGrupo(abertura, id);
    g.wGrupo(std::string("/") + nome);
  };
  g.wGrupo(std::string("Signature xmlns=\"") + kXmlDsig + "\"", "XS01");
  g.wGrupo("SignedInfo", "XS02");
  vazio(std::string("CanonicalizationMethod Algorithm=\"") + kC14N + "\"", "CanonicalizationMethod", "XS03");
  vazio(std::string("SignatureMethod Algorithm=\"") + kXmlDsig + "rsa-sha1\"", "SignatureMethod", "XS05");
  // URI is written as given and must already contain the "#", unlike the argument of
  // MontarModeloAssinatura.
  g.wGrupo("Reference URI=\"" + URI + "\"", "XS07");
  g.wGrupo("Transforms", "XS10");
  vazio(std::string("Transform Algorithm=\"") + kXmlDsig + "enveloped-signature\"", "Transform", "SX12");
  vazio(std::string("Transform Algorithm=\"") + kC14N + "\"", "Transform", "SX12");
  g.wGrupo("/Transforms");
  vazio(std::string("DigestMethod Algorithm=\"") + kXmlDsig + "sha1\"", "DigestMethod", "XS15");
  g.wCampo(TdfTipoCampo::tcStr, "XS17", "DigestValue", 0, 999, 1, DigestValue, "Digest Value", false);
  g.wGrupo("/Reference");
  g.wGrupo("/SignedInfo");
  g.wCampo(TdfTipoCampo::tcStr, "XS18", "SignatureValue", 0, 999, 1, SignatureValue, "Signature Value", false);
  g.wGrupo("KeyInfo", "XS19");
  g.wGrupo("X509Data", "XS20");
  g.wCampo(TdfTipoCampo::tcStr, "XS21", "X509Certificate", 0, 999, 1, X509Certificate, "X509 Certificate", false);
  g.wGrupo("/X509Data");
  g.wGrupo("/KeyInfo");
  g.wGrupo("/Signature");
  return g.ListaDeAlertas.empty();
}

}  // namespace nfe
