// Entry points of the network layer that the entry, the control handler and the menus call.
// The transport and sockets behind them come with the network layer; until then Net_Start
// starts nothing and every send reports NET_NOT_STARTED.
#pragma once
#include <cstddef>
#include <mutex>

enum : int { NET_NOT_STARTED = 500 };

int Net_Start();                 // 0 or a status code (client_start logs and reports it)
int net_stop();                  // 0 or a status code
bool net_started();
// Queues one session message; 0 or a status code. Callers on other threads than the main one
// hold net_send_mutex() so that the send path never runs twice at once.
int net_queue(const char* message, std::size_t length);
int send_exit_mnemonic();        // host mnemonic 60, device exit
std::mutex& net_send_mutex();
