#pragma once
// The key mnemonics the editors offer for each host emulation ("[enter]", "[pf3]", ...), each
// with the description shown in its place. Four fixed, ordered tables filled once at start-up;
// an editor selects the table of its emulation, lists the descriptions in row order (a list
// index is a row number) and maps the chosen row back to its mnemonic.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

struct MnemonicRow {
    QString description;   // column 0
    QString mnemonic;      // column 1
    bool operator==(const MnemonicRow&) const = default;
};

class MnemonicTable {
public:
    QList<MnemonicRow> rows;   // row numbers from 0

    int count() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    // Row of a mnemonic / description (exact, case-sensitive), -1 when absent.
    int rowOfMnemonic(const QString& mnemonic) const;
    int rowOfDescription(const QString& description) const;
    // "" for a row number outside the table.
    QString mnemonic(int row) const;
    QString description(int row) const;
    QStringList descriptions() const;   // in row order, for a drop-down list
};

extern MnemonicTable code5250;
extern MnemonicTable code3270;
extern MnemonicTable codeVT;
extern MnemonicTable codeZarn;
// A copy of the table the last caller selected; empty until the first selection.
extern MnemonicTable currentMnemonicTable;

void code5250_Load();
void code3270_Load();
void codeVT_Load();
void codeZarn_Load();

// Makes currentMnemonicTable a copy of the table of an emulation: "5250", "3270", "VT" or "Zarn",
// compared exactly. Any other text leaves the current table as it was and answers false. A
// caller holding a longer VT name ("VT100", "VT220_7") passes "VT" itself.
bool Keyboard_SelectMnemonicTable(const QString& emulation);

// Description of mnemonic in currentMnemonicTable (first row whose mnemonic equals it exactly);
// the argument unchanged when no row matches. With no table selected yet: an error box titled
// "Keyboard_GetHostMnemonicDescription" and "".
QString Keyboard_GetHostMnemonicDescription(const QString& mnemonic);

} // namespace qv::admin
