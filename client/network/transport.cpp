#include "transport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "seq.h"

namespace {

enum : unsigned {
    TRACE_SYNC = 0x01, TRACE_RETRANSMIT = 0x02, TRACE_GAP = 0x04, TRACE_DUPLICATE = 0x10,
    TRACE_SEND = 0x20, TRACE_RECEIVE = 0x40,
};

int32_t slot_length(const uint8_t* slot) {
    int32_t n;
    std::memcpy(&n, slot, sizeof n);
    return n;
}
void slot_set_length(uint8_t* slot, int32_t n) { std::memcpy(slot, &n, sizeof n); }
uint8_t* slot_data(uint8_t* slot) { return slot + 4; }

// The first 20 characters of a payload for a log line: up to the first NUL, and never past the
// bytes that are there.
struct Excerpt {
    char text[21];
    Excerpt(const uint8_t* data, int len) {
        int n = 0;
        for (; n < len && n < 20 && data[n] != 0; ++n) text[n] = static_cast<char>(data[n]);
        text[n] = '\0';
    }
};

}  // namespace

void header_put(uint8_t* p, uint8_t flags, uint16_t sq, uint16_t ob) {
    p[0] = KVR_MARK;
    p[1] = flags;
    p[2] = static_cast<uint8_t>(sq);
    p[3] = static_cast<uint8_t>(sq >> 8);
    p[4] = static_cast<uint8_t>(ob);
    p[5] = static_cast<uint8_t>(ob >> 8);
}

DatagramHeader header_get(const uint8_t* p) {
    DatagramHeader h;
    h.mark = p[0];
    h.flags = p[1];
    h.sq = static_cast<uint16_t>(p[2] | p[3] << 8);
    h.ob = static_cast<uint16_t>(p[4] | p[5] << 8);
    return h;
}

Transport::Transport(NetEnv& env, NetStats& stats) : env_(env), stats_(stats) {
    set_rings(nullptr, nullptr);
}

void Transport::set_rings(uint8_t* const* send_slots, uint8_t* const* recv_slots) {
    // Empty until a packet is queued: a go-back-N over a slot never filled sends nothing.
    for (int i = 0; i < KVR_SEND_SLOTS; ++i) {
        send_[i] = send_slots ? send_slots[i] : own_send_[i];
        slot_set_length(send_[i], 0);
    }
    for (int i = 0; i < KVR_RECV_SLOTS; ++i) recv_[i] = recv_slots ? recv_slots[i] : own_recv_[i];
}

void Transport::logf(int code, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    net_vlog(env_, code, format, ap);
    va_end(ap);
}

void Transport::tracef(unsigned mask, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    net_vtrace(env_, mask, format, ap);
    va_end(ap);
}

void Transport::session_init() {
    seq_reset();
    reliable_ = 0;
    last_addr_ = 0;
    last_port_ = 0;
}

void Transport::seq_reset() {
    sq = ts = ob = ex = oo = 0;
    ti = 0;
    rx_started = false;
    in_ = out_ = 0;
    // Waiting messages belong to the numbering that ends here, as the send ring does.
    held_.clear();
    sync_reset();
}

int Transport::set_reliable(int on) {
    const int previous = reliable_;
    reliable_ = on;
    return previous;
}

int Transport::queue(const char* data, std::size_t len) { return put(data, len, false); }

int Transport::post(const char* data, std::size_t len) { return put(data, len, true); }

void Transport::refuse(const char* data, std::size_t len) {
    if (!echo_running) {
        const Excerpt e(reinterpret_cast<const uint8_t*>(data), static_cast<int>(len));
        logf(NET_TXBUF_FULL, "txbuf full. ti=%d, d=|%.20s|", ti, e.text);
    }
    env_.beep();
}

int Transport::put(const char* data, std::size_t len, bool may_wait) {
    if (monitor_mode) return 0;
    release_held();
    // At or above the limit: a late acknowledgement can raise ti past it, and every slot in
    // the window still waits for its acknowledgement. A message that may wait also waits
    // behind those already waiting, so none overtakes another.
    const bool full = ti >= window_limit;
    const bool wait = may_wait && reliable_ && (full || !held_.empty());
    if (full) ++stats_.txf;
    if ((full && !wait) || (wait && held_.size() >= KVR_HELD_MAX)) {
        refuse(data, len);
        return NET_TXBUF_FULL;
    }
    if (len > KVR_PACKET_DATA_SIZE) {
        logf(0, "err: len>KVR_PACKET_DATA_SIZE, len=%d", static_cast<int>(len));
        len = KVR_PACKET_DATA_SIZE;
    }
    // Enciphered before it takes a number (or waits for one): a message the cipher refuses
    // leaves no gap, and a waiting one keeps the cipher state it was posted under.
    uint8_t payload[KVR_PACKET_DATA_SIZE];
    std::memcpy(payload, data, len);
    std::size_t wire_len = len;
    if (!env_.encipher(payload, &wire_len, sizeof payload)) return NET_BAD_LENGTH;
    const Excerpt e(reinterpret_cast<const uint8_t*>(data), static_cast<int>(len));
    if (wait) {
        Held h;
        h.wire.assign(payload, payload + wire_len);
        std::memcpy(h.excerpt, e.text, sizeof h.excerpt);
        held_.push_back(std::move(h));
        tracef(TRACE_SEND, "+. ti=%d, held=%d, d=|%.20s|", ti, static_cast<int>(held_.size()), e.text);
        return 0;
    }
    number(payload, wire_len, e.text);
    return 0;
}

// Gives the message the next number and puts it in the send ring; unreliable mode sends it.
void Transport::number(const uint8_t* wire, std::size_t wire_len, const char* excerpt) {
    ++sq;
    uint8_t* slot = send_[sq % KVR_SEND_SLOTS];
    header_put(slot_data(slot), FLAG_DATA, sq, ob);
    std::memcpy(slot_data(slot) + KVR_HEADER_SIZE, wire, wire_len);
    slot_set_length(slot, static_cast<int32_t>(wire_len) + KVR_HEADER_SIZE);
    ++ti;
    tracef(TRACE_SEND, "+> sq=%04X, ob=%04X, ts=%04X, ti=%d, d=|%.20s|", sq, ob, ts, ti, excerpt);
    if (!reliable_) {
        const int rc = transmit(ts);
        if (rc != 0) logf(rc, "Net_Transmit()");
        ti = 0;
        ts = sq;
    }
    env_.wake();
}

void Transport::release_held() {
    while (!held_.empty() && reliable_ && ti < window_limit) {
        const Held& h = held_.front();
        number(h.wire.data(), h.wire.size(), h.excerpt);
        held_.pop_front();
    }
}

int Transport::send(const char* data, std::size_t len) {
    int rc = queue(data, len);
    if (rc != 0) return rc;
    rc = transmit(ts);
    if (rc != 0) logf(rc, "Net_Transmit()");
    return rc;
}

int Transport::transmit(uint16_t from) {
    const uint16_t ss = static_cast<uint16_t>(from + 1);
    if (reliable_) {
        // The window holds the ti packets up to sq; go-back-N starts inside it or not at all.
        const uint16_t bs = static_cast<uint16_t>(sq - ti + 1);
        if (seq_lt(ss, bs) || seq_gt(ss, sq)) {
            logf(NET_WINDOW, "os=%04X, bs=%04X, ss=%04X, ti=%d", sq, bs, ss, ti);
            return NET_WINDOW;
        }
    }
    for (uint16_t n = ss; seq_le(n, sq); ++n) {
        uint8_t* slot = send_[n % KVR_SEND_SLOTS];
        // A slot never filled (the server asked for a packet this side never queued) stays quiet.
        if (slot_length(slot) < KVR_HEADER_SIZE) {
            if (n == sq) break;
            continue;
        }
        uint8_t* d = slot_data(slot);
        // A retransmitted packet carries the newest acknowledgement.
        d[4] = static_cast<uint8_t>(ob);
        d[5] = static_cast<uint8_t>(ob >> 8);
        if (link_) link_->transport_write(d, static_cast<std::size_t>(slot_length(slot)));
        ++stats_.snt;
        if (tracing(TRACE_SEND)) {
            const DatagramHeader h = header_get(d);
            tracef(TRACE_SEND, ">> sq=%04X, ob=%04X", h.sq, h.ob);
        }
        if (n == sq) break;
    }
    ts = sq;
    return 0;
}

int Transport::ring_count() const {
    if (in_ < 0) return KVR_RECV_SLOTS;
    return (in_ - out_ + KVR_RECV_SLOTS) % KVR_RECV_SLOTS;
}

// An acknowledgement read here may open the window for the messages that wait.
int Transport::poll() {
    const int rc = poll_one();
    if (!held_.empty()) release_held();
    return rc;
}

int Transport::poll_one() {
    if (!link_ || !link_->transport_open()) return 0;
    if (in_ < 0) {
        uint8_t* d = slot_data(recv_[out_]);
        const int len = slot_length(recv_[out_]);
        const DatagramHeader h = header_get(d);
        const Excerpt e(d + KVR_HEADER_SIZE, len - KVR_HEADER_SIZE);
        logf(NET_RING_FULL, "svc full, sq=%04X, d=|%.20s|", h.sq, e.text);
        sync_reset();
        tracef(TRACE_SYNC, "c) ts=%04X, oo=%04X, ti=%d", ts, oo, ti);
        return 0;
    }
    uint8_t buf[KVR_DATAGRAM_MAX];
    uint32_t addr = 0;
    uint16_t port = 0;
    const int len = link_->transport_read(buf, sizeof buf, &addr, &port);
    if (len <= 0) return 0;
    ++stats_.rcv;
    last_addr_ = addr;
    last_port_ = port;
    if (!length_ok(buf, len)) return 1;
    const DatagramHeader h = header_get(buf);
    oo = h.ob;
    switch (h.flags) {
        case FLAG_SYNC_REQUEST: on_sync_request(); return 1;
        case FLAG_SYNC: on_ack(h); return 1;
        case FLAG_DATA: break;
        default: logf(0, "err: unknown flags. flags=0x%02X", h.flags); return 1;
    }
    if (tracing(TRACE_RECEIVE)) {
        const Excerpt e(buf + KVR_HEADER_SIZE, len - KVR_HEADER_SIZE);
        tracef(TRACE_RECEIVE, "<< sq=%04X, ob=%04X, ts=%04X, d=|%.20s|", h.sq, h.ob, ts, e.text);
    }
    if (h.sq == ex) {
        take_ack();
        ob = h.sq;
        ex = static_cast<uint16_t>(h.sq + 1);
        rx_started = true;
        sync_reset();
        sync_timer_arm();
        store(buf, len);
    } else if (!rx_started) {
        // The first packet since the reset fixes the server's numbering. Its acknowledgement
        // says what the server lacks of ours: a message queued (or lost) just before it is kept
        // for the transmit, or it would never reach the server and the session would wait for
        // it for ever. An acknowledgement outside the window says nothing: a fresh start.
        if (reliable_) {
            const uint16_t unacked = static_cast<uint16_t>(sq - oo);
            if (unacked <= ti) {
                ti = unacked;
            } else {
                ts = sq;
                ti = 0;
            }
            ob = h.sq;
            ex = static_cast<uint16_t>(h.sq + 1);
            rx_started = true;
        }
        store(buf, len);
    } else if (seq_le(h.sq, ob)) {
        take_ack();
        ++stats_.dup;
        tracef(TRACE_DUPLICATE, "2) ex=%04X, sq=%04X, ob=%04X, ts=%04X", ex, h.sq, h.ob, ts);
        sync_timer_arm();
    } else if (reliable_) {
        take_ack();
        ++stats_.osq;
        if (tracing(TRACE_GAP)) {
            const Excerpt e(buf + KVR_HEADER_SIZE, len - KVR_HEADER_SIZE);
            tracef(TRACE_GAP, "!) ex=%04X, sq=%04X, ob=%04X, ts=%04X, d=|%.20s|",
                   static_cast<uint16_t>(ob + 1), h.sq, h.ob, ts, e.text);
        }
        sync_send_if_allowed();
        sync_timer_arm();
    } else {
        store(buf, len);
    }
    return 1;
}

bool Transport::length_ok(const uint8_t* buf, int len) {
    uint8_t head[KVR_HEADER_SIZE] = {};
    std::memcpy(head, buf, static_cast<std::size_t>(len < KVR_HEADER_SIZE ? len : KVR_HEADER_SIZE));
    const DatagramHeader h = header_get(head);
    // Only what cannot be taken is worth a line: a file write fills 533 bytes, every one of them.
    if (len < KVR_HEADER_SIZE || len > KVR_DATAGRAM_MAX) logf(NET_BAD_LENGTH, "len=%d, sq=%04X, ob=%04X", len, h.sq, h.ob);
    if (len < KVR_HEADER_SIZE) return false;
    if (len > KVR_DATAGRAM_MAX) {
        logf(0, "err: packet size. %u!=%u", static_cast<unsigned>(len), static_cast<unsigned>(KVR_DATAGRAM_MAX));
        return false;
    }
    return true;
}

void Transport::store(const uint8_t* datagram, int len) {
    uint8_t* slot = recv_[in_];
    std::memcpy(slot_data(slot), datagram, static_cast<std::size_t>(len));
    slot_set_length(slot, len);
    in_ = (in_ + 1) % KVR_RECV_SLOTS;
    if (in_ == out_) in_ = -1;
}

// The packets in flight are those after the server's acknowledgement. One beyond the last packet
// sent acknowledges everything; the send ring holds no more than its slots, so a window stretched
// further back (an acknowledgement from half the numbers away) would name slots that hold other
// packets or none.
void Transport::take_ack() {
    ti = seq_gt(oo, sq) ? 0 : static_cast<uint16_t>(sq - oo);
    if (ti > KVR_SEND_SLOTS) ti = KVR_SEND_SLOTS;
}

void Transport::on_ack(const DatagramHeader& h) {
    tracef(TRACE_SYNC, "<s sq=%04X, ob=%04X, ts=%04X", h.sq, h.ob, ts);
    if (!reliable_) {
        logf(NET_ACK_UNRELIABLE, "sq=%04X, ob=%04X, ts=%04X", h.sq, h.ob, ts);
        return;
    }
    if (seq_gt(ts, oo)) {
        // The server lacks oo + 1 to ts: go back to the first unacknowledged packet.
        stats_.rtx += static_cast<uint16_t>(ts - oo);
        tracef(TRACE_RETRANSMIT, "r) ts=%04X, oo=%04X, ti=%d", ts, oo, ti);
        if (transmit(oo) == NET_WINDOW) send_resync();
        sync_timer_arm();
    } else {
        sync_reset();
        take_ack();
        tracef(TRACE_SYNC, "c) ts=%04X, oo=%04X, ti=%d", ts, oo, ti);
    }
}

void Transport::on_sync_request() {
    sync_send_if_allowed();
    if (!sync_timer_armed()) sync_timer_arm();
}

void Transport::header_only(uint8_t flags, uint16_t sq_field, const char* fail_text,
                            const char* trace_text) {
    if (!reliable_) return;
    uint8_t d[KVR_HEADER_SIZE];
    header_put(d, flags, sq_field, ob);
    const int rc = link_ ? link_->transport_write(d, sizeof d) : -1;
    if (rc < 0) logf(0, fail_text, rc);
    ++stats_.snt;
    if (flags == FLAG_SYNC) ++stats_.syn;
    tracef(TRACE_SYNC, trace_text, sq_field, ob);
}

void Transport::send_sync() { header_only(FLAG_SYNC, ts, "err: sock_write()=%d", "s> sq=%04X, ob=%04X"); }

void Transport::send_resync() {
    header_only(FLAG_RESYNC, static_cast<uint16_t>(sq - ti), "err: Sock_Write()=%d",
                "=> sq=%04X, ob=%04X");
}

int Transport::receive(char* buf, std::size_t size, std::size_t* len) {
    unsigned reads = 0;
    while (reads < 32 && poll() == 1) ++reads;
    if (reads > stats_.mxr) stats_.mxr = reads;
    // A payload the cipher gives up is gone; the next one is delivered in its place.
    while (in_ != out_) {
        const int slot_index = out_;
        if (in_ < 0) in_ = slot_index;
        out_ = (out_ + 1) % KVR_RECV_SLOTS;
        uint8_t* slot = recv_[slot_index];
        const int stored = slot_length(slot);
        int payload = stored - KVR_HEADER_SIZE;
        if (payload <= 0) {
            const DatagramHeader h = header_get(slot_data(slot));
            logf(NET_EMPTY_PACKET, "size=%d, sq=%04X, ob=%04X", stored, h.sq, h.ob);
            return 0;
        }
        if (static_cast<std::size_t>(payload) > size) payload = static_cast<int>(size);
        std::memcpy(buf, slot_data(slot) + KVR_HEADER_SIZE, static_cast<std::size_t>(payload));
        buf[payload] = '\0';
        std::size_t plain = static_cast<std::size_t>(payload);
        if (!env_.decipher(reinterpret_cast<uint8_t*>(buf), &plain)) continue;
        buf[plain] = '\0';
        *len = plain;
        return static_cast<int>(plain);
    }
    return 0;
}

bool Transport::idle(bool ring_counts) {
    if (link_ && link_->transport_waiting()) return false;
    if (ring_counts && in_ != out_) return false;
    // Packets held back while a sync waits for its answer wait for a datagram or the timer.
    return !reliable_ || ts == sq || !sync_allowed_;
}

int Transport::read_sync_reply() {
    if (!link_) return 0;
    uint8_t buf[KVR_DATAGRAM_MAX];
    uint32_t addr = 0;
    uint16_t port = 0;
    const int len = link_->transport_read(buf, sizeof buf, &addr, &port);
    if (len <= 0) return 0;
    if (!length_ok(buf, len)) return 0;
    const DatagramHeader h = header_get(buf);
    if (h.flags != FLAG_SYNC) return 0;
    ob = h.sq;
    ex = static_cast<uint16_t>(h.sq + 1);
    sq = ts = oo = h.ob;
    rx_started = true;
    return 1;
}

int Transport::reattach() {
    ob = 0xFFFF;
    sq = 0;
    ts = 0xFFFF;
    ex = 0;
    rx_started = true;
    reliable_ = 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        send_sync();
        for (int i = 0; i < 5; ++i) {
            env_.sleep_ms(55);
            if (read_sync_reply() == 1) return 1;
        }
    }
    return 0;
}

void Transport::sync_timer_arm() {
    sync_deadline_ = env_.tick() + static_cast<uint32_t>(sync_timeout) * 10;
    if (sync_deadline_ == 0) sync_deadline_ = 1;
}

bool Transport::sync_timer_expired() const { return sync_deadline_ != 0 && sync_deadline_ < env_.tick(); }

void Transport::sync_reset() {
    sync_allowed_ = true;
    sync_deadline_ = 0;
    timeout_count = 0;
    env_.sync_restored();
}

void Transport::sync_send_now() {
    send_sync();
    sync_timer_arm();
    sync_allowed_ = false;
}

void Transport::sync_send_if_allowed() {
    if (!sync_allowed_) return;
    tracef(TRACE_SYNC, "<- ims");
    send_sync();
    sync_allowed_ = false;
    ++stats_.ims;
}
