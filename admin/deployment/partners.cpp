/*
 * Reads, checks and writes the server's list of device partnerships. Loading fetches the file,
 * parses it into partnerList and records whether it was read whole, and saving depends on that
 * record. One function decides which stored elements count as partnerships; the parser uses it to
 * fill the list and the writer uses it again to find the elements the list lacks, so that they go
 * back into the file. The check for edited entries works on the values and the list it is given
 * and changes neither.
 */
#include "admin/deployment/partners.h"

#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/deployment/savefile_p.h"
#include "admin/serverlink/configfiles.h"
#include "platform/ui/prompt.h"
#include "platform/xml/keep.h"

#include <QFile>
#include <QSet>

namespace qv::admin {

// Shared state of Partners_Load, which empties and refills it, and Partners_Save, which writes it
// out as it then stands.
colPartners partnerList;

namespace {

QString flagText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Only the exact lower-case text "true" counts; "True", "1" and a missing attribute all read as
// false.
bool flag(const xml::Element& e, const char* name)
{
    return e.attribute(QString::fromLatin1(name)) == QLatin1String("true");
}

// The partnership an element holds, or none when the reader skips it (keys: the keys taken by
// the elements before it).
std::optional<clsPartner> readPartnership(const xml::Element& e, QSet<QString>& keys)
{
    clsPartner p;
    p.partnerDescription = e.attribute(QStringLiteral("description")).trimmed();
    if (p.partnerDescription.isEmpty())
        return std::nullopt;
    p.partnerEnabled = flag(e, "enabled");
    p.partnerOptional = flag(e, "optional");
    // A missing partner element leaves its UID empty, so the length test below skips the whole
    // partnership.
    const xml::Element one = e.firstChildElement(QStringLiteral("partnerone"));
    if (!one.isNull()) {
        p.partnerOneMAC = one.attribute(QStringLiteral("mac"));
        p.partnerOnePrinting = flag(one, "printing");
        p.partnerOneHostAPI = flag(one, "hostapi");
    }
    const xml::Element two = e.firstChildElement(QStringLiteral("partnertwo"));
    if (!two.isNull()) {
        p.partnerTwoMAC = two.attribute(QStringLiteral("mac"));
        p.partnerTwoPrinting = flag(two, "printing");
        p.partnerTwoHostAPI = flag(two, "hostapi");
    }
    if (p.partnerOneMAC.size() != 12 || p.partnerTwoMAC.size() != 12)
        return std::nullopt;
    // The key is folded because the set compares exactly while the collection ignores case: after
    // "Dock", a second "dock " is skipped. It is inserted only once the other tests have passed,
    // so a partnership skipped for a bad UID does not block a later one of the same name.
    const QString key = Partner_Key(p.partnerDescription).toCaseFolded();
    if (keys.contains(key))
        return std::nullopt;
    keys.insert(key);
    // Done on reading, so a stored partnership with both or neither partner printing is already
    // corrected in the list.
    Partner_Normalise(p);
    return p;
}

// Names the elements and attributes Partners_Write produces, built once on first use. KeepUnknown
// gets it to tell these from the content to carry over, so a new attribute in the writer belongs
// here as well.
const xml::Vocabulary& vocabulary()
{
    static const xml::Vocabulary v = [] {
        xml::Vocabulary k;
        k.element(QStringLiteral("partners"), {}, {QStringLiteral("partnership")});
        k.element(QStringLiteral("partnership"),
                  {QStringLiteral("description"), QStringLiteral("enabled"), QStringLiteral("optional")},
                  {QStringLiteral("partnerone"), QStringLiteral("partnertwo")}, {QStringLiteral("description")});
        for (const char* name : {"partnerone", "partnertwo"})
            k.element(QString::fromLatin1(name), {QStringLiteral("mac"), QStringLiteral("printing"), QStringLiteral("hostapi")});
        return k;
    }();
    return v;
}

void partnerElement(xml::Element& parent, xml::Document& doc, const char* name, const QString& mac, bool printing,
                    bool hostApi)
{
    xml::Element e = parent.appendChild(doc.createElement(QString::fromLatin1(name)));
    e.setAttribute(QStringLiteral("mac"), xmlChecked(mac));
    e.setAttribute(QStringLiteral("printing"), flagText(printing));
    e.setAttribute(QStringLiteral("hostapi"), flagText(hostApi));
}

} // namespace

// Trimming makes "Dock" and " Dock " the same key. Case is left as typed, since the collection
// ignores it.
QString Partner_Key(const QString& description)
{
    return QStringLiteral("PARTNER:") + description.trimmed();
}

// Printing and host API are settled separately, so one partner may hold printing and the other
// host API. For either pair, true/true and false/false both become true/false, while false/true
// stays as it is.
void Partner_Normalise(clsPartner& p)
{
    if (p.partnerOnePrinting && p.partnerTwoPrinting)
        p.partnerTwoPrinting = false;
    if (!p.partnerOnePrinting && !p.partnerTwoPrinting)
        p.partnerOnePrinting = true;
    if (p.partnerOneHostAPI && p.partnerTwoHostAPI)
        p.partnerTwoHostAPI = false;
    if (!p.partnerOneHostAPI && !p.partnerTwoHostAPI)
        p.partnerOneHostAPI = true;
}

// Letters are raised before the range test, so lower-case a to f are kept and separators drop out:
// "00:1a-2b:3c:4d:5e" becomes "001A2B3C4D5E". Fewer than 12 digits are returned as they are, and
// Partner_Check then refuses them by length.
QString Partner_UidText(const QString& typed)
{
    QString out;
    for (QChar c : typed) {
        const QChar u = c.toUpper();
        if ((u >= QLatin1Char('0') && u <= QLatin1Char('9')) || (u >= QLatin1Char('A') && u <= QLatin1Char('F')))
            out += u;
        if (out.size() == 12)
            break;
    }
    return out;
}

PartnersRead Partners_Parse(const QByteArray& text, colPartners& out, xml::ParseError* error)
{
    // Cleared before parsing, so a malformed text or another root leaves the list empty and not
    // with its former contents.
    out.Clear();
    xml::Document doc;
    if (!doc.loadXml(text)) {
        if (error)
            *error = doc.parseError();
        return PartnersRead::NotWellFormed;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("partners"))
        return PartnersRead::OtherRoot;
    // Filled in file order, which is why the first of two partnerships with the same description
    // wins.
    QSet<QString> keys;
    for (const xml::Element& e : root.childElements()) {
        if (const auto p = readPartnership(e, keys))
            out.Add(*p, Partner_Key(p->partnerDescription));
    }
    return PartnersRead::Read;
}

QByteArray Partners_Write(const colPartners& list, const QByteArray& stored)
{
    xml::Document doc;
    xml::Element old;
    // The stored text serves as a base only if it parses and has the expected root; otherwise a
    // new document is started and nothing is carried over.
    if (!stored.isEmpty() && doc.loadXml(stored) && doc.documentElement().tagName() == QLatin1String("partners"))
        old = doc.documentElement();
    else
        doc = xml::Document();
    // The new root is made in the same document but not yet put in place, so the old root can
    // still be read below.
    xml::Element root = doc.createElement(QStringLiteral("partners"));
    for (int i = 1; i <= list.Count(); ++i) {
        const clsPartner& p = *list.Item(i);
        xml::Element e = root.appendChild(doc.createElement(QStringLiteral("partnership")));
        e.setAttribute(QStringLiteral("description"), xmlChecked(p.partnerDescription));
        e.setAttribute(QStringLiteral("enabled"), flagText(p.partnerEnabled));
        e.setAttribute(QStringLiteral("optional"), flagText(p.partnerOptional));
        partnerElement(e, doc, "partnerone", p.partnerOneMAC, p.partnerOnePrinting, p.partnerOneHostAPI);
        partnerElement(e, doc, "partnertwo", p.partnerTwoMAC, p.partnerTwoPrinting, p.partnerTwoHostAPI);
    }
    if (!old.isNull()) {
        // What the reader skipped goes back as it stands: a partnership this program cannot show
        // is still the server's.
        QSet<QString> keys;
        // Running the reader's own test with a fresh key set picks out the same elements it
        // skipped. With "Dock", "dock" and "Van" stored, the last with a 10-character UID, the
        // list holds "Dock" and the other two are copied after it. A partnership that was readable
        // but has since been removed from the list is not copied, so deletions hold.
        for (const xml::Element& e : old.childElements()) {
            if (!readPartnership(e, keys))
                root.appendChild(e.cloneNode(true));
        }
    }
    doc.setDocumentElement(root);
    if (!old.isNull())
        xml::KeepUnknown(old, root, vocabulary());
    return doc.toXml(false);
}

std::optional<PartnerFault> Partner_Check(const clsPartner& p, const QString& original, const colPartners& list)
{
    const QString description = p.partnerDescription.trimmed();
    const QString one = p.partnerOneMAC.trimmed();
    const QString two = p.partnerTwoMAC.trimmed();
    if (description.isEmpty())
        return PartnerFault{QStringLiteral("You must provide a Partnership Description."),
                            QStringLiteral("Description Required"), PartnerField::Description};
    if (p.partnerOneMAC.size() != 12)
        return PartnerFault{QStringLiteral("You must provide a valid Device UID for Partner One."),
                            QStringLiteral("Invalid Device UID"), PartnerField::PartnerOne};
    if (p.partnerTwoMAC.size() != 12)
        return PartnerFault{QStringLiteral("You must provide a valid Device UID for Partner Two."),
                            QStringLiteral("Invalid Device UID"), PartnerField::PartnerTwo};
    if (one == two)
        return PartnerFault{QStringLiteral("You must provide a different Device UID for Partner One and Partner Two."),
                            QStringLiteral("Invalid Device UIDs"), PartnerField::PartnerOne};
    // A change of case alone is not a rename, so "Dock" can become "DOCK" without clashing with
    // itself. When adding, original is empty and the description is not, so the test for a unique
    // name applies.
    const bool renamed = description.compare(original.trimmed(), Qt::CaseInsensitive) != 0;
    for (int i = 1; i <= list.Count(); ++i) {
        const clsPartner& other = *list.Item(i);
        const QString otherDescription = other.partnerDescription.trimmed();
        if (renamed && description.compare(otherDescription, Qt::CaseInsensitive) == 0)
            return PartnerFault{QStringLiteral("You must provide a Unique Partnership Description."),
                                QStringLiteral("Duplicate Partner Description"), PartnerField::Description};
        // Without this skip the edited partnership's own UIDs would count as duplicates.
        if (otherDescription == original.trimmed())
            continue;   // the partnership being edited
        const QString otherOne = other.partnerOneMAC.trimmed();
        const QString otherTwo = other.partnerTwoMAC.trimmed();
        // Both sides of the other partnership are compared, as a device may belong to one
        // partnership only, whichever side it is on.
        if (one == otherOne || one == otherTwo)
            return PartnerFault{QStringLiteral("Partner One Device UID is already a member of another partnership."),
                                QStringLiteral("Duplicate Device UID"), PartnerField::PartnerOne};
        if (two == otherOne || two == otherTwo)
            return PartnerFault{QStringLiteral("Partner Two Device UID is already a member of another partnership."),
                                QStringLiteral("Duplicate Device UID"), PartnerField::PartnerTwo};
    }
    return std::nullopt;
}

bool Partners_Load(ServerLink& link)
{
    const QString name = QString::fromLatin1(kPartnersFileName);
    partnerList.Clear();
    if (!currentServer)
        return false;
    const QString path = ConfigFile_LocalPath(*currentServer, name);
    if (!ConfigFileGet(link, *currentServer, name)) {
        if (ServerFile_ReadPending(currentServer->key(), name)) {
            // The server has no partners.xml: nothing there is lost by writing one.
            QFile::remove(path);
            ServerFile_ReadComplete(name);
        }
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The recorded fault is what makes a later Partners_Save refuse, so the server's file is
        // not replaced by a list that was never filled from it.
        ServerFile_ReadFailed(name, ReadFault_Fetch(f.errorString()));
        return false;
    }
    const QByteArray text = f.readAll();
    xml::ParseError error;
    switch (Partners_Parse(text, partnerList, &error)) {
    case PartnersRead::Read: ServerFile_ReadComplete(name); break;
    case PartnersRead::NotWellFormed:
        ParseErrorBox(QStringLiteral("Partners Load Error:"), error);
        ServerFile_ReadFailed(name, ReadFault_Parse(error));
        break;
    case PartnersRead::OtherRoot: {
        xml::Document doc;
        // Partners_Parse does not hand back the root's name, so the text is parsed again for the
        // message. It is known to be well formed at this point.
        doc.loadXml(text);
        ServerFile_ReadFailed(name, ReadFault_Root(doc.documentElement().tagName(), QStringLiteral("partners")));
        break;
    }
    }
    return true;
}

bool Partners_Save(ServerLink& link)
{
    // The writer is passed as a callback because the stored text it merges with is supplied by the
    // save routine.
    return Deployment_SaveServerFile(link, QString::fromLatin1(kPartnersFileName), QStringLiteral("Save Partners File"), QStringLiteral("Partners_Save"),
                                     [](const QByteArray& stored) { return Partners_Write(partnerList, stored); });
}

} // namespace qv::admin
