// The network layer wired to the client: its log, tick, wake-up event, settings, beeper,
// net.cfg and pkt.ini, and the session socket read through the socket-event thread.
#pragma once

class PayloadCipher;

void net_glue_install();      // at client start, before Net_Start
void net_glue_rings();        // at device start: the transport's rings in the device block
// Net_Start and net_restart, with the chosen adapter's MAC taken as the device MAC.
int client_net_start();
int client_net_restart();

// The session's payload cipher; a connect, a disconnect and a fast session restart reset it
// (level 0, no key).
PayloadCipher& client_cipher();
void client_cipher_reset();

// The system pump (one pass, pump.cpp): timed jobs, the network's state with the link
// supervision, then the wait for the wake-up event when nothing is pending. Every wait loop of
// the client runs it.
int system_pump();
