/*
 * Connects the network layer to the rest of the client through objects it calls back.
 * net_glue_install registers them, then sets up the transport's rings, the window and the sync
 * timeout. Settings are read from g_client and g_session when the layer asks for them, and
 * payloads pass through the one shared cipher. Session datagrams are taken from a mailbox, while
 * the other socket work stays with PosixUdp.
 */
#include "netglue.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "clientstate.h"
#include "sessionstate.h"
#include "console.h"
#include "crypt.h"
#include "device.h"
#include "event.h"
#include "log.h"
#include "net.h"
#include "netcfg.h"
#include "pump.h"
#include "tick.h"
#include "udp_posix.h"

namespace {

class ClientNetEnv : public NetEnv {
public:
    uint32_t tick() override { return tick_now(); }
    // The steady clock does not jump when the system time is set, so differences between two
    // readings stay valid.
    uint64_t now_ms() override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    void sleep_ms(int ms) override { do_Sleep(static_cast<unsigned>(ms)); }
    void wake() override { event_signal(); }
    void beep() override { beep_mode(1); }
    void log(const char* text) override { log_printf("%s\n", text); }
    void error(int code, const char* text) override { log_err_at(code, "%s\n", text); }
    unsigned trace_mask() override { return g_session.debug_proto; }
    void trace(const char* text) override { log_debug(0xFFFFFFFFu, "%s\n", text); }
    void settings(NetSettings& s) override {
        const ClientState& c = g_client;
        s.host_addr = c.host_addr;
        s.host_port = c.host_port;
        s.connect_reply_addr = g_session.connect_reply_addr;
        s.connect_reply_port = g_session.connect_reply_port;
        s.client_session_port = g_session.client_session_port;
        s.client_alternate_port = g_session.client_alternate_port;
        s.client_query_port = g_session.client_query_port;
        s.session_number = c.session_number;
        std::memcpy(s.session_id, g_session.session_id, sizeof s.session_id);
        // The session id is copied as raw bytes, so the terminator is set here and the text has at
        // most five characters.
        s.session_id[5] = '\0';
        s.lan_adapter = g_session.lan_adapter;
        s.mac_adapter = g_session.mac_adapter;
        s.mac_allow_vmware = g_session.mac_allow_vmware != 0;
    }
    // Progress ends an out-of-sync episode.
    void sync_restored() override { link_progress(); }
    bool encipher(uint8_t* data, std::size_t* len, std::size_t capacity) override {
        return client_cipher().encrypt(data, len, capacity);
    }
    bool decipher(uint8_t* data, std::size_t* len) override { return client_cipher().decrypt(data, len); }
    // The name is relative, so the file is the one in the current working directory.
    void forget_report() override { ::unlink("net.cfg"); }
    void report(int file, int id, const char* value) override {
        if (file == NETFILE_CFG) netcfg_put(id, value);
        else pkt_put(id, value);
    }
};

// The session socket's datagrams come through the socket-event thread's mailbox.
class EventUdp : public PosixUdp {
public:
    int events_open(int handle, SessionGate* gate) override { return socket_event_open(handle, gate); }
    void events_close() override { socket_event_close(); }
    // Takes one datagram without blocking on an empty mailbox: 0 means there was none, and a
    // mailbox error code comes back negated. Address and port are handed out in host byte order.
    int events_take(void* buf, std::size_t size, uint32_t* addr, uint16_t* port) override {
        Mailbox* mbx = datagram_mailbox();
        if (!mbx) return 0;
        MbxMessage* msg = nullptr;
        int32_t len = 0;
        const int rc = Mbx_Get_Msg(MBX_TAKE, mbx, &msg, &len);
        if (rc != 0) return -rc;
        if (!msg) return 0;
        DatagramRecord rec;
        // The record is copied out before the message is released, since its memory must not be
        // read afterwards.
        std::memcpy(&rec, msg->data, sizeof rec);
        mbx_release(msg);
        *addr = ntohl(rec.addr);
        *port = ntohs(static_cast<uint16_t>(rec.port));
        const std::size_t n = static_cast<std::size_t>(rec.length) < size ? static_cast<std::size_t>(rec.length) : size;
        std::memcpy(buf, rec.data, n);
        // The full length is returned even when the copy was cut: a 600-byte datagram into a
        // 512-byte buffer copies 512 and returns 600.
        return rec.length;
    }
    bool events_waiting() override {
        Mailbox* mbx = datagram_mailbox();
        return mbx && mbx_count(mbx) > 0;
    }
};

// net_install receives the addresses of these objects, so they have static lifetime.
ClientNetEnv g_env;
PayloadCipher g_cipher;
EventUdp g_udp;
SystemAdapters g_adapters;

}  // namespace

PayloadCipher& client_cipher() {
    // The static initializer attaches the logger once, on the first call; the comma expression
    // only supplies a value to store.
    static const bool logging = (g_cipher.set_logger([](const char* text) { log_printf("%s\n", text); }), true);
    (void)logging;
    return g_cipher;
}

void client_cipher_reset() {
    g_cipher.reset();
    // The session's level is cleared together with the cipher, so the two do not disagree after a
    // reset.
    g_session.encrypt_level = 0;
}

void net_glue_install() {
    // The loopback interface identifies the device only when the server runs on this machine.
    g_adapters.with_loopback = [] { return (g_client.host_addr >> 24) == 127; };
    net_install(&g_env, &g_udp, &g_adapters, &g_net_stats);
    net_glue_rings();
    // A limit outside 4 to 16 falls back to 16, which is also the number of send slots that
    // net_glue_rings hands over: 3 gives 16, 8 stays 8.
    net_set_window(g_session.tx_limit >= 4 && g_session.tx_limit <= 16 ? g_session.tx_limit : 16);
    net_set_sync_timeout(g_session.sync_timeout);
}

// Before the device exists the transport is initialized without outside buffers. Called again
// after device start, it initializes the session anew on the 16 send and 32 receive slots.
void net_glue_rings() {
    if (!device_started()) {
        net_session_init();
        return;
    }
    uint8_t* send[16];
    uint8_t* recv[32];
    for (int i = 0; i < 16; ++i) send[i] = dev_send_slot(i);
    for (int i = 0; i < 32; ++i) recv[i] = dev_recv_slot(i);
    net_session_init(send, recv);
}

int client_net_start() {
    const int rc = Net_Start();
    // The copy depends on whether the network is running and not on rc, so g_client.mac keeps its
    // old value when no start took place.
    if (net_started()) std::memcpy(g_client.mac, net_selected_mac(), 6);
    return rc;
}

int client_net_restart() {
    const int rc = net_restart();
    if (net_started()) std::memcpy(g_client.mac, net_selected_mac(), 6);
    return rc;
}
