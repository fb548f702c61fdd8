// The analytics message host API's stored text and checks without the dialog.

#include "admin/analytics/messagetext.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Flattens the items into one text, so a comparison covers their number, order, names and values,
// and a failure prints them readably.
QString itemsText(const QList<TamselMessageItem>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i.name + QStringLiteral("=>") + i.value;
    return out.join(QStringLiteral(" ; "));
}

} // namespace

// The stored text is the id, a bar and the items in braces. The outer spaces of the customer are
// trimmed on building, and a message without items still gets its empty braces.
TEST(MessageText, StoredFormAndItsReading)
{
    TamselMessage m{QStringLiteral(" acme "), QStringLiteral("wms"), QStringLiteral("pick_done"),
                    {{QStringLiteral("order"), QStringLiteral("%ORDER%")}, {QStringLiteral("qty"), QStringLiteral("12")}}};
    EXPECT_EQ(TamselMessage_BuildText(m), QStringLiteral("com.acme.wms.pick_done|{\"order\":\"%ORDER%\",\"qty\":\"12\"}"));
    m.items.clear();
    EXPECT_EQ(TamselMessage_BuildText(m), QStringLiteral("com.acme.wms.pick_done|{}"));
    const TamselMessage back = TamselMessage_ReadText(QStringLiteral("com.acme.wms.pick_done|{}"));
    EXPECT_EQ(back.customer, QStringLiteral("acme"));
    EXPECT_EQ(back.system, QStringLiteral("wms"));
    EXPECT_EQ(back.event, QStringLiteral("pick_done"));
    EXPECT_TRUE(back.items.isEmpty());
    // An id of another shape is all event; pieces without a quoted ":" are skipped.
    const TamselMessage odd = TamselMessage_ReadText(QStringLiteral("acme.wms|{\"a\":\"1\",junk,\"b\"}"));
    // The id lacks the com. prefix and the four parts, so it is not split: customer stays empty
    // and the whole text lands in event, where it is not lost.
    EXPECT_EQ(odd.customer, QString());
    EXPECT_EQ(odd.event, QStringLiteral("acme.wms"));
    EXPECT_EQ(itemsText(odd.items), QStringLiteral("a=>1"));
}

// Every character class the item check admits comes back as it went in.
TEST(MessageText, RoundTripOverEveryAdmittedCharacterClass)
{
    // The names and values hold the signs that also shape the stored text, such as colons, bars
    // and braces. Commas, double quotes and backslashes are left out because the item check
    // refuses them. The pound sign's literal is split before the 5, as the compiler would
    // otherwise read that digit as part of the hex escape.
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"time", "06:30"},                                  // ":" in a value
        {"url", "http://wms.example.test:8080/a?b=c&d=e"},  // several ":" and URL signs
        {"a:b", "c"},                                       // ":" in a name
        {"braces", "{x}|[y]"},                              // braces, bar and brackets
        {"var", "%ORDER%-%SITE$%"},                         // screen variables
        {"spaces inside", "two  words"},
        {"quote", "it's 5 o'clock; 50% = half"},
        {"accents", "Caf\xc3\xa9 \xc2\xa3" "5 \xc3\x9f"},  // what Windows-1252 carries
        {"digits0123", "-12.5e3"},
        {"tail", "ends with }"},
        {"lead", "|{ begins like a body"},
    };
    TamselMessage m{QStringLiteral("acme"), QStringLiteral("wms-2"), QStringLiteral("shift_start"), {}};
    for (const auto& c : cases) {
        // The accented bytes are UTF-8; fromLatin1() would turn each of those letters into two
        // characters.
        const TamselMessageItem item{QString::fromUtf8(c.name), QString::fromUtf8(c.value)};
        // Only items the check admits belong in this test. It is given the items collected so far,
        // so names in the table must differ in more than letter case.
        ASSERT_FALSE(TamselMessage_ItemCheck(item.name, item.value, false, m.items).has_value()) << c.name;
        m.items.append(item);
        // Alone and together with all before it.
        const TamselMessage one = TamselMessage_ReadText(TamselMessage_BuildText({m.customer, m.system, m.event, {item}}));
        EXPECT_EQ(itemsText(one.items), itemsText({item})) << c.name;
    }
    const TamselMessage back = TamselMessage_ReadText(TamselMessage_BuildText(m));
    EXPECT_EQ(back.customer, m.customer);
    EXPECT_EQ(back.system, m.system);
    EXPECT_EQ(back.event, m.event);
    EXPECT_EQ(itemsText(back.items), itemsText(m.items));
}

// Blank counts as missing for both name and value, and commas, quotes, backslashes and control
// characters are refused in either. Uniqueness ignores letter case, so ORDER clashes with the
// existing Order. With editing set, the same name passes, since the item would otherwise clash
// with itself.
TEST(MessageText, ItemCheckInItsOrder)
{
    const QList<TamselMessageItem> items{{QStringLiteral("Order"), QStringLiteral("1")}};
    const struct {
        const char* name;
        const char* value;
        bool editing;
        const char* title;   // nullptr: passes
        // Compared only when a fault is expected; in the passing rows it is a filler.
        MessageField field;
    } cases[] = {
        {" ", "v", false, "Item Name is Required", MessageField::ItemName},
        {"a,b", "v", false, "Item Name is Invalid", MessageField::ItemName},
        {"a\"b", "v", false, "Item Name is Invalid", MessageField::ItemName},
        {"a\\b", "v", false, "Item Name is Invalid", MessageField::ItemName},
        {"a\tb", "v", false, "Item Name is Invalid", MessageField::ItemName},
        {"n", "  ", false, "Item Value is Required", MessageField::ItemValue},
        {"n", "1,2", false, "Item Value is Invalid", MessageField::ItemValue},
        {"n", "say \"hi\"", false, "Item Value is Invalid", MessageField::ItemValue},
        {"n", "C:\\temp", false, "Item Value is Invalid", MessageField::ItemValue},
        {"n", "two\nlines", false, "Item Value is Invalid", MessageField::ItemValue},
        {"ORDER", "2", false, "Item Name must be Unique", MessageField::ItemName},
        {" order ", "2", true, nullptr, MessageField::ItemName},   // editing keeps its name
        {"n", "v", false, nullptr, MessageField::ItemName},
    };
    for (const auto& c : cases) {
        const auto f = TamselMessage_ItemCheck(QString::fromLatin1(c.name), QString::fromLatin1(c.value), c.editing, items);
        // Stops the test when a fault is missing or unexpected, naming the row by its name and
        // value.
        ASSERT_EQ(f.has_value(), c.title != nullptr) << c.name << "/" << c.value;
        if (f) {
            EXPECT_EQ(f->title, QString::fromLatin1(c.title)) << c.name << "/" << c.value;
            EXPECT_EQ(f->field, c.field) << c.name << "/" << c.value;
        }
    }
}

// Covers the instance, the cursor pair and the three id parts. 3.0 is stored as 3 while 2.5 is
// refused, and *all fails where *ALL passes. A cursor pair is either 0,0 or has both numbers set:
// 28,1 fails on the row and 27,133 on the column. A dot is refused in an id part because it
// separates the parts in the stored text.
TEST(MessageText, DialogCheckAtItsLimits)
{
    const struct {
        const char* instance;
        const char* row;
        const char* col;
        const char* ids;     // customer|system|event
        const char* title;   // nullptr: passes
        // The instance box as expected after the check, which may rewrite it; nullptr skips that
        // comparison.
        const char* storedInstance;
    } cases[] = {
        {"3.0", "0", "0", "a|b|c", nullptr, "3"},
        {">2", "0", "0", "a|b|c", nullptr, ">2"},
        {">0", "0", "0", "a|b|c", "Invalid Screen Instance", nullptr},
        {"abc", "0", "0", "a|b|c", "Invalid Screen Instance", nullptr},
        {"*all", "0", "0", "a|b|c", "Invalid Screen Instance", nullptr},
        {"*api3", "0", "0", "a|b|c", nullptr, "*api3"},
        {"2.5", "0", "0", "a|b|c", "Invalid Screen Instance", nullptr},
        {"*EVEN", "0", "0", "a|b|c", nullptr, "*EVEN"},
        {"*ALL", "5", "0", "a|b|c", "Invalid Host Row/Cursor Column", "*ALL"},
        {"*ALL", "28", "1", "a|b|c", "Invalid Host Cursor Row", "*ALL"},
        {"*ALL", "27", "133", "a|b|c", "Invalid Host Cursor Column", "*ALL"},
        {"*ALL", "5", "11", "a|b|c", "Host Cursor Row/Column Conflict", "*ALL"},   // the screen holds 5, 10
        {"*ALL", "5", "10", "a|b|c", nullptr, "*ALL"},
        {"*ALL", "0", "0", " |b|c", "Customer Required", "*ALL"},
        {"*ALL", "0", "0", "a| |c", "System Required", "*ALL"},
        {"*ALL", "0", "0", "a|b|", "Event Required", "*ALL"},
        {"*ALL", "0", "0", "a.x|b|c", "Invalid Tamsel Message ID", "*ALL"},   // a pasted "."
        {"*ALL", "0", "0", "a|b|c|d", "Invalid Tamsel Message ID", "*ALL"},   // a "|" in the event
        {"*ALL", "0", "0", "Acme-1|w_m|e", nullptr, "*ALL"},
    };
    for (const auto& c : cases) {
        const QStringList ids = QString::fromLatin1(c.ids).split(QLatin1Char('|'));
        // Everything after the second bar is joined again, so a|b|c|d gives the event c|d and the
        // bar reaches the check.
        MessageBoxes b{QString::fromLatin1(c.instance), QString::fromLatin1(c.row), QString::fromLatin1(c.col),
                       ids.value(0), ids.value(1), ids.mid(2).join(QLatin1Char('|'))};
        // The screen's own cursor condition is row 5, column 10. The pair 5,11 conflicts with it,
        // 5,10 agrees, and 0,0 sets no condition of its own and so passes.
        const auto f = TamselMessage_Check(b, QStringLiteral("5"), QStringLiteral("10"));
        ASSERT_EQ(f.has_value(), c.title != nullptr) << c.instance << " " << c.row << "," << c.col << " " << c.ids;
        if (f)
            EXPECT_EQ(f->title, QString::fromLatin1(c.title)) << c.instance << " " << c.ids;
        if (c.storedInstance)
            EXPECT_EQ(b.instance, QString::fromLatin1(c.storedInstance)) << c.instance;
    }
    // Without a cursor condition on the screen any pair passes.
    MessageBoxes free{QStringLiteral("*ALL"), QStringLiteral("5"), QStringLiteral("11"), QStringLiteral("a"),
                      QStringLiteral("b"), QStringLiteral("c")};
    // The same 5,11 that conflicts in the table passes here, so the conflict depends on the
    // screen's pair and not on the numbers entered.
    EXPECT_FALSE(TamselMessage_Check(free, QStringLiteral("0"), QStringLiteral("0")).has_value());
}
