/*
 * Checks the values of the client-setting dialog and derives the level and value texts from which
 * a setting's key is made. DeviceSettings_Check looks at the chosen setting, then its level, then
 * either the file names or the value, then the notes, and ends at the first refusal. Addresses,
 * MAC addresses and range numbers are rewritten in the caller's record on the way. The duplicate
 * test comes last because its key is built from those cleaned values through
 * DeviceSettings_LevelOf and DeviceSettings_ValueOf. A caller that uses these two directly should
 * therefore have run the check first.
 */
#include "admin/devices/settingcheck.h"

#include "admin/core/addresses.h"
#include "admin/core/textroutines.h"
#include "admin/serverlink/software.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qv::admin {

namespace {

// Returns false in every case, so a check can end with it. The icon is Critical unless the caller
// asks for another.
bool refuse(const QString& text, const QString& title, SettingField field, SettingField& focus,
            ui::Icon icon = ui::Icon::Critical)
{
    ui::MsgBox(text, ui::Buttons::OK, icon, title);
    focus = field;
    return false;
}

// A text that travels to the device inside a pushed settings block and is stored in settings.xml:
// "~" would end the item (the rest would set another option), a control character or one that XML
// cannot hold would spoil the file, and the wire carries Windows-1252 only. lineBreaks: notes may
// hold line breaks and tabs (they never reach a device).
QString textProblem(const QString& field, const QString& text, bool lineBreaks = false)
{
    // The first offending character decides the message. With lineBreaks set "~" is accepted as
    // well, not just line breaks and tabs.
    for (const QChar c : text) {
        if (c == QLatin1Char('~') && !lineBreaks)
            return QStringLiteral("The %1 may not contain '~': the device would read the rest as another setting.").arg(field);
        const bool allowed = lineBreaks && (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'));
        if (c.unicode() < 0x20 && !allowed)
            return QStringLiteral("The %1 may not contain a line break or another control character.").arg(field);
    }
    if (xml::firstInvalidCharacter(text) >= 0)
        return QStringLiteral("The %1 holds a character that cannot be stored in settings.xml.").arg(field);
    return QString();
}

bool checkText(const QString& field, const QString& text, const QString& title, SettingField target,
               SettingField& focus, bool lineBreaks = false)
{
    if (const QString problem = textProblem(field, text, lineBreaks); !problem.isEmpty())
        return refuse(problem, title, target, focus, ui::Icon::Exclamation);
    // Comes second, so a text with both kinds of fault is reported for the first. This message has
    // its own title instead of the caller's.
    if (const QString problem = Text_AnsiProblem(field, text); !problem.isEmpty())
        return refuse(problem, QString::fromLatin1(kAnsiProblemTitle), target, focus, ui::Icon::Exclamation);
    return true;
}

bool isFileSetting(const SettingDialogValues& v)
{
    // A record without a definition is not a file setting; it goes on to checkValue, which lets it
    // pass.
    return v.def && v.def->defID == kFileSettingId;
}

// The file part of the dialog's checks (instead of the value's).
bool checkFiles(SettingDialogValues& v, const colSettings& settings, SettingField& focus)
{
    const QString importTitle = QStringLiteral("Invalid Import File Name");
    const QString serverTitle = QStringLiteral("Invalid Server File Name");
    const QString deviceTitle = QStringLiteral("Invalid Device File Name");
    const QString server = v.serverFile.trimmed();
    // Import and server names are checked only for a new setting. On an update the record must
    // still carry the stored server name, because DeviceSettings_ValueOf builds the value from it.
    if (v.adding) {
        if (v.importFile.trimmed().isEmpty())
            return refuse(QStringLiteral("You must provide an Import File Name"), importTitle, SettingField::ImportFile, focus);
        if (!QFileInfo(v.importFile.trimmed()).isFile())
            return refuse(QStringLiteral("Import File Name was not found"), importTitle, SettingField::ImportFile, focus);
        if (server.isEmpty())
            return refuse(QStringLiteral("You must provide a Server File Name"), serverTitle, SettingField::ServerFile, focus);
        // Measured after trimming; a name of exactly the maximum length passes.
        if (server.size() > kServerFileNameMax)
            return refuse(QStringLiteral("Server File Name cannot be longer than 50 characters"), serverTitle,
                          SettingField::ServerFile, focus);
        if (server.contains(QLatin1Char('/')) || server.contains(QLatin1Char('\\')))
            return refuse(QStringLiteral("The Server File Name may not contain any path information"), serverTitle,
                          SettingField::ServerFile, focus);
        if (const QString problem = SettingFile_NameProblem(server); !problem.isEmpty())
            return refuse(QStringLiteral("The Server File Name cannot be used: ") + problem + QLatin1Char('.'), serverTitle,
                          SettingField::ServerFile, focus);
        if (!checkText(QStringLiteral("Server File Name"), server, serverTitle, SettingField::ServerFile, focus))
            return false;
        // The server name must be unique among all file settings, whatever their level and device
        // name: "menu.txt|a.txt" clashes with "MENU.TXT|b.txt".
        for (const auto& s : settings) {
            if (s->settingID == kFileSettingId
                && SettingFile_ServerPart(s->settingValue).compare(server, Qt::CaseInsensitive) == 0)
                return refuse(QStringLiteral("The Server File Name is already in use. Please use a unique file name for "
                                             "storage on the server."),
                              serverTitle, SettingField::ServerFile, focus);
        }
    }
    // Checked on adding and on updating. Nothing here demands that it be unique, so two settings
    // may use the same device name.
    const QString device = v.deviceFile.trimmed();
    if (device.isEmpty())
        return refuse(QStringLiteral("You must provide a Device File Name"), deviceTitle, SettingField::DeviceFile, focus);
    if (const QString problem = SettingFile_NameProblem(device); !problem.isEmpty())
        return refuse(QStringLiteral("The Device File Name cannot be used: ") + problem + QLatin1Char('.'), deviceTitle,
                      SettingField::DeviceFile, focus);
    return checkText(QStringLiteral("Device File Name"), device, deviceTitle, SettingField::DeviceFile, focus);
}

bool checkValue(SettingDialogValues& v, SettingField& focus)
{
    const QString title = QStringLiteral("Invalid Setting Value");
    // A missing definition gives an empty type. That, like a type other than the three below,
    // passes without a check.
    const QString type = v.def ? v.def->defValueType : QString();
    if (type == QLatin1String("string")) {
        if (v.value.trimmed().isEmpty())
            return refuse(QStringLiteral("You must provide a setting value"), title, SettingField::Value, focus);
        return checkText(QStringLiteral("Setting Value"), v.value.trimmed(), title, SettingField::Value, focus);
    }
    if (type == QLatin1String("range")) {
        // For a range, entry 1 of the definition's values is the lower limit and entry 2 the
        // upper. A missing entry gives an empty text.
        const auto limit = [&v](int n) {
            const auto e = v.def->defValues.Item(n);
            return e ? e->valueData : QString();
        };
        QString text = v.value.trimmed();
        // Blank input, or text that Val reads as 0, becomes "0" but must still lie within the
        // limits: with 1 to 10 a blank box is refused.
        if (text.isEmpty() || Val(text) == 0)
            text = QStringLiteral("0");
        // Stored as the number it is: "5abc" would reach the device as 5 and the file as typed.
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        // The pattern admits digits with an optional sign, and toLongLong then clears ok when the
        // number does not fit in 64 bits, so an overlong number is refused instead of wrapping.
        bool ok = whole.match(text).hasMatch();
        const qint64 n = ok ? text.toLongLong(&ok) : 0;
        if (!ok || double(n) < Val(limit(1)) || double(n) > Val(limit(2)))
            return refuse(QStringLiteral("You must provide a valid setting value between ") + limit(1) + QStringLiteral(" and ")
                              + limit(2) + QLatin1Char('.'),
                          title, SettingField::Value, focus);
        // Writes the number back in plain form: "+007" becomes "7". The duplicate test thus sees
        // one spelling for each number.
        v.value = QString::number(n);
        return true;
    }
    if (type == QLatin1String("selection")) {
        if (v.valueChoice < 0)
            return refuse(QStringLiteral("You must select a setting value"), title, SettingField::ValueChoice, focus);
        // The value behind the caption is checked, not the caption itself, because that value is
        // what DeviceSettings_ValueOf returns.
        return checkText(QStringLiteral("Setting Value"), DeviceSettingDefs_GetDescriptionValue(*v.def, v.valueCaption),
                         title, SettingField::ValueChoice, focus);
    }
    return true;
}

} // namespace

QString SettingFile_NameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("the name is empty");
    if (name != name.trimmed())
        return QStringLiteral("a name may not begin or end with a blank");
    // The bar separates server and device name in a stored value. A name holding one would move
    // the split: from "a|b|c" SettingFile_ServerPart takes just "a".
    if (name.contains(QLatin1Char('|')))
        return QStringLiteral("a name may not hold '|'");
    return ProductFile_NameProblem(name);
}

QString SettingFile_ServerPart(const QString& value)
{
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    // A value without a bar counts as a server name in full.
    return bar < 0 ? value : value.left(bar);
}

std::pair<QString, QString> DeviceSettings_LevelOf(const SettingDialogValues& v, bool withType)
{
    // A level that matches none of the three constants falls through to "global" with an empty
    // value.
    if (v.level == QLatin1String(kLevelDevice))
        return {QStringLiteral("device"), v.deviceType.trimmed()};
    if (v.level == QLatin1String(kLevelIpRange)) {
        const QString low = v.lowRange.trimmed();
        const QString high = v.highRange.trimmed();
        QString value = low == high ? low : low + QLatin1Char('-') + high;
        const QString type = v.deviceType.trimmed();
        // Builds up to 144 get the type only when withType is set. The duplicate test sets it, so
        // settings that differ in type alone do not clash there.
        if (!type.isEmpty() && (withType || v.build > 144))
            value += QLatin1Char('~') + type;
        return {QStringLiteral("iprange"), value};
    }
    if (v.level == QLatin1String(kLevelMac))
        return {QStringLiteral("mac"), v.mac.trimmed()};
    return {QStringLiteral("global"), QString()};
}

QString DeviceSettings_ValueOf(const SettingDialogValues& v)
{
    // Must come before the type tests, since a file setting's value lies in the two file names and
    // not in the value box.
    if (isFileSetting(v))
        return v.serverFile.trimmed() + QLatin1Char('|') + v.deviceFile.trimmed();
    const QString type = v.def ? v.def->defValueType : QString();
    if (type == QLatin1String("selection"))
        return DeviceSettingDefs_GetDescriptionValue(*v.def, v.valueCaption);
    const QString text = v.value.trimmed();
    // "[null]" is the way to enter an empty string, as checkValue refuses a blank box for this
    // type. It must be written in lower case.
    if (type == QLatin1String("string") && text == QLatin1String("[null]"))
        return QString();
    return text;
}

bool DeviceSettings_Check(SettingDialogValues& v, const colSettings& settings, SettingField& focus)
{
    focus = SettingField::None;
    if (v.adding && !v.settingChosen)
        return refuse(QStringLiteral("You must select a client setting"), QStringLiteral("Invalid Client Setting"),
                      SettingField::SettingList, focus);

    if (v.level == QLatin1String(kLevelDevice)) {
        const QString type = v.deviceType.trimmed();
        // The separator line of the type list counts as no choice.
        if (type.isEmpty() || type == QLatin1String(kDeviceTypeSeparator))
            return refuse(QStringLiteral("You must provide a device type value"), QStringLiteral("Invalid Device Type"),
                          SettingField::DeviceType, focus);
        if (!checkText(QStringLiteral("Device Type"), type, QStringLiteral("Invalid Device Type"), SettingField::DeviceType, focus))
            return false;
    } else if (v.level == QLatin1String(kLevelIpRange)) {
        double low = 0, high = 0;
        // As ValidateIP reports its own faults, only the focus is set here. Each address is
        // cleaned as soon as it passes, so a bad high address leaves the low one already
        // rewritten.
        if (!ValidateIP(v.lowRange, low, false)) {
            focus = SettingField::LowRange;
            return false;
        }
        v.lowRange = CleanIP(v.lowRange, false);
        if (!ValidateIP(v.highRange, high, false)) {
            focus = SettingField::HighRange;
            return false;
        }
        v.highRange = CleanIP(v.highRange, false);
        if (low > high)
            return refuse(QStringLiteral("Low IP address must be less than High IP Address."), QStringLiteral("Invalid IP Range"),
                          SettingField::LowRange, focus, ui::Icon::Exclamation);
        // Unlike at the device level, a blank type is not refused here: the filter is optional and
        // DeviceSettings_LevelOf leaves it out.
        if (!checkText(QStringLiteral("Device Filter"), v.deviceType.trimmed(), QStringLiteral("Invalid Device Type"),
                       SettingField::DeviceType, focus))
            return false;
    } else if (v.level == QLatin1String(kLevelMac)) {
        // Colons and hyphens go and letters become capitals: "00:1a:2b:3c:4d:5e" becomes
        // "001A2B3C4D5E". The result is written back before the test, so a refused entry is
        // changed too. Blanks are not removed and make the test fail.
        QString mac = v.mac;
        mac.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
        mac = mac.toUpper();
        v.mac = mac;
        static const QRegularExpression twelve(QStringLiteral("^[0-9A-F]{12}$"));
        if (!twelve.match(mac).hasMatch())
            return refuse(QStringLiteral("You must provide a valid MAC Address"), QStringLiteral("Invalid MAC Address"),
                          SettingField::Mac, focus);
    }

    if (isFileSetting(v)) {
        if (!checkFiles(v, settings, focus))
            return false;
    } else if (!checkValue(v, focus)) {
        return false;
    }
    if (v.notesUsed && !checkText(QStringLiteral("Notes"), v.notes.trimmed(), QStringLiteral("Invalid Notes"),
                                  SettingField::Notes, focus, true))
        return false;

    // Both parts come from the cleaned record, so different spellings of one address or number
    // yield the same key.
    const auto [level, levelValue] = DeviceSettings_LevelOf(v, true);
    const QString key = colSettings::keyOf(level, levelValue, v.def ? v.def->defID : 0, DeviceSettings_ValueOf(v));
    // On an update the setting's own key already exists, so the test runs only if the key changed.
    // A change of case alone does not count as one.
    const bool changed = v.adding || key.compare(v.originalKey, Qt::CaseInsensitive) != 0;
    // The clash lies in the combination of setting, level and value, so no single field gets the
    // focus.
    if (changed && settings.Exists(key))
        return refuse(QStringLiteral("This client setting, setting level and level value already exist."),
                      QStringLiteral("Duplicate Client Setting"), SettingField::None, focus);
    return true;
}

} // namespace qv::admin
