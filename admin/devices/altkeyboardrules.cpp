/*
 * Decides what the alternate-keyboard editor shows and accepts, working on texts of the form
 * "device - emulation". Two loaders turn XML files into such texts for the choices, the check
 * splits the chosen texts into a pair, and the removal turns a row's text into a collection key.
 * Nothing here adds a pair: the check takes the collection as const and hands back an accepted
 * pair for its caller to store. The loaders report failures in a message box and return nullopt,
 * which differs from a list that is merely empty.
 */
#include "admin/devices/altkeyboardrules.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QDir>
#include <QFileInfo>

namespace qv::admin {

namespace {

// Joins and splits the texts. It has to stay equal to the separator inside AltKeyboard_Key, or the
// key built from a row's text on removal no longer matches the stored one.
const QString kSep = QStringLiteral(" - ");
const QString kTitle = QStringLiteral("Add an Alternate Map");

// The returned choice keeps accepted at false and an empty pair, so a caller has to test accepted
// before it uses the pair.
AltKeyboardChoice refuse(const char* message, AltKeyboardFocus focus)
{
    ui::MsgBox(QString::fromLatin1(message), ui::Buttons::OK, ui::Icon::Exclamation, kTitle);
    AltKeyboardChoice c;
    c.focus = focus;
    return c;
}

// "device - emulation" split at the first " - "; false without one.
bool split(const QString& text, QString& device, QString& emulation)
{
    // "ABC - 5250" gives "ABC" and "5250". A hyphen without blanks around it does not split, so
    // "AB-C - VT" gives "AB-C" and "VT".
    const qsizetype at = text.indexOf(kSep);
    if (at < 0)
        return false;
    device = text.left(at);
    emulation = text.mid(at + kSep.size());
    return true;
}

} // namespace

QList<AltKeyboardRow> Devices_KeyboardRows(const colAltKeybrds& pairs)
{
    QList<AltKeyboardRow> rows;
    for (const auto& p : pairs) {
        // The key is rebuilt from the pair's own fields, so it follows the same rule as the keys
        // that Clone assigns.
        rows.append({AltKeyboard_Key(p->fromDeviceType, p->fromEmulation), p->fromDeviceType + kSep + p->fromEmulation,
                     p->toDeviceType + kSep + p->toEmulation});
    }
    return rows;
}

std::optional<QStringList> Devices_KeyboardLoadOriginals()
{
    const QString heading = QStringLiteral("Keyboard Types Load Error:");
    const QString path = QDir(programFolder()).filePath(QStringLiteral("kbdefsv2_admin.xml"));
    if (!QFileInfo::exists(path)) {
        ui::MsgBox(heading + QStringLiteral("\r\n\r\nThe 'kbdefs.xml' file was not found in the folder with the "
                                            "Quorvantis Administrator."),
                   ui::Buttons::OK, ui::Icon::Exclamation);
        return std::nullopt;
    }
    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(heading, doc.parseError());
        return std::nullopt;
    }
    // The custom entry goes in before the root is looked at, so a file that parses but has another
    // root still offers this one choice.
    QStringList entries{QString::fromLatin1(kCustomDeviceType)};
    const xml::Element root = doc.documentElement();
    if (root.tagName() != QLatin1String("manufacturers"))
        return entries;
    // Children of the root count as makers whatever their tag, but below them just "device"
    // elements are taken. Two devices give six entries after the custom one.
    for (const xml::Element& maker : root.childElements()) {
        for (const xml::Element& device : maker.childElements(QStringLiteral("device"))) {
            const QString raw = device.attribute(QStringLiteral("rawdevice"));
            for (const char* emulation : {"5250", "3270", "VT"})
                entries << raw + kSep + QString::fromLatin1(emulation);
        }
    }
    return entries;
}

std::optional<QStringList> Devices_KeyboardAlternates(const QString& keyboardsPath)
{
    xml::Document doc;
    if (!doc.load(keyboardsPath)) {
        ParseErrorBox(QStringLiteral("Keyboards Load Error:"), doc.parseError());
        return std::nullopt;
    }
    QStringList entries;
    const xml::Element root = doc.documentElement();
    // Another root gives an empty list, not nullopt: the file did parse, so no box is shown.
    if (root.tagName() != QLatin1String("keyboards"))
        return entries;
    for (const xml::Element& map : root.childElements())
        entries << map.attribute(QStringLiteral("rawdevice")) + kSep + map.attribute(QStringLiteral("host"));
    return entries;
}

AltKeyboardChoice Devices_KeyboardCheck(const QString& originalText, const QString& alternateText,
                                        const colAltKeybrds& pairs)
{
    // Not const, because a typed custom device type replaces the placeholder text further down,
    // before the comparisons.
    QString original = originalText.trimmed();
    if (original.isEmpty())
        return refuse("You must select a Device Type", AltKeyboardFocus::DeviceType);
    const QString alternate = alternateText.trimmed();
    if (alternate.isEmpty())
        return refuse("You must select a Keyboard Map", AltKeyboardFocus::KeyboardMap);
    AltKeyboardChoice c;
    clsAltKeyboard& p = c.pair;
    if (original == QLatin1String(kCustomDeviceType)) {
        const auto typed = ui::prompter().input(QStringLiteral("Enter a Custom Device Type (10 characters max):"),
                                                QStringLiteral("Enter a Custom Device Type"), QString());
        // Cancelling the prompt or entering blanks ends the check silently: not accepted, no
        // message and no focus change.
        if (!typed || typed->trimmed().isEmpty())
            return c;
        // The length is measured after trimming, so blanks around the text do not count: 10
        // characters pass, 11 are refused.
        const QString custom = typed->toUpper().trimmed();
        if (custom.size() > 10)
            return refuse("The Custom Device Type that you entered must be no more than 10 characters in length.",
                          AltKeyboardFocus::DeviceType);
        // The prompt asks for a device type alone, so the emulation comes from the chosen map.
        // Typing "abc" with the map "XYZ - 3270" makes the original "ABC - 3270".
        QString ignored;
        if (!split(alternate, ignored, p.fromEmulation))
            return c;
        p.fromDeviceType = custom;
        // Rebuilt in list form so that the two comparisons below treat a custom type like a listed
        // one.
        original = p.fromDeviceType + kSep + p.fromEmulation;
    } else if (!split(original, p.fromDeviceType, p.fromEmulation)) {
        return c;
    }
    for (const auto& existing : pairs) {
        if (existing->fromDeviceType + kSep + existing->fromEmulation == original)
            return refuse("The selected Original Map is already in the list", AltKeyboardFocus::DeviceType);
    }
    if (alternate == original)
        return refuse("You must select an Alternate Map that is different from the Original.",
                      AltKeyboardFocus::KeyboardMap);
    // By now the from half of the pair is filled. If this split fails the choice goes back half
    // filled with accepted still false.
    if (!split(alternate, p.toDeviceType, p.toEmulation))
        return c;
    c.accepted = true;
    return c;
}

bool Devices_KeyboardRemovePair(colAltKeybrds& pairs, const QString& selectedText)
{
    if (selectedText.isEmpty()) {
        ui::MsgBox(QStringLiteral("There is nothing to delete."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Keyboard entry not selected."));
        return false;
    }
    // The selected text has to be the row's text without the prefix: "ABC - 5250" looks for the
    // key "ALT-ABC - 5250".
    return pairs.Remove(QStringLiteral("ALT-") + selectedText);
}

} // namespace qv::admin
