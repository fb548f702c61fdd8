// Emulation properties from hostprops.xml: which emulation's set is loaded, what a stored pair
// shows, and how a missing or faulty file differs from an emulation without properties.

#include "tests/admin_models/support.h"

#include "admin/core/startup.h"
#include "admin/hosts/hostprops.h"

using namespace qv::admin;

namespace {

// Checks how the shared definitions in hostPropDefs are filled and then queried.
// Hosts_LoadProperties replaces that collection for one emulation, and Hosts_GetPropertyData and
// constants() read whatever the last load left there. The order is therefore load first, then look
// up. The fixture points the program folder at the source tree's data before each test and clears
// the folder and the definitions afterwards. The last test moves the folder to its own directory
// and writes the files it needs.
class HostProperties : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
    }
    // Folder and definitions are global and outlive the fixture object, so both are reset here;
    // otherwise the next test could pass on definitions it never loaded.
    void TearDown() override
    {
        setProgramFolder(QString());
        hostPropDefs = colHostProps{};
        ModelTest::TearDown();
    }
    // Keeps the collection's order, so comparing the result checks the order of the definitions as
    // well as their names.
    static QStringList constants()
    {
        QStringList out;
        for (const auto& d : hostPropDefs)
            out << d->hostPropConstant;
        return out;
    }
};

} // namespace

TEST_F(HostProperties, VtEmulationsShareOneSetExceptVelmora)
{
    struct Case { const char* emulation; HostPropsLoad result; QStringList constants; };
    const Case cases[] = {
        {"VT220_8", HostPropsLoad::Loaded, {"answerback", "bskey"}},
        {"VT-UTF8", HostPropsLoad::Loaded, {"answerback", "bskey"}},
        {"VT-VELMORA", HostPropsLoad::Loaded, {"SSHSession"}},
        {"ZARN", HostPropsLoad::Loaded, {"rows", "cols"}},
        {"Zarn", HostPropsLoad::NoneForEmulation, {}},
        {"BROWSER", HostPropsLoad::NoneForEmulation, {}},
    };
    // Nothing is cleared between cases. "Zarn" follows "ZARN", which left rows and cols, and must
    // end with an empty list, so a load that finds nothing also drops the former set. The pair
    // also shows that this name is matched by exact case.
    for (const Case& c : cases) {
        EXPECT_EQ(Hosts_LoadProperties(QString::fromLatin1(c.emulation)), c.result) << c.emulation;
        EXPECT_EQ(constants(), c.constants) << c.emulation;
    }
    // An emulation without properties is a normal result and must not raise a message box.
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(Hosts_GetPropertiesFileDate(), QStringLiteral("2024-02-06"));
}

TEST_F(HostProperties, StoredPairShowsItsLabelOrItsRawValue)
{
    ASSERT_EQ(Hosts_LoadProperties(QStringLiteral("5250")), HostPropsLoad::Loaded);
    struct Case { const char* constant; const char* value; const char* name; const char* shown; };
    const Case cases[] = {
        {"msgline", "bottom", "Message Line", "Bottom of Screen"},
        {"msgline", "middle", "Message Line", "middle"},       // not among the values
        {"devname", "PICK 7", "Device Name", "PICK 7"},        // free text
        {"SSHSession", "true", "SSHSession", "true"},          // left from another emulation
        {"MSGLINE", "bottom", "MSGLINE", "bottom"},            // constants compare exactly
    };
    // Value and name fall back separately: "middle" keeps the name "Message Line" but is shown
    // raw, while an unknown constant also serves as its own name.
    for (const Case& c : cases) {
        QString name, description;
        EXPECT_EQ(Hosts_GetPropertyData(QString::fromLatin1(c.constant), QString::fromLatin1(c.value), name, description),
                  QString::fromLatin1(c.shown)) << c.constant;
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.constant;
    }
    EXPECT_TRUE(hostPropDefs.Item(QStringLiteral("devname"))->isFreeText());
    QString name, description;
    // The description depends on the constant alone, so an empty value still yields it.
    Hosts_GetPropertyData(QStringLiteral("msgline"), QString(), name, description);
    EXPECT_EQ(description, QStringLiteral("Where the host's message line is shown on the device."));
}

TEST_F(HostProperties, MissingOrFaultyDefinitionsAreNotAnEmulationWithoutProperties)
{
    setProgramFolder(dir.path());
    EXPECT_EQ(Hosts_LoadProperties(QStringLiteral("5250")), HostPropsLoad::Unavailable);
    EXPECT_EQ(Hosts_GetPropertiesFileDate(), QStringLiteral("n/a"));
    // Stops the test here if a box is absent, because the next checks index both entries.
    ASSERT_EQ(boxes().size(), 2);
    const QString missing = QStringLiteral("\r\n\r\nThe 'hostprops.xml' file was not found in the folder with the "
                                           "Quorvantis Administrator.");
    EXPECT_EQ(boxes()[0].text, QStringLiteral("HostProps Load Error:") + missing);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("Host Emulation Properties Load Error:") + missing);

    // The number kept is what hostPropDefs still holds after the failure. Definitions stored
    // before the fault stay: "a" survives when "b" lacks a description, but a definition with a
    // repeated value is not stored itself. "a" and "A" clash here, although lookups compare
    // constants exactly.
    struct Case { const char* what; QByteArray file; int kept; };
    const Case cases[] = {
        {"no description", "<p><e type=\"5250\"><properties><a constant=\"a\"><description/><values/></a>"
                           "<b constant=\"b\"><values/></b></properties></e></p>", 1},
        {"value twice", "<p><e type=\"5250\"><properties><a constant=\"a\"><description/><values><v data=\"1\"/>"
                        "<v data=\"1\"/></values></a></properties></e></p>", 0},
        {"constant twice", "<p><e type=\"5250\"><properties><a constant=\"a\"><description/><values/></a>"
                           "<b constant=\"A\"><description/><values/></b></properties></e></p>", 1},
        {"not well-formed", "<p><e type=\"5250\">", 0},
    };
    for (const Case& c : cases) {
        // Forgets the boxes of earlier loads, so the count of 1 belongs to this case.
        prompts.p.calls.clear();
        writeFile("hostprops.xml", c.file);
        EXPECT_EQ(Hosts_LoadProperties(QStringLiteral("5250")), HostPropsLoad::Unavailable) << c.what;
        EXPECT_EQ(hostPropDefs.Count(), c.kept) << c.what;
        EXPECT_EQ(boxes().size(), 1) << c.what;
    }
    writeFile("hostprops.xml", "<p><e type=\"5250\"><properties><a constant=\"a\"/></properties></e><e type=\"VT\"/></p>");
    EXPECT_EQ(Hosts_LoadProperties(QStringLiteral("5250")), HostPropsLoad::NoneForEmulation);   // no values: not loaded
    // VT100 is answered from the "VT" element, which has no properties at all.
    EXPECT_EQ(Hosts_LoadProperties(QStringLiteral("VT100")), HostPropsLoad::NoneForEmulation);
}
