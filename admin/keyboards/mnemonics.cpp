/*
 * Fills the mnemonic tables of the four host emulations and answers lookups between mnemonic,
 * description and row number. A load function chains calls on a temporary Builder, which empties
 * the table and appends rows in the order of the calls; descriptions come from one shared hash or,
 * for numbered families, from a pattern. Keyboard_SelectMnemonicTable then copies a loaded table
 * into currentMnemonicTable, which Keyboard_GetHostMnemonicDescription reads. The load has to come
 * before the selection, because the copy does not follow later changes to its source. Row order
 * matters twice: a drop-down index is a row number, and a saved map lists its keys in table order.
 */
#include "admin/keyboards/mnemonics.h"

#include "platform/ui/prompt.h"

#include <QHash>

namespace qv::admin {

// These start without rows; until the matching load function has run, selecting a table succeeds
// but copies an empty one.
MnemonicTable code5250;
MnemonicTable code3270;
MnemonicTable codeVT;
MnemonicTable codeZarn;
MnemonicTable currentMnemonicTable;

// Linear search in which the first match wins. The -1 for an absent mnemonic can go straight into
// mnemonic() or description(), which answer it with an empty string.
int MnemonicTable::rowOfMnemonic(const QString& m) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).mnemonic == m)
            return i;
    }
    return -1;
}

int MnemonicTable::rowOfDescription(const QString& d) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).description == d)
            return i;
    }
    return -1;
}

// The range test comes before at(), which must not be given an index outside the list. It also
// covers -1, the result of a failed search.
QString MnemonicTable::mnemonic(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row).mnemonic : QString();
}

QString MnemonicTable::description(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row).description : QString();
}

// Nothing is sorted or left out, so position n in the result is row n of the table. Sorting the
// result for display would break the way back through mnemonic(row).
QStringList MnemonicTable::descriptions() const
{
    QStringList out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.append(r.description);
    return out;
}

namespace {

// Descriptions of the mnemonics outside the numbered families; the same in every table.
const QHash<QString, QString>& fixedDescriptions()
{
    // Built on the first call and kept for the rest of the run, so the four load functions share
    // one hash.
    static const QHash<QString, QString> map = [] {
        // A mnemonic passed to Builder::add needs an entry here, apart from [char backspace],
        // whose wording depends on the table. The order of the entries has no effect on the
        // tables, since the hash is used for lookup by key alone.
        static const char* const pairs[][2] = {
            {"[attn]", "Attention"}, {"[backspace]", "Backspace"}, {"[backtab]", "Backtab"},
            {"[bof]", "Begin of Field"}, {"[clear]", "Clear"}, {"[down]", "Down"},
            {"[left]", "Left"}, {"[right]", "Right"}, {"[up]", "Up"}, {"[delete]", "Delete"},
            {"[dup]", "Dup Field"}, {"[enter]", "Enter"}, {"[eof]", "End of Field"},
            {"[eraseeof]", "Erase EOF"}, {"[erasefld]", "Erase Fld"}, {"[erinp]", "Erase Input"},
            {"[fldext]", "Field Exit"}, {"[fieldmark]", "Field Mark"}, {"[field+]", "Field+"},
            {"[field-]", "Field-"}, {"[help]", "Help"}, {"[home]", "Home"},
            {"[insert]", "Insert"}, {"[newline]", "New Line"}, {"[pageup]", "Page Up"},
            {"[pagedn]", "Page Down"}, {"[screen_print]", "Print Screen"}, {"[reset]", "Reset"},
            {"[sysreq]", "System Req"}, {"[tab]", "Tab"}, {"[esc]", "ESC"},
            {"[device-up]", "Window Up"}, {"[device-left]", "Window Left"},
            {"[device-down]", "Window Down"}, {"[device-right]", "Window Right"},
            {"[device-pageup]", "Window PageUp"}, {"[device-pageleft]", "Window PageLeft"},
            {"[device-pagedown]", "Window PageDown"}, {"[device-pageright]", "Window PageRight"},
            {"[device-fullup]", "Window Top"}, {"[device-fullleft]", "Window Full Left"},
            {"[device-fulldown]", "Window Bottom"}, {"[device-fullright]", "Window Full Right"},
            {"[device-followcursor]", "Toggle Followcursor"}, {"[keyboard menu]", "Key List"},
            {"[quorvantis menu]", "Quorvantis Menu"}, {"[device-exit]", "Quit Session"},
            {"[radio_stats]", "Radio Stats"}, {"[echo_test]", "Echo Test"},
            {"[soft_trigger]", "Trigger Laser"}, {"[keyboard_qwerty]", "Show QWERTY Keyboard"},
            {"[keyboard_numsym]", "Show Num/Sym Keyboard"},
            {"[keyboard_numpad]", "Show NumPad Keyboard"},
            {"[keyboard_fkeys]", "Show FKeys Keyboard"}, {"[keyboard_ctrl]", "Show Ctrl Keyboard"},
            {"[keyboard_cycle]", "Cycle Keyboard"}, {"[tile_show]", "Show BrioPanels"},
            {"[tile_hide]", "Hide BrioPanels"}, {"[tile_toggle]", "Toggle BrioPanels"},
            {"[tile_next]", "Next BrioPanel Page"}, {"[tile_prev]", "Previous BrioPanel Page"},
            {"[tile_cycle]", "Cycle BrioPanel Page"}, {"[tile_refresh]", "Refresh BrioPanel Page"},
            {"[screen_map]", "Save Screen Map"}, {"[save_logs]", "Save Log Snapshot"},
            {"[bt_printer]", "Configure BT Printer"}, {"[null]", "Key Disabled"},
            {"[editmode field]", "Editmode Field"}, {"[editmode fcursor]", "Editmode FCursor"},
            {"[editmode insert]", "Editmode Insert"}, {"[editmode replace]", "Editmode Replace"},
            {"[host]", "Host Dialog"}, {"[toggle status]", "Toggle Status"},
            {"[sess]", "Session Access"}, {"[abort]", "User Reset"},
        };
        QHash<QString, QString> m;
        for (const auto& p : pairs)
            m.insert(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
        return m;
    }();
    return map;
}

// Builds a table row by row; the numbered families are added with their rule-made descriptions.
class Builder {
public:
    explicit Builder(MnemonicTable& t, const QString& charBackspace) : t_(t), charBackspace_(charBackspace)
    {
        // Emptying the table first makes a repeated load replace the rows instead of appending a
        // second set.
        t_.rows.clear();
    }
    Builder& add(std::initializer_list<const char*> mnemonics)
    {
        for (const char* m : mnemonics) {
            const QString key = QString::fromLatin1(m);
            // value() gives an empty string for a key the hash lacks, and charBackspace_ is empty
            // for the VT and Zarn tables, which do not list [char backspace]. The assertion below
            // catches both cases in builds that keep assertions; elsewhere the row would get a
            // blank description.
            QString d = key == QLatin1String("[char backspace]") ? charBackspace_
                                                                 : fixedDescriptions().value(key);
            Q_ASSERT(!d.isEmpty());
            row(key, d);
        }
        return *this;
    }
    // Appends [pf1] to [pf<last>], described as F1 to F<last>: i = 3 gives "[pf3]" and "F3". The
    // limit differs by emulation: 24 for 5250 and 3270, 20 for VT, 30 for Zarn.
    Builder& pf(int last)
    {
        for (int i = 1; i <= last; ++i)
            row(QStringLiteral("[pf%1]").arg(i), QStringLiteral("F%1").arg(i));
        return *this;
    }
    Builder& pa()
    {
        for (int i = 1; i <= 3; ++i)
            row(QStringLiteral("[pa%1]").arg(i), QStringLiteral("PA%1").arg(i));
        return *this;
    }
    Builder& call()
    {
        for (int i = 1; i <= 3; ++i)
            row(QStringLiteral("[call%1]").arg(i), QStringLiteral("Call Program %1").arg(i));
        return *this;
    }
    Builder& api()
    {
        for (int i = 1; i <= 10; ++i)
            row(QStringLiteral("[*api%1]").arg(i), QStringLiteral("Reco HostAPI %1").arg(i));
        return *this;
    }
    // F1-F4 of a VT100 send ESC O P..S; F5-F20 send ESC [ n ~, offered raw and for parsing.
    Builder& vt100Keys()
    {
        // The escape character is spelled as the text "[hex 1B]" inside the mnemonic, not stored
        // as a control character. F1 therefore becomes "[hex 1B]OP".
        const QString esc = QStringLiteral("[hex 1B]");
        const char finals[] = {'P', 'Q', 'R', 'S'};
        for (int i = 0; i < 4; ++i)
            row(esc + QLatin1Char('O') + QLatin1Char(finals[i]), QStringLiteral("F%1-VT100").arg(i + 1));
        // The codes have gaps (16, 22, 27 and 30 are absent), so they cannot be computed from the
        // key number. Index i belongs to key F(i + 5): index 0 is F5 with 15, index 15 is F20 with
        // 34. Both loops below run to 16, the length of this array, and must change with it.
        static const int codes[] = {15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
        for (int i = 0; i < 16; ++i)
            row(esc + QStringLiteral("[%1~").arg(codes[i]), QStringLiteral("F%1-VT100 (Raw)").arg(i + 5));
        // The parse form differs from the raw one by a second opening bracket: F5 is "[hex
        // 1B][15~" raw and "[hex 1B][[15~" here. The suffix in the description keeps the two rows
        // apart in the list.
        for (int i = 0; i < 16; ++i)
            row(esc + QStringLiteral("[[%1~").arg(codes[i]), QStringLiteral("F%1-VT100 (Parse)").arg(i + 5));
        return *this;
    }
    Builder& device()
    {
        return add({"[device-up]", "[device-left]", "[device-down]", "[device-right]",
                    "[device-pageup]", "[device-pageleft]", "[device-pagedown]",
                    "[device-pageright]", "[device-fullup]", "[device-fullleft]",
                    "[device-fulldown]", "[device-fullright]", "[device-followcursor]"});
    }
    // Shared by the 5250, 3270 and VT tables. Zarn spells out its own selection in another order,
    // so a mnemonic added here does not reach that table.
    Builder& clientFunctions()
    {
        return add({"[keyboard menu]", "[quorvantis menu]", "[device-exit]", "[radio_stats]",
                    "[echo_test]", "[soft_trigger]", "[keyboard_qwerty]", "[keyboard_numsym]",
                    "[keyboard_numpad]", "[keyboard_fkeys]", "[keyboard_ctrl]", "[keyboard_cycle]",
                    "[tile_show]", "[tile_hide]", "[tile_toggle]", "[tile_next]", "[tile_prev]",
                    "[tile_cycle]", "[tile_refresh]", "[screen_map]", "[save_logs]",
                    "[bt_printer]", "[null]"});
    }

private:
    // The arguments arrive as mnemonic, description, while MnemonicRow declares the description
    // first; the braces swap them. Both are strings, so a mix-up would compile unnoticed.
    void row(const QString& m, const QString& d) { t_.rows.append({d, m}); }
    // A reference to the caller's table, so rows land there directly and no final step is needed
    // after the chain.
    MnemonicTable& t_;
    QString charBackspace_;
};

} // namespace

// The order of the calls fixes the row numbers: the first list fills rows 0 to 20, so [pf1] is row
// 21, [pf24] row 44 and [help] row 45. Inserting a mnemonic shifts the rows after it.
void code5250_Load()
{
    Builder(code5250, QStringLiteral("Character Backspace"))
        .add({"[attn]", "[backspace]", "[char backspace]", "[backtab]", "[bof]", "[clear]",
              "[down]", "[left]", "[right]", "[up]", "[delete]", "[dup]", "[enter]", "[eof]",
              "[eraseeof]", "[erasefld]", "[erinp]", "[fldext]", "[fieldmark]", "[field+]",
              "[field-]"})
        .pf(24)
        .add({"[help]", "[home]", "[insert]", "[newline]", "[pageup]", "[pagedn]",
              "[screen_print]", "[reset]", "[sysreq]", "[tab]"})
        .device()
        .call()
        .api()
        .clientFunctions();
}

// Compared with 5250, this table has the PA keys but not [fldext], [field+], [field-] or [help].
// The first list is three rows shorter and pa() adds three, so [pf1] is row 21 here as well.
void code3270_Load()
{
    Builder(code3270, QStringLiteral("Char Backspace"))
        .add({"[attn]", "[backspace]", "[char backspace]", "[backtab]", "[bof]", "[clear]",
              "[down]", "[left]", "[right]", "[up]", "[delete]", "[dup]", "[enter]", "[eof]",
              "[eraseeof]", "[erasefld]", "[erinp]", "[fieldmark]"})
        .pa()
        .pf(24)
        .add({"[home]", "[insert]", "[newline]", "[pageup]", "[pagedn]", "[screen_print]",
              "[reset]", "[sysreq]", "[tab]"})
        .device()
        .call()
        .api()
        .clientFunctions();
}

// The empty string stands in for the [char backspace] wording, which this table does not use. The
// F keys occupy rows 11 to 30, and vt100Keys() adds 36 more (4 + 16 + 16) in rows 31 to 66, so a
// function key can appear under several descriptions.
void codeVT_Load()
{
    Builder(codeVT, QString())
        .add({"[backspace]", "[tab]", "[clear]", "[down]", "[left]", "[right]", "[up]",
              "[delete]", "[enter]", "[esc]", "[eof]"})
        .pf(20)
        .vt100Keys()
        .add({"[home]", "[insert]", "[pageup]", "[pagedn]", "[screen_print]", "[reset]"})
        .device()
        .call()
        .api()
        .clientFunctions();
}

// The client functions are listed by hand in two groups around the call, device and API families,
// and [screen_map] is not among them. The first list has 16 rows, which puts [pf1] at row 16.
void codeZarn_Load()
{
    Builder(codeZarn, QString())
        .add({"[backspace]", "[tab]", "[enter]", "[delete]", "[left]", "[right]", "[down]",
              "[up]", "[editmode field]", "[editmode fcursor]", "[editmode insert]",
              "[editmode replace]", "[host]", "[toggle status]", "[sess]", "[abort]"})
        .pf(30)
        .add({"[device-exit]", "[quorvantis menu]", "[keyboard menu]", "[echo_test]",
              "[radio_stats]", "[save_logs]", "[soft_trigger]"})
        .call()
        .device()
        .api()
        .add({"[keyboard_qwerty]", "[keyboard_numsym]", "[keyboard_numpad]", "[keyboard_fkeys]",
              "[keyboard_ctrl]", "[keyboard_cycle]", "[tile_show]", "[tile_hide]",
              "[tile_toggle]", "[tile_next]", "[tile_prev]", "[tile_cycle]", "[tile_refresh]",
              "[bt_printer]", "[null]"});
}

// Assigns a whole table by value, so the selection is one global state shared by its users: the
// last successful call decides what later lookups see. A caller working with another emulation has
// to select again first.
bool Keyboard_SelectMnemonicTable(const QString& emulation)
{
    if (emulation == QLatin1String("5250"))
        currentMnemonicTable = code5250;
    else if (emulation == QLatin1String("3270"))
        currentMnemonicTable = code3270;
    else if (emulation == QLatin1String("VT"))
        currentMnemonicTable = codeVT;
    else if (emulation == QLatin1String("Zarn"))
        currentMnemonicTable = codeZarn;
    else
        return false;
    return true;
}

QString Keyboard_GetHostMnemonicDescription(const QString& mnemonic)
{
    if (currentMnemonicTable.isEmpty()) {
        // No table selected yet: a caller skipped its selection.
        qv::ui::MsgBox(QStringLiteral("Error No. 9 Occurred - Subscript out of range"),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                       QStringLiteral("Keyboard_GetHostMnemonicDescription"));
        return {};
    }
    // A key may carry a script or other text that is no row of the table; returning the argument
    // lets such text be displayed as it is. An empty mnemonic likewise comes back empty.
    const int row = currentMnemonicTable.rowOfMnemonic(mnemonic);
    return row < 0 ? mnemonic : currentMnemonicTable.rows.at(row).description;
}

} // namespace qv::admin
