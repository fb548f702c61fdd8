/*
 * Turns the device groups of a server's devices file into clsDevice objects and back, and moves
 * that file between the server and a local copy. Devices_Load fetches the file and has
 * Devices_Read parse it; the read state keeps the parsed document, and each group read keeps the
 * element it came from. Devices_Write edits that same document, so unknown attributes, unknown
 * children and unedited groups stay as they stood. The collection and the read state must
 * therefore come from one read. Devices_Save asks Devices_MayWrite first, then writes the local
 * copy, then uploads it.
 */
#include "admin/devices/devicegroups.h"

#include "admin/admins/serversettings.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"

#include <QFile>
#include <QVector>

#include <array>

namespace qv::admin {

// The groups of the last Devices_Load. Their source elements belong to the document in
// devicesReadState, so the two are replaced together.
colDevices deviceGroups;
DevicesReadState devicesReadState;

namespace {

// The file's spelling of flags. The reader compares text exactly, so "True" or "1" counts as
// false.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

QString flag(bool on)
{
    return on ? kTrue : kFalse;
}

// Address and port joined as "address:port", or an empty string with no current server. It keys
// the per-file read records and tells Devices_CanWrite whether the groups in memory are this
// server's.
QString serverKey()
{
    return currentServer ? currentServer->serverIP + QLatin1Char(':') + currentServer->serverPort : QString();
}

// The attributes and children of a device element the reader takes and the writer writes; any
// other is kept as it stands.
const QSet<QString>& knownAttributes()
{
    // writeDevice sets the attributes named here from the group and puts all others back
    // afterwards. An attribute that the writer sets but that is missing here would get its old
    // file value again, over the new one.
    static const QSet<QString> names{QStringLiteral("lowrange"), QStringLiteral("highrange"),
                                     QStringLiteral("device_type"), QStringLiteral("server_ip"),
                                     QStringLiteral("max_connections")};
    return names;
}

const QSet<QString>& knownChildren()
{
    // writeDevice removes these children before it writes new ones. A child that it writes but
    // that is not listed here would stand twice in the element after an edit.
    static const QSet<QString> names{
        QStringLiteral("description"),      QStringLiteral("allow_connect"),          QStringLiteral("host_group"),
        QStringLiteral("display_oia"),      QStringLiteral("allow_color"),            QStringLiteral("device_name_prefix"),
        QStringLiteral("device_name_octets"), QStringLiteral("device_name_usedecimal"), QStringLiteral("backlight_timer"),
        QStringLiteral("key_timeout"),      QStringLiteral("barcode_prefix"),         QStringLiteral("barcode_suffix"),
        QStringLiteral("fill_short_scan"),  QStringLiteral("last_field_enter"),       QStringLiteral("vtalarm"),
        QStringLiteral("alarm"),            QStringLiteral("messages"),               QStringLiteral("barcodes"),
        QStringLiteral("calls"),            QStringLiteral("printing"),               QStringLiteral("scripts"),
        QStringLiteral("keyboards")};
    return names;
}

// A required attribute: its value, or the load ends.
QString required(const xml::Element& e, const char* name)
{
    const QString n = QString::fromLatin1(name);
    // Only a missing attribute throws; an empty one is returned as empty text. Devices_Read
    // catches the error and gives up the rest of the file.
    if (!e.hasAttribute(n))
        throw nullUseError();
    return e.attribute(n);
}

// The element's own text (direct text children only).
QString textOf(const xml::Element& e)
{
    return e.ownText();
}

// "missing or blank: fallback; else = "true"".
bool flagText(const xml::Element& e, bool fallback)
{
    if (e.isNull())
        return fallback;
    const QString t = textOf(e);
    // The fallback covers blank text only; other text that is not exactly "true" gives false, even
    // where the fallback is true.
    return t.trimmed().isEmpty() ? fallback : t == kTrue;
}

// Fills d from the children of one device element. Where an element is tested for null first, its
// absence leaves the value clsDevice started with; the other fields get a fixed fallback. A
// missing required attribute throws, leaving d half filled, so the caller must drop it.
void readDevice(const xml::Element& device, clsDevice& d, const DevicesFormat& format)
{
    auto child = [&device](const char* name) { return device.firstChildElement(QString::fromLatin1(name)); };

    if (const xml::Element e = child("allow_connect"); !e.isNull()) {
        d.allowConnect = flagText(e, true);
        // A missing allow_dual means true, but once present it must be exactly "true".
        d.allowDual = !e.hasAttribute(QStringLiteral("allow_dual")) || e.attribute(QStringLiteral("allow_dual")) == kTrue;
    }
    if (const xml::Element e = child("host_group"); !e.isNull())
        d.hostGroup = textOf(e);
    if (const xml::Element e = child("display_oia"); !e.isNull()) {
        const QString t = textOf(e).trimmed();
        // Blank text counts as on. "advanced" turns on both the display and the debug flag, and
        // the writer gives debugOIA precedence when it turns them back into text.
        d.displayOIA = t.isEmpty() || t == kTrue || t == QLatin1String("advanced");
        d.debugOIA = t == QLatin1String("advanced");
    }
    d.allowColor = flagText(child("allow_color"), true);
    if (const xml::Element e = child("device_name_prefix"); !e.isNull())
        d.devicePrefix = textOf(e);
    if (const xml::Element e = child("device_name_octets"); !e.isNull()) {
        const qint16 n = readInt16(textOf(e));
        // The file's 0 means 4 octets, 1 to 7 are taken as they are, and anything else becomes 3:
        // 0 gives 4, 6 gives 6, 9 gives 3. The writer stores 4 as 0 again.
        d.deviceSuffixOctets = (n < 0 || n > 7) ? 3 : (n == 0 ? 4 : n);
    }
    d.deviceSuffixUseDecimal = flagText(child("device_name_usedecimal"), false);
    if (const xml::Element e = child("backlight_timer"); !e.isNull()) {
        const qint16 n = readInt16(textOf(e));
        // Only a negative number is replaced by 10; zero is kept as a real value.
        d.backlightTimer = n < 0 ? 10 : n;
    }
    if (const xml::Element e = child("key_timeout"); !e.isNull()) {
        const qint16 n = readInt16(textOf(e));
        d.keyTimeout = n < 0 ? 120 : n;
    }
    d.barcodePrefix = textOf(child("barcode_prefix")).trimmed();
    d.barcodeSuffix = textOf(child("barcode_suffix")).trimmed();
    d.fillShortScan = flagText(child("fill_short_scan"), true);
    d.lastFieldEnter = flagText(child("last_field_enter"), false);
    if (const xml::Element e = child("vtalarm"); !e.isNull()) {
        // Once the vtalarm element exists, its three attributes must exist too, or the load ends.
        d.vtAlarmCol = readInt16(required(e, "col"));
        d.vtAlarmRow = readInt16(required(e, "row"));
        d.vtAlarmHideID = required(e, "hideid") == kTrue;
        const QString t = textOf(e).trimmed();
        // One character is kept, and blank text stands for a space, so the field is never empty
        // after this element was read.
        d.vtAlarmChar = t.isEmpty() ? QStringLiteral(" ") : t.left(1);
    }
    if (const xml::Element e = child("alarm"); !e.isNull()) {
        const QString t = textOf(e).trimmed();
        if (!t.isEmpty())
            d.alarmHandler = t;
    }
    if (const xml::Element e = child("messages"); !e.isNull()) {
        const QString method = required(e, "method").trimmed();
        const QString audible = required(e, "audible").trimmed();
        // A blank method or audible value leaves the default in place, though both attributes must
        // be present.
        if (!method.isEmpty())
            d.messageMethod = method;
        if (!audible.isEmpty())
            d.messageAudible = audible;
        const QString location = e.attribute(QStringLiteral("location"));
        // The location is optional and matched exactly; a missing or unknown word falls back to
        // "top".
        d.messageLocation = (location == QLatin1String("top") || location == QLatin1String("center") ||
                             location == QLatin1String("bottom"))
                                ? location
                                : QStringLiteral("top");
    }
    // A group without the barcodes element scans no undefined types.
    d.barcodesEnabled = false;
    Barcodes_Read(device, BarcodeFile::Devices, d.barCodes, d.barcodesEnabled);

    if (const xml::Element calls = child("calls"); !calls.isNull()) {
        // Three texts for each call, in the order message, file, program, so a text sits at
        // (number - 1) * 3 + k. For number 2 and k 1 that is index 4, callFileName2. writeDevice
        // uses the same layout, so change both together.
        std::array<QString*, 9> texts{&d.callDescription1, &d.callFileName1, &d.callProgram1,
                                      &d.callDescription2, &d.callFileName2, &d.callProgram2,
                                      &d.callDescription3, &d.callFileName3, &d.callProgram3};
        for (const xml::Element& call : calls.childElements()) {
            const qint16 n = readInt16(required(call, "number"));
            // A number outside 1 to 3 would index past the array, so that call is passed over.
            if (n < 1 || n > 3)
                continue;
            const char* names[3] = {"usermessage", "screenfile", "program"};
            for (int k = 0; k < 3; ++k) {
                QString& t = *texts[(n - 1) * 3 + k];
                // Cleared before reading, so a call that is present replaces all three texts, and
                // one with empty children ends up empty instead of keeping the defaults.
                t.clear();
                const QString v = textOf(call.firstChildElement(QString::fromLatin1(names[k]))).trimmed();
                if (!v.isEmpty())
                    t = v;
            }
        }
    }

    if (const xml::Element p = child("printing"); !p.isNull()) {
        // enabled and display_screen must exist, while a missing throttle just reads as false.
        d.printEnabled = required(p, "enabled") == kTrue;
        d.printDisplayScreen = required(p, "display_screen") == kTrue;
        d.printThrottle = p.attribute(QStringLiteral("throttle")) == kTrue;
        auto text = [&p](const char* name) { return p.firstChildElement(QString::fromLatin1(name)).ownText().trimmed(); };
        if (const xml::Element s = p.firstChildElement(QStringLiteral("start")); !s.isNull()) {
            d.printStartCol = readInt16(required(s, "col"));
            d.printStartRow = readInt16(required(s, "row"));
            d.printStartId = s.ownText().trimmed();
        }
        d.printContinueId = text("continue");
        d.printEndId = text("end");
        const xml::Element crlf = p.firstChildElement(QStringLiteral("crlf_id"));
        // A missing crlf_id gives the literal text \M\J, backslashes included, but an empty
        // element stays empty. The writer relies on this difference.
        d.printCRLFId = crlf.isNull() ? QStringLiteral("\\M\\J") : crlf.ownText().trimmed();
        d.printCompletionAction = text("completion_action");
        d.printContinueAction = text("continue_action");
        d.printCancelAction = text("cancel_action");
        // The whole print_device element may be missing, but when it exists each of its seven
        // attributes is required.
        if (const xml::Element pd = p.firstChildElement(QStringLiteral("print_device")); !pd.isNull()) {
            d.printDevice = required(pd, "type");
            d.printBaudRate = readInt32(required(pd, "baud_rate"));
            d.printDataBits = readInt16(required(pd, "data_bits"));
            d.printParity = required(pd, "parity");
            d.printStopBits = readInt16(required(pd, "stop_bits"));
            d.printFlowControl = required(pd, "flow_control");
            d.printTimeout = readInt16(required(pd, "timeout"));
        }
    }

    if (const xml::Element scripts = child("scripts"); !scripts.isNull()) {
        for (const xml::Element& s : scripts.childElements()) {
            const QString host = required(s, "host");
            // Host names are matched exactly. An unknown host leaves the target null and its
            // script is passed over; a blank script leaves the field as it was.
            QString* target = host == QLatin1String("5250")   ? &d.script5250
                              : host == QLatin1String("3270") ? &d.script3270
                              : host == QLatin1String("VT")   ? &d.scriptVT
                                                              : nullptr;
            const QString t = s.ownText().trimmed();
            if (target && !t.isEmpty())
                *target = t;
        }
    }

    if (const xml::Element keyboards = child("keyboards"); !keyboards.isNull()) {
        for (const xml::Element& k : keyboards.childElements()) {
            const QString fromDevice = required(k, "from_device");
            const QString fromEmulation = required(k, "from_emulation");
            const QString toDevice = required(k, "to_device");
            const QString toEmulation = required(k, "to_emulation");
            // Pairs are keyed by the device and emulation they map from, so a second pair with the
            // same origin is refused, and that ends the load even if its destination is the same.
            if (!d.altKeyboards.Add(fromDevice, fromEmulation, toDevice, toEmulation,
                                    AltKeyboard_Key(fromDevice, fromEmulation)))
                throw duplicateKeyError();
        }
    }
    (void)format;
}

// --- writing ---------------------------------------------------------------------------------

class DeviceWriter {
public:
    // Puts new children into one element, each directly ahead of the same ref, so that calls made
    // in order leave the children in that order in front of it. The document is held by reference
    // and must outlive the writer.
    DeviceWriter(xml::Document& doc, xml::Element device, xml::Element ref) : doc_(doc), e_(device), ref_(ref) {}

    // Returns the element as inserted, so that callers can set attributes on it. Null or empty
    // text gives an element without a text node.
    xml::Element add(const char* tag, const QString* text = nullptr)
    {
        xml::Element c = doc_.createElement(xmlName(tag));
        if (text && !text->isEmpty())
            xml::AppendText(c, xmlChecked(*text));
        return e_.insertBefore(c, ref_);
    }
    xml::Element add(const char* tag, const QString& text) { return add(tag, &text); }

private:
    xml::Document& doc_;
    xml::Element e_;
    xml::Element ref_;
};

// Rewrites one device element in place from the group's values, for new and edited groups only.
// What the reader does not know is kept, but moves behind the known attributes and children.
void writeDevice(xml::Document& doc, xml::Element e, const clsDevice& d, const DevicesFormat& format)
{
    // Attributes: the known ones in their order, then those kept from the file.
    QList<std::pair<QString, QString>> kept;
    for (const auto& [name, value] : e.attributes()) {
        // Namespace declarations stay on the element and are neither removed nor set again.
        if (name.startsWith(QLatin1String("xmlns")))
            continue;
        if (!knownAttributes().contains(name))
            kept.append({name, value});
        // Attributes to be kept are removed here as well, so that setting them again below places
        // them after the known ones.
        e.removeAttribute(name);
    }
    e.setAttribute(xmlName("lowrange"), xmlChecked(d.lowRange));
    e.setAttribute(xmlName("highrange"), xmlChecked(d.highRange));
    e.setAttribute(xmlName("device_type"), xmlChecked(d.deviceType));
    // Above build 208 a filter read from the file stays while advanced groups are off: one
    // unreadable kvradmin.xml must not widen every filtered group to every server address.
    if (format.build > 208 && (format.advanced || !d.serverIP.trimmed().isEmpty()))
        e.setAttribute(xmlName("server_ip"), xmlChecked(d.serverIP.trimmed()));
    // Zero or less is expressed by leaving the attribute out. The limit of build 144 is the one
    // the reader applies, so the value is not written for a build for which it would not be read.
    if (d.maxConnections > 0 && format.build > 144)
        e.setAttribute(xmlName("max_connections"), qint64(d.maxConnections));
    for (const auto& [name, value] : kept)
        e.setAttribute(name, value);

    // Children: the known ones are written afresh ahead of those kept from the file.
    for (const xml::Element& c : e.childElements()) {
        if (knownChildren().contains(c.tagName()))
            e.removeChild(c);
    }
    // Taken after the removal above, so it is the first child kept from the file, or null when
    // none was kept.
    const xml::Element ref = e.firstChildElement();
    DeviceWriter w(doc, e, ref);
    w.add("description", d.Description.trimmed());
    w.add("allow_connect", flag(d.allowConnect)).setAttribute(xmlName("allow_dual"), flag(d.allowDual));
    w.add("host_group", d.hostGroup);
    // The reverse of the reader: debugOIA alone decides for "advanced", and displayOIA counts only
    // without it.
    w.add("display_oia", d.debugOIA ? QStringLiteral("advanced") : flag(d.displayOIA));
    w.add("allow_color", flag(d.allowColor));
    w.add("device_name_prefix", d.devicePrefix);
    // Undoes the reader's mapping: 4 octets go out as 0, while 3 stays 3.
    w.add("device_name_octets", QString::number(d.deviceSuffixOctets == 4 ? 0 : d.deviceSuffixOctets));
    w.add("device_name_usedecimal", flag(d.deviceSuffixUseDecimal));
    w.add("backlight_timer", QString::number(d.backlightTimer));
    w.add("key_timeout", QString::number(d.keyTimeout));
    w.add("barcode_prefix", d.barcodePrefix);
    w.add("barcode_suffix", d.barcodeSuffix);
    w.add("fill_short_scan", flag(d.fillShortScan));
    w.add("last_field_enter", flag(d.lastFieldEnter));
    // The reader gives a single space for a blank text, so a space survives the round trip even if
    // it is lost as whitespace.
    xml::Element alarm = w.add("vtalarm", d.vtAlarmChar);
    alarm.setAttribute(xmlName("col"), qint64(d.vtAlarmCol));
    alarm.setAttribute(xmlName("row"), qint64(d.vtAlarmRow));
    alarm.setAttribute(xmlName("hideid"), flag(d.vtAlarmHideID));
    w.add("alarm", d.alarmHandler);
    xml::Element messages = w.add("messages");
    messages.setAttribute(xmlName("method"), xmlChecked(d.messageMethod));
    messages.setAttribute(xmlName("location"), xmlChecked(d.messageLocation));
    messages.setAttribute(xmlName("audible"), xmlChecked(d.messageAudible));

    // The barcode writer appends; its element is then placed among the known children.
    Barcodes_Write(e, d.barCodes, d.barcodesEnabled, format.build > 144);
    // With no kept child, the appended barcodes element already follows the messages element and
    // needs no move. Otherwise it would stand behind the kept children.
    if (!ref.isNull()) {
        const QList<xml::Element> written = e.childElements(QStringLiteral("barcodes"));
        if (!written.isEmpty())
            e.insertBefore(written.last(), ref);
    }

    // All three calls are written even when their texts are empty. The reader clears the texts
    // only of calls it finds, so a call left out would come back with the defaults.
    xml::Element calls = w.add("calls");
    const std::array<const QString*, 9> texts{&d.callDescription1, &d.callFileName1, &d.callProgram1,
                                              &d.callDescription2, &d.callFileName2, &d.callProgram2,
                                              &d.callDescription3, &d.callFileName3, &d.callProgram3};
    for (int n = 1; n <= 3; ++n) {
        xml::Element call = calls.appendChild(doc.createElement(xmlName("call")));
        call.setAttribute(xmlName("number"), qint64(n));
        // A call built here has no earlier children to stay ahead of, so the nested writers get an
        // empty ref.
        DeviceWriter cw(doc, call, {});
        cw.add("usermessage", *texts[(n - 1) * 3]);
        cw.add("screenfile", *texts[(n - 1) * 3 + 1]);
        cw.add("program", *texts[(n - 1) * 3 + 2]);
    }

    xml::Element printing = w.add("printing");
    printing.setAttribute(xmlName("enabled"), flag(d.printEnabled));
    printing.setAttribute(xmlName("display_screen"), flag(d.printDisplayScreen));
    printing.setAttribute(xmlName("throttle"), flag(d.printThrottle));
    DeviceWriter pw(doc, printing, {});
    xml::Element start = pw.add("start", d.printStartId);
    start.setAttribute(xmlName("col"), qint64(d.printStartCol));
    start.setAttribute(xmlName("row"), qint64(d.printStartRow));
    pw.add("continue", d.printContinueId);
    pw.add("end", d.printEndId);
    // Written even when empty, since a missing element would be read back as \M\J.
    pw.add("crlf_id", d.printCRLFId);
    pw.add("completion_action", d.printCompletionAction);
    pw.add("continue_action", d.printContinueAction);
    pw.add("cancel_action", d.printCancelAction);
    // The reader demands all the attributes set below as soon as this element exists, so none may
    // be left out.
    xml::Element device = pw.add("print_device");
    device.setAttribute(xmlName("type"), xmlChecked(d.printDevice));
    device.setAttribute(xmlName("baud_rate"), qint64(d.printBaudRate));
    device.setAttribute(xmlName("data_bits"), qint64(d.printDataBits));
    device.setAttribute(xmlName("parity"), xmlChecked(d.printParity));
    device.setAttribute(xmlName("stop_bits"), qint64(d.printStopBits));
    device.setAttribute(xmlName("flow_control"), xmlChecked(d.printFlowControl));
    device.setAttribute(xmlName("timeout"), qint64(d.printTimeout));

    xml::Element scripts = w.add("scripts");
    DeviceWriter sw(doc, scripts, {});
    // These names must match the ones readDevice compares with; a script under another name would
    // be ignored on the next load.
    const std::pair<const char*, const QString*> hosts[3] = {
        {"5250", &d.script5250}, {"3270", &d.script3270}, {"VT", &d.scriptVT}};
    for (const auto& [host, script] : hosts)
        sw.add("script", *script).setAttribute(xmlName("host"), QString::fromLatin1(host));

    xml::Element keyboards = w.add("keyboards");
    DeviceWriter kw(doc, keyboards, {});
    // The key of a pair is not stored; the reader builds it again from the two from_ attributes.
    for (const auto& k : d.altKeyboards) {
        xml::Element pair = kw.add("keyboard");
        pair.setAttribute(xmlName("from_device"), xmlChecked(k->fromDeviceType));
        pair.setAttribute(xmlName("from_emulation"), xmlChecked(k->fromEmulation));
        pair.setAttribute(xmlName("to_device"), xmlChecked(k->toDeviceType));
        pair.setAttribute(xmlName("to_emulation"), xmlChecked(k->toEmulation));
    }
}

} // namespace

// The group that Devices_Read and Devices_Load put in when a file yields no group without a range,
// so that the collection has a default to fall back on.
clsDevice Devices_DefaultGroup()
{
    clsDevice d;
    d.Description = QString::fromLatin1(kDefaultDeviceGroup);
    return d;
}

QString colDevices::keyOf(const QString& description)
{
    // Case and outer spaces do not count: " Dock " and "dock" both give "DESC-dock", so they
    // cannot both be in the collection.
    return QStringLiteral("DESC-") + description.trimmed().toLower();
}

// Stores a copy of the values and returns it. On a duplicate key it shows the error and returns
// null, so callers that use the result must test it.
std::shared_ptr<clsDevice> colDevices::Add(const clsDevice& values, const QString& key)
{
    auto d = std::make_shared<clsDevice>(values);
    // The stored group gets bar code and keyboard lists of its own, so later edits to it do not
    // reach the lists of the values passed in.
    d->barCodes = values.barCodes.Clone();
    d->altKeyboards = values.altKeyboards.Clone();
    auto added = addItem(std::move(d), key.isEmpty() ? keyOf(values.Description) : key);
    if (!added)
        ShowRunError(duplicateKeyError(), QStringLiteral("Add"));
    return added;
}

std::shared_ptr<clsDevice> colDevices::Add(const QString& lowRange, const QString& highRange, const QString& deviceType,
                                           const QString& description)
{
    clsDevice d;
    d.lowRange = lowRange;
    d.highRange = highRange;
    d.deviceType = deviceType;
    d.Description = description;
    return Add(d);
}

DevicesFormat Devices_CurrentFormat()
{
    DevicesFormat f;
    // Without a server the build is 0, which is below both limits (144 and 208), so neither
    // max_connections nor server_ip is written.
    f.build = currentServer ? currentServer->serverBuild : 0;
    f.advanced = serverSettings.advancedDeviceGroups;
    return f;
}

// --- read state --------------------------------------------------------------------------------

bool Devices_CanWrite(QString* fault)
{
    const DevicesReadState& s = devicesReadState;
    const QString name = QString::fromLatin1(kDevicesFileName);
    // The fault recorded for the file comes first; the state of the groups in memory is looked at
    // only when there is none. The first reason found is the one reported.
    QString why = ServerFile_ReadFault(serverKey(), name);
    // The file may have been read completely while the groups in memory are another read's.
    if (why.isEmpty() && s.server != serverKey())
        why = QStringLiteral("the groups shown were read from another server");
    else if (why.isEmpty() && !s.complete)
        why = s.fault.isEmpty() ? QStringLiteral("it has not been read") : s.fault;
    // Set on success too, to an empty text, so a caller never sees an old reason.
    if (fault)
        *fault = why;
    return why.isEmpty();
}

void Devices_MarkIncomplete(const QString& fault)
{
    // The fault goes into both places: the read state guards the groups in memory, and the
    // per-file record is what ServerFile_MayWrite is asked about.
    devicesReadState.complete = false;
    devicesReadState.fault = fault;
    ServerFile_ReadFailed(serverKey(), QString::fromLatin1(kDevicesFileName), fault);
}

bool Devices_MayWrite(const QString& title)
{
    const QString name = QString::fromLatin1(kDevicesFileName);
    QString fault;
    // A fault that only the read state knows, such as groups read from another server, is first
    // copied into the file's record. ServerFile_MayWrite gets just the key, the name and the
    // title, so it could not learn of it otherwise.
    if (!Devices_CanWrite(&fault) && ServerFile_ReadFault(serverKey(), name).isEmpty())
        ServerFile_ReadFailed(serverKey(), name, fault);
    return ServerFile_MayWrite(serverKey(), name, title);
}

// --- reading -----------------------------------------------------------------------------------

bool Devices_Read(const QString& path, colDevices& groups, const DevicesFormat& format, DevicesReadState* state)
{
    // The result alone does not say that the file was read: a file that does not parse or has a
    // wrong root gives true with just the default group. False means that a device element failed,
    // and the groups before it stay in the collection. Only the state's complete flag tells a full
    // read.
    groups.Clear();
    DevicesReadState local;
    // Callers without a state still get the same path; its results are dropped with the local one.
    DevicesReadState& st = state ? *state : local;
    st.complete = false;
    st.skipped.clear();
    st.document = xml::Document();
    auto addDefault = [&groups] { groups.Add(Devices_DefaultGroup()); };

    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(QStringLiteral("Devices Load Error:"), doc.parseError());
        st.fault = ReadFault_Parse(doc.parseError());
        addDefault();
        return true;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("devices")) {
        st.fault = ReadFault_Root(root.isNull() ? QString() : root.tagName(), QStringLiteral("devices"));
        addDefault();
        return true;
    }
    // The source elements set below belong to this document, and Devices_Write recognises them by
    // their parent being its root.
    st.document = doc;
    bool defaultFound = false;
    try {
        for (const xml::Element& device : root.childElements()) {
            clsDevice d;
            // Both range attributes must exist, but they may be empty; two empty ones mark a
            // default group.
            d.lowRange = required(device, "lowrange");
            d.highRange = required(device, "highrange");
            d.deviceType = device.attribute(QStringLiteral("device_type"));
            d.serverIP = device.attribute(QStringLiteral("server_ip"));
            if (format.build > 144)
                d.maxConnections = readInt16(device.attribute(QStringLiteral("max_connections")));
            d.Description = textOf(device.firstChildElement(QStringLiteral("description")));
            const bool ranged = !d.lowRange.isEmpty() || !d.highRange.isEmpty();
            const QString key = colDevices::keyOf(d.Description);
            if ((ranged && d.Description.trimmed().compare(QLatin1String(kDefaultDeviceGroup), Qt::CaseInsensitive) == 0) ||
                groups.Exists(key)) {
                // A ranged group that bears the default group's name, or a description already
                // taken, cannot get a key of its own. It is left out of the collection but
                // remembered, so that the writer leaves its element in the file. With "Dock"
                // followed by "dock", the second is skipped.
                st.skipped.append(device);
                continue;
            }
            defaultFound = defaultFound || !ranged;
            readDevice(device, d, format);
            // Links the group to its element, which lets the writer keep an unedited group
            // untouched and in its place.
            d.source = device;
            if (!groups.Add(d, key))
                throw duplicateKeyError();
        }
    } catch (const RunError& e) {
        // The complete flag is still false here, so the partial collection is not taken for the
        // whole file when a save is asked for.
        ShowRunError(e, QStringLiteral("Devices_Load"));
        st.fault = ReadFault_Element(QStringLiteral("a device group could not be read"));
        return false;
    }
    // Added last and without a source element, so the next write creates a device element for it.
    if (!defaultFound)
        addDefault();
    // Reached only after the root's children have been walked without an error; the earlier
    // returns leave the flag false.
    st.complete = true;
    st.fault.clear();
    return true;
}

bool Devices_Read(const QString& path, colDevices& groups)
{
    // The read state is not kept, so groups read this way cannot be written back into their own
    // document.
    return Devices_Read(path, groups, Devices_CurrentFormat());
}

bool Devices_Load(ServerLink& link)
{
    const QString name = QString::fromLatin1(kDevicesFileName);
    deviceGroups.Clear();
    // Reset before the transfer, so that a failed fetch cannot leave the previous document or its
    // complete flag beside the new server's key.
    devicesReadState = DevicesReadState{};
    devicesReadState.server = serverKey();
    devicesReadState.fault = QStringLiteral("it has not been read");
    if (!currentServer || !ConfigFileGet(link, *currentServer, name)) {
        // The transfer recorded its own fault for this server's file.
        devicesReadState.fault = QStringLiteral("it could not be fetched from the server");
        // The view still gets a default group to show, while the incomplete state keeps it from
        // being saved over the server's file.
        deviceGroups.Add(Devices_DefaultGroup());
        return false;
    }
    const bool ok = Devices_Read(Server_GetConfigPath() + name, deviceGroups, Devices_CurrentFormat(), &devicesReadState);
    // Decided by the complete flag and not by ok, because ok is also true for a file that did not
    // parse.
    if (devicesReadState.complete)
        ServerFile_ReadComplete(serverKey(), name);
    else
        ServerFile_ReadFailed(serverKey(), name, devicesReadState.fault);
    return ok;
}

// --- writing -----------------------------------------------------------------------------------

QByteArray Devices_Write(const colDevices& groups, const DevicesFormat& format, DevicesReadState& state)
{
    // Changes the read state's document itself, so the changes remain in it even if the save fails
    // afterwards. The next write starts from that document.
    xml::Document& doc = state.document;
    xml::Element root = doc.documentElement();
    // Without a usable root a new document is started. The skipped elements belong to the old one,
    // so their list is emptied as well.
    if (root.isNull() || root.tagName() != QLatin1String("devices")) {
        doc = xml::Document();
        doc.setIndented(false);
        root = doc.createElement(QStringLiteral("devices"));
        doc.setDocumentElement(root);
        root = doc.documentElement();
        state.skipped.clear();
    }

    // Groups read from an element keep its place while the collection follows the file's order;
    // from the first that does not (a new group, or one moved to the end by an edit), the rest
    // are written at the end in collection order. The elements are found through a mark set for
    // the walk and removed in it.
    const QString mark = QStringLiteral("qv-devices-writer-mark");
    QList<const clsDevice*> ordered;
    for (const auto& g : groups)
        ordered.append(g.get());
    // "s" tells the walk to leave an element alone; the groups get their index in the collection
    // instead.
    for (xml::Element e : state.skipped)
        e.setAttribute(mark, QStringLiteral("s"));
    for (int i = 0; i < ordered.size(); ++i) {
        xml::Element e = ordered[i]->source;
        // A source that is not directly under this root, for example one removed from it, gets no
        // mark, and its group is then written as a new element.
        if (!e.isNull() && e.parentElement() == root)
            e.setAttribute(mark, qint64(i));
    }
    const QList<xml::Element> elements = root.childElements();
    QVector<xml::Element> sourceOf(ordered.size());
    QVector<bool> inPlace(ordered.size(), false);
    int expected = 0;   // the groups before it keep their places
    // Example: the file holds A, B, C, and B was edited and moved to the end, so the collection is
    // A, C, B with marks 0, 2, 1 in file order. A matches 0 and stays; B has 2 where 1 is expected
    // and is taken out; C matches 1 and stays. B is appended below, giving A, C, B.
    for (xml::Element e : elements) {
        const QString tag = e.attribute(mark);
        e.removeAttribute(mark);
        if (tag == QLatin1String("s"))
            continue;
        bool ok = false;
        const int i = tag.toInt(&ok);
        // No number means no group claimed the element.
        if (!ok) {
            root.removeChild(e);   // a group no longer in the collection
            continue;
        }
        // Remembered even when the element is taken out, so that a moved group is put back with
        // the content the reader does not know.
        sourceOf[i] = e;
        if (i == expected) {
            inPlace[i] = true;
            ++expected;
            if (ordered[i]->edited)
                writeDevice(doc, e, *ordered[i], format);
            continue;
        }
        // Ahead of its turn (a group edited and moved to the end): written again at the end.
        root.removeChild(e);
    }
    for (int i = 0; i < ordered.size(); ++i) {
        if (inPlace[i])
            continue;
        // The new element is not linked to its group here. If the group still has no source at the
        // next write, the walk removes that element as unclaimed and it is made afresh, so no
        // duplicate arises.
        const bool made = sourceOf[i].isNull();
        xml::Element e = made ? doc.createElement(xmlName("device")) : sourceOf[i];
        e = root.appendChild(e);
        // A group that was moved but not edited goes back with its element unchanged.
        if (made || ordered[i]->edited)
            writeDevice(doc, e, *ordered[i], format);
    }
    // The root alone: no line break after it either.
    QByteArray bytes = doc.toXml(false);
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

bool Devices_Save(ServerLink& link)
{
    const QString title = QStringLiteral("Save Devices File");
    // Asked before anything is touched, so a refusal leaves both the document and the local copy
    // as they were.
    if (!Devices_MayWrite(title))
        return false;
    QByteArray bytes;
    try {
        bytes = Devices_Write(deviceGroups, Devices_CurrentFormat(), devicesReadState);
        QFile f(Server_GetConfigPath() + QString::fromLatin1(kDevicesFileName));
        // A short write counts as a failure just like a file that cannot be opened, and both go
        // through the handler below.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw RunError{75, QStringLiteral("Path/File access error")};
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("Devices_Save"));
        return false;
    }
    // Leaving the try block has closed the file, so its buffer is flushed before the upload. If
    // the upload fails, the local copy already holds the new groups while the function returns
    // false.
    if (!ConfigFilePut(link, QString::fromLatin1(kDevicesFileName))) {
        ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a "
                                  "valid IP route exists."),
                   ui::Buttons::OK, ui::Icon::Critical, title);
        return false;
    }
    return true;
}

// The cells of one group in a fixed order of twelve, which the list's columns have to follow.
// "(n/a)" marks a value the server's format does not have: at build 200 the server address shows
// "(n/a)" but the connection limit is shown, at build 144 both show "(n/a)".
QStringList Devices_RowCells(const clsDevice& g, const DevicesFormat& f)
{
    auto tf = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    QString maxConns;
    if (f.build <= 144)
        maxConns = QStringLiteral("(n/a)");
    else if (g.maxConnections == 0)
        maxConns = QStringLiteral(" ");
    else
        maxConns = QString::number(g.maxConnections);
    // The host group's "[DMONLY]" is replaced for display only, so these cells must not be copied
    // back into a group.
    return {g.Description,
            g.lowRange,
            g.highRange,
            g.deviceType,
            (f.build > 208 && f.advanced) ? g.serverIP : QStringLiteral("(n/a)"),
            maxConns,
            g.devicePrefix,
            QString::number(g.backlightTimer),
            QString::number(g.keyTimeout),
            tf(g.allowConnect),
            tf(g.allowDual),
            g.hostGroup == QLatin1String("[DMONLY]") ? QStringLiteral("Device Management Only") : g.hostGroup};
}

} // namespace qv::admin
