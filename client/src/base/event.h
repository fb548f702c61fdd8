// Wake-up event, mailboxes with their message pool, the reader threads and the device block.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- mailboxes -------------------------------------------------------------------------------
constexpr int MBX_RECORDS = 25;        // mailboxes that can exist at once
constexpr int MBX_CAPACITY = 100;      // messages one mailbox holds
constexpr int MBX_BUFFERS = 100;       // pooled message buffers shared by all mailboxes
constexpr int DGRAM_MAX = 1030;        // the transport's largest datagram (one read)
// Datagrams the session socket may park in its mailbox. A flood the client has not drained
// yet (a server probing before the session is acknowledged) must not take every pooled
// buffer, or key presses are refused (604); a datagram refused here (601) is sent again by
// the server's transport.
constexpr int DGRAM_MBX_CAPACITY = 64;

struct DatagramRecord {
    uint32_t addr;          // sender's IPv4 address as received (network byte order)
    uint32_t port;          // sender's port in the low 16 bits, network byte order
    int32_t length;         // datagram length
    uint8_t data[DGRAM_MAX];
};
// A pooled buffer holds any message up to the size of a datagram record: 1044 bytes, so that a
// record of the largest read (1030 bytes of datagram behind its 12-byte header, padded to 4)
// travels whole. A smaller limit would cut the longest datagrams short.
constexpr int MBX_MSG_MAX = static_cast<int>(sizeof(DatagramRecord));

struct MbxMessage {
    uint8_t data[MBX_MSG_MAX];
    int32_t length;
    MbxMessage* to_head;    // neighbour towards the head of its queue
    MbxMessage* to_tail;    // neighbour towards the tail
    MbxMessage* next_free;
    int32_t priority;       // 1 (first) .. 5
    uint8_t queued;         // 1 while in a queue
    char marker;            // 'w' marks a pool buffer
};

struct Mailbox {
    int32_t id;
    MbxMessage* head;
    MbxMessage* tail;
    Mailbox* next_free;
    int32_t capacity;
    int32_t count;
};

enum : int {
    MBX_NO_RECORD = 600, MBX_FULL = 601, MBX_BAD_ARG = 603, MBX_NO_BUFFER = 604,
};
enum : int { MBX_TAKE = 2, MBX_PEEK = 3 };

void mbx_init();                        // free list and pool in the device block (device_start)
int mbx_create(Mailbox** out);          // 0 or 600
int mbx_send(Mailbox* mbx, const void* data, int32_t length, int priority);  // 0/601/603/604
int Mbx_Get_Msg(int mode, Mailbox* mbx, MbxMessage** msg, int32_t* length);
void mbx_release(MbxMessage* msg);
int mbx_count(Mailbox* mbx);
void mbx_delete(Mailbox* mbx);
int mbx_free_buffers();                 // buffers left in the pool
bool input_idle();                      // console-input and key mailboxes both empty

// ---- wake-up event ---------------------------------------------------------------------------
int event_create();                     // 0 or 210
int event_signal();                     // 0 or 211: count + 1, event set
bool event_wait();                      // waits without limit; true when set
bool event_wait_for(int ms);            // the same with a limit; false on time-out
int event_consume();                    // 0 or 212: count - 1, reset at 0
int event_pending();                    // the pending count (stats "evt")
bool event_is_set();

// ---- console-input thread --------------------------------------------------------------------
// One console key event as the console layer hands it over (16 bytes).
struct ConsoleKeyEvent {
    int32_t key_down;
    uint16_t repeat;
    uint16_t vk;            // virtual key code
    uint16_t scan;          // scan code
    uint16_t ch;            // character
    uint32_t ctrl_state;    // control key state
};
static_assert(sizeof(ConsoleKeyEvent) == 16, "console key event is 16 bytes");

// The console layer's reader: waits at most timeout_ms for input and fills up to max events;
// returns the number filled (0 on time-out) or -1 on a failure. It runs on the input thread.
using ConsoleReadFn = int (*)(ConsoleKeyEvent* out, int max, int timeout_ms);
void console_input_set_reader(ConsoleReadFn fn);
void console_input_start();
void console_input_stop();
bool console_input_running();
// Queues the key-down events into the console-input mailbox (Shift, Ctrl, Alt and Caps Lock
// alone, and events with neither a scan code nor a character, are skipped) and signals the wake-up event when one was queued. Returns the
// number queued.
int console_input_queue(const ConsoleKeyEvent* events, int n);

// ---- socket-event thread (opened by the network layer with the session socket) -------------
class SessionGate;
// The thread queues only what the gate admits (without one: any datagram of 1 to DGRAM_MAX bytes).
int socket_event_open(int session_fd, SessionGate* gate = nullptr);  // 0, 210 (no wake pipe) or 600 (no mailbox)
void socket_event_close();
Mailbox* datagram_mailbox();
// Reads one datagram from fd and queues it; the socket-event thread's step, exposed for tests.
// Returns 1 when queued, 0 when dropped or nothing was read.
int socket_event_read_one(int fd);

// ---- device block ----------------------------------------------------------------------------
constexpr std::size_t HOST_MENU_SIZE = 2868;
constexpr std::size_t SOCK_REC_SIZE_A = 20;
constexpr std::size_t SOCK_REC_SIZE_B = 16;
constexpr std::size_t MSG_BUFFER_SIZE = 1500;
constexpr std::size_t SERVICE_BUFFER_SIZE = 1024;
constexpr std::size_t RING_SLOT_SIZE = 1036;
constexpr int SEND_RING_SLOTS = 16;
constexpr int RECV_RING_SLOTS = 32;
constexpr int GUARD_BYTES = 15;
constexpr uint8_t GUARD_VALUE = 0x77;

int device_start();                     // 0 or 200
// device_start puts the script machine above back to idle through this (the script sets it at
// program start).
void device_set_script_reset(void (*reset)());
int device_stop();                      // 0
bool device_started();
uint8_t* dev_host_menu();
uint8_t* dev_socket_record(int n);      // 0, 1 (20 bytes), 2 (16 bytes)
uint8_t* dev_message_buffer();          // connect handshake and host services, 1500 bytes
uint8_t* dev_service_buffer(int n);     // 0..2, 1024 bytes each
uint8_t* dev_send_slot(int n);          // 0..15
uint8_t* dev_recv_slot(int n);          // 0..31
uint8_t* dev_guard(int n);              // 0..14, for the check at stop
std::size_t device_block_size();
int device_check_guards();              // logs each damaged guard; returns how many were bad

// Mailboxes made by device_start.
Mailbox* key_mailbox();
Mailbox* scanner_mailbox();
Mailbox* console_input_mailbox();
