/*
 * Puts the fixed 6-byte header before outgoing text and takes it off incoming datagrams,
 * converting between QString and single-byte text.
 */
#include "common/wire/packet.h"

#include "platform/text/ansi.h"

namespace qv::wire {

QByteArray WrapBytes(const QByteArray& payload)
{
    QByteArray out;
    out.reserve(kHeaderSize + payload.size());
    out.append(char(kSignature));
    out.append(char(kFlagsData));
    out.append(4, '\0');
    out.append(payload);
    return out;
}

QByteArray WrapPacket(const QString& text)
{
    return WrapBytes(qv::text::toAnsi(text));
}

Unwrapped UnwrapPacket(const QByteArray& datagram)
{
    Unwrapped u;
    u.hasSignature = !datagram.isEmpty() && static_cast<unsigned char>(datagram.at(0)) == kSignature;
    // The text is filled in whatever the signature says, so callers must look at hasSignature
    // themselves.
    if (datagram.size() > kHeaderSize)
        u.text = qv::text::fromAnsi(datagram.mid(kHeaderSize));
    return u;
}

} // namespace qv::wire
