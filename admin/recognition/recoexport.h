#pragma once
// Recognition screens carried to another host entry or server in a user's file: the export of a
// list's working copy with the screen map each screen uses, the preview of such a file (which
// screens are new, which duplicate, which maps the server lacks) and the import of the screens
// the administrator chose, with the maps the server lacks.
//
// The import works on the bytes the preview read, and reads and checks every chosen screen with
// its elements and map before it changes anything: a fault names the screen and leaves the list
// and the server's maps as they were.

#include "admin/hostmodel/recomodel.h"
#include "admin/recognition/screenmaps.h"
#include "platform/xml/dom.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace qv::admin {

class ScreenRecoList;
class ServerLink;

// The export document: root `recognition`, the screens in screen order, each with its known map.
// RunError when a text cannot stand in XML.
xml::Document RecoExport_Document(const colRecoScreens& screens, const colScreenMaps& maps, int serverBuild);

// "&Export Screens": asks for the file and writes it (replacing an existing file only once the
// new one is complete).
void ScreenReco_Export(const ScreenRecoList& list);

// One row of the preview: key "ID:" + the file's id; the administrator may rename the screen
// (id) and its map (mapName) and check or uncheck it.
struct RecoImportRow {
    QString key;
    QString id;
    QString mapName;
    bool checked = true;
    bool duplicate = false;   // shown red
    enum class Map { Plain, New, Matching } map = Map::Plain;   // green, amber
};

struct RecoImportPreview {
    QString path;
    QByteArray bytes;   // what the preview read; the import reads these again
    QList<RecoImportRow> rows;
    int newScreens = 0;
    int duplicateScreens = 0;
    int newMaps = 0;
    int matchingMaps = 0;
    QString summary() const;   // the "Import Preview" text
};

// Reads the file into a preview against the list's screens and the server's maps. False after its
// box: "XML Load Error:", "No Screens Found", or a fault titled ScreenReco_ImportPreview (two
// screens of one id).
bool ScreenReco_ImportPreviewRead(const QString& path, const colRecoScreens& theseScreens, RecoImportPreview& out);

struct RecoImportCounts {
    int imported = 0;
    int duplicates = 0;
    int mapsImported = 0;
    int mapsExisting = 0;
};

// The most screens a host entry holds: their positions are 16-bit numbers.
inline constexpr int kMaxRecoScreens = 32767;

// Takes the checked screens of the preview into the list (asking before a duplicate is
// overwritten) and uploads the server's maps when new ones came; false after a fault's box
// titled ScreenReco_Import, with nothing changed. Also refused with nothing changed: an import
// that could take the list past kMaxRecoScreens ("Too Many Screens"), and one that brings new
// maps while the server's screenmaps.xml was not read completely.
bool ScreenReco_Import(const RecoImportPreview& preview, ScreenRecoList& list, ServerLink& link,
                       RecoImportCounts* counts = nullptr);

// The preview window: shows the rows against the list's screens, takes the user's checks and
// names back, and answers true for "&Import".
using RecoImportPreviewWindow = std::function<bool(RecoImportPreview&, const colRecoScreens& theseScreens)>;

// "&Import Screens": asks for the file, reads the preview, shows the summary, lets showPreview
// edit the rows, and imports when it answers true.
void ScreenReco_ImportPreview(ScreenRecoList& list, ServerLink& link, const RecoImportPreviewWindow& showPreview);

} // namespace qv::admin
