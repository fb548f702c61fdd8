#pragma once
// What the stand-in server reads from its own kvradmin.xml: the password policy and log-on
// limits of the administration section and the three legacy access passwords of the
// authenticate section. Read at start and again on the reload request.

#include <QString>

namespace simserver {

struct ServerSettings {
    int expireDays = 30;        // 0: passwords never expire
    int maxAttempts = 5;        // 0: no limit
    int pwMinLength = 4;
    int pwMaxLength = 20;
    bool pwDigits = false;
    QString failAction = QStringLiteral("disable");
    // Stored legacy passwords: key digit + coded ten characters; empty when the file has none.
    QString legacyPasswords[3];
};

// Defaults when the file or a section is missing; false (defaults kept) when it does not parse.
bool readServerSettings(const QString& path, ServerSettings& out, QString* error);

} // namespace simserver
