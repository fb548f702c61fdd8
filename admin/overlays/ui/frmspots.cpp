/*
 * Builds the tap spot collection editor and carries out its menu commands on spot data shared with
 * the rest of the program. The opener sets the mode, then fills the window through showSettings,
 * Spots_ListSetup and Spots_ListLoad; Form_Load reads the mode and the delimiters box, so it has
 * to follow them. Most commands go through a short timer to a SpotMaint function, which changes
 * tapSpots in memory, sets ChangesMade and rebuilds the list from tapSpots. Nothing reaches the
 * server until mnuSave_Click copies the settings into the shared variables and calls Spots_Save.
 * An empty delimiters box marks a graphical collection, and that state together with the server
 * build decides which columns, fields and commands apply.
 */
#include "admin/overlays/ui/frmspots.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/textroutines.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/errorbox.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/overlays/tapspots.h"
#include "admin/overlays/ui/spotsview.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// The window's width before a stored placement applies (twips).
constexpr double kFirstWidthTwips = 15600;
// The leading blank is one of the delimiters, so this text must not be trimmed.
const QString kDefaultDelimiters = QStringLiteral(" .=-:");
// Names the saved column widths. Spots_ListSetup and the destructor must use the same name, or the
// widths saved on closing are not the ones asked for on the next opening.
const QString kListName = QStringLiteral("Spots");

// Gives 0 when no server is current, so each build test in this code then takes the branch for the
// oldest servers.
int build()
{
    return currentServer ? int(currentServer->serverBuild) : 0;
}

} // namespace

// Returns a reference so that the designer can install its preview by assigning to it. An empty
// function tests as false, and both Form_Load and mnuPreview_Click test it, because calling an
// empty std::function throws.
std::function<void(const QString&)>& spotsPreviewer()
{
    // Created on the first call, so it can be assigned during start-up whatever the order in which
    // other static objects are built.
    static std::function<void(const QString&)> p;
    return p;
}

// Builds the widgets first and connects their signals last, so the starting values set here do not
// count as changes. The menus are not yet fitted to the user's rights; Form_Load does that.
FrmSpots::FrmSpots(QWidget* parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("frmSpots"));
    setWindowTitle(QStringLiteral("Manage Tap Spot Collection"));
    // Done before the window is shown, because setWindowFlags hides a widget that is already
    // visible.
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowMinimizeButtonHint);

    auto* outer = new QVBoxLayout(this);
    menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = mnuFile->addAction(QStringLiteral("&Save Changes"), this, [this] { mnuSave_Click(); });
    mnuSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    mnuSaveSeparator = mnuFile->addSeparator();
    mnuExport = mnuFile->addAction(QStringLiteral("&Export"), this, [this] { mnuExport_Click(); });
    mnuPreview = mnuFile->addAction(QStringLiteral("&Preview"), this, [this] { mnuPreview_Click(); });
    mnuPreviewSeparator = mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"), this, [this] { mnuExit_Click(); });

    popEditor = menuBar->addMenu(QStringLiteral("&Spots Entries"));
    // The commands that open a dialog or alter spots are deferred through the timer, so they start
    // after the menu's own handler has returned. Copy Spot only stores a pointer and runs at once.
    popAdd = popEditor->addAction(QStringLiteral("&Add"), this, [this] { runDeferred(QStringLiteral("Add")); });
    popEdit = popEditor->addAction(QStringLiteral("&Edit"), this, [this] { runDeferred(QStringLiteral("Edit")); });
    popEditor->addSeparator();
    popDelete = popEditor->addAction(QStringLiteral("&Delete"), this, [this] { runDeferred(QStringLiteral("Delete")); });
    popEditor->addSeparator();
    popCopySpot = popEditor->addAction(QStringLiteral("&Copy Spot"), this, [this] { copySpot(); });
    popCopySpot->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    popPasteSpot = popEditor->addAction(QStringLiteral("&Paste Spot"), this, [this] { runDeferred(QStringLiteral("Paste")); });
    popPasteSpot->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    popEditor->addSeparator();
    popCopyAttributes =
        popEditor->addAction(QStringLiteral("C&opy Attributes"), this, [this] { runDeferred(QStringLiteral("ColorsCopy")); });
    popPasteAttributes =
        popEditor->addAction(QStringLiteral("Pa&ste Attributes"), this, [this] { runDeferred(QStringLiteral("ColorsPaste")); });
    popEditor->addSeparator();
    popLoadDefaults =
        popEditor->addAction(QStringLiteral("&Load Defaults"), this, [this] { runDeferred(QStringLiteral("LoadDefaults")); });

    frSpotCollection = new QGroupBox(QStringLiteral("Tap Spot Collection Name"), this);
    auto* nameLayout = new QVBoxLayout(frSpotCollection);
    tCollectionName = new QLineEdit(frSpotCollection);
    tCollectionName->setMaxLength(100);
    tCollectionName->setToolTip(QStringLiteral("Enter the name of the Tap Spot Collection"));
    nameLayout->addWidget(tCollectionName);
    outer->addWidget(frSpotCollection);

    frSpotSettings = new QGroupBox(QStringLiteral("Settings"), this);
    auto* grid = new QGridLayout(frSpotSettings);
    grid->addWidget(new QLabel(QStringLiteral("Delimiters:"), frSpotSettings), 0, 0);
    tDelimiters = new QLineEdit(frSpotSettings);
    tDelimiters->setMaxLength(25);
    tDelimiters->setToolTip(QStringLiteral(
        "Enter a string of characters to be used for Classic Tap Spot delimiters (BLANK for Velmora Tap Spots)"));
    // The box starts as a new collection's, so a graphical collection shown in it is a change.
    tDelimiters->setText(kDefaultDelimiters);
    grid->addWidget(tDelimiters, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Fill Short Number:"), frSpotSettings), 0, 2);
    cmbFillShortNumbers = new QComboBox(frSpotSettings);
    cmbFillShortNumbers->addItems({QString(), QStringLiteral("[enter]"), QStringLiteral("[fldext]")});
    // Adding items to an empty combo box selects the first one; -1 puts it back to no choice,
    // which mnuSave_Click stores as an empty string.
    cmbFillShortNumbers->setCurrentIndex(-1);
    cmbFillShortNumbers->setToolTip(QStringLiteral("Select the mnemonic to append to short numbers"));
    grid->addWidget(cmbFillShortNumbers, 0, 3);
    ckTapNumbers = new QCheckBox(QStringLiteral("Tap Numbers?"), frSpotSettings);
    ckTapNumbers->setToolTip(QStringLiteral("Select this option to cause numbers to be identified as Tap Spots"));
    grid->addWidget(ckTapNumbers, 1, 0, 1, 2);
    ckAllowMouseMove = new QCheckBox(QStringLiteral("Allow Tap Cursor Movement?"), frSpotSettings);
    ckAllowMouseMove->setToolTip(
        QStringLiteral("Select this option to cause Taps to move the cursor to the tap location."));
    grid->addWidget(ckAllowMouseMove, 1, 2, 1, 2);
    outer->addWidget(frSpotSettings);

    lvSpots = new ui::ListView(this);
    lvSpots->setObjectName(QStringLiteral("lvSpots"));
    lvSpots->setMultiSelect(true);
    lvSpots->setToolTip(QStringLiteral("Right-click on row for options"));
    lvSpots->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(lvSpots, 1);

    tmrPopup = new QTimer(this);
    // Single shot: one command runs for each start. Starting it again within the 10 ms restarts
    // the wait, and the verb stored last is the one that runs.
    tmrPopup->setSingleShot(true);
    tmrPopup->setInterval(10);
    connect(tmrPopup, &QTimer::timeout, this, [this] { tmrPopup_Timer(); });

    // textChanged also fires when code sets the text, so an opener that fills in the name and
    // wants an unchanged window has to reset ChangesMade afterwards.
    connect(tCollectionName, &QLineEdit::textChanged, this, [this] { ChangesMade = true; });
    connect(tDelimiters, &QLineEdit::textChanged, this, [this] { tDelimiters_Change(); });
    // clicked fires for the user's action and not for setChecked, so showSettings can fill the box
    // without marking a change. For the same reason it has to set the enabled state of the fill
    // list itself.
    connect(ckTapNumbers, &QCheckBox::clicked, this, [this] {
        ChangesMade = true;
        cmbFillShortNumbers->setEnabled(ckTapNumbers->isChecked());
    });
    connect(ckAllowMouseMove, &QCheckBox::clicked, this, [this] { ChangesMade = true; });
    // activated, unlike currentIndexChanged, is not sent when code sets the index, so loading the
    // settings is not taken for an edit.
    connect(cmbFillShortNumbers, &QComboBox::activated, this, [this] { ChangesMade = true; });
    // Without the rights test, preparePopup would enable actions that Form_Load disabled, and
    // their shortcuts with them.
    connect(popEditor, &QMenu::aboutToShow, this, [this] {
        if (editingAllowed())
            preparePopup();
    });
    connect(lvSpots, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { popupRequested(p); });
    connect(lvSpots, &ui::ListView::rowDoubleClicked, this, [this](ui::ListRow*) { lvSpots_DblClick(); });
    // A click on a header sorts ascending each time; a second click does not reverse the order.
    connect(lvSpots, &ui::ListView::columnClicked, this, [this](int column) { lvSpots->sortBy(column, Qt::AscendingOrder); });

    // What is typed here goes into a server file, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
    // Wide enough for the nine columns of the list at their first widths.
    resize(ui::twipsToPixelsX(kFirstWidthTwips, this), ui::twipsToPixelsY(7000, this));
    placeWindow(this);
}

// The child widgets are deleted later, by the base class destructor, so the list can still be read
// here. Exceptions are caught because one that leaves a destructor ends the program.
FrmSpots::~FrmSpots()
{
    try {
        Listview_SaveColumnWidths(lvSpots, kListName);
        saveWindow(this);
    } catch (const std::exception& e) {
        ShowUnexpectedError("frmSpots.Form_Unload", e);
    }
}

void FrmSpots::resizeEvent(QResizeEvent* e)
{
    CommandDialog::resizeEvent(e);
}

// Tests for a truly empty box without trimming: a single blank is a valid delimiter and makes the
// collection a classic one.
bool FrmSpots::graphical() const
{
    return tDelimiters->text().isEmpty();
}

// In "Update" mode the stored name counts whatever the box shows; a collection being added has no
// stored name yet, so the trimmed text of the box stands in for it.
QString FrmSpots::storedName() const
{
    return Mode == QLatin1String("Update") ? spotCollectionName : tCollectionName->text().trimmed();
}

// Each mode needs its own right: the right to edit does not allow adding, nor the other way round.
// Any other Mode value gives false and leaves the window read-only.
bool FrmSpots::editingAllowed() const
{
    return (Mode == QLatin1String("Add") && UserAdmin_IsAllowed(RIGHT_TAPSPOTS_ADD)) ||
           (Mode == QLatin1String("Update") && UserAdmin_IsAllowed(RIGHT_TAPSPOTS_EDIT));
}

// Copies the shared settings into the widgets. Run it before Form_Load, which reads the delimiters
// box to decide on the preview.
void FrmSpots::showSettings(bool editable)
{
    // If the text differs from what the box holds, this runs tDelimiters_Change, which sets
    // ChangesMade and adjusts the window title. Filling the box is therefore not neutral.
    tDelimiters->setText(spotDelimiters);
    ckTapNumbers->setChecked(spotTapNumbers);
    ckAllowMouseMove->setChecked(spotCursorMoveAllowed);
    // findText also gives -1 for a stored mnemonic that is not in the list, so an unknown value
    // shows as no choice.
    const int fill = spotFillShortNumber.isEmpty() ? -1 : cmbFillShortNumbers->findText(spotFillShortNumber);
    cmbFillShortNumbers->setCurrentIndex(fill);
    tDelimiters->setEnabled(editable);
    ckTapNumbers->setEnabled(editable);
    ckAllowMouseMove->setEnabled(editable);
    // Read after ckTapNumbers was set above: the fill mnemonic can be chosen only while numbers
    // are tapped.
    cmbFillShortNumbers->setEnabled(editable && ckTapNumbers->isChecked());
    // The read-only state set here is also what Spots_Validate uses to tell that the name is not
    // the user's to change. Nothing here lifts it again.
    if (!editable || reservedName) {
        tCollectionName->setReadOnly(true);
        tCollectionName->setFocusPolicy(Qt::NoFocus);
    }
}

void FrmSpots::Form_Load()
{
    try {
        const bool editing = editingAllowed();
        popEditor->menuAction()->setVisible(editing);
        // Hidden items keep no shortcut either (Ctrl+S, Ctrl+C, Ctrl+V).
        for (QAction* a : popEditor->actions())
            a->setEnabled(editing);
        mnuSave->setEnabled(editing);
        mnuSave->setVisible(editing);
        mnuSaveSeparator->setVisible(editing);
        // Export depends on the edit right alone, whatever the mode, so it can be hidden from a
        // user who may add collections but not edit them.
        const bool exportShown = UserAdmin_IsAllowed(RIGHT_TAPSPOTS_EDIT);
        mnuExport->setVisible(exportShown);
        mnuPreviewSeparator->setVisible(exportShown);
        // The preview runs in the screen designer; without it there is nothing to show.
        const bool previewWanted = Mode != QLatin1String("Update") || graphical();
        // An existing classic collection gets no preview, while a new one does, since its kind can
        // still change. The previewer must be installed before this runs; one installed later does
        // not bring the item back.
        mnuPreview->setVisible(previewWanted && bool(spotsPreviewer()));
    } catch (const std::exception& e) {
        ShowUnexpectedError("frmSpots.Form_Load", e);
    }
}

// Sets up the columns, which must exist before Spots_ListLoad adds rows. Calling it again starts
// afresh, rows included.
void FrmSpots::Spots_ListSetup()
{
    try {
        lvSpots->clearRows();
        lvSpots->clearColumns();
        struct Column {
            const char* key;
            double width;
            Qt::Alignment align;
        };
        // Matched to the headers by position, so the headers must keep this order and may not
        // outnumber the nine entries. The positions matter elsewhere too: SpotMaint_ColorsCopy
        // reads columns 3 to 6. The widths add up to 14000, which fits in the 15600 of
        // kFirstWidthTwips.
        const Column columns[] = {{"from", 2300, Qt::AlignLeft},          {"to", 2300, Qt::AlignLeft},
                                  {"caption", 2300, Qt::AlignLeft},       {"backcolor", 900, Qt::AlignHCenter},
                                  {"captioncolor", 900, Qt::AlignHCenter}, {"bordercolor", 900, Qt::AlignHCenter},
                                  {"captionalignment", 900, Qt::AlignHCenter}, {"rowrange", 1200, Qt::AlignLeft},
                                  {"notes", 2300, Qt::AlignLeft}};
        const QStringList headers = Spots_ListColumns(build());
        QString listName = kListName;
        for (int i = 0; i < headers.size(); ++i)
            Listview_AddColumn(lvSpots, headers.at(i), columns[i].width, columns[i].align,
                               QString::fromLatin1(columns[i].key), listName);
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_ListSetup", e);
    }
}

// Rebuilds every row from tapSpots, so row pointers taken before a call must not be used after it.
// The commands pass spots between steps and let lastSpotFrom bring the current row back.
void FrmSpots::Spots_ListLoad()
{
    try {
        // Painting stays off while the rows are replaced. Both the normal path and the catch block
        // have to turn it on again, or the list would stay frozen.
        lvSpots->setUpdatesEnabled(false);
        lvSpots->clearRows();
        const bool velmora = graphical();
        const int b = build();
        for (const auto& s : tapSpots) {
            const SpotListRow r = Spots_ListRow(*s, velmora, b);
            ui::ListRow* row = lvSpots->addRow(r.key, r.cells.first(), r.cells.mid(1));
            if (!row)
                continue;
            // colourCells and colours run in parallel: entry i of the first is the column to paint
            // and entry i of the second its colour. SpotMaint_ColorsCopy later reads these cell
            // colours back.
            for (int i = 0; i < r.colourCells.size(); ++i) {
                row->setCellForeColor(r.colourCells.at(i), rgbColour(r.colours.at(i)));
                row->setCellBold(r.colourCells.at(i), true);
            }
        }
        lvSpots->clearSelectedRows();
        lvSpots->setUpdatesEnabled(true);
        // Makes the spot last added or edited current again and scrolls to it. After a deletion
        // lastSpotFrom is empty, so no row is chosen; a text with no row in the list is passed
        // over.
        if (!lastSpotFrom.trimmed().isEmpty()) {
            if (ui::ListRow* row = lvSpots->row(colSpots::keyOf(lastSpotFrom))) {
                lvSpots->setCurrentRow(row);
                lvSpots->scrollToItem(row);
            }
        }
    } catch (const std::exception& e) {
        lvSpots->setUpdatesEnabled(true);
        ShowUnexpectedError("Spots_ListLoad", e);
    }
}

// Has Spots_CheckName judge the name and the number of rows, shows any problem and puts the focus
// where it can be solved. The row count comes from the list, so the list has to be in step with
// tapSpots. An exception counts as a failed check, so nothing is saved.
bool FrmSpots::Spots_Validate()
{
    try {
        const bool readOnly = tCollectionName->isReadOnly();
        if (!readOnly)
            tCollectionName->setText(tCollectionName->text().trimmed());
        const auto problem = Spots_CheckName(tCollectionName->text(), readOnly, spotCollectionDisplayName,
                                             spotCollectionNames, lvSpots->rowCount());
        if (!problem)
            return true;
        ui::MsgBox(problem->text, ui::Buttons::OKCancel, ui::Icon::Exclamation, problem->title);
        if (problem->focusList)
            lvSpots->setFocus();
        else
            tCollectionName->setFocus();
        return false;
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Validate", e);
        return false;
    }
}

void FrmSpots::mnuSave_Click()
{
    // Keeps a second save from starting if events are handled while Spots_Save is still at work.
    if (saving_)
        return;
    // With nothing to save, the command closes the window just as a successful save does.
    if (!ChangesMade) {
        closeByCode(true);
        return;
    }
    try {
        ui::HourglassGuard busy;
        if (!Spots_Validate())
            return;
        // Set only after validation, so the early return above has no flag or disabled window to
        // restore. From here on both the normal path and the catch block must undo the two steps.
        saving_ = true;
        setEnabled(false);
        spotDelimiters = tDelimiters->text();
        spotTapNumbers = ckTapNumbers->isChecked();
        // No choice and the blank first entry both end up as an empty string, which showSettings
        // later shows as no choice.
        spotFillShortNumber = cmbFillShortNumbers->currentIndex() < 0 ? QString() : cmbFillShortNumbers->currentText();
        spotCursorMoveAllowed = ckAllowMouseMove->isChecked();
        // A collection that was opened under a reserved name keeps it; only otherwise is the text
        // of the box taken as the name.
        if (!Spots_IsReservedStored(spotCollectionOriginalName))
            spotCollectionName = tCollectionName->text().trimmed();
        const bool saved = Spots_Save(serverLink());
        setEnabled(true);
        saving_ = false;
        if (saved) {
            // Cleared before closing, so that the close finds no pending changes. If the save
            // failed, the flag and the window stay as they were.
            ChangesMade = false;
            closeByCode(true);
        }
    } catch (const std::exception& e) {
        setEnabled(true);
        saving_ = false;
        ShowUnexpectedError("frmSpots.mnuSave_Click", e);
    }
}

// Also reached through closeRequested, so leaving by the menu and asking the window to close put
// the same question.
void FrmSpots::mnuExit_Click()
{
    try {
        if (ChangesMade) {
            switch (askSaveChanges()) {
            case ui::Answer::Cancel:
                return;
            case ui::Answer::No:
                ChangesMade = false;
                break;
            default:
                // A save that failed (or was refused) keeps the window open with its changes.
                mnuSave_Click();
                return;
            }
        }
        closeByCode(false);
    } catch (const std::exception& e) {
        ShowUnexpectedError("frmSpots.mnuExit_Click", e);
    }
}

// Refuses while changes are pending; otherwise the editor itself is handed over for the export.
void FrmSpots::mnuExport_Click()
{
    if (ChangesMade) {
        ui::MsgBox(QStringLiteral("Changes to this tap spot collection are pending. Please save the changes before "
                                  "exporting the collection."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Export Tap Spot Collection"));
        return;
    }
    Spots_Collection_Export(*this);
}

void FrmSpots::mnuPreview_Click()
{
    if (spotsPreviewer())
        spotsPreviewer()(tCollectionName->text());
}

// Runs for each change of the text, by the user or by code. It keeps the title, the shared
// delimiters and the list in step with the kind of collection the box now describes.
void FrmSpots::tDelimiters_Change()
{
    try {
        // Builds below 149, and having no current server, which counts as 0, accept no empty
        // delimiters. The default set is put back instead of turning the collection into a
        // graphical one.
        if (build() < 149 && tDelimiters->text().isEmpty()) {
            ui::MsgBox(QStringLiteral("Tap Spots require a delimiter be entered."), ui::Buttons::OK, ui::Icon::Critical,
                       QStringLiteral("Delimiter Required"));
            // Without the blocker, setText would fire textChanged and run this method again from
            // within itself.
            const QSignalBlocker block(tDelimiters);
            tDelimiters->setText(kDefaultDelimiters);
            tDelimiters->setCursorPosition(int(kDefaultDelimiters.size()));
            // The caption names the kind the box now holds.
            setWindowTitle(windowTitle().replace(QStringLiteral("Velmora"), QStringLiteral("Classic")));
            return;
        }
        ChangesMade = true;
        // The replacement works only on a title that already holds "Classic" or "Velmora". The
        // constructor's title has neither word, so it stays as it is until an opener sets another.
        QString caption = windowTitle();
        if (tDelimiters->text().isEmpty())
            caption.replace(QStringLiteral("Classic"), QStringLiteral("Velmora"));
        else
            caption.replace(QStringLiteral("Velmora"), QStringLiteral("Classic"));
        setWindowTitle(caption);
        spotDelimiters = tDelimiters->text();
        // Switching kind changes what the rows show, so they are rebuilt. Before the window is
        // visible this is skipped, and the opener has to call Spots_ListLoad itself.
        if (isVisible())
            Spots_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("frmSpots.tDelimiters_Change", e);
    }
}

// Starts with the basic actions enabled and then takes away what the selection rules out, so the
// order of the blocks matters. The caller must have checked editingAllowed first.
void FrmSpots::preparePopup()
{
    for (QAction* a : {popAdd, popEdit, popDelete, popCopySpot})
        a->setEnabled(true);
    // A regular expression spot can be pasted only into a graphical collection. With "[regex]^F"
    // copied and " .=-:" in the box, Paste is off; with the box empty, it is on.
    popPasteSpot->setEnabled(copiedSpot &&
                             !(!graphical() && copiedSpot->fromSpot.startsWith(QLatin1String("[regex]"))));
    // The alignment need not be tested: SpotMaint_ColorsCopy fills the three colours along with
    // it, using fallbacks for defaults.
    const bool anyCopied =
        !copyBackgroundColor.isEmpty() || !copyCaptionColor.isEmpty() || !copyBorderColor.isEmpty();
    if (!lvSpots->currentRow()) {
        for (QAction* a : {popEdit, popDelete, popCopySpot, popCopyAttributes, popPasteAttributes})
            a->setEnabled(false);
    }
    const int selected = mListview_CountSelections(lvSpots);
    if (selected == 1) {
        popCopyAttributes->setEnabled(graphical());
        popPasteAttributes->setEnabled(graphical() && anyCopied);
    } else if (selected > 1) {
        // Edit and the copy commands work on the current row alone, so they are off for several
        // rows. Delete stays on because it handles the whole selection.
        for (QAction* a : {popAdd, popCopySpot, popCopyAttributes, popEdit, popPasteSpot})
            a->setEnabled(false);
        popPasteAttributes->setEnabled(anyCopied);
    }
}

void FrmSpots::popupRequested(const QPoint& pos)
{
    try {
        // Right clicks with Ctrl, Shift or another modifier held down open no menu.
        if (!editingAllowed() || QGuiApplication::keyboardModifiers() != Qt::NoModifier)
            return;
        // Must come before preparePopup, which reads the current row and the selection.
        ListView_ProcessRightClick(lvSpots, pos);
        preparePopup();
        popEditor->popup(lvSpots->viewport()->mapToGlobal(pos));
    } catch (const std::exception& e) {
        ShowUnexpectedError("frmSpots.lvSpots_MouseDown", e);
    }
}

void FrmSpots::runDeferred(const QString& verb)
{
    spotsPopMode = verb;
    tmrPopup->start();
}

void FrmSpots::tmrPopup_Timer()
{
    tmrPopup->stop();
    // The verb is taken and cleared before the command runs, so one queued while a dialog is open
    // is not wiped when that dialog ends.
    const QString verb = spotsPopMode;
    spotsPopMode.clear();
    try {
        if (verb == QLatin1String("Add"))
            SpotMaint_Add(*this);
        else if (verb == QLatin1String("Edit"))
            SpotMaint_Update(*this);
        else if (verb == QLatin1String("Paste"))
            SpotMaint_Paste(*this);
        else if (verb == QLatin1String("Delete"))
            SpotMaint_Remove(*this);
        else if (verb == QLatin1String("LoadDefaults"))
            SpotMaint_LoadDefaults(*this);
        else if (verb == QLatin1String("ColorsCopy"))
            SpotMaint_ColorsCopy(*this);
        else if (verb == QLatin1String("ColorsPaste"))
            SpotMaint_ColorsPaste(*this);
    } catch (const std::exception& e) {
        ShowUnexpectedError("frmSpots.tmrPopup_Timer", e);
    }
}

// A double click does not pass through the menu, so the rights are checked here as well. The row
// check avoids the selection error SpotMaint_Update would show.
void FrmSpots::lvSpots_DblClick()
{
    if (editingAllowed() && lvSpots->currentRow())
        SpotMaint_Update(*this);
}

// Ctrl+C can arrive without the menu having been opened, so the row is checked here. With no
// current row, or no spot for it, the earlier copy is kept.
void FrmSpots::copySpot()
{
    if (const ui::ListRow* row = lvSpots->currentRow())
        if (auto spot = tapSpots.Item(row->key()))
            copiedSpot = spot;
}

// --- the spot commands -----------------------------------------------------------------------------

namespace {

// The dialog laid out for a tap spot of the editor's collection.
KeyMaintSetup spotSetup(const FrmSpots& editor, KeyMaintMode mode, const QString& caption)
{
    // Fills in what adding, pasting and updating share; the callers then set the text fields and
    // the value of changesMade.
    KeyMaintSetup s;
    s.mode = mode;
    s.caption = caption;
    s.frameCaption = QStringLiteral("Tap Spot Information");
    s.keyLabel = QStringLiteral("Spot Text:");
    const bool velmora = editor.graphical();
    const int b = build();
    // The server build decides which fields appear. For a graphical collection, build 149 gives
    // notes and caption but no rows, and 151 gives all three. A classic collection gets notes at
    // most.
    s.showNotes = b > 148;
    s.showCaption = b > 148 && velmora;
    s.showSample = s.showCaption;
    s.fields.rowsVisible = b > 150 && velmora;
    s.fields.fromRow = QStringLiteral("0");
    s.fields.toRow = QStringLiteral("0");
    s.mappingList = currentMnemonicTable.descriptions();
    s.context.spotDelimiters = editor.tDelimiters->text();
    s.context.serverBuild = b;
    // Looks up the live collection by key each time the dialog asks. SpotMaint_Update replaces it,
    // as there the spot's own text must be allowed.
    s.context.spotExists = [](const QString& text) { return tapSpots.Exists(colSpots::keyOf(text)); };
    return s;
}

// The mapping shown for a spot: the last row of the table that sends it, else typed text.
void fillMapping(KeyMaintFields& f, const QString& toSpot)
{
    f.mappingRow = -1;
    // Searching from the end makes the last match win: if rows 0 and 2 both send the spot's text,
    // row 2 is chosen.
    for (int i = currentMnemonicTable.count() - 1; i >= 0; --i) {
        if (currentMnemonicTable.mnemonic(i) == toSpot) {
            f.mappingRow = i;
            break;
        }
    }
    // A mapping that is not in the table is shown as it is stored, so it is not lost when the
    // dialog opens.
    f.mappingText = f.mappingRow >= 0 ? currentMnemonicTable.description(f.mappingRow) : toSpot;
}

// The dialog's fields from a spot: caption parsed into the four attributes, notes, rows, mapping.
void fillFromSpot(KeyMaintSetup& s, const clsSpot& spot)
{
    // The caption holds the colours and alignment together with the visible text. They are split
    // here for the dialog, and captionOf joins them again from its result.
    const SpotCaption c = SpotMaint_ParseCaption(spot.buttonCaption);
    s.fields.keyName = c.text;
    s.buttonBackgroundColor = c.background;
    s.buttonCaptionColor = c.captionColour;
    s.buttonBorderColor = c.border;
    s.buttonCaptionAlignment = c.alignment;
    s.fields.notes = spot.spotNotes;
    s.fields.fromRow = QString::number(spot.fromRow);
    s.fields.toRow = QString::number(spot.toRow);
    fillMapping(s.fields, spot.toSpot);
}

QString captionOf(const KeyMaintResult& r)
{
    return Caption_AddRgbTag(r.buttonBackgroundColor, r.buttonCaptionColor, r.buttonBorderColor,
                             r.buttonCaptionAlignment, r.fields.keyName);
}

// The dialog handles screen rows as text; this turns them back into the 16-bit numbers a spot
// stores.
qint16 rowOf(const QString& text)
{
    return qint16(Val(text));
}

// An expression the preview could not use is kept, but the user hears of it.
void warnExpression(const QString& spotText)
{
    if (!spotText.startsWith(QLatin1String("[regex]")))
        return;
    // Skips the seven characters of "[regex]", so "[regex]^F" is tested as "^F".
    const QRegularExpression re(spotText.mid(7));
    if (re.isValid())
        return;
    ui::MsgBox(QStringLiteral("The regular expression of the tap spot '") + spotText +
                   QStringLiteral("' is not valid (") + re.errorString() +
                   QStringLiteral("). The spot is kept, but it will not be found on any screen."),
               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Regular Expression"));
}

// The common end of adding and pasting. lastSpotFrom is set before the reload so that the new row
// becomes the current one.
void finishAdd(FrmSpots& editor, const KeyMaintResult& r)
{
    const QString text = r.fields.tapText;
    tapSpots.Add(text, r.mapping, captionOf(r), r.fields.notes.trimmed(), rowOf(r.fields.fromRow),
                 rowOf(r.fields.toRow), colSpots::keyOf(text));
    lastSpotFrom = text;
    warnExpression(text);
    editor.ChangesMade = true;
    editor.Spots_ListLoad();
}

// The spots of the selected rows that still exist.
QList<std::shared_ptr<clsSpot>> selectedSpots(const FrmSpots& editor)
{
    // Holds shared pointers, so the spots outlive both their removal from tapSpots and the
    // rebuilding of the rows. Callers can therefore change the collection while they go through
    // the result.
    QList<std::shared_ptr<clsSpot>> out;
    for (const ui::ListRow* row : editor.lvSpots->selectedRows())
        if (auto s = tapSpots.Item(row->key()))
            out << s;
    return out;
}

} // namespace

void SpotMaint_Add(FrmSpots& editor)
{
    try {
        KeyMaintSetup s = spotSetup(editor, KeyMaintMode::SpotAdd, QStringLiteral("Add Tap Spot Entry"));
        s.showTapText = true;
        // An empty new spot: Cancel asks only once something was entered.
        s.changesMade = false;
        const KeyMaintResult r = KeyMaint_Show(s, &editor);
        if (!r.cancel)
            finishAdd(editor, r);
    } catch (const std::exception& e) {
        ShowUnexpectedError("SpotMaint_Add", e);
    }
}

void SpotMaint_Update(FrmSpots& editor)
{
    try {
        const ui::ListRow* row = editor.lvSpots->currentRow();
        // The row holds only a key; the spot is looked up in tapSpots, and having no row or no
        // spot ends in the same message.
        const std::shared_ptr<clsSpot> spot = row ? tapSpots.Item(row->key()) : nullptr;
        if (!spot) {
            ui::MsgBox(QStringLiteral("Could not access Tap Spot Entry."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Selection Error"));
            return;
        }
        lastSpotFrom = spot->fromSpot;
        KeyMaintSetup s = spotSetup(editor, KeyMaintMode::SpotUpdate, QStringLiteral("Update Tap Spot Entry"));
        // Only the text of a regular expression spot can be edited, and only from build 149 on.
        // Other spots show their text as a fixed caption.
        const bool textEditable = build() >= 149 && spot->fromSpot.startsWith(QLatin1String("[regex]"));
        s.showTapText = textEditable;
        s.fields.comboVisible = !textEditable;
        s.fields.comboCaption = spot->fromSpot;
        if (textEditable)
            s.fields.tapText = spot->fromSpot;
        // A new text must not be another spot's; the spot's own text may stay.
        s.context.spotExists = [spot](const QString& text) {
            const auto other = tapSpots.Item(colSpots::keyOf(text));
            return other && other != spot;
        };
        fillFromSpot(s, *spot);
        s.changesMade = false;
        const KeyMaintResult r = KeyMaint_Show(s, &editor);
        if (r.cancel)
            return;
        const QString caption = captionOf(r);
        const QString notes = r.fields.notes.trimmed();
        const QString newText = textEditable ? r.fields.tapText : QString();
        // Blank for spots whose text is fixed. The key does not change then, so the spot is
        // updated in place.
        if (newText.trimmed().isEmpty()) {
            spot->toSpot = r.mapping;
            spot->buttonCaption = caption;
            spot->spotNotes = notes;
            spot->fromRow = rowOf(r.fields.fromRow);
            spot->toRow = rowOf(r.fields.toRow);
        } else {
            // The dialog refused a text another spot holds, so the add cannot fail.
            tapSpots.Remove(colSpots::keyOf(spot->fromSpot));
            tapSpots.Add(newText, r.mapping, caption, notes, rowOf(r.fields.fromRow), rowOf(r.fields.toRow),
                         colSpots::keyOf(newText));
            lastSpotFrom = newText;
            warnExpression(newText);
        }
        editor.ChangesMade = true;
        editor.Spots_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("SpotMaint_Update", e);
    }
}

void SpotMaint_Paste(FrmSpots& editor)
{
    try {
        // Ctrl+V can get here without a menu having been opened, so the copied spot is checked
        // again.
        if (!copiedSpot)
            return;
        KeyMaintSetup s = spotSetup(editor, KeyMaintMode::SpotAdd, QStringLiteral("Paste Tap Spot Entry"));
        s.showTapText = true;
        // If the source spot is still in this collection, spotExists reports its text as taken,
        // and the user has to enter another.
        s.fields.tapText = copiedSpot->fromSpot;
        fillFromSpot(s, *copiedSpot);
        // Unlike an empty new spot, the pasted one already has content, so Cancel asks from the
        // start.
        s.changesMade = true;
        const KeyMaintResult r = KeyMaint_Show(s, &editor);
        if (!r.cancel)
            finishAdd(editor, r);
    } catch (const std::exception& e) {
        ShowUnexpectedError("SpotMaint_Paste", e);
    }
}

void SpotMaint_Remove(FrmSpots& editor)
{
    try {
        // Only a deletion of several rows asks first; a single one goes ahead at once. It can
        // still be dropped by leaving the editor without saving.
        if (mListview_CountSelections(editor.lvSpots) > 1 &&
            ui::MsgBox(QStringLiteral("You have requested to delete multiple tap spot entries.\r\n\r\nDo you wish to "
                                      "proceed?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Tap Spot Entries")) !=
                ui::Answer::Yes)
            return;
        // The selected spots are gathered once, before the first removal, and the list is rebuilt
        // only after the last.
        for (const auto& spot : selectedSpots(editor)) {
            tapSpots.Remove(colSpots::keyOf(spot->fromSpot));
            lastSpotFrom.clear();
            editor.ChangesMade = true;
        }
        editor.Spots_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("SpotMaint_Remove", e);
    }
}

// Reads the attributes from the list's cells, not from the spot, so it relies on the column order
// and on the colours set by Spots_ListLoad. The result stays in the editor for
// SpotMaint_ColorsPaste; no spot is changed.
void SpotMaint_ColorsCopy(FrmSpots& editor)
{
    try {
        const ui::ListRow* row = editor.lvSpots->currentRow();
        if (!row || !editor.graphical())
            return;
        const auto colourOf = [row](int column, const char* fallback) {
            if (row->text(column) == QLatin1String("(default)"))
                return QString::fromLatin1(fallback);
            // QColor::name gives a form such as "#ff8800"; dropping the first character and
            // raising the case gives "FF8800", the same form as the fallbacks.
            return row->cellForeColor(column).name().mid(1).toUpper();
        };
        editor.copyBackgroundColor = colourOf(3, "888888");
        editor.copyCaptionColor = colourOf(4, "FFFFFF");
        editor.copyBorderColor = colourOf(5, "FFFFFF");
        // Only the first letter of the alignment shown is kept.
        editor.copyCaptionAlignment = row->text(6).left(1);
    } catch (const std::exception& e) {
        ShowUnexpectedError("SpotMaint_ColorsCopy", e);
    }
}

// Applies the copied attributes to each selected spot in place. Texts and keys stay the same, so
// nothing has to be removed and added again.
void SpotMaint_ColorsPaste(FrmSpots& editor)
{
    try {
        for (const auto& spot : selectedSpots(editor)) {
            spot->buttonCaption = Caption_AddRgbTag(editor.copyBackgroundColor, editor.copyCaptionColor,
                                                    editor.copyBorderColor, editor.copyCaptionAlignment,
                                                    spot->buttonCaption);
            editor.ChangesMade = true;
        }
        editor.Spots_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("SpotMaint_ColorsPaste", e);
    }
}

void SpotMaint_LoadDefaults(FrmSpots& editor)
{
    try {
        if (tapSpots.Count() > 0 &&
            ui::MsgBox(QStringLiteral("Are you sure that you want to replace the current Tap Spot Collection with the "
                                      "default Tap Spots?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Load Defaults")) != ui::Answer::Yes)
            return;
        // An empty collection is filled without asking, since there is nothing to lose. The name
        // passed is the stored one in "Update" mode, even if the box has been edited.
        Spots_FillDefaults(tapSpots, editor.storedName());
        editor.ChangesMade = true;
        editor.Spots_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("SpotMaint_LoadDefaults", e);
    }
}

} // namespace qv::admin
