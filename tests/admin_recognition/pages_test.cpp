// The page commands of the screen editor: adding with rounding and ranges, copying to a new or
// the remembered size, moving a page, and their refusals.

#include "recofixture.h"

#include "admin/recognition/pages.h"

using namespace qv::admin;
using namespace qv::admin::test;
using qv::ui::Answer;

namespace {

// Fixture for the page commands. The size remembered by a copy and the page designer hook are
// program-wide, so the size is reset on both sides of a test and the hook after it. The current
// server is given a signed-in administrator, jsmith, whose name the commands put into page
// descriptions; a test that needs a refusal lowers the type from A.
class Pages : public RecoListTest {
protected:
    void SetUp() override
    {
        RecoListTest::SetUp();
        copyPageToRows = copyPageToCols = 0;
        currentServer->serverAdminUser = QStringLiteral("jsmith");
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
    }
    void TearDown() override
    {
        copyPageToRows = copyPageToCols = 0;
        screenRecoPageDesigner() = {};
        RecoListTest::TearDown();
    }
    // Pages (rows, cols, page, description) in this collection order.
    static ScreenEditState with(std::initializer_list<std::tuple<int, int, int, const char*>> pages)
    {
        ScreenEditState s;
        s.listMode = QStringLiteral("Reformatting");
        for (const auto& [rows, cols, page, text] : pages) {
            clsRefScreen p;
            p.screenDeviceRows = qint16(rows);
            p.screenDeviceCols = qint16(cols);
            p.screenPage = qint16(page);
            p.screenDescription = QString::fromLatin1(text);
            s.theseReformatScreens.Add(p, RefScreen_Key(cols, rows, page));
        }
        return s;
    }
    // Gives key=description for each page in collection order, so one comparison covers the
    // numbering, the order and which page went where. Items count from 1.
    static QStringList keys(const ScreenEditState& s)
    {
        QStringList k;
        for (int i = 1; i <= s.theseReformatScreens.Count(); ++i)
            k << s.theseReformatScreens.keyAt(i) + QLatin1Char('=') + s.theseReformatScreens.Item(i)->screenDescription;
        return k;
    }
    QStringList titles() const
    {
        QStringList t;
        for (const auto& b : boxes())
            t << b.title;
        return t;
    }
};

} // namespace

// Adds pages to a screen that holds pages 1 and 3 of size 16 by 20. A new size starts at page 1
// without a question; an existing size asks first and then takes the lowest free number, here 2.
TEST_F(Pages, AddRoundsChecksAndFillsTheGap)
{
    // Rows are rounded before they are used, 16.6 to 17. A bad row count ends the command before
    // the columns are asked, so those cases queue one answer. 28 rows and 132 columns are the
    // largest values accepted.
    struct Case {
        const char* name;
        QList<std::optional<QString>> inputs;
        QList<Answer> answers;
        QString added;   // "" none
        QStringList titles;
    } cases[] = {
        {"16.6 rows give 17", {"16.6", "20"}, {}, "DEVICE20X17PAGE1", {}},
        {"7 rows", {"7"}, {}, "", {"Invalid Screen Rows"}},
        {"29 rows", {"29"}, {}, "", {"Invalid Screen Rows"}},
        {"full size", {"28", "132"}, {}, "DEVICE132X28PAGE1", {}},
        {"133 columns", {"24", "133"}, {}, "", {"Invalid Screen Columns"}},
        {"the gap of 1 and 3", {"16", "20"}, {Answer::Yes}, "DEVICE20X16PAGE2", {"Add a New Page for this Reformatted Screen"}},
        {"no to another page", {"16", "20"}, {Answer::No}, "", {"Add a New Page for this Reformatted Screen"}},
        {"cancelled", {std::nullopt}, {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenEditState s = with({{16, 20, 1, "one"}, {16, 20, 3, "three"}});
        QString map = QStringLiteral("ord_screen");
        prompts.p.calls.clear();
        prompts.p.inputs = c.inputs;
        prompts.p.answers = c.answers;
        ScreenRecoMaint_Reformat_Add(s, map);
        EXPECT_EQ(s.theseReformatScreens.Count(), c.added.isEmpty() ? 2 : 3);
        if (!c.added.isEmpty()) {
            const auto page = s.theseReformatScreens.Item(c.added);
            ASSERT_TRUE(page);
            // Only the start is compared, since the time of adding follows.
            EXPECT_TRUE(page->screenDescription.startsWith(QStringLiteral("Screen added by user 'jsmith' at ")));
            EXPECT_EQ(page->screenBackground, QStringLiteral("black"));
            EXPECT_TRUE(s.ChangesMade);
        }
        EXPECT_EQ(titles(), c.titles);
    }
    // A first design left with "No" takes the page away again; Save All is handed back; a design
    // that never opened keeps the page.
    struct Outcome { PageDesignResult result; int pages; bool saveAll; };
    for (const Outcome o : {Outcome{PageDesignResult::Cancelled, 0, false}, Outcome{PageDesignResult::Saved, 1, false},
                            Outcome{PageDesignResult::SaveAll, 1, true}, Outcome{PageDesignResult::NotShown, 1, false}}) {
        // The page has to be in the collection before the designer opens, as the designer finds it
        // by key. That is why a cancelled first design must take it out again. The return value
        // tells the caller whether Save All was chosen.
        screenRecoPageDesigner() = [o](ScreenEditState& st, QString&, const QString& key) {
            EXPECT_TRUE(st.theseReformatScreens.Item(key));
            return o.result;
        };
        ScreenEditState s = with({});
        QString map = QStringLiteral("ord_screen");
        prompts.p.inputs = {QStringLiteral("16"), QStringLiteral("20")};
        EXPECT_EQ(ScreenRecoMaint_Reformat_Add(s, map), o.saveAll);
        EXPECT_EQ(s.theseReformatScreens.Count(), o.pages);
    }
}

TEST_F(Pages, AddWithoutAMapAsksForOneOrRefuses)
{
    QString map = QStringLiteral("gone");
    ScreenEditState s = with({});
    // Stands in for the map browser, and its empty result means that nothing was chosen. The
    // command opens it because the map named gone doesn't exist, and then clears the name and
    // stops before asking for a size.
    screenMapsBrowser() = [](bool manage, const QString&, qint16 check, bool) {
        EXPECT_FALSE(manage);
        EXPECT_EQ(check, 1);
        return QString();
    };
    ScreenRecoMaint_Reformat_Add(s, map);
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(prompts.p.callsOf(QStringLiteral("input")).isEmpty());   // no map: no page
    screenMapsBrowser() = {};

    currentServer->serverUserAdminType = QStringLiteral("U");
    ScreenRecoMaint_Reformat_Add(s, map);
    // The comparison covers the whole test, so it also proves that the first call, which ended
    // without a map, showed no box.
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Not Authorized to Design")});
}

TEST_F(Pages, CopyToANewAndToTheRememberedSize)
{
    // Copies a page to a larger size and then uses that size on a second screen. The 28 by 40 page
    // is refused although its columns could still grow.
    ScreenEditState s = with({{16, 20, 1, "Main"}, {28, 40, 1, ""}, {8, 40, 1, ""}, {24, 132, 1, ""}});
    s.selectedKey = QStringLiteral("DEVICE40X28PAGE1");
    ScreenRecoMaint_Reformat_Copy(s);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Copy Reformatted Screen")});   // already full size

    prompts.p.calls.clear();
    s.selectedKey = QStringLiteral("DEVICE20X16PAGE1");
    // The lower limit is the page's own row count: a 16-row page can't be copied to 12. The
    // refused copy leaves no remembered size, so the caption stays empty.
    prompts.p.inputs = {QStringLiteral("12")};
    ScreenRecoMaint_Reformat_Copy(s);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().first().text, QStringLiteral("Reformatted Screen Rows must be between 16 and 28"));
    EXPECT_EQ(ScreenRecoMaint_CopyPageToCaption(), QString());

    prompts.p.inputs = {QStringLiteral("24"), QStringLiteral("80")};
    ScreenRecoMaint_Reformat_Copy(s);
    const auto copy = s.theseReformatScreens.Item(QStringLiteral("DEVICE80X24PAGE1"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->screenDescription, QStringLiteral("Copy of Main"));
    EXPECT_EQ(ScreenRecoMaint_CopyPageCaption(), QStringLiteral("Copy Page to New Size"));
    // The caption gives rows by columns, the reverse of the order in the key DEVICE80X24PAGE1.
    EXPECT_EQ(ScreenRecoMaint_CopyPageToCaption(), QStringLiteral("Copy Page to 24x80"));

    // The remembered size serves every screen: a smaller page copies, a full-size one does not.
    ScreenEditState other = with({{8, 40, 1, ""}, {24, 132, 1, ""}});
    other.selectedKey = QStringLiteral("DEVICE132X24PAGE1");
    prompts.p.calls.clear();
    ScreenRecoMaint_Reformat_CopyTo(other);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Copy Reformatted Screen")});
    other.selectedKey = QStringLiteral("DEVICE40X8PAGE1");
    ScreenRecoMaint_Reformat_CopyTo(other);
    const auto to = other.theseReformatScreens.Item(QStringLiteral("DEVICE80X24PAGE1"));
    ASSERT_TRUE(to);
    // The source page has no description to build "Copy of" from, so the user and time are
    // recorded instead.
    EXPECT_TRUE(to->screenDescription.startsWith(QStringLiteral("Copied by user 'jsmith' at ")));
}

// Moves a page by renumbering while the pages keep their places in the collection. From 3 to 1, c
// becomes 1, a goes from 1 to 2 and b from 2 to 3; the page of size 8 by 40 is untouched.
TEST_F(Pages, MoveRenumbersOneSizeOnly)
{
    struct Case {
        const char* name;
        // The list doesn't own its tuples; they live as long as the cases array, so a Case must
        // not be copied to outlive it.
        std::initializer_list<std::tuple<int, int, int, const char*>> pages;
        const char* selected;
        const char* answer;
        QStringList after;
        QString title;
    } cases[] = {
        {"3 to 1", {{16, 20, 1, "a"}, {16, 20, 2, "b"}, {16, 20, 3, "c"}, {8, 40, 1, "x"}}, "DEVICE20X16PAGE3", "1",
         {"DEVICE20X16PAGE2=a", "DEVICE20X16PAGE3=b", "DEVICE20X16PAGE1=c", "DEVICE40X8PAGE1=x"}, ""},
        {"1 to 3", {{16, 20, 1, "a"}, {16, 20, 2, "b"}, {16, 20, 3, "c"}}, "DEVICE20X16PAGE1", "3",
         {"DEVICE20X16PAGE3=a", "DEVICE20X16PAGE1=b", "DEVICE20X16PAGE2=c"}, ""},
        {"3 of 1 and 3 to 2", {{16, 20, 1, "a"}, {16, 20, 3, "c"}}, "DEVICE20X16PAGE3", "2",
         {"DEVICE20X16PAGE1=a", "DEVICE20X16PAGE2=c"}, ""},
        {"to 4 of 3", {{16, 20, 1, "a"}, {16, 20, 3, "c"}}, "DEVICE20X16PAGE3", "4",
         {"DEVICE20X16PAGE1=a", "DEVICE20X16PAGE3=c"}, "Invalid New Page Number"},
        {"only page", {{16, 20, 1, "a"}}, "DEVICE20X16PAGE1", "1", {"DEVICE20X16PAGE1=a"}, "Move Page Not Applicable"},
        {"to itself", {{16, 20, 1, "a"}, {16, 20, 2, "b"}}, "DEVICE20X16PAGE2", "2",
         {"DEVICE20X16PAGE1=a", "DEVICE20X16PAGE2=b"}, "Invalid New Page Number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.p.calls.clear();
        ScreenEditState s = with(c.pages);
        s.selectedKey = QString::fromLatin1(c.selected);
        prompts.p.inputs = {QString::fromLatin1(c.answer)};
        ScreenRecoMaint_Reformat_Move(s);
        EXPECT_EQ(keys(s), c.after);
        EXPECT_EQ(titles(), c.title.isEmpty() ? QStringList{} : QStringList{c.title});
        // A refused move must not mark the screen as changed.
        EXPECT_EQ(s.ChangesMade, c.title.isEmpty());
    }
    prompts.p.calls.clear();
    ScreenEditState s = with({{16, 20, 1, "a"}, {16, 20, 3, "c"}});
    s.selectedKey = QStringLiteral("DEVICE20X16PAGE3");
    prompts.p.inputs = {QStringLiteral("4")};
    ScreenRecoMaint_Reformat_Move(s);
    // The upper limit is the highest page number, 3, and not the number of pages, 2. Moving into
    // the gap at 2 is therefore allowed, while 4 is not.
    EXPECT_EQ(boxes().first().text, QStringLiteral("The new page number must be between 1 and 3."));
}
