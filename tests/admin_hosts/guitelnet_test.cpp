// The Dynamic Screen Settings rows and the change a double-click on each row makes.

#include "admin/hostmodel/guisettings.h"
#include "admin/hosts/guitelnet.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

using namespace qv::admin;
using qv::ui::Answer;

namespace {

// Flattens the rows to "key=shown" texts, so one comparison covers the row order, the keys and the
// displayed values together.
QStringList shown(const colProperties& settings)
{
    QStringList out;
    for (const GuiTelnetRow& r : Hosts_GUITelnetRows(settings))
        out << r.key + QLatin1Char('=') + r.shown;
    return out;
}

// Lists the raw settings in collection order, so the tests can tell a setting that was never added
// from one that is stored with a value such as "false" or "0".
QStringList stored(const colProperties& settings)
{
    QStringList out;
    for (const auto& p : settings)
        out << p->propertyConstant + QLatin1Char('=') + p->propertyValue;
    return out;
}

} // namespace

TEST(GuiTelnetRows, DefaultsAndTheColourRowsOnlyWithTheGraphicalScheme)
{
    colProperties none;
    // With no settings at all, seven rows appear, each with its default. The two colour rows are
    // missing because the scheme counts as the host's.
    EXPECT_EQ(shown(none), (QStringList{"tapSpots=Disabled", "fields5250=Disabled", "fieldsVT=Disabled", "oia=Disabled",
                                        "guiColors=Host Colors", "guiBackgroundImage=", "guiBackgroundStyle=Center"}));
    // Values that are not understood show the default: "yes" is not "true", and 7 is no valid
    // choice for fieldsVT. The graphical scheme adds the two colour rows, where the unset
    // foreground shows its default 5FBA46 and the background shows the stored 102030. Style 2 is
    // shown as Tile.
    colProperties odd;
    odd.Add("tapspots", "yes", "tapspots");
    odd.Add("fieldsVT", "7", "fieldsVT");
    odd.Add("bgstyle", "2", "bgstyle");
    odd.Add("colorscheme", "gui", "colorscheme");
    odd.Add("colorbackground", "102030", "colorbackground");
    EXPECT_EQ(shown(odd), (QStringList{"tapSpots=Disabled", "fields5250=Disabled", "fieldsVT=Disabled", "oia=Disabled",
                                       "guiColors=Graphical Colors", "guiColorForeground=5FBA46",
                                       "guiColorBackground=102030", "guiBackgroundImage=", "guiBackgroundStyle=Tile"}));
}

TEST(GuiTelnetEdit, EachRowSetsItsSettingAndCountsTheChange)
{
    struct Case {
        const char* row;
        QList<Answer> answers;
        std::optional<QString> input;
        std::optional<QString> picked;
        QStringList before;
        QStringList after;
        bool changed;
        // The expected return value: only the guiColors row asks for a reload, because switching
        // the scheme adds or removes the two colour rows.
        bool reload;
    };
    // Turning a setting off writes "false" or "0" only if it is already stored; otherwise nothing
    // is added, though the edit still counts as a change. Leaving the fieldsVT prompt keeps the
    // stored 2 and also counts, while leaving the image prompt does not. For the image an empty
    // text is a real answer and clears the name. The style reads the leading number, so "1
    // stretch" gives 1 and "x" gives 0.
    const Case cases[] = {
        {"tapSpots", {Answer::Yes}, {}, {}, {}, {"tapspots=true"}, true, false},
        {"tapSpots", {Answer::No}, {}, {}, {}, {}, true, false},   // never set: nothing added
        {"oia", {Answer::No}, {}, {}, {"oia=true"}, {"oia=false"}, true, false},
        {"fields5250", {Answer::Cancel}, {}, {}, {"fields5250=true"}, {"fields5250=true"}, false, false},
        {"fieldsVT", {}, QStringLiteral("3"), {}, {}, {"fieldsVT=3"}, true, false},
        {"fieldsVT", {}, QStringLiteral("7"), {}, {}, {}, true, false},
        {"fieldsVT", {}, QStringLiteral("7"), {}, {"fieldsVT=2"}, {"fieldsVT=0"}, true, false},
        {"fieldsVT", {}, std::nullopt, {}, {"fieldsVT=2"}, {"fieldsVT=2"}, true, false},
        {"guiColors", {Answer::Yes}, {}, {}, {"colorforeground=ABCDEF"}, {"colorforeground=ABCDEF", "colorscheme=gui"}, true, true},
        {"guiColors", {Answer::No}, {}, {}, {"colorscheme=gui"}, {"colorscheme=host"}, true, true},
        {"guiColorForeground", {}, {}, QStringLiteral("112233"), {}, {"colorforeground=112233"}, true, false},
        {"guiColorBackground", {}, {}, std::nullopt, {}, {"colorbackground=5C5C5A"}, true, false},
        {"guiBackgroundImage", {}, QString(), {}, {"bgfilename=a.png"}, {"bgfilename="}, true, false},
        {"guiBackgroundImage", {}, std::nullopt, {}, {"bgfilename=a.png"}, {"bgfilename=a.png"}, false, false},
        {"guiBackgroundStyle", {}, QStringLiteral("1 stretch"), {}, {}, {"bgstyle=1"}, true, false},
        {"guiBackgroundStyle", {}, QStringLiteral("x"), {}, {"bgstyle=2"}, {"bgstyle=0"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " -> " << c.after.join(',').toStdString());
        qv::ui::ScopedScriptedPrompter prompts;
        prompts.p.answers = c.answers;
        prompts.p.inputs = {c.input};
        colProperties settings;
        // The settings are added in the order of the row's list, with the name also serving as the
        // key. The sample values contain no equals sign, so the second part is the whole value.
        for (const QString& kv : c.before) {
            const QStringList parts = kv.split(QLatin1Char('='));
            settings.Add(parts[0], parts[1], parts[0]);
        }
        QString pickerCall;
        // Records the caption and the preset colour and returns the scripted choice; nullopt
        // stands for a picker closed without choosing.
        const GuiColorPicker picker = [&](const QString& caption, const QString& preset) {
            pickerCall = caption + QLatin1Char('/') + preset;
            return c.picked;
        };
        bool changed = false;
        // A true result means the caller has to rebuild the rows, while the changed flag says
        // separately that the settings were touched. Both are checked because rows such as
        // tapSpots change without a reload.
        EXPECT_EQ(Hosts_GUITelnetEditSetting(settings, QString::fromLatin1(c.row), picker, changed), c.reload);
        EXPECT_EQ(stored(settings), c.after);
        EXPECT_EQ(changed, c.changed);
        // No background colour is stored in this case, so the picker must open on the default
        // 5C5C5A. Closing it without a choice then stores that preset, as the row's expected
        // result shows.
        if (QString::fromLatin1(c.row) == QLatin1String("guiColorBackground")) {
            EXPECT_EQ(pickerCall, QStringLiteral("Graphical Background Color Picker/5C5C5A"));
        }
    }
}

TEST(GuiTelnetEdit, AColourEqualToItsDefaultIsKeptButNotWritten)
{
    colProperties settings;
    bool changed = false;
    Hosts_GUITelnetEditSetting(settings, QStringLiteral("guiColorForeground"),
                               [](const QString&, const QString&) { return std::optional<QString>(QStringLiteral("5FBA46")); },
                               changed);
    // The default colour does go into the settings, and leaving it out is decided separately by
    // Hosts_GUISettingWritten. Code that looks only at the collection would therefore see a value
    // that is not written out.
    EXPECT_EQ(settings.valueOf(QStringLiteral("colorforeground")), QStringLiteral("5FBA46"));
    EXPECT_FALSE(Hosts_GUISettingWritten(QStringLiteral("colorforeground"), QStringLiteral("5FBA46")));
}
