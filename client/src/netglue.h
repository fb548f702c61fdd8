// The network layer wired to the client: its log, tick, wake-up event, settings, beeper,
// net.cfg and pkt.ini, and the session socket read through the socket-event thread.
#pragma once

void net_glue_install();      // at client start, before Net_Start
void net_glue_rings();        // at device start: the transport's rings in the device block
// Net_Start and net_restart, with the chosen adapter's MAC taken as the device MAC.
int client_net_start();
int client_net_restart();

// The system pump (one pass): the network's state, then the wait for the wake-up event when
// nothing is pending. Every wait loop of the client runs it.
int system_pump();
