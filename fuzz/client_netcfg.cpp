// The adapter report files net.cfg and pkt.ini: a value put into any existing file lands in the
// file as a key line, and a key added and removed again leaves no line of it.
#include "clientsupport.h"

#include "inifile.h"
#include "netcfg.h"

namespace {

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterClientFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const bool pkt = mode & 1;
    const char* file = pkt ? "pkt.ini" : "net.cfg";
    const int id = pkt ? 1 + (mode >> 1) % PKT_LAST : 1 + (mode >> 1) % NETCFG_LAST;
    const std::string key = pkt ? pkt_key(id) : netcfg_key(id);
    const std::string original(in.rest());
    fuzz::writeFile(file, original);

    const std::string line = "  " + key + " 10.1.2.3\n";
    const int status = pkt ? pkt_put(id, "10.1.2.3") : netcfg_put(id, "10.1.2.3");
    if (status != 0) return 0;
    const std::string written = fuzz::readFile(file);
    FUZZ_CHECK(written.find(line) != std::string::npos);
    FUZZ_CHECK(written.size() <= INI_FILE_MAX);

    if (original.find(key) == std::string::npos) {
        FUZZ_CHECK((pkt ? pkt_put(id, "") : netcfg_put(id, "")) == 0);
        FUZZ_CHECK(fuzz::readFile(file).find(key) == std::string::npos);
    }
    return 0;
}
