/*
 * Reads barcode profiles from the local copy of the server's profiles file, keeps them in shared
 * globals and writes one profile at a time back. Marrowset_Load fetches the file and fills
 * profileList; Marrowset_Load_Profile then reads one profile's settings into profileEntries from
 * the same copy. Marrowset_Profile_Save has Profiles_Replace rebuild the profile in the document,
 * writes the copy and sends it to the server, undoing the local change if writing or sending
 * fails. Each entry's sourceOrdinal links it to its stored setting, so content this code does not
 * know can be carried over to the rewritten one.
 */
#include "admin/profiles/profiles.h"

#include "admin/core/auditlog.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/fetchedcopy.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"
#include "platform/xml/keep.h"

#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace qv::admin {

colProfiles profileList;
colProSettings profileEntries;
// Marrowset_Profile_Save replaces the stored profile of this name, which may differ from the name
// being saved; empty means that there is none to replace.
QString openedProfileName;
QString selectedProfileKey;

namespace {

// Pairs each written entry with the element it was read from, wherever it moved; removed again
// before the file is written.
const QString kPairing = QStringLiteral("qv-entry-source");

const xml::Vocabulary& vocabulary()
{
    static const xml::Vocabulary v = [] {
        xml::Vocabulary known;
        known.element(QStringLiteral("profile"), {"name", "type", "symbology", "delimiter", "linespacing"}, {"setting"});
        // The pairing attribute is listed for settings so that xml::KeepUnknown can match a
        // rewritten setting with its old one by that number instead of by place.
        known.element(QStringLiteral("setting"), {"id", "name", "caption", kPairing}, {}, {kPairing});
        return known;
    }();
    return v;
}

QString localPath()
{
    return Server_GetConfigPath() + QLatin1String(kProfilesFile);
}

} // namespace

std::shared_ptr<clsProfile> colProfiles::Add(const QString& name, const QString& type, const QString& symbology,
                                             const QString& delimiter, qint16 lineSpacing, const QString& key)
{
    auto p = std::make_shared<clsProfile>();
    p->profileName = name;
    p->profileType = type;
    p->profileSymbology = symbology;
    p->profileDelimiter = delimiter;
    p->profileLineSpacing = lineSpacing;
    return addItem(std::move(p), key);
}

std::shared_ptr<clsProSetting> colProSettings::Add(const QString& id, const QString& name, const QString& caption,
                                                   const QString& value, qint16 index, const QString& key)
{
    auto s = std::make_shared<clsProSetting>();
    s->settingID = id;
    s->settingName = name;
    s->settingCaption = caption;
    s->settingValue = value;
    s->settingIndex = index;
    // The entry carries its own collection key, so the two must stay the same.
    s->settingKey = key;
    return addItem(std::move(s), key);
}

QList<std::shared_ptr<clsProSetting>> colProSettings::inOrder() const
{
    QList<std::shared_ptr<clsProSetting>> out;
    for (const auto& s : *this)
        out.append(s);
    // Sorting is by settingIndex, not by key or insertion. Being stable, it leaves entries with
    // equal indexes in collection order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->settingIndex < b->settingIndex; });
    return out;
}

// A missing attribute or a number outside 16 bits gives the default, while one that is merely too
// low is raised to the lowest allowed. The range is tested in 64 bits before narrowing: "40000"
// exceeds 32767 and so gives the default instead of wrapping to a negative number.
qint16 Profile_ReadLineSpacing(const std::optional<QString>& text)
{
    if (!text)
        return kDefaultLineSpacing;
    const qint64 n = roundHalfEven(leadingNumber(*text));
    if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        return kDefaultLineSpacing;
    return qint16(std::max<qint64>(n, kLowestLineSpacing));
}

ProfilesRead Profiles_Read(const QString& path, colProfiles& profiles)
{
    ProfilesRead r;
    xml::Document doc;
    if (!doc.load(path)) {
        r.unparsed = true;
        r.error = doc.parseError();
        return r;
    }
    const xml::Element root = doc.documentElement();
    // A wrong root returns with both rootFound and unparsed false, which is how the caller tells
    // it from a parse error. The caller's collection is replaced only after this test.
    if (root.isNull() || root.tagName() != QLatin1String("profiles"))
        return r;
    r.rootFound = true;
    profiles = colProfiles();
    for (const xml::Element& e : root.childElements(QStringLiteral("profile"))) {
        const QString name = e.attribute(QStringLiteral("name"));
        // Only a missing attribute means "!". One that is present but empty stays empty and is
        // reported below.
        const QString delimiter = e.hasAttribute(QStringLiteral("delimiter")) ? e.attribute(QStringLiteral("delimiter"))
                                                                             : QStringLiteral("!");
        const std::optional<QString> spacing = e.hasAttribute(QStringLiteral("linespacing"))
                                                   ? std::optional<QString>(e.attribute(QStringLiteral("linespacing")))
                                                   : std::nullopt;
        const QString key = name.toLower();
        // Names differing only in case count as one profile and the first is kept, which is also
        // the one Profiles_Find returns.
        if (profiles.Exists(key))
            continue;
        profiles.Add(name, e.attribute(QStringLiteral("type")), e.attribute(QStringLiteral("symbology")), delimiter,
                     Profile_ReadLineSpacing(spacing), key);
        // The profile is listed all the same; this only collects a text for the warning that
        // Marrowset_Load shows.
        if (delimiter.size() != 1)
            r.badDelimiters.append(QLatin1Char('\'') + name + QStringLiteral("' (delimiter \"") + delimiter + QStringLiteral("\")"));
    }
    return r;
}

xml::Element Profiles_Find(const xml::Element& root, const QString& name)
{
    // A null root or an unknown name gives a null element, which callers test with isNull.
    if (root.isNull())
        return {};
    for (const xml::Element& e : root.childElements(QStringLiteral("profile"))) {
        if (e.attribute(QStringLiteral("name")).compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return {};
}

void Profiles_ReadEntries(const xml::Element& profile, colProSettings& entries)
{
    entries = colProSettings();
    int n = 0;
    for (const xml::Element& e : profile.childElements(QStringLiteral("setting"))) {
        // Index and key count from 1 while sourceOrdinal counts from 0: the third setting gets
        // index 3, key "3" and ordinal 2.
        ++n;
        auto s = entries.Add(e.attribute(QStringLiteral("id")), e.attribute(QStringLiteral("name")),
                             e.attribute(QStringLiteral("caption")), e.ownText(), qint16(n), QString::number(n));
        s->sourceOrdinal = n - 1;
    }
}

// Replaces the profile stored as openedName with a new element built from header and entries; a
// null for either removes it without a successor. Returns false, with the document unchanged, when
// the root is not "profiles".
bool Profiles_Replace(xml::Document& doc, const QString& openedName, const ProfileHeader* header, colProSettings* entries)
{
    xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("profiles"))
        return false;
    // An empty openedName means a new profile, so nothing is removed. The detached element stays
    // usable through old, which is still needed for its settings and for xml::KeepUnknown.
    xml::Element old = openedName.isEmpty() ? xml::Element() : Profiles_Find(root, openedName);
    if (!old.isNull())
        root.removeChild(old);
    if (!header || !entries) {
        root.setText(QString());
        doc.setIndented(true);
        return true;
    }

    xml::Element fresh = doc.createElement(xmlName("profile"));
    fresh.setAttribute(xmlName("name"), xmlChecked(header->name.trimmed()));
    fresh.setAttribute(xmlName("type"), xmlChecked(header->type));
    fresh.setAttribute(xmlName("symbology"), xmlChecked(header->symbology));
    fresh.setAttribute(xmlName("delimiter"), xmlChecked(header->delimiter));
    fresh.setAttribute(xmlName("linespacing"), qint64(header->lineSpacing));
    const QList<xml::Element> oldSettings = old.isNull() ? QList<xml::Element>() : old.childElements(QStringLiteral("setting"));
    for (int i = 0; i < oldSettings.size(); ++i) {
        xml::Element o = oldSettings.at(i);
        // The old settings are numbered by position, the same count that Profiles_ReadEntries
        // stored as sourceOrdinal. An entry moved from third to first place still carries 2 and so
        // meets its own old setting.
        o.setAttribute(kPairing, QString::number(i));
    }
    const auto ordered = entries->inOrder();
    for (const auto& s : ordered) {
        xml::Element e = fresh.appendChild(doc.createElement(xmlName("setting")));
        const QString value = s->settingValue.trimmed();
        // A value of nothing but blanks leaves the setting without a text node.
        if (!value.isEmpty())
            xml::AppendText(e, xmlChecked(value));
        e.setAttribute(xmlName("id"), xmlChecked(s->settingID));
        e.setAttribute(xmlName("name"), xmlChecked(s->settingName));
        e.setAttribute(xmlName("caption"), xmlChecked(s->settingCaption));
        // An entry whose ordinal matches no old setting gets no pairing number and is written
        // without a source.
        if (s->sourceOrdinal >= 0 && s->sourceOrdinal < oldSettings.size())
            e.setAttribute(kPairing, QString::number(s->sourceOrdinal));
    }
    // The rewritten profile goes to the end of the file, whatever place the old one had.
    root.appendChild(fresh);
    // The blanks between the profiles go (a removed profile would leave its own behind); the file
    // is written indented instead.
    root.setText(QString());
    doc.setIndented(true);
    // The pairing numbers must still be present on both sides here; they are removed from the
    // placed element right after, so they do not reach the file.
    xml::Element placed = xml::KeepUnknown(old, fresh, vocabulary());
    for (xml::Element e : placed.childElements(QStringLiteral("setting")))
        e.removeAttribute(kPairing);
    // The stored profile now stands as written: its entries are its settings 1..n.
    int n = 0;
    // Renumbering uses the order just written, so a second save in the same session pairs
    // correctly without reading the file again.
    for (const auto& s : ordered)
        s->sourceOrdinal = n++;
    return true;
}

// Returns true once the file has been fetched, even if it cannot be parsed or has the wrong root;
// those faults are recorded through ServerFile_ReadFailed. False means no current server, a failed
// fetch or a RunError.
bool Marrowset_Load(ServerLink& link)
{
    const QString name = QString::fromLatin1(kProfilesFile);
    try {
        if (!currentServer || !ConfigFileGet(link, *currentServer, name))
            return false;
        // Reading goes into a local collection first, so a faulty file leaves profileList as it
        // was.
        colProfiles read;
        const ProfilesRead r = Profiles_Read(localPath(), read);
        if (r.unparsed) {
            ParseErrorBox(QStringLiteral("Marrowset Profiles Load Error:"), r.error);
            ServerFile_ReadFailed(name, ReadFault_Parse(r.error));
            return true;
        }
        if (!r.rootFound) {
            // Profiles_Read reports only that the root was wrong, so the file is loaded again to
            // name the element that was found.
            xml::Document doc;
            doc.load(localPath());
            const xml::Element root = doc.documentElement();
            ServerFile_ReadFailed(name, ReadFault_Root(root.isNull() ? QString() : root.tagName(), QStringLiteral("profiles")));
            return true;
        }
        profileList = read;
        ServerFile_ReadComplete(name);
        // Bad delimiters are a warning only: the list is already in place and the read counts as
        // complete.
        if (!r.badDelimiters.isEmpty()) {
            ui::MsgBox(QStringLiteral("These profiles have a barcode delimiter that is not one character:\r\n\r\n")
                           + r.badDelimiters.join(QStringLiteral("\r\n"))
                           + QStringLiteral("\r\n\r\nTheir barcodes cannot be scanned as they stand. Choose a new "
                                            "delimiter in the profile editor (File, Settings, Barcode Delimiter)."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Marrowset Profiles"));
        }
        return true;
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("Marrowset_Load"));
        return false;
    }
}

// Works on the local copy without fetching, so Marrowset_Load must have brought the file first.
// profileEntries is replaced only when the profile is found; false is returned only for a
// RunError.
bool Marrowset_Load_Profile(const QString& name)
{
    try {
        xml::Document doc;
        if (!doc.load(localPath())) {
            ParseErrorBox(QStringLiteral("Marrowset Profiles Load Error:"), doc.parseError());
            return true;
        }
        const xml::Element root = doc.documentElement();
        if (root.isNull() || root.tagName() != QLatin1String("profiles"))
            return true;
        const xml::Element e = Profiles_Find(root, name);
        if (!e.isNull())
            Profiles_ReadEntries(e, profileEntries);
        return true;
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("Marrowset_Load_Profile"));
        return false;
    }
}

bool Marrowset_Profile_Save(ServerLink& link, const ProfileHeader& header, bool removeOnly)
{
    const QString title = QStringLiteral("Save Profiles File");
    const QString name = QString::fromLatin1(kProfilesFile);
    // Asked before the local copy is touched, so a refusal needs no undoing.
    if (!ServerFile_MayWrite(name, title))
        return false;
    const QString path = localPath();
    // Taken before the first change, so that restore can bring back the copy as it was fetched.
    FetchedCopy before(path);
    // The entries' places in the stored profile hold again once the copy is back.
    QList<std::pair<std::shared_ptr<clsProSetting>, int>> ordinals;
    // Profiles_Replace renumbers the entries for the new file. If an entry moved from third to
    // first place, its ordinal goes from 2 to 0 and must return to 2 when the old file does, or
    // the next attempt would pair it with the wrong setting.
    for (const auto& s : profileEntries)
        ordinals.append({s, s->sourceOrdinal});
    before.onRestore([ordinals] {
        for (const auto& [s, ordinal] : ordinals)
            s->sourceOrdinal = ordinal;
    });
    try {
        xml::Document doc;
        if (!doc.load(path)) {
            ParseErrorBox(QStringLiteral("Marrowset Profiles Load Error:"), doc.parseError());
            return false;
        }
        // Two null pointers ask Profiles_Replace for removal only.
        if (!Profiles_Replace(doc, openedProfileName, removeOnly ? nullptr : &header, removeOnly ? nullptr : &profileEntries)) {
            ui::MsgBox(QStringLiteral("The file 'profiles.xml' has no 'profiles' element, so the profile cannot be stored "
                                      "in it.\r\n\r\nNothing was saved."),
                       ui::Buttons::OK, ui::Icon::Exclamation, title);
            return false;
        }
        const QByteArray bytes = doc.toXml(true);
        QSaveFile f(path);
        // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed or
        // short write leaves the old content. The error leads to the restore below, which also
        // resets the ordinals.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw RunError{75, QStringLiteral("Path/File access error")};
    } catch (const RunError& e) {
        before.restore();
        ShowRunError(e, QStringLiteral("Marrowset_Profile_Save"));
        return false;
    }
    // The local file is already new at this point. If sending fails, it is put back so that it
    // matches what was last fetched.
    if (!ConfigFilePut(link, name)) {
        before.restore();
        ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a "
                                  "valid IP route exists."),
                   ui::Buttons::OK, ui::Icon::Critical, title);
        return false;
    }
    return true;
}

// Gives the index for an entry about to be added and keeps the post-config entry behind it. With
// entries at 1 and 2 and post-config at 3, it returns 3 and moves post-config to 4; without one it
// returns the count plus 1. Since it changes entries, call it once per added entry.
qint16 Marrowset_Profile_GetNextIndex(colProSettings& entries)
{
    for (const auto& s : entries) {
        if (s->settingID == QLatin1String(kPostConfigId)) {
            const qint16 at = s->settingIndex;
            s->settingIndex = qint16(at + 1);
            return at;
        }
    }
    return qint16(entries.Count() + 1);
}

// Finds the lowest free key, which need not follow the index: with keys "1" and "3" in use it
// returns 2. A result of 0 means that 1 to 9999 are all taken.
qint16 Marrowset_Profile_GetNextKey(const colProSettings& entries)
{
    for (int n = 1; n <= 9999; ++n) {
        if (!entries.Exists(QString::number(n)))
            return qint16(n);
    }
    return 0;
}

// Looks for the same id that Marrowset_Profile_GetNextIndex keeps last, and gives false for an
// empty collection.
bool Marrowset_Config_ContainsPostConfigCommand(const colProSettings& entries)
{
    for (const auto& s : entries) {
        if (s->settingID == QLatin1String(kPostConfigId))
            return true;
    }
    return false;
}

} // namespace qv::admin
