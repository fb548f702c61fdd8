/*
 * Fills a fixed global table, one row for each script mnemonic, from two constant lists with a
 * block of function keys generated between them. Mnemonic_Load must run before the table is read;
 * until then its rows hold empty strings. Running it again writes the same rows in the same order.
 */
#include "admin/core/scriptmnemonics.h"

namespace qv::admin {

std::array<std::array<QString, 2>, kScriptMnemonicRows> scriptMnemonics;

namespace {

struct Pair {
    const char* mnemonic;
    const char* description;
};

// Rows before and after the 24 function keys.
constexpr Pair kHead[] = {
    {"[attn]", "Attention"}, {"[backspace]", "Backspace"}, {"[char backspace]", "Character Backspace"},
    {"[backtab]", "Backtab"}, {"[bof]", "Begin of Field"}, {"[clear]", "Clear"}, {"[down]", "Down"},
    {"[left]", "Left"}, {"[right]", "Right"}, {"[up]", "Up"}, {"[delete]", "Delete"},
    {"[dup]", "Dup Field"}, {"[enter]", "Enter"}, {"[eof]", "End of Field"}, {"[eraseeof]", "Erase EOF"},
    {"[erasefld]", "Erase Fld"}, {"[erinp]", "Erase Input"}, {"[fldext]", "Field Exit"},
    {"[fieldmark]", "Field Mark"}, {"[field+]", "Field+"}, {"[field-]", "Field-"},
};
constexpr Pair kTail[] = {
    {"[help]", "Help"}, {"[home]", "Home"}, {"[insert]", "Insert"}, {"[newline]", "New Line"},
    {"[pageup]", "Page Up"}, {"[pagedn]", "Page Down"}, {"[screen_print]", "Print Screen"},
    {"[reset]", "Reset"}, {"[sysreq]", "System Req"}, {"[tab]", "Tab"}, {"[delay]", ".1 sec. delay"},
    {"[long_delay]", "1 sec. delay"}, {"[devicename]", "Device Name"}, {"[deviceip]", "Device IP"},
    {"[devicemac]", "Device MAC"}, {"[userid]", "User ID"}, {"[deviceid]", "Device ID"},
};
constexpr int kFunctionKeys = 24;
// Adding or removing a row in either list means changing kScriptMnemonicRows too: 21 + 24 + 17 =
// 62. The check stops the build otherwise, as put indexes the array without a bounds test.
static_assert(std::size(kHead) + kFunctionKeys + std::size(kTail) == kScriptMnemonicRows);

} // namespace

void Mnemonic_Load()
{
    int row = 0;
    auto put = [&row](const QString& mnemonic, const QString& description) {
        scriptMnemonics[row][1] = mnemonic;
        scriptMnemonics[row][0] = description;
        ++row;
    };
    for (const Pair& p : kHead)
        put(QString::fromLatin1(p.mnemonic), QString::fromLatin1(p.description));
    // n = 1 gives "[pf1]" with "F1" in row 21, and n = 24 ends the block with "[pf24]" in row 44.
    for (int n = 1; n <= kFunctionKeys; ++n)
        put(QStringLiteral("[pf%1]").arg(n), QStringLiteral("F%1").arg(n));
    for (const Pair& p : kTail)
        put(QString::fromLatin1(p.mnemonic), QString::fromLatin1(p.description));
}

} // namespace qv::admin
