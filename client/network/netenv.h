// What the network layer asks of the program around it: time, the wake-up event, the log, the
// beeper and the current settings (NetEnv); and the operating system's UDP sockets (UdpApi).
// The client gives the real ones; tests give fakes, so the layer runs without a console, a
// terminal or a network.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// Settings the network layer reads; NetEnv::settings fills them from the client's own record
// whenever an operation needs them, so they are never stale.
struct NetSettings {
    uint32_t host_addr = 0;             // server address, host byte order
    uint16_t host_port = 0;
    uint32_t connect_reply_addr = 0;    // another address the connect reply may come from; 0: none
    uint16_t connect_reply_port = 0;    // another port the connect reply may come from; 0: none
    uint16_t client_session_port = 0;   // 0: any port
    uint16_t client_alternate_port = 0;
    uint16_t client_query_port = 0;
    int session_number = 1;
    char session_id[6] = "00000";
    std::string lan_adapter;
    std::string mac_adapter;            // 12 hexadecimal digits, or empty
    bool mac_allow_vmware = false;
    bool monitor_mode = false;          // host monitor: nothing is queued or sent
};

class NetEnv {
public:
    virtual ~NetEnv() = default;
    virtual uint32_t tick() = 0;                    // the 100 ms tick count
    virtual uint64_t now_ms() = 0;                  // a monotonic clock in milliseconds
    virtual void sleep_ms(int ms) = 0;
    virtual void wake() = 0;                        // sets the main thread's wake-up event
    virtual void beep() = 0;                        // beep mode 1
    virtual void log(const char* text) = 0;         // one log line, without its line end
    virtual void error(int code, const char* text) = 0;   // the same through the error logger
    virtual unsigned trace_mask() = 0;              // debug_proto
    virtual void trace(const char* text) = 0;
    virtual void settings(NetSettings& out) = 0;
    // The transport saw progress (sync_reset): the link is well again.
    virtual void sync_restored() {}
    // The payload cipher: a message is enciphered in place before it is framed (false: refused;
    // the buffer holds capacity bytes), a delivered payload deciphered (false: given up).
    virtual bool encipher(uint8_t* data, std::size_t* len, std::size_t capacity) {
        (void)data, (void)len, (void)capacity;
        return true;
    }
    virtual bool decipher(uint8_t* data, std::size_t* len) {
        (void)data, (void)len;
        return true;
    }
    // net.cfg and pkt.ini: the report of a newly chosen adapter.
    virtual void forget_report() {}                 // net.cfg is deleted first
    virtual void report(int file, int id, const char* value) { (void)file, (void)id, (void)value; }
};

class SessionGate;

// UDP sockets. Addresses and ports are in host byte order.
class UdpApi {
public:
    virtual ~UdpApi() = default;
    // A non-blocking socket bound to any local address on local_port (0: any); the handle, or
    // -1 with the system's error number in *err.
    virtual int open(uint16_t local_port, uint16_t* bound_port, int* err) = 0;
    // Bytes sent, or -1 with *err set.
    virtual int send_to(int handle, uint32_t addr, uint16_t port, const void* data, std::size_t len,
                        int* err) = 0;
    // One datagram without waiting: its whole length (even when only size bytes were copied),
    // 0 when none is waiting, -1 on an error.
    virtual int recv_from(int handle, void* buf, std::size_t size, uint32_t* addr, uint16_t* port) = 0;
    virtual void close(int handle) = 0;
    // The session socket's datagrams arrive through a reader thread and its queue; the reader
    // queues only what the gate admits.
    virtual int events_open(int handle, SessionGate* gate) = 0;   // 0 or a status code
    virtual void events_close() = 0;
    // The next queued datagram as recv_from gives it; 0 when none, -1 on a queue failure.
    virtual int events_take(void* buf, std::size_t size, uint32_t* addr, uint16_t* port) = 0;
    virtual bool events_waiting() = 0;
};

// One formatted line: through the error logger with its code, or the plain log for code 0.
void net_vlog(NetEnv& env, int code, const char* format, va_list ap);
void net_log(NetEnv& env, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
// One formatted trace line, only when its bit is in the environment's trace mask.
void net_vtrace(NetEnv& env, unsigned mask, const char* format, va_list ap);
