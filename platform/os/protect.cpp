/*
 * Seals short texts with libsodium's secretbox under a key held in a file, and opens them again.
 * Sealing loads the key, or creates it when the file is missing; opening only loads it, so a value
 * reads back only under the same key. The sealed bytes are a 24-byte nonce, a 16-byte
 * authentication tag and the encrypted UTF-8 text, written as hex: 8 ASCII letters give 48 bytes,
 * so 96 digits.
 */
#include "platform/os/protect.h"

#include "platform/os/folders.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::os {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key when it goes out of scope.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

bool readAll(int fd, unsigned char* buf, size_t len)
{
    size_t got = 0;
    while (got < len) {
        const ssize_t n = ::read(fd, buf + got, len - got);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early: a short key is refused, not padded.
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    // The file must hold exactly one key: a longer file is not ours.
    unsigned char extra;
    return ::read(fd, &extra, 1) == 0;
}

bool writeAll(int fd, const unsigned char* buf, size_t len)
{
    size_t put = 0;
    while (put < len) {
        const ssize_t n = ::write(fd, buf + put, len - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += size_t(n);
    }
    return true;
}

bool loadKey(const QString& path, Key& key)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = readAll(fd, key.data(), key.size());
    ::close(fd);
    return ok;
}

// Creates the key file with a fresh random key; when another process created it first, reads
// that one instead.
bool createKey(const QString& path, Key& key)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno == EEXIST && loadKey(path, key);
    randombytes_buf(key.data(), key.size());
    // The umask can take bits from the mode given to open, so fchmod sets it exactly; fsync asks
    // for the key to be on disk before anything sealed with it is handed out.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // A partial file left behind would fail every later loadKey, and protectText would not replace
    // it.
    if (!ok)
        ::unlink(name.constData());
    return ok;
}

}  // namespace

QString protectKeyFile()
{
    const QString env = qEnvironmentVariable("QV_KEY_FILE");
    if (!env.isEmpty())
        return env;
    return userConfigFolder() + QStringLiteral("/Quorvantis/autologon.key");
}

QString protectText(const QString& text)
{
    if (sodium_init() < 0)
        return {};
    const QString path = protectKeyFile();
    KeyHolder k;
    // loadKey fails alike for a missing and a bad file, so existence is checked afterwards; a new
    // key over an old one would make values sealed earlier unreadable.
    if (!loadKey(path, k.key)) {
        // Only a missing file is created; an unreadable or damaged one is left for the user.
        if (QFileInfo::exists(path) || !createKey(path, k.key))
            return {};
    }
    QByteArray plain = text.toUtf8();
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // secretbox needs a different nonce for each text under the same key; it also makes equal
    // texts seal differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), nonce, k.key.data());
    sodium_memzero(plain.data(), size_t(plain.size()));
    return QString::fromLatin1(sealed.toHex().toUpper());
}

std::optional<QString> unprotectText(const QString& hex)
{
    if (sodium_init() < 0)
        return std::nullopt;
    const QByteArray ascii = hex.trimmed().toLatin1();
    if (ascii.size() % 2 != 0)
        return std::nullopt;
    // fromHex skips characters that are not hex digits, so they are refused here first.
    for (char c : ascii)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    const QByteArray sealed = QByteArray::fromHex(ascii);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Exactly 40 bytes is a sealed empty text and passes; fewer would make the size of plain below
    // negative.
    if (sealed.size() < overhead)
        return std::nullopt;
    KeyHolder k;
    if (!loadKey(protectKeyFile(), k.key))
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray plain(sealed.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce, k.key.data())
        != 0)
        return std::nullopt;
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a QString, so the type must be spelled
    // out: with auto, the bytes would be read after the wipe and hasError asked too early.
    QString text = decode(plain);
    sodium_memzero(plain.data(), size_t(plain.size()));
    if (decode.hasError())
        return std::nullopt;
    return text;
}

}  // namespace qv::os
