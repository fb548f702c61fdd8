#pragma once
// The screen-map manager and selector without their window: which maps a host's emulation lists,
// the references recognition screens hold in hosts.xml, the check of a chosen map against the
// screen being edited, new names, deletes, the capture of a live session's screen and the .map
// files a map travels in between servers.
//
// The manager changes screenMaps in place while it is open. What it changed reaches the server
// only when it closes with changes: the maps first, then hosts.xml with the references of renamed
// maps rewritten. The two never part: when hosts.xml does not get there the maps are stored again
// under the names hosts.xml still uses. A cancelled manager leaves the maps as they were when it
// opened.

#include "admin/recognition/screenmaps.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace qv::admin {

class ServerLink;
struct ScreenEditState;

// --- emulation families ------------------------------------------------------------------------
// Listed for emulation: any map when emulation is empty, a map without emulation, the same
// emulation, or both VT types.
bool ScreenMap_InFamily(const QString& mapEmulation, const QString& emulation);

// --- references in hosts.xml (a local copy) ----------------------------------------------------
enum class MapUse { Unused, Used, Unreadable };
// Whether a recognition screen names the map: names trimmed, compared without case (a screen
// whose name differs only so still finds the map). A file that does not parse is reported under
// "Hosts Load Error:" and answers Unreadable.
MapUse ScreenReco_ScreenMap_InUse(const QString& hostsPath, const QString& name);
// Brings the local hosts.xml up to date for the manager and, when a new copy came down, reads it
// through: a copy that parses with its `hosts` root counts as read completely (the rewrite keeps
// everything else it holds), else its read state says why renames are refused.
void ScreenMap_FetchHosts(ServerLink& link);
// Rewrites the references of each renamed map (old name as hosts.xml holds it, new name) in one
// pass; what else the file holds stays. The number of screens rewritten (the file is saved only
// when that is above 0), or -1 when it could not be read or saved (reported).
int ScreenReco_ScreenMap_RenameInHosts(const QString& hostsPath, const QList<std::pair<QString, QString>>& renames);

// --- the check of a chosen map against the screen being edited ---------------------------------
struct MapMismatches {
    int strings = 0;
    int fields = 0;
    bool none() const { return strings == 0 && fields == 0; }
};
// Counts, or with remove takes out of the editor's working copies, the recognition strings not
// found at their place on the map (each compared with its own case flag; "not match" strings and
// "blank(" values are not checked) and the input elements of the pages that lie on no input field
// of the map (not checked for a map without input fields, nor for a VT host, whose inputs need
// none).
MapMismatches ScreenMap_Mismatches(const clsScreenMap& map, ScreenEditState& editor, bool remove);
// The same by name, with "Screen Map Not Found" for a name screenMaps does not hold (false).
bool ScreenReco_ScreenMap_Validate(const QString& name, ScreenEditState& editor, MapMismatches& counts);
void ScreenReco_ScreenMap_RemoveMismatches(const QString& name, ScreenEditState& editor);
// The select mode's question after a failed check; true when the user takes the map.
bool ScreenMap_AskMismatches(const MapMismatches& counts);

// --- capture, .map files -----------------------------------------------------------------------
// The capture file of a live session's screen: "screenmap.xml" in the device-file folder.
QString ScreenMap_CaptureFile();
// Reads a capture file into map (its name left empty). False: not parsable ("Screen Map Load
// Error:" report), no `screenmap` root (nothing said), or a fault (report titled
// ScreenReco_ScreenMap_Add; a map of more than kScreenMapMaxCells cells is one).
bool ScreenMap_ReadCapture(const QString& path, clsScreenMap& map);
// A capture's hexadecimal layer: two digits a cell, each pair read as far as its digits go.
QString ScreenMap_HexLayer(const QString& digits);
// Adds the captured screen under name and stores the maps on the server. Refused (with a message)
// while the server's maps were not read completely; a capture that is not stored is taken out
// again, so screenMaps holds what the server has.
bool ScreenReco_ScreenMap_Add(ServerLink& link, const QString& name);
bool ScreenReco_ScreenMap_Exists(const QString& name);

// Writes map alone to a .map file (root `export_maps`). False after the error report.
bool ScreenMap_WriteExport(const QString& path, const clsScreenMap& map);
// Asks for the file and writes the named map of screenMaps to it.
void ScreenReco_ScreenMap_Export(const QString& name);
// Asks for a .map file and adds its first map to maps under a name no map has (asked again while
// one has it, without case). True when a map was added.
bool ScreenReco_ScreenMap_Import(colScreenMaps& maps);

// --- who opens the manager ----------------------------------------------------------------------
// What the open recognition windows tell the manager: the recognition editor its working copies,
// the screen id and the host's emulation; the recognition list that it is open (no renames then:
// its host entry would be saved later with the old names). Set for a scope by ScreenMapsScope.
struct ScreenMapsContext {
    ScreenEditState* editor = nullptr;
    QString screenId;
    QString emulation;
    bool recoListOpen = false;
};
ScreenMapsContext& screenMapsContext();
class ScreenMapsScope {
public:
    explicit ScreenMapsScope(const ScreenMapsContext& context) : saved_(screenMapsContext())
    {
        screenMapsContext() = context;
    }
    ~ScreenMapsScope() { screenMapsContext() = saved_; }
    ScreenMapsScope(const ScreenMapsScope&) = delete;
    ScreenMapsScope& operator=(const ScreenMapsScope&) = delete;

private:
    ScreenMapsContext saved_;
};

// --- the manager's session ---------------------------------------------------------------------
class ScreenMapManager {
public:
    struct Row {
        QString name;
        QString emulation;   // "n/a" when blank
        QString tag;         // the name hosts.xml holds for a renamed map, else ""
    };

    // hostsPath: the local hosts.xml; renames are refused unless its read state says it was read
    // completely. The maps as they are now are what Cancel restores.
    ScreenMapManager(ServerLink& link, const QString& hostsPath);

    // Rows of the emulation family, sorted by name without case; the first is selected.
    void ListLoad(const QString& emulation);
    const QList<Row>& rows() const { return rows_; }
    QString selected;     // the selected row's name ("" when none)
    bool ChangesMade = false;

    // The commands of the list on its selected row (questions and refusals through the prompt
    // seam). Rename and Remove need the editing right, which the window checks.
    bool Rename();
    enum class Removed { No, Yes, Emptied };
    Removed Remove();
    void Export() const;
    bool Import();

    // After a close with changes: stores the maps, then the rewritten hosts.xml; whatever does
    // not get there is undone (see the file comment). After a cancel: restores the maps.
    void Commit();
    void Cancel();

    // The name hosts.xml holds for the map now named name.
    QString hostsName(const QString& name) const;

private:
    ServerLink& link_;
    QString hostsPath_;
    colScreenMaps atOpening_;
    // Renamed maps: current name (case-folded) -> (name in hosts.xml, current name).
    QHash<QString, std::pair<QString, QString>> renames_;
    QList<Row> rows_;
    bool renamesBack();
};

} // namespace qv::admin
