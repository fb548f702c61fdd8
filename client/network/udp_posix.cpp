/*
 * Opens, sends on, reads and closes non-blocking IPv4 UDP sockets, converting addresses and ports
 * between host and network byte order at the socket calls. Failures return -1, with errno in *err
 * for opening and sending. DirectUdp keeps one handle and an optional gate from events_open;
 * events_take then reads that socket through recv_from and returns the datagrams the gate admits.
 */
#include "udp_posix.h"

#include "sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

int PosixUdp::open(uint16_t local_port, uint16_t* bound_port, int* err) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    // No SO_REUSEADDR: a port another program holds fails the bind, never shares its datagrams.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(local_port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        *err = errno;
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    // Port 0 lets the kernel choose, so the real number is asked back; if that fails, the
    // requested one is reported.
    if (bound_port) *bound_port = ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : local_port;
    return fd;
}

int PosixUdp::send_to(int handle, uint32_t addr, uint16_t port, const void* data, std::size_t len, int* err) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(addr);
    to.sin_port = htons(port);
    const ssize_t n = ::sendto(handle, data, len, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (n < 0) {
        *err = errno;
        return -1;
    }
    return static_cast<int>(n);
}

int PosixUdp::recv_from(int handle, void* buf, std::size_t size, uint32_t* addr, uint16_t* port) {
    sockaddr_in from{};
    socklen_t flen = sizeof from;
    // MSG_TRUNC: the whole length even when the datagram is longer than the buffer.
    const ssize_t n = ::recvfrom(handle, buf, size, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &flen);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    *addr = ntohl(from.sin_addr.s_addr);
    *port = ntohs(from.sin_port);
    return static_cast<int>(n);
}

void PosixUdp::close(int handle) {
    if (handle >= 0) ::close(handle);
}

int DirectUdp::events_open(int handle, SessionGate* gate) {
    handle_ = handle;
    gate_ = gate;
    return 0;
}

// Only forgets the handle; the socket stays open until close is called on it.
void DirectUdp::events_close() { handle_ = -1; }

int DirectUdp::events_take(void* buf, std::size_t size, uint32_t* addr, uint16_t* port) {
    if (handle_ < 0) return 0;
    // A refused datagram is dropped and the next one read, so it cannot hold up admitted ones
    // behind it.
    for (;;) {
        const int n = recv_from(handle_, buf, size, addr, port);
        if (n <= 0) return 0;
        if (!gate_ || gate_->admit(*addr, *port, static_cast<const uint8_t*>(buf), n)) return n;
    }
}

bool DirectUdp::events_waiting() {
    if (handle_ < 0) return false;
    pollfd p{handle_, POLLIN, 0};
    // The zero time-out answers at once. The gate has not judged what waits, so events_take may
    // still return 0.
    return ::poll(&p, 1, 0) > 0;
}
