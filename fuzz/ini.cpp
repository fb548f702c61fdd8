// The private-profile reader and writer on any file: every section and key reads; a write reads
// back and leaves every other value as it was; a delete removes only its key.
#include "qtsupport.h"

#include "platform/ini/profile.h"

#include <QMap>

namespace {

using Values = QMap<QPair<QString, QString>, QString>;

// Every key of every section as reads see it (the first section of a name, the first key).
Values values(const QString& file) {
    Values out;
    for (const QString& section : qv::ini::sections(file))
        for (const QString& key : qv::ini::keys(file, section)) {
            const auto at = qMakePair(section.toCaseFolded(), key.toCaseFolded());
            if (!out.contains(at)) out.insert(at, qv::ini::getString(file, section, key, {}, 4096));
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const QString file = fuzz::scratchPath("profile.ini");
    fuzz::Input in(data, size);
    const uint8_t choice = in.byte();
    fuzz::writeFile("profile.ini", in.rest());
    qv::ini::clearCache();

    const Values before = values(file);
    const QString value = QStringLiteral("v%1 x").arg(choice);
    // A key the file has, or a new one in a section it has or not.
    QString section = QStringLiteral("Fuzz");
    QString key = QStringLiteral("Added");
    if (!before.isEmpty() && (choice & 1)) {
        const auto at = std::next(before.cbegin(), (choice >> 1) % before.size()).key();
        section = at.first;
        key = at.second;
    }
    const auto at = qMakePair(section.toCaseFolded(), key.toCaseFolded());
    const bool existed = before.contains(at);
    if (!qv::ini::writeString(file, section, key, value)) return 0;
    FUZZ_CHECK(qv::ini::getString(file, section, key, {}, 4096) == value);
    Values after = values(file);
    FUZZ_CHECK(after.value(at) == value);
    after.remove(at);
    Values others = before;
    others.remove(at);
    FUZZ_CHECK(after == others);

    // Adding a key and deleting it again gives the file's values back.
    FUZZ_CHECK(qv::ini::deleteKey(file, section, key));
    if (!existed) FUZZ_CHECK(values(file) == before);
    return 0;
}
