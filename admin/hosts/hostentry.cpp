/*
 * Supplies the choices, port suggestions and collection names of a host entry form and checks the
 * form before it is saved. What is offered follows from the arguments alone, such as an emulation
 * name or a build number. Default collection names have a displayed and a stored form, with one
 * function for each direction. The check walks the form in a fixed order, stops at the first
 * problem and ends early with success for some emulations. It also replaces the form's address
 * with the cleaned text.
 */
#include "admin/hosts/hostentry.h"

#include "admin/core/addresses.h"
#include "admin/core/scripttext.h"
#include "admin/hostmodel/hostfile.h"
#include "platform/ui/prompt.h"

#include <QRegularExpression>

namespace qv::admin {

namespace {

const QString kDefaultTapSpots = QStringLiteral("Default Tap Spots for ");
const QString kVelmoraSuffix = QStringLiteral(" (Velmora)");

// The bare names under which the default collections are stored. The match is case-sensitive, so
// "vt" is an ordinary name.
bool isReserved(const QString& name)
{
    return name == QLatin1String("5250") || name == QLatin1String("3270") || name == QLatin1String("VT");
}

// The leading number of a box's text, 0 without one.
long long leadingNumber(const QString& text)
{
    // Reads a whole number with an optional sign and ignores the rest: "80x" gives 80 and "1.9"
    // gives 1. A number too large for long long converts to 0.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?\\d+"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured().trimmed().toLongLong() : 0;
}

// Both ends are included. The ranges used in this code start at 1, so text without a number, read
// as 0, is refused.
bool inRange(const QString& text, long long low, long long high)
{
    const long long v = leadingNumber(text);
    return v >= low && v <= high;
}

std::optional<HostField> refuse(const char* message, const char* title, HostField focus)
{
    ui::MsgBox(QString::fromLatin1(message), ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
    return focus;
}

} // namespace

QStringList HostMaint_Emulations(int build)
{
    QStringList list = {QStringLiteral("5250"),    QStringLiteral("3270"),    QStringLiteral("VT100"),
                        QStringLiteral("VT220_7"), QStringLiteral("VT220_8"), QStringLiteral("VT420_7"),
                        QStringLiteral("VT420_8"), QStringLiteral("VT52"),    QStringLiteral("VT-UTF8"),
                        QStringLiteral("VT-SSHv2")};
    // The build limits are exclusive: 208 does not offer VT-VELMORA and 209 does. Build 133 gets
    // the SHARE types but not yet ZARN, which needs 205. Appending step by step keeps the list
    // order the same for all builds.
    if (build > 208)
        list << QStringLiteral("VT-VELMORA");
    if (build > 132)
        list << QStringLiteral("SHARE-IP") << QStringLiteral("SHARE-ID") << QStringLiteral("SHARE-MAC");
    list << QStringLiteral("PGMCALL");
    if (build > 204)
        list << QStringLiteral("ZARN");
    return list;
}

QStringList HostMaint_Sizes(const QString& emulation)
{
    if (emulation == QLatin1String("5250"))
        return {QStringLiteral("24x80"), QStringLiteral("27x132")};
    if (emulation == QLatin1String("3270"))
        return {QStringLiteral("24x80"), QStringLiteral("32x80"), QStringLiteral("43x80"), QStringLiteral("27x132")};
    if (emulation == QLatin1String("VT100") || emulation == QLatin1String("VT220_7") ||
        emulation == QLatin1String("VT220_8"))
        return {QStringLiteral("24x80"), QStringLiteral("24x132")};
    // Covers every emulation not named above, the VT420 variants and unknown names included, so
    // the list is never empty.
    return {QStringLiteral("24x80")};
}

// Works by exclusion: a new emulation is taken to have a size list unless it is named here.
bool HostMaint_HasSizeList(const QString& emulation)
{
    return emulation != QLatin1String("ZARN") && emulation != QLatin1String("VT-VELMORA");
}

// Suggests a port after the emulation changes, but only when the old one is empty or a default of
// another emulation, so a custom port survives. Going to ZARN, "23" gives "9999" while "2323"
// gives no value, which means the port stays as it is.
std::optional<QString> HostMaint_DefaultPort(const QString& emulation, const QString& oldPort, bool velmoraSsh)
{
    // Compares text and not numbers, so "023" counts as a custom port and is kept.
    const auto oneOf = [&](std::initializer_list<const char*> ports) {
        for (const char* p : ports) {
            if (oldPort == QLatin1String(p))
                return true;
        }
        return false;
    };
    if (emulation == QLatin1String("VT-SSHv2") || (emulation == QLatin1String("VT-VELMORA") && velmoraSsh))
        return oneOf({"", "23", "9999"}) ? std::optional<QString>(QStringLiteral("22")) : std::nullopt;
    if (emulation == QLatin1String("ZARN"))
        return oneOf({"", "22", "23"}) ? std::optional<QString>(QStringLiteral("9999")) : std::nullopt;
    return oneOf({"", "22", "9999"}) ? std::optional<QString>(QStringLiteral("23")) : std::nullopt;
}

// The same idea for switching SSH on or off. Only the value "true" that is not being removed
// counts as on: "23" then becomes "22", and in all other cases "22" becomes "23". A port such as
// "2222" is left alone both ways.
std::optional<QString> HostMaint_SshPort(const QString& value, bool removed, const QString& oldPort)
{
    if (!removed && value == QLatin1String("true"))
        return oldPort.isEmpty() || oldPort == QLatin1String("23") ? std::optional<QString>(QStringLiteral("22"))
                                                                   : std::nullopt;
    return oldPort.isEmpty() || oldPort == QLatin1String("22") ? std::optional<QString>(QStringLiteral("23"))
                                                               : std::nullopt;
}

QString HostMaint_DefaultCollection(const QString& emulation)
{
    // All VT variants share one default collection, so "VT220_7" gives "VT"; other emulations use
    // their own name.
    return emulation.startsWith(QLatin1String("VT")) ? QStringLiteral("VT") : emulation;
}

// The way from stored to displayed name: "5250" becomes "Default Tap Spots for 5250", and other
// names stay unchanged. HostMaint_StoredCollection reverses it.
QString HostMaint_WantedCollection(const QString& name)
{
    return isReserved(name) ? kDefaultTapSpots + name : name;
}

QString HostMaint_StoredCollection(const QString& selectedText, int build)
{
    // Builds up to and including 148 get an empty name whatever is selected.
    if (build <= 148)
        return {};
    // The prefix is cut only when a reserved name follows. A collection called "Default Tap Spots
    // for Lobby" keeps its full name, since "Lobby" could not be turned back into that text.
    if (selectedText.startsWith(kDefaultTapSpots) && isReserved(selectedText.mid(kDefaultTapSpots.size())))
        return selectedText.mid(kDefaultTapSpots.size());
    return selectedText.endsWith(kVelmoraSuffix) ? selectedText.chopped(kVelmoraSuffix.size()) : selectedText;
}

// Only the first entry depends on the argument; the nine attributes after it are the same for both
// lists.
QStringList HostMaint_AttributeChoices(bool scanOnly)
{
    return {scanOnly ? QStringLiteral("Always Allow Keyboard Entry") : QStringLiteral("Always Allow Scan Entry"),
            QStringLiteral("Blue (BLU)"),
            QStringLiteral("Green (GRN)"),
            QStringLiteral("Turquoise (TRQ)"),
            QStringLiteral("Red (RED)"),
            QStringLiteral("Pink (PNK)"),
            QStringLiteral("Yellow (YLW) (Brown for 3270)"),
            QStringLiteral("White (WHT)"),
            QStringLiteral("High Intensity (HI)"),
            QStringLiteral("Col Seps (CS) (Use with Non-Dsp)")};
}

// An empty result lets the save go on. HostField::None is still a refusal, just without a box to
// focus, so callers must test for a value and not for None.
std::optional<HostField> HostMaint_Check(HostEntryForm& f, const colHosts& hosts)
{
    const QString name = f.name.trimmed();
    if (name.isEmpty())
        return refuse("You must enter a name for this Host Entry.", "Invalid Host Entry Name", HostField::Name);
    if (name == QLatin1String("Device Management Only"))
        return refuse("You cannot use a reserved description.", "Reserved Description", HostField::Name);
    const QString key = Hosts_Key(name);
    // An updated entry may keep its own key, and a key differing only in case counts as its own.
    // In any other mode an existing key is a duplicate.
    const bool self = f.mode == QLatin1String("Update") && key.compare(Hosts_Key(f.originalName), Qt::CaseInsensitive) == 0;
    if (!self && hosts.Item(key))
        return refuse("Duplicate Host Entry. Use a different Host Name.", "Duplicate Host Entry", HostField::Name);
    if (f.address.trimmed().isEmpty())
        return refuse("You must enter a Host Address.", "Invalid Host Address", HostField::Address);
    // Filled by ValidateIP as its second argument; the result is not read here.
    double value = 0;
    if (!ValidateIP(f.address, value, true))
        return refuse("You must enter a valid Host Address.", "Invalid Host Address", HostField::Address);
    // Cleaned only once the address has passed. The cleaned text stays in the form even when a
    // later test refuses it.
    f.address = CleanIP(f.address, true);
    // PGMCALL passes at this point, so its port, viewport, separator, script and tap spot values
    // are not examined.
    if (f.emulation == QLatin1String("PGMCALL"))
        return std::nullopt;
    if (!inRange(f.port, 1, 65535))
        return refuse("You must enter a valid Telnet Port in the range of 1 to 65535.", "Invalid Telnet Port",
                      HostField::Port);
    // The viewport boxes matter only while the viewport is locked; otherwise their content is
    // ignored.
    if (f.viewPortLocked && !inRange(f.viewPortCol, 1, 80))
        return refuse("You must enter a valid Viewport Column in the range of 1 to 80.", "Invalid Viewport Column",
                      HostField::ViewPortCol);
    if (f.viewPortLocked && !inRange(f.viewPortRow, 1, 24))
        return refuse("You must enter a valid Viewport Row in the range of 1 to 24.", "Invalid Viewport Row",
                      HostField::ViewPortRow);
    // The x may be in either case but the two digits must be upper case: "0x2C" fits and "0x2c"
    // does not.
    static const QRegularExpression format(QStringLiteral("^0[xX][0-9A-F]{2}$"));
    if (!format.match(f.separator).hasMatch())
        return refuse("The format of the Host API Separator Character Value must be hexadecimal (0x00).",
                      "Invalid Separator Character Format", HostField::Separator);
    // The pattern guarantees two hexadecimal digits, so the conversion cannot fail and needs no
    // status flag. "0x2C" gives 44, within 32 to 126, while "0x1F" gives 31 and is refused.
    const int sep = f.separator.mid(2).toInt(nullptr, 16);
    if (sep < 0x20 || sep > 0x7E)
        return refuse("The Host API Separator Character VALUE must be between 0x20 and 0x7E.",
                      "Invalid Separator Character Value", HostField::Separator);
    if (!inRange(f.apiCol, 1, 80))
        return refuse("You must enter a valid Host API Column in the range of 1 to 80.", "Invalid Host API Column",
                      HostField::ApiCol);
    if (!inRange(f.apiRow, 1, 24))
        return refuse("You must enter a valid Host API Row in the range of 1 to 24.", "Invalid Host API Row",
                      HostField::ApiRow);
    // Zero is exempt, so both may be 0 together, but the same nonzero attribute for both is
    // refused.
    if (f.keyboardOnly != 0 && f.keyboardOnly == f.scanOnly)
        return refuse("Keyboard Only Attribute cannot be the same as the Scan Only Attribute.", "Duplicate Attribute",
                      HostField::KeyboardOnly);
    // An empty set for forms that carry no secrets, so that a null pointer is not dereferenced in
    // the calls below.
    static const ScriptSecrets none;
    // A blank script is allowed and not validated. When validation fails, only the field is
    // returned and this function adds no message.
    if (!f.startScript.trimmed().isEmpty() &&
        !Script_Validate(f.startSecrets ? *f.startSecrets : none, f.startScript.trimmed()))
        return HostField::StartScript;
    if (!f.reconnectScript.trimmed().isEmpty() &&
        !Script_Validate(f.reconnectSecrets ? *f.reconnectSecrets : none, f.reconnectScript.trimmed()))
        return HostField::ReconnectScript;
    // SHARE emulations need no tap spot collection. Unlike PGMCALL they have gone through the
    // port, separator, attribute and script tests by now.
    if (f.emulation.startsWith(QLatin1String("SHARE")))
        return std::nullopt;
    if (!f.tapSpotSelected)
        return refuse("You must select a Tap Spot Collection.", "Tap Spot Collection Required", HostField::TapSpots);
    QString warning;
    // The two settings should agree. Graphical tap spots with a classic collection, or the
    // reverse, produce a warning; when both match, the text stays empty and no question is asked.
    if (f.guiTapSpots && !f.tapSpotGraphical)
        warning = QStringLiteral("You have enabled Graphical Tap Spots in the Dynamic Screen Settings dialog but have "
                                 "not selected a Velmora Tap Spot Collection.\r\n\r\nGraphical Tap Spot processing will "
                                 "be limited when a Classic Tap Spot Collection is selected.");
    else if (!f.guiTapSpots && f.tapSpotGraphical)
        warning = QStringLiteral("You have selected to use a Velmora Tap Spot Collection but have not enabled Graphical "
                                 "Tap Spots in the Dynamic Screen Settings dialog.\r\n\r\nTap Spot Processing will not "
                                 "be available with this configuration.");
    // A mismatch does not forbid saving: Yes goes on, and any other answer returns None, which
    // stops the save without moving the focus to a box.
    if (!warning.isEmpty() &&
        ui::MsgBox(warning + QStringLiteral("\r\n\r\nDo you want to continue saving?"), ui::Buttons::YesNo,
                   ui::Icon::Exclamation, QStringLiteral("Warning!")) != ui::Answer::Yes)
        return HostField::None;
    return std::nullopt;
}

} // namespace qv::admin
