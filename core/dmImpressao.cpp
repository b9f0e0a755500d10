// Receipt printing: the counter's non-fiscal receipts, built by their screens
// as 40-column lines (optionally with the POS printer's tags), go to the
// printer kind the station's params.ini names.

#include "core/Exec.h"
#include "core/Parametros.h"
#include "core/dm.h"
#include "danfe/escpos/FiscNFeDANFeESCPOS.h"
#include "platform/devices/CodePage.h"
#include "platform/devices/PosPrinterException.h"
#include "platform/devices/PrinterPort.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

// params.ini MODELO.
enum TModeloImpressora { kNenhuma = 0, kPadrao = 1, kDaruma = 2, kBematech = 3, kFisc = 4 };

// Blank lines after a plain-text receipt, so that it can be torn off.
constexpr int kLinhasFinaisPadrao = 13;
// Line feeds after a Bematech receipt when the station has no guillotine.
constexpr int kAvancoSemGuilhotina = 8;

// The Daruma statuses that are reported; any other status other than ready
// prints nothing, silently.
std::string MensagemStatusDaruma(int status) {
  switch (status) {
    case 0: return "[0] - Impressora desligada";
    case -27: return "[-27] - Erro generico";
    case -50: return "[-50] - Impressora OFFLINE";
    case -51: return "[-51] - Impressora sem papel!";
    case -52: return "[-52] - Impressora inicializando";
    default: return {};
  }
}

// A raw text device obeys control bytes: none may come from the text (names,
// notes), but a line break inside a line still breaks it.
std::string TextoDoDispositivo(const std::string& linha) {
  std::string limpo;
  limpo.reserve(linha.size());
  for (char c : linha) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') limpo += "\r\n";
    else if (u >= 0x20 && u != 0x7F) limpo += c;
  }
  return devices::CodificarTexto(limpo, devices::kPaginaCodigoPadrao);
}

// A port of the parallel ports or a shared printer is written directly; any
// other takes the station's default printer.
bool PortaDireta(const std::string& porta) {
  return rtl::StartsText("LPT", porta) || porta.rfind("\\\\", 0) == 0;
}

}  // namespace

void Tdm::CarregaImpressora() {
  const TParametros params(ArquivoParams());
  vModelo = static_cast<int>(params.Inteiro(parametros::MODELO));
  vTipoBema = static_cast<int>(params.Inteiro(parametros::TIPOBEMA));
  usagaveta = params.Texto(parametros::USAGAVETA);
  vPorta = params.Texto(parametros::PORTA);
  vTerminal = params.Texto(parametros::TERMINAL);
  vNaoGuilhotina = params.Ligado(parametros::NAOGUILHOTINA);
  FiscNFeDANFeESCPOS1->SetPosPrinter(&FiscPosPrinter1);

  switch (vModelo) {
    case kDaruma:
      DarumaFramework.regPortaComunicacao_DUAL_DarumaFramework(vPorta);
      break;
    case kBematech:
      BematechMP2032.ConfiguraModeloImpressora(vTipoBema);
      break;
    case kFisc:
      try {
        FiscPosPrinter1.Desativar();
        FiscPosPrinter1.Modelo =
            devices::ModeloPosPrinterDeIndice(static_cast<int>(params.Inteiro(parametros::IMPFISC)));
        FiscPosPrinter1.Porta = params.Texto(parametros::PORTAFISC);
        FiscPosPrinter1.EspacoEntreLinhas = static_cast<int>(params.Inteiro(parametros::IMPESPLINHA));
        FiscPosPrinter1.LinhasEntreCupons = static_cast<int>(params.Inteiro(parametros::IMPESPCUPOM));
        FiscPosPrinter1.Ativar();
      } catch (const std::exception& e) {
        TExec::ShowMess(std::string("Erro ao Ativar impressora com Fisc ") + e.what(), "Erro", {"OK"},
                        MessError);
      }
      break;
    default:
      break;
  }
}

void Tdm::EnviarImpressao(const std::vector<std::string>& vDados) {
  switch (vModelo) {
    case kPadrao: EnviarImpressaoPadrao(vDados); break;
    case kDaruma: EnviarImpressaoDarumaDLL(vDados); break;
    case kBematech: EnviarImpressaoBematechDLL(vDados); break;
    case kFisc: EnviarImpressaoFISC(vDados); break;
    default: break;  // no receipt printer at this station
  }
}

void Tdm::EnviarImpressaoPadrao(const std::vector<std::string>& vDados) {
  devices::TPrinterPort porta;
  if (PortaDireta(vPorta))
    porta.Open(vPorta);
  else
    porta.OpenDefaultPrinter();
  for (const std::string& linha : vDados) porta.Write(TextoDoDispositivo(linha) + "\r\n");
  for (int i = 0; i < kLinhasFinaisPadrao; ++i) porta.Write("\r\n");
  porta.Close();
}

void Tdm::EnviarImpressaoDarumaDLL(const std::vector<std::string>& vDados) {
  const int status = DarumaFramework.rStatusImpressora_DUAL_DarumaFramework();
  if (const std::string mensagem = MensagemStatusDaruma(status); !mensagem.empty())
    TExec::ShowMess(mensagem, "Daruma DLL Framework", {"OK"}, MessAviso);
  if (status != devices::TDarumaFramework::kPronta) return;

  std::string texto;
  for (std::size_t i = 0; i < vDados.size(); ++i) {
    if (i > 0) texto += ' ';
    texto += vDados[i] + "<l></l>";
  }
  const auto imprimir = [this](const std::string& parte) {
    if (DarumaFramework.iImprimirTexto_DUAL_DarumaFramework(parte, 0) != devices::TDarumaFramework::kPronta)
      throw devices::EPosPrinterException(DarumaFramework.UltimoErro());
  };
  imprimir(texto);
  imprimir("<sl>3</sl>");
  if (!vNaoGuilhotina) imprimir("<gui></gui>");
}

void Tdm::EnviarImpressaoBematechDLL(const std::vector<std::string>& vDados) {
  if (BematechMP2032.IniciaPorta(vPorta) != 1) {
    TExec::ShowMess("Erro de conexão", "Erro!", {"OK"}, MessError);
    return;
  }
  const auto verificar = [this](int resultado) {
    if (resultado != 1) throw devices::EPosPrinterException(BematechMP2032.UltimoErro());
  };
  try {
    for (const std::string& linha : vDados) verificar(BematechMP2032.BematechTX(linha + "\n"));
    if (vNaoGuilhotina)
      verificar(BematechMP2032.BematechTX(std::string(kAvancoSemGuilhotina, '\n')));
    else
      verificar(BematechMP2032.AcionaGuilhotina(1));
  } catch (...) {
    BematechMP2032.FechaPorta();
    throw;
  }
  BematechMP2032.FechaPorta();
}

void Tdm::EnviarImpressaoFISC(const std::vector<std::string>& vDados) {
  FiscNFeDANFeESCPOS1->SetPosPrinter(&FiscPosPrinter1);
  FiscNFeDANFeESCPOS1->ImprimirRelatorio(vDados, 1, true, true);
}

}  // namespace core
