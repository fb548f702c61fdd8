#include "ccx.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kHalt = 0xFFFFFFFFu;     // the return address of a main function

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

std::string format(const char* f, const std::string& name) {
    char buf[400];
    std::snprintf(buf, sizeof buf, f, name.c_str());
    return buf;
}

// A text inside the body: the offset lies in it and a NUL follows before its end.
bool string_ok(const std::vector<uint8_t>& body, uint32_t offset) {
    return offset < body.size() && std::memchr(body.data() + offset, 0, body.size() - offset) != nullptr;
}

// A table of count entries of width bytes at offset lies inside the body.
bool table_ok(std::size_t body, uint32_t offset, uint32_t count, uint32_t width) {
    return static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * width <= body;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int ccx_length(uint8_t op) {
    switch (op) {
    case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 20: case 21: case 22: case 32: case 33:
    case 34: case 37:
        return 8;
    default:
        return 1;
    }
}

std::unique_ptr<CcxProgram> ccx_parse(const std::string& path, const uint8_t* data, std::size_t size,
                                      std::string* error) {
    if (size < CCX_HEADER_SIZE) {
        *error = format("Error reading %s!", path);
        return nullptr;
    }
    if (u16(data) != CCX_MAGIC) {
        *error = format("%s is not a Vmc program file!", path);
        return nullptr;
    }
    const uint32_t body = u32(data + 8);
    if (body > CCX_BODY_MAX) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%s is too large (%u bytes)!", path.c_str(), body);
        *error = buf;
        return nullptr;
    }
    if (size - CCX_HEADER_SIZE < body) {
        *error = format("Error reading %s!", path);
        return nullptr;
    }
    auto p = std::make_unique<CcxProgram>();
    p->path = path;
    p->body.assign(data + CCX_HEADER_SIZE, data + CCX_HEADER_SIZE + body);
    p->main = u16(data + 14);
    const uint16_t nfunc = u16(data + 16), nvar = u16(data + 18), nstr = u16(data + 20);
    const uint32_t functab = u32(data + 24), strtab = u32(data + 28), vartab = u32(data + 32), area = u32(data + 36);
    const uint8_t* b = p->body.data();
    auto bad = [&](const char* what) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%s has a bad %s!", path.c_str(), what);
        *error = buf;
        return nullptr;
    };
    if (!table_ok(body, functab, nfunc, CCX_ENTRY_SIZE) || p->main >= nfunc) return bad("function table");
    for (uint32_t i = 0; i < nfunc; ++i) {
        const uint32_t code = u32(b + functab + i * CCX_ENTRY_SIZE);
        if (code >= body) return bad("function table");
        p->functions.push_back(code);
    }
    if (!table_ok(body, strtab, nstr, 4)) return bad("string table");
    for (uint32_t i = 0; i < nstr; ++i) {
        const uint32_t at = u32(b + strtab + i * 4);
        if (!string_ok(p->body, at)) return bad("string table");
        p->strings.push_back(at);
    }
    if (!table_ok(body, vartab, nvar, CCX_ENTRY_SIZE)) return bad("variable table");
    for (uint32_t i = 0; i < nvar; ++i) {
        const uint8_t* e = b + vartab + i * CCX_ENTRY_SIZE;
        const uint32_t value = u32(e);
        if (u16(e + CCX_TYPE_AT) == CCX_TYPE_STRING && !string_ok(p->body, value)) return bad("variable table");
        p->variables.push_back(static_cast<int32_t>(value));
    }
    if (area > body) return bad("data area");
    return p;
}

std::unique_ptr<CcxProgram> ccx_load(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = format("Cannot open %s!", path);
        return nullptr;
    }
    std::vector<uint8_t> data(CCX_HEADER_SIZE);
    std::size_t got = std::fread(data.data(), 1, CCX_HEADER_SIZE, f);
    if (got == CCX_HEADER_SIZE && u16(data.data()) == CCX_MAGIC) {
        const uint32_t body = u32(data.data() + 8);
        if (body <= CCX_BODY_MAX) {
            data.resize(CCX_HEADER_SIZE + body);
            got += std::fread(data.data() + CCX_HEADER_SIZE, 1, body, f);
        }
    }
    std::fclose(f);
    // The header's own checks come first: a short file is one that ends inside what it promised.
    return ccx_parse(path, data.data(), got, error);
}

// ---- the machine -------------------------------------------------------------------------------

CcxProgram* CcxMachine::program(const std::string& path) {
    const std::string key = lower(path);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second.get();
    if (cache_.size() >= CCX_MAX_PROGRAMS) {
        host_.error("Too many program files open");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<CcxProgram> p = ccx_load(path, &error);
    if (!p) {
        host_.error(error);
        return nullptr;
    }
    CcxProgram* raw = p.get();
    cache_.emplace(key, std::move(p));
    return raw;
}

void CcxMachine::release(CcxProgram* p) {
    if (!p || --p->uses > 0) return;
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->second.get() == p) {
            cache_.erase(it);
            return;
        }
    }
}

int CcxMachine::start_process(const std::string& name) {
    std::string path = name;
    if (path.find('.') == std::string::npos) path += ".ccx";
    CcxProgram* prog = program(path);
    if (!prog) return -1;
    int n = 0;
    while (n < CCX_MAX_PROCESSES && procs_[n].used) ++n;
    if (n == CCX_MAX_PROCESSES) {
        if (prog->uses == 0) release(prog);
        return -1;
    }
    Process& p = procs_[n];
    p = Process{};
    p.used = true;
    p.program = prog;
    ++prog->uses;
    p.vars = prog->variables;
    // The main function's frame: the halt address to return to and four zero words.
    p.stack[0] = static_cast<int32_t>(kHalt);
    p.top = CCX_FRAME_WORDS - 1;
    p.locals = p.mark = p.args = CCX_FRAME_WORDS;
    p.ip = prog->functions[prog->main];
    if (current_ < 0) {
        p.next = p.prev = n;
        current_ = n;
    } else {
        const int after = procs_[current_].next;
        p.prev = current_;
        p.next = after;
        procs_[current_].next = n;
        procs_[after].prev = n;
    }
    return n;
}

void CcxMachine::end_process(int n) {
    if (n < 0 || n >= CCX_MAX_PROCESSES || !procs_[n].used) return;
    Process& p = procs_[n];
    if (p.next == n) {
        current_ = -1;
    } else {
        procs_[p.prev].next = p.next;
        procs_[p.next].prev = p.prev;
        // The ring goes on where this process stood.
        if (current_ == n) current_ = p.prev;
    }
    release(p.program);
    p = Process{};
}

void CcxMachine::end_all() {
    for (int n = 0; n < CCX_MAX_PROCESSES; ++n) end_process(n);
}

int CcxMachine::live() const {
    int count = 0;
    for (const Process& p : procs_) count += p.used;
    return count;
}

int32_t CcxMachine::acc(int n) const { return n >= 0 && n < CCX_MAX_PROCESSES ? procs_[n].acc : 0; }
bool CcxMachine::alive(int n) const { return n >= 0 && n < CCX_MAX_PROCESSES && procs_[n].used; }

void CcxMachine::fault(int n, const char* message, long code) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s-code=%ld", message, code);
    host_.error(buf);
    end_process(n);
}

bool CcxMachine::text_at(const Process& p, int32_t offset, std::string* out) const {
    const std::vector<uint8_t>& body = p.program->body;
    const uint32_t at = static_cast<uint32_t>(offset);
    if (offset < 0 || !string_ok(body, at)) return false;
    *out = reinterpret_cast<const char*>(body.data() + at);
    return true;
}

bool CcxMachine::push(int n, int32_t value) {
    Process& p = procs_[n];
    if (p.top + 1 >= CCX_STACK_WORDS) {
        fault(n, "Stack overflow!", p.top + 1);
        return false;
    }
    p.stack[++p.top] = value;
    return true;
}

// Never below the mark: the frame and the reserved locals are not values to pop.
bool CcxMachine::pop(int n, int32_t* value) {
    Process& p = procs_[n];
    if (p.top < p.mark) {
        fault(n, "Stack underflow!", p.top);
        return false;
    }
    *value = p.stack[p.top--];
    return true;
}

bool CcxMachine::execute() {
    if (current_ < 0) return false;
    if (procs_[current_].next != current_) current_ = procs_[current_].next;
    step(current_);
    return true;
}

void CcxMachine::step(int n) {
    Process& p = procs_[n];
    if (p.ip == kHalt) {
        end_process(n);
        return;
    }
    const std::vector<uint8_t>& body = p.program->body;
    if (p.ip >= body.size()) return fault(n, "Invalid instruction address!", static_cast<long>(p.ip));
    const uint8_t op = body[p.ip];
    const uint32_t len = static_cast<uint32_t>(ccx_length(op));
    if (p.ip + len > body.size()) return fault(n, "Invalid instruction address!", static_cast<long>(p.ip));
    const uint8_t* at = body.data() + p.ip;
    const int32_t operand = len == 8 ? static_cast<int32_t>(u32(at + 4)) : 0;
    const uint16_t lo = len == 8 ? u16(at + 4) : 0, hi = len == 8 ? u16(at + 6) : 0;
    const uint32_t here = p.ip;
    p.ip += len;
    const int argc = p.stack[p.locals - 2];
    auto wrap = [](uint32_t v) { return static_cast<int32_t>(v); };
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    int32_t top = 0, a = 0, b = 0;
    std::string text;
    switch (op) {
    case 2: p.acc = wrap(0u - u(p.acc)); return;
    case 3: p.acc = ~p.acc; return;
    case 4: p.acc = operand; return;
    case 5: case 8:
        // Compared as a distance: locals + operand could overflow.
        if (operand < 0 || operand >= p.mark - p.locals) return fault(n, "Invalid local variable!", operand);
        if (op == 5) p.acc = p.stack[p.locals + operand];
        else p.stack[p.locals + operand] = p.acc;
        return;
    case 6: case 9:
        if (operand < 0 || operand >= argc || operand >= p.locals - CCX_FRAME_WORDS - p.args)
            return fault(n, "Invalid argument!", operand);
        if (op == 6) p.acc = p.stack[p.args + operand];
        else p.stack[p.args + operand] = p.acc;
        return;
    case 7: case 10:
        if (operand < 0 || static_cast<std::size_t>(operand) >= p.vars.size()) return fault(n, "Invalid variable!", operand);
        if (op == 7) p.acc = p.vars[static_cast<std::size_t>(operand)];
        else p.vars[static_cast<std::size_t>(operand)] = p.acc;
        return;
    case 11: push(n, p.acc); return;
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19:
    case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30:
        if (!pop(n, &top)) return;
        switch (op) {
        case 12: p.acc = wrap(u(top) + u(p.acc)); break;
        case 13: p.acc = wrap(u(top) - u(p.acc)); break;
        case 14: p.acc = wrap(u(top) * u(p.acc)); break;
        case 15: case 16:
            if (p.acc == 0) return fault(n, "Divide by zero", op);
            if (top == INT_MIN && p.acc == -1) p.acc = op == 15 ? INT_MIN : 0;
            else p.acc = op == 15 ? top / p.acc : top % p.acc;
            break;
        case 17: p.acc = top & p.acc; break;
        case 18: p.acc = top | p.acc; break;
        case 19: p.acc = top ^ p.acc; break;
        case 23: p.acc = top == p.acc; break;
        case 24: p.acc = top != p.acc; break;
        case 25: p.acc = top > p.acc; break;
        case 26: p.acc = top >= p.acc; break;
        case 27: p.acc = top < p.acc; break;
        case 28: p.acc = top <= p.acc; break;
        case 29: p.acc = top != 0 || p.acc != 0; break;
        default: p.acc = top != 0 && p.acc != 0; break;
        }
        return;
    case 20: case 21: case 22: {
        const bool jump = op == 20 || (op == 21 && p.acc == 0) || (op == 22 && p.acc != 0);
        if (jump) p.ip = here + u(operand);     // checked when the target is fetched
        return;
    }
    case 31: p.acc = p.acc == 0; return;
    case 32: {
        if (lo >= p.program->functions.size()) return fault(n, "Invalid function number!", lo);
        if (hi > p.top - p.mark + 1) return fault(n, "Stack underflow!", hi);
        if (p.top + CCX_FRAME_WORDS >= CCX_STACK_WORDS) return fault(n, "Stack overflow!", p.top + CCX_FRAME_WORDS);
        const int args = p.top - hi + 1;
        const int32_t frame[CCX_FRAME_WORDS] = {static_cast<int32_t>(p.ip), p.locals, p.mark, hi, p.args};
        for (int32_t w : frame) p.stack[++p.top] = w;
        p.args = args;
        p.locals = p.mark = p.top + 1;
        p.ip = p.program->functions[lo];
        return;
    }
    case 33:
        if (operand < 0 || static_cast<std::size_t>(operand) >= p.program->strings.size())
            return fault(n, "Invalid string constant!", operand);
        p.acc = static_cast<int32_t>(p.program->strings[static_cast<std::size_t>(operand)]);
        return;
    case 34:
        if (p.top + hi >= CCX_STACK_WORDS) return fault(n, "Stack overflow!", p.top + hi);
        for (int i = 0; i < hi; ++i) p.stack[++p.top] = 0;
        p.mark = p.top + 1;
        return;
    case 35: {
        const int frame = p.locals - CCX_FRAME_WORDS;
        if (frame < 0) return fault(n, "Stack underflow!", frame);
        const int count = p.stack[frame + 3];
        if (count < 0 || count > frame) return fault(n, "Stack underflow!", frame);
        p.ip = static_cast<uint32_t>(p.stack[frame]);
        p.locals = p.stack[frame + 1];
        p.mark = p.stack[frame + 2];
        p.args = p.stack[frame + 4];
        p.top = frame - count - 1;
        return;
    }
    case 36: end_process(n); return;
    case 37: case 41: case 49: case 67: return;
    case 38:
        if (!pop(n, &a)) return;
        if (!text_at(p, a, &text)) return fault(n, "Invalid string!", a);
        {
            const int child = start_process(text);
            procs_[n].acc = child;
        }
        return;
    case 39:
        if (!pop(n, &a)) return;
        end_process(a);
        return;
    case 40:
        if (!pop(n, &a)) return;
        p.acc = a;
        end_process(n);
        return;
    case 42: case 43: case 44: case 45: case 54: pop(n, &a); return;
    case 46: p.acc = 0; return;     // no input ever fills it
    case 47: p.acc = host_.millis(); return;
    case 48: p.acc = host_.random(); return;
    case 50:
        for (int i = 0; i < 3; ++i)
            if (!pop(n, &a)) return;
        return;
    case 51: case 52:
        if (!pop(n, &a) || !pop(n, &top) || !pop(n, &b)) return;
        if (op == 51) {
            if (!text_at(p, a, &text)) return fault(n, "Invalid string!", a);
            host_.write_text(top, b, text);
        } else {
            host_.write_number(top, b, a);
        }
        return;
    case 53: host_.clear_screen(); return;
    case 55:
        if (!pop(n, &a)) return;
        host_.sleep_ticks(a);
        return;
    case 56: case 57: case 60: case 68:
        if (!pop(n, &a)) return;
        if (!text_at(p, a, &text)) return fault(n, "Invalid string!", a);
        if (op == 56) host_.key_report(text);
        else if (op == 57) host_.barcode(text);
        else if (op == 60) host_.log(text);
        else if (!text.empty()) host_.mnemonic(text);
        return;
    case 58: host_.reconnect(); return;
    case 59: host_.end_session(); return;
    case 61:
        if (!pop(n, &a) || !pop(n, &b)) return;
        if (!text_at(p, b, &text)) return fault(n, "Invalid string!", b);
        host_.wait_text(text, a);
        return;
    case 62: host_.session_key(); return;
    case 63: host_.identity(); return;
    case 65: host_.restart(); return;
    case 66: p.acc = host_.connected() ? 1 : 0; return;
    default: p.ip = here; return fault(n, "Invalid instruction!", op);
    }
}
