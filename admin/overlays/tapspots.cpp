/*
 * Keeps the tap spots of one collection in memory and carries them between the shared variables,
 * the editor's list and the collection's element in tapspots.xml. A load fetches the file, finds
 * the element whose host is the stored name and fills the shared settings and tapSpots from it. A
 * save goes the other way: it loads the local copy again, checks for refusals, replaces the
 * collection's element, writes the copy and uploads it. The names must be set before either call,
 * since the stored name picks the element to read and the original name picks the one to replace.
 */
#include "admin/overlays/tapspots.h"

#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/core/textroutines.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/fetchedcopy.h"
#include "platform/ui/prompt.h"
#include "platform/xml/keep.h"

namespace qv::admin {

using xml::Element;

// --- colSpots ------------------------------------------------------------------------------------

colSpots::Ptr colSpots::Add(const QString& fromSpot, const QString& toSpot, const QString& buttonCaption,
                            const QString& spotNotes, qint16 fromRow, qint16 toRow, const QString& key)
{
    // An empty key skips the duplicate test, so several spots may go in without a key; they can
    // then be reached by position but not by key.
    if (!key.isEmpty() && indexOf(key) >= 0)
        return nullptr;
    auto s = std::make_shared<clsSpot>();
    s->fromSpot = fromSpot;
    s->toSpot = toSpot;
    s->buttonCaption = buttonCaption;
    s->spotNotes = spotNotes;
    s->fromRow = fromRow;
    s->toRow = toRow;
    // This must come before the append: the size at this point is the 0-based position the new
    // spot is about to take. Adding at the end moves no other spot, so the index stays valid.
    if (indexed_ && !key.isEmpty())
        index_.insert(key, items_.size());
    items_.append(s);
    keys_.append(key);
    return s;
}

// Gives the 0-based position of a key, or -1 for an empty or unknown one. The index is rebuilt
// here on the first lookup after a removal or a clear, which is why a const method may change the
// mutable members.
qsizetype colSpots::indexOf(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    if (!indexed_) {
        index_.clear();
        for (qsizetype i = 0; i < keys_.size(); ++i)
            if (!keys_.at(i).isEmpty())
                index_.insert(keys_.at(i), i);
        indexed_ = true;
    }
    return index_.value(key, -1);
}

colSpots::Ptr colSpots::Item(int position) const
{
    // Callers count from 1 and the list from 0: Item(1) is items_.at(0). With three spots,
    // positions 0 and 4 both give nullptr.
    return position >= 1 && position <= items_.size() ? items_.at(position - 1) : nullptr;
}

colSpots::Ptr colSpots::Item(const QString& key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : items_.at(i);
}

bool colSpots::Remove(int position)
{
    if (position < 1 || position > items_.size())
        return false;
    // Both lists must lose the same position, because a spot and its key are matched by position
    // alone. The spots behind it move down by one, so their indexed positions are stale and the
    // index is dropped.
    items_.removeAt(position - 1);
    keys_.removeAt(position - 1);
    indexed_ = false;
    return true;
}

bool colSpots::Remove(const QString& key)
{
    const qsizetype i = indexOf(key);
    // indexOf counts from 0 and the other Remove from 1, hence the added 1. That call also drops
    // the index, so nothing more is needed here.
    return i >= 0 && Remove(int(i + 1));
}

void colSpots::Clear()
{
    items_.clear();
    keys_.clear();
    // index_ may still hold old entries; with the flag off, indexOf empties it before it looks
    // anything up.
    indexed_ = false;
}

// Makes new clsSpot objects, so editing a clone leaves the source alone. Plain assignment of a
// colSpots copies the shared pointers instead, and both lists then point at the same spots. Keys
// are worked out again from the present spot text, not taken from keys_.
colSpots colSpots::Clone() const
{
    colSpots c;
    for (const Ptr& s : items_)
        c.Add(s->fromSpot, s->toSpot, s->buttonCaption, s->spotNotes, s->fromRow, s->toRow, keyOf(s->fromSpot));
    return c;
}

// --- state ---------------------------------------------------------------------------------------

colSpots tapSpots;
// Chooses the element that Spots_Read looks for and is written as the host attribute on a save or
// an export.
QString spotCollectionName;
// Names the element that a save takes out. When it differs from spotCollectionName the save counts
// as a rename and the new name gets the extra checks; when it is empty nothing is taken out.
QString spotCollectionOriginalName;
QString spotCollectionDisplayName;
QString spotDelimiters;
bool spotTapNumbers = false;
QString spotFillShortNumber;
bool spotCursorMoveAllowed = false;
QString lastSpotFrom;
std::shared_ptr<clsSpot> copiedSpot;
std::optional<SpotCollectionCopy> copiedSpotCollection;
QStringList spotCollectionNames;
QList<bool> spotCollectionIsVelmora;
// Filled by Spots_Read and used by Spots_Save to warn the user, so it must stay in step with the
// collection held in tapSpots.
SpotsReadLoss spotsReadLoss;

// Covers every variable defined above. A new shared variable needs its line here too, or its value
// outlives the reset.
void Spots_ResetState()
{
    tapSpots.Clear();
    spotCollectionName.clear();
    spotCollectionOriginalName.clear();
    spotCollectionDisplayName.clear();
    spotDelimiters.clear();
    spotTapNumbers = false;
    spotFillShortNumber.clear();
    spotCursorMoveAllowed = false;
    lastSpotFrom.clear();
    copiedSpot.reset();
    copiedSpotCollection.reset();
    spotCollectionNames.clear();
    spotCollectionIsVelmora.clear();
    spotsReadLoss = {};
}

// --- names ---------------------------------------------------------------------------------------

namespace {
// Spots_DisplayName puts this prefix on and Spots_StoredName takes it off, so sharing the constant
// keeps the two in step.
const QString kDefaultPrefix = QStringLiteral("Default Tap Spots for ");

const QString& yn(bool on)
{
    static const QString y = QStringLiteral("Y"), n = QStringLiteral("N");
    return on ? y : n;
}
} // namespace

// The comparison is exact and case-sensitive: "VT" is reserved, "vt" and "VT " are not.
bool Spots_IsReservedStored(const QString& name)
{
    return name == QLatin1String("5250") || name == QLatin1String("3270") || name == QLatin1String("VT");
}

QString Spots_DisplayName(const QString& host)
{
    return Spots_IsReservedStored(host) ? kDefaultPrefix + host : host;
}

QString Spots_StoredName(const QString& displayName)
{
    if (displayName.startsWith(kDefaultPrefix)) {
        const QString rest = displayName.mid(kDefaultPrefix.size());
        // The prefix is cut off only in front of a reserved name. "Default Tap Spots for VT" gives
        // "VT", while "Default Tap Spots for Sales" is an ordinary name and comes back whole.
        if (Spots_IsReservedStored(rest))
            return rest;
    }
    return displayName;
}

QString Spots_MnemonicEmulation(const QString& storedName)
{
    return Spots_IsReservedStored(storedName) ? storedName : QStringLiteral("3270");
}

// --- caption -------------------------------------------------------------------------------------

SpotCaption SpotMaint_ParseCaption(const QString& caption)
{
    SpotCaption c;
    // The result starts as the whole caption with the default colours and alignment, so the two
    // early returns, for no tag and for a tag without its "]", need no further work.
    c.text = caption;
    if (!caption.startsWith(QLatin1String("[rgb ")))
        return c;
    const qsizetype close = caption.indexOf(QLatin1Char(']'));
    if (close < 0)
        return c;
    // The opening "[rgb " is 5 characters long, so the first "]" is at 5 or later and the length
    // cannot be negative. For "[rgb 112233,,FF0000,L]Go" the background becomes 112233, the
    // caption colour keeps its default because its part is empty, the border becomes FF0000, the
    // alignment L and the text Go.
    const QStringList parts = caption.mid(5, close - 5).split(QLatin1Char(','));
    QString* colours[] = {&c.background, &c.captionColour, &c.border};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString p = parts.at(i).trimmed();
        if (i < 3) {
            // A part that is not six characters long leaves the default of its own colour in place
            // and does not shift the parts after it.
            if (p.size() == 6)
                *colours[i] = p;
        } else if (p.size() == 1) {
            // Reached from the fourth part on. If several one-character parts follow, the last one
            // wins.
            c.alignment = p;
        }
    }
    c.text = caption.mid(close + 1);
    return c;
}

// --- list ----------------------------------------------------------------------------------------

QStringList Spots_ListColumns(int build)
{
    QStringList c{QStringLiteral("Spot Text"), QStringLiteral("Mapping")};
    if (build > 148)
        c << QStringLiteral("Caption Text") << QStringLiteral("Background") << QStringLiteral("Caption")
          << QStringLiteral("Border") << QStringLiteral("Alignment") << QStringLiteral("Row Range")
          << QStringLiteral("Notes");
    return c;
}

// Cells are matched to the headings of Spots_ListColumns by position, so both branches must add
// the same number: 2 cells up to build 148 and 9 above it.
SpotListRow Spots_ListRow(const clsSpot& spot, bool graphical, int build)
{
    SpotListRow r;
    r.key = colSpots::keyOf(spot.fromSpot);
    r.cells << spot.fromSpot << spot.toSpot;
    if (build <= 148)
        return r;
    if (graphical) {
        const SpotCaption c = SpotMaint_ParseCaption(spot.buttonCaption);
        r.cells << c.text;
        // The fallbacks repeat the defaults of SpotCaption and must change with them. A colour
        // that the tag spells out but that equals the default is also shown as "(default)".
        const std::pair<const QString*, const char*> colours[] = {
            {&c.background, "888888"}, {&c.captionColour, "FFFFFF"}, {&c.border, "FFFFFF"}};
        for (const auto& [value, fallback] : colours) {
            if (*value == QLatin1String(fallback)) {
                r.cells << QStringLiteral("(default)");
            } else {
                // The size is read before the cell is added, so it is the 0-based column of that
                // cell. The background comes after spot text, mapping and caption text, so its
                // column is 3.
                r.colourCells << int(r.cells.size());
                r.colours << *value;
                r.cells << QStringLiteral("COLOR");
            }
        }
        // A caption without a tag has "C" from the defaults and shows Center; a letter other than
        // C or R shows Left.
        const QString a = c.alignment;
        r.cells << (a == QLatin1String("C") ? QStringLiteral("Center")
                    : a == QLatin1String("R") ? QStringLiteral("Right")
                                              : QStringLiteral("Left"));
    } else {
        // Five fillers stand for the caption text, the three colours and the alignment, which
        // keeps Row Range and Notes under their headings.
        for (int i = 0; i < 5; ++i)
            r.cells << QStringLiteral("n/a");
    }
    // Builds 149 and 150 have the column but no row values: Spots_ReadElement takes rows from
    // build 151 on.
    if (build < 151)
        r.cells << QStringLiteral("n/a");
    else if (spot.fromRow == 0)
        r.cells << QStringLiteral("All Rows");
    else
        r.cells << QString::number(spot.fromRow) + QStringLiteral(" - ") + QString::number(spot.toRow);
    r.cells << spot.spotNotes;
    return r;
}

// --- defaults ------------------------------------------------------------------------------------

void Spots_FillDefaults(colSpots& spots, const QString& storedName)
{
    // The list is emptied first, so the defaults replace what was there and none of them can be
    // turned down as a repeated key.
    spots.Clear();
    const auto add = [&spots](const QString& from, const QString& to) {
        spots.Add(from, to, QString(), QString(), 0, 0, colSpots::keyOf(from));
    };
    add(QStringLiteral("ENTER"), QStringLiteral("[enter]"));
    // A name beginning with "VT" gets ENTER, F1 to F20 and five more, 26 spots in all; other names
    // get 30. The number in the spot text and in the mnemonic is the same, as in F7 and [pf7].
    const int last = storedName.startsWith(QLatin1String("VT")) ? 20 : 24;
    for (int n = 1; n <= last; ++n)
        add(QStringLiteral("F%1").arg(n), QStringLiteral("[pf%1]").arg(n));
    add(QStringLiteral("PGUP"), QStringLiteral("[pageup]"));
    add(QStringLiteral("PGDN"), QStringLiteral("[pagedn]"));
    add(QStringLiteral("KEYS"), QStringLiteral("[keyboard menu]"));
    add(QStringLiteral("MENU"), QStringLiteral("[quorvantis menu]"));
    add(QStringLiteral("EXIT"), QStringLiteral("[device-exit]"));
}

// --- name check ----------------------------------------------------------------------------------

std::optional<SpotsNameProblem> Spots_CheckName(const QString& name, bool readOnly, const QString& displayName,
                                                const QStringList& listedNames, int spotCount)
{
    if (readOnly)
        return std::nullopt;
    const QString title = QStringLiteral("Invalid Tap Spot Collection Name");
    if (name.isEmpty())
        return SpotsNameProblem{QStringLiteral("You must enter a Tap Spot Collection Name."), title};
    if (name.endsWith(QLatin1String("(Velmora)")))
        return SpotsNameProblem{QStringLiteral("The Tap Spot Collection Name cannot end with '(Velmora)'."), title};
    // An unchanged name must leave here, before the search of the listed names, or the collection
    // would clash with its own entry. The empty-list test below therefore applies to new and
    // renamed collections.
    if (name == displayName)
        return std::nullopt;
    // Both spellings are caught: "VT" by the first test and "Default Tap Spots for VT", which
    // would be stored as "VT", by the second.
    if (Spots_IsReservedStored(name) || Spots_IsReservedStored(Spots_StoredName(name)))
        return SpotsNameProblem{QStringLiteral("You cannot use the reserved Tap Spot Collection Name '") + name +
                                    QStringLiteral("'. Please enter a different collection name."),
                                title};
    if (listedNames.contains(name))
        return SpotsNameProblem{QStringLiteral("The Tap Spot Collection Name '") + name +
                                    QStringLiteral("' is already in use. Please enter a different collection name."),
                                title};
    // The third value sets focusList, since here the list needs attention and not the name.
    if (spotCount == 0)
        return SpotsNameProblem{QStringLiteral("You must add some Tap Spots to the Collection."),
                                QStringLiteral("Tap Spots are Required"), true};
    return std::nullopt;
}

// --- reading -------------------------------------------------------------------------------------

namespace {

// An element without a host belongs to no collection: no load, save or delete touches it.
bool namedBy(const Element& e, const QString& name)
{
    return e.hasAttribute(QStringLiteral("host")) && e.attribute(QStringLiteral("host")) == name;
}

bool isRoot(const Element& root)
{
    return !root.isNull() && root.tagName() == QLatin1String("tapspothosts");
}

// The range is tested on the double, because converting a value that does not fit to qint16 is
// undefined in C++. A row of 40000 becomes 0, and a fraction is cut off, so 3.7 becomes 3.
qint16 rowValue(const QString& text)
{
    const double v = Val(text);
    return v < -32768 || v > 32767 ? 0 : qint16(v);
}

QString serverKeyOf()
{
    return currentServer ? currentServer->key() : QString();
}

int currentBuild()
{
    // Without a current server the build counts as 0, which is below every build limit used here,
    // so row ranges are neither read nor written.
    return currentServer ? int(currentServer->serverBuild) : 0;
}

// Lists the attributes and the child element that Spots_BuildElement writes. An attribute added
// there belongs here as well, since Spots_WriteInto hands this list to KeepUnknown to merge the
// old and new elements.
const xml::Vocabulary& spotVocabulary()
{
    static const xml::Vocabulary v = [] {
        xml::Vocabulary k;
        k.element(QStringLiteral("tapspots"),
                  {"host", "tapnumbers", "fillshortnumber", "delimiters", "cursormoveallowed"}, {"spot"})
            .element(QStringLiteral("spot"), {"from", "to", "caption", "from_row", "to_row"}, {}, {"from"});
        return k;
    }();
    return v;
}

} // namespace

Element Spots_FindCollection(const Element& root, const QString& name)
{
    if (root.isNull())
        return {};
    for (const Element& e : root.childElements(QStringLiteral("tapspots")))
        if (namedBy(e, name))
            return e;
    return {};
}

void Spots_RemoveCollectionNode(xml::Document& doc, const QString& name)
{
    Element root = doc.documentElement();
    if (!isRoot(root))
        return;
    for (const Element& e : root.childElements(QStringLiteral("tapspots")))
        if (namedBy(e, name))
            root.removeChild(e);
}

// The spots go into the list passed in, but the four settings go straight into the shared
// variables, even when the caller passes a list other than tapSpots.
void Spots_ReadElement(const Element& collection, int build, colSpots& spots, SpotsReadLoss* loss)
{
    spotTapNumbers = collection.attribute(QStringLiteral("tapnumbers")) == QLatin1String("Y");
    spotFillShortNumber = collection.attribute(QStringLiteral("fillshortnumber"));
    spotDelimiters = collection.attribute(QStringLiteral("delimiters"));
    spotCursorMoveAllowed = collection.attribute(QStringLiteral("cursormoveallowed")) == QLatin1String("Y");
    spots.Clear();
    for (const Element& s : collection.childElements()) {
        const QString from = s.attribute(QStringLiteral("from"));
        qint16 fromRow = 0, toRow = 0;
        // Up to build 150 both rows stay 0, which stands for all rows.
        if (build > 150) {
            fromRow = rowValue(s.attribute(QStringLiteral("from_row")));
            toRow = rowValue(s.attribute(QStringLiteral("to_row")));
        }
        // Add returns nullptr for a text already in the list, so the first of two equal spots is
        // kept. The key is never empty because of its "SPOT-" prefix, so two spots with an empty
        // text count as repeated too.
        if (!spots.Add(from, s.attribute(QStringLiteral("to")), s.attribute(QStringLiteral("caption")),
                       s.ownText().trimmed(), fromRow, toRow, colSpots::keyOf(from))) {
            if (loss)
                loss->repeatedSpots << from;
        }
    }
}

bool Spots_Read(const QString& path, int build)
{
    // Emptied before the file is opened, so that after a failed load no spots or losses of the
    // collection read earlier are left behind.
    tapSpots = colSpots{};
    spotsReadLoss = {};
    // Holds when the path is the local copy of the current server's file. The outcome of the read
    // is reported in that case alone, so reading some other file does not affect what is recorded
    // for the server. Spots_Save asks ServerFile_MayWrite with the same server key and file name.
    const bool ours = currentServer && path == Server_GetConfigPath() + QString::fromLatin1(kTapSpotsFileName);
    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(QStringLiteral("Tap Spots Load Error:"), doc.parseError());
        if (ours)
            ServerFile_ReadFailed(serverKeyOf(), QString::fromLatin1(kTapSpotsFileName), ReadFault_Parse(doc.parseError()));
        return true;
    }
    lastSpotFrom.clear();
    const Element root = doc.documentElement();
    if (!isRoot(root)) {
        if (ours)
            ServerFile_ReadFailed(serverKeyOf(), QString::fromLatin1(kTapSpotsFileName),
                                  ReadFault_Root(root.isNull() ? QString() : root.tagName(),
                                                 QStringLiteral("tapspothosts")));
        return true;
    }
    const Element found = Spots_FindCollection(root, spotCollectionName);
    if (!found.isNull()) {
        Spots_ReadElement(found, build, tapSpots, &spotsReadLoss);
        // Counts the elements of this name beyond the one shown: three of them give 2.
        for (const Element& e : root.childElements(QStringLiteral("tapspots")))
            if (e != found && namedBy(e, spotCollectionName))
                ++spotsReadLoss.repeatedElements;
    }
    // A file that parses and has the right root is reported as complete even if it lacks this
    // collection, because the file itself was readable.
    if (ours)
        ServerFile_ReadComplete(serverKeyOf(), QString::fromLatin1(kTapSpotsFileName));
    return true;
}

bool Spots_Load(ServerLink& link)
{
    // The test of currentServer has to stand first, as the fetch dereferences it.
    if (!currentServer || !ConfigFileGet(link, *currentServer, QString::fromLatin1(kTapSpotsFileName)))
        return false;
    // A true result means that the fetch succeeded and the read was tried; Spots_Read shows its
    // own message for a parse error.
    return Spots_Read(Server_GetConfigPath() + QString::fromLatin1(kTapSpotsFileName), currentBuild());
}

// --- writing -------------------------------------------------------------------------------------

Element Spots_BuildElement(xml::Document& doc, int build)
{
    // The element is created for doc but not yet attached. Spots_WriteInto appends it to the root,
    // and Spots_ExportDocument makes it the root.
    Element c = doc.createElement(QStringLiteral("tapspots"));
    c.setAttribute(QStringLiteral("host"), spotCollectionName);
    c.setAttribute(QStringLiteral("tapnumbers"), yn(spotTapNumbers));
    c.setAttribute(QStringLiteral("fillshortnumber"), spotFillShortNumber);
    c.setAttribute(QStringLiteral("delimiters"), spotDelimiters);
    c.setAttribute(QStringLiteral("cursormoveallowed"), yn(spotCursorMoveAllowed));
    for (const auto& s : tapSpots) {
        Element e = doc.createElement(QStringLiteral("spot"));
        e.setAttribute(QStringLiteral("from"), s->fromSpot);
        e.setAttribute(QStringLiteral("to"), s->toSpot);
        e.setAttribute(QStringLiteral("caption"), s->buttonCaption);
        // The two rows are written as a pair or not at all. With both left out, rowValue turns the
        // absent values into 0 on the next read, which means all rows.
        if (build > 150 && s->fromRow > 0 && s->toRow > 0) {
            e.setAttribute(QStringLiteral("from_row"), qint64(s->fromRow));
            e.setAttribute(QStringLiteral("to_row"), qint64(s->toRow));
        }
        e.setText(s->spotNotes.trimmed());
        e.setWrittenOpen();   // the server writes a spot without notes as <spot ...></spot>
        c.appendChild(e);
    }
    return c;
}

std::optional<SpotsSaveRefusal> Spots_SaveRefusal(const xml::Document& doc)
{
    const QString nameTitle = QStringLiteral("Invalid Tap Spot Collection Name");
    const bool renamed = spotCollectionName != spotCollectionOriginalName;
    // With no name, no original name and no spots the save is let through: Spots_WriteInto then
    // removes nothing and adds nothing.
    if (spotCollectionName.isEmpty() && (renamed || tapSpots.Count() > 0))
        return SpotsSaveRefusal{QStringLiteral("You must enter a Tap Spot Collection Name."), nameTitle};
    // A reserved collection comes with the server's file: no other may take its stored name.
    if (renamed && Spots_IsReservedStored(Spots_StoredName(spotCollectionName)))
        return SpotsSaveRefusal{QStringLiteral("You cannot use the reserved Tap Spot Collection Name '") +
                                    spotCollectionName + QStringLiteral("'. Please enter a different collection name."),
                                nameTitle};
    // For other collections an empty list is allowed and means deletion, since Spots_WriteInto
    // removes the old element and adds none. A reserved collection must not vanish that way,
    // whether the reserved name is the old or the new one.
    if (tapSpots.Count() == 0 && (Spots_IsReservedStored(spotCollectionOriginalName) ||
                                  Spots_IsReservedStored(spotCollectionName)))
        return SpotsSaveRefusal{QStringLiteral("You must add some Tap Spots to the Collection."),
                                QStringLiteral("Tap Spots are Required")};
    // The name check of the editor looked at the last listing; what counts is the file written.
    if (renamed && !Spots_FindCollection(doc.documentElement(), spotCollectionName).isNull())
        return SpotsSaveRefusal{QStringLiteral("The Tap Spot Collection Name '") + Spots_DisplayName(spotCollectionName) +
                                    QStringLiteral("' is already in use. Please enter a different collection name."),
                                nameTitle};
    return std::nullopt;
}

bool Spots_WriteInto(xml::Document& doc, int build)
{
    Element root = doc.documentElement();
    if (!isRoot(root))
        return false;
    Element old;
    if (!spotCollectionOriginalName.isEmpty()) {
        // The old element has to be looked up before the removal, as the search could not find it
        // afterwards. It is still needed below for the merge, and stays null for a new or pasted
        // collection.
        old = Spots_FindCollection(root, spotCollectionOriginalName);
        Spots_RemoveCollectionNode(doc, spotCollectionOriginalName);
    }
    // Without spots no element is added, so saving an emptied collection deletes it from the file.
    if (tapSpots.Count() > 0) {
        Element fresh = root.appendChild(Spots_BuildElement(doc, build));
        // Go on with the element returned here, not the one appended: the merge may put stored
        // nodes in place of new ones, which is why the loop below marks the spots again.
        fresh = xml::KeepUnknown(old, fresh, spotVocabulary());
        // A spot that stands as stored keeps its node: it is written open and closed all the same.
        for (Element spot : fresh.childElements(QStringLiteral("spot")))
            spot.setWrittenOpen();
    }
    return true;
}

bool Spots_Save(ServerLink& link)
{
    const QString title = QStringLiteral("Save Tap Spots File");
    const QString name = QString::fromLatin1(kTapSpotsFileName);
    // Asked before the file is opened, so a refused write leaves the local copy untouched.
    if (!currentServer || !ServerFile_MayWrite(serverKeyOf(), name, title))
        return false;
    const QString path = Server_GetConfigPath() + name;
    // The file is parsed again here because the shared state holds one collection; the others can
    // go back as stored only from this document.
    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(QStringLiteral("Tap Spots Save Error:"), doc.parseError());
        return false;
    }
    if (const auto refusal = Spots_SaveRefusal(doc)) {
        ui::MsgBox(refusal->text, ui::Buttons::OK, ui::Icon::Exclamation, refusal->title);
        return false;
    }
    // What the editor could not show goes with the save: the user hears of it first.
    if (!spotCollectionOriginalName.isEmpty() && spotCollectionOriginalName == spotCollectionName) {
        // Counted in the document about to be changed and not taken from spotsReadLoss, whose
        // count dates from the last read. Three elements of the name give "2 more collection(s)".
        int elements = 0;
        for (const Element& e : doc.documentElement().childElements(QStringLiteral("tapspots")))
            elements += namedBy(e, spotCollectionOriginalName) ? 1 : 0;
        QStringList lost;
        if (elements > 1)
            lost << QStringLiteral("%1 more collection(s) of this name").arg(elements - 1);
        if (!spotsReadLoss.repeatedSpots.isEmpty())
            lost << QStringLiteral("repeated spot text: ") + spotsReadLoss.repeatedSpots.join(QStringLiteral(", "));
        if (!lost.isEmpty() &&
            ui::MsgBox(QStringLiteral("tapspots.xml holds entries of the Tap Spot Collection '") +
                           Spots_DisplayName(spotCollectionOriginalName) +
                           QStringLiteral("' that are not shown and will not be kept:\r\n\r\n") +
                           lost.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\nDo you wish to proceed?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Save Tap Spot Collection")) !=
                ui::Answer::Yes)
            return false;
    }
    if (!Spots_WriteInto(doc, currentBuild()))
        return false;
    // Must be taken before doc.save overwrites the file, since it is what a failed upload puts
    // back.
    const FetchedCopy before(path);
    if (!doc.save(path)) {
        ShowRunError(RunError{75, QStringLiteral("Path/File access error")}, QStringLiteral("Spots_Save"));
        return false;
    }
    if (ConfigFilePut(link, name)) {
        // The file now holds what is in tapSpots, without repeats. If the old losses stayed, the
        // next save would warn about entries that are already gone.
        spotsReadLoss = {};
        return true;
    }
    // The server keeps its file: so does the local copy that the next save starts from.
    before.restore();
    ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a valid "
                              "IP route exists."),
               ui::Buttons::OK, ui::Icon::Critical, title);
    return false;
}

// --- export and import ---------------------------------------------------------------------------

QString Spots_ExportFileName(const QString& name)
{
    // Trimming comes first so that outer blanks do not turn into underscores: " My Spots " gives
    // "My_Spots".
    QString n = name.trimmed();
    n.replace(QLatin1Char(' '), QLatin1Char('_'));
    n.replace(QLatin1Char('\\'), QLatin1Char('|'));
    return n;
}

xml::Document Spots_ExportDocument(int build)
{
    xml::Document doc;
    // An empty collection still gets its element with the settings, unlike on a save, where no
    // element would be written.
    doc.setDocumentElement(Spots_BuildElement(doc, build));
    return doc;
}

Element Spots_ImportElement(const xml::Document& doc)
{
    // The search covers the whole document, so it finds an exported collection, where tapspots is
    // the root, as well as a complete tapspots.xml, where it lies below tapspothosts and the first
    // one is taken.
    const QList<Element> found = doc.getElementsByTagName(QStringLiteral("tapspots"));
    return found.isEmpty() ? Element() : found.first();
}

} // namespace qv::admin
