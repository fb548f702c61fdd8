#pragma once
// The deployment packages a server hands to devices: one descriptor per package, kept in the
// server's deploy.xml (and, one descriptor alone, in the deploy.xml a package brings).

#include "admin/core/keyedcollection.h"
#include "platform/xml/dom.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kDeployFileName = "deploy.xml";

class clsDescriptor {
public:
    QString packageName;          // also the key in its collection
    QString packageBuild;
    QString packageDate;          // yyyymmdd
    bool packageEnabled = false;
    bool packageMandatory = false;
    QStringList packageDevices;   // device types, in list order
    QString packageControlFile;
    QString packageCRCFile;
    QString packageDeployFile;
    QString packageDeviceFile;
    QString packageLowRange;      // both empty: every device
    QString packageHighRange;
    bool packageDMEnabled = false;
    QString packageDMCRCFile;
    QString packageDMDeployFile;  // empty: no second component
    QString packageDMDeviceFile;
    bool packageVoiceDLL = false; // the second component is the speech DLL
};

class colDescriptors : public KeyedCollection<clsDescriptor> {
public:
    // Adds a copy of d under key (none when empty); nullptr when the key is taken.
    Ptr Add(const clsDescriptor& d, const QString& key)
    {
        return addItem(std::make_shared<clsDescriptor>(d), key);
    }
};

// The packages of the current server's deploy.xml, the one a package being imported brings, and
// the server's limit of concurrent deployment transfers.
extern colDescriptors deployDescriptors;
extern colDescriptors importDescriptors;
extern int deploymentMaxTransfers;

enum class DescriptorsRead {
    Read,             // root "descriptors" read
    NotWellFormed,    // the parse error is given
    OtherRoot,        // no "descriptors" root: nothing read
    BadMaxTransfers,  // server mode: max_transfers missing or not a 16-bit integer
};

// Reads deploy.xml text into out (replaced only when the root is "descriptors"). serverMode
// reads max_transfers into maxTransfers (at least 1).
DescriptorsRead Descriptors_Parse(const QByteArray& text, bool serverMode, colDescriptors& out, int& maxTransfers,
                                  xml::ParseError* error = nullptr);

// deploy.xml text for the descriptors and the limit, without a declaration. stored: the file as
// last read; what it holds that the writer does not know (attributes, elements, comments) is
// carried over to the descriptor of the same name.
QByteArray Descriptors_Write(const colDescriptors& descriptors, int maxTransfers, const QByteArray& stored = {});

// Server mode: fetches the current server's deploy.xml and reads it into deployDescriptors.
// Import mode: reads files/deploy.xml of the data folder into importDescriptors. The collection
// starts empty at every load, and the server's file may be written only after a load that read
// it whole (a file that did not load is never written back). False when the fetch failed or the
// file could not be read; a parse error is shown under "Descriptors Load Error:".
bool Deployment_Load(ServerLink& link, bool importMode);

// Writes deployDescriptors and deploymentMaxTransfers to the local deploy.xml and puts it on the
// server. Refused (with a box saying why) while the server's file was not read whole. False when
// nothing reached the server.
bool Deployment_Save(ServerLink& link);

// The package's extraction folder: "files" of the data folder, with a closing "/".
QString Deployment_FilesFolder();

} // namespace qv::admin
