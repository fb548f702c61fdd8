// Opening and ending a session with the server: the connect handshake (A0/A1, A3/A4), the
// disconnect codes, and the administrator's host monitor (/m) and acquire or share (/a, /s)
// requests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum : int {
    DISC_EXIT = 100, DISC_OUT_OF_RANGE = 110, DISC_LINK_LOST = 120, DISC_SCRIPT = 140,
    DISC_SWITCH = 160, DISC_DEVICE_COMMAND = 170, DISC_USER_ABORT = 180, DISC_TRANSFER = 200,
    DISC_EXIT_RESTART = 220, DISC_FAST_RESTART = 230,
};
enum : int {
    CONNECT_TIMEOUT = 113, REGISTER_TIMEOUT = 114, CONNECT_UNREACHABLE = 120,
    SESSION_UNREACHABLE = 121, CONNECT_NO_NETWORK = 143, CONNECT_OUT_OF_RANGE = 144,
    CONNECT_ABORTED = 180,
};

// The connect request A0 for the current settings.
std::string build_connect_request(const char* client_ip_text);

// What the connect reply A1 gives.
struct ConnectReply {
    char id[6] = "";
    std::string handler;        // dotted address, trailing blanks removed
    uint16_t port = 0;
    int major = 0, minor = 0, build = 0;
};
// False when the text is no usable A1: not "A1", or a session id that is not 5 letters or digits.
bool parse_connect_reply(const char* text, std::size_t len, ConnectReply& out);

// The register request A3 for a granted session id.
std::string register_request_text(const char* session_id);

// The one-way requests of the session monitor.
std::string monitor_request_text(const char* session_id, const char* client_ip_text, unsigned port);
std::string acquire_request_text(int acquire_mode, const char* session_id, const uint8_t mac[6]);

int host_connect(bool quiet);
int request_disconnect(int code);
int client_disconnect();

int host_monitor_start();
int host_monitor_request();
void host_monitor_keys();
int host_monitor_stop();
void host_monitor_screen();
bool host_monitor_active();
int host_acquire_start();
int send_exit_mnemonic();

// The MAC the device reports (the script identity's while one is active).
const uint8_t* device_mac();
// Dual sessions: mode 0 forgets the current session, 1 switches to the other one.
int session_switch(int mode);
// The fast session restart: reopens the registered session when the server still holds it;
// 0 when reattached.
int session_reattach();
// A script has set the device identity (script_mac): the session registers as that device.
bool script_identity_active();
