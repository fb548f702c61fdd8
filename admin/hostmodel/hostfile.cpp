/*
 * Reads, rewrites and uploads the telnet hosts XML of the current server. A load fetches the file
 * and parses the local copy into hostEntries, holding either the default hosts or those of one
 * group. A save parses that copy again, replaces just the edited part with elements built from
 * hostEntries, merges back what the writer does not know, then saves and uploads. Hosts that could
 * not be read travel along as kept elements. The steps share the globals hostEntries, currentHost,
 * editGroupName and readFault, so a load has to precede the save of the same part.
 */
#include "admin/hostmodel/hostfile.h"

#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/guisettings.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/hostmodel/recofile.h"
#include "admin/hostmodel/sharedtext_p.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/fetchedcopy.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"
#include "platform/xml/keep.h"

#include <QSet>

namespace qv::admin {

namespace {

using xml::Element;

const QString kLoadHeading = QStringLiteral("Hosts Load Error:");
const QString kTrue = QStringLiteral("true");

int serverBuild()
{
    // Without a current server the build counts as 0, which makes writeHost leave out every child
    // element.
    return currentServer ? currentServer->serverBuild : 0;
}

QString attr(const Element& e, const char* name)
{
    return SharedAttribute(e, name);
}

bool has(const Element& e, const char* name)
{
    return HasAttribute(e, name);
}

QString required(const Element& e, const char* name)
{
    // Only absence is an error: an attribute that is present but empty passes. The throw is caught
    // in HostGroups_HostAdd, which then refuses the whole host.
    if (!has(e, name))
        throw nullUseError();
    return attr(e, name);
}

QString childText(const Element& e, const char* name)
{
    return Shared(e.firstChildElement(xmlName(name)).ownText().trimmed());
}

// The host's name: its own text, as stored; only the line breaks and indentation of a hand-laid-out
// file around it are not part of it.
QString hostName(const Element& e)
{
    const QString text = e.ownText();
    const bool laidOut = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    // A name stored as " Main " keeps its blanks, while one on a line of its own between line
    // breaks is read as "Main".
    return laidOut ? text.trimmed() : text;
}

// Why the last read of a local copy did not get through the whole file ("" when it did).
QString readFault;

bool loadLocal(const QString& path, xml::Document& doc)
{
    // Cleared first, so that noteRead judges this read and not an earlier one.
    readFault.clear();
    // An empty path, which Hosts_LocalPath gives when there is no configuration folder, takes the
    // error branch without a load.
    if (!path.isEmpty() && doc.load(path))
        return true;
    ParseErrorBox(kLoadHeading, doc.parseError());
    readFault = ReadFault_Parse(doc.parseError());
    return false;
}

// What the host writer knows of the elements it writes; whatever else a stored host or group holds
// goes back with it when it is saved.
const xml::Vocabulary& hostVocabulary()
{
    // Built on first use and shared by later calls. The last list of an entry names what tells
    // elements of one tag apart: a host goes by its text, a property by its constant.
    static const xml::Vocabulary known = [] {
        const QStringList hostAttributes{"address", "port", "emulation", "size", "caps_lock", "clear_field",
                                         "scan_only", "keyboard_only"};
        const QStringList hostChildren{"viewport", "hostapi", "script", "reconnect_action", "tap_spots", "property",
                                       "keyboard", "gui_telnet", "barcode_prefix", "barcode_suffix",
                                       "fill_short_scan", "last_field_enter", "barcodes", "recognition"};
        xml::Vocabulary v;
        // An attribute or child that writeHost starts to write must be listed here too, or the
        // merge treats it as something foreign to be carried over from the stored element.
        v.element(QStringLiteral("group"), {"name", "use_name", "show_quit"}, {"group_host"})
            .element(QStringLiteral("host"), hostAttributes, hostChildren, {"#text"})
            .element(QStringLiteral("group_host"), hostAttributes, hostChildren, {"#text"})
            .element(QStringLiteral("viewport"), {"locked", "col", "row", "follow_cursor"})
            .element(QStringLiteral("hostapi"), {"separator", "col", "row", "always_display"})
            .element(QStringLiteral("property"), {"constant", "value"}, {}, {"constant"})
            .element(QStringLiteral("gui_telnet"), {"constant", "value"}, {}, {"constant"})
            .element(QStringLiteral("keyboard"), {"from_device", "from_emulation", "to_device", "to_emulation"}, {},
                     {"from_device", "from_emulation"})
            .element(QStringLiteral("barcodes"), {"enable_undefined"}, {"barcode"})
            .element(QStringLiteral("barcode"),
                     {"type", "expand", "decode", "minlength", "maxlength", "trimbegin", "trimend", "usefirst", "prefix",
                      "suffix", "subfrom", "subto", "ctlto", "trimspaces"},
                     {"notes"}, {"type", "minlength", "maxlength"});
        // The recognition part names its own elements, so that they stay beside the code that
        // writes them.
        Recognition_Known(v);
        for (const char* name : {"script", "reconnect_action", "tap_spots", "barcode_prefix", "barcode_suffix",
                                 "fill_short_scan", "last_field_enter", "notes"})
            v.element(QString::fromLatin1(name), {});
        return v;
    }();
    return known;
}

bool isHostsRoot(const Element& root)
{
    return !root.isNull() && root.tagName() == QLatin1String("hosts");
}

// isHostsRoot, noting another root as the read's fault.
bool readableRoot(const Element& root)
{
    if (isHostsRoot(root))
        return true;
    readFault = ReadFault_Root(root.isNull() ? QString() : root.tagName(), QStringLiteral("hosts"));
    return false;
}

// The read state of the current server's hosts.xml after a read of path, when path is its local copy.
void noteRead(const QString& path)
{
    // Reading some other file must not change the server's state. The test for an empty path is
    // needed because without a folder both paths would be empty and so equal.
    if (path.isEmpty() || path != Hosts_LocalPath())
        return;
    if (readFault.isEmpty())
        ServerFile_ReadComplete(QString::fromLatin1(kHostsFile));
    else
        ServerFile_ReadFailed(QString::fromLatin1(kHostsFile), readFault);
}

bool mayWrite()
{
    return ServerFile_MayWrite(QString::fromLatin1(kHostsFile), QStringLiteral("Save Telnet Hosts File"));
}

// Reads the children of one parent with the given name into a new hostEntries; the elements of
// hosts left out are kept, anchored to the readable host they followed. asRead: keep what each
// host read held, for a save that puts untouched hosts back as stored (the group writer's).
void readHosts(const Element& parent, const QString& childName, bool asRead = false)
{
    // A fresh collection also drops the kept elements, snapshots, digest and group name of the
    // previous read, so values that belong to this read must be set after this call.
    hostEntries = colHosts{};
    std::shared_ptr<clsHosts> previous;
    const QList<Element> elements = parent.childElements(childName);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const Element& e = elements.at(i);
        if (HostGroups_HostAdd(e)) {
            // The host just added is the last one, and Item counts from 1.
            previous = hostEntries.Item(hostEntries.Count());
            // The ordinal counts all elements of this name, the refused ones included, because
            // writeHosts uses it as an index into the stored children. With A, a refused element
            // and C, C gets hostIndex 2 but ordinal 2 counted from zero, the third place.
            if (asRead)
                hostEntries.asRead.insert(previous.get(), {previous, Hosts_Snapshot(*previous), i});
            continue;
        }
        // previous is still null when no readable host came before; writeHosts puts such elements
        // first.
        hostEntries.kept.append({previous, e});
    }
}

// Writes hostEntries in index order under parent as elements named childName, each kept element
// after the host it followed (those whose host is gone at the end). False when a host could not
// be written. stored, when given, is the element parent replaces (merged with it afterwards by
// KeepUnknown): a host that would come out as its stored element is then not built in parent's
// document but stands there for that element. Building every host there only to drop most of
// them made saving a large group many times slower than parsing it.
bool writeHosts(Element parent, const QString& childName, const Element& stored = {})
{
    xml::Document doc = parent.ownerDocument();
    // With no stored element, as for the default hosts, there is nothing to pair and each host is
    // built in full.
    xml::ChildPairing pairing(stored, hostVocabulary());
    QSet<const clsHosts*> written;
    // Kept elements go through the pairing as well, in the order they are laid down, so that they
    // are matched with their stored elements like the hosts around them.
    const auto putKept = [&](const clsHosts* anchor) {
        for (const KeptHostElement& k : hostEntries.kept) {
            if (k.after.get() == anchor)
                pairing.take(parent.appendChild(k.element));
        }
    };
    // A host that still equals what was read from the file this save rewrites needs no building:
    // its stored element is what it was read from. Read and save parse the same bytes, so that
    // element is the one at the host's place among the stored hosts, when pairing finds it there.
    const bool fileAsRead = !stored.isNull() && hostEntries.readDigest != 0
                            && doc.sourceDigest() == hostEntries.readDigest && editGroupName == hostEntries.readGroup;
    // Left empty unless the file has the digest seen at reading and the group edited is the group
    // read; otherwise the ordinals would point into a different list.
    const QList<Element> storedHosts = fileAsRead ? stored.childElements(childName) : QList<Element>();
    const auto untouched = [&](const clsHosts* host) -> const colHosts::AsRead* {
        if (!fileAsRead)
            return nullptr;
        // The map is keyed by raw address. A host deleted since the read may have had its address
        // reused by a new one, so the weak reference must still lead to this very host. The
        // comparison with the snapshot then rules out an edited host.
        const auto it = hostEntries.asRead.constFind(host);
        if (it == hostEntries.asRead.cend() || it->host.lock().get() != host || !(*host == it->snapshot))
            return nullptr;
        return &*it;
    };
    // Whether the current host, built apart, would come out as its stored element (which it then
    // stands for); false when it must be built in parent's document.
    bool failed = false;
    const auto unchanged = [&]() {
        if (stored.isNull())
            return false;
        xml::Document scratch;
        Element scratchParent = scratch.createElement(parent.tagName());
        Element old;
        bool taken = false;
        if (const colHosts::AsRead* asRead = untouched(currentHost.get())) {
            // Only the name is needed to pair it as the full element would be paired.
            Element key = scratch.createElement(childName);
            scratchParent.appendChild(key);
            xml::AppendText(key, currentHost->hostname.trimmed());
            old = pairing.take(key);
            taken = true;
            // Pairing by name can pick another element, for example when a refused host bears the
            // same name. Only the element at the remembered place proves that nothing has to be
            // built.
            if (!old.isNull() && asRead->ordinal < storedHosts.size() && old == storedHosts.at(asRead->ordinal)) {
                parent.appendChild(xml::StandIn(old));
                return true;
            }
            // The bare key element has to go before the full build, or scratchParent would hold
            // two elements for one host.
            scratchParent.removeChild(key);
        }
        Element e = scratch.createElement(childName);
        if (!HostGroups_HostSave(e, scratchParent)) {
            // Noted separately, because a plain false would make the loop build the host again and
            // report the same error twice.
            failed = true;
            return false;
        }
        // One take for each host: a second would ask for another stored element when the first
        // stage has already claimed one.
        if (!taken)
            old = pairing.take(e);
        if (old.isNull() || !xml::Unchanged(old, e, hostVocabulary()))
            return false;
        parent.appendChild(xml::StandIn(old));
        return true;
    };
    // First the kept elements that stood before any readable host.
    putKept(nullptr);
    for (const auto& host : hostEntries.byIndex()) {
        // HostGroups_HostSave takes its host from this global, so it must be set before unchanged
        // runs. It is not put back afterwards: after the loop currentHost is the last host.
        currentHost = host;
        if (!unchanged() && (failed || !HostGroups_HostSave(doc.createElement(childName), parent)))
            return false;
        written.insert(host.get());
        putKept(host.get());
    }
    // An anchor missing from written was removed from hostEntries since the read. The kept entry
    // still owns it, so its address cannot have passed to another host.
    for (const KeptHostElement& k : hostEntries.kept) {
        if (k.after && !written.contains(k.after.get()))
            parent.appendChild(k.element);
    }
    return true;
}

bool saveAndUpload(ServerLink& link, const QString& path, bool written, const xml::Document& doc)
{
    // Reading or rewriting has failed and been reported by then; neither the disk nor the server
    // is touched.
    if (!written)
        return false;
    // A refused upload leaves the local copy as the server has it: the window that stays open
    // keeps the edit, and neither its Cancel nor the next save of another group sends it.
    const FetchedCopy before(path);
    if (!doc.save(path))
        return false;
    // Only the file name is passed on, so the edit must already be in the local copy.
    if (ConfigFilePut(link, QString::fromLatin1(kHostsFile)))
        return true;
    before.restore();
    qv::ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a "
                                  "valid IP route exists."),
                   qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("Save Telnet Hosts File"));
    return false;
}

bool fetch(ServerLink& link)
{
    // The check of currentServer comes first because the call dereferences it.
    return currentServer && ConfigFileGet(link, *currentServer, QString::fromLatin1(kHostsFile));
}

// Adds the child elements only; name and attributes come from HostGroups_HostSave. Values equal to
// a default are mostly left out, so the conditions here have to agree with what HostGroups_HostAdd
// assumes for something absent.
void writeHost(Element e, const clsHosts& h, int build)
{
    xml::Document doc = e.ownerDocument();
    const auto set = [](Element& el, const char* name, const QString& value) {
        el.setAttribute(xmlName(name), xmlChecked(value));
    };
    const auto child = [&](const char* name) {
        Element c = doc.createElement(xmlName(name));
        e.appendChild(c);
        return c;
    };
    const auto textChild = [&](const char* name, const QString& text) {
        Element c = child(name);
        xml::AppendText(c, xmlChecked(text));
    };
    const auto flag = [](bool v) { return v ? kTrue : QStringLiteral("false"); };

    // For build 124 and below a host consists of its name and attributes.
    if (build <= 124)
        return;
    // An unlocked view that follows the cursor is not written at all, and its col and row are not
    // stored either.
    if (h.hostViewPortLocked || !h.hostViewPortFollowCursor) {
        Element c = child("viewport");
        set(c, "locked", flag(h.hostViewPortLocked));
        set(c, "col", QString::number(h.hostViewPortCol));
        set(c, "row", QString::number(h.hostViewPortRow));
        set(c, "follow_cursor", flag(h.hostViewPortFollowCursor));
    }
    // Written only when something differs from separator 0x7E, col 2, row 1 and no permanent
    // display, and then only what differs: col 5 with the rest unchanged gives a hostapi with col
    // alone.
    const bool separator = h.hostAPISeparator != QLatin1String("0x7E");
    if (separator || h.hostAPICol != 2 || h.hostAPIRow != 1 || h.hostAPIAlwaysDisplay) {
        Element c = child("hostapi");
        if (separator)
            set(c, "separator", h.hostAPISeparator);
        if (h.hostAPICol != 2)
            set(c, "col", QString::number(h.hostAPICol));
        if (h.hostAPIRow != 1)
            set(c, "row", QString::number(h.hostAPIRow));
        if (h.hostAPIAlwaysDisplay)
            set(c, "always_display", kTrue);
    }
    // Blank text counts as none, but other text is written untrimmed; reading trims it, so blanks
    // around it do not come back.
    if (!h.hostScript.trimmed().isEmpty())
        textChild("script", h.hostScript);
    if (!h.reconnectAction.trimmed().isEmpty())
        textChild("reconnect_action", h.reconnectAction);
    const QString tapSpots = h.tapSpotCollection.trimmed();
    // Needs a build above 148, so 148 itself gets none. The names of the built-in collections are
    // left out too.
    if (build > 148 && !tapSpots.isEmpty() && !Hosts_IsDefaultTapSpots(tapSpots))
        textChild("tap_spots", h.tapSpotCollection);
    for (const auto& p : h.hostProperties) {
        Element c = child("property");
        set(c, "constant", p->propertyConstant);
        set(c, "value", p->propertyValue);
    }
    for (const auto& k : h.altKeyboards) {
        Element c = child("keyboard");
        set(c, "from_device", k->fromDeviceType);
        set(c, "from_emulation", k->fromEmulation);
        set(c, "to_device", k->toDeviceType);
        set(c, "to_emulation", k->toEmulation);
    }
    // Unlike the properties above, these are filtered: Hosts_GUISettingWritten decides by constant
    // and value whether a setting goes into the file.
    for (const auto& g : h.guiSettings) {
        if (!Hosts_GUISettingWritten(g->propertyConstant, g->propertyValue))
            continue;
        Element c = child("gui_telnet");
        set(c, "constant", g->propertyConstant);
        set(c, "value", g->propertyValue);
    }
    if (!h.barcodePrefix.trimmed().isEmpty())
        textChild("barcode_prefix", h.barcodePrefix);
    if (!h.barcodeSuffix.trimmed().isEmpty())
        textChild("barcode_suffix", h.barcodeSuffix);
    // Written only when set, since reading takes anything but "true", absence included, as false.
    if (h.fillShortScan)
        textChild("fill_short_scan", kTrue);
    if (h.lastFieldEnter)
        textChild("last_field_enter", kTrue);
    Barcodes_Write(e, h.barCodes, h.barcodesEnabled, true);
    Recognition_Write(e, h.hostRecoEnabled, h.hostRecoScreens, build);
}

} // namespace

// Compares exactly, with case and blanks, so the caller has to trim first.
bool Hosts_IsDefaultTapSpots(const QString& collection)
{
    for (const char* name : {"Default Tap Spots for 5250", "Default Tap Spots for 3270", "Default Tap Spots for VT"}) {
        if (collection == QLatin1String(name))
            return true;
    }
    return false;
}

QString Hosts_LocalPath()
{
    const QString folder = Server_GetConfigPath();
    return folder.isEmpty() ? QString() : folder + QString::fromLatin1(kHostsFile);
}

// Fills a local host and adds it only at the end, so a failure halfway leaves hostEntries
// unchanged. False also when the collection does not accept the key, which shows no message here;
// readHosts then keeps the element.
bool HostGroups_HostAdd(const Element& e)
{
    clsHosts h;
    try {
        h.hostname = hostName(e);
        h.hostAddress = required(e, "address");
        h.hostPort = required(e, "port");
        // Missing and empty are treated alike: the emulation becomes 5250 and the size 24x80.
        const QString emulation = attr(e, "emulation");
        h.hostEmulation = emulation.isEmpty() ? QStringLiteral("5250") : emulation;
        const QString size = attr(e, "size");
        h.hostSize = size.isEmpty() ? QStringLiteral("24x80") : size;
        h.hostCapsLock = attr(e, "caps_lock") == kTrue;
        h.hostClearField = attr(e, "clear_field") == kTrue;
        h.hostScanOnly = readInt16(attr(e, "scan_only"));
        h.hostKeyboardOnly = readInt16(attr(e, "keyboard_only"));
        h.hostScript = childText(e, "script");
        h.reconnectAction = childText(e, "reconnect_action");
        h.tapSpotCollection = childText(e, "tap_spots");
        const Element viewport = e.firstChildElement(QStringLiteral("viewport"));
        // With no viewport element the defaults of clsHosts hold. Once there is one, a missing
        // locked or follow_cursor reads as false.
        if (!viewport.isNull()) {
            h.hostViewPortLocked = attr(viewport, "locked") == kTrue;
            h.hostViewPortFollowCursor = attr(viewport, "follow_cursor") == kTrue;
            h.hostViewPortCol = readInt16(attr(viewport, "col"));
            h.hostViewPortRow = readInt16(attr(viewport, "row"));
        }
        const Element hostapi = e.firstChildElement(QStringLiteral("hostapi"));
        if (!hostapi.isNull()) {
            // The writer leaves out default values, so an absent attribute must leave the member's
            // default and not be read as an empty number.
            if (has(hostapi, "separator"))
                h.hostAPISeparator = attr(hostapi, "separator");
            if (has(hostapi, "col"))
                h.hostAPICol = readInt16(attr(hostapi, "col"));
            if (has(hostapi, "row"))
                h.hostAPIRow = readInt16(attr(hostapi, "row"));
            h.hostAPIAlwaysDisplay = attr(hostapi, "always_display") == kTrue;
        }
        // For these two emulations the rows and cols properties override the size attribute. This
        // relies on hostEmulation having been settled above.
        const bool sizedByProperties = h.hostEmulation == QLatin1String("ZARN")
                                       || h.hostEmulation == QLatin1String("VT-VELMORA");
        qint16 rows = 0, cols = 0;
        for (const Element& p : e.childElements(QStringLiteral("property"))) {
            const QString constant = attr(p, "constant");
            const QString value = attr(p, "value");
            // A repeated constant gives up the whole host; its element survives as a kept one
            // instead of losing one of the two values.
            if (!h.hostProperties.Add(constant, value, constant))
                throw duplicateKeyError();
            if (sizedByProperties && constant == QLatin1String("rows"))
                rows = readInt16(value);
            if (sizedByProperties && constant == QLatin1String("cols"))
                cols = readInt16(value);
        }
        // Both must be positive: rows 24 and cols 132 give "24x132", while rows alone leaves the
        // size attribute in force.
        if (rows > 0 && cols > 0)
            h.hostSize = QString::number(rows) + QLatin1Char('x') + QString::number(cols);
        for (const Element& g : e.childElements(QStringLiteral("gui_telnet"))) {
            const QString constant = attr(g, "constant");
            if (!h.guiSettings.Add(constant, attr(g, "value"), constant))
                throw duplicateKeyError();
        }
        // The device and emulation translated from form the key together, so one device may appear
        // with several emulations.
        for (const Element& k : e.childElements(QStringLiteral("keyboard"))) {
            const QString from = attr(k, "from_device");
            const QString fromEmulation = attr(k, "from_emulation");
            if (!h.altKeyboards.Add(from, fromEmulation, attr(k, "to_device"), attr(k, "to_emulation"),
                                    AltKeyboard_Key(from, fromEmulation)))
                throw duplicateKeyError();
        }
        h.barcodePrefix = childText(e, "barcode_prefix");
        h.barcodeSuffix = childText(e, "barcode_suffix");
        h.fillShortScan = childText(e, "fill_short_scan") == kTrue;
        h.lastFieldEnter = childText(e, "last_field_enter") == kTrue;
        Barcodes_Read(e, BarcodeFile::Hosts, h.barCodes, h.barcodesEnabled);
        // Takes the emulation after the default was filled in, so it has to follow that step.
        Recognition_Read(e, h.hostEmulation, h.hostRecoEnabled, h.hostRecoScreens);
    } catch (const RunError& err) {
        ShowRunError(err, QStringLiteral("HostGroups_HostAdd"));
        return false;
    }
    // The position is counted from 1 and must be taken before the host is added; the first host
    // gets 1.
    h.hostIndex = qint16(hostEntries.Count() + 1);
    return hostEntries.Add(h, Hosts_Key(h.hostname)) != nullptr;
}

// Writes currentHost, not a parameter. element must belong to the document of parent, which
// receives it here. When writeHost throws, a half-filled element is left in parent, so on false
// the caller has to drop the document instead of saving it.
bool HostGroups_HostSave(Element element, Element parent)
{
    if (!currentHost)
        return false;
    const clsHosts& h = *currentHost;
    try {
        // xmlChecked comes between each value and the document; a value it refuses by throwing
        // ends in the catch below, and the host is not written.
        xml::AppendText(element, xmlChecked(h.hostname.trimmed()));
        const auto set = [&element](const char* name, const QString& value) {
            element.setAttribute(xmlName(name), xmlChecked(value));
        };
        set("address", h.hostAddress);
        set("port", h.hostPort);
        set("emulation", h.hostEmulation);
        set("size", h.hostSize);
        if (h.hostCapsLock)
            set("caps_lock", kTrue);
        if (h.hostClearField)
            set("clear_field", kTrue);
        // Zero is not written for this number or the next.
        if (h.hostScanOnly != 0)
            set("scan_only", QString::number(h.hostScanOnly));
        if (h.hostKeyboardOnly != 0)
            set("keyboard_only", QString::number(h.hostKeyboardOnly));
        parent.appendChild(element);
        writeHost(element, h, serverBuild());
    } catch (const RunError& err) {
        ShowRunError(err, QStringLiteral("HostGroups_HostSave"));
        return false;
    }
    return true;
}

void HostGroups_RemoveGroup(xml::Document& doc, const QString& groupName)
{
    Element root = doc.documentElement();
    if (!isHostsRoot(root))
        return;
    // Takes out the first group of exactly this name and stops; a later one with the same name
    // stays.
    for (const Element& g : root.childElements(QStringLiteral("group"))) {
        if (has(g, "name") && attr(g, "name") == groupName) {
            root.removeChild(g);
            return;
        }
    }
}

// The result tells whether the file parsed, not whether hosts were found: with another root it is
// true, hostEntries is empty and the fault goes to noteRead.
bool HostGroups_ReadDefault(const QString& path)
{
    hostEntries = colHosts{};
    xml::Document doc;
    const bool loaded = loadLocal(path, doc);
    if (loaded && readableRoot(doc.documentElement()))
        readHosts(doc.documentElement(), QStringLiteral("host"));
    // Must come after the root check, which may add a fault to a read that parsed.
    noteRead(path);
    return loaded;
}

bool HostGroups_ReadGroup(const QString& path, const QString& groupName, bool& useName, bool& showQuit)
{
    hostEntries = colHosts{};
    xml::Document doc;
    const bool loaded = loadLocal(path, doc);
    const Element root = doc.documentElement();
    const bool readable = loaded && readableRoot(root);
    // Called before the early return, so that a failed read is noted as well.
    noteRead(path);
    if (!readable)
        return loaded;
    for (const Element& g : root.childElements(QStringLiteral("group"))) {
        if (!has(g, "name") || attr(g, "name") != groupName)
            continue;
        // Both flags keep the caller's values when the group is not found. showQuit is assigned
        // only if use_name and show_quit are both present.
        useName = attr(g, "use_name") == kTrue;
        if (has(g, "use_name") && has(g, "show_quit"))
            showQuit = attr(g, "show_quit") == kTrue;
        readHosts(g, QStringLiteral("group_host"), true);
        // Set after readHosts, which starts a new hostEntries and would wipe them. They let
        // writeHosts recognise that it rewrites the same bytes and the same group.
        hostEntries.readDigest = doc.sourceDigest();
        hostEntries.readGroup = groupName;
        break;
    }
    return true;
}

bool HostGroups_ReadGroupNames(const QString& path, QStringList& names)
{
    names.clear();
    xml::Document doc;
    const bool loaded = loadLocal(path, doc);
    const Element root = doc.documentElement();
    if (loaded && readableRoot(root)) {
        // Leaves hostEntries alone, so the names can be listed while a group is being edited. A
        // group without a name still adds an entry.
        for (const Element& g : root.childElements(QStringLiteral("group")))
            names << attr(g, "name");
    }
    noteRead(path);
    return loaded;
}

namespace {

// Parses path, lets change rewrite it, and saves it only when change succeeded.
template <typename Change>
bool rewrite(const QString& path, Change change, xml::Document& doc)
{
    // Changes the document in memory only. The callers save doc when this returns true, so a
    // change that stops midway never reaches the disk.
    if (!loadLocal(path, doc))
        return false;
    return change(doc);
}

bool writeDefault(xml::Document& doc)
{
    Element root = doc.documentElement();
    if (!isHostsRoot(root))
        return true;
    // The old elements are held on to before they are removed, because the merge below still needs
    // what they contain.
    const QList<Element> stored = root.childElements(QStringLiteral("host"));
    for (const Element& h : stored)
        root.removeChild(h);
    // New hosts are appended to the root, so they come after the groups that remain there.
    if (!writeHosts(root, QStringLiteral("host")))
        return false;
    // Must run on the finished hosts: it carries over what the stored ones held beyond
    // hostVocabulary.
    xml::KeepUnknown(stored, root.childElements(QStringLiteral("host")), hostVocabulary());
    return true;
}

// The first `group` child of the root named groupName exactly (null when none).
Element findGroup(const xml::Document& doc, const QString& groupName)
{
    const Element root = doc.documentElement();
    if (!isHostsRoot(root))
        return {};
    for (const Element& g : root.childElements(QStringLiteral("group"))) {
        if (has(g, "name") && attr(g, "name") == groupName)
            return g;
    }
    return {};
}

bool writeGroup(xml::Document& doc, const QString& groupName, bool useName, bool showQuit)
{
    // Looked up before the removal and by the name under which the group was opened. When "North"
    // is renamed to "South", editGroupName finds the old element and groupName goes into the new
    // one.
    const Element stored = findGroup(doc, editGroupName);
    HostGroups_RemoveGroup(doc, editGroupName);
    Element root = doc.documentElement();
    // Without hosts and kept elements the group stays removed and the result is true: saving an
    // emptied group deletes it.
    if (!isHostsRoot(root) || (hostEntries.Count() == 0 && hostEntries.kept.isEmpty()))
        return true;
    Element group = doc.createElement(QStringLiteral("group"));
    try {
        // The old group is already out of the document here, but false keeps the document from
        // being saved.
        group.setAttribute(QStringLiteral("name"), xmlChecked(groupName.trimmed()));
    } catch (const RunError& err) {
        ShowRunError(err, QStringLiteral("HostGroups_SaveGroup"));
        return false;
    }
    group.setAttribute(QStringLiteral("use_name"), useName ? kTrue : QStringLiteral("false"));
    group.setAttribute(QStringLiteral("show_quit"), showQuit ? kTrue : QStringLiteral("false"));
    if (!writeHosts(group, QStringLiteral("group_host"), stored))
        return false;
    // The result of the merge is what goes into the root, not group itself, and it goes to the
    // end: a saved group moves behind the others.
    root.appendChild(xml::KeepUnknown(stored, group, hostVocabulary()));
    return true;
}

} // namespace

// Works on the given file alone, with neither the write check nor the upload of
// HostGroups_SaveDefault.
bool HostGroups_WriteDefault(const QString& path)
{
    xml::Document doc;
    return rewrite(path, writeDefault, doc) && doc.save(path);
}

bool HostGroups_WriteGroup(const QString& path, const QString& groupName, bool useName, bool showQuit)
{
    xml::Document doc;
    const auto change = [&](xml::Document& d) { return writeGroup(d, groupName, useName, showQuit); };
    return rewrite(path, change, doc) && doc.save(path);
}

void HostGroups_LoadDefault(ServerLink& link)
{
    // When the fetch fails, hostEntries keeps what it held before.
    if (!fetch(link))
        return;
    HostGroups_ReadDefault(Hosts_LocalPath());
}

void HostGroups_LoadHosts(ServerLink& link, const QString& groupName, bool& useName, bool& showQuit)
{
    // A failed fetch leaves the hosts and both flags as they were.
    if (!fetch(link))
        return;
    HostGroups_ReadGroup(Hosts_LocalPath(), groupName, useName, showQuit);
}

bool HostGroups_LoadGroups(ServerLink& link, QStringList& names)
{
    names.clear();
    if (!fetch(link))
        return false;
    HostGroups_ReadGroupNames(Hosts_LocalPath(), names);
    // True means that the file was fetched. If it then does not parse, that has been reported and
    // names is empty.
    return true;
}

bool HostGroups_SaveDefault(ServerLink& link)
{
    // Asked before anything is parsed or changed, so a refusal leaves the local copy alone.
    if (!mayWrite())
        return false;
    const QString path = Hosts_LocalPath();
    xml::Document doc;
    // Starts from the local copy as it is now, without a new fetch, so groups saved since the load
    // are still in it.
    const bool written = rewrite(path, writeDefault, doc);
    return saveAndUpload(link, path, written, doc);
}

bool HostGroups_SaveGroup(ServerLink& link, const QString& groupName, bool useName, bool showQuit)
{
    if (!mayWrite())
        return false;
    const QString path = Hosts_LocalPath();
    xml::Document doc;
    // Captures by reference, which is fine because rewrite calls it before returning. The group
    // replaced is the one named by editGroupName, which is not updated here after a rename.
    const auto change = [&](xml::Document& d) { return writeGroup(d, groupName, useName, showQuit); };
    const bool written = rewrite(path, change, doc);
    return saveAndUpload(link, path, written, doc);
}

} // namespace qv::admin
