/*
 * Builds an FTP URL from the account's options and runs one libcurl transfer for it, either a bare
 * login or a download. Every call makes its own handle, so connections and settings aren't carried
 * over. During a download two callbacks share a state object: one writes chunks to a ".part" file,
 * the other passes on progress. That file takes the final name after the transfer and the flush to
 * disk have both succeeded.
 */
#include "platform/net/FtpClient.h"

#include "platform/net/CurlHandle.h"
#include "platform/net/NetError.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

namespace net {
namespace {

struct TFileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// Lives on Download's stack and is reached by libcurl through a raw pointer, so it must outlast
// the transfer. It borrows the file and the progress function.
struct TDownloadState {
  std::FILE* file = nullptr;
  bool writeFailed = false;
  const TFtpProgress* progress = nullptr;
  // Starting at -1 lets the very first report through, even one of 0 bytes out of 0.
  curl_off_t lastReported = -1;
  curl_off_t lastTotal = -1;
};

// Returning fewer bytes than were given makes libcurl stop with a write error; the flag tells
// Download that the disk, not the network, was the cause.
std::size_t WriteChunk(char* data, std::size_t size, std::size_t n, void* user) {
  auto* state = static_cast<TDownloadState*>(user);
  const std::size_t total = size * n;
  if (std::fwrite(data, 1, total, state->file) != total) {
    state->writeFailed = true;
    return 0;
  }
  return total;
}

int Progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* state = static_cast<TDownloadState*>(user);
  // libcurl calls this often without news, so a pair of numbers equal to the last is not passed
  // on. An empty function counts as false and is never called.
  if (*state->progress && (dlnow != state->lastReported || dltotal != state->lastTotal)) {
    state->lastReported = dlnow;
    state->lastTotal = dltotal;
    (*state->progress)(static_cast<std::uint64_t>(dlnow), static_cast<std::uint64_t>(dltotal));
  }
  // Any other value would abort the transfer.
  return 0;
}

}  // namespace

std::string TFtpClient::Url(const std::string& remotePath) const {
  if (options_.Port <= 0 || options_.Port > 65535) throw ENetError("Porta FTP inválida: " + std::to_string(options_.Port));
  // Leading slashes go, so "/pub/a.txt" and "pub/a.txt" both start from the login folder.
  std::string caminho = remotePath;
  while (!caminho.empty() && caminho.front() == '/') caminho.erase(0, 1);
  return "ftp://" + TCurlHandle::UrlHost(options_.Host) + ":" + std::to_string(options_.Port) + "/" +
         TCurlHandle::EscapePath(caminho);
}

void TFtpClient::Configure(TCurlHandle& curl) const {
  curl.ApplyTls(options_.Tls);
  if (options_.Security == TFtpSecurity::Tls) {
    // Demands encryption for both connections; a weaker level would carry on in the clear when the
    // server refuses.
    curl.Set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl.Set(CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
  }
  curl.Set(CURLOPT_USERNAME, options_.User.empty() ? "anonymous" : options_.User.c_str());
  curl.Set(CURLOPT_PASSWORD, options_.Password.c_str());
  curl.Set(CURLOPT_FTP_USE_EPSV, 1L);
  curl.Set(CURLOPT_FTP_SKIP_PASV_IP, 1L);  // the data connection goes to the server we chose, whatever PASV says
  // The whole transfer gets no limit, as a large file may rightly take long; the stall settings
  // below catch a dead one.
  curl.ApplyTimeouts(options_.ConnectTimeoutMs, 0);
  // libcurl counts whole seconds here: 30000 ms gives 30, while 500 ms would round down to 0 and
  // is raised to 1.
  curl.Set(CURLOPT_FTP_RESPONSE_TIMEOUT, std::max(1L, options_.StallTimeoutMs / 1000));
  if (options_.StallTimeoutMs > 0) {
    curl.Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.Set(CURLOPT_LOW_SPEED_TIME, std::max(1L, options_.StallTimeoutMs / 1000));
  }
}

void TFtpClient::Connect() const {
  TCurlHandle curl("ftp");
  curl.Set(CURLOPT_URL, Url("").c_str());
  Configure(curl);
  // Without a body nothing is listed or fetched, so success means that the login worked.
  curl.Set(CURLOPT_NOBODY, 1L);
  curl.Perform("Falha ao conectar no servidor FTP " + options_.Host);
}

void TFtpClient::Download(const std::string& remotePath, const std::filesystem::path& localFile,
                          const TFtpProgress& progress) const {
  if (remotePath.empty() || remotePath.back() == '/') throw ENetError("Arquivo remoto não informado");
  TCurlHandle curl("ftp");
  curl.Set(CURLOPT_URL, Url(remotePath).c_str());
  Configure(curl);

  // By now the URL and options have been accepted, so a bad port or host leaves no file behind.
  // The same folder also keeps the later rename within one file system.
  std::filesystem::path parcial = localFile;
  parcial += ".part";
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(parcial.c_str(), "wb"));
  if (!file) throw ENetError("Não foi possível criar o arquivo " + parcial.string());

  TDownloadState state{file.get(), false, &progress};
  curl.Set(CURLOPT_WRITEFUNCTION, &WriteChunk);
  curl.Set(CURLOPT_WRITEDATA, &state);
  curl.Set(CURLOPT_XFERINFOFUNCTION, &Progress);
  curl.Set(CURLOPT_XFERINFODATA, &state);
  // Progress calls are off in libcurl until this is set to 0.
  curl.Set(CURLOPT_NOPROGRESS, 0L);

  // Closes before removing. The removal's own error is ignored so that it can't hide the one being
  // reported.
  const auto descartar = [&] {
    file.reset();
    std::error_code ec;
    std::filesystem::remove(parcial, ec);
  };
  try {
    curl.Perform("Falha ao baixar " + remotePath + " de " + options_.Host);
  } catch (const ENetError&) {
    descartar();
    if (state.writeFailed) throw ENetError("Erro ao gravar o arquivo " + localFile.string());
    throw;
  }
  // Buffered data may fail to reach the disk as late as here, so this precedes the rename. If the
  // flush fails the file is still owned and descartar closes it; after release the pointer is null
  // and nothing is closed twice.
  if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0) {
    descartar();
    throw ENetError("Erro ao gravar o arquivo " + localFile.string());
  }
  std::error_code ec;
  std::filesystem::rename(parcial, localFile, ec);
  if (ec) {
    descartar();
    throw ENetError("Não foi possível gravar " + localFile.string() + ": " + ec.message());
  }
  // Ends on equal numbers, such as 5000 of 5000, even when the server never gave the size.
  if (progress) {
    curl_off_t baixado = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_SIZE_DOWNLOAD_T, &baixado);
    progress(static_cast<std::uint64_t>(baixado), static_cast<std::uint64_t>(baixado));
  }
}

}  // namespace net
