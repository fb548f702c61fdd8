/*
 * Checks the content of a Host API dialog before it is stored and turns stored selections into
 * label text. The check reads the form's boxes as numbers, writes the normalised numbers back into
 * the form and then looks at the shared thisHalcyraApi and the values of its required extras. The
 * first failed test shows a message and ends the check with the box to focus. The selection
 * functions stand apart from it: one splits a stored value into items, the other uses that split
 * to pick the labels.
 */
#include "admin/hosts/halcyracheck.h"

#include "admin/hostmodel/halcyraapi.h"
#include "platform/ui/prompt.h"

#include <QRegularExpression>

#include <cmath>

namespace qv::admin {

namespace {

// The result always holds a value, so returning it counts as a refusal even when the field is
// HalcyraField::None.
std::optional<HalcyraField> refuse(const QString& message, const char* title, HalcyraField focus)
{
    ui::MsgBox(message, ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
    return focus;
}

QString decimal(double v)
{
    // Format 'g' drops trailing zeros, so 3.0 is written as "3" and 2.50 as "2.5". From 1e15 on
    // the text switches to exponent form.
    return QString::number(v, 'g', 15);
}

} // namespace

double mHalcyraApi_NumericValue(const QString& text)
{
    // Anchored at the start and without an exponent part: " 12abc" gives 12, ".5" gives 0.5, "1e3"
    // gives 1.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+))"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

std::optional<HalcyraField> mHalcyraApi_Check(HalcyraApiForm& f)
{
    const QString inst = f.instance;
    // These names skip the number tests and stay as typed. The first four must match in exact
    // case, while anything beginning with "*API" passes in either case, such as "*api2".
    const bool named = inst == QLatin1String("*ALL") || inst == QLatin1String("*EXIT") || inst == QLatin1String("*ODD") ||
                       inst == QLatin1String("*EVEN") || inst.left(4).compare(QLatin1String("*API"), Qt::CaseInsensitive) == 0;
    if (!named) {
        const char* title = "Invalid Screen Instance";
        double n = mHalcyraApi_NumericValue(inst);
        bool greater = false;
        // A leading ">" makes the whole text read as 0, so it gets a second reading here: ">3"
        // gives 0 first and 3 once the sign is cut off. "-2" reads as -2, has no ">" and is
        // refused for its format.
        if (n <= 0) {
            if (!inst.startsWith(QLatin1Char('>')))
                return refuse(QStringLiteral("The Screen Instance must be in the format # or >#."), title, HalcyraField::Instance);
            greater = true;
            n = mHalcyraApi_NumericValue(inst.mid(1));
        }
        // Only the ">" form can still fail here, as with ">0" or ">abc".
        if (n <= 0)
            return refuse(QStringLiteral("The Screen Instance value must be greater than zero."), title, HalcyraField::Instance);
        // 2.5 differs from its floor 2 and is refused, while "2.0" passes and is rewritten as "2".
        if (n != std::floor(n))
            return refuse(QStringLiteral("The Screen Instance value must be an integer value."), title, HalcyraField::Instance);
        // Rebuilding from the parsed number drops whatever followed it: "> 4x" becomes ">4".
        f.instance = (greater ? QStringLiteral(">") : QString()) + decimal(n);
    }
    const double row = mHalcyraApi_NumericValue(f.cursorRow);
    const double col = mHalcyraApi_NumericValue(f.cursorCol);
    // Written back before the range tests, so the form holds the number that was judged even if it
    // is then refused. An empty box becomes "0".
    f.cursorRow = decimal(row);
    f.cursorCol = decimal(col);
    if (row < 0 || row > 27)
        return refuse(QStringLiteral("The host cursor row must be a value between 0 and 27."), "Invalid Host Cursor Row",
                      HalcyraField::CursorRow);
    if (col < 0 || col > 132)
        return refuse(QStringLiteral("The host cursor column must be a value between 0 and 132."),
                      "Invalid Host Cursor Column", HalcyraField::CursorCol);
    // Zero counts as unset: 0/0 and 5/10 pass, while 5/0 and 0/10 are both refused with the focus
    // on the row.
    if ((row == 0) != (col == 0))
        return refuse(QStringLiteral("The host cursor row and column must both be a value or must both be zero."),
                      "Invalid Host Row/Cursor Column", HalcyraField::CursorRow);
    const double screenRow = mHalcyraApi_NumericValue(f.screenCursorRow);
    const double screenCol = mHalcyraApi_NumericValue(f.screenCursorCol);
    // Compares only when this API has a full position and the screen has a row. For 5/10 here, a
    // screen at 5/10 or with row 0 passes and one at 5/12 is refused.
    if (row > 0 && col > 0 && screenRow > 0 && (screenRow != row || screenCol != col))
        return refuse(QStringLiteral("You have specified a Host Cursor Row and Column for this Host API while the parent "
                                     "Recognition Screen is conditioned by a different Cursor Row and Column.\r\n\r\n"
                                     "This Host API will never be processed for this recognition screen."),
                      "Host Cursor Row/Column Conflict", HalcyraField::None);
    // Has to come before the loop, which reads the selected API's extras through this pointer.
    if (!thisHalcyraApi)
        return refuse(QStringLiteral("You must select an API."), "Invalid API", HalcyraField::Action);
    for (const auto& extra : thisHalcyraApi->apiRequiredExtras) {
        if (mHalcyraApi_GetAPIValueByName(extra->extraName, false).isEmpty())
            return refuse(QStringLiteral("All required extras must have values."), "Missing Required Extras",
                          HalcyraField::None);
    }
    return std::nullopt;
}

QStringList mHalcyraApi_SelectionItems(const QString& value, const QString& separator)
{
    // Splitting an empty text would give one empty item, which could match a choice with empty
    // data; no items is the intended reading of an empty value.
    if (value.isEmpty())
        return {};
    return separator.isEmpty() ? QStringList{value} : value.split(separator);
}

QString mHalcyraApi_Extra_Multi_GetValues(const colValues& choices, const QString& value, const QString& separator,
                                          bool screenVariables, const QStringList& localIds, const QStringList& globalIds)
{
    const QStringList items = mHalcyraApi_SelectionItems(value, separator);
    QStringList labels;
    for (const auto& c : choices) {
        // Walking the choices and not the items means that a stored item matching no choice leaves
        // no label.
        if (items.contains(c->Value))
            labels << c->Name;
    }
    if (screenVariables) {
        for (const QString& id : localIds) {
            if (items.contains(QLatin1Char('%') + id + QLatin1Char('%')))
                labels << QStringLiteral("Local Screen Variable: ") + id;
        }
        // An id present in both lists gives one label of each kind.
        for (const QString& id : globalIds) {
            if (items.contains(QLatin1Char('%') + id + QLatin1Char('%')))
                labels << QStringLiteral("Global Screen Variable: ") + id;
        }
    }
    return labels.join(QLatin1Char('&'));
}

} // namespace qv::admin
