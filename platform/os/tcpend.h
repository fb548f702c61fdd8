#pragma once
// How the peer ended a TCP connection. Qt reports a connection reset exactly like an orderly
// close (RemoteHostClosedError), but a transfer cut by a reset is a failure. A second descriptor
// kept on the socket lets the kernel's own view of the connection tell the two apart after Qt
// has let go of its descriptor.

#include <QtGlobal>

namespace qv::os {

class TcpEndWatch {
public:
    TcpEndWatch() = default;
    ~TcpEndWatch();
    TcpEndWatch(const TcpEndWatch&) = delete;
    TcpEndWatch& operator=(const TcpEndWatch&) = delete;

    // Starts watching a connected socket (a duplicate of descriptor is kept until release()).
    void watch(qintptr descriptor);
    // After the connection ended from the peer's side: true when the peer reset it rather than
    // closing it in order (a reset our own late write provoked after its orderly close counts
    // as the orderly close it was).
    bool peerReset() const;
    // Lets the socket go; the connection closes once neither descriptor holds it.
    void release();

private:
    int m_fd = -1;
};

}  // namespace qv::os
