// The one reading of server addresses and ports in the client: the command line, the settings
// loader, the Config Device dialog and the sockets all go through these, so a text typed in one
// place means the same number everywhere. Numbers are decimal whatever their leading zeros
// ("08080" is 8080, "010.000.000.005" is 10.0.0.5); nothing is read as octal or hexadecimal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A port: decimal digits only (blanks around them allowed), value 0 to 65535.
bool port_parse(const char* text, uint16_t* port);

// An IPv4 address: four dot-separated decimal numbers of 1 to 3 digits, each 0 to 255, nothing
// else. The address is in host byte order.
bool ip_parse(const char* text, uint32_t* ip);
// The address of the text, 0 when the text is no address.
uint32_t ip_from_text(const char* text);
// The dotted text of an address, without leading zeros ("10.0.0.5"); out holds at least 16.
void ip_to_text(uint32_t ip, char* out, std::size_t size);
std::string ip_to_text(uint32_t ip);
