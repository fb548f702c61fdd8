#pragma once
// Tap-spot collections: the spots of one collection, the state every tap-spot command shares, the
// caption attribute tag, and reading and writing tapspots.xml (one collection at a time; every
// other collection of the file goes back as it was stored).

#include "platform/xml/dom.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kTapSpotsFileName = "tapspots.xml";

class clsSpot {
public:
    QString fromSpot;       // the text tapped; "[regex]" + expression for an expression
    QString toSpot;         // mnemonic or typed text sent on a tap
    QString buttonCaption;  // graphical collections: caption, optionally behind its "[rgb ...]" tag
    QString spotNotes;      // stored trimmed
    qint16 fromRow = 0;     // 0 with toRow 0: every row
    qint16 toRow = 0;
};

// The spots of one collection in order. A spot's key is "SPOT-" + its exact text: keys compare
// case-sensitively and are never converted to the code page, so "Enter" and "ENTER" are two spots
// and texts the code page cannot carry never collide.
class colSpots {
public:
    using Ptr = std::shared_ptr<clsSpot>;
    static QString keyOf(const QString& spotText) { return QStringLiteral("SPOT-") + spotText; }

    // nullptr (and nothing added) when the key is present.
    Ptr Add(const QString& fromSpot, const QString& toSpot, const QString& buttonCaption, const QString& spotNotes,
            qint16 fromRow, qint16 toRow, const QString& key);
    Ptr Item(int position) const;          // 1-based
    Ptr Item(const QString& key) const;
    bool Exists(const QString& key) const { return Item(key) != nullptr; }
    int Count() const { return int(items_.size()); }
    bool Remove(int position);
    bool Remove(const QString& key);
    void Clear();
    // New spots with the same values, in the same order, keyed by the spot key rule.
    colSpots Clone() const;

    QList<Ptr>::const_iterator begin() const { return items_.cbegin(); }
    QList<Ptr>::const_iterator end() const { return items_.cend(); }

private:
    qsizetype indexOf(const QString& key) const;
    QList<Ptr> items_;
    QStringList keys_;
    mutable QHash<QString, qsizetype> index_;   // built on demand; dropped by every change but Add
    mutable bool indexed_ = false;
};

// --- shared state of the tap-spot commands ---------------------------------------------------------
extern colSpots tapSpots;
extern QString spotCollectionName;           // stored name ("5250", "3270", "VT" for reserved ones)
extern QString spotCollectionOriginalName;   // stored name when the editor opened; "" for new and pasted
extern QString spotCollectionDisplayName;    // name as listed when the editor opened; "" for new and pasted
extern QString spotDelimiters;               // empty = graphical collection
extern bool spotTapNumbers;
extern QString spotFillShortNumber;
extern bool spotCursorMoveAllowed;
extern QString lastSpotFrom;
extern std::shared_ptr<clsSpot> copiedSpot;

struct SpotCollectionCopy {
    colSpots spots;
    QString displayName;
    QString delimiters;
    bool tapNumbers = false;
    QString fillShortNumber;
    bool cursorMoveAllowed = false;
};
extern std::optional<SpotCollectionCopy> copiedSpotCollection;
extern QStringList spotCollectionNames;      // display names as last listed, in file order
extern QList<bool> spotCollectionIsVelmora;

// What the last read of the collection could not show and a save of it would drop: the spot texts
// repeated in its element, and how many more elements of the file carry its name.
struct SpotsReadLoss {
    QStringList repeatedSpots;
    int repeatedElements = 0;
    bool isEmpty() const { return repeatedSpots.isEmpty() && repeatedElements == 0; }
};
extern SpotsReadLoss spotsReadLoss;

// Resets the shared state (tests; a new run).
void Spots_ResetState();

// --- names ----------------------------------------------------------------------------------------
bool Spots_IsReservedStored(const QString& name);            // "5250", "3270", "VT"
QString Spots_DisplayName(const QString& host);              // "Default Tap Spots for " + reserved
// The stored name of a listed name ("Default Tap Spots for VT" -> "VT"); others unchanged.
QString Spots_StoredName(const QString& displayName);
// The mnemonic table of a collection: its own emulation for a reserved one, else "3270".
QString Spots_MnemonicEmulation(const QString& storedName);

// --- caption attribute tag ----------------------------------------------------------------------
struct SpotCaption {
    QString background = QStringLiteral("888888");
    QString captionColour = QStringLiteral("FFFFFF");
    QString border = QStringLiteral("FFFFFF");
    QString alignment = QStringLiteral("C");
    QString text;   // the caption without its tag
};
SpotCaption SpotMaint_ParseCaption(const QString& caption);

// --- the editor's list -----------------------------------------------------------------------------
struct SpotListRow {
    QString key;            // "SPOT-" + spot text
    QStringList cells;      // every column in order (the first is the row's text)
    QList<int> colourCells; // columns showing "COLOR" drawn in a colour
    QStringList colours;    // their colours, "RRGGBB", same order
};
// Columns 3 to 9 exist above build 148.
QStringList Spots_ListColumns(int build);
SpotListRow Spots_ListRow(const clsSpot& spot, bool graphical, int build);

// --- default spots ------------------------------------------------------------------------------
// The default rows; "F21" to "F24" only when the stored name does not begin with "VT".
void Spots_FillDefaults(colSpots& spots, const QString& storedName);

// --- the editor's name check -----------------------------------------------------------------------
struct SpotsNameProblem {
    QString text;
    QString title;
    bool focusList = false;   // else the name box
};
// readOnly: the name box is read-only (reserved collection or no edit right).
std::optional<SpotsNameProblem> Spots_CheckName(const QString& trimmedName, bool readOnly, const QString& displayName,
                                                const QStringList& listedNames, int spotCount);

// --- tapspots.xml ---------------------------------------------------------------------------------
// The first collection element of the root whose host equals name exactly; null when none.
xml::Element Spots_FindCollection(const xml::Element& root, const QString& name);
// Removes every collection element of that name (the editor showed the first; a save must not
// leave another of its name behind to take its place). Nothing without a root.
void Spots_RemoveCollectionNode(xml::Document& doc, const QString& name);
// Reads the settings and spots of one collection element into the shared state (rows only above
// build 150; repeated texts skipped and noted in loss).
void Spots_ReadElement(const xml::Element& collection, int build, colSpots& spots, SpotsReadLoss* loss);
// A collection element built from the shared state, in the writer's attribute order.
xml::Element Spots_BuildElement(xml::Document& doc, int build);

// Reads the collection spotCollectionName from a local copy; true also after a parse error and
// when there is no such collection (settings then kept, spots empty).
bool Spots_Read(const QString& path, int build);
// Fetches tapspots.xml and reads the collection spotCollectionName; false when the fetch failed.
bool Spots_Load(ServerLink& link);

// Why a save is refused before anything is written; "" when it may go ahead. Checks the names
// (reserved and empty names, a name another element holds) and a reserved collection left empty.
struct SpotsSaveRefusal {
    QString text;
    QString title;
};
std::optional<SpotsSaveRefusal> Spots_SaveRefusal(const xml::Document& doc);
// Writes the collection into doc: the elements of the original name removed, the new element
// last. False when the document has no tapspothosts root.
bool Spots_WriteInto(xml::Document& doc, int build);
// Writes the collection into the local copy and uploads it; true only when the upload succeeded.
bool Spots_Save(ServerLink& link);

// --- export and import ---------------------------------------------------------------------------
// The proposed export file name: trimmed, blanks as "_", backslashes as "|".
QString Spots_ExportFileName(const QString& name);
// The export document of the shared state (root: one collection element).
xml::Document Spots_ExportDocument(int build);
// The first collection element of an import document; null when none.
xml::Element Spots_ImportElement(const xml::Document& doc);

} // namespace qv::admin
