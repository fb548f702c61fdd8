// Datagram framing and the Windows-1252 text under it. Any bytes unwrap; the text keeps every
// byte through the code page, and wrapping it again gives the same text back.
#include "check.h"

#include "common/wire/packet.h"
#include "platform/text/ansi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    const qv::wire::Unwrapped u = qv::wire::UnwrapPacket(datagram);
    FUZZ_CHECK(u.hasSignature == (size > 0 && data[0] == qv::wire::kSignature));

    const QByteArray payload = datagram.size() > qv::wire::kHeaderSize
                                   ? datagram.mid(qv::wire::kHeaderSize) : QByteArray();
    FUZZ_CHECK(u.text.size() == payload.size());
    FUZZ_CHECK(qv::text::toAnsi(u.text) == payload);

    const QByteArray again = qv::wire::WrapPacket(u.text);
    FUZZ_CHECK(again == qv::wire::WrapBytes(payload));
    const qv::wire::Unwrapped back = qv::wire::UnwrapPacket(again);
    FUZZ_CHECK(back.hasSignature && back.text == u.text);
    return 0;
}
