/*
 * Converts the deployment file between XML and descriptor collections, and moves it between the
 * server and memory. Deployment_Load empties the collection for its mode, gets the text from the
 * current server or the local files folder, and lets Descriptors_Parse fill it; for server reads
 * it also records the outcome under the file's name. Deployment_Save goes the other way, with
 * Descriptors_Write building the new text over the stored one. Server loads and saves share
 * deployDescriptors and deploymentMaxTransfers, while imports touch neither.
 */
#include "admin/deployment/descriptors.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/deployment/savefile_p.h"
#include "admin/serverlink/configfiles.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"
#include "platform/xml/keep.h"

#include <QDir>
#include <QFile>

namespace qv::admin {

// The server's packages, which Deployment_Save writes; importDescriptors holds those of the local
// import file and is not written by it.
colDescriptors deployDescriptors;
colDescriptors importDescriptors;
int deploymentMaxTransfers = 1;

namespace {

// Flags are compared with this exactly, so "True" or "1" in the file reads as false. flagText
// writes the same spelling.
const QString kTrue = QStringLiteral("true");

QString flagText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// A missing child and an empty one both give an empty text.
QString childText(const xml::Element& parent, const char* name)
{
    const xml::Element e = parent.firstChildElement(QString::fromLatin1(name));
    return e.isNull() ? QString() : e.text();
}

// Lists the elements, attributes and children that Descriptors_Parse and Descriptors_Write handle,
// for KeepUnknown to tell them from foreign content. A new attribute or element in the writer
// belongs here as well. Built once, on first use.
const xml::Vocabulary& vocabulary()
{
    static const xml::Vocabulary v = [] {
        xml::Vocabulary k;
        k.element(QStringLiteral("descriptors"), {QStringLiteral("max_transfers")}, {QStringLiteral("descriptor")});
        k.element(QStringLiteral("descriptor"),
                  {QStringLiteral("name"), QStringLiteral("build"), QStringLiteral("date"), QStringLiteral("enabled"),
                   QStringLiteral("mandatory"), QStringLiteral("lowrange"), QStringLiteral("highrange")},
                  {QStringLiteral("controlfile"), QStringLiteral("crcfile"), QStringLiteral("deployfile"),
                   QStringLiteral("devicefile"), QStringLiteral("devices"), QStringLiteral("dm")},
                  {QStringLiteral("name")});
        for (const char* leaf : {"controlfile", "crcfile", "deployfile", "devicefile", "device", "dmcrcfile",
                                 "dmdeployfile", "dmdevicefile"})
            k.element(QString::fromLatin1(leaf), {});
        k.element(QStringLiteral("devices"), {}, {QStringLiteral("device")});
        k.element(QStringLiteral("dm"), {QStringLiteral("enabled"), QStringLiteral("voice")},
                  {QStringLiteral("dmcrcfile"), QStringLiteral("dmdeployfile"), QStringLiteral("dmdevicefile")});
        return k;
    }();
    return v;
}

// Appends a child even for an empty text, so the file elements of a descriptor are present whether
// or not they are filled.
xml::Element textChild(xml::Document& doc, xml::Element parent, const char* name, const QString& text)
{
    xml::Element e = parent.appendChild(doc.createElement(QString::fromLatin1(name)));
    xml::AppendText(e, xmlChecked(text));
    return e;
}

} // namespace

// Fills out from the text and tells how far it got. The collection is touched only after the
// syntax, the root and, in server mode, the limit have passed, so any other result leaves out and
// maxTransfers as they were. The parse error is filled in only for NotWellFormed, and the pointer
// may be null.
DescriptorsRead Descriptors_Parse(const QByteArray& text, bool serverMode, colDescriptors& out, int& maxTransfers,
                                  xml::ParseError* error)
{
    xml::Document doc;
    if (!doc.loadXml(text)) {
        if (error)
            *error = doc.parseError();
        return DescriptorsRead::NotWellFormed;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("descriptors"))
        return DescriptorsRead::OtherRoot;
    if (serverMode) {
        bool ok = false;
        // toShort bounds the value to 16 bits: "32767" passes, while "40000", "abc" or an empty
        // text clears ok and ends in BadMaxTransfers.
        const int value = root.attribute(QStringLiteral("max_transfers")).trimmed().toShort(&ok);
        if (!root.hasAttribute(QStringLiteral("max_transfers")) || !ok)
            return DescriptorsRead::BadMaxTransfers;
        // Zero and negative numbers are accepted but raised to 1, so "-5" gives a limit of 1.
        maxTransfers = value < 1 ? 1 : value;
    }
    out.Clear();
    for (const xml::Element& e : root.childElements()) {
        clsDescriptor d;
        d.packageName = e.attribute(QStringLiteral("name"));
        // The name is the key in the collection, so an element without one is skipped rather than
        // failing the whole file.
        if (d.packageName.trimmed().isEmpty())
            continue;
        d.packageBuild = e.attribute(QStringLiteral("build"));
        d.packageDate = e.attribute(QStringLiteral("date"));
        d.packageLowRange = e.attribute(QStringLiteral("lowrange"));
        d.packageHighRange = e.attribute(QStringLiteral("highrange"));
        d.packageEnabled = e.attribute(QStringLiteral("enabled")) == kTrue;
        d.packageMandatory = e.attribute(QStringLiteral("mandatory")) == kTrue;
        // A range needs both ends. When one is missing the other is dropped too, and the package
        // counts as having no range.
        if (d.packageLowRange.isEmpty() || d.packageHighRange.isEmpty()) {
            d.packageLowRange.clear();
            d.packageHighRange.clear();
        }
        d.packageControlFile = childText(e, "controlfile");
        d.packageCRCFile = childText(e, "crcfile");
        d.packageDeployFile = childText(e, "deployfile");
        d.packageDeviceFile = childText(e, "devicefile");
        const xml::Element devices = e.firstChildElement(QStringLiteral("devices"));
        if (!devices.isNull()) {
            for (const xml::Element& device : devices.childElements())
                d.packageDevices << device.text();
        }
        const xml::Element dm = e.firstChildElement(QStringLiteral("dm"));
        // Without a dm element the second-component fields keep the defaults of a new
        // clsDescriptor.
        if (!dm.isNull()) {
            d.packageDMEnabled = dm.attribute(QStringLiteral("enabled")) == kTrue;
            d.packageVoiceDLL = dm.attribute(QStringLiteral("voice")) == kTrue;
            d.packageDMCRCFile = childText(dm, "dmcrcfile");
            d.packageDMDeployFile = childText(dm, "dmdeployfile");
            d.packageDMDeviceFile = childText(dm, "dmdevicefile");
        }
        // A second descriptor of a name already held cannot be keyed; the first one stands.
        out.Add(d, d.packageName);
    }
    return DescriptorsRead::Read;
}

// Gives the XML for the descriptors in collection order. stored is the text being replaced and may
// be empty or unusable; the result is then built from the descriptors alone.
QByteArray Descriptors_Write(const colDescriptors& descriptors, int maxTransfers, const QByteArray& stored)
{
    xml::Document doc;
    xml::Element old;
    // Only a stored text that parses and has the right root is used as a base. Otherwise doc
    // starts afresh, so nothing of a foreign document gets into the result.
    if (!stored.isEmpty() && doc.loadXml(stored) && doc.documentElement().tagName() == QLatin1String("descriptors"))
        old = doc.documentElement();
    else
        doc = xml::Document();
    // The new root is built beside the old one, which must stay readable until KeepUnknown has
    // compared the two.
    xml::Element root = doc.createElement(QStringLiteral("descriptors"));
    root.setAttribute(QStringLiteral("max_transfers"), qint64(maxTransfers));
    // The collection counts from 1, not 0.
    for (int i = 1; i <= descriptors.Count(); ++i) {
        const clsDescriptor& d = *descriptors.Item(i);
        xml::Element e = root.appendChild(doc.createElement(QStringLiteral("descriptor")));
        e.setAttribute(QStringLiteral("name"), xmlChecked(d.packageName));
        e.setAttribute(QStringLiteral("build"), xmlChecked(d.packageBuild));
        e.setAttribute(QStringLiteral("date"), xmlChecked(d.packageDate));
        e.setAttribute(QStringLiteral("enabled"), flagText(d.packageEnabled));
        e.setAttribute(QStringLiteral("mandatory"), flagText(d.packageMandatory));
        e.setAttribute(QStringLiteral("lowrange"), xmlChecked(d.packageLowRange));
        e.setAttribute(QStringLiteral("highrange"), xmlChecked(d.packageHighRange));
        textChild(doc, e, "controlfile", d.packageControlFile);
        textChild(doc, e, "crcfile", d.packageCRCFile);
        textChild(doc, e, "deployfile", d.packageDeployFile);
        textChild(doc, e, "devicefile", d.packageDeviceFile);
        xml::Element devices = e.appendChild(doc.createElement(QStringLiteral("devices")));
        for (const QString& type : d.packageDevices)
            textChild(doc, devices, "device", type);
        // The dm element is written only with a deploy file named, the same test that
        // Deployment_RowCells uses for "n/a". Without one, the enabled and voice flags are not
        // stored, and a later read gives the defaults.
        if (!d.packageDMDeployFile.trimmed().isEmpty()) {
            xml::Element dm = e.appendChild(doc.createElement(QStringLiteral("dm")));
            dm.setAttribute(QStringLiteral("enabled"), flagText(d.packageDMEnabled));
            dm.setAttribute(QStringLiteral("voice"), flagText(d.packageVoiceDLL));
            textChild(doc, dm, "dmcrcfile", d.packageDMCRCFile);
            textChild(doc, dm, "dmdeployfile", d.packageDMDeployFile);
            textChild(doc, dm, "dmdevicefile", d.packageDMDeviceFile);
        }
    }
    doc.setDocumentElement(root);
    if (!old.isNull())
        xml::KeepUnknown(old, root, vocabulary());
    return doc.toXml(false);
}

// Ends with a slash, because Deployment_Load appends the file name directly.
QString Deployment_FilesFolder()
{
    return QDir(dataPath).filePath(QStringLiteral("files")) + QLatin1Char('/');
}

// True only when the file was read and parsed; on false the target collection is empty. In server
// mode the outcome is also recorded as complete or failed where the file was fetched, or found to
// be absent.
bool Deployment_Load(ServerLink& link, bool importMode)
{
    const QString name = QString::fromLatin1(kDeployFileName);
    colDescriptors& target = importMode ? importDescriptors : deployDescriptors;
    // Every load starts empty: what an earlier load held (another server's, the last package's)
    // is never shown or written as this file's.
    target.Clear();
    QString path;
    if (importMode) {
        path = Deployment_FilesFolder() + name;
    } else {
        if (!currentServer)
            return false;
        // The path is taken before the fetch because the branch for an absent file needs it to
        // remove the local copy, which could otherwise pass for the server's.
        path = ConfigFile_LocalPath(*currentServer, name);
        const bool fetched = ConfigFileGet(link, *currentServer, name);
        if (!fetched) {
            if (ServerFile_ReadPending(currentServer->key(), name)) {
                // The server has no deploy.xml: nothing there is lost by writing one.
                QFile::remove(path);
                ServerFile_ReadComplete(name);
            }
            return false;
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Read states belong to server files, so an import that cannot be opened just returns
        // false.
        if (!importMode)
            ServerFile_ReadFailed(name, ReadFault_Fetch(f.errorString()));
        return false;
    }
    const QByteArray text = f.readAll();
    f.close();
    xml::ParseError error;
    // A working copy: the shared limit changes only after a complete server read, and a failed one
    // leaves it alone.
    int limit = deploymentMaxTransfers;
    // Import mode turns the limit check off, so a package file with a missing or odd max_transfers
    // still loads.
    switch (Descriptors_Parse(text, !importMode, target, limit, &error)) {
    case DescriptorsRead::Read:
        if (!importMode) {
            deploymentMaxTransfers = limit;
            ServerFile_ReadComplete(name);
        }
        return true;
    case DescriptorsRead::NotWellFormed:
        ParseErrorBox(QStringLiteral("Descriptors Load Error:"), error);
        if (!importMode)
            ServerFile_ReadFailed(name, ReadFault_Parse(error));
        return false;
    case DescriptorsRead::OtherRoot:
        if (!importMode) {
            // Parsed a second time just to name the root that was found, since Descriptors_Parse
            // returns only its verdict.
            xml::Document doc;
            doc.loadXml(text);
            ServerFile_ReadFailed(name, ReadFault_Root(doc.documentElement().tagName(), QStringLiteral("descriptors")));
        }
        return false;
    // Arises only in server mode, so no import check is needed before the state is recorded.
    case DescriptorsRead::BadMaxTransfers:
        ShowRunError(overflowError(), QStringLiteral("Deployment_Load"));
        ServerFile_ReadFailed(name, ReadFault_Element(QStringLiteral("its max_transfers is not a number of 1 to 32767")));
        return false;
    }
    // Each case above returns, so this is reached only for a value outside them.
    return false;
}

bool Deployment_Save(ServerLink& link)
{
    // The text is built inside the callback because it depends on the stored bytes, which
    // Deployment_SaveServerFile passes in. The descriptors and the limit are therefore read when
    // the callback runs.
    return Deployment_SaveServerFile(link, QString::fromLatin1(kDeployFileName), QStringLiteral("Save Deployment File"), QStringLiteral("Deployment_Save"),
                                     [](const QByteArray& stored) { return Descriptors_Write(deployDescriptors, deploymentMaxTransfers, stored); });
}

} // namespace qv::admin
