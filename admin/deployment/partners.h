#pragma once
// Session partnerships: pairs of devices whose sessions share printing and host API commands,
// kept in the server's partners.xml.

#include "admin/core/keyedcollection.h"
#include "platform/xml/dom.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kPartnersFileName = "partners.xml";

class clsPartner {
public:
    QString partnerDescription;
    bool partnerEnabled = false;
    bool partnerOptional = false;
    QString partnerOneMAC;
    bool partnerOnePrinting = false;
    bool partnerOneHostAPI = false;
    QString partnerTwoMAC;
    bool partnerTwoPrinting = false;
    bool partnerTwoHostAPI = false;
};

// Keyed "PARTNER:" + the trimmed description; keys compare without case.
class colPartners : public KeyedCollection<clsPartner> {
public:
    Ptr Add(const clsPartner& p, const QString& key) { return addItem(std::make_shared<clsPartner>(p), key); }
};

QString Partner_Key(const QString& description);

// The partnerships of the current server.
extern colPartners partnerList;

enum class PartnersRead { Read, NotWellFormed, OtherRoot };

// Reads partners.xml text into out (cleared first). A partnership without a description, with a
// UID that is not 12 characters long, or whose description another one already holds (case
// ignored) is skipped, and so is kept as it stands by Partners_Write.
PartnersRead Partners_Parse(const QByteArray& text, colPartners& out, xml::ParseError* error = nullptr);

// partners.xml text for the list, without a declaration. stored: the file as last read; the
// partnerships its reader skipped are written back unchanged after the list's, and what the
// writer does not know of the others (attributes, elements, comments) is kept.
QByteArray Partners_Write(const colPartners& list, const QByteArray& stored = {});

// Exactly one partner prints and exactly one answers host API commands: both set keeps partner
// one, neither gives it to partner one.
void Partner_Normalise(clsPartner& p);

// What a UID box keeps of typed text: hexadecimal digits in upper case, at most 12.
QString Partner_UidText(const QString& typed);

// The dialog's check, in order; the first fault or none. original: the description of the
// partnership being edited ("" when adding).
enum class PartnerField { Description, PartnerOne, PartnerTwo };
struct PartnerFault {
    QString text;
    QString title;
    PartnerField field;
};
std::optional<PartnerFault> Partner_Check(const clsPartner& p, const QString& original, const colPartners& list);

// Fetches and reads the current server's partners.xml into partnerList (emptied first). False
// when the fetch failed; a parse error is shown under "Partners Load Error:" (then true with an
// empty list, but the file may not be written: only a file read whole is).
bool Partners_Load(ServerLink& link);
// Writes partnerList to the local copy and puts it on the server; refused while the server's
// file was not read whole. False when nothing reached the server.
bool Partners_Save(ServerLink& link);

} // namespace qv::admin
