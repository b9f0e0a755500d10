/*
 * Holds the NF-e component for the whole run and keeps its settings in step with the company
 * record. The constructor installs defaults and ties the reports, status window and clock to the
 * component; DataModuleCreate then reads Base.ini, loads the settings and subscribes to company
 * changes. DecifrarSegredo has to be set before that load, or stored secrets are used as they are.
 * A load leaves its outcome in configurado_ and erroConfiguracao_, and ExigirConfiguracao turns a
 * bad one into an exception. The look-ups and calculated fields do not depend on that state.
 */
#include "invoicing/dmNFE.h"

#include <vector>

#include "core/dm.h"
#include "danfe/report/FiscNFeDANFEFR.h"
#include "danfe/report/Layouts.h"
#include "invoicing/RegrasNota.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "registrations/dmCadastros.h"

namespace invoicing {

// The constructor does not set this pointer; the code that builds the module has to.
TdmNFE* dmNFE = nullptr;

namespace {

// An empty vCaminho falls back to the general data folder, so the result is not a bare file name.
std::string CaminhoNaPasta(const core::Tdm& dm, const std::string& arquivo) {
  return rtl::PathJoin(dm.vCaminho.empty() ? rtl::DataFolder() : dm.vCaminho, arquivo);
}

// A missing key gives an empty string rather than an error. CNPJ and phone keep their digits only,
// so "(11) 2222-3333" is held as "1122223333".
TContatoRespTec LerContato(const rtl::TIniFile& ini, const std::string& secao) {
  return {rtl::OnlyDigits(ini.ReadString(secao, "CNPJ", "")), ini.ReadString(secao, "CONTATO", ""),
          ini.ReadString(secao, "EMAIL", ""), rtl::OnlyDigits(ini.ReadString(secao, "FONE", ""))};
}

// An integer setting of the company record: null counts as the fallback.
int Inteiro(const db::TDataSet& empresa, const char* coluna, int nulo) {
  const db::TField& f = empresa.FieldByName(coluna);
  return f.IsNull() ? nulo : static_cast<int>(f.AsInteger());
}

// The four choices belong together: they are picked as one row and applied as one, so no mixture
// of two rows reaches the component.
struct TConjuntoBibliotecas {
  nfe::TSSLLib lib;
  nfe::TSSLCryptLib crypt;
  nfe::TSSLHttpLib http;
  nfe::TSSLXmlSignLib sign;
};

// Turns the company's stored number into a row of libraries. A number outside 0 to 5 throws, and
// during a load that becomes the "Bibliotecas" entry of the error text.
TConjuntoBibliotecas ConjuntoBibliotecas(int tipo) {
  using namespace nfe;
  switch (tipo) {
    case 0: return {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone};
    case 1: return {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2};
    case 2: return {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom};
    case 3:
      return {TSSLLib::libCapicomDelphiSoap, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy,
              TSSLXmlSignLib::xsMsXmlCapicom};
    case 4: return {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2};
    case 5: return {TSSLLib::libCustom, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2};
    default:
      throw nfe::EFiscDFeException("Tipo de emissão (bibliotecas) desconhecido: " + std::to_string(tipo));
  }
}

// The general library is written first and the three specific ones after it, so the specific
// choices have the last word.
void AplicarBibliotecas(nfe::TConfiguracoesNFe& conf, const TConjuntoBibliotecas& b) {
  conf.Geral().SSLLib(b.lib);
  conf.Geral().SSLCryptLib(b.crypt);
  conf.Geral().SSLHttpLib(b.http);
  conf.Geral().SSLXmlSignLib(b.sign);
}

// The range is tested before the cast because a cast alone would accept a number that has no
// enumerator. With a maximum of 3, a stored 4 throws and names the setting. The maximum is passed
// by hand and must follow the enum when it grows.
template <typename E>
E Ordinal(int valor, int maximo, const char* nome) {
  if (valor < 0 || valor > maximo)
    throw nfe::EFiscDFeException(std::string(nome) + " desconhecido: " + std::to_string(valor));
  return static_cast<E>(valor);
}

}  // namespace

// The callbacks set here capture this, which stays valid because the class can be neither copied
// nor moved.
TdmNFE::TdmNFE(core::Tdm& dm, registrations::TdmCadastros& cadastros)
    : sqlConsultaNota(dm.Conexao, "sqlConsultaNota"), sqlStatus(dm.Conexao, "sqlStatus"),
      Inutilizar(dm.Conexao, "Inutilizar"), dm_(dm),
      cadastros_(cadastros) {
  ConfigurarPadroes();
  Inutilizar.SetTableName("INUTILIZAR");
  Inutilizar.SetKeyFields("ID");
  Inutilizar.SetOrderBy("ID");
  FiscNFeDANFEFR1 = std::make_unique<danfe::TFiscNFeDANFEFR>();
  // Our layouts stand where the report templates of the data folder stood.
  FiscNFeDANFEFR1->FastFile(danfe::kLayoutDANFeRetrato);
  FiscNFeDANFEFR1->FastFileEvento(danfe::kLayoutEventos);
  FiscNFeDANFEFR1->FastFileInutilizacao(danfe::kLayoutInutilizacao);
  // The component gets a plain pointer; ownership stays with FiscNFeDANFEFR1.
  FiscNFe1.DANFE(FiscNFeDANFEFR1.get());
  FiscNFe1.OnStatusChange = [this] { FiscNFe1StatusChange(FiscNFe1.Status()); };
  Agora = [this] { return FiscNFe1.Configuracoes().WebServices().Agora(); };
  // The sizes bound the texts written by sqlConsultaNotaCalcFields; the longest fixed TIPO_NFE
  // text, "2 - Entrada", takes 11 of the 12 characters.
  sqlConsultaNota.AddCalcField("SITUACAO", db::TFieldType::String, 50);
  sqlConsultaNota.AddCalcField("TIPO_NFE", db::TFieldType::String, 12);
  sqlConsultaNota.OnCalcFields = [this](db::TDataSet& ds) { sqlConsultaNotaCalcFields(ds); };
}

// Members are destroyed in reverse order of declaration, so the report object goes before
// FiscNFe1. Unlinking it first keeps the component from holding a pointer to a destroyed report.
TdmNFE::~TdmNFE() { FiscNFe1.DANFE(nullptr); }

// What the component holds until the first load, and what loads keep.
void TdmNFE::ConfigurarPadroes() {
  nfe::TConfiguracoesNFe& conf = FiscNFe1.Configuracoes();
  conf.Geral().ValidarDigest = false;
  conf.WebServices().TimeOut(30000);
  conf.WebServices().QuebradeLinha = "|";
  conf.RespTec().IdCSRT = 0;
  // Only a starting value: a load replaces it with the mode worked out from the company row and
  // its state.
  conf.Geral().FormaEmissao = nfe::TdfTipoEmissao::teContingencia;
  // A company whose library column is null leaves the libraries untouched, so this set stays in
  // use until a load names another one.
  AplicarBibliotecas(conf, ConjuntoBibliotecas(1));
  conf.WebServices().SSLType(nfe::TSSLType::LT_TLSv1_2);
}

// The contacts and the server host are read once, here; a later change of the company reloads the
// settings but not Base.ini.
void TdmNFE::DataModuleCreate() {
  const rtl::TIniFile base(CaminhoNaPasta(dm_, "Base.ini"));
  HostServidorNFe = base.ReadString("NFE", "SERVIDOR", "");
  RespTec = LerContato(base, "RESPTEC");
  RespTecAlternativo = LerContato(base, "RESPTEC_ALTERNATIVO");
  // The result is not checked, so a bad configuration does not stop the start-up; it is remembered
  // and raised when ExigirConfiguracao is called.
  LerConfiguracao();
  // The company's NF-e page is saved while the program runs (on a new
  // installation, before any note): what is sent next takes it.
  avisoEmpresa_ = dm_.AoAlterar([this](core::Tdm::TAlteracao alteracao) {
    if (alteracao != core::Tdm::TAlteracao::Empresa) return;
    // The company screen may have saved another company than the run's.
    const db::TTable& empresa = cadastros_.Contribuinte;
    // When FEmpresa is 0, or the table is closed or empty, there is nothing to compare, and the
    // load itself opens the table or reports that it is empty.
    if (dm_.FEmpresa != 0 && empresa.Active() && !empresa.IsEmpty() &&
        empresa.FieldByName("ID").AsInteger() != dm_.FEmpresa)
      return;
    LerConfiguracao();
  });
}

std::string TdmNFE::Segredo(const std::string& guardado) const {
  return DecifrarSegredo ? DecifrarSegredo(guardado) : guardado;
}

// The two early exits leave the component as it was. Past them every step is applied, so a failed
// load can leave new values beside old ones; configurado_ is what keeps such a mixture from being
// used.
bool TdmNFE::LerConfiguracao() {
  std::vector<std::string> falhas;
  db::TTable& empresa = cadastros_.Contribuinte;
  try {
    // An open table is read at its current row and is not refreshed here.
    if (!empresa.Active()) empresa.Open();
    if (empresa.IsEmpty()) throw nfe::EFiscDFeException("nenhuma empresa cadastrada");
  } catch (const std::exception& e) {
    configurado_ = false;
    erroConfiguracao_ = std::string("Configuração da NF-e não carregada: ") + e.what();
    return false;
  }
  // A new installation's first row has only a name: there is nothing to
  // check yet, only the company to register.
  if (rtl::Trim(empresa.FieldByName("CNPJ").AsString()).empty() &&
      rtl::Trim(empresa.FieldByName("UF").AsString()).empty()) {
    configurado_ = false;
    erroConfiguracao_ = kEmpresaNaoCadastrada;
    return false;
  }

  nfe::TConfiguracoesNFe& conf = FiscNFe1.Configuracoes();
  // Each step on its own: one bad value is reported without hiding the others.
  const auto passo = [&](const char* nome, const std::function<void()>& aplicar) {
    // The exception stops here and becomes one entry such as "UF: reason"; the entries are later
    // joined with "; " into a single message.
    try {
      aplicar();
    } catch (const std::exception& e) {
      falhas.push_back(std::string(nome) + ": " + e.what());
    }
  };
  passo("Certificado", [&] {
    conf.Certificados().ArquivoPFX(empresa.FieldByName("CERTIFICADO_CAMINHO").AsString());
    // The password goes through Segredo, so a failure to decipher it is reported under
    // "Certificado" and the serial number after it is not set.
    conf.Certificados().Senha(Segredo(empresa.FieldByName("CERTIFICADO_SENHA").AsString()));
    conf.Certificados().NumeroSerie(empresa.FieldByName("CERTIFICADO_SERIE").AsString());
  });
  conf.Geral().RetirarAcentos = false;
  conf.Geral().FormatoAlerta("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  // The state first: the contingency authority depends on it.
  passo("UF", [&] { conf.WebServices().UF(rtl::UpperCase(rtl::Trim(empresa.FieldByName("UF").AsString()))); });
  passo("Forma de emissão", [&] {
    // UFCodigo comes from the state set just above. If that step failed, this one works with the
    // earlier state, but the load already counts as failed.
    conf.Geral().FormaEmissao =
        FormaEmissaoDaEmpresa(Inteiro(empresa, "CERTIFICADO_FORMAEMISSAO", 0), conf.WebServices().UFCodigo());
  });
  passo("Modelo", [&] {
    // Null counts as 0, and only 0 and 1 are accepted.
    conf.Geral().ModeloDF(Ordinal<nfe::TdfModeloDF>(Inteiro(empresa, "CERTIFICADO_MODELODF", 0), 1, "Modelo"));
  });
  passo("Versão", [&] {
    // Null counts as 3, which is also the highest value accepted.
    conf.Geral().VersaoDF = Ordinal<nfe::TdfVersaoDF>(Inteiro(empresa, "CERTIFICADO_VERSAODF", 3), 3, "Versão do leiaute");
  });
  passo("CSC", [&] {
    conf.Geral().IdCSC(empresa.FieldByName("CERTIFICADO_ID_TOKEN").AsString());
    conf.Geral().CSC(Segredo(empresa.FieldByName("CERTIFICADO_ID_CSC").AsString()));
  });
  conf.Geral().Salvar = false;
  passo("Ambiente", [&] {
    conf.WebServices().Ambiente =
        Ordinal<nfe::TdfTipoAmbiente>(Inteiro(empresa, "CERTIFICADO_AMBIENTE", 1), 1, "Ambiente");
  });
  // The notes' times carry the offset of the company's state, not the computer's.
  conf.WebServices().TimeZoneConf(nfe::TTimeZoneModoDeteccao::tzUF);
  conf.WebServices().AjustaAguardaConsultaRet = false;
  // Copied at load time, so a change to the member takes effect only at the next load.
  conf.WebServices().AguardarConsultaRet = AguardarConsultaRet;
  conf.WebServices().Tentativas(5);
  conf.WebServices().IntervaloTentativas(1000);
  conf.Arquivos().PathSalvar("");
  conf.Arquivos().PathSchemas(empresa.FieldByName("CERTIFICADO_PATHSCHEMA").AsString());
  conf.Certificados().CaArquivo(rtl::Trim(empresa.FieldByName("CERTIFICADO_PATHCA").AsString()));
  passo("Bibliotecas", [&] {
    // Here -1 stands for a null column and skips the step, which keeps the libraries already in
    // force.
    const int tipo = Inteiro(empresa, "CERTIFICADO_TIPO_EMISSAO", -1);
    if (tipo == -1) return;
    AplicarBibliotecas(conf, ConjuntoBibliotecas(tipo));
    // Only the OpenSSL set writes the TLS version again; the other sets keep the one already
    // configured.
    if (tipo == 1) conf.WebServices().SSLType(nfe::TSSLType::LT_TLSv1_2);
  });

  // A single failed step is enough to block NF-e work, even though the others were applied.
  configurado_ = falhas.empty();
  erroConfiguracao_ = configurado_ ? std::string()
                                   : "Configuração da NF-e inválida no cadastro da empresa: " + rtl::Join(falhas, "; ");
  return configurado_;
}

void TdmNFE::ExigirConfiguracao() {
  // Another terminal may have changed the company since it was read.
  dm_.ConferirEmpresa();
  if (!configurado_) throw nfe::EFiscDFeException(erroConfiguracao_);
}

// CreateHandle and CreateCodigo draw from the same source, so calls with the same name share one
// sequence and neither repeats a value of the other.
std::int64_t TdmNFE::CreateHandle(const std::string& Tabela) { return dm_.CreateID(Tabela); }

std::int64_t TdmNFE::CreateCodigo(const std::string& Tabela) { return dm_.CreateID(Tabela); }

int TdmNFE::RetornaHandleCFOP(const std::string& pCFOP) {
  // Text that is no number becomes 0 and is still looked up, so " 5102 " finds code 5102 and "abc"
  // searches for code 0.
  const long long cfop = rtl::StrToIntDef(rtl::Trim(pCFOP), 0);
  const rtl::Variant v = dm_.Conexao.ExecScalar("SELECT CFOP FROM TCFOP WHERE CFOP = :CFOP", {{"CFOP", cfop}});
  return v.IsNull() ? 0 : static_cast<int>(v.AsInteger());
}

std::string TdmNFE::RetornaDescricaoCFOP(int pCFOP) {
  const rtl::Variant v =
      dm_.Conexao.ExecScalar("SELECT CDESCRICAO FROM TCFOP WHERE CFOP = :CFOP", {{"CFOP", pCFOP}});
  // An empty result can mean either no such code or a row without a description.
  return v.IsNull() ? std::string() : v.AsString();
}

int TdmNFE::RetornaFK_CIDADE_NOME(const std::string& vMun) { return dm_.RetornaFK_CIDADE_NOME(vMun); }

// The carrier is looked up in CLIENTES, so vID must be an ID of that table.
std::string TdmNFE::RetornaEmailTransportadora(int vID) {
  const rtl::Variant v = dm_.Conexao.ExecScalar("SELECT EMAIL FROM CLIENTES WHERE ID = :ID", {{"ID", vID}});
  return v.IsNull() ? std::string() : v.AsString();
}

// Without a window the change is ignored. A status that has no text leaves the previous message on
// screen, and messages are still processed so that the window can repaint.
void TdmNFE::FiscNFe1StatusChange(nfe::TStatusFiscNFe status) {
  if (JanelaStatus == nullptr) return;
  if (status == nfe::TStatusFiscNFe::stIdle) {
    JanelaStatus->Esconder();
  } else if (const auto texto = TextoStatusNFe(status)) {
    JanelaStatus->Mostrar(*texto);
  }
  JanelaStatus->ProcessarMensagens();
}

void TdmNFE::sqlConsultaNotaCalcFields(db::TDataSet& ds) {
  const auto texto = [&](const char* coluna) {
    // The screen supplies the statement, so a column may be absent; FindField lets that count as
    // empty text instead of failing the whole row.
    const db::TField* f = ds.FindField(coluna);
    return f == nullptr || f->IsNull() ? std::string() : f->AsString();
  };
  TEstadoNota nota;
  nota.CPROTOCOLO = texto("CPROTOCOLO");
  nota.CPROTCANCELAMENTO = texto("CPROTCANCELAMENTO");
  nota.CTIPONFE = texto("CTIPONFE");
  nota.MSG_RETORNO = texto("MSG_RETORNO");
  nota.FLAG_ENVIAR = texto("FLAG_ENVIAR");
  const db::TField* cstat = ds.FindField("CSTAT");
  // An absent or null CSTAT counts as 0.
  nota.CSTAT = cstat == nullptr || cstat->IsNull() ? 0 : static_cast<int>(cstat->AsInteger());
  ds.FieldByName("SITUACAO").SetAsString(SituacaoNota(nota));
  const std::string tipo = rtl::Trim(nota.CTIPONFE);
  // A type other than 1 or 2 is shown as stored, without its outer spaces.
  ds.FieldByName("TIPO_NFE").SetAsString(tipo == "1" ? "1 - Saída" : tipo == "2" ? "2 - Entrada" : tipo);
}

}  // namespace invoicing
