/*
 * Prepares the pages of a note, an event list or a voiding answer and sends them to preview,
 * printer or PDF. The datasets that the layouts bind to are created once with the object and
 * refilled for every document by the Carrega loaders. A Prepare method builds a fresh report
 * through CarregarModelo, sets nfe_, evento_ or inutilizacao_, runs the loaders that read those
 * pointers, and adds the pages to paginas_. Mostrar and ExportarPDF work on paginas_, so
 * preparation must come first. The pointers are borrowed and must stay valid until output is done.
 */
#include "danfe/report/FiscNFeFRClass.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "danfe/base/FiscDFeDANFeReport.h"
#include "danfe/base/Formatos.h"
#include "danfe/report/Layouts.h"
#include "platform/db/DatabaseError.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/rtl/Strings.h"

namespace danfe {

namespace {

// Field lists: "Name:Tn" with T one of S (text of n characters), F (real),
// I (integer), B (boolean), D (date-time), M (long text), L (bytes).
void Definir(db::TClientDataSet& ds, std::string_view campos) {
  ds.FieldDefs().Clear();
  for (const std::string& campo : rtl::Split(campos, ';')) {
    const std::string c = rtl::Trim(campo);
    if (c.empty()) continue;
    // Every entry needs a colon followed by a type letter, because both are read without a check.
    // In "Id:S44" the colon is at 2, the type at 3 and the size is "44"; "Versao:F" ends right
    // after its letter, so its size is 0.
    const std::size_t p = c.find(':');
    const std::string nome = c.substr(0, p);
    const char tipo = c[p + 1];
    const int tamanho = c.size() > p + 2 ? std::stoi(c.substr(p + 2)) : 0;
    // S has no case of its own below: it falls to this initial value, as would a letter the switch
    // does not know.
    db::TFieldType t = db::TFieldType::String;
    switch (tipo) {
      case 'F': t = db::TFieldType::Float; break;
      case 'I': t = db::TFieldType::Integer; break;
      case 'B': t = db::TFieldType::Boolean; break;
      case 'D': t = db::TFieldType::DateTime; break;
      case 'M': t = db::TFieldType::Memo; break;
      case 'L': t = db::TFieldType::Blob; break;
      default: break;
    }
    // The size goes only to text fields; a number written after another letter would be ignored.
    ds.FieldDefs().Add(nome, t, t == db::TFieldType::String ? tamanho : 0);
  }
}

// An empty field list means that CriarDataSets leaves the dataset closed and without fields.
struct TDefinicao {
  const char* nome;
  const char* campos;
};

// The 18 datasets in their order; Eventos and Inutilizacao get their fields at each load.
const TDefinicao kDataSets[] = {
    {"Identificacao",
     "Id:S44;Versao:F;Chave:S60;cUF:S2;cNF:S9;NatOp:S60;IndPag:S1;Mod_:S2;Serie:S3;NNF:S11;DEmi:S19;DSaiEnt:S10;"
     "TpNF:S1;CMunFG:S7;TpImp:S1;TpEmis:S1;CDV:S1;TpAmb:S1;FinNFe:S1;ProcEmi:S1;VerProc:S20;HoraSaida:S10;"
     "MensagemFiscal:S200;URL:S1000;xPed:S20"},
    {"Emitente",
     "CNPJ:S18;XNome:S60;XFant:S60;XLgr:S60;Nro:S60;XCpl:S60;XBairro:S60;CMun:S7;XMun:S60;UF:S2;CEP:S9;CPais:S4;"
     "XPais:S60;Fone:S17;IE:S15;IM:S15;IEST:S15;CRT:S1;DESCR_CST:S30;DADOS_ENDERECO:S1000"},
    {"Destinatario",
     "CNPJCPF:S20;XNome:S60;XLgr:S60;Nro:S60;XCpl:S60;XBairro:S60;CMun:S7;XMun:S60;UF:S2;CEP:S9;CPais:S4;XPais:S60;"
     "Fone:S17;IE:S18;Consumidor:S400"},
    {"DadosProdutos",
     "CProd:S60;cEAN:S60;XProd:S120;infAdProd:S1000;NCM:S9;EXTIPI:S8;genero:S8;CFOP:S5;UCom:S6;QCom:F;VUnCom:F;"
     "VProd:S18;cEANTrib:S60;UTrib:S6;QTrib:F;vUnTrib:F;vFrete:S18;vOutro:S18;vSeg:S18;vDesc:S18;ORIGEM:S1;CST:S3;"
     "vBC:S18;pICMS:S18;vICMS:S18;vIPI:S18;vIPIDevol:S18;pIPI:S18;VTotTrib:S18;ChaveNFe:S50;vISSQN:S18;"
     "vBcISSQN:S18;vBcST:S18;pMVAST:S18;pICMSST:S18;vICMSST:S18;DescricaoProduto:S10000;Unidade:S14;"
     "Quantidade:S50;ValorUnitario:S50;ValorLiquido:S18;ValorAcrescimos:S18;ValorDescontos:S18;xPed:S15;nItemPed:I"},
    {"Parametros",
     // Mensagem0 holds every stamp that applies, uncut.
     "poscanhoto:S1;ResumoCanhoto:S200;Mensagem0:S300;Imagem:S256;Sistema:S300;Usuario:S60;Site:S60;Email:S60;"
     "Desconto:S60;TotalLiquido:S60;ChaveAcesso_Descricao:S90;Contingencia_ID:S36;Contingencia_Descricao:S60;"
     "Contingencia_Valor:S60;LinhasPorPagina:I;LogoExpandido:S1;DESCR_CST:S30;ConsultaAutenticidade:S300;"
     "sDisplayFormat:S25;iFormato:I;Casas_qCom:I;Casas_vUnCom:I;Mask_qCom:S30;Mask_vUnCom:S30;LogoCarregado:L;"
     "QrCodeCarregado:L;QrCodeLateral:S1;ImprimeEm1Linha:S1;ImprimeEmDuasLinhas:S1;DescricaoViaEstabelec:S30;"
     "QtdeItens:I;ExpandirDadosAdicionaisAuto:S1;ImprimeDescAcrescItem:I;nProt:S30;dhRecbto:D;poscanhotolayout:S1;"
     "ExibeICMSDesoneradoComoDesconto:B"},
    {"Duplicatas", "NDup:S60;DVenc:S10;VDup:F;ChaveNFe:S50"},
    {"CalculoImposto",
     "VBC:F;VICMS:F;VBCST:F;VST:F;VProd:F;VFrete:F;VSeg:F;VDesc:F;vICMSDeson:F;VII:F;VIPI:F;VPIS:F;VCOFINS:F;"
     "VOutro:F;VNF:F;VTotTrib:F;VTribPerc:F;VTribFonte:S100;vTotPago:F;vTroco:F;ValorApagar:F;VFCP:F;VFCPST:F;"
     "VFCPSTRet:F;VIPIDevol:F"},
    {"Transportador", "ModFrete:S20;CNPJCPF:S18;XNome:S60;IE:S15;XEnder:S60;XMun:S60;UF:S2"},
    {"Veiculo", "PLACA:S8;UF:S2;RNTC:S20"},
    {"Volumes", "QVol:F;Esp:S60;Marca:S60;NVol:S60;PesoL:F;PesoB:F"},
    {"Eventos", ""},
    {"ISSQN", "vSERV:F;vBC:F;vISS:F;vDescIncond:F;vISSRet:F"},
    {"Fatura", "iForma:I;Pagamento:S20;nFat:S60;vOrig:F;vDesc:F;vLiq:F"},
    {"LocalRetirada",
     "CNPJ:S18;XLgr:S60;Nro:S60;XCpl:S60;XBairro:S60;CMun:S7;XMun:S60;UF:S2;XNome:S60;CEP:S9;CPais:S4;XPais:S60;"
     "Fone:S17;IE:S15"},
    {"LocalEntrega",
     "CNPJ:S18;XLgr:S60;Nro:S60;XCpl:S60;XBairro:S60;CMun:S7;XMun:S60;UF:S2;XNome:S60;CEP:S9;CPais:S4;XPais:S60;"
     "Fone:S17;IE:S15"},
    {"InformacoesAdicionais", "OBS:S6900;LinhasOBS:I;MensagemSEFAZ:S200"},
    {"Pagamento", "tPag:S50;vPag:F;vTroco:F;CNPJ:S50;tBand:S50;cAut:S20"},
    {"Inutilizacao", ""},
};

// The order in which a report sees them.
const char* const kOrdemRelatorio[] = {
    "Identificacao", "Emitente", "Destinatario", "DadosProdutos", "CalculoImposto", "Transportador",
    "Veiculo", "Volumes", "Eventos", "ISSQN", "Fatura", "LocalRetirada", "LocalEntrega",
    "InformacoesAdicionais", "Pagamento", "Parametros", "Duplicatas", "Inutilizacao"};

// The 16 datasets that describe a note. Eventos and Inutilizacao stay out because
// PrepareReportEvento clears this list after it has loaded the events, and clearing Eventos there
// would lose them.
const char* const kDadosNFe[] = {"Identificacao", "Emitente", "Destinatario", "DadosProdutos", "CalculoImposto",
                                 "Transportador", "Veiculo", "Volumes", "ISSQN", "Fatura", "LocalRetirada",
                                 "LocalEntrega", "InformacoesAdicionais", "Pagamento", "Parametros", "Duplicatas"};

}  // namespace

// A const at namespace scope is private to its source file by default; extern lets
// FiscNFeFRDados.cpp link to both lists. The lists must not end in ";" or hold blanks, since
// Redefinir neither trims nor skips pieces.
extern const char* const kCamposEventos =
    "DescricaoTipoEvento:S150;Modelo:S2;Serie:S3;Numero:S9;MesAno:S5;Barras:S44;ChaveAcesso:S60;cOrgao:I;"
    "tpAmb:S100;dhEvento:D;TipoEvento:S6;DescEvento:S100;nSeqEvento:I;versaoEvento:S10;cStat:I;xMotivo:S100;"
    "nProt:S20;dhRegEvento:D;xJust:M;xCondUso:M;xCorrecao:M";
// Justification and reason keep the schema's 255 characters.
extern const char* const kCamposInutilizacao =
    "ID:S44;CNPJ:S20;nProt:S20;Modelo:I;Serie:I;Ano:I;nNFIni:I;nNFFin:I;xJust:S255;versao:S20;TpAmb:S32;"
    "verAplic:S20;cStat:I;xMotivo:S255;cUF:S2;dhRecbto:D";

// Defined here and only declared in the header, so the containers stay out of the class's
// interface.
struct TFiscNFeFRClass::TDataSets {
  std::map<std::string, std::unique_ptr<db::TClientDataSet>> porNome;  // lower-case names
  // Declared after porNome, so the sources are destroyed before the datasets they were built over.
  // They are kept here because the report is given them by reference.
  std::vector<std::unique_ptr<report::TDataSetSource>> fontes;
};

// Works on UTF-8 and writes at most one ASCII character per input character. "São João d'Oeste"
// becomes "SAO JOAO D'OESTE", and the full stop of "S. Paulo" disappears while its blank stays.
std::string MaiusculasSemAcento(const std::string& texto) {
  std::string r;
  for (std::size_t i = 0; i < texto.size();) {
    // One UTF-8 character; code points above Latin-1 become a blank below.
    const auto b = static_cast<unsigned char>(texto[i]);
    // The lead byte tells how many continuation bytes follow: 0xC3 is in the range from 0xC0 to
    // 0xDF, so one. A stray continuation byte counts as a character by itself and ends up as a
    // blank.
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    unsigned cp = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    ++i;
    // Each continuation byte adds six bits. For "ã", bytes C3 A3, cp starts at 3 and becomes (3 <<
    // 6) | 0x23 = 0xE3, which maps to "A" below. The size test stops a sequence cut off at the end
    // of the text.
    for (int k = 0; k < extra && i < texto.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(texto[i]) & 0x3Fu);
    // Everything above 0xFF is folded to 0x100, a value outside the letter ranges that still
    // passes the c > 127 test.
    const unsigned c = cp > 0xFF ? 0x100 : cp;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '\'' || c == '-') r.push_back(static_cast<char>(c));
    else if (c >= 'a' && c <= 'z') r.push_back(static_cast<char>(c - 'a' + 'A'));
    else if ((c >= 0xC0 && c <= 0xC5) || (c >= 0xE0 && c <= 0xE5)) r.push_back('A');
    else if (c == 0xC7 || c == 0xE7) r.push_back('C');
    else if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB)) r.push_back('E');
    else if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF)) r.push_back('I');
    else if (c == 0xD1 || c == 0xF1) r.push_back('N');
    else if ((c >= 0xD2 && c <= 0xD6) || (c >= 0xF2 && c <= 0xF6)) r.push_back('O');
    else if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC)) r.push_back('U');
    else if (c == 0xDD || c == 0xFD || c == 0xFF) r.push_back('Y');
    else if (c > 127) r.push_back(' ');  // also everything above Latin-1
    // any other character up to 127 is dropped
  }
  return r;
}

// The owner is kept as a reference for the object's whole life, so it must outlive this object.
// The null test sits in the initializer because a reference cannot be bound later.
TFiscNFeFRClass::TFiscNFeFRClass(TFiscDFeDANFeReport* AOwner)
    : owner_(AOwner ? *AOwner : throw EFiscNFeException("AOwner deve ser do tipo TFiscDFeDANFeReport")),
      ds_(std::make_unique<TDataSets>()) {
  CriarDataSets();
}

// Defaulted here and not in the header, because unique_ptr needs the complete TDataSets to delete
// it.
TFiscNFeFRClass::~TFiscNFeFRClass() = default;

void TFiscNFeFRClass::CriarDataSets() {
  for (const TDefinicao& d : kDataSets) {
    auto ds = std::make_unique<db::TClientDataSet>(d.nome);
    // Eventos and Inutilizacao stop here, closed and without fields; Redefinir gives them fields
    // and opens them when they are loaded.
    if (*d.campos) {
      Definir(*ds, d.campos);
      ds->CreateDataSet();
    }
    // Keys are stored in lower case because DataSet lowers the name it looks up; the two must
    // change together.
    ds_->porNome[rtl::LowerCase(d.nome)] = std::move(ds);
  }
}

// The loaders dereference the result without a test, so a name they use must stay in kDataSets.
db::TClientDataSet* TFiscNFeFRClass::DataSet(std::string_view nome) {
  const auto it = ds_->porNome.find(rtl::LowerCase(nome));
  return it == ds_->porNome.end() ? nullptr : it->second.get();
}

// Names are registered as written in kOrdemRelatorio, and each must also exist in kDataSets. A new
// call destroys the sources of the previous one, so a report that received those must no longer be
// in use.
void TFiscNFeFRClass::SetDataSetsToFrxReport(report::TReport& rep) {
  ds_->fontes.clear();
  for (const char* nome : kOrdemRelatorio) {
    auto fonte = std::make_unique<report::TDataSetSource>(*DataSet(nome));
    rep.AddDataSet(nome, *fonte);
    ds_->fontes.push_back(std::move(fonte));
  }
}

// Closing and creating again drops the rows but keeps the field definitions. The dataset is left
// open with no row, so a loader must call Append before it writes a field.
void TFiscNFeFRClass::Carregar(db::TClientDataSet& ds) {
  ds.Close();
  ds.CreateDataSet();
}

void TFiscNFeFRClass::LimparDadosNFe() {
  for (const char* nome : kDadosNFe) Carregar(*DataSet(nome));
}

// PrepareReport can run on a note given by the caller without this component, but some loaders
// still ask for it: the contingency key in CarregaParametros and the missing consultation URL in
// CarregaIdentificacao. Those notes raise here when no component is assigned.
TComponenteNFe& TFiscNFeFRClass::Componente() const {
  if (!owner_.FiscNFe()) throw EFiscNFeDANFEFR("Propriedade FiscNFe não assinalada.");
  return *owner_.FiscNFe();
}

// Needs nfe_ set, since most loaders dereference it. CarregaIdentificacao must run before
// CarregaDestinatario, which reads Mod_ back from its dataset, and Parametros must be filled
// before the products.
void TFiscNFeFRClass::CarregaDadosNFe() {
  CarregaParametros();
  CarregaIdentificacao();
  CarregaEmitente();
  CarregaDestinatario();
  CarregaDadosProdutos();
  CarregaCalculoImposto();
  CarregaTransportador();
  CarregaVeiculo();
  CarregaVolumes();
  CarregaDuplicatas();
  CarregaISSQN();
  CarregaLocalRetirada();
  CarregaLocalEntrega();
  CarregaFatura();
  CarregaPagamento();
  CarregaInformacoesAdicionais();
}

// ---- templates, preparation and output

void TFiscNFeFRClass::CarregarModelo(TTipoRelatorio tipo) {
  const std::string& modelo = tipo == TTipoRelatorio::DANFE    ? FastFile
                              : tipo == TTipoRelatorio::Evento ? FastFileEvento
                                                               : FastFileInutilizacao;
  const std::string qual = tipo == TTipoRelatorio::DANFE    ? "do DANFE"
                           : tipo == TTipoRelatorio::Evento ? "do EVENTO"
                                                            : "de INUTILIZAÇÃO";
  // Assigning the new report destroys the old one first, while its sources still exist;
  // SetDataSetsToFrxReport then replaces those sources.
  report_ = std::make_unique<report::TReport>();
  SetDataSetsToFrxReport(*report_);
  const std::string nome = rtl::Trim(modelo);
  if (nome.empty()) throw EFiscNFeDANFEFR("Caminho do arquivo de impressão " + qual + " não assinalado.");
  // The stem drops folder and extension, so "x/DANFeRetrato.fr3" and "DANFeRetrato" select the
  // same layout. No file is opened.
  const TLayout layout = LayoutDoNome(std::filesystem::path(nome).stem().string());
  if (layout == TLayout::Nenhum)
    throw EFiscNFeDANFEFR("Caminho do arquivo de impressão " + qual + " \"" + modelo + "\" inválido.");
  MontarLayout(layout, owner_, *report_);
  // The handler captures this, which is valid because the class cannot be copied and owns the
  // report. It runs while pages are being prepared, so the datasets must be loaded by then.
  report_->OnBeforePrint = [this](report::TReportObject& objeto) { AntesDeImprimirObjeto(objeto); };
  // The owner's margins above zero replace the layout's.
  report::TMargins& m = report_->Page.Margins;
  if (owner_.MargemSuperior > 0) m.Top = owner_.MargemSuperior;
  if (owner_.MargemInferior > 0) m.Bottom = owner_.MargemInferior;
  if (owner_.MargemEsquerda > 0) m.Left = owner_.MargemEsquerda;
  if (owner_.MargemDireita > 0) m.Right = owner_.MargemDireita;
}

// Adds the report's pages to paginas_, after emptying it when primeira is true, and tells whether
// this run added some. With 2 pages already there and 1 more prepared, 3 > 2 gives true.
bool TFiscNFeFRClass::Preparar(bool primeira) {
  if (primeira) paginas_ = {};
  const int antes = paginas_.PageCount();
  report_->PrepareInto(paginas_);
  return paginas_.PageCount() > antes;
}

bool TFiscNFeFRClass::PrepareReport(const nfe::TNFe* ANFE) {
  CarregarModelo(TTipoRelatorio::DANFE);
  if (ANFE) {
    nfe_ = ANFE;
    CarregaDadosNFe();
    return Preparar(true);
  }
  TComponenteNFe& c = Componente();
  bool r = false;
  // Emptied before the loop as well, so that a component with no notes does not leave the pages of
  // an earlier print behind.
  paginas_ = {};
  for (int i = 0; i < c.NotasFiscaisCount(); ++i) {
    // The loaders and the print handler read nfe_, so it must move to the next note before they
    // run. After the loop it stays on the last note.
    nfe_ = &c.NotaFiscal(i);
    CarregaDadosNFe();
    r = Preparar(i == 0);
  }
  return r;
}

bool TFiscNFeFRClass::PrepareReportEvento(const nfe::TNFe* ANFE) {
  CarregarModelo(TTipoRelatorio::Evento);
  TComponenteNFe& c = Componente();
  if (!c.EventoNFe()) throw EFiscNFeDANFEFR("Evento não foi assinalado.");
  evento_ = c.EventoNFe();
  CarregaDadosEventos();
  // The caller's note wins; otherwise the first note of the component is used, if it has one.
  nfe_ = ANFE ? ANFE : (c.NotasFiscaisCount() > 0 ? &c.NotaFiscal(0) : nullptr);
  if (nfe_) {
    // The variable is set only when there is a note, which lets a layout tell the two cases apart.
    report_->SetVariable("PossuiNFe", std::string("S"));
    CarregaDadosNFe();
  } else {
    // Without a note the note's datasets are empty, not those of an earlier print.
    LimparDadosNFe();
  }
  return Preparar(true);
}

bool TFiscNFeFRClass::PrepareReportInutilizacao() {
  CarregarModelo(TTipoRelatorio::Inutilizacao);
  TComponenteNFe& c = Componente();
  if (!c.InutNFe()) throw EFiscNFeDANFEFR("INUTILIZAÇÃO não foi assinalada.");
  // Cleared so that the print handler returns at once and ExportarPDF cannot see a note of an
  // earlier print.
  nfe_ = nullptr;
  inutilizacao_ = &c.InutNFe()->RetInutNFe;
  CarregaDadosInutilizacao();
  return Preparar(true);
}

// A blank template returns nullptr instead of the exception CarregarModelo would raise; an unknown
// layout name still raises. The result points to paginas_, so the next preparation changes what
// the caller holds.
const report::TPreparedReport* TFiscNFeFRClass::GetPreparedReport() {
  if (rtl::Trim(FastFile).empty()) return nullptr;
  return PrepareReport() ? &paginas_ : nullptr;
}

const report::TPreparedReport* TFiscNFeFRClass::GetPreparedReportEvento() {
  if (rtl::Trim(FastFileEvento).empty()) return nullptr;
  return PrepareReportEvento() ? &paginas_ : nullptr;
}

const report::TPreparedReport* TFiscNFeFRClass::GetPreparedReportInutilizacao() {
  if (rtl::Trim(FastFileInutilizacao).empty()) return nullptr;
  return PrepareReportInutilizacao() ? &paginas_ : nullptr;
}

namespace {
[[noreturn]] void NadaPreparado() {
  throw EFiscNFeDANFEFR("Nenhuma página foi preparada: não há documento para imprimir.");
}
}  // namespace

void TFiscNFeFRClass::Mostrar(TTipoRelatorio tipo) {
  // Checked before the branch, so an invalid count stops the preview too. The PDF path does not
  // pass through here and ignores the number of copies.
  if (owner_.NumCopias() < 1)
    throw EFiscNFeDANFEFR("Número de cópias inválido: " + std::to_string(owner_.NumCopias()));
  report::TPrintOptions opcoes;
  opcoes.PrinterName = owner_.Impressora;
  opcoes.Copies = owner_.NumCopias();
  opcoes.ShowDialog = owner_.MostraSetup;
  opcoes.DocumentName = owner_.NomeDocumento().empty()
                            ? (tipo == TTipoRelatorio::DANFE ? "DANFE" : tipo == TTipoRelatorio::Evento ? "Evento" : "Inutilização")
                            : owner_.NomeDocumento();
  if (owner_.MostraPreview) {
    report::TPreviewOptions preview;
    preview.Print = opcoes;
    // Only zmWholePage shows the whole page; the other modes, including the default, fit the page
    // width.
    preview.Zoom = ZoomModePadrao == TZoomMode::zmWholePage ? report::TPreviewZoom::WholePage
                                                             : report::TPreviewZoom::PageWidth;
    report::ShowPreview(paginas_, preview);
  } else {
    report::PrintReport(paginas_, opcoes);
  }
}

void TFiscNFeFRClass::ImprimirDANFE(const nfe::TNFe* ANFE) {
  if (!PrepareReport(ANFE)) NadaPreparado();
  Mostrar(TTipoRelatorio::DANFE);
}

// Takes the same path as the full print, since the layout is chosen by FastFile alone.
void TFiscNFeFRClass::ImprimirDANFEResumido(const nfe::TNFe* ANFE) { ImprimirDANFE(ANFE); }

void TFiscNFeFRClass::ImprimirEVENTO(const nfe::TNFe* ANFE) {
  if (!PrepareReportEvento(ANFE)) NadaPreparado();
  Mostrar(TTipoRelatorio::Evento);
}

// The note argument is ignored: the data comes from the component's voiding answer.
void TFiscNFeFRClass::ImprimirINUTILIZACAO(const nfe::TNFe*) {
  if (!PrepareReportInutilizacao()) NadaPreparado();
  Mostrar(TTipoRelatorio::Inutilizacao);
}

std::string TFiscNFeFRClass::ImprimirDANFEPDF(const nfe::TNFe* ANFE, std::ostream* AStream) {
  if (!PrepareReport(ANFE)) NadaPreparado();
  return ExportarPDF(TTipoRelatorio::DANFE, AStream);
}

std::string TFiscNFeFRClass::ImprimirEVENTOPDF(const nfe::TNFe* ANFE, std::ostream* AStream) {
  if (!PrepareReportEvento(ANFE)) NadaPreparado();
  return ExportarPDF(TTipoRelatorio::Evento, AStream);
}

std::string TFiscNFeFRClass::ImprimirINUTILIZACAOPDF(const nfe::TNFe*, std::ostream* AStream) {
  if (!PrepareReportInutilizacao()) NadaPreparado();
  return ExportarPDF(TTipoRelatorio::Inutilizacao, AStream);
}

std::string TFiscNFeFRClass::ExportarPDF(TTipoRelatorio tipo, std::ostream* AStream) {
  report::TDocumentInfo& info = paginas_.Info;
  info.Author = info.Creator = info.Producer = owner_.Sistema;
  info.Title = info.Subject = info.Keywords = tipo == TTipoRelatorio::DANFE    ? "Nota Fiscal Eletrônica"
                                              : tipo == TTipoRelatorio::Evento ? "Eventos Nota Fiscal Eletrônica"
                                                                               : "Inutilização de Numeração";
  // A name set by the owner is used as it is after trimming, with no extension added here; the
  // defaults below bring their own.
  std::string nome = rtl::Trim(owner_.NomeDocumento());
  if (nome.empty()) {
    switch (tipo) {
      // When several notes were prepared, nfe_ is the last of them, so its ID names the file. An
      // event file is named after the first event of the list.
      case TTipoRelatorio::DANFE: nome = SomenteDigitos(nfe_ ? nfe_->infNFe.ID : "") + "-nfe.pdf"; break;
      case TTipoRelatorio::Evento:
        nome = SomenteDigitos(evento_ && evento_->Evento.Count() > 0 ? evento_->Evento.Items(0).InfEvento.id : "") +
               "-procEventoNFe.pdf";
        break;
      case TTipoRelatorio::Inutilizacao:
        nome = SomenteDigitos(inutilizacao_ ? inutilizacao_->Id : "") + "-procInutNFe.pdf";
        break;
    }
  }
  const std::string arquivo = PastaComBarra(owner_.PathPDF()) + nome;
  // Taken from the full name, so folders contained in the document name are created as well. A
  // bare file name has no parent and nothing is created.
  const std::filesystem::path pasta = std::filesystem::path(arquivo).parent_path();
  if (!pasta.empty()) std::filesystem::create_directories(pasta);
  // With a stream no file is written, yet the folder above has been created and the file name is
  // still returned.
  if (AStream) {
    const std::vector<std::uint8_t> bytes = report::ExportPdfToBytes(paginas_);
    AStream->write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!*AStream) throw EFiscNFeDANFEFR("Não foi possível gravar o PDF no destino informado.");
  } else {
    report::ExportPdf(paginas_, arquivo);
  }
  return arquivo;
}

}  // namespace danfe
