/*
 * Checks how secrets are kept at rest: a cipher for values that must be read back, a salted hash
 * for passwords that need only be compared, and the installation file that holds the keys and the
 * support password. The cipher tests work in memory with fixed keys. The settings tests open a
 * temporary folder, where the first Open creates the file, and then open it again or read its raw
 * text to see what reached the disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iterator>

#include "core/InstallationSettings.h"
#include "core/PasswordHash.h"
#include "platform/crypto/SecretCipher.h"
#include "platform/rtl/IniFile.h"
#include "tests/TestSupport.h"

using core::InstallationSettings;
using core::SecretCipher;

namespace {

// A key whose bytes all equal fill: the same number rebuilds the same key, another number gives a
// different one.
SecretCipher::Key KeyOf(std::uint8_t fill) {
  SecretCipher::Key key;
  key.fill(fill);
  return key;
}

}  // namespace

TEST(SecretCipher, RoundTripWithPrefixAndFreshNonce) {
  const SecretCipher cipher(KeyOf(1));
  const std::string a = cipher.Encrypt("s3nh@ do banco");
  const std::string b = cipher.Encrypt("s3nh@ do banco");
  EXPECT_EQ(a.rfind("enc1:", 0), 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("s3nh"), std::string::npos);
  EXPECT_EQ(cipher.Decrypt(a), "s3nh@ do banco");
  EXPECT_EQ(cipher.Decrypt(b), "s3nh@ do banco");
}

TEST(SecretCipher, PlainOlderValuesAndEmptyPassThrough) {
  const SecretCipher cipher(KeyOf(1));
  // Text without the prefix is taken as stored in the clear and comes back unchanged, without an
  // error.
  EXPECT_EQ(cipher.Decrypt("senha antiga"), "senha antiga");
  EXPECT_EQ(cipher.Encrypt(""), "");
  EXPECT_EQ(cipher.Decrypt(""), "");
}

TEST(SecretCipher, WrongKeyOrTamperingIsRefused) {
  const std::string stored = SecretCipher(KeyOf(1)).Encrypt("segredo");
  EXPECT_THROW(SecretCipher(KeyOf(2)).Decrypt(stored), core::ESecretError);
  std::string tampered = stored;
  // Positions 0 to 4 hold enc1:, so 8 is the fourth character of the payload. Swapping A and B
  // guarantees a change and keeps valid base64 letters, so the refusal comes from the integrity
  // check and not from decoding.
  tampered[8] = tampered[8] == 'A' ? 'B' : 'A';
  EXPECT_THROW(SecretCipher(KeyOf(1)).Decrypt(tampered), core::ESecretError);
  EXPECT_THROW(SecretCipher(KeyOf(1)).Decrypt("enc1:not base64!"), core::ESecretError);
}

TEST(PasswordHash, VerifiesOnlyTheSamePassword) {
  const std::string hash = core::HashPassword("suporte", 1000);
  EXPECT_EQ(hash.rfind("pbkdf2-sha256$1000$", 0), 0u);
  EXPECT_TRUE(core::VerifyPassword("suporte", hash));
  EXPECT_FALSE(core::VerifyPassword("Suporte", hash));
  EXPECT_FALSE(core::VerifyPassword("", hash));
  EXPECT_NE(core::HashPassword("suporte", 1000), hash);  // salted
  // Malformed stored hashes give false and do not throw: an empty one, a plain password, a count
  // that is no number and an unknown scheme.
  for (const char* bad : {"", "suporte", "pbkdf2-sha256$x$y$z", "md5$1$a$b"})
    EXPECT_FALSE(core::VerifyPassword("suporte", bad)) << bad;
}

TEST(InstallationSettings, CreatedOnceOwnerOnlyWithRandomKeys) {
  testing_support::TempDir dir;
  const InstallationSettings first = InstallationSettings::Open(dir.Path().string());
  const std::string file = dir.File(InstallationSettings::kFileName);
  ASSERT_TRUE(std::filesystem::exists(file));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // st_mode also holds the file type; the mask leaves the permission bits, where 0600 is read and
  // write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_TRUE(InstallationSettings::IsValidScramblerKey(first.ScramblerKey()));
  EXPECT_FALSE(first.HasSupportPassword());
  // With no support password set, an empty entry must not pass as a match.
  EXPECT_FALSE(first.CheckSupportPassword(""));

  // Reopening keeps the keys: what one run encrypts the next one reads.
  const InstallationSettings again = InstallationSettings::Open(dir.Path().string());
  EXPECT_EQ(again.ScramblerKey(), first.ScramblerKey());
  EXPECT_EQ(again.ProfileCipher().Decrypt(first.ProfileCipher().Encrypt("x")), "x");

  testing_support::TempDir other;
  const InstallationSettings second = InstallationSettings::Open(other.Path().string());
  EXPECT_NE(second.ScramblerKey(), first.ScramblerKey());
}

TEST(InstallationSettings, SupportPasswordIsStoredAsAHash) {
  testing_support::TempDir dir;
  InstallationSettings s = InstallationSettings::Open(dir.Path().string());
  EXPECT_THROW(s.SetSupportPassword(""), std::invalid_argument);
  s.SetSupportPassword("Trumo#Suporte");
  const std::string content = testing_support::ReadFile(dir.File(InstallationSettings::kFileName));
  EXPECT_EQ(content.find("Trumo#Suporte"), std::string::npos);
  EXPECT_NE(content.find("pbkdf2-sha256$"), std::string::npos);

  const InstallationSettings reread = InstallationSettings::Open(dir.Path().string());
  EXPECT_TRUE(reread.CheckSupportPassword("Trumo#Suporte"));
  EXPECT_FALSE(reread.CheckSupportPassword("errada"));
  struct stat st {};
  // Saving the password changes the file, so its permissions are checked again afterwards.
  ASSERT_EQ(::stat(dir.File(InstallationSettings::kFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST(InstallationSettings, DamagedFileIsReportedNotReplaced) {
  testing_support::TempDir dir;
  // CURTA is no valid scrambler key. A new key in its place would no longer match what was written
  // with the old one, so Open throws and leaves the file's text as it was.
  testing_support::WriteFile(dir.File(InstallationSettings::kFileName),
                             "[INSTALACAO]\nCHAVE_EMBARALHAMENTO=CURTA\n");
  EXPECT_THROW(InstallationSettings::Open(dir.Path().string()), std::runtime_error);
  EXPECT_EQ(testing_support::ReadFile(dir.File(InstallationSettings::kFileName)),
            "[INSTALACAO]\nCHAVE_EMBARALHAMENTO=CURTA\n");
}

// A service secret typed into the file in the clear is encrypted there on the
// next start and still read back as typed; an encrypted one is left as it is.
TEST(InstallationSettings, ServiceSecretsTypedInTheClearAreEncryptedOnFirstRead) {
  struct TSegredo {
    const char *Secao, *Chave, *Valor;
    // A pointer to the getter lets one loop check all three secrets.
    std::string (InstallationSettings::*Ler)() const;
  };
  const TSegredo segredos[] = {
      {"CONSULTAS", "CHAVE_CEP", "chave-do-cep-123", &InstallationSettings::CepAccessKey},
      {"CONSULTAS", "TOKEN_HUBDEV", "token-hubdev-456", &InstallationSettings::HubDevToken},
      {"ATUALIZACAO", "SENHA", "senha-atualiza-789", &InstallationSettings::UpdateServerPassword},
  };
  testing_support::TempDir dir;
  const std::string arquivo = InstallationSettings::Open(dir.Path().string()).FileName();
  {
    rtl::TIniFile ini(arquivo);
    for (const TSegredo& s : segredos) ini.WriteString(s.Secao, s.Chave, s.Valor);
  }
  const InstallationSettings lidas = InstallationSettings::Open(dir.Path().string());
  // Read before any getter is called: the clear text must be gone as soon as Open returns.
  const std::string conteudo = testing_support::ReadFile(arquivo);
  std::string guardados[std::size(segredos)];
  for (std::size_t i = 0; i < std::size(segredos); ++i) {
    const TSegredo& s = segredos[i];
    EXPECT_EQ((lidas.*s.Ler)(), s.Valor) << s.Chave;
    EXPECT_EQ(conteudo.find(s.Valor), std::string::npos) << s.Chave << " stays in the clear";
    guardados[i] = rtl::TIniFile(arquivo).ReadString(s.Secao, s.Chave, "");
    EXPECT_TRUE(SecretCipher::IsEncrypted(guardados[i])) << s.Chave;
  }
  const InstallationSettings relidas = InstallationSettings::Open(dir.Path().string());
  for (std::size_t i = 0; i < std::size(segredos); ++i) {
    EXPECT_EQ((relidas.*segredos[i].Ler)(), segredos[i].Valor) << segredos[i].Chave;
    // A fresh encryption would give another text even for the same secret, so equal text shows
    // that the second Open left the value alone.
    EXPECT_EQ(rtl::TIniFile(arquivo).ReadString(segredos[i].Secao, segredos[i].Chave, ""), guardados[i])
        << segredos[i].Chave << " is encrypted once";
  }
}
