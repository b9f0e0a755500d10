#pragma once
// Settings of this installation that must never be constants in the code: the
// key of the ConfigGeral.ini scrambler, the key that encrypts the profile
// secrets of alias.db, the hash of the support password that guards the
// profile editor, and the addresses and credentials of the lookup and update
// services. They live in Instalacao.ini in the data folder, readable by the
// owner only, and are created with fresh random keys on first use. The
// service secrets (CHAVE_CEP, TOKEN_HUBDEV, SENHA of [ATUALIZACAO]) are kept encrypted
// under the profile key: a value typed in the clear is encrypted in the file
// the first time the settings are opened.
//
// The station key (CHAVE_ESTACAO) encrypts the company's secrets, which live
// in the database every terminal of the station shares: the terminal that
// first stores one makes it, the others take it once from a terminal that
// has it (ChaveEstacao.h), so the database alone never gives the secrets
// away.

#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/SecretCipher.h"

namespace core {

class InstallationSettings {
public:
  static constexpr const char* kFileName = "Instalacao.ini";
  static constexpr std::size_t kScramblerKeyLength = 94;

  // The settings of the folder, creating the file when it is missing. A file
  // whose keys are damaged raises std::runtime_error (new keys would make the
  // stored secrets unreadable, so nothing is replaced silently).
  static InstallationSettings Open(const std::string& folder);

  // The settings of the current data folder (rtl::DataFolder()), opened on first
  // use and again whenever that folder changes.
  static InstallationSettings& Current();

  const std::string& FileName() const { return fileName_; }
  const std::string& ScramblerKey() const { return scramblerKey_; }
  SecretCipher ProfileCipher() const { return SecretCipher(profileKey_); }

  // The station's cipher; nothing while this terminal has no station key.
  std::optional<SecretCipher> StationCipher() const;
  const std::optional<SecretCipher::Key>& StationKey() const { return stationKey_; }
  // Makes the station key when the terminal has none (saved at once).
  SecretCipher CreateStationKey();
  // Takes the station key of another terminal, in place of any it had.
  void SetStationKey(const SecretCipher::Key& key);

  // The postal-code lookup service: its address and access key, and the
  // address of the municipality list ([CONSULTAS] of the file).
  const std::string& CepServiceUrl() const { return cepUrl_; }
  std::string CepAccessKey() const;
  const std::string& IbgeServiceUrl() const { return ibgeUrl_; }

  // The company, person and postal-code lookup service ([CONSULTAS]
  // URL_HUBDEV, TOKEN_HUBDEV): its base address and access token.
  const std::string& HubDevUrl() const { return hubDevUrl_; }
  std::string HubDevToken() const;

  // The update server ([ATUALIZACAO] URL, USUARIO, SENHA): the address of its
  // version tables and the account they are read with. An empty address: the
  // installation has no update server.
  const std::string& UpdateServerUrl() const { return updateUrl_; }
  const std::string& UpdateServerUser() const { return updateUser_; }
  std::string UpdateServerPassword() const;

  bool HasSupportPassword() const { return !supportPasswordHash_.empty(); }
  // False while no support password was set.
  bool CheckSupportPassword(std::string_view password) const;
  // Stores the salted hash; an empty password raises std::invalid_argument.
  void SetSupportPassword(std::string_view password);

  // A new scrambler key: upper-case letters and digits with one blank inside.
  static std::string NewScramblerKey();
  static bool IsValidScramblerKey(std::string_view key);

private:
  InstallationSettings() = default;
  void Save() const;

  std::string fileName_;
  std::string scramblerKey_;
  SecretCipher::Key profileKey_{};
  std::optional<SecretCipher::Key> stationKey_;
  std::string supportPasswordHash_;
  std::string cepUrl_, cepKey_, ibgeUrl_;            // key as stored (encrypted)
  std::string hubDevUrl_, hubDevToken_;               // token as stored (encrypted)
  std::string updateUrl_, updateUser_, updatePassword_;  // password as stored (encrypted)
};

}  // namespace core
