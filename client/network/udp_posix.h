// UDP sockets of the operating system (the socket part of UdpApi); the session socket's reader
// thread and queue are given by the program that uses it.
#pragma once
#include "netenv.h"

class PosixUdp : public UdpApi {
public:
    int open(uint16_t local_port, uint16_t* bound_port, int* err) override;
    int send_to(int handle, uint32_t addr, uint16_t port, const void* data, std::size_t len,
                int* err) override;
    int recv_from(int handle, void* buf, std::size_t size, uint32_t* addr, uint16_t* port) override;
    void close(int handle) override;
};

// The same with the session socket read directly instead of through a reader thread: for
// programs without one (benchmarks, the stand-in environment before the client installs its own).
class DirectUdp : public PosixUdp {
public:
    int events_open(int handle, SessionGate* gate) override;
    void events_close() override;
    int events_take(void* buf, std::size_t size, uint32_t* addr, uint16_t* port) override;
    bool events_waiting() override;

private:
    int handle_ = -1;
    SessionGate* gate_ = nullptr;
};
