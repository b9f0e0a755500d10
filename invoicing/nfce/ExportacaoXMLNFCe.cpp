/*
 * Writes the stored XML texts of a period's coupons to files and packs such files into a ZIP
 * archive. The export walks the period one day at a time and returns the paths it wrote; that list
 * is the input of the packing step. Both steps delete XML files in the working folder: the export
 * before it writes, the packing once the new archive is in place. Export and packing report
 * failure by exception, while deletions go through error codes and do not stop the work.
 */
#include "invoicing/nfce/ExportacaoXMLNFCe.h"

#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace invoicing::nfce {

namespace fs = std::filesystem;

namespace {

// Looks at regular files directly in the folder and does not enter subfolders. With the error code
// given, a folder that cannot be opened yields an empty loop instead of an exception.
void ApagarXML(const std::string& pasta) {
  std::error_code erro;
  for (const auto& entrada : fs::directory_iterator(pasta, erro))
    if (entrada.is_regular_file() && rtl::SameText(entrada.path().extension().string(), ".xml"))
      fs::remove(entrada.path(), erro);
}

std::string Texto(const db::TField& f) { return f.IsNull() ? std::string() : rtl::Trim(f.AsString()); }

}  // namespace

std::string PastaXMLNFCe(const std::string& pastaDados) {
  const std::string pasta = rtl::PathJoin(pastaDados, "XMLNFCE");
  std::error_code erro;
  // The error code keeps a failed creation from throwing; the path is returned either way.
  fs::create_directories(pasta, erro);
  return pasta;
}

std::string NomeZipNFCe(const std::string& nomeFantasia, rtl::TDateTime inicio, rtl::TDateTime fim) {
  return "XMLs_NFCE_" + rtl::SafeFileName(rtl::Trim(nomeFantasia)) + "_" + rtl::FormatDateTime("ddmmyyyy", inicio) +
         "_" + rtl::FormatDateTime("ddmmyyyy", fim) + ".zip";
}

std::vector<std::string> GerarXMLNFCe(db::TCustomConnection& conexao, rtl::TDateTime inicio, rtl::TDateTime fim,
                                      const std::string& pasta,
                                      const std::function<void(const std::string&)>& progresso) {
  // Only the days are compared, so a start at 18:00 and an end at 08:00 of the same day are valid.
  if (inicio.DateOnly() > fim.DateOnly()) throw std::runtime_error("A data inicial é posterior à data final.");
  // Runs after the date check, so a rejected period leaves the earlier files in place.
  ApagarXML(pasta);
  db::TQuery qryConsultaXML(conexao, "qryConsultaXML");
  qryConsultaXML.SetSQL(
      "SELECT C.NUMERONFCE, C.PROTOCOLONFCECANCEL, C.XML_CANCELAMENTO, C.XML_RETORNO FROM CF_CUPOM C "
      "WHERE C.DATA_MOVIMENTO >= :DIA AND C.DATA_MOVIMENTO < :SEGUINTE AND COALESCE(C.NAOFISCAL, 'N') <> 'S' AND EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I "
      "WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL) ORDER BY C.NUMERONFCE, C.COO");
  std::vector<std::string> arquivos;
  // Both ends count: from 01/03 to 03/03 the difference is 2 and the loop runs for d = 0, 1 and 2,
  // three days.
  const int dias = rtl::TDateTime::DaysBetween(inicio.DateOnly(), fim.DateOnly());
  for (int d = 0; d <= dias; ++d) {
    const rtl::TDateTime dia = inicio.DateOnly().IncDay(d);
    if (progresso) progresso("Gerando XML Dia " + rtl::FormatDateTime("dd/mm/yyyy", dia));
    // One query serves the whole period: it is closed, bound to the next day and opened again.
    qryConsultaXML.Close();
    qryConsultaXML.ParamByName("DIA").SetAsDateTime(dia);
    qryConsultaXML.ParamByName("SEGUINTE").SetAsDateTime(dia.IncDay(1));
    for (qryConsultaXML.Open(); !qryConsultaXML.Eof(); qryConsultaXML.Next()) {
      const std::string numero = Texto(qryConsultaXML.FieldByName("NUMERONFCE"));
      // A cancelled NFC-e goes with its note and its cancellation event.
      const std::pair<const char*, const char*> partes[] = {{"XML_RETORNO", ".xml"},
                                                            {"XML_CANCELAMENTO", "-Cancelada.xml"}};
      for (const auto& [coluna, sufixo] : partes) {
        const std::string xml = Texto(qryConsultaXML.FieldByName(coluna));
        // A coupon without XML has nothing to write, and without a number there is no file name.
        // The two parts are tested separately, so either can be written alone.
        if (xml.empty() || numero.empty()) continue;
        // Number 123 gives NFCE_123.xml and, with a cancellation event, NFCE_123-Cancelada.xml.
        const std::string arquivo = rtl::PathJoin(pasta, "NFCE_" + rtl::OnlyDigits(numero) + sufixo);
        rtl::ReplaceFile(arquivo, xml);
        arquivos.push_back(arquivo);
      }
    }
  }
  return arquivos;
}

// The source files are deleted last, after the archive has been closed and committed, so a failure
// on the way leaves them available for another attempt.
void CompactarXMLNFCe(const std::vector<std::string>& arquivos, const std::string& zip) {
  std::error_code erro;
  // Written beside and renamed when whole: the old archive stays until then.
  rtl::TFileReplacement novo(zip);
  zipFile z = zipOpen64(novo.TemporaryName().c_str(), APPEND_STATUS_CREATE);
  if (z == nullptr) throw std::runtime_error("Não foi possível criar o arquivo " + zip);
  bool ok = true;
  for (const std::string& arquivo : arquivos) {
    std::ifstream entrada(arquivo, std::ios::binary);
    const std::string conteudo((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    const std::string nome = fs::path(arquivo).filename().string();
    zip_fileinfo info{};
    // An unreadable source ends the loop but not the function: the archive handle still has to be
    // closed below.
    if (!ok || !entrada.is_open() || entrada.bad()) {
      ok = false;
      break;
    }
    ok = zipOpenNewFileInZip64(z, nome.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                               Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
         zipWriteInFileInZip(z, conteudo.data(), static_cast<unsigned>(conteudo.size())) == ZIP_OK &&
         zipCloseFileInZip(z) == ZIP_OK;
  }
  // zipClose stands first in the expression so that it runs even when ok is already false;
  // swapped, the short circuit would leave the handle open.
  ok = zipClose(z, nullptr) == ZIP_OK && ok;
  if (!ok) throw std::runtime_error("Não foi possível gravar o arquivo " + zip);
  // Reached only with a complete, closed archive; the exception above leaves the function without
  // a commit.
  novo.Commit();
  for (const std::string& arquivo : arquivos) fs::remove(arquivo, erro);
  // The listed files are gone by now; this sweeps other XML files out of the folder of the first
  // one. An empty list names no folder, so nothing is swept.
  if (!arquivos.empty()) ApagarXML(fs::path(arquivos.front()).parent_path().string());
}

}  // namespace invoicing::nfce
