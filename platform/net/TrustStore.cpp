#include "platform/net/TrustStore.h"

#include "platform/net/NetError.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace net {
namespace {

namespace fs = std::filesystem;

// Larger files are no certificate files; they are not read whole.
constexpr std::uintmax_t kMaxFile = 4u << 20;

struct TBioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct TX509Free {
  void operator()(X509* c) const { X509_free(c); }
};
using TBio = std::unique_ptr<BIO, TBioFree>;
using TX509 = std::unique_ptr<X509, TX509Free>;

std::string Pem(X509* certificate) {
  TBio out(BIO_new(BIO_s_mem()));
  if (!out || PEM_write_bio_X509(out.get(), certificate) != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// The certificates of one file's bytes, re-written as PEM; empty when it holds none.
std::string Certificates(const std::string& bytes) {
  std::string pem;
  TBio in(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  while (in) {
    TX509 certificate(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    if (!certificate) break;
    pem += Pem(certificate.get());
  }
  if (pem.empty()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    TX509 certificate(d2i_X509(nullptr, &p, static_cast<long>(bytes.size())));
    if (certificate) pem = Pem(certificate.get());
  }
  ERR_clear_error();
  return pem;
}

// The files of an SQLite database (a folder of authorities may well be the
// data folder): never opened here, as a close() on any descriptor of them
// drops the locks the program's own connection holds on them.
bool IsDatabaseFile(const fs::path& file) {
  const std::string name = file.filename().string();
  const auto endsWith = [&name](std::string_view end) {
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  return file.extension() == ".db" || endsWith(".db-wal") || endsWith(".db-shm") || endsWith(".db-journal");
}

std::string Read(const fs::path& file) {
  std::error_code error;
  if (fs::file_size(file, error) > kMaxFile || error) return {};
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string ReadTrustedAuthorities(const std::string& fileOrFolder) {
  const fs::path path(fileOrFolder);
  std::error_code error;
  if (fs::is_directory(path, error)) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(path, error))
      if (entry.is_regular_file(error) && !IsDatabaseFile(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string pem;
    for (const fs::path& file : files) pem += Certificates(Read(file));
    if (pem.empty())
      throw ENetError("Nenhum certificado de autoridade encontrado na pasta " + fileOrFolder, TNetFailure::TrustFile);
    return pem;
  }
  if (!fs::is_regular_file(path, error))
    throw ENetError("Arquivo de autoridades certificadoras não encontrado: " + fileOrFolder, TNetFailure::TrustFile);
  std::string pem = Certificates(Read(path));
  if (pem.empty())
    throw ENetError("O arquivo " + fileOrFolder + " não contém certificado de autoridade (PEM ou DER)",
                    TNetFailure::TrustFile);
  return pem;
}

}  // namespace net
