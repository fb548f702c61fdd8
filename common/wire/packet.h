#pragma once
// Datagram framing: every request and reply datagram is a 6-byte header (signature 0xEE, flags
// 0x02 = data, two 16-bit sequence numbers that the administrator always leaves at 0) followed by
// the text in Windows-1252, one byte per character, without length field or terminator.

#include <QByteArray>
#include <QString>

namespace qv::wire {

inline constexpr unsigned char kSignature = 0xEE;
inline constexpr unsigned char kFlagsData = 0x02;
inline constexpr int kHeaderSize = 6;

// Header EE 02 00 00 00 00 followed by the ANSI bytes of text.
QByteArray WrapPacket(const QString& text);

// Same header around bytes that are already encoded (the stand-in server's replies).
QByteArray WrapBytes(const QByteArray& payload);

// The text after the header of a datagram, decoded from Windows-1252.
// hasSignature tells whether the first byte is 0xEE; text is the datagram less its first six
// bytes (empty for shorter datagrams).
struct Unwrapped {
    bool hasSignature = false;
    QString text;
};
Unwrapped UnwrapPacket(const QByteArray& datagram);

} // namespace qv::wire
