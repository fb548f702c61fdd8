/*
 * Turns an analytics message into its one-line stored text, reads such a text back, and checks
 * what was typed before it may become one. The text has no escaping: building simply joins the
 * pieces, and reading splits them at the same separators. The checks make that work by refusing
 * the characters that would be taken for separators. No state is kept here, but the dialog check
 * rewrites the instance and cursor boxes it is given, so values are to be taken from the boxes
 * after it has returned no fault. A check stops at its first fault.
 */
#include "admin/analytics/messagetext.h"

#include "admin/core/textroutines.h"

#include <QStringList>

#include <cmath>

namespace qv::admin {

namespace {

const QLatin1Char kQuote('"');

// Codes below 0x20 and 0x7F count, so a tab or a line break does, while a space (0x20) does not.
bool hasControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// What an id part may hold: what typing lets in (letters, "-", "_") and digits; a "." or "|"
// would move the parts when the text is read back.
bool idPartOk(const QString& part)
{
    // The ASCII ranges are spelled out because QChar::isLetter would also let in accented letters.
    // An empty part passes here; TamselMessage_Check refuses it in an earlier pass.
    for (QChar c : part) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
                        || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

MessageFault fault(MessageField field, const QString& message, const QString& title)
{
    return MessageFault{field, message, title};
}

} // namespace

QString TamselMessage_BuildText(const TamselMessage& m)
{
    // Customer acme, system crm, event login and the item user = bob give
    // com.acme.crm.login|{"user":"bob"}. Without items the text ends in |{}. Only the id parts are
    // trimmed; names and values go in as they are.
    QString text = QStringLiteral("com.") + m.customer.trimmed() + QLatin1Char('.') + m.system.trimmed()
                   + QLatin1Char('.') + m.event.trimmed() + QStringLiteral("|{");
    QStringList pieces;
    for (const TamselMessageItem& i : m.items)
        pieces << kQuote + i.name + QStringLiteral("\":\"") + i.value + kQuote;
    return text + pieces.join(QLatin1Char(',')) + QLatin1Char('}');
}

TamselMessage TamselMessage_ReadText(const QString& text)
{
    TamselMessage m;
    const qsizetype p = text.indexOf(QLatin1Char('|'));
    const QString id = p < 0 ? text : text.left(p);
    const QStringList parts = id.split(QLatin1Char('.'));
    // "com.acme.crm.login" splits into four parts and the first is dropped without being compared
    // with "com". For any other count the whole id is kept as the event, so none of it is lost.
    if (parts.size() == 4) {
        m.customer = parts.at(1);
        m.system = parts.at(2);
        m.event = parts.at(3);
    } else {
        m.event = id;
    }
    if (p < 0)
        return m;
    // Skips the "|" and the brace after it, and the next line drops the closing brace. Both go by
    // position alone. From "|{}" an empty body remains, whose single empty piece is skipped in the
    // loop.
    QString body = text.mid(p + 2);
    body.chop(1);
    for (const QString& piece : body.split(QLatin1Char(','))) {
        QString t = piece.trimmed();
        const qsizetype sep = t.indexOf(QStringLiteral("\":\""));
        // sep + 4 is the smallest size at which the closing quote is not also the quote that opens
        // the value. The five characters "a":" start and end with a quote but need six, so they
        // are skipped.
        if (sep < 0 || !t.startsWith(kQuote) || !t.endsWith(kQuote) || t.size() < sep + 4)
            continue;
        const QString name = t.mid(1, sep - 1).trimmed();
        // For "a":"b" the size is 7 and sep is 2: the name is the one character from 1, the value
        // the 7 - 2 - 4 = 1 character from 5.
        const QString value = t.mid(sep + 3, t.size() - sep - 4).trimmed();
        // An empty name counts as known from the start, so the test that drops repeated names
        // drops nameless items too. Of "User" and a later "user" the first one stays.
        bool known = name.isEmpty();
        for (const TamselMessageItem& i : m.items)
            known = known || i.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            m.items.append({name, value});
    }
    return m;
}

bool TamselMessage_IsApiInstance(const QString& instance)
{
    // Only the prefix is compared; whatever follows "*API" is not looked at.
    return instance.startsWith(QLatin1String("*API"), Qt::CaseInsensitive);
}

QStringList TamselMessage_InstanceChoices()
{
    QStringList c{QStringLiteral("*ALL"), QStringLiteral("*EXIT"), QStringLiteral("*ODD"), QStringLiteral("*EVEN")};
    for (int n = 1; n <= 8; ++n)
        c << QString::number(n) << QLatin1Char('>') + QString::number(n);
    for (int n = 1; n <= 10; ++n)
        c << QStringLiteral("*API") + QString::number(n);
    return c;
}

std::optional<MessageFault> TamselMessage_Check(MessageBoxes& b, const QString& screenCursorRow,
                                                const QString& screenCursorCol)
{
    const QString instance = b.instance;
    // These four names must match in exact case, so "*all" goes on to the number tests, whereas
    // the API form is accepted in any case.
    const bool named = instance == QLatin1String("*ALL") || instance == QLatin1String("*EXIT")
                       || instance == QLatin1String("*ODD") || instance == QLatin1String("*EVEN");
    if (!named && !TamselMessage_IsApiInstance(instance)) {
        const QString title = QStringLiteral("Invalid Screen Instance");
        double n = Val(instance);
        bool greater = false;
        // Written as a negation so that a NaN would land here as well. A text without a number
        // above 0 gets a second chance only if it starts with ">", and then the rest is read as
        // the number.
        if (!(n > 0)) {
            if (!instance.startsWith(QLatin1Char('>')))
                return fault(MessageField::Instance, QStringLiteral("The Screen Instance must be in the format # or >#."), title);
            greater = true;
            n = Val(instance.mid(1));
        }
        // Zero and negative numbers can reach these tests only in the ">" form, since a bare one
        // has already returned. The integer test comes before the sign test, so -2.5 after ">" is
        // reported as not being an integer.
        if (n == 0)
            return fault(MessageField::Instance, QStringLiteral("The Screen Instance value must be greater than zero."), title);
        if (n != std::floor(n))
            return fault(MessageField::Instance, QStringLiteral("The Screen Instance value must be an integer value."), title);
        if (n < 0)
            return fault(MessageField::Instance, QStringLiteral("The Screen Instance must be in the format # or >#."), title);
        // The box gets the plain form, such as ">5". This happens before the cursor tests, so the
        // instance may be rewritten even when a later fault is returned.
        b.instance = (greater ? QStringLiteral(">") : QString()) + QString::number(qint64(n));
    }
    // Fractions are cut off, not rounded: 27.9 becomes 27 and passes the range, and -0.5 becomes
    // 0. The boxes are rewritten before the range tests, so a refused box shows the number that
    // was judged.
    const qint64 row = qint64(std::trunc(Val(b.cursorRow)));
    const qint64 col = qint64(std::trunc(Val(b.cursorCol)));
    b.cursorRow = QString::number(row);
    b.cursorCol = QString::number(col);
    if (row < 0 || row > 27)
        return fault(MessageField::CursorRow, QStringLiteral("The host cursor row must be a value between 0 and 27."),
                     QStringLiteral("Invalid Host Cursor Row"));
    if (col < 0 || col > 132)
        return fault(MessageField::CursorCol, QStringLiteral("The host cursor column must be a value between 0 and 132."),
                     QStringLiteral("Invalid Host Cursor Column"));
    // Row 5 with column 0 and row 0 with column 5 are both refused, and both point at the row box.
    if ((col > 0 && row == 0) || (row > 0 && col == 0))
        return fault(MessageField::CursorRow,
                     QStringLiteral("The host cursor row and column must both be a value or must both be zero."),
                     QStringLiteral("Invalid Host Row/Cursor Column"));
    const double screenRow = Val(screenCursorRow);
    const double screenCol = Val(screenCursorCol);
    // The test applies only when both sides set a cursor row. Row 5, column 10 against a screen at
    // row 5, column 20 is a conflict; a screen row of 0 sets no condition.
    if (row > 0 && col > 0 && screenRow > 0 && (screenRow != double(row) || screenCol != double(col)))
        return fault(MessageField::CursorRow,
                     QStringLiteral("You have specified a Host Cursor Row and Column for this Host API while the parent "
                                    "Recognition Screen is conditioned by a different Cursor Row and Column.\r\n\r\n"
                                    "This Host API will never be processed for this recognition screen."),
                     QStringLiteral("Host Cursor Row/Column Conflict"));
    // One table serves both passes below; text points into the caller's boxes.
    const struct {
        QString* text;
        MessageField field;
        const char* word;
        const char* required;
        const char* title;
    } parts[] = {
        {&b.customer, MessageField::Customer, "Customer", "You must enter a Customer for the Tamsel Message ID.", "Customer Required"},
        {&b.system, MessageField::System, "System", "You must enter a System for the Tamsel Message ID.", "System Required"},
        {&b.event, MessageField::Event, "Event", "You must enter an Event for the Tamsel Message ID.", "Event Required"},
    };
    // All three parts are tested for being empty before any is tested for its characters, so a
    // missing Event is reported ahead of a bad character in Customer.
    for (const auto& p : parts)
        if (p.text->trimmed().isEmpty())
            return fault(p.field, QString::fromLatin1(p.required), QString::fromLatin1(p.title));
    for (const auto& p : parts)
        if (!idPartOk(p.text->trimmed()))
            return fault(p.field,
                         QStringLiteral("The ") + QString::fromLatin1(p.word)
                             + QStringLiteral(" of the Tamsel Message ID may hold only letters, digits, \"-\" and \"_\"."),
                         QStringLiteral("Invalid Tamsel Message ID"));
    return std::nullopt;
}

std::optional<MessageFault> TamselMessage_ItemCheck(const QString& name, const QString& value, bool editing,
                                                    const QList<TamselMessageItem>& items)
{
    // The trimmed copies are what is judged, and they are not handed back to the caller. The name
    // is tested completely before the value.
    const QString n = name.trimmed();
    const QString v = value.trimmed();
    const QString nameBad = QStringLiteral("Item Name is Invalid");
    const QString valueBad = QStringLiteral("Item Value is Invalid");
    if (n.isEmpty())
        return fault(MessageField::ItemName, QStringLiteral("You must enter an Item Name for Message Items."),
                     QStringLiteral("Item Name is Required"));
    // A comma separates items and a double quote delimits names and values, so either one inside a
    // name would split the item differently when it is read back.
    if (n.contains(QLatin1Char(',')))
        return fault(MessageField::ItemName, QStringLiteral("The Item Name cannot contain a comma(,)."), nameBad);
    if (n.contains(kQuote))
        return fault(MessageField::ItemName, QStringLiteral("The Item Name cannot contain a double-quote(\")."), nameBad);
    if (n.contains(QLatin1Char('\\')))
        return fault(MessageField::ItemName, QStringLiteral("The Item Name cannot contain a backslash(\\)."), nameBad);
    // Trimming has already removed tabs and line breaks at the ends, so only those inside the name
    // are refused.
    if (hasControl(n))
        return fault(MessageField::ItemName, QStringLiteral("The Item Name cannot contain a line break, tab or other control character."), nameBad);
    if (v.isEmpty())
        return fault(MessageField::ItemValue, QStringLiteral("You must enter an Item Value for Message Items."),
                     QStringLiteral("Item Value is Required"));
    if (v.contains(QLatin1Char(',')))
        return fault(MessageField::ItemValue, QStringLiteral("The Item Value cannot contain a comma(,)."), valueBad);
    if (v.contains(kQuote))
        return fault(MessageField::ItemValue, QStringLiteral("The Item Value cannot contain a double-quote(\")."), valueBad);
    if (v.contains(QLatin1Char('\\')))
        return fault(MessageField::ItemValue, QStringLiteral("The Item Value cannot contain a backslash(\\)."), valueBad);
    if (hasControl(v))
        return fault(MessageField::ItemValue, QStringLiteral("The Item Value cannot contain a line break, tab or other control character."), valueBad);
    // Compared without regard to case because TamselMessage_ReadText keeps only the first of two
    // such names. An item being edited would find its own name in the list, hence the exception.
    if (!editing)
        for (const TamselMessageItem& i : items)
            if (i.name.trimmed().compare(n, Qt::CaseInsensitive) == 0)
                return fault(MessageField::ItemName, QStringLiteral("The Item Name already exists."),
                             QStringLiteral("Item Name must be Unique"));
    return std::nullopt;
}

} // namespace qv::admin
