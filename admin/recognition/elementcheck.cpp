/*
 * Tests the values of one element form against the rules of the editor's current list mode and
 * records the first fault with its message, title and control to focus.
 * ScreenRecoMaintElement_Validate is the outer step: it calls ScreenRecoMaintElement_Check, which
 * builds a Checker for that one call, lets run() pick the rule by list mode and returns the boxes
 * to show. A rule stops at its first fault, so the order of its tests decides which message the
 * user sees. Several tests also write a normal form back into the caller's form, and those changes
 * stay after a failure. The host cursor rules apply from server build 146 on.
 */
#include "admin/recognition/elementcheck.h"

#include "admin/core/designerlink.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"

#include <cmath>
#include <exception>

namespace qv::admin {

namespace {

const QString kModifierTitle = QStringLiteral("Invalid Input Modifier Data");
const QString kBothOrNone = QStringLiteral("The host cursor row and column must both be a value or must both be zero.");

// Fifteen significant digits in the 'g' form drop trailing zeros, so 5.0 is written as "5" and
// 7.50 as "7.5". Cursor texts rewritten this way can be compared as strings, which modifiers()
// does with the original cursor row and column.
QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// The checks of one form, each rule a call that records the first fault.
class Checker {
public:
    // Keeps references, so the form, the state and the key table must outlive the checker;
    // ScreenRecoMaintElement_Check meets this with a temporary used within one expression.
    // Rewrites go straight into the caller's form.
    Checker(ElementForm& form, const ScreenEditState& state, const MnemonicTable& keys)
        : f(form), s(state), keys(keys)
    {
    }

    ElementCheck run();

private:
    // Returns false so that a rule can record its fault and leave in one statement. run() ignores
    // what the rules return, so the r.ok cleared here is what carries the failure out.
    bool fail(const QString& text, const QString& title, const QString& focus)
    {
        r.ok = false;
        r.boxes.append({text, title});
        r.focus = focus;
        return false;
    }
    // Leaves r.ok alone, so a rule can warn and still pass. A fault found later is appended after
    // the warning, which keeps the order the boxes are shown in.
    void warn(const QString& text, const QString& title) { r.boxes.append({text, title}); }

    double screenRow() const { return leadingNumber(s.cursorRow); }
    double screenCol() const { return leadingNumber(s.cursorCol); }
    // Both numbers must be positive before an element's position can conflict with the screen's; a
    // zero in either one turns the conflict tests off.
    bool screenConditioned() const { return screenRow() > 0 && screenCol() > 0; }

    bool instanceRule(bool hostApis, const QString& control);
    bool cursorRule(const QString& noun, bool wholePart);
    bool strings();
    bool variables();
    bool hostApis();
    bool responses();
    bool modifiers();

    ElementForm& f;
    const ScreenEditState& s;
    const MnemonicTable& keys;
    ElementCheck r;
};

// Accepts the three words as they stand and, for host APIs, "*EXIT" and the "*API" instances as
// well. Other text must be a positive whole number, alone or after '>', and is written back in
// that form. The caller names the control because host APIs and responses use different instance
// boxes.
bool Checker::instanceRule(bool hostApis, const QString& control)
{
    const QString t = f.instance;
    if (t == QLatin1String("*ALL") || t == QLatin1String("*ODD") || t == QLatin1String("*EVEN"))
        return true;
    if (hostApis && (t == QLatin1String("*EXIT") || ElementForm_IsApiInstance(t)))
        return true;
    const QString title = QStringLiteral("Invalid Screen Instance");
    double n = leadingNumber(t);
    bool greater = false;
    // A text such as ">3" gives no positive number when read from its start, so it is read again
    // without its first character: greater becomes true, n becomes 3 and the form gets ">3". The
    // text ">0" passes the format test but is refused by the next one.
    if (n <= 0) {
        if (!t.startsWith(QLatin1Char('>')))
            return fail(QStringLiteral("The Screen Instance must be in the format # or >#."), title, control);
        greater = true;
        n = leadingNumber(t.mid(1));
    }
    if (n <= 0)
        return fail(QStringLiteral("The Screen Instance value must be greater than zero."), title, control);
    if (n != std::floor(n))
        return fail(QStringLiteral("The Screen Instance value must be an integer value."), title, control);
    f.instance = (greater ? QStringLiteral(">") : QString()) + numberText(n);
    return true;
}

// Shared by variables, host APIs and responses; noun fills the conflict message. With wholePart,
// which variables() sets, the numbers are floored first, so a row of 5.7 is stored as "5"; without
// it the fraction stays.
bool Checker::cursorRule(const QString& noun, bool wholePart)
{
    double row = leadingNumber(f.hostCursorRow);
    double col = leadingNumber(f.hostCursorCol);
    if (wholePart) {
        row = std::floor(row);
        col = std::floor(col);
    }
    // Written back before the range tests, so the user sees the number that was judged even when
    // it is refused.
    f.hostCursorRow = numberText(row);
    f.hostCursorCol = numberText(col);
    if (row < 0 || row > 27)
        return fail(QStringLiteral("The host cursor row must be a value between 0 and 27."),
                    QStringLiteral("Invalid Host Cursor Row"), QStringLiteral("txtHostCursorRow"));
    if (col < 0 || col > 132)
        return fail(QStringLiteral("The host cursor column must be a value between 0 and 132."),
                    QStringLiteral("Invalid Host Cursor Column"), QStringLiteral("txtHostCursorCol"));
    // Zero in both boxes means no cursor condition. A lone zero, such as row 0 with column 5,
    // describes no position and is refused.
    if ((row == 0) != (col == 0))
        return fail(kBothOrNone, QStringLiteral("Invalid Host Row/Cursor Column"), QStringLiteral("txtHostCursorRow"));
    // With the screen tied to row 5, column 10, an element at row 5, column 12 could never match,
    // so this is a fault and not a warning. The focus stays empty because neither box alone is
    // wrong.
    if (row > 0 && col > 0 && screenConditioned() && (row != screenRow() || col != screenCol()))
        return fail(QStringLiteral("You have specified a Host Cursor Row and Column for this %1 while the parent "
                                   "Recognition Screen is conditioned by a different Cursor Row and Column.\r\n\r\n"
                                   "This %1 will never be processed for this recognition screen.")
                        .arg(noun),
                    QStringLiteral("Host Cursor Row/Column Conflict"), QString());
    return true;
}

// Row and column are tested but not written back. The text is trimmed for the tests alone: apart
// from the blank(n) form, the stored string keeps its leading and trailing spaces.
bool Checker::strings()
{
    const double row = leadingNumber(f.stringRow);
    const double col = leadingNumber(f.stringCol);
    if (row < 1 || row > 27)
        return fail(QStringLiteral("The string row must be a value between 1 and 27."), QStringLiteral("Invalid String Row"),
                    QStringLiteral("txtStringRow"));
    if (col < 1 || col > 132)
        return fail(QStringLiteral("The string column must be a value between 1 and 132."),
                    QStringLiteral("Invalid String Column"), QStringLiteral("txtStringCol"));
    const QString text = f.stringData.trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("You must enter a Recognition String."), QStringLiteral("Invalid Recognition String"),
                    QStringLiteral("txtStringData"));
    if (text.startsWith(QLatin1String("blank(")) && text.endsWith(QLatin1Char(')'))) {
        // Skips the six characters of "blank(" and drops the closing bracket: "blank(10)" has 9
        // characters, so mid(6, 2) gives "10". The count is rounded to a whole number before it is
        // tested.
        const qint64 n = roundHalfEven(leadingNumber(text.mid(6, text.size() - 7)));
        const QString title = QStringLiteral("Invalid Blank Value");
        if (n <= 0)
            return fail(QStringLiteral("The ") + text + QStringLiteral(" value must be greater than zero."), title,
                        QStringLiteral("txtStringData"));
        // Without a known host screen size the fit cannot be judged, so the test is skipped.
        if (mapHostRows > 0 && mapHostCols > 0) {
            // Counts the cells before the start position, row by row. On a screen of 24 by 80, row
            // 24 and column 71 give 23 * 80 + 70 = 1910, so blank(10) ends exactly at 1920 and
            // fits, while blank(11) is refused.
            const double p = (row - 1) * mapHostCols + (col - 1);
            if (double(n) + p > double(mapHostRows) * mapHostCols)
                return fail(QStringLiteral("The ") + text + QStringLiteral(" value is too large to fit on the host screen."),
                            title, QStringLiteral("txtStringData"));
        }
        f.stringData = QStringLiteral("blank(%1)").arg(n);
    }
    return true;
}

// A variable takes its value either from a static text or from a place on the host screen. The ID
// tests come first, then the tests for the kind in use, then the cursor rule.
bool Checker::variables()
{
    // A locked ID skips the duplicate search too.
    if (!f.variableIDLocked) {
        const QString id = f.variableID.trimmed();
        const QString title = QStringLiteral("Invalid Variable ID");
        const QString focus = QStringLiteral("txtVariableID");
        if (id.isEmpty())
            return fail(QStringLiteral("You must enter a Variable ID."), title, focus);
        if (id.at(0) >= QLatin1Char('0') && id.at(0) <= QLatin1Char('9'))
            return fail(QStringLiteral("The Variable ID must start with an alpha character."), title, focus);
        // The collection keys ignore case, so "total" beside "TOTAL" could never be stored.
        for (const auto& v : s.theseVariables) {
            if (v->variableID.compare(id, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("You cannot add a Variable ID that already exists."),
                            QStringLiteral("Duplicate Variable ID"), focus);
        }
    }
    const double row = leadingNumber(f.variableRow);
    const double col = leadingNumber(f.variableCol);
    const double len = leadingNumber(f.variableLength);
    // A static value that is more than spaces rules out a screen position, so row, column and
    // length must not be positive. Without one, all three are required.
    if (!f.variableValue.trimmed().isEmpty()) {
        if (row > 0)
            return fail(QStringLiteral("The variable row must be a zero if you specify a static value."),
                        QStringLiteral("Invalid Variable Row"), QStringLiteral("txtVariableRow"));
        if (col > 0)
            return fail(QStringLiteral("The variable column must be a zero if you specify a static value."),
                        QStringLiteral("Invalid Variable Column"), QStringLiteral("txtVariableCol"));
        if (len > 0)
            return fail(QStringLiteral("The variable length must be a zero if you specify a static value."),
                        QStringLiteral("Invalid Variable Length"), QStringLiteral("txtVariableLength"));
    } else {
        if (row < 1 || row > 27)
            return fail(QStringLiteral("The variable row must be a value between 1 and 27."),
                        QStringLiteral("Invalid Variable Row"), QStringLiteral("txtVariableRow"));
        if (col < 1 || col > 132)
            return fail(QStringLiteral("The variable column must be a value between 1 and 132."),
                        QStringLiteral("Invalid Variable Column"), QStringLiteral("txtVariableCol"));
        if (len < 1)
            return fail(QStringLiteral("The variable length must be greater than zero."),
                        QStringLiteral("Invalid Variable Length"), QStringLiteral("txtVariableLength"));
    }
    // Below build 146 the cursor boxes hold "n/a". Stopping before cursorRule() matters because
    // that call would overwrite the text with a number.
    return f.serverBuild < 146 || cursorRule(QStringLiteral("Variable"), true);
}

// The API must be chosen before its instance and arguments are looked at, since the number decides
// which arguments are needed. The argument text is trimmed in a local copy; the form keeps it as
// typed.
bool Checker::hostApis()
{
    if (f.apiNumber < 0)
        return fail(QStringLiteral("You must select a Host API."), QStringLiteral("Host API Required"),
                    QStringLiteral("cmbHostAPI"));
    if (!instanceRule(true, QStringLiteral("cmbHostAPIInstance")))
        return false;
    const QString data = f.apiData.trimmed();
    switch (f.apiNumber) {
    // These APIs cannot go without an argument, but its content is not examined here.
    case 4: case 12: case 16: case 18: case 19: case 20: case 21: case 23: case 24: case 27:
        if (data.isEmpty())
            return fail(QStringLiteral("You must enter Host API Arguments."), QStringLiteral("Invalid Host API Arguments"),
                        QStringLiteral("txtAPIData"));
        break;
    case 22: {
        const qsizetype tilde = data.indexOf(QLatin1Char('~'));
        // The '~' must be the second or third character, which leaves one or two characters for
        // the index. "10~Smith" has it at position 2 and gives index 10; "~Smith" (position 0) and
        // a text without '~' (-1) are refused here, and "11~Smith" by the range test below. The
        // value after the '~' is not tested.
        if (tilde != 1 && tilde != 2)
            return fail(QStringLiteral("User Variables must be specified in the format:\r\n\r\n"
                                       "variable index~value (##~$$$$$$...)"),
                        QStringLiteral("Invalid User Variable Format"), QStringLiteral("txtAPIData"));
        const double index = leadingNumber(data.left(tilde));
        if (index < 1 || index > 10)
            return fail(QStringLiteral("The index for the User Variable must be a value from 1 to 10."),
                        QStringLiteral("Invalid User Variable Index"), QStringLiteral("txtAPIData"));
        break;
    }
    default:
        break;
    }
    return f.serverBuild < 146 || cursorRule(QStringLiteral("Host API"), false);
}

// Passes false to instanceRule(), so "*EXIT" and the "*API" instances, which host APIs may use,
// get no special treatment and must pass as numbers.
bool Checker::responses()
{
    if (!instanceRule(false, QStringLiteral("cmbResponseInstance")))
        return false;
    if (f.responseScript.trimmed().isEmpty())
        return fail(QStringLiteral("You must enter an Auto-Response Script."),
                    QStringLiteral("Invalid Auto-Response Script"), QStringLiteral("txtResponseScript"));
    return f.serverBuild < 146 || cursorRule(QStringLiteral("Auto-Response"), false);
}

// One cursor row and an inclusive range of columns. A single column has from equal to to, and
// zeros throughout mean no cursor condition.
struct Span {
    double row = 0, from = 0, to = 0;
};

// Reads both the form's boxes and the texts of stored modifiers, so the two sides of the overlap
// test are built alike. "5-20" gives columns 5 to 20; "7" gives 7 to 7.
Span spanOf(const QString& rowText, const QString& colText)
{
    Span sp;
    sp.row = leadingNumber(rowText);
    const qsizetype dash = colText.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        sp.from = leadingNumber(colText.left(dash));
        sp.to = double(roundHalfEven(leadingNumber(colText.mid(dash + 1))));
    } else {
        sp.from = sp.to = leadingNumber(colText);
    }
    return sp;
}

// Compares columns only; the caller must have matched the rows. Both directions are needed because
// one range can enclose the other: for 1-80 and 10-20 neither end of the first lies in the second,
// but both ends of the second lie in the first. Ranges that share one column, as 5-20 and 20-30
// do, overlap.
bool overlaps(const Span& a, const Span& b)
{
    const auto inside = [](double x, const Span& s) { return x >= s.from && x <= s.to; };
    return inside(a.from, b) || inside(a.to, b) || inside(b.from, a) || inside(b.to, a);
}

// Works in three steps: the texts the type needs, then the cursor position, then the search for a
// stored modifier that would compete. The key found in the first step is used by the last; types
// without a From mapping leave it empty.
bool Checker::modifiers()
{
    const QString type = f.modifierWord();
    const QString from = f.from.text.trimmed();
    const QString to = f.to.text.trimmed();
    const QString fromBox = QStringLiteral("cmbFromModifier");
    const QString toBox = QStringLiteral("cmbToModifier");
    // Separates From and To in the stored modifier data. The duplicate searches take the part
    // before the first arrow as the key, so a From text of "A=>B" would be read back as "A"; that
    // is why mapping texts containing it are refused.
    const QString arrow = QStringLiteral("=>");
    QString key;
    if (type == QLatin1String("tap_spot")) {
        if (from.isEmpty())
            return fail(QStringLiteral("You must enter a 'Tap Spot Text' value."), kModifierTitle, fromBox);
        if (from.contains(arrow))
            return fail(QStringLiteral("The 'Tap Spot Text' value cannot contain the '=>' characters."), kModifierTitle, fromBox);
        if (to.isEmpty())
            return fail(QStringLiteral("You must enter a 'To' mapping value."), kModifierTitle, toBox);
        if (to.contains(arrow))
            return fail(QStringLiteral("The 'To' mapping value cannot contain the '=>' characters."), kModifierTitle, toBox);
        // The duplicate search below compares with regard to case, so the tap spot text is put in
        // capitals first.
        key = from.toUpper();
    } else if (type == QLatin1String("post_scan_delay")) {
        bool numeric = false;
        // The whole text must be a number here, so an empty box or "10ms" fails the conversion.
        // "1500" passes, while "10.5" fails the whole-number test and "2001" the upper limit.
        const double delay = from.toDouble(&numeric);
        if (!numeric || delay != std::floor(delay) || delay < 0 || delay > 2000)
            return fail(QStringLiteral("You must enter a valid 'Post Scan Delay' value from 0 to 2000 ms."), kModifierTitle,
                        fromBox);
    } else if (type == QLatin1String("scan_suffix")) {
        if (from.isEmpty())
            return fail(QStringLiteral("You must enter a 'Scan Suffix' value."), kModifierTitle, fromBox);
    } else if (type == QLatin1String("scan_prefix")) {
        if (from.isEmpty())
            return fail(QStringLiteral("You must enter a 'Scan Prefix' value."), kModifierTitle, fromBox);
    } else if (type == QLatin1String("key_translation")) {
        if (from.isEmpty())
            return fail(QStringLiteral("You must enter a 'From' mapping value."), kModifierTitle, fromBox);
        if (from.contains(arrow))
            return fail(QStringLiteral("The 'From' mapping value cannot contain the '=>' characters."), kModifierTitle, fromBox);
        if (to.isEmpty())
            return fail(QStringLiteral("You must enter a 'To' mapping value."), kModifierTitle, toBox);
        if (to.contains(arrow))
            return fail(QStringLiteral("The 'To' mapping value cannot contain the '=>' characters."), kModifierTitle, toBox);
        // Builds the key in its stored form, so a choice from the table is compared by its
        // mnemonic and not by the text shown in the box.
        key = ElementForm_KeyOf(f.from, keys, ElementForm_KeyPatterns(f.serverBuild), f.fromSecrets);
        // Below build 146 modifiers have no cursor position to tell them apart, so the key alone
        // must be unique. An update that keeps its key is let through, as the search would
        // otherwise find the modifier being edited.
        if (f.serverBuild < 146 && (f.originalFromMapping.isEmpty() || key != f.originalFromMapping)) {
            for (const auto& m : s.theseInputMods) {
                if (m->modifierType == type && m->modifierData.section(arrow, 0, 0) == key)
                    return fail(QStringLiteral("You cannot add a Key Remapping that already exists."), kModifierTitle, fromBox);
            }
        }
    }
    if (type == QLatin1String("regular_expressions") && f.regex.isEmpty())
        return fail(QStringLiteral("You must enter at least one Regular Expression."),
                    QStringLiteral("Invalid Regular Expression Data"), QStringLiteral("lvRegEx"));
    // The cursor boxes hold "n/a" below this build, so neither the position tests nor the search
    // by position can run.
    if (f.serverBuild < 146)
        return true;

    const QString rowBox = QStringLiteral("txtHostCursorRow");
    const QString colBox = QStringLiteral("txtHostCursorCol");
    const double row = std::floor(leadingNumber(f.hostCursorRow));
    f.hostCursorRow = numberText(row);
    if (row < 0 || row > 27)
        return fail(QStringLiteral("The host cursor row must be a value between 0 and 27."),
                    QStringLiteral("Invalid Host Cursor Row"), rowBox);
    // Collects the position under test for the overlap search; a single column is stored as a
    // range of one.
    Span mine;
    mine.row = row;
    const qsizetype dash = f.hostCursorCol.indexOf(QLatin1Char('-'));
    // Any '-' marks the column text as a range, which the five types listed here may use. A range
    // text is left as typed, unlike a single column, which is rewritten.
    if (dash >= 0) {
        static const QStringList kRangeTypes{QStringLiteral("key_translation"), QStringLiteral("clear_field"),
                                             QStringLiteral("tap_spot"), QStringLiteral("scan_prefix"),
                                             QStringLiteral("scan_suffix")};
        if (!kRangeTypes.contains(type))
            return fail(QStringLiteral("You cannot specify a host cursor column range for this type of Input Modifier."),
                        QStringLiteral("Invalid Host Cursor Column"), colBox);
        const Span range = spanOf(f.hostCursorRow, f.hostCursorCol);
        // The two ends must differ: "5-20" passes, while "7-7", "20-5" and "0-10" are refused.
        if (range.from < 1 || range.from > 132 || range.to < 1 || range.to > 132 || range.to <= range.from)
            return fail(QStringLiteral("The host cursor column range must be in a range between 1 and 132 and the 'from' "
                                       "must be less than the 'to' column."),
                        QStringLiteral("Invalid Host Cursor Column Range"), colBox);
        // A valid range has columns above zero, so a zero row would leave half a position.
        if (row == 0)
            return fail(kBothOrNone, QStringLiteral("Invalid Host Cursor Row/Column"), rowBox);
        // The screen's own column may lie inside the range, so this is a warning and the check
        // goes on.
        if (screenConditioned())
            warn(QStringLiteral("You have specified a Host Cursor Row and Column Range for this Input Modifier while the "
                                "parent Recognition Screen is also conditioned by a Cursor Row and Column.\r\n\r\n"
                                "This condition could cause prevent this Input Modifier from being processed for this "
                                "recognition screen."),
                 QStringLiteral("Possible Host Cursor Row/Column Conflict"));
        mine.from = range.from;
        mine.to = range.to;
    } else {
        const double col = std::floor(leadingNumber(f.hostCursorCol));
        f.hostCursorCol = numberText(col);
        if (col < 0 || col > 132)
            return fail(QStringLiteral("The host cursor column must be a value between 0 and 132."),
                        QStringLiteral("Invalid Host Cursor Column"), colBox);
        if ((row == 0) != (col == 0))
            return fail(kBothOrNone, QStringLiteral("Invalid Host Cursor Row/Column"), rowBox);
        // The exact comparison needs a single screen column, so it is skipped when the screen's
        // column text is itself a range. With the screen at row 5, column 10, a modifier at 5/10
        // passes and one at 5/12 is refused.
        if (!s.cursorCol.contains(QLatin1Char('-')) && row > 0 && col > 0 && screenConditioned()
            && (row != screenRow() || col != screenCol()))
            return fail(QStringLiteral("You have specified a Host Cursor Row and Column for this Input Modifier while the "
                                       "parent Recognition Screen is conditioned by a different Cursor Row and Column."
                                       "\r\n\r\nThis Input Modifier will never be processed for this recognition screen."),
                        QStringLiteral("Host Cursor Row/Column Conflict"), QString());
        mine.from = mine.to = col;
    }

    // Three types are searched for competing entries, and name is the wording used in the message.
    // The others are finished here.
    QString name;
    if (type == QLatin1String("key_translation"))
        name = QStringLiteral("Key Remapping");
    else if (type == QLatin1String("clear_field"))
        name = QStringLiteral("Clear Field On Data Entry");
    else if (type == QLatin1String("tap_spot"))
        name = QStringLiteral("Tap Spot Text");
    else
        return true;
    const bool updating = !f.originalFromMapping.isEmpty();
    // An update that changes neither key nor position passes at once, or it could collide with its
    // own stored entry. The cursor texts have been rewritten by now, so "5.0" counts as the
    // original "5". For clear_field the key is empty and this test cannot succeed.
    if (updating && key == f.originalFromMapping && f.hostCursorRow == f.originalCursorRow
        && f.hostCursorCol == f.originalCursorCol)
        return true;
    for (const auto& m : s.theseInputMods) {
        if (m->modifierType != type)
            continue;
        if (updating && m->modifierCursorRow == f.originalCursorRow && m->modifierCursorCol == f.originalCursorCol
            && (type != QLatin1String("clear_field") || m->modifierData == f.originalFromMapping))
            continue;
        // Key remappings and tap spots compete only when their keys match. Clear-field entries
        // have no key, so their positions alone decide.
        if (type != QLatin1String("clear_field") && m->modifierData.section(arrow, 0, 0) != key)
            continue;
        const Span theirs = spanOf(m->modifierCursorRow, m->modifierCursorCol);
        // Two entries without a cursor condition would also pass the overlap test below; testing
        // them first gives the plainer message. An entry at 0/0 and one at row 5 do not conflict,
        // because their rows differ.
        if (theirs.row == 0 && theirs.from == 0 && mine.row == 0 && mine.from == 0)
            return fail(QStringLiteral("You cannot add a ") + name + QStringLiteral(" that already exists."), kModifierTitle,
                        fromBox);
        // With a stored entry at row 5, columns 10-20, a new one at row 5, column 20 is refused,
        // while row 6, column 20 is accepted.
        if (theirs.row == mine.row && overlaps(theirs, mine))
            return fail(QStringLiteral("You cannot add a ") + name
                            + QStringLiteral(" with a cursor location that overlaps an existing modifier."),
                        kModifierTitle, fromBox);
    }
    return true;
}

// Drops the rules' return values because r already holds the outcome. A list mode not named here,
// "Reformatting" among them, returns a passing result without boxes.
ElementCheck Checker::run()
{
    const QString& mode = s.listMode;
    if (mode == QLatin1String("Strings"))
        strings();
    else if (mode == QLatin1String("Variables"))
        variables();
    else if (mode == QLatin1String("HostAPIs"))
        hostApis();
    else if (mode == QLatin1String("Responses"))
        responses();
    else if (mode == QLatin1String("Modifiers"))
        modifiers();
    return r;
}

} // namespace

QString ElementForm_KeyOf(const KeyChoice& choice, const MnemonicTable& table, const QStringList& patterns,
                          const ScriptSecrets& owner)
{
    // The index runs on from the table into the patterns: with 100 keys and 4 patterns, 0-99 are
    // keys and 100-103 patterns. Index -1, or one beyond the patterns, falls through to the typed
    // text, the one case that is recoded.
    if (choice.index >= 0 && choice.index < table.count())
        return table.mnemonic(choice.index);
    if (choice.index >= table.count() && choice.index - table.count() < patterns.size())
        return choice.text.trimmed();
    return Script_Recode(owner, choice.text.trimmed());
}

ElementCheck ScreenRecoMaintElement_Check(ElementForm& form, const ScreenEditState& state, const MnemonicTable& keys)
{
    return Checker(form, state, keys).run();
}

// Boxes are shown one after the other in the order recorded, so warnings appear even when the
// check passes and true is returned.
bool ScreenRecoMaintElement_Validate(ElementForm& form, const ScreenEditState& state, const MnemonicTable& keys,
                                     QString* focus)
{
    try {
        // The designer judges this mode by itself; the form is not examined and *focus is not
        // written.
        if (state.listMode == QLatin1String("Reformatting"))
            return ScreenReco_Design_Element_Validate();
        const ElementCheck check = ScreenRecoMaintElement_Check(form, state, keys);
        for (const ElementBox& box : check.boxes)
            ui::MsgBox(box.text, ui::Buttons::OK, ui::Icon::Exclamation, box.title);
        // Also written after a check that passed, when it becomes empty.
        if (focus)
            *focus = check.focus;
        // An exception derived from std::exception is reported in a box and turned into false, so
        // the caller sees a failed check; texts rewritten before it was thrown stay in the form.
        return check.ok;
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("ScreenRecoMaintElement_Validate"));
        return false;
    }
}

} // namespace qv::admin
