#pragma once
// Protection of a stored secret (the automatic log-on password): authenticated encryption
// under a per-user key file, so the INI file never holds the clear text.

#include <QString>
#include <optional>

namespace qv::os {

// The key file: $QV_KEY_FILE when set, else userConfigFolder()/Quorvantis/autologon.key.
QString protectKeyFile();

// Upper-case hex of nonce + sealed text. Creates the key file (mode 0600) when missing.
// Empty when no key is available (the key file cannot be read or created).
QString protectText(const QString& text);

// The clear text, or nullopt when the value cannot be unprotected (not hex, too short,
// tampered, other key, no key file). Never creates a key file.
std::optional<QString> unprotectText(const QString& hex);

}  // namespace qv::os
