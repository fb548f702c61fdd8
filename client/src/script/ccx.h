// Compiled scripts (".ccx", the Vmc program format): the loader with its program cache, and the
// interpreter with its round-robin ring of processes. The machine knows nothing of the client:
// what an instruction asks of the outside goes to a CcxHost.
//
// Every address the program holds is an offset into its body: code offsets, string offsets
// (a text is the bytes from its offset up to a NUL inside the body) and the variables' values.
// Every operand, offset, stack move and target is checked before it is used; a check that fails
// is reported as "<message>-code=<number>" and ends the process that made it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr std::size_t CCX_HEADER_SIZE = 40;
constexpr uint16_t CCX_MAGIC = 0x0BB0;
constexpr uint32_t CCX_BODY_MAX = 65535;
constexpr std::size_t CCX_ENTRY_SIZE = 272;        // function and variable table entries
constexpr std::size_t CCX_TYPE_AT = 264;           // the variable type inside its entry
constexpr uint16_t CCX_TYPE_STRING = 5;
constexpr int CCX_STACK_WORDS = 200;
constexpr int CCX_MAX_PROCESSES = 256;
constexpr int CCX_MAX_PROGRAMS = 256;
constexpr int CCX_FRAME_WORDS = 5;

class CcxHost {
public:
    virtual ~CcxHost() = default;
    virtual void error(const std::string& line) = 0;          // the standard error stream
    virtual void write_text(int row, int col, const std::string& text) = 0;
    virtual void write_number(int row, int col, int32_t number) = 0;
    virtual void clear_screen() = 0;
    virtual void sleep_ticks(int32_t ticks) = 0;
    virtual void key_report(const std::string& key) = 0;
    virtual void barcode(const std::string& text) = 0;
    virtual void reconnect() = 0;
    virtual void end_session() = 0;
    virtual void log(const std::string& text) = 0;
    virtual void wait_text(const std::string& text, int32_t ticks) = 0;
    virtual void session_key() = 0;
    virtual void identity() = 0;
    virtual void restart() = 0;
    virtual bool connected() = 0;
    virtual void mnemonic(const std::string& name) = 0;
    virtual int32_t millis() = 0;
    virtual int32_t random() = 0;
};

struct CcxProgram {
    std::string path;
    std::vector<uint8_t> body;
    uint16_t main = 0;
    std::vector<uint32_t> functions;        // code offsets
    std::vector<uint32_t> strings;          // string offsets
    std::vector<int32_t> variables;         // initial values
    int uses = 0;
};

// Reads a program file; nullptr with the error line ("Cannot open %s!", ...) on failure.
std::unique_ptr<CcxProgram> ccx_load(const std::string& path, std::string* error);
// The same from bytes (the fuzz target and the tests).
std::unique_ptr<CcxProgram> ccx_parse(const std::string& path, const uint8_t* data, std::size_t size,
                                      std::string* error);
// The length of the instruction with this opcode: 8 with an operand, else 1.
int ccx_length(uint8_t opcode);

class CcxMachine {
public:
    explicit CcxMachine(CcxHost& host) : host_(host) {}
    CcxMachine(const CcxMachine&) = delete;
    CcxMachine& operator=(const CcxMachine&) = delete;

    // A name without "." gets ".ccx". The process number, or -1.
    int start_process(const std::string& name);
    void end_process(int number);
    void end_all();
    // One instruction of the next live process (round robin); false when none is left.
    bool execute();
    int live() const;
    std::size_t cached() const { return cache_.size(); }
    // For tests: a process's accumulator, and whether it is alive.
    int32_t acc(int number) const;
    bool alive(int number) const;

private:
    struct Process {
        bool used = false;
        CcxProgram* program = nullptr;
        std::vector<int32_t> vars;
        int32_t stack[CCX_STACK_WORDS] = {};
        uint32_t ip = 0;
        int32_t acc = 0;
        int top = -1;                       // index of the top word
        int locals = 0;                     // first local word
        int mark = 0;                       // one past the last reserved local
        int args = 0;                       // first argument word
        int next = -1, prev = -1;
    };
    CcxProgram* program(const std::string& path);
    void release(CcxProgram* p);
    void fault(int number, const char* message, long code);
    bool text_at(const Process& p, int32_t offset, std::string* out) const;
    bool push(int number, int32_t value);
    bool pop(int number, int32_t* value);
    void step(int number);

    CcxHost& host_;
    Process procs_[CCX_MAX_PROCESSES];
    int current_ = -1;
    std::map<std::string, std::unique_ptr<CcxProgram>> cache_;   // by lower-case path
};
