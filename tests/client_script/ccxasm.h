// A small assembler for compiled scripts (.ccx) in tests: functions of instructions, string
// constants and variables, laid out as the loader reads them. Offsets are the body's.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Calls only collect code, strings and variables; build() turns them into bytes, so the three
// kinds can be added in any mix. An index is the order of adding within its kind, and equal
// strings or variables are not merged. Instructions go to the function begun last.
class CcxAsm {
public:
    // A function or variable table entry takes kEntry bytes, a string table entry only 4. The
    // header's bytes are not counted in any offset the tables hold.
    static constexpr std::size_t kHeader = 40, kEntry = 272;

    // Begins a function: the code that follows is its body. Its index.
    int function() {
        code_.emplace_back();
        return static_cast<int>(code_.size()) - 1;
    }
    int string(const std::string& s) {
        strings_.push_back(s);
        return static_cast<int>(strings_.size()) - 1;
    }
    int variable(int32_t value) {
        vars_.push_back({value, 0, {}});
        return static_cast<int>(vars_.size()) - 1;
    }
    // Type 5 marks a text variable: the 0 given as its value is never stored, because build() puts
    // the offset of the text there instead.
    int string_variable(const std::string& s) {
        vars_.push_back({0, 5, s});
        return static_cast<int>(vars_.size()) - 1;
    }
    // An instruction without an operand is a single byte, so code offsets are not multiples of 8.
    CcxAsm& op(uint8_t code) {
        cur().push_back(code);
        return *this;
    }
    // The operand sits at byte 4, low byte first, after three zero bytes; patch() relies on that
    // place. op(4, 258) gives 04 00 00 00 02 01 00 00.
    CcxAsm& op(uint8_t code, int32_t operand) {
        std::vector<uint8_t>& c = cur();
        const uint8_t b[8] = {code, 0, 0, 0, static_cast<uint8_t>(operand), static_cast<uint8_t>(operand >> 8),
                              static_cast<uint8_t>(operand >> 16), static_cast<uint8_t>(operand >> 24)};
        c.insert(c.end(), b, b + 8);
        return *this;
    }
    // The first value takes the low half of the operand: call(1, 2) stores 0x00020001. Widening to
    // unsigned first keeps a large b from being shifted into a sign bit.
    CcxAsm& op2(uint8_t code, uint16_t a, uint16_t b) {
        return op(code, static_cast<int32_t>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 16));
    }
    // Common pairs: a constant or a string constant onto the stack.
    CcxAsm& push(int32_t value) { return op(4, value).op(11); }
    CcxAsm& push_text(const std::string& s) { return op(33, string(s)).op(11); }
    CcxAsm& call(uint16_t function, uint16_t args) { return op2(32, function, args); }
    CcxAsm& reserve(uint16_t words) { return op2(34, 0, words); }
    // A number written at (row, column) (op 52): what a test reads back. Between the two, the
    // code leaves the number in acc.
    CcxAsm& show_at(int32_t row, int32_t col) { return push(col).push(row); }
    CcxAsm& show() { return op(11).op(52); }

    // Needs a function already begun, since unlike op() it does not begin one. The offset counts
    // from the start of the current function.
    std::size_t here() const { return code_.back().size(); }
    // A forward jump (op 20, 21, 22) to patch with land().
    std::size_t jump(uint8_t code) {
        const std::size_t at = here();
        op(code, 0);
        return at;
    }
    // The distance counts from the jump's own first byte, not from the instruction after it: a
    // jump at 10 landing at 34 stores 24. Call it before the next function() begins, as both ends
    // are taken in the current function.
    void land(std::size_t at) { patch(at, static_cast<int32_t>(here() - at)); }
    CcxAsm& jump_to(uint8_t code, std::size_t target) {
        return op(code, static_cast<int32_t>(target) - static_cast<int32_t>(here()));
    }

    // The body holds the function, string and variable tables, then the texts, then the code. With
    // one function, one string and no variable, the string table starts at 272 and the first text
    // at 276. The tables are sized up front so that every later offset is final.
    std::vector<uint8_t> build(uint16_t main = 0) const {
        const std::size_t nfunc = code_.size(), nstr = strings_.size(), nvar = vars_.size();
        const std::size_t functab = 0, strtab = functab + nfunc * kEntry, vartab = strtab + nstr * 4;
        std::size_t at = vartab + nvar * kEntry;
        std::vector<uint8_t> body(at);
        auto text_at = [&](const std::string& s) {
            const std::size_t where = body.size();
            body.insert(body.end(), s.begin(), s.end());
            body.push_back(0);
            return where;
        };
        // text_at() may move the body's storage; put32() gets the vector by reference and indexes
        // it only afterwards, so the entry lands in the new storage.
        for (std::size_t i = 0; i < nstr; ++i) put32(body, strtab + i * 4, static_cast<uint32_t>(text_at(strings_[i])));
        for (std::size_t i = 0; i < nvar; ++i) {
            const Var& v = vars_[i];
            const uint32_t value = v.type == 5 ? static_cast<uint32_t>(text_at(v.text)) : static_cast<uint32_t>(v.value);
            put32(body, vartab + i * kEntry, value);
            body[vartab + i * kEntry + 264] = static_cast<uint8_t>(v.type);
        }
        for (std::size_t i = 0; i < nfunc; ++i) {
            // The offset is taken before the code is appended, so it names the function's first
            // byte.
            put32(body, functab + i * kEntry, static_cast<uint32_t>(body.size()));
            body.insert(body.end(), code_[i].begin(), code_[i].end());
        }
        std::vector<uint8_t> file(kHeader);
        file[0] = 0xB0;
        file[1] = 0x0B;
        put32(file, 8, static_cast<uint32_t>(body.size()));
        put16(file, 14, main);
        put16(file, 16, static_cast<uint16_t>(nfunc));
        put16(file, 18, static_cast<uint16_t>(nvar));
        put16(file, 20, static_cast<uint16_t>(nstr));
        put32(file, 24, static_cast<uint32_t>(functab));
        put32(file, 28, static_cast<uint32_t>(strtab));
        put32(file, 32, static_cast<uint32_t>(vartab));
        put32(file, 36, static_cast<uint32_t>(body.size()));
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
    void save(const std::string& path, uint16_t main = 0) const {
        const std::vector<uint8_t> b = build(main);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test loads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    static void put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    // Bytes are split off by shifting, so the result is low byte first on any machine.
    static void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    struct Var {
        int32_t value;
        int type;
        std::string text;
    };
    // Code written before any function() call becomes function 0.
    std::vector<uint8_t>& cur() {
        if (code_.empty()) code_.emplace_back();
        return code_.back();
    }
    void patch(std::size_t at, int32_t rel) {
        std::vector<uint8_t>& c = cur();
        for (int i = 0; i < 4; ++i) c[at + 4 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(rel >> (8 * i));
    }
    std::vector<std::vector<uint8_t>> code_;
    std::vector<std::string> strings_;
    std::vector<Var> vars_;
};
