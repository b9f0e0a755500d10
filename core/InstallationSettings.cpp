/*
 * Reads, creates and rewrites the ini file that holds an installation's keys, its support password
 * hash and the settings of its lookup and update services. Open creates the file with new keys
 * when there is none; otherwise it checks the keys and encrypts secrets that were typed in plain
 * text. The setters change the object and then write the whole file through Save, while the
 * getters of secrets decrypt at each call. Current keeps one loaded instance for the data folder
 * in use.
 */
#include "core/InstallationSettings.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/crypto/CryptoSupport.h"
#include "core/PasswordHash.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SystemInfo.h"

namespace core {

namespace {

constexpr const char* kSection = "INSTALACAO";
constexpr const char* kScramblerKey = "CHAVE_EMBARALHAMENTO";
constexpr const char* kProfileKey = "CHAVE_PERFIS";
constexpr const char* kStationKey = "CHAVE_ESTACAO";
constexpr const char* kSupportPassword = "SENHA_SUPORTE";
constexpr const char* kLookupSection = "CONSULTAS";
constexpr const char* kCepUrl = "URL_CEP";
constexpr const char* kCepKey = "CHAVE_CEP";
constexpr const char* kIbgeUrl = "URL_IBGE";
constexpr const char* kHubDevUrl = "URL_HUBDEV";
constexpr const char* kHubDevToken = "TOKEN_HUBDEV";
constexpr const char* kUpdateSection = "ATUALIZACAO";
constexpr const char* kUpdateUrl = "URL";
constexpr const char* kUpdateUser = "USUARIO";
constexpr const char* kUpdatePassword = "SENHA";
constexpr const char* kDefaultCepUrl = "https://webservice.kinghost.net/web_cep.php";
constexpr const char* kDefaultIbgeUrl = "https://servicodados.ibge.gov.br/api/v1/localidades";
constexpr std::string_view kKeyAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Uniform index below `bound` from random bytes (rejection sampling).
std::size_t RandomIndex(std::size_t bound) {
  // For a bound of 36, 256 % 36 is 4 and the limit 252: bytes 252 to 255 are drawn again, as they
  // would favour the indexes 0 to 3. The bound must lie between 1 and 256; above that the limit is
  // 0 and the loop would not end.
  const unsigned limit = 256 - (256 % bound);
  for (;;) {
    std::uint8_t b = crypto::RandomBytes(1)[0];
    if (b < limit) return b % bound;
  }
}

}  // namespace

std::string InstallationSettings::NewScramblerKey() {
  std::string key(kScramblerKeyLength, ' ');
  // The alphabet has no blank, so the one placed below is the only one, as IsValidScramblerKey
  // demands.
  for (char& c : key) c = kKeyAlphabet[RandomIndex(kKeyAlphabet.size())];
  // The blank never stands at an end, where an ini reader would trim it away.
  key[1 + RandomIndex(kScramblerKeyLength - 2)] = ' ';
  return key;
}

bool InstallationSettings::IsValidScramblerKey(std::string_view key) {
  if (key.size() != kScramblerKeyLength) return false;
  if (std::count(key.begin(), key.end(), ' ') != 1) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return c == ' ' || kKeyAlphabet.find(c) != std::string_view::npos;
  });
}

InstallationSettings InstallationSettings::Open(const std::string& folder) {
  InstallationSettings s;
  s.fileName_ = rtl::PathJoin(folder, kFileName);
  // The defaults are set before the first Save and so end up in the file. A later change of the
  // constants does not reach a file that already has these entries.
  s.cepUrl_ = kDefaultCepUrl;
  s.ibgeUrl_ = kDefaultIbgeUrl;
  // A missing file counts as a new installation. If an existing one is lost, new keys are drawn,
  // and what was encrypted under the old profile key can no longer be read.
  if (!std::filesystem::exists(s.fileName_)) {
    s.scramblerKey_ = NewScramblerKey();
    crypto::Bytes key = crypto::RandomBytes(s.profileKey_.size());
    std::copy(key.begin(), key.end(), s.profileKey_.begin());
    s.Save();
    return s;
  }
  rtl::TIniFile ini(s.fileName_);
  s.scramblerKey_ = ini.ReadString(kSection, kScramblerKey, "");
  std::optional<crypto::Bytes> profileKey = crypto::HexDecode(ini.ReadString(kSection, kProfileKey, ""));
  // Damaged keys stop the loading instead of being replaced, because Save would then overwrite
  // whatever could still be recovered from the file.
  if (!IsValidScramblerKey(s.scramblerKey_) || !profileKey || profileKey->size() != s.profileKey_.size())
    throw std::runtime_error("O arquivo " + s.fileName_ +
                             " está danificado; favor contactar o suporte.");
  std::copy(profileKey->begin(), profileKey->end(), s.profileKey_.begin());
  // The station key is optional: without an entry stationKey_ stays unset, but an entry that is
  // not hex or has the wrong length is an error.
  if (const std::string estacao = ini.ReadString(kSection, kStationKey, ""); !estacao.empty()) {
    std::optional<crypto::Bytes> key = crypto::HexDecode(estacao);
    if (!key || key->size() != s.profileKey_.size())
      throw std::runtime_error("O arquivo " + s.fileName_ + " está danificado; favor contactar o suporte.");
    s.stationKey_.emplace();
    std::copy(key->begin(), key->end(), s.stationKey_->begin());
  }
  s.supportPasswordHash_ = ini.ReadString(kSection, kSupportPassword, "");
  s.cepUrl_ = ini.ReadString(kLookupSection, kCepUrl, kDefaultCepUrl);
  s.cepKey_ = ini.ReadString(kLookupSection, kCepKey, "");
  s.ibgeUrl_ = ini.ReadString(kLookupSection, kIbgeUrl, kDefaultIbgeUrl);
  s.hubDevUrl_ = ini.ReadString(kLookupSection, kHubDevUrl, "");
  s.hubDevToken_ = ini.ReadString(kLookupSection, kHubDevToken, "");
  s.updateUrl_ = ini.ReadString(kUpdateSection, kUpdateUrl, "");
  s.updateUser_ = ini.ReadString(kUpdateSection, kUpdateUser, "");
  s.updatePassword_ = ini.ReadString(kUpdateSection, kUpdatePassword, "");
  // A secret typed in the clear does not stay so.
  bool claros = false;
  // The cipher needs the profile key, so this step must follow its loading. Empty and already
  // encrypted values are skipped, and the file is rewritten only if a value changed.
  const SecretCipher cifra = s.ProfileCipher();
  for (std::string* segredo : {&s.cepKey_, &s.hubDevToken_, &s.updatePassword_}) {
    if (segredo->empty() || SecretCipher::IsEncrypted(*segredo)) continue;
    *segredo = cifra.Encrypt(*segredo);
    claros = true;
  }
  if (claros) s.Save();
  return s;
}

InstallationSettings& InstallationSettings::Current() {
  static std::mutex mutex;
  static std::optional<InstallationSettings> current;
  static std::string folder;
  std::lock_guard<std::mutex> lock(mutex);
  const std::string dataFolder = rtl::DataFolder();
  // A changed data folder loads the settings anew into the same object, so references handed out
  // earlier then show the new folder's values. If Open throws, neither variable has changed and
  // the next call tries again. The lock covers this lookup, not later use of the returned
  // reference.
  if (!current || folder != dataFolder) {
    current = Open(dataFolder);
    folder = dataFolder;
  }
  return *current;
}

std::optional<SecretCipher> InstallationSettings::StationCipher() const {
  if (!stationKey_) return std::nullopt;
  return SecretCipher(*stationKey_, SecretCipher::kStationPrefix);
}

SecretCipher InstallationSettings::CreateStationKey() {
  // An existing station key is kept, so values encrypted with it stay readable. A new one is
  // stored by SetStationKey, which also makes the dereference below valid.
  if (!stationKey_) {
    const crypto::Bytes key = crypto::RandomBytes(profileKey_.size());
    SecretCipher::Key nova{};
    std::copy(key.begin(), key.end(), nova.begin());
    SetStationKey(nova);
  }
  return *StationCipher();
}

void InstallationSettings::SetStationKey(const SecretCipher::Key& key) {
  stationKey_ = key;
  Save();
}

std::string InstallationSettings::CepAccessKey() const { return ProfileCipher().Decrypt(cepKey_); }

std::string InstallationSettings::HubDevToken() const { return ProfileCipher().Decrypt(hubDevToken_); }

std::string InstallationSettings::UpdateServerPassword() const {
  return ProfileCipher().Decrypt(updatePassword_);
}

bool InstallationSettings::CheckSupportPassword(std::string_view password) const {
  // As long as no support password is set, every password is refused without a hash being checked.
  return HasSupportPassword() && VerifyPassword(password, supportPasswordHash_);
}

void InstallationSettings::SetSupportPassword(std::string_view password) {
  if (password.empty()) throw std::invalid_argument("A senha de suporte não pode ser vazia.");
  supportPasswordHash_ = HashPassword(password);
  Save();
}

// Writes the file from the members alone, so comments and unknown entries in it are lost. A new
// setting must be added both here and in Open, or the next save drops it. Without a station key
// its line is left out, which Open reads as unset.
void InstallationSettings::Save() const {
  crypto::Bytes key(profileKey_.begin(), profileKey_.end());
  const std::string estacao =
      stationKey_ ? std::string(kStationKey) + "=" +
                        crypto::HexEncode(crypto::Bytes(stationKey_->begin(), stationKey_->end())) + "\n"
                  : std::string();
  std::string content = std::string("[") + kSection + "]\n" + kScramblerKey + "=" +
                        scramblerKey_ + "\n" + kProfileKey + "=" + crypto::HexEncode(key) + "\n" + estacao +
                        kSupportPassword + "=" + supportPasswordHash_ + "\n[" + kLookupSection + "]\n" +
                        kCepUrl + "=" + cepUrl_ + "\n" + kCepKey + "=" + cepKey_ + "\n" + kIbgeUrl + "=" +
                        ibgeUrl_ + "\n" + kHubDevUrl + "=" + hubDevUrl_ + "\n" + kHubDevToken + "=" +
                        hubDevToken_ + "\n[" + kUpdateSection + "]\n" + kUpdateUrl + "=" + updateUrl_ +
                        "\n" + kUpdateUser + "=" + updateUser_ + "\n" + kUpdatePassword + "=" +
                        updatePassword_ + "\n";
  // The content includes the keys themselves, hence the owner-only file mode.
  rtl::ReplaceFile(fileName_, content, rtl::TFileMode::OwnerOnly);
}

}  // namespace core
