#pragma once
// The key and variable mnemonics the script editors offer for insertion, each with its
// description. Separate from the per-emulation key-mnemonic tables of the keyboard maps.

#include <QString>

#include <array>

namespace qv::admin {

inline constexpr int kScriptMnemonicRows = 62;

// Row r: [r][1] the mnemonic as written into a script ("[enter]"), [r][0] its description.
extern std::array<std::array<QString, 2>, kScriptMnemonicRows> scriptMnemonics;

// (Re)fills every row of scriptMnemonics.
void Mnemonic_Load();

} // namespace qv::admin
