// Compiled scripts: any file as a program, loaded and run for a while, every outside effect taken
// and dropped. The loader refuses or takes it; the machine reports faults as
// "<message>-code=<n>", never touches memory outside the program and its stacks, keeps its
// process and program limits, and leaves no program cached once every process has ended.
#include "check.h"

#include <string>

#include "../tests/client_script/nullhost.h"

namespace {

struct Host : NullCcxHost {
    void error(const std::string& line) override { FUZZ_CHECK(!line.empty()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int steps = in.range(1, 255) * 40;
    const std::string_view program = in.rest();
    std::string error;
    const auto parsed = ccx_parse("p.ccx", reinterpret_cast<const uint8_t*>(program.data()), program.size(), &error);
    FUZZ_CHECK(parsed ? error.empty() : !error.empty());
    fuzz::enterScratchDir();
    fuzz::writeFile("p.ccx", program);
    Host host;
    CcxMachine m(host);
    const int first = m.start_process("p");
    FUZZ_CHECK((first >= 0) == (parsed != nullptr));
    for (int i = 0; i < steps && m.execute(); ++i) {
        FUZZ_CHECK(m.live() <= CCX_MAX_PROCESSES);
        FUZZ_CHECK(m.cached() <= CCX_MAX_PROGRAMS);
    }
    m.end_all();
    FUZZ_CHECK(m.live() == 0 && m.cached() == 0);
    return 0;
}
