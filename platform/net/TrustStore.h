#pragma once
// Trusted authorities given by the user as a certificate file or a folder of
// them, as the authorities publish them: PEM (one or more certificates) or
// DER (one certificate), under any file name. The TLS clients take the
// result as TTlsOptions::CaPem, besides the system's own authorities.

#include <string>

namespace net {

// The PEM text of every certificate in the file, or in the regular files of
// the folder (not its sub-folders). In a folder, files that hold no
// certificate are passed over, and the files of SQLite databases (.db and
// its -wal, -shm, -journal) are not opened. Throws ENetError (kind TrustFile) when the
// path does not exist, a single file holds no certificate, or a folder
// holds none at all.
std::string ReadTrustedAuthorities(const std::string& fileOrFolder);

}  // namespace net
