// Web-service API definitions and their action strings: loading halcyraapidefs.xml, escaping
// values, building, recognising and opening a stored host API.

#include "tests/admin_models/support.h"

#include "admin/core/startup.h"
#include "admin/hostmodel/halcyraapi.h"
#include "admin/hostmodel/halcyradefs.h"

using namespace qv::admin;

namespace {

// Loads the real definitions from the data folder before each test and clears the global state
// that the API functions work on: the selected definition, its active values and its inactive
// values.
class HalcyraApis : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
        ASSERT_TRUE(HalcyraApiDefs_Load());
        // Building and opening take no definition or value lists as arguments; they read and fill
        // these globals. Without the reset, values from one test would end up in the strings built
        // by the next.
        thisHalcyraApi.reset();
        apiValues = colValues{};
        inactiveApiValues = colValues{};
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, with the base class last, so other tests find neither this
        // folder nor the loaded definitions.
        setProgramFolder(QString());
        halcyraApiDefs = colHalcyraApis{};
        ModelTest::TearDown();
    }
    // Stores the parameter name as both the name and the key, which is how the values are looked
    // up later.
    static void set(colValues& values, const char* name, const QString& value)
    {
        values.Add(QString::fromLatin1(name), value, QString::fromLatin1(name));
    }
    static clsRecoHostAPI element(const QString& data, const QString& inactive = {})
    {
        clsRecoHostAPI e;
        // Host API number 12 is the one described as "Run Remote Program/Command"; the web-service
        // text travels in its data.
        e.apiNumber = 12;
        e.apiData = data;
        e.inactiveExtras = inactive;
        return e;
    }
};

// The fixed head of a stored string: exactly four comma-separated parts, the last being the key
// parameter as name=value. The other parameters follow, each after a semicolon.
const QString kStock = QStringLiteral("[broadcast],inventory,lookup,service=stock");

} // namespace

TEST_F(HalcyraApis, DefinitionsLoadEveryKindOfParameter)
{
    // The checks below go through one definition by kind: static, required, optional and grouped
    // parameters. Parameters are looked up by their label, such as "Item Number", and numeric
    // positions count from 1.
    ASSERT_EQ(halcyraApiDefs.Count(), 2);
    EXPECT_EQ(HalcyraApiDefs_GetFileDate(), QStringLiteral("2024-04-02"));
    const auto stock = mHalcyraApi_GetAPIDefinition(QStringLiteral("Stock Lookup"));
    ASSERT_TRUE(stock);
    EXPECT_FALSE(stock->apiAllowUserExtras);
    EXPECT_EQ(stock->apiStaticExtras.Item(QStringLiteral("format"))->Value, QStringLiteral("short"));
    const auto item = stock->apiRequiredExtras.Item(QStringLiteral("Item Number"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->extraRequired);
    EXPECT_EQ(item->extraValues.Item(1)->valueType, QStringLiteral("single_selection"));
    EXPECT_EQ(item->extraValues.Item(1)->valueOption, QStringLiteral("screen_variable"));
    EXPECT_EQ(item->extraValues.Item(1)->valueValues.Item(QStringLiteral("Last Item"))->Value, QStringLiteral("%last%"));
    EXPECT_EQ(stock->apiOptionalExtras.Item(QStringLiteral("Bins"))->extraValues.Item(1)->valueSeparator, QStringLiteral("|"));
    const auto group = stock->apiOptionalExtraGroups.Item(QStringLiteral("Reorder"));
    ASSERT_TRUE(group);
    // A group has one key parameter, here reorder_qty, which is told apart from the group's other
    // members.
    EXPECT_EQ(mHalcyraApi_GetExtraGroupKeyExtra(*group)->extraName, QStringLiteral("reorder_qty"));
    EXPECT_TRUE(group->extraGroupExtras.Item(1)->extraRequired);
    EXPECT_FALSE(group->extraGroupExtras.Item(2)->extraRequired);   // "Y" is not "true"
    EXPECT_TRUE(mHalcyraApi_GetAPIDefinition(QStringLiteral("Raise Event"))->apiAllowUserExtras);
    // Definition names are matched case-sensitively, so the lower-case form finds nothing.
    EXPECT_FALSE(mHalcyraApi_GetAPIDefinition(QStringLiteral("stock lookup")));
}

TEST_F(HalcyraApis, FirstOfEveryDuplicateStaysAndOnlyOptionalGroupsAreRead)
{
    // A second load replaces the definitions from SetUp instead of adding to them: the count goes
    // from 2 to 1.
    setProgramFolder(QStringLiteral(QV_FIXTURES_DIR "/admin_hosts"));
    ASSERT_TRUE(HalcyraApiDefs_Load());
    ASSERT_EQ(halcyraApiDefs.Count(), 1);
    const auto& api = *halcyraApiDefs.Item(1);
    EXPECT_EQ(api.apiName, QStringLiteral("First"));
    EXPECT_FALSE(api.apiAllowUserExtras);   // "y" is not "Y"
    EXPECT_EQ(api.apiStaticExtras.Count(), 1);
    // When a static parameter is defined twice, the first value stays and the later one is dropped
    // without a message. The same rule leaves a single choice in the required parameter below.
    EXPECT_EQ(api.apiStaticExtras.Item(1)->Value, QStringLiteral("1"));
    ASSERT_EQ(api.apiRequiredExtras.Count(), 1);
    EXPECT_EQ(api.apiRequiredExtras.Item(1)->extraValues.Item(1)->valueValues.Count(), 1);
    // A group in the required section is not read, so this list stays empty while the optional
    // section delivers its one group.
    EXPECT_EQ(api.apiRequiredExtraGroups.Count(), 0);
    ASSERT_EQ(api.apiOptionalExtraGroups.Count(), 1);
    const auto& members = api.apiOptionalExtraGroups.Item(1)->extraGroupExtras;
    EXPECT_FALSE(members.Item(1)->extraRequired);
    EXPECT_FALSE(members.Item(2)->extraRequired);
    EXPECT_TRUE(members.Item(3)->extraRequired);
    EXPECT_TRUE(members.Item(3)->extraValues.Item(1)->valueType.isEmpty());   // free text
    EXPECT_EQ(api.apiOptionalExtras.Count(), 0);
    EXPECT_EQ(HalcyraApiDefs_GetFileDate(), QStringLiteral("2023-11-30"));

    // A well-formed file without a usable definition still loads as true. The result is an empty
    // list and "n/a" for the date, and the user is not bothered with a message.
    writeFile("halcyraapidefs.xml", "<apis date=\"1\"><api><description>x</description></api></apis>");
    setProgramFolder(dir.path());
    EXPECT_TRUE(HalcyraApiDefs_Load());
    EXPECT_EQ(halcyraApiDefs.Count(), 0);
    EXPECT_EQ(HalcyraApiDefs_GetFileDate(), QStringLiteral("n/a"));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(HalcyraApis, MissingAndUnreadableFilesNameTheirHeading)
{
    // Loading and reading the date each open the file and each report their own failure, so two
    // calls give two messages. The headings differ only in the colon: messages 0 and 2 come from
    // the load, 1 and 3 from the date.
    setProgramFolder(dir.path());
    EXPECT_FALSE(HalcyraApiDefs_Load());
    EXPECT_EQ(HalcyraApiDefs_GetFileDate(), QStringLiteral("n/a"));
    writeFile("halcyraapidefs.xml", "<halcyraapis>");
    // The unclosed root element cannot be parsed, yet the load returns true; only a missing file
    // gives false. A caller cannot take true to mean that definitions are present.
    EXPECT_TRUE(HalcyraApiDefs_Load());
    EXPECT_EQ(HalcyraApiDefs_GetFileDate(), QStringLiteral("n/a"));
    ASSERT_EQ(boxes().size(), 4);
    const QString missing = QStringLiteral("\r\n\r\nThe 'halcyraapidefs.xml' file was not found in the folder with "
                                           "the Quorvantis Administrator.");
    EXPECT_EQ(boxes()[0].text, QStringLiteral("Halcyra Api Definitions Load Error:") + missing);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("Halcyra Api Definitions Load Error") + missing);
    EXPECT_TRUE(boxes()[2].text.startsWith(QStringLiteral("Halcyra Api Definitions Load Error:\r\n\r\nURL: ")));
    EXPECT_TRUE(boxes()[3].text.startsWith(QStringLiteral("Halcyra Api Definitions Load Error\r\n\r\nURL: ")));
    for (const auto& b : boxes())
        EXPECT_EQ(b.icon, qv::ui::Icon::Exclamation);
}

TEST_F(HalcyraApis, ValuesAreEscapedOnlyForTheirThreeSeparators)
{
    struct Case { const char* value; const char* escaped; const char* back; };
    // Comma, semicolon and equals sign separate the parts of a stored string, so within a value
    // they are written as their hex codes 2C, 3B and 3D. Square brackets are left as they are,
    // even though the escapes use them.
    const Case cases[] = {
        {"a,b;c=d", "a[hex 2C]b[hex 3B]c[hex 3D]d", "a,b;c=d"},
        {"[hex 2C]", "[hex 2C]", ","},               // a literal escape reads back as a comma
        {"[HEX 2C]", "[HEX 2C]", "[HEX 2C]"},        // capitals are not an escape
        {"[x]", "[x]", "[x]"},
    };
    for (const Case& c : cases) {
        const QString escaped = mHalcyraApi_Encode_Special_Characters(QString::fromLatin1(c.value));
        EXPECT_EQ(escaped, QString::fromLatin1(c.escaped)) << c.value;
        EXPECT_EQ(mHalcyraApi_Decode_Special_Characters(escaped), QString::fromLatin1(c.back)) << c.value;
    }
}

TEST_F(HalcyraApis, BuiltStringWritesRequiredParametersAlwaysAndOptionalOnlyWithAValue)
{
    // The values cover one kind each: item is required and needs escaping, note is optional and
    // empty, reorder_vendor belongs to an optional group, and bins is inactive.
    thisHalcyraApi = mHalcyraApi_GetAPIDefinition(QStringLiteral("Stock Lookup"));
    set(apiValues, "item", QStringLiteral("A,1"));
    set(apiValues, "note", QString());
    set(apiValues, "reorder_vendor", QStringLiteral("V=2"));
    set(apiValues, "mine", QStringLiteral("x"));   // no user parameters for this API
    set(inactiveApiValues, "bins", QStringLiteral("F|B;"));
    const QString built = mHalcyraApi_BuildAPIString();
    // After the head come the static value, the required parameters and then the optional ones.
    // The required site has no value but is still written as "site=", while the empty optional
    // note is left out. The comma in "A,1" becomes [hex 2C].
    EXPECT_EQ(built, kStock + QStringLiteral(";format=short;item=A[hex 2C]1;site=;reorder_vendor=V[hex 3D]2"));
    // Inactive values never enter the API string; they are saved in a text of their own with the
    // same escaping. The bar is no separator of that text, so only the semicolon in "F|B;" is
    // replaced.
    EXPECT_EQ(mHalcyraApi_InactiveExtrasSave(), QStringLiteral("bins=F|B[hex 3B]"));
    // A recognised string gives the description of its definition, and one that is not recognised
    // gives an empty text.
    EXPECT_EQ(mHalcyraApi_IsHalcyraApi(built), QStringLiteral("Look up stock of an item"));

    // Opening it again gives the same values; the static value always comes from the definition.
    ASSERT_TRUE(mHalcyraApi_Open(element(built + QStringLiteral(";format=long"), mHalcyraApi_InactiveExtrasSave()),
                                 QStringLiteral("mHalcyraApi_Update")));
    // The last argument chooses the list: false reads the active values and true the inactive
    // ones. That is why bins is empty in the first and "F|B;" in the second, already decoded.
    EXPECT_EQ(mHalcyraApi_GetAPIValueByName(QStringLiteral("item"), false), QStringLiteral("A,1"));
    EXPECT_EQ(mHalcyraApi_GetAPIValueByName(QStringLiteral("bins"), false), QString());
    EXPECT_EQ(mHalcyraApi_GetAPIValueByName(QStringLiteral("bins"), true), QStringLiteral("F|B;"));
    // The appended format=long is dropped while opening, so building again writes format=short
    // from the definition and gives the same string as before.
    EXPECT_FALSE(apiValues.Exists(QStringLiteral("format")));
    EXPECT_EQ(mHalcyraApi_BuildAPIString(), built);

    thisHalcyraApi = mHalcyraApi_GetAPIDefinition(QStringLiteral("Raise Event"));
    // Changing the definition does not clear the values, so the stock parameters have to be
    // removed by hand before this API is built.
    apiValues = colValues{};
    set(apiValues, "mine", QStringLiteral("1;2"));
    set(apiValues, "empty", QString());
    // This definition allows user parameters, so "mine" is now written. User parameters are
    // written even without a value, hence "empty=" at the end, unlike the optional note above.
    EXPECT_EQ(mHalcyraApi_BuildAPIString(),
              QStringLiteral("[broadcast],events,raise,service=desk;event=;mine=1[hex 3B]2;empty="));
    // A name that the definition already uses is refused with a message that says which kind of
    // parameter it is; "details" is an optional one.
    EXPECT_FALSE(mHalcyraApi_IsUserExtra(QStringLiteral("details"), true));
    EXPECT_TRUE(mHalcyraApi_IsUserExtra(QStringLiteral("service"), true));   // the key parameter is not compared
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("This Extra Parameter already exists in Optional Parameters."));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Extra Parameter Already Exists"));
}

TEST_F(HalcyraApis, OnlyWellFormedStringsOfALoadedDefinitionAreRecognisedAndOpened)
{
    // Recognition and opening are checked side by side because they differ: recognition compares
    // the prefix exactly and stays silent, while opening ignores the prefix and explains a
    // refusal.
    struct Case { QString data; bool recognised; const char* refusal; };
    const Case cases[] = {
        {kStock + QStringLiteral(";item=1"), true, nullptr},
        {QStringLiteral("[BROADCAST],inventory,lookup,service=stock;item=1"), false, nullptr},   // opening skips the prefix
        {kStock, false, "Invalid Halcyra API Structure."},                          // no ";"
        {kStock + QStringLiteral(";a,b=1"), false, "Invalid Halcyra API Structure."}, // a fifth comma part
        {QStringLiteral("[broadcast],inventory,lookup,,"), false, "Invalid Halcyra API Structure."},
        {QStringLiteral("[broadcast],inventory,lookup,service=STOCK;item=1"), false,
         "Could not find this API in the Halcyra Definition."},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the single message expected below must come from this case's
        // opening; recognition adds none.
        prompts.p.calls.clear();
        EXPECT_EQ(!mHalcyraApi_IsHalcyraApi(c.data).isEmpty(), c.recognised) << c.data.toStdString();
        EXPECT_EQ(mHalcyraApi_Open(element(c.data), QStringLiteral("mHalcyraApi_Paste")), c.refusal == nullptr);
        if (c.refusal) {
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes()[0].text, QString::fromLatin1(c.refusal));
            EXPECT_EQ(boxes()[0].title, QStringLiteral("Selection Error"));
        }
    }
    // A parameter named twice cannot be opened; an inactive text repeating a name keeps what came first.
    prompts.p.calls.clear();
    // Parameter names are keys that ignore case, so ITEM collides with item. The caller's name,
    // passed as the second argument, becomes the title of the message.
    EXPECT_FALSE(mHalcyraApi_Open(element(kStock + QStringLiteral(";item=1;ITEM=2")), QStringLiteral("mHalcyraApi_Paste")));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("mHalcyraApi_Paste"));
    prompts.p.calls.clear();
    // "a=1" is kept. "broken" has no equals sign and "b=x=y" has two, so both are skipped. "A=2"
    // then collides with a, which shows the message and ends the loading, so "c=3" is never
    // reached and one value remains.
    const colValues inactive = mHalcyraApi_InactiveExtrasLoad(QStringLiteral("a=1;broken;b=x=y;A=2;c=3"));
    EXPECT_EQ(inactive.Count(), 1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("mHalcyraApi_InactiveExtrasLoad"));
    EXPECT_EQ(mHalcyraApi_InactiveExtrasLoad(QString()).Count(), 0);
}
