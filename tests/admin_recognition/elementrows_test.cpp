// The editor's element list: host API names and arguments by build, the cursor columns below
// build 146, labels and order per mode, the pop-up menu's items, and reordering.

#include "recofixture.h"

#include "admin/recognition/ui/elementrows.h"

using namespace qv::admin;
using namespace qv::admin::test;

namespace {

class ElementRows : public RecoListTest {
protected:
    void TearDown() override
    {
        // The paste buffer is global; left filled, it would enable Paste in a later test.
        copiedHostAPI.reset();
        RecoListTest::TearDown();
    }
    static QStringList column(const QList<ElementRow>& rows, int c)
    {
        QStringList out;
        // value() gives an empty text for a row with too few columns, so a short row fails the
        // comparison instead of the access.
        for (const auto& r : rows)
            out << r.texts.value(c);
        return out;
    }
    // Host APIs numbered by their data, in this row order.
    static ScreenEditState apis(const QStringList& data)
    {
        ScreenEditState s;
        s.listMode = QStringLiteral("HostAPIs");
        for (const QString& d : data) {
            clsRecoHostAPI a;
            a.apiData = d;
            a.apiNumber = 4;
            // The count is read before the element is added, so indexes run 1, 2, 3 and match the
            // keys. The data stays with its element when indexes change, which makes it the label
            // to follow.
            a.screenIndex = qint16(s.theseHostAPIs.Count() + 1);
            s.theseHostAPIs.Add(a, QStringLiteral("KEY") + QString::number(a.screenIndex));
        }
        return s;
    }
};

} // namespace

TEST_F(ElementRows, HostApiNamesAndArguments)
{
    struct Case {
        int number;
        const char* data;
        int build;
        const char* api;
        const char* arguments;
    } cases[] = {
        {13, "2", 150, "Scanner Control", "Enable One-Shot Scan"},
        {13, "3", 150, "Scanner Control", "3"},
        {14, "1", 150, "Beeper Command", "Short Beep"},
        {14, "4", 150, "Beeper Command", "Vibration"},
        {14, "0", 150, "Beeper Command", "0"},
        {25, "1", 150, "SIP Control", "Show SIP"},
        {25, "1", 151, "SIP Control", "Show Qwerty SIP"},
        {25, "5", 151, "SIP Control", "Show Control SIP"},
        {25, "01", 151, "SIP Control", "01"},
        {15, "x", 150, "Host API #15", "x"},
        {7, "ignored", 150, "Disconnect Device", ""},
        {28, "menu", 150, "Show BrioMenu", ""},
        {12, "notepad.exe", 150, "Run Remote Program/Command", "notepad.exe"},
        {33, "y", 150, "Host API #33", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.number).arg(QString::fromLatin1(c.data)).arg(c.build).toStdString());
        clsRecoHostAPI a;
        a.apiNumber = qint16(c.number);
        a.apiData = QString::fromLatin1(c.data);
        QString api, arguments;
        ScreenRecoMaint_HostAPIColumns(a, c.build, api, arguments);
        EXPECT_EQ(api, QString::fromLatin1(c.api));
        EXPECT_EQ(arguments, QString::fromLatin1(c.arguments));
    }
}

TEST_F(ElementRows, RowsPerModeInTheirOrder)
{
    ScreenEditState s;
    for (const auto& [row, col, text] : {std::tuple{9, 2, "nine"}, std::tuple{10, 1, "ten"}, std::tuple{9, 1, "nine-one"}}) {
        clsRecoString str;
        str.stringRow = qint16(row);
        str.stringCol = qint16(col);
        str.stringValue = QString::fromLatin1(text);
        s.theseStrings.Add(str, QStringLiteral("KEY") + QString::number(s.theseStrings.Count() + 1));
    }
    // Compared as text: "10" comes before "9".
    EXPECT_EQ(column(ScreenRecoMaint_Rows(s, 150), 0), (QStringList{"ten", "nine-one", "nine"}));

    // One state serves the whole test; the list mode alone decides which collection the rows come
    // from.
    s.listMode = QStringLiteral("Modifiers");
    for (const char* type : {"scan_suffix", "regular_expressions", "odd_type"}) {
        clsRecoInpMod m;
        m.modifierType = QString::fromLatin1(type);
        m.modifierData = QStringLiteral("d");
        s.theseInputMods.Add(m, QStringLiteral("KEY") + QString::number(s.theseInputMods.Count() + 1));
    }
    const auto modifiers = ScreenRecoMaint_Rows(s, 145);
    // Rows are ordered by the label shown, not by insertion. A type without a label shows its
    // stored word and here comes last.
    EXPECT_EQ(column(modifiers, 0), (QStringList{"Regular Expessions", "Scan Suffix", "odd_type"}));
    EXPECT_EQ(column(modifiers, 2), (QStringList{"n/a", "n/a", "n/a"}));   // below build 146
    EXPECT_TRUE(ScreenRecoMaint_Rows(s, 140).isEmpty());                    // no modifiers at 140
    EXPECT_EQ(column(ScreenRecoMaint_Rows(s, 146), 2), (QStringList{"0", "0", "0"}));

    s.listMode = QStringLiteral("Reformatting");
    for (const auto& [rows, cols] : {std::pair{8, 40}, std::pair{16, 20}}) {
        clsRefScreen p;
        p.screenDeviceRows = qint16(rows);
        p.screenDeviceCols = qint16(cols);
        p.screenPage = 1;
        s.theseReformatScreens.Add(p, RefScreen_Key(cols, rows, 1));
    }
    const auto pages = ScreenRecoMaint_Rows(s, 150);
    // Pages are also ordered as text, so "16" precedes "8" although the 8 x 40 page was added
    // first. The label names rows first, while the key below names columns first.
    EXPECT_EQ(column(pages, 0), (QStringList{"16 X 20 Page 1", "8 X 40 Page 1"}));
    EXPECT_EQ(pages.first().key, QStringLiteral("DEVICE20X16PAGE1"));

    s.listMode = QStringLiteral("Responses");
    clsRecoAutoRsp r;
    r.responseScript = QStringLiteral(" [encrypt 3,5E2A][enter] ");
    r.screenIndex = 1;
    s.theseResponses.Add(r, QStringLiteral("KEY1"));
    const QString shown = ScreenRecoMaint_Rows(s, 150).first().texts.at(2);
    EXPECT_FALSE(shown.contains(QStringLiteral("5E2A")));   // a stored secret is masked
    // Masking covers only the secret; the rest of the script stays readable, and the trailing
    // space is trimmed.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("[enter]")));
}

TEST_F(ElementRows, MovesAndDropsRenumber)
{
    struct Case {
        const char* name;
        std::function<bool(ScreenEditState&)> run;
        QStringList order;
    } cases[] = {
        {"1 on 3", [](ScreenEditState& s) { return ScreenRecoMaint_DropElement(s, 1, 2); }, {"b", "a", "c"}},
        {"3 on 1", [](ScreenEditState& s) { return ScreenRecoMaint_DropElement(s, 3, 0); }, {"c", "a", "b"}},
        {"on itself", [](ScreenEditState& s) { return ScreenRecoMaint_DropElement(s, 2, 1); }, {"a", "b", "c"}},
        {"below the last", [](ScreenEditState& s) { return ScreenRecoMaint_DropElement(s, 2, -1); }, {"a", "b", "c"}},
        {"up on the first", [](ScreenEditState& s) { return ScreenRecoMaint_MoveElement(s, 0, -1); }, {"a", "b", "c"}},
        {"down", [](ScreenEditState& s) { return ScreenRecoMaint_MoveElement(s, 1, 2); }, {"a", "c", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenEditState s = apis({"a", "b", "c"});
        // The return value and ChangesMade must both be true exactly when the order changed, so a
        // move without effect does not mark the screen as edited.
        EXPECT_EQ(c.run(s), c.order != QStringList({"a", "b", "c"}));
        EXPECT_EQ(s.ChangesMade, c.order != QStringList({"a", "b", "c"}));
        QStringList order;
        for (const auto& a : ItemsByIndex(s.theseHostAPIs, &clsRecoHostAPI::screenIndex))
            order << a->apiData;
        EXPECT_EQ(order, c.order);
        // The displayed rows must follow the new indexes too; column 3 holds the arguments, which
        // here are the data letters.
        EXPECT_EQ(column(ScreenRecoMaint_Rows(s, 150), 3), c.order);
    }
}

TEST_F(ElementRows, MenuItemsPerMode)
{
    ElementMenuState m = ScreenRecoMaint_MenuState(QStringLiteral("HostAPIs"), 0, 3, false);
    EXPECT_TRUE(m.copyPaste && m.moveUpDown && m.separator0);
    // Row 0 of 3 is the first, so it can only move down.
    EXPECT_FALSE(m.moveUpEnabled);
    EXPECT_TRUE(m.moveDownEnabled && m.copyEnabled && m.editEnabled);
    EXPECT_FALSE(m.pasteEnabled);
    copiedHostAPI = std::make_shared<clsRecoHostAPI>();
    // Paste needs a filled buffer but no selected row (-1).
    EXPECT_TRUE(ScreenRecoMaint_MenuState(QStringLiteral("HostAPIs"), -1, 3, false).pasteEnabled);

    m = ScreenRecoMaint_MenuState(QStringLiteral("Reformatting"), -1, 2, true);
    EXPECT_TRUE(m.copyPage && m.copyPageTo && m.movePage);
    // Page commands are present in this mode but stay disabled without a selection; the last
    // argument decides whether copyPageTo is offered.
    EXPECT_FALSE(m.copyPageEnabled || m.designEnabled || m.editEnabled || m.moveUpDown || m.copyPaste);
    EXPECT_FALSE(ScreenRecoMaint_MenuState(QStringLiteral("Reformatting"), 0, 2, false).copyPageTo);

    m = ScreenRecoMaint_MenuState(QStringLiteral("Responses"), 2, 3, false);
    // Row 2 of 3 is the last, so it can only move up.
    EXPECT_TRUE(m.moveUpEnabled);
    EXPECT_FALSE(m.moveDownEnabled || m.copyPaste || m.separator0);
    // For strings, Design is available even with an empty list, unlike for pages, where it was
    // disabled without a selection.
    EXPECT_TRUE(ScreenRecoMaint_MenuState(QStringLiteral("Strings"), -1, 0, false).designEnabled);
}
