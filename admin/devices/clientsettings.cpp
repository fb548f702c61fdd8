/*
 * Reads a server's client settings file into a collection, formats the settings as list rows, and
 * writes them back without losing what the reader did not understand. Load fetches the file and
 * fills clientSettings and loadedFile together; Save merges the two again through Write and
 * uploads the result. The two have to stay in step, because loadedFile holds the XML document, the
 * scopes and the repeated settings that belong to that collection. loadedFrom links both to a
 * server: it is set after a complete read, and DeviceSettings_MayWrite refuses to save while it
 * differs from the current server's key.
 */
#include "admin/devices/clientsettings.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/fetchedcopy.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"
#include "platform/xml/keep.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace qv::admin {

// The settings in memory that Load replaces, Save writes, and a failed Save reads back from the
// restored local file.
colSettings clientSettings;

namespace {

// These are the level texts as they stand in the file. They are compared case-sensitively, so
// "Global" counts as an unknown level.
const QString kGlobal = QStringLiteral("global");
const QString kDevice = QStringLiteral("device");
const QString kIpRange = QStringLiteral("iprange");
const QString kMac = QStringLiteral("mac");

// The server clientSettings was read from completely ("" when it holds no server's file).
QString loadedFrom;
ClientSettingsFile loadedFile;

// Names the attributes and children of a setting that the writer produces itself. An attribute or
// child added to the writer belongs here too, since KeepUnknown uses this list to tell known
// content from the rest. Built once, on first use.
const xml::Vocabulary& vocabulary()
{
    static const xml::Vocabulary v = [] {
        xml::Vocabulary known;
        known.element(QStringLiteral("setting"), {"id", "name", "enabled", "updated"}, {"notes"});
        known.element(QStringLiteral("notes"), {});
        return known;
    }();
    return v;
}

// The leading digits of a text as a number ("12abc" is 12); 0 when there are none or too many.
qint16 leadingId(const QString& text)
{
    try {
        return readInt16(text);
    } catch (const RunError&) {
        // A text that readInt16 rejects becomes id 0, so one odd id does not end the read of the
        // whole file.
        return 0;
    }
}

QString scopeKey(const QString& level, const QString& levelValue)
{
    // Identifies a scope within this code and is not written to the file. Reader and writer both
    // use it to match old scopes, settings and repeated settings.
    return level + QLatin1Char('\n') + levelValue;
}

// The level value a scope element stands for.
QString levelValueOf(const xml::Element& scope, const QString& level, int build)
{
    // Levels other than the IP range, unknown ones included, carry their value in a single
    // attribute.
    if (level != kIpRange)
        return scope.attribute(QStringLiteral("value"));
    QString value;
    if (scope.hasAttribute(QStringLiteral("lowrange"))) {
        const QString low = scope.attribute(QStringLiteral("lowrange"));
        if (!scope.hasAttribute(QStringLiteral("highrange")))
            value = low;
        else {
            // Low "A" and high "B" give "A-B"; equal ends, like a missing high end, give just "A".
            const QString high = scope.attribute(QStringLiteral("highrange"));
            value = low == high ? low : low + QLatin1Char('-') + high;
        }
    }
    // From build 145 on, the device type is part of the level value: "A-B" with type "X" becomes
    // "A-B~X". Two scopes with the same range but different types therefore stay apart.
    if (build >= 145) {
        const QString type = scope.attribute(QStringLiteral("devicetype"));
        if (!type.isEmpty())
            value += QLatin1Char('~') + type;
    }
    return value;
}

// The attributes of a scope for a level and level value, in the writer's order.
void setScopeAttributes(xml::Element& scope, const QString& level, const QString& levelValue)
{
    scope.setAttribute(xmlName("level"), xmlChecked(level));
    if (level != kIpRange) {
        scope.setAttribute(xmlName("value"), xmlChecked(levelValue));
        return;
    }
    // Undoes levelValueOf. The device type is cut off before the dash is looked for, so a dash
    // inside the type is not taken for the range separator.
    const qsizetype tilde = levelValue.indexOf(QLatin1Char('~'));
    const QString range = tilde < 0 ? levelValue : levelValue.left(tilde);
    if (tilde >= 0)
        scope.setAttribute(xmlName("devicetype"), xmlChecked(levelValue.mid(tilde + 1)));
    const qsizetype dash = range.indexOf(QLatin1Char('-'));
    // "A-B" gives low "A" and high "B". A single "A" is written to both ends, which levelValueOf
    // reads back as "A" because they are equal.
    scope.setAttribute(xmlName("lowrange"), xmlChecked(dash < 0 ? range : range.left(dash)));
    scope.setAttribute(xmlName("highrange"), xmlChecked(dash < 0 ? range : range.mid(dash + 1)));
}

// "yyyy/MM/dd HH:mm:ss" of a stamp, "" when it is no date and time. Read by hand: a list of many
// thousand settings formats one per row.
QString stampText(const QString& stamp)
{
    if (stamp.size() != 14)
        return QString();
    int f[6];
    // The widths add up to 14, the length checked above, so the index cannot run past the end of
    // the stamp.
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    int at = 0;
    for (int i = 0; i < 6; ++i) {
        int v = 0;
        for (int k = 0; k < widths[i]; ++k) {
            const QChar c = stamp.at(at++);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
            v = v * 10 + (c.unicode() - '0');
        }
        f[i] = v;
    }
    // Digits alone are not enough: a month of 13 or an hour of 25 gets this far and is turned down
    // here.
    if (!QDate::isValid(f[0], f[1], f[2]) || !QTime::isValid(f[3], f[4], f[5]))
        return QString();
    return stamp.left(4) + QLatin1Char('/') + stamp.mid(4, 2) + QLatin1Char('/') + stamp.mid(6, 2) + QLatin1Char(' ')
           + stamp.mid(8, 2) + QLatin1Char(':') + stamp.mid(10, 2) + QLatin1Char(':') + stamp.mid(12, 2);
}

QString serverKey()
{
    // Empty without a server, which equals a cleared loadedFrom. That is why
    // DeviceSettings_MayWrite tests for a server before it compares the two.
    return currentServer ? currentServer->key() : QString();
}

int currentBuild()
{
    // Without a server the build is 0, which puts it below the limits for device types and notes.
    return currentServer ? currentServer->serverBuild : 0;
}

QString localPath()
{
    return Server_GetConfigPath() + QLatin1String(kClientSettingsFile);
}

} // namespace

std::shared_ptr<clsSetting> colSettings::Add(const QString& level, const QString& levelValue, qint16 id,
                                             const QString& name, bool enabled, const QString& updated,
                                             const QString& value, const QString& key)
{
    // Notes and the source element are not parameters; the reader sets them on the returned
    // setting. It makes sure beforehand that the key is free, since it uses the returned pointer
    // without a test.
    auto s = std::make_shared<clsSetting>();
    s->settingLevel = level;
    s->settingLevelValue = levelValue;
    s->settingID = id;
    s->settingName = name;
    s->settingEnabled = enabled;
    s->settingUpdated = updated;
    s->settingValue = value;
    return addItem(std::move(s), key);
}

QString colSettings::keyOf(const QString& level, const QString& levelValue, qint16 id, const QString& value)
{
    QString key = level + QLatin1Char('-') + levelValue + QLatin1Char('-') + QString::number(id);
    // File settings share one id, so the value joins the key and several of them can exist in one
    // scope. Another id, say 7 for device "X", gives "device-X-7" and can occur once per scope.
    // Changing the value of a file setting therefore changes its key.
    if (id == kFileSettingId)
        key += QLatin1Char('-') + value;
    return key;
}

QString colSettings::keyOf(const clsSetting& s)
{
    return keyOf(s.settingLevel, s.settingLevelValue, s.settingID, s.settingValue);
}

bool DeviceSettings_IsKnownLevel(const QString& level)
{
    // Write relies on this to find the levels it has to append after the known ones; a level added
    // here also needs a place in its fixed order, or its settings are not written.
    return level == kGlobal || level == kDevice || level == kIpRange || level == kMac;
}

QString DeviceSettings_Stamp(const QDateTime& when)
{
    // Gives the 14 digits that stampText takes apart again for the list.
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

ClientSettingsRead DeviceSettings_Read(const QString& path, int build, colSettings& settings, ClientSettingsFile& file)
{
    ClientSettingsRead r;
    // Both outputs are emptied before the file is opened, so a failed read leaves nothing of an
    // earlier one behind.
    settings.Clear();
    file = ClientSettingsFile();
    xml::Document doc;
    if (!doc.load(path)) {
        r.unparsed = true;
        r.error = doc.parseError();
        return r;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("settings"))
        return r;
    r.rootFound = true;
    file.document = doc;
    // Taken once, so that settings without an "updated" attribute all get the same stamp within
    // one read.
    const QString now = DeviceSettings_Stamp();
    QSet<QString> scopesSeen;
    for (const xml::Element& scope : root.childElements()) {
        const QString level = scope.attribute(QStringLiteral("level"));
        const QString levelValue = levelValueOf(scope, level, build);
        const QString sk = scopeKey(level, levelValue);
        // The first scope element of a level and value is the one remembered for its extra
        // attributes. Settings from a later scope with the same key still join the same level
        // value.
        if (!scopesSeen.contains(sk)) {
            scopesSeen.insert(sk);
            file.scopes.append({sk, scope});
        }
        for (const xml::Element& e : scope.childElements()) {
            const qint16 id = leadingId(e.attribute(QStringLiteral("id")));
            const QString value = e.ownText().trimmed();
            const QString key = colSettings::keyOf(level, levelValue, id, value);
            // The first setting with a key is in force. Later ones are set aside with their
            // elements, so that Write can put them back instead of dropping them.
            if (settings.Exists(key)) {
                file.repeated.append({level, levelValue, e});
                continue;
            }
            const QString updated = e.hasAttribute(QStringLiteral("updated")) ? e.attribute(QStringLiteral("updated")) : now;
            // A missing "enabled" attribute, or a text other than "true" in any letter case, makes
            // the setting disabled.
            auto s = settings.Add(level, levelValue, id, e.attribute(QStringLiteral("name")).trimmed(),
                                  e.attribute(QStringLiteral("enabled")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0,
                                  updated, value, key);
            s->settingNotes = e.firstChildElement(QStringLiteral("notes")).ownText().trimmed();
            // Write needs the original element to carry over content that the fields of the
            // setting do not hold.
            s->source = e;
        }
    }
    return r;
}

QStringList DeviceSettings_CollectLevelValues(const QString& level, const colSettings& settings)
{
    // The list keeps the order of first occurrence, which becomes the order of the scopes in the
    // written file. The set spares a search through the list for each setting.
    QStringList values;
    QSet<QString> seen;
    for (const auto& s : settings) {
        if (s->settingLevel == level && !seen.contains(s->settingLevelValue)) {
            seen.insert(s->settingLevelValue);
            values.append(s->settingLevelValue);
        }
    }
    return values;
}

QStringList DeviceSettings_CollectLevelValues(const QString& level)
{
    return DeviceSettings_CollectLevelValues(level, clientSettings);
}

QByteArray DeviceSettings_Write(colSettings& settings, int build, ClientSettingsFile& file)
{
    xml::Document& doc = file.document;
    // The loaded document is used again, so that what stands beside the scopes survives. A new one
    // is started when there was no usable file, for example when nothing was loaded before.
    xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("settings")) {
        doc = xml::Document();
        root = doc.createElement(QStringLiteral("settings"));
        doc.setDocumentElement(root);
        root = doc.documentElement();
    }
    doc.setIndented(false);
    // The old scopes come off the root (their settings are merged into the new ones below); the
    // blanks between them go too. Root-level comments stay.
    for (xml::Element scope : root.childElements())
        root.removeChild(scope);
    root.setText(QString());

    // The removed scope elements are still reachable through file.scopes; their extra attributes
    // are copied from there onto the new scopes.
    QHash<QString, xml::Element> oldScopes;
    for (const auto& [key, element] : file.scopes)
        oldScopes.insert(key, element);

    // Levels in the writer's order, then the levels this program does not know, by first occurrence.
    QList<std::pair<QString, QString>> order{{kGlobal, QString()}};
    // The global scope is already in the list with an empty value, so it is written first and even
    // when it has no settings.
    for (const QString& level : {kDevice, kIpRange, kMac}) {
        for (const QString& value : DeviceSettings_CollectLevelValues(level, settings))
            order.append({level, value});
    }
    {
        QSet<QString> seen;
        for (const auto& s : settings) {
            if (DeviceSettings_IsKnownLevel(s->settingLevel))
                continue;
            const QString sk = scopeKey(s->settingLevel, s->settingLevelValue);
            if (!seen.contains(sk)) {
                seen.insert(sk);
                order.append({s->settingLevel, s->settingLevelValue});
            }
        }
    }
    // Settings of each scope, in collection order.
    QHash<QString, QList<clsSetting*>> byScope;
    // The pointers are borrowed from the collection, so settings must not be added or removed
    // until the scopes are written.
    for (const auto& s : settings)
        byScope[scopeKey(s->settingLevel, s->settingLevelValue)].append(s.get());
    QHash<QString, QList<xml::Element>> repeatedByScope;
    for (const ClientSettingsFile::Kept& k : file.repeated)
        repeatedByScope[scopeKey(k.level, k.levelValue)].append(k.element);
    // A repeated setting whose scope has no setting in force any more still goes back.
    for (const ClientSettingsFile::Kept& k : file.repeated) {
        const std::pair<QString, QString> p{k.level, k.levelValue};
        // A scope already listed must not be listed twice, or its settings and repeated elements
        // would be handled a second time.
        if (!order.contains(p))
            order.append(p);
    }

    QList<std::pair<QString, xml::Element>> scopesNow;
    for (const auto& [level, levelValue] : order) {
        const QString sk = scopeKey(level, levelValue);
        xml::Element scope = root.appendChild(doc.createElement(xmlName("scope")));
        setScopeAttributes(scope, level, levelValue);
        // Attributes of the scope the reader did not take.
        if (const xml::Element old = oldScopes.value(sk); !old.isNull()) {
            for (const auto& [name, value] : old.attributes()) {
                // The names written by setScopeAttributes are skipped, so that an old value cannot
                // overwrite the new one.
                if (name != QLatin1String("level") && name != QLatin1String("value") && name != QLatin1String("lowrange")
                    && name != QLatin1String("highrange") && name != QLatin1String("devicetype") && !name.startsWith(QLatin1String("xmlns")))
                    scope.setAttribute(name, value);
            }
        }
        scopesNow.append({sk, scope});
        for (clsSetting* s : byScope.value(sk)) {
            xml::Element e = scope.appendChild(doc.createElement(xmlName("setting")));
            e.setAttribute(xmlName("id"), qint64(s->settingID));
            e.setAttribute(xmlName("name"), xmlChecked(s->settingName));
            e.setAttribute(xmlName("enabled"), s->settingEnabled ? QStringLiteral("true") : QStringLiteral("false"));
            e.setAttribute(xmlName("updated"), xmlChecked(s->settingUpdated));
            // An empty value gets no text at all; the reader turns the missing text back into an
            // empty value.
            if (!s->settingValue.isEmpty())
                xml::AppendText(e, xmlChecked(s->settingValue));
            const QString notes = s->settingNotes.trimmed();
            // Notes are written from build 145 on, the same limit at which the reader starts to
            // take a scope's device type.
            if (!notes.isEmpty() && build > 144) {
                xml::Element n = e.appendChild(doc.createElement(xmlName("notes")));
                xml::AppendText(n, xmlChecked(notes));
            }
            // Brings over what the old element holds beyond the vocabulary. The result becomes the
            // new source, so the next write starts from this one and not from the element first
            // read.
            s->source = xml::KeepUnknown(s->source, e, vocabulary());
        }
        // Repeated settings go after those in force. The reader lets the first occurrence win, so
        // putting them earlier would change which setting applies after the next load.
        for (xml::Element kept : repeatedByScope.value(sk))
            scope.appendChild(kept);
    }
    // The remembered scopes now have to be the new elements, because the next write takes its
    // extra attributes from them.
    file.scopes = scopesNow;
    QByteArray bytes = doc.toXml(false);
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

// A file setting holds source and target separated by a bar: "a|b" is shown as From 'a' to 'b'.
// Just the first bar separates; a value without one is shown unchanged.
QString DeviceSettings_FileValueText(const QString& value)
{
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return value;
    return QStringLiteral("From '") + value.left(bar) + QStringLiteral("' to '") + value.mid(bar + 1) + QLatin1Char('\'');
}

SettingRow DeviceSettings_Row(const clsSetting& s, const colSettingDefs& defs, const QDateTime& now)
{
    SettingRow row;
    // The row key is the collection key behind a fixed prefix, so it changes together with the
    // level, the level value or the id.
    row.key = QStringLiteral("SETTING") + colSettings::keyOf(s);
    const auto def = defs.Item(colSettingDefs::keyOf(s.settingID));
    // The name from the definitions has priority. The name stored in the file is used when no
    // definition matches the id.
    const QString name = defs.Count() == 0 || !def ? s.settingName : def->defName;
    QString value;
    if (s.settingID == kFileSettingId)
        value = DeviceSettings_FileValueText(s.settingValue);
    else if (def && def->defValueType == QLatin1String("selection"))
        value = DeviceSettingDefs_GetValueDescription(*def, s.settingValue);
    else
        value = s.settingValue;
    // An unknown level keeps its text from the file, so its settings still appear in the list.
    QString level = s.settingLevel;
    if (s.settingLevel == kGlobal)
        level = QStringLiteral("Global");
    else if (s.settingLevel == kIpRange)
        level = QStringLiteral("IP Range");
    else if (s.settingLevel == kDevice)
        level = QStringLiteral("Device Type");
    else if (s.settingLevel == kMac)
        level = QStringLiteral("MAC Address");
    QString levelValue = s.settingLevelValue;
    if (s.settingLevel == kGlobal) {
        levelValue = QStringLiteral("n/a");
    } else if (s.settingLevel == kIpRange) {
        const qsizetype tilde = levelValue.indexOf(QLatin1Char('~'));
        // "A-B~X" is shown as "A-B (X)". This changes the cell alone; the setting keeps the form
        // that the keys and the writer need.
        if (tilde >= 0)
            levelValue = levelValue.left(tilde) + QStringLiteral(" (") + levelValue.mid(tilde + 1) + QLatin1Char(')');
    }
    // A stamp that is empty or all zeros is shown as now; one that is no date at all as it stands.
    QString updated;
    const QString stamp = s.settingUpdated.trimmed();
    if (stamp.isEmpty() || stamp == QString(stamp.size(), QLatin1Char('0'))) {
        updated = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    } else {
        updated = stampText(stamp);
        if (updated.isEmpty())
            updated = s.settingUpdated;
    }
    QString notes = s.settingNotes.trimmed();
    // Recorded before the definition's description fills in for missing notes, so a caller can
    // tell the setting's own notes from borrowed ones.
    row.notesOwn = !notes.isEmpty();
    if (notes.isEmpty() && def)
        notes = def->defDescription;
    row.disabled = !s.settingEnabled;
    // The order of the cells is fixed: name, value, level, level value, enabled, updated, notes. A
    // list showing the row needs its columns in the same order.
    row.cells = {name, value, level, levelValue, s.settingEnabled ? QStringLiteral("True") : QStringLiteral("False"),
                 updated, notes};
    return row;
}

// --- read state, load and save ---------------------------------------------------------------------

bool DeviceSettings_MayWrite(const QString& title)
{
    const QString name = QString::fromLatin1(kClientSettingsFile);
    // Without a server this returns false and shows no message.
    if (!currentServer)
        return false;
    // The keys differ after a switch to another server, after a load that did not complete, and
    // after DeviceSettings_Forget. Saving then could put one server's settings, or an incomplete
    // set, over another file.
    if (loadedFrom != serverKey()) {
        const QString fault = QStringLiteral("the client settings shown are not this server's");
        WriteAuditLog(title + QStringLiteral(": ") + name + QStringLiteral(" not saved: not read completely: ") + fault);
        ui::MsgBox(QStringLiteral("The file '") + name + QStringLiteral("' was not read completely: ") + fault
                       + QStringLiteral(".\r\n\r\nIt is not saved, so that nothing the administrator did not read is "
                                        "lost. Load it again and repeat the change."),
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
        return false;
    }
    // The check above covers the copy in memory; the read state recorded for the file by Load has
    // the last word.
    return ServerFile_MayWrite(name, title);
}

void DeviceSettings_Forget()
{
    // The settings stay in memory and can still be shown, but with the link to the server gone
    // DeviceSettings_MayWrite refuses to save them until a load completes.
    loadedFrom.clear();
}

bool DeviceSettings_Load(ServerLink& link)
{
    // Everything is reset before the fetch, so a server that cannot be reached does not leave the
    // previous server's settings on show.
    clientSettings = colSettings();
    loadedFile = ClientSettingsFile();
    loadedFrom.clear();
    const QString name = QString::fromLatin1(kClientSettingsFile);
    // False means that there is no server or the file was not fetched. Faults found in a fetched
    // file are reported below and return true, so true does not mean that settings were loaded.
    if (!currentServer || !ConfigFileGet(link, *currentServer, name))
        return false;
    const ClientSettingsRead r = DeviceSettings_Read(localPath(), currentBuild(), clientSettings, loadedFile);
    if (r.unparsed) {
        ParseErrorBox(QStringLiteral("Client Settings Load Error:"), r.error);
        // Marks the file as not read. loadedFrom stays empty as well, so a save cannot replace a
        // file whose content is unknown here.
        ServerFile_ReadFailed(name, ReadFault_Parse(r.error));
        return true;
    }
    if (!r.rootFound) {
        const xml::Element root = loadedFile.document.documentElement();
        ServerFile_ReadFailed(name, ReadFault_Root(root.isNull() ? QString() : root.tagName(), QStringLiteral("settings")));
        return true;
    }
    ServerFile_ReadComplete(name);
    // Set last, after the whole file was read; this is the point from which saving is possible.
    loadedFrom = serverKey();
    return true;
}

bool DeviceSettings_Save(ServerLink& link)
{
    const QString title = QStringLiteral("Save Settings File");
    const QString name = QString::fromLatin1(kClientSettingsFile);
    // Checked before the local file or the memory is touched, so a refusal leaves both as they
    // were.
    if (!DeviceSettings_MayWrite(title))
        return false;
    const QString path = localPath();
    // What the server holds comes back into memory when the upload is refused or the text cannot
    // be written: nothing the server did not take travels with the next save.
    FetchedCopy before(path);
    // Kept in a constant and captured by value, so that the restore reads the file under the same
    // build rules as the write used.
    const int build = currentBuild();
    // Write also replaces the source elements and the remembered scopes, so a restore has to read
    // the collection and loadedFile again together. The user's unsaved changes are gone after
    // that.
    before.onRestore([path, build] { DeviceSettings_Read(path, build, clientSettings, loadedFile); });
    try {
        const QByteArray bytes = DeviceSettings_Write(clientSettings, build, loadedFile);
        QSaveFile f(path);
        // QSaveFile writes to a temporary file and replaces the target on commit. A failed open, a
        // short write or a failed commit therefore leaves the previous local file in place.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw RunError{75, QStringLiteral("Path/File access error")};
    } catch (const RunError& e) {
        // Memory is put back before the message appears, so what lies behind the box already
        // matches the restored file.
        before.restore();
        ShowRunError(e, QStringLiteral("DeviceSettings_Save"));
        return false;
    }
    // The local file already holds the new text at this point. If the server does not take it, the
    // earlier copy has to come back, or the local file and the memory would be ahead of the
    // server.
    if (!ConfigFilePut(link, name)) {
        before.restore();
        ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a "
                                  "valid IP route exists."),
                   ui::Buttons::OK, ui::Icon::Critical, title);
        return false;
    }
    return true;
}

} // namespace qv::admin
