// The recognition model: deep copies, page order, index order, and the alternate-keyboard pairs
// host entries share with device groups.

#include "admin/devices/altkeyboards.h"
#include "admin/hostmodel/recomodel.h"

#include <gtest/gtest.h>

using namespace qv::admin;

// Exercises the recognition and keyboard-pair collections directly, on objects built by hand,
// without a fixture or any files. The tests centre on the keys under which items are stored: what
// cloning does to them, how they are sorted, and when two count as equal. The index test differs
// in that it walks items by a number they hold themselves.
TEST(RecognitionModel, CloneCopiesEveryCollectionAndRenumbersTheElementKeys)
{
    colRecoScreens screens;
    clsRecoScreen s;
    s.id = QStringLiteral("S1");
    clsRecoString str;
    str.stringValue = QStringLiteral("A");
    // Keys with gaps and out of order show that cloning renumbers by position: KEY7 becomes KEY1
    // and KEY3 becomes KEY2.
    s.strings.Add(str, QStringLiteral("KEY7"));
    s.strings.Add(str, QStringLiteral("KEY3"));
    clsRefScreen page;
    page.screenDeviceCols = 20;
    page.screenDeviceRows = 16;
    page.screenPage = 2;
    clsRefElement e;
    e.elementType = QStringLiteral("constant");
    // The element's own row and column are left unset, so the clone can only have this key by
    // copying it.
    page.screenElements.Add(e, RefElement_Key(5, 12));
    // The clone replaces this key with one built from the page's columns, rows and number, giving
    // DEVICE20X16PAGE2.
    s.reformatScreens.Add(page, QStringLiteral("stale key"));
    screens.Add(s, s.id);

    const colRecoScreens copy = screens.Clone();
    const auto& c = *copy.Item(QStringLiteral("s1"));
    EXPECT_EQ(c.strings.keyAt(1), QStringLiteral("KEY1"));
    EXPECT_EQ(c.strings.Item(2)->stringKey, QStringLiteral("KEY2"));
    EXPECT_EQ(c.reformatScreens.keyAt(1), QStringLiteral("DEVICE20X16PAGE2"));
    EXPECT_EQ(c.reformatScreens.Item(1)->screenElements.keyAt(1), QStringLiteral("Row 05 Col 012"));

    // Changes go to the copy and the checks to the source; an item shared by both would show the
    // new text in each.
    c.strings.Item(1)->stringValue = QStringLiteral("changed");
    c.reformatScreens.Item(1)->screenElements.Item(1)->elementValue = QStringLiteral("changed");
    const auto& original = *screens.Item(1);
    EXPECT_EQ(original.strings.Item(1)->stringValue, QStringLiteral("A"));
    EXPECT_EQ(original.strings.Item(1)->stringKey, QStringLiteral("KEY7"));
    EXPECT_TRUE(original.reformatScreens.Item(1)->screenElements.Item(1)->elementValue.isEmpty());
    // Adding under a key that differs only in case is refused with false.
    EXPECT_FALSE(screens.Add(s, QStringLiteral("s1")));
}

TEST(RecognitionModel, PagesSortByNumberWithinASizeAndByTextAcrossSizes)
{
    colRefScreens pages;
    // An empty collection sorts to a list holding one empty string, not to an empty list, so code
    // looping over the result meets a blank key.
    EXPECT_EQ(pages.getSorted(), QStringList{QString()});
    for (const auto& [cols, rows, page] : {std::tuple{20, 16, 10}, {20, 16, 2}, {100, 8, 1}, {20, 16, 1}, {8, 40, 3}}) {
        clsRefScreen p;
        // The pages carry no size or number of their own here, so the order must come from the
        // keys.
        pages.Add(p, RefScreen_Key(cols, rows, page));
    }
    EXPECT_EQ(pages.getSorted(), (QStringList{"DEVICE100X8PAGE1", "DEVICE20X16PAGE1", "DEVICE20X16PAGE2",
                                              "DEVICE20X16PAGE10", "DEVICE8X40PAGE3"}));
}

TEST(RecognitionModel, IndexOrderTakesTheFirstItemOfEachIndexAndSkipsTheRest)
{
    colRecoAPIs apis;
    // The items get the numbers 10 to 14 in turn. Index 1 takes 11 and passes over 12, index 2
    // takes 14 and index 3 takes 10. There is no index 4, so the item with index 7 is not reached.
    for (qint16 index : {3, 1, 1, 7, 2}) {
        clsRecoHostAPI a;
        a.screenIndex = index;
        a.apiNumber = qint16(apis.Count() + 10);
        apis.Add(a, QStringLiteral("KEY") + QString::number(apis.Count() + 1));
    }
    QList<qint16> numbers;
    for (const auto& a : ItemsByIndex(apis, &clsRecoHostAPI::screenIndex))
        numbers << a->apiNumber;
    EXPECT_EQ(numbers, (QList<qint16>{11, 14, 10}));
}

TEST(AlternateKeyboards, OnePairPerOriginalKeyboardWhateverTheCase)
{
    colAltKeybrds pairs;
    ASSERT_TRUE(pairs.Add(QStringLiteral("OST40"), QStringLiteral("5250"), QStringLiteral("VX9"), QStringLiteral("5250"),
                          AltKeyboard_Key(QStringLiteral("OST40"), QStringLiteral("5250"))));
    EXPECT_EQ(pairs.keyAt(1), QStringLiteral("ALT-OST40 - 5250"));
    // The same keyboard in lower case makes an equal key, so the second pair is refused even
    // though its target is empty.
    EXPECT_FALSE(pairs.Add(QStringLiteral("ost40"), QStringLiteral("5250"), QString(), QString(),
                           AltKeyboard_Key(QStringLiteral("ost40"), QStringLiteral("5250"))));
    const colAltKeybrds copy = pairs.Clone();
    copy.Item(1)->toDeviceType = QStringLiteral("changed");
    EXPECT_EQ(pairs.Item(1)->toDeviceType, QStringLiteral("VX9"));
    EXPECT_TRUE(copy.Exists(QStringLiteral("alt-ost40 - 5250")));
}
