// The client's own screens between sessions: the main menu, the Configuration and Diagnostics
// menus, the Config Device dialog, the version screen, information and warning boxes, the
// password prompt and the Run Script entry behind it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// ---- dialog rules, testable without a screen ----

// Server port of the Config Device dialog: decimal digits making a port of at least four
// digits once leading zeros are dropped ("08080" is port 8080; "0080" is port 80, refused).
bool port_text_valid(const std::string& text);

// The six fields of the Config Device dialog, as typed.
struct DeviceFields {
    std::string ip, port, device_id, display, auto_connect, mac;
};
struct FieldCheck {
    int field;              // 1-6 of the first field in error, 0 when all are valid
    const char* message;    // the status-line message
};
// mac_known tells whether a 12-digit MAC belongs to one of the computer's adapters.
FieldCheck check_device_fields(const DeviceFields& f,
                               const std::function<bool(const std::string&)>& mac_known);

// Writes checked fields into quorvant.ini in their plain form (the address without leading
// zeros, the port and the digits as numbers, the device ID without blanks at its ends, the MAC
// as "mac_adapter" when it changed); 0, or the status of the first write that failed.
int save_device_fields(const DeviceFields& f, bool mac_changed);

// The password prompt: sys_pass in any letter case, or the service code exactly; an empty
// password or service code accepts nothing.
bool password_accepted(const char* typed, const char* sys_pass, const char* service_code);

// Text of a MAC: "%02X-%02X-..." for the menu, 12 digits for the dialog.
std::string mac_dashes(const uint8_t mac[6]);
std::string mac_hex12(const uint8_t mac[6]);

// ---- what the menus ask of the network layer and the scripts ----
// The runtime sets net_restart, ping_dialog, radio_stats_dialog and script_load (layers above);
// the others left empty go to the network layer itself. Tests set them to watch the menus.
struct MenuServices {
    std::function<uint32_t()> client_ip;                    // host byte order
    std::function<bool(const std::string& hex12)> select_mac;  // select_adapter_by_text
    std::function<bool(const std::string& hex12)> mac_known;   // on one of the adapters
    std::function<int()> net_restart;
    std::function<void(uint32_t target)> ping_dialog;
    std::function<void()> radio_stats_dialog;
    std::function<int(const char* name)> script_load;       // 0 when loaded
};
void menu_set_services(MenuServices services);
MenuServices& menu_services();

// ---- the screens ----
enum : int { MENU_CONNECT = 4, MENU_EXIT = 14 };
int main_menu();
void draw_main_menu();
void config_menu();
void diagnostics_menu();
void config_device_dialog();
void show_about();
void show_version();
int address_warning();
void info_box(bool radio);
int security_prompt();
void security_denied();
void run_script_dialog();
