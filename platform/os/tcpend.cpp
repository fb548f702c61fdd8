#include "platform/os/tcpend.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::os {

TcpEndWatch::~TcpEndWatch() { release(); }

void TcpEndWatch::watch(qintptr descriptor)
{
    release();
    if (descriptor >= 0)
        m_fd = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
}

bool TcpEndWatch::peerReset() const
{
    if (m_fd < 0)
        return false;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    // An orderly close leaves the connection waiting for our own close; a reset ends it at once.
    if (info.tcpi_state != TCP_CLOSE)
        return false;
    // A reset that answers our write after the peer's orderly close leaves EPIPE behind; a reset
    // of an open connection leaves ECONNRESET, or nothing once Qt's read has taken it.
    int error = 0;
    length = sizeof error;
    ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
    return error != EPIPE;
}

void TcpEndWatch::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

}  // namespace qv::os
