#pragma once
// The current server's screen maps: captured host screens (text, colour and attribute layers and
// input fields) that recognition screens name and the designer lays pages over, kept on the
// server in screenmaps.xml.
//
// A layer holds one character per cell whose code (0-255) is the cell's text, colour or
// attribute code. The server writes every code as it is, those below 32 too, which XML 1.0
// cannot hold: screenmaps.xml is read and written with its raw controls carried around the
// parser (platform/xml/controls.h), so the file written holds the layers as the server's does.

#include "admin/core/keyedcollection.h"
#include "platform/xml/dom.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qv::admin {

class ServerLink;

class clsScreenMap {
public:
    QString mapName;
    QString mapEmulation;
    qint16 mapHostRows = 0;
    qint16 mapHostCols = 0;
    QString mapTextLayer;
    QString mapColorLayer;
    QString mapAttributeLayer;
    QStringList mapInputFields;   // "START" + first offset + "END" + last offset (inclusive)
};

class colScreenMaps : public KeyedCollection<clsScreenMap> {
public:
    // Keyed by the map name itself; a name already present fails (nullptr).
    std::shared_ptr<clsScreenMap> Add(const clsScreenMap& map, const QString& key);
};

// The screen maps of the current server, replaced at every load.
extern colScreenMaps screenMaps;
// True when screenMaps holds what the server has: the last load read a well-formed file to its
// end, or the server has no screenmaps.xml. False after a failed transfer or an unreadable file,
// when a missing map name says nothing about the map. The file's read state says the same.
extern bool screenMapsRead;

inline constexpr const char* kScreenMapsFile = "screenmaps.xml";
// The largest map whose cell offsets fit the 16-bit numbers the input fields are read into.
inline constexpr int kScreenMapMaxCells = 32768;

// A layer as a carried document holds it, and back.
QString ScreenMap_LayerToXml(const QString& layer);
QString ScreenMap_LayerFromXml(const QString& text);

// One input-field entry's offsets; false when it holds no "END".
bool ScreenMap_FieldOffsets(const QString& entry, qint16& start, qint16& end);

// Fills element (a `screen_map` or an export's `screenmap`) with the map: attributes, the name as
// its first text, the three layers and the input fields. RunError when a text cannot stand in XML.
void ScreenMap_Write(xml::Element element, const clsScreenMap& map);
// Reads such an element. strict (the import): a missing "host_emulation" and a map of more than
// kScreenMapMaxCells cells are faults too. RunError on a fault (a missing size, a text layer of
// fewer than two characters, an empty attribute layer).
clsScreenMap ScreenMap_Read(const xml::Element& element, bool strict);

// Reads a local screenmaps.xml into maps (emptied first). A file that does not parse is reported
// under "Screen Maps Load Error:" and leaves maps empty; a fault is reported titled
// ScreenReco_ScreenMaps_Load and the maps read before it stay. A root other than `screen_maps`
// holds no maps (and nothing is said). Unless Read, fault gets the read-state text.
// An input-field offset outside the map is read clamped into it.
enum class MapsRead { Read, Unparsable, Fault, OtherRoot };
MapsRead ScreenMaps_ReadFile(const QString& path, colScreenMaps& maps, QString* fault = nullptr);
// Writes maps to path (root `screen_maps`, no declaration). False when it could not be saved.
bool ScreenMaps_WriteFile(const QString& path, const colScreenMaps& maps);

// Fetches screenmaps.xml from the current server and reads it into screenMaps. False when the
// fetch failed (screenMaps empty, nothing said) or the file held a fault; true after a read, also
// of a file that did not parse (screenMaps empty).
bool ScreenReco_ScreenMaps_Load(ServerLink& link);
// Writes screenMaps to the local copy and uploads it; a refused upload says "Save Screen Maps".
// True when the server took it. Refused (nothing written) while the server's screenmaps.xml was
// not read completely.
bool ScreenReco_ScreenMaps_Save(ServerLink& link);

} // namespace qv::admin
