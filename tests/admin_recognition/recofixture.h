/*
 * Builds sample screens and a map by hand and puts the state they live in into a known condition
 * for each test. The three builder functions return fresh values, so a test may change its copy
 * freely. RecoListTest stores one map and reports the map file as read before a test, then clears
 * both afterwards, since they are not part of the fixture object and would reach the next test. A
 * derived fixture that overrides SetUp has to call this one first. Inside a test, fill loads a
 * list from ids and order reads the ids back from the rows.
 */
#pragma once
// A list of recognition screens and the server's maps that the list, export and import tests
// share: a screen with a known map, pages held out of page order and a graphical input, and a
// screen whose map the server lacks.

#include "tests/admin_hosts/hostdump.h"
#include "tests/admin_models/support.h"

#include "admin/core/readstate.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/screenmaps.h"

namespace qv::admin::test {

// A map of 2 × 3 cells, so each of its three layers has to hold exactly 6 characters, row after
// row.
inline clsScreenMap smallMap(const QString& name)
{
    clsScreenMap m;
    m.mapName = name;
    m.mapEmulation = QStringLiteral("5250");
    m.mapHostRows = 2;
    m.mapHostCols = 3;
    m.mapTextLayer = QStringLiteral(" AB CD");
    // The letter p is no hexadecimal digit, so the escape before it ends there and the string has
    // six characters.
    m.mapColorLayer = QString::fromUtf16(u"\x02\x07\x14\x02\x07p");
    // The length is given because the layer contains zero characters. Without it the string would
    // end at the first one and come out empty.
    m.mapAttributeLayer = QString::fromUtf16(u"\x00\x01\x08\x00\x00\x00", 6);
    m.mapInputFields = {QStringLiteral("START3END5")};
    return m;
}

inline clsRecoScreen orderEntry()
{
    clsRecoScreen s;
    s.id = QStringLiteral("OrderEntry");
    s.screenIndex = 1;
    s.screenEnabled = true;
    s.upscaleEnabled = true;
    // Row and column are both set here, which the export needs to write the pair. The screen Lost
    // has only one of them.
    s.viewportLockedRow = 2;
    s.viewportLockedCol = 3;
    s.inactivityTimeout = 600;
    s.mapFile = QStringLiteral("ord_screen");
    clsRecoString str;
    str.stringRow = 3;
    str.stringCol = 5;
    str.stringCaseSensitive = true;
    str.stringValue = QStringLiteral("ORDER");
    s.strings.Add(str, QStringLiteral("KEY1"));
    clsRecoInpMod mod;
    mod.modifierType = QStringLiteral("scan_suffix");
    mod.modifierData = QStringLiteral("[fldext]");
    s.inputModifiers.Add(mod, QStringLiteral("KEY1"));
    // Page 2 first: the file holds pages in page order all the same.
    clsRefScreen second;
    second.screenDeviceCols = 20;
    second.screenDeviceRows = 16;
    second.screenPage = 2;
    second.screenBackground = QStringLiteral("navy");
    second.screenDescription = QStringLiteral("Second");
    clsRefElement input;
    input.elementType = QStringLiteral("input");
    input.elementRow = 2;
    input.elementCol = 1;
    input.elementLength = 5;
    input.elementHostRow = 6;
    input.elementHostCol = 30;
    input.elementForeGround = QStringLiteral("white");
    input.elementBackGround = QStringLiteral("black");
    input.elementAttributes = QStringLiteral("0000");
    input.elementIsGUI = true;
    input.elementHeight = 1;
    input.elementValue = QStringLiteral("Qty");
    second.screenElements.Add(input, RefElement_Key(2, 1));
    // The key repeats the page's columns, rows and page number in this order, and must agree with
    // the fields above.
    s.reformatScreens.Add(second, RefScreen_Key(20, 16, 2));
    clsRefScreen first;
    first.screenDeviceCols = 20;
    first.screenDeviceRows = 16;
    first.screenPage = 1;
    first.screenDescription = QStringLiteral("First");
    clsRefElement constant;
    constant.elementType = QStringLiteral("constant");
    constant.elementRow = 1;
    constant.elementCol = 1;
    constant.elementForeGround = QStringLiteral("yellow");
    constant.elementBackGround = QStringLiteral("black");
    constant.elementAttributes = QStringLiteral("0000");
    constant.elementValue = QStringLiteral("HELLO");
    first.screenElements.Add(constant, RefElement_Key(1, 1));
    s.reformatScreens.Add(first, RefScreen_Key(20, 16, 1));
    return s;
}

// Complements orderEntry with cursor, event and variable settings, and with two things that do not
// survive an export and import: a locked column without a row and a map the server lacks.
inline clsRecoScreen lost()
{
    clsRecoScreen s;
    s.id = QStringLiteral("Lost");
    s.screenIndex = 2;
    s.cursor_row = 4;
    // Text, unlike the row, as a column can also be a range such as 3-10.
    s.cursor_col = QStringLiteral("10");
    s.event_start_pos = 7;
    s.viewportLockedCol = 5;   // one of two: not written
    s.mapFile = QStringLiteral("gone");
    clsRecoVar v;
    v.variableID = QStringLiteral("QTY$");
    v.variableRow = 5;
    v.variableCol = 2;
    v.variableLength = 4;
    s.variables.Add(v, v.variableID);
    return s;
}

// Flattens screens into text lines for comparing. They are taken by screenIndex and not by the
// order of adding, and each line starts with the screen's id, so a mismatch names its screen.
inline QStringList dumpScreens(const colRecoScreens& screens)
{
    Dump d;
    for (const auto& s : ItemsByIndex(screens, &clsRecoScreen::screenIndex))
        d.screen(QStringLiteral("screen[") + s->id + QStringLiteral("]."), *s);
    return d.lines;
}

// Base of the list, export and editor tests, with an empty list at the start.
class RecoListTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        screenMaps = colScreenMaps{};
        screenMaps.Add(smallMap(QStringLiteral("ord_screen")), QStringLiteral("ord_screen"));
        screenMapsRead = true;
        // Started and then completed, as after a real transfer. An import that brings maps is
        // refused while this file counts as not read completely.
        ServerFile_ReadStarted(QString::fromLatin1(kScreenMapsFile));
        ServerFile_ReadComplete(QString::fromLatin1(kScreenMapsFile));
        // A screen copied in an earlier test must not be there to paste in this one.
        copiedRecoScreen.reset();
    }
    void TearDown() override
    {
        ServerFile_ForgetReads();
        screenMaps = colScreenMaps{};
        screenMapsRead = false;
        copiedRecoScreen.reset();
        // The base is torn down last, the reverse of the set-up.
        ModelTest::TearDown();
    }
    // A list of the named screens, in this order, loaded.
    void fill(const QStringList& ids)
    {
        list.theseScreens.Clear();
        for (const QString& id : ids) {
            clsRecoScreen s;
            s.id = id;
            // Positions start at 1, as Count() is read before the screen is added.
            s.screenIndex = qint16(list.theseScreens.Count() + 1);
            list.theseScreens.Add(s, id);
        }
        list.ListLoad();
    }
    // Reads the ids from the first text of each row, so it shows the order the user sees and not
    // that of the collection. It is static so that tests can pass a target list of their own.
    static QStringList order(const ScreenRecoList& l)
    {
        QStringList ids;
        for (const auto& r : l.rows)
            ids << r.texts.at(0);
        return ids;
    }
    QStringList order() const { return order(list); }
    ScreenRecoList list;
};

} // namespace qv::admin::test
