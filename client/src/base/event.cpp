/*
 * Carries input from two background threads to a consumer through mailboxes and one counted
 * wake-up event. The console thread and the socket thread copy what they read into buffers of a
 * shared pool, link them into a mailbox by priority and signal the event; the consumer waits,
 * takes messages with Mbx_Get_Msg and hands each buffer back with mbx_release. One mutex covers
 * the mailboxes and the pool, a second one the event. device_start places the records and the pool
 * in a single guarded block before it starts the console thread, and device_stop joins both
 * threads before it frees that block.
 */
#include "event.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "clientstate.h"
#include "config.h"
#include "console.h"
#include "device.h"
#include "inifile.h"
#include "log.h"
#include "sockets.h"
#include "entry.h"

// ---- device block layout ---------------------------------------------------------------------
namespace {

// Regions in block order; each is followed by one guard byte.
struct Region {
    size_t size;
};
constexpr size_t kRegionSizes[] = {
    HOST_MENU_SIZE,
    SOCK_REC_SIZE_A, SOCK_REC_SIZE_A, SOCK_REC_SIZE_B,
    MSG_BUFFER_SIZE,
    SERVICE_BUFFER_SIZE, SERVICE_BUFFER_SIZE, SERVICE_BUFFER_SIZE,
    SEND_RING_SLOTS * RING_SLOT_SIZE,
    RECV_RING_SLOTS * RING_SLOT_SIZE,
    MBX_RECORDS * sizeof(Mailbox),
    MBX_BUFFERS * sizeof(MbxMessage),
};
constexpr int kRegions = sizeof(kRegionSizes) / sizeof(kRegionSizes[0]);
// Regions sit on 16-byte boundaries so the records placed in them are aligned.
constexpr size_t align16(size_t n) { return (n + 15) & ~size_t(15); }

struct Layout {
    size_t offset[kRegions];
    size_t guard[GUARD_BYTES];
    size_t total;
};
// Computed at compile time. The first region takes bytes 0 to 2867 and its guard byte 2868; the
// next free byte, 2869, is rounded up to 2880, where the second region starts. The padding between
// a guard and the next region is not checked.
constexpr Layout make_layout() {
    Layout l{};
    size_t pos = 0;
    for (int i = 0; i < kRegions; ++i) {
        pos = align16(pos);
        l.offset[i] = pos;
        pos += kRegionSizes[i];
        l.guard[i] = pos++;
    }
    // The remaining guards close the block.
    for (int i = kRegions; i < GUARD_BYTES; ++i) l.guard[i] = pos++;
    l.total = pos;
    return l;
}
constexpr Layout kLayout = make_layout();
static_assert(kRegions <= GUARD_BYTES, "every region has its guard");

// Indexes kRegionSizes and kLayout.offset, so the order here must match the size table entry by
// entry. The accessors also add 0 to 2 to R_SOCK0 and R_SVC0, which needs those groups to stay
// consecutive.
enum RegionNo { R_MENU, R_SOCK0, R_SOCK1, R_SOCK2, R_MSG, R_SVC0, R_SVC1, R_SVC2, R_SEND, R_RECV,
                R_MBX, R_POOL };

uint8_t* g_block = nullptr;
char* g_ini = nullptr;

uint8_t* region(int r) { return g_block ? g_block + kLayout.offset[r] : nullptr; }

// ---- mailboxes -------------------------------------------------------------------------------
std::mutex g_mbx_mutex;
Mailbox* g_mbx = nullptr;          // the 25 records
MbxMessage* g_pool = nullptr;      // the 100 buffers
Mailbox* g_free_mbx = nullptr;
MbxMessage* g_free_msg = nullptr;
int g_free_msg_count = 0;

void clear_message(MbxMessage* m) {
    memset(m->data, 0, sizeof m->data);
    m->length = 0;
    m->to_head = m->to_tail = nullptr;
    m->priority = 0;
    m->queued = 0;
}

// The caller holds g_mbx_mutex. The message is wiped here, links included, so anything still
// needed from it must be read before the call.
void pool_put(MbxMessage* m) {
    clear_message(m);
    m->next_free = g_free_msg;
    g_free_msg = m;
    ++g_free_msg_count;
}

// The range test comes first, so the marker of a pointer from outside the pool is never read.
bool is_pool_buffer(const MbxMessage* m) {
    if (!g_pool || m < g_pool || m >= g_pool + MBX_BUFFERS) return false;
    return m->marker == 'w';
}

// Storage for the mailboxes when a test uses them without a device block.
alignas(16) uint8_t g_spare_mbx[MBX_RECORDS * sizeof(Mailbox)];
MbxMessage* g_spare_pool = nullptr;

}  // namespace

// Rebuilds both free lists from nothing, so mailbox and message pointers obtained earlier must not
// be used afterwards. Without a device block the spare storage serves, and its pool is allocated
// once and reused by later calls.
void mbx_init() {
    std::lock_guard<std::mutex> g(g_mbx_mutex);
    if (g_block) {
        g_mbx = reinterpret_cast<Mailbox*>(region(R_MBX));
        g_pool = reinterpret_cast<MbxMessage*>(region(R_POOL));
    } else {
        if (!g_spare_pool) g_spare_pool = static_cast<MbxMessage*>(calloc(MBX_BUFFERS, sizeof(MbxMessage)));
        g_mbx = reinterpret_cast<Mailbox*>(g_spare_mbx);
        g_pool = g_spare_pool;
    }
    g_free_mbx = nullptr;
    // Counting down while pushing to the front leaves record 0 at the head, so records are handed
    // out as 0, 1, 2 and so on. The buffers below follow the same pattern.
    for (int i = MBX_RECORDS - 1; i >= 0; --i) {
        Mailbox* m = new (&g_mbx[i]) Mailbox{};
        m->id = i;
        m->capacity = MBX_CAPACITY;
        m->next_free = g_free_mbx;
        g_free_mbx = m;
    }
    g_free_msg = nullptr;
    g_free_msg_count = 0;
    for (int i = MBX_BUFFERS - 1; i >= 0; --i) {
        MbxMessage* m = new (&g_pool[i]) MbxMessage{};
        m->marker = 'w';
        pool_put(m);
    }
}

int mbx_create(Mailbox** out) {
    std::lock_guard<std::mutex> g(g_mbx_mutex);
    if (!out) return MBX_BAD_ARG;
    *out = nullptr;
    if (!g_free_mbx) return MBX_NO_RECORD;
    Mailbox* m = g_free_mbx;
    g_free_mbx = m->next_free;
    m->next_free = nullptr;
    m->head = m->tail = nullptr;
    m->count = 0;
    // Set again because a recycled record may still carry the lower limit that socket_event_open
    // gave it.
    m->capacity = MBX_CAPACITY;
    *out = m;
    return 0;
}

// Copies the data into a pool buffer, so the caller's memory is free for reuse on return. The
// checks run before anything is changed: a refused message leaves the queue and the pool as they
// were. A priority outside 1 to 5 is treated as 5, the last.
int mbx_send(Mailbox* mbx, const void* data, int32_t length, int priority) {
    std::lock_guard<std::mutex> g(g_mbx_mutex);
    if (!mbx || !data || length <= 0 || length > MBX_MSG_MAX) return MBX_BAD_ARG;
    if (mbx->count >= mbx->capacity) return MBX_FULL;
    if (!g_free_msg) return MBX_NO_BUFFER;
    if (priority <= 0 || priority > 5) priority = 5;
    MbxMessage* m = g_free_msg;
    g_free_msg = m->next_free;
    --g_free_msg_count;
    m->next_free = nullptr;
    memcpy(m->data, data, static_cast<size_t>(length));
    m->length = length;
    m->priority = priority;
    m->queued = 1;
    // Behind the last message whose priority number is not greater: priority order, FIFO within.
    MbxMessage* after = nullptr;
    // With priorities 1, 3, 3, 5 queued, a new 3 lands behind the second 3. A new 1 sent to a
    // queue of only 3s finds no such message and becomes the head.
    for (MbxMessage* p = mbx->head; p; p = p->to_tail)
        if (p->priority <= priority) after = p;
    if (!after) {
        m->to_head = nullptr;
        m->to_tail = mbx->head;
        if (mbx->head) mbx->head->to_head = m;
        mbx->head = m;
        if (!mbx->tail) mbx->tail = m;
    } else {
        m->to_head = after;
        m->to_tail = after->to_tail;
        if (after->to_tail) after->to_tail->to_head = m; else mbx->tail = m;
        after->to_tail = m;
    }
    ++mbx->count;
    return 0;
}

// An empty mailbox is no error: the result is 0 with a null *msg, so callers must test the
// pointer. With MBX_TAKE the buffer leaves the queue and is the caller's until mbx_release. Any
// other mode only looks: the message stays queued, and mbx_release ignores it.
int Mbx_Get_Msg(int mode, Mailbox* mbx, MbxMessage** msg, int32_t* length) {
    std::lock_guard<std::mutex> g(g_mbx_mutex);
    if (msg) *msg = nullptr;
    if (length) *length = 0;
    if (!mbx || !msg) return MBX_BAD_ARG;
    MbxMessage* m = mbx->head;
    if (!m) return 0;
    if (mode == MBX_TAKE) {
        mbx->head = m->to_tail;
        if (mbx->head) mbx->head->to_head = nullptr; else mbx->tail = nullptr;
        m->to_head = m->to_tail = nullptr;
        m->queued = 0;
        --mbx->count;
    }
    *msg = m;
    if (length) *length = m->length;
    return 0;
}

// Accepts only a taken pool buffer; null, foreign and still queued ones are ignored. The walk over
// the free list is bounded by the 100 buffers of the pool.
void mbx_release(MbxMessage* msg) {
    std::lock_guard<std::mutex> g(g_mbx_mutex);
    if (!msg || !is_pool_buffer(msg) || msg->queued) return;
    // A buffer already in the pool is not put there twice.
    for (MbxMessage* p = g_free_msg; p; p = p->next_free)
        if (p == msg) return;
    pool_put(msg);
}

int mbx_count(Mailbox* mbx) {
    std::lock_guard<std::mutex> g(g_mbx_mutex);
    return mbx ? mbx->count : 0;
}

// Messages still queued go back to the pool. Buffers taken earlier are no longer linked here, so
// their holders still have to release them. The record returns to the free list and may be handed
// out by the next mbx_create, so the old pointer must be dropped.
void mbx_delete(Mailbox* mbx) {
    std::lock_guard<std::mutex> g(g_mbx_mutex);
    if (!mbx) return;
    MbxMessage* m = mbx->head;
    while (m) {
        // Read before pool_put, which clears the link.
        MbxMessage* next = m->to_tail;
        m->queued = 0;
        pool_put(m);
        m = next;
    }
    mbx->head = mbx->tail = nullptr;
    mbx->count = 0;
    mbx->next_free = g_free_mbx;
    g_free_mbx = mbx;
}

int mbx_free_buffers() {
    std::lock_guard<std::mutex> g(g_mbx_mutex);
    return g_free_msg_count;
}

// The two counts are taken under separate locks, so a key may arrive between them. A null mailbox
// counts as empty, which makes the input idle once device_stop has cleared the pointers.
bool input_idle() {
    return mbx_count(g_client.coninp_mbx) == 0 && mbx_count(g_client.key_mbx) == 0;
}

// ---- wake-up event ---------------------------------------------------------------------------
namespace {
std::mutex g_evt_mutex;
std::condition_variable g_evt_cv;
bool g_evt_set = false;
// Changed under g_evt_mutex together with g_evt_set; being atomic, it can be read by event_pending
// without the lock.
std::atomic<int> g_evt_pending{0};
}  // namespace

int event_create() {
    std::lock_guard<std::mutex> g(g_evt_mutex);
    g_evt_set = false;
    g_evt_pending = 0;
    return 0;
}

int event_signal() {
    {
        std::lock_guard<std::mutex> g(g_evt_mutex);
        ++g_evt_pending;
        g_evt_set = true;
    }
    // Notified after the lock is released, so a woken thread does not run straight into a mutex
    // still held here.
    g_evt_cv.notify_all();
    return 0;
}

// Returns at once when the event is already set, so a signal sent before the wait is not lost.
// Waiting does not reset the event; that is left to event_consume.
bool event_wait() {
    std::unique_lock<std::mutex> g(g_evt_mutex);
    g_evt_cv.wait(g, [] { return g_evt_set; });
    return true;
}

bool event_wait_for(int ms) {
    std::unique_lock<std::mutex> g(g_evt_mutex);
    return g_evt_cv.wait_for(g, std::chrono::milliseconds(ms), [] { return g_evt_set; });
}

// Takes back one signal. After two signals the first call leaves the count at 1 and the event set,
// and the second brings it to 0 and resets the event. A further call changes nothing.
int event_consume() {
    std::lock_guard<std::mutex> g(g_evt_mutex);
    if (g_evt_pending > 0) --g_evt_pending;
    if (g_evt_pending == 0) g_evt_set = false;
    return 0;
}

int event_pending() { return g_evt_pending.load(); }

bool event_is_set() {
    std::lock_guard<std::mutex> g(g_evt_mutex);
    return g_evt_set;
}

// ---- console-input thread --------------------------------------------------------------------
namespace {
std::atomic<ConsoleReadFn> g_reader{nullptr};
std::atomic<bool> g_input_run{false};
std::thread g_input_thread;

// Without a reader, or after a failed read, the thread sleeps 50 ms instead of spinning. The run
// flag is tested again after the read, so keys that arrive during a stop are dropped.
void input_thread_main() {
    ConsoleKeyEvent ev[2];
    while (g_input_run.load()) {
        ConsoleReadFn reader = g_reader.load();
        if (!reader) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // A bounded wait lets the thread see its run flag go down.
        int n = reader(ev, 2, 100);
        if (n < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (n > 0 && g_input_run.load()) console_input_queue(ev, n);
    }
}
}  // namespace

void console_input_set_reader(ConsoleReadFn fn) { g_reader = fn; }

int console_input_queue(const ConsoleKeyEvent* events, int n) {
    int queued = 0;
    for (int i = 0; i < n; ++i) {
        const ConsoleKeyEvent& e = events[i];
        if (!e.key_down) continue;
        switch (e.scan) {
            // Inside the switch, continue applies to the for loop, so these events skip the send
            // below.
            case 29: case 42: case 54: case 56: case 58: continue;  // modifiers alone
            // A character without a key of its own (one the US layout lacks) has scan code 0
            // and still goes to the host; only an event with neither is no key.
            case 0: if (e.ch == 0) continue; break;
            default: break;
        }
        int rc = mbx_send(g_client.coninp_mbx, &e, sizeof e, 5);
        if (rc != 0) log_err_at(rc, "send message\n");
        else ++queued;
    }
    // One signal covers the whole batch: two keys queued together raise the pending count by 1.
    // The number of signals therefore does not tell how many messages wait, and a consumer has to
    // empty the mailbox.
    if (queued > 0) event_signal();
    return queued;
}

// The exchange makes a second start do nothing; assigning a new thread over one still running
// would end the program.
void console_input_start() {
    if (g_input_run.exchange(true)) return;
    g_input_thread = std::thread(input_thread_main);
}

// Returns only after the thread has ended, which can take as long as a read in progress (asked to
// wait at most 100 ms) or a 50 ms pause. After that nothing from this thread touches the mailbox.
void console_input_stop() {
    if (!g_input_run.exchange(false)) return;
    if (g_input_thread.joinable()) g_input_thread.join();
}

bool console_input_running() { return g_input_run.load(); }

// ---- socket-event thread ---------------------------------------------------------------------
namespace {
std::atomic<bool> g_sock_run{false};
std::thread g_sock_thread;
// This and the plain variables below need no lock of their own: socket_event_open sets them before
// the thread starts, and socket_event_close clears them after the join.
Mailbox* g_dgram_mbx = nullptr;
int g_wake_pipe[2] = {-1, -1};
int g_sock_fd = -1;
SessionGate* g_sock_gate = nullptr;

void socket_thread_main() {
    while (g_sock_run.load()) {
        struct pollfd p[2] = {{g_sock_fd, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
        // Waits without limit, so the pipe is what gets the thread out at a stop. The flag is
        // tested right after, before the socket is touched.
        int rc = ::poll(p, 2, -1);
        if (!g_sock_run.load()) break;
        if (rc <= 0) continue;  // a failed wait is repeated
        // An error is read as well, since recvfrom collects the pending socket error; left in
        // place, it would make poll return at once again and again. One datagram is read per
        // round, and poll reports the socket again while more are waiting.
        if (p[0].revents & (POLLIN | POLLERR)) socket_event_read_one(g_sock_fd);
    }
}
}  // namespace

Mailbox* datagram_mailbox() { return g_dgram_mbx; }

// Runs on the socket thread and needs the datagram mailbox to be open. Only a datagram that was
// really queued signals the event.
int socket_event_read_one(int fd) {
    DatagramRecord rec{};
    struct sockaddr_in from{};
    socklen_t flen = sizeof from;
    // One byte more than the largest datagram shows a longer one, which is dropped.
    uint8_t buf[DGRAM_MAX + 1];
    // MSG_TRUNC makes n the datagram's real length even when buf holds less of it, and
    // MSG_DONTWAIT keeps the thread from blocking if nothing is there after all.
    ssize_t n = ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT | MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(&from), &flen);
    if (n < 0) return 0;
    // With a gate, its answer alone decides, length included, and the copy below relies on n being
    // at most DGRAM_MAX. The gate gets address and port in host byte order, while the record keeps
    // them in network order.
    if (g_sock_gate ? !g_sock_gate->admit(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), buf, static_cast<long>(n))
                    : n == 0 || n > DGRAM_MAX)
        return 0;
    rec.addr = from.sin_addr.s_addr;
    rec.port = from.sin_port;
    rec.length = static_cast<int32_t>(n);
    memcpy(rec.data, buf, static_cast<size_t>(n));
    // The whole record is sent whatever the datagram's size, so the message length is the record's
    // size; the datagram's own length is in rec.length.
    int rc = mbx_send(g_dgram_mbx, &rec, static_cast<int32_t>(sizeof rec), 5);
    if (rc != 0) {
        // The gate counts the drops and paces their lines: a flood would otherwise write one a
        // datagram.
        if (g_sock_gate) g_sock_gate->queue_refused(rc);
        else log_err_at(rc, "send message\n");
        return 0;
    }
    event_signal();
    return 1;
}

// An open one is closed first. Failures return before the thread starts and leave the pipe ends at
// -1. The session socket stays the caller's: it is polled and read here but not closed.
int socket_event_open(int session_fd, SessionGate* gate) {
    if (g_sock_run.load()) socket_event_close();
    if (::pipe2(g_wake_pipe, O_CLOEXEC) != 0)
        return log_err_at(210, "CreateEvent(), err=%d\n", errno);
    int rc = mbx_create(&g_dgram_mbx);
    if (rc != 0) {
        ::close(g_wake_pipe[0]);
        ::close(g_wake_pipe[1]);
        g_wake_pipe[0] = g_wake_pipe[1] = -1;
        return log_err_at(rc, "mbx_create()\n");
    }
    {
        std::lock_guard<std::mutex> g(g_mbx_mutex);
        g_dgram_mbx->capacity = DGRAM_MBX_CAPACITY;
    }
    g_sock_fd = session_fd;
    g_sock_gate = gate;
    // Raised before the thread is created, or its loop could find the flag down and end at once.
    g_sock_run = true;
    g_sock_thread = std::thread(socket_thread_main);
    return 0;
}

// The order matters: flag down, a byte into the pipe to end the poll, join, and only then the pipe
// and the mailbox go, since the thread uses both until it ends. A call without an open one does
// nothing.
void socket_event_close() {
    if (!g_sock_run.exchange(false)) return;
    char c = 1;
    if (::write(g_wake_pipe[1], &c, 1) != 1) log_err_at(211, "SetEvent(), err=%ld\n", static_cast<long>(errno));
    if (g_sock_thread.joinable()) g_sock_thread.join();
    if (::close(g_wake_pipe[0]) != 0 || ::close(g_wake_pipe[1]) != 0)
        log_err_at(213, "WSACloseEvent(), err=%ld\n", static_cast<long>(errno));
    g_wake_pipe[0] = g_wake_pipe[1] = -1;
    mbx_delete(g_dgram_mbx);
    g_dgram_mbx = nullptr;
    g_sock_fd = -1;
    g_sock_gate = nullptr;
}

// ---- device block ----------------------------------------------------------------------------
std::size_t device_block_size() { return kLayout.total; }
bool device_started() { return g_block != nullptr; }
uint8_t* dev_host_menu() { return region(R_MENU); }
uint8_t* dev_socket_record(int n) { return n >= 0 && n <= 2 ? region(R_SOCK0 + n) : nullptr; }
uint8_t* dev_message_buffer() { return region(R_MSG); }
uint8_t* dev_service_buffer(int n) { return n >= 0 && n <= 2 ? region(R_SVC0 + n) : nullptr; }
// The block is tested here because adding a slot offset to the null from region() would give a
// pointer that is not null. Slots lie 1036 bytes apart with no guard between them; one guard
// follows the last.
uint8_t* dev_send_slot(int n) {
    return g_block && n >= 0 && n < SEND_RING_SLOTS ? region(R_SEND) + n * RING_SLOT_SIZE : nullptr;
}
uint8_t* dev_recv_slot(int n) {
    return g_block && n >= 0 && n < RECV_RING_SLOTS ? region(R_RECV) + n * RING_SLOT_SIZE : nullptr;
}
uint8_t* dev_guard(int n) {
    return g_block && n >= 0 && n < GUARD_BYTES ? g_block + kLayout.guard[n] : nullptr;
}
Mailbox* key_mailbox() { return g_client.key_mbx; }
Mailbox* scanner_mailbox() { return g_client.scan_mbx; }
Mailbox* console_input_mailbox() { return g_client.coninp_mbx; }

// Needs the block, as dev_guard gives null without it. A changed guard means something wrote past
// the end of the region before it, or in the closing guards past the last one.
int device_check_guards() {
    int bad = 0;
    for (unsigned i = 0; i < GUARD_BYTES; ++i) {
        if (*dev_guard(static_cast<int>(i)) != GUARD_VALUE) {
            log_printf("err: check byte(%u)\n", i);
            ++bad;
        }
    }
    return bad;
}

namespace {

void (*g_script_reset)() = nullptr;

// The CRC-32 of the running program, read through /proc/self/exe so that it is the file
// actually running whatever name it was started by (kvrwin32 or monitor).
uint32_t program_crc32() {
    const char* name = "/proc/self/exe";
    log_printf("crc_file=%s\n", program_path().c_str());
    uint32_t crc = 0;
    // When the program file cannot be opened the failure is logged and the result is 0.
    int rc = Crc32_Quorvantis_CRC(name, &crc);
    if (rc != 0) log_err_at(rc, "Crc32_Quorvantis_CRC()=%d\n", rc);
    else log_printf("crc32=0x%lX\n", static_cast<unsigned long>(crc));
    return crc;
}
}  // namespace

void device_set_script_reset(void (*reset)()) { g_script_reset = reset; }

// Does nothing when already started. The event and the mailbox lists must be ready before the
// mailboxes are made, and the input thread starts last because it sends into one of them.
int device_start() {
    if (g_block) return 0;
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding. The
    // 16-byte start is what makes the region offsets true 16-byte addresses.
    g_block = static_cast<uint8_t*>(aligned_alloc(16, align16(kLayout.total)));
    g_ini = static_cast<char*>(malloc(INI_BUFFER_SIZE));
    if (!g_block || !g_ini) {
        // Either allocation may have failed alone; free accepts the null one.
        free(g_block);
        free(g_ini);
        g_block = nullptr;
        g_ini = nullptr;
        return log_err_at(ST_NO_MEMORY, "insufficient memory");
    }
    memset(g_block, 0, kLayout.total);
    memset(g_ini, 0, INI_BUFFER_SIZE);
    for (int i = 0; i < GUARD_BYTES; ++i) g_block[kLayout.guard[i]] = GUARD_VALUE;

    event_create();
    mbx_init();
    ini_set_buffer(g_ini);

    // Server address and port from the command line are kept for the next start too.
    if (g_cmdline.host_addr != 0) config_set_str(CFG_HOST_IP, g_cmdline.host_text);
    if (g_cmdline.host_port != 0) config_set_int(CFG_HOST_PORT, g_cmdline.host_port);

    int rc;
    // mbx_init has just freed the 25 records, so these three mailboxes get ids 0, 1 and 2.
    if ((rc = mbx_create(&g_client.key_mbx)) != 0) log_err_at(rc, "mbx_create()\n");
    if ((rc = mbx_create(&g_client.scan_mbx)) != 0) log_err_at(rc, "mbx_create()\n");
    if ((rc = mbx_create(&g_client.coninp_mbx)) != 0) log_err_at(rc, "mbx_create()\n");

    g_client.connected = 0;
    if (g_script_reset) g_script_reset();
    stats_clear();
    log_printf("--- device info ---\n");
    g_client.exe_crc = g_client.acquire_session ? 0 : program_crc32();
    console_input_start();
    return 0;
}

// Both threads are stopped before anything else, since they write into mailboxes inside the block.
// The guards are checked while the block still exists, and the ini buffer is detached before it is
// freed.
int device_stop() {
    console_input_stop();
    socket_event_close();
    if (!g_block) return 0;
    select_page(0);
    console_size_restore();
    clear_screen();
    set_cursor(0, 0);
    device_check_guards();
    ini_set_buffer(nullptr);
    {
        std::lock_guard<std::mutex> g(g_mbx_mutex);
        // With the lists cleared, a late mbx_release is ignored and mbx_create returns
        // MBX_NO_RECORD instead of reaching into the freed block.
        g_mbx = nullptr;
        g_pool = nullptr;
        g_free_mbx = nullptr;
        g_free_msg = nullptr;
        g_free_msg_count = 0;
    }
    g_client.key_mbx = g_client.scan_mbx = g_client.coninp_mbx = nullptr;
    free(g_ini);
    free(g_block);
    g_ini = nullptr;
    g_block = nullptr;
    return 0;
}
