// The designer window's graphical elements: the controls that show them over the page grid, their
// mouse handling, their add and update through the element dialog, pictures and their download,
// and the font list editor of graphical labels.

#include "admin/designer/ui/frmscreendesigner.h"

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "admin/core/ui/errorbox.h"
#include "admin/core/ui/listeditor.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/urldownload.h"
#include "admin/designer/cells.h"
#include "admin/designer/dynamic.h"
#include "admin/designer/graphics.h"
#include "admin/overlays/tapspots.h"
#include "admin/recognition/elementform.h"
#include "admin/recognition/graphicframes.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QComboBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <climits>
#include <stdexcept>

namespace qv::admin {

namespace {

// Picture in the program folder that replaces one that cannot be read; the image boxes and the
// page background both fall back to it.
constexpr const char* kBadImage = "badguiimage.gif";
// Compared with urlDownload->duration() in waitForDownload, so one picture holds up the drawing
// for about five seconds at most before it is given up.
constexpr qint64 kDownloadLimitMs = 5000;

// Reads a dialog box as a number for the element's 16-bit fields. The value is rounded before it
// is narrowed, and no range is checked here, so the text has to hold a number that fits 16 bits.
qint16 num(const QLineEdit* e)
{
    return qint16(Design_RoundEven(Val(e->text())));
}

// The kinds graphicalAdd accepts. Graphical input fields and copy blocks also get controls over
// the grid, but they are not created through this path.
bool graphicalKind(const QString& kind)
{
    return kind == QLatin1String("guilabel") || kind == QLatin1String("guibutton")
           || kind == QLatin1String("guiimage") || kind == QLatin1String("guibackgroundimage");
}

// The link between an element and its control: both sides build the same tag from row and column.
// A control keeps the tag it was given, so once an element moves it has to be tagged again before
// a look-up can find it.
QString positionTag(const clsRefElement& e)
{
    return Design_PositionTag(e.elementRow, e.elementCol);
}

} // namespace

QString frmScreenDesigner::imagesFolder()
{
    return programFolder() + QStringLiteral("/images/");
}

// Needs pageGrid and status to exist already: the pools are laid on the grid, and the progress bar
// goes into the status bar that holds the status label.
void frmScreenDesigner::buildGraphics()
{
    guiLabel = new GuiPool(GuiKind::Label, pageGrid);
    guiButton = new GuiPool(GuiKind::Button, pageGrid);
    guiCopyBlockButton = new GuiPool(GuiKind::CopyBlockButton, pageGrid);
    guiField = new GuiPool(GuiKind::Field, pageGrid);
    guiImage = new GuiPool(GuiKind::Image, pageGrid);
    // The handlers go on the first member of each pool, so a new pool must already hold one
    // control. They all lead back to this window, which finds the element through the control's
    // tag.
    for (GuiPool* pool : {guiLabel, guiButton, guiCopyBlockButton, guiField, guiImage}) {
        GuiControl* first = pool->members().first();
        first->onPress = [this](GuiControl& c, QMouseEvent* e) { guiPress(c, e); };
        first->onMove = [this](GuiControl& c, QMouseEvent* e) { guiMove(c, e); };
        first->onRelease = [this](GuiControl& c, QMouseEvent* e) { guiRelease(c, e); };
        first->onDoubleClick = [this](GuiControl& c) { guiDoubleClick(c); };
    }
    // When the label does not sit in a status bar, pbarRenderStatus stays nullptr. Downloads then
    // run without a progress display, which is why each later use tests the pointer.
    if (auto* bar = qobject_cast<QStatusBar*>(status->parentWidget())) {
        auto* panel2 = new QLabel(bar);
        panel2->setObjectName(QStringLiteral("panel2"));
        panel2->setMinimumWidth(150);
        bar->addPermanentWidget(panel2);
        pbarRenderStatus = new QProgressBar(bar);
        pbarRenderStatus->hide();
    }
    // The signals do no work of their own beyond setting a flag or moving the bar; waitForDownload
    // polls the two flags. With this window as the context object, the connections end when it is
    // destroyed.
    urlDownload = new URLDownload(this);
    connect(urlDownload, &URLDownload::DownloadComplete, this, [this](qint64) { DownloadComplete = true; });
    connect(urlDownload, &URLDownload::DownloadFailed, this, [this](int, const QString&) { DownloadFailed = true; });
    connect(urlDownload, &URLDownload::DownloadProgress, this, [this](qint64 received, qint64 total) {
        // Without a positive total there is no range to show, so the bar stays as it is for a
        // download of unknown size.
        if (!pbarRenderStatus || total <= 0)
            return;
        pbarRenderStatus->setRange(0, int(qMin<qint64>(total, INT_MAX)));
        pbarRenderStatus->setValue(int(qMin(received, total)));
        pbarRenderStatus->show();
    });
}

// --- binding controls to elements ------------------------------------------------------------

std::shared_ptr<clsRefElement> frmScreenDesigner::ScreenReco_Design_GetGUIReformatElement(const GuiControl& c) const
{
    // A tag starts with five characters of position. Copy-block buttons add their caption after
    // it, so just the first five are compared, and a shorter tag names no element.
    if (!thisRefScreen || c.tag.size() < 5)
        return nullptr;
    const QString position = c.tag.left(5);
    for (const auto& e : thisRefScreen->screenElements) {
        if (positionTag(*e) != position)
            continue;
        const QString& type = e->elementType;
        // Position alone is not enough, since a label and a button may start on the same cell; the
        // kind of control decides between them. An input counts only when it is graphical, while a
        // copy block is matched without that test. Among elements of the same kind and position
        // the first in the list wins.
        const bool match = (c.kind == GuiKind::Label && type == QLatin1String("guilabel"))
                           || (c.kind == GuiKind::Button && type == QLatin1String("guibutton"))
                           || (c.kind == GuiKind::Image && type == QLatin1String("guiimage"))
                           || (c.kind == GuiKind::Field && type == QLatin1String("input") && e->elementIsGUI)
                           || (c.kind == GuiKind::CopyBlockButton && type == QLatin1String("copy"));
        if (match)
            return e;
    }
    return nullptr;
}

// The reverse of ScreenReco_Design_GetGUIReformatElement. A copy block gives nullptr because it
// has no single control: each of its buttons carries the block's position plus its own caption as
// tag.
GuiControl* frmScreenDesigner::controlOf(const clsRefElement& e) const
{
    const QString tag = positionTag(e);
    if (e.elementType == QLatin1String("guilabel"))
        return guiLabel->withTag(tag);
    if (e.elementType == QLatin1String("guibutton"))
        return guiButton->withTag(tag);
    if (e.elementType == QLatin1String("guiimage"))
        return guiImage->withTag(tag);
    if (e.elementType == QLatin1String("input") && e.elementIsGUI)
        return guiField->withTag(tag);
    return nullptr;
}

void frmScreenDesigner::ScreenReco_Design_RenderGraphics()
{
    // Released before the early return, so that a window without a page, or in a mode that does
    // not design one, is left with no old controls over the grid.
    for (GuiPool* pool : {guiLabel, guiButton, guiCopyBlockButton, guiField, guiImage})
        pool->releaseAll();
    if (!thisRefScreen || !pageDesign() || page.cols <= 0)
        return;
    ScreenReco_Design_PaintBackground();
    // Each configure routine raises its control, so where two overlap the element later in the
    // list lies on top. The list order is therefore also the stacking order.
    for (const auto& e : thisRefScreen->screenElements) {
        const QString& type = e->elementType;
        GuiControl* c = nullptr;
        if (type == QLatin1String("guilabel")) {
            c = ScreenReco_Design_Element_NewGUILabel();
            c->tag = positionTag(*e);
            ScreenReco_Design_Element_Configure_GUILabel(c, *e);
        } else if (type == QLatin1String("guibutton")) {
            c = ScreenReco_Design_Element_NewGUIButton();
            // The tag is set before the control is configured: a button's face is found through
            // the tag at paint time, and without it the look-up would yield an empty face.
            c->tag = positionTag(*e);
            ScreenReco_Design_Element_Configure_GUIButton(c, *e);
        } else if (type == QLatin1String("input") && e->elementIsGUI) {
            c = ScreenReco_Design_Element_NewGUIField();
            c->tag = positionTag(*e);
            ScreenReco_Design_Element_Configure_GUIField(c, *e);
        } else if (type == QLatin1String("guiimage")) {
            c = ScreenReco_Design_Element_NewGUIImage();
            c->tag = positionTag(*e);
            ScreenReco_Design_Element_Configure_GUIImage(c, *e);
        } else if (type == QLatin1String("copy") && e->elementIsGUI) {
            // Leaves c at nullptr because one block yields several buttons, so the highlight below
            // does not apply to copy blocks.
            ScreenReco_Design_Element_AddCopyBlockButtons(*e);
        }
        // The controls have just been handed out afresh, so the highlight is put back from
        // selectedReformatElement, compared by identity and not by position.
        if (c && e == selectedReformatElement) {
            c->highlighted = true;
            c->update();
        }
    }
}

void frmScreenDesigner::ScreenReco_Design_Element_Configure_GUILabel(GuiControl* label, const clsRefElement& e)
{
    // The stored value may begin with a colour tag, which is split off here: the caption goes on
    // to be drawn and the colour goes to the label colours below. Unicode notation is resolved
    // first, then the variables.
    const LabelCaption lc = Design_LabelCaption(e.elementValue);
    // Takes the place of the host screens when the editor's state has none, so that the
    // substitution gets a valid pointer to an empty collection.
    const colRecoScreens none;
    label->caption = ScreenReco_Design_SubstituteVariables(ScreenReco_Design_ParseUnicode(lc.caption),
                                                            state_.imagePath,
                                                            state_.hostScreens ? state_.hostScreens : &none,
                                                            state_.originalID, host);
    QFont f = label->font();
    const QString family = Design_LabelFont(e.elementAttributes);
    if (!family.isEmpty())
        f.setFamily(family);
    // The font grows with the label's height in rows: a 10 point cell font and a height of 3 give
    // 30 points. A height of 0 counts as 1, and the outer limit of 1.0 keeps the size positive, as
    // setPointSizeF requires.
    f.setPointSizeF(qMax(1.0, cellFont_.pointSizeF() * qMax<int>(1, e.elementHeight)));
    // For a label elementLength holds the style and not a length: 1 is bold, 2 is italic, anything
    // else is plain. The dialog's style options use the same numbers.
    f.setBold(e.elementLength == 1);
    f.setItalic(e.elementLength == 2);
    label->setFont(f);
    // The first cell's rectangle gives the origin and the cell size; row, column, width and height
    // are counted in cells. A change of the cell font therefore calls for the geometry to be set
    // again.
    label->setGeometry(Design_ControlRect(pageGrid->cellRect(0), e.elementRow, e.elementCol, e.elementWidth,
                                          e.elementHeight));
    label->labelColours = ScreenReco_Design_GUILabel_Colours(e.elementForeGround, e.elementBackGround, lc.colour);
    // For a label elementHostCol holds the alignment: 0 is centred, 4 is right, and other values,
    // including the 2 the dialog stores, are left.
    label->labelAlignment = e.elementHostCol == 0 ? Qt::AlignHCenter : e.elementHostCol == 4 ? Qt::AlignRight
                                                                                             : Qt::AlignLeft;
    label->show();
    label->raise();
    label->update();
}

void frmScreenDesigner::ScreenReco_Design_Element_Configure_GUIButton(GuiControl* button, const clsRefElement& e)
{
    QFont f = button->font();
    f.setPointSizeF(cellFont_.pointSizeF());
    button->setFont(f);
    // The element is looked up at each paint: the face follows the element the tag names.
    button->faceSource = [this, button]() {
        const auto element = ScreenReco_Design_GetGUIReformatElement(*button);
        return element ? Design_GUIButtonFace(*element, host) : ButtonFace{};
    };
    button->setGeometry(Design_ControlRect(pageGrid->cellRect(0), e.elementRow, e.elementCol, e.elementWidth,
                                           e.elementHeight));
    // Buttons are reused from the pool, so the tip is set even when there is none for this key:
    // value() then returns an empty string, which clears the tip of the element shown before.
    button->setToolTip(buttonTips.value(e.key));
    button->raise();
    button->show();
    button->update();
}

// Unlike the page's own buttons these have a fixed 10 point font and are one row high. They get no
// tag here; ScreenReco_Design_Element_AddCopyBlockButtons adds it afterwards.
void frmScreenDesigner::ScreenReco_Design_Element_Configure_GUICopyBlockButton(GuiControl* button, int col, int row,
                                                                               int width)
{
    QFont f = button->font();
    f.setPointSize(10);
    button->setFont(f);
    // Design_ControlRect takes the row first, while this method takes the column first.
    button->setGeometry(Design_ControlRect(pageGrid->cellRect(0), row, col, width, 1));
    button->raise();
    button->show();
    button->update();
}

void frmScreenDesigner::ScreenReco_Design_Element_Configure_GUIField(GuiControl* field, const clsRefElement& e)
{
    // The face is worked out first because the font size and the size in cells come from it; the
    // element itself supplies just the row and column.
    field->field = Design_GUIFieldFace(e, host);
    QFont f = field->font();
    f.setPointSizeF(qMax(1.0, field->field.pointSize));
    f.setBold(true);
    field->setFont(f);
    field->setGeometry(Design_ControlRect(pageGrid->cellRect(0), e.elementRow, e.elementCol, field->field.widthCells,
                                          field->field.heightCells));
    field->raise();
    field->show();
    field->update();
}

void frmScreenDesigner::ScreenReco_Design_Element_AddCopyBlockButtons(const clsRefElement& block)
{
    // The program's tap spots are copied into a plain list, the form Design_CopyBlockButtons
    // takes. It derives the buttons from them and from the page text, so page.text has to be
    // current before this runs.
    QList<std::shared_ptr<clsSpot>> spots(tapSpots.begin(), tapSpots.end());
    QString error;
    const QList<CopyBlockButton> buttons = Design_CopyBlockButtons(block, page.text, page.cols, spots, &error);
    const QString blockTag = positionTag(block);
    for (const CopyBlockButton& b : buttons) {
        GuiControl* c = ScreenReco_Design_Element_NewGUICopyBlockButton();
        ScreenReco_Design_Element_Configure_GUICopyBlockButton(c, b.col, b.row, b.width);
        // The position part leads back to the block when a button is pressed, and the caption
        // keeps the buttons of one block apart.
        c->tag = blockTag + b.caption;
        c->update();
    }
    // Shown after the loop, so buttons that were returned along with an error are still on the
    // page.
    if (!error.isEmpty())
        ShowUnexpectedError("ScreenReco_Design_Element_AddCopyBlockButtons", std::runtime_error(error.toStdString()));
}

// --- pictures ---------------------------------------------------------------------------------

bool frmScreenDesigner::waitForDownload(const QString& url, const QString& file, bool* timedOut)
{
    // Both flags must be down before the download starts, or the outcome of the previous picture
    // would end the loop below at once.
    DownloadComplete = false;
    DownloadFailed = false;
    if (timedOut)
        *timedOut = false;
    if (auto* bar = qobject_cast<QStatusBar*>(status->parentWidget()); bar && pbarRenderStatus)
        StatusBar_EmbedProgressBar(bar, pbarRenderStatus, 2);
    urlDownload->DownloadStart(url, file, URLDownload::kNoCache);
    // The window stays responsive while it waits; it may be hidden meanwhile.
    const QPointer<frmScreenDesigner> alive(this);
    // The pointer is tested before the flags because they are members of the window: processEvents
    // may let it be destroyed, and then neither they nor the progress bar may be touched.
    while (alive && !DownloadComplete && !DownloadFailed) {
        // A timeout ends the wait with DownloadComplete still false, so the caller sees a failure,
        // and timedOut lets it word the message differently.
        if (urlDownload->duration() > kDownloadLimitMs) {
            urlDownload->DownloadCancel();
            if (timedOut)
                *timedOut = true;
            break;
        }
        // Runs the event loop so that the download's signals can reach the flags and the window
        // can repaint. The 50 ms limit brings control back often enough to check the time. Other
        // handlers of the window may run in here too, so its state can change during a wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!alive)
        return false;
    if (pbarRenderStatus)
        pbarRenderStatus->hide();
    return DownloadComplete;
}

// The element is not const because its elementAttributes keep the local file of the picture
// between drawings. readBackGraphical leaves them blank for an image, so an element fresh from the
// dialog has its picture resolved again.
void frmScreenDesigner::ScreenReco_Design_Element_Configure_GUIImage(GuiControl* box, clsRefElement& e)
{
    const colRecoScreens none;
    // Variables are replaced before the source is classified, since a variable may be what makes
    // it a URL or a path.
    const QString source = ScreenReco_Design_SubstituteVariables(
        e.elementValue, state_.imagePath, state_.hostScreens ? state_.hostScreens : &none, state_.originalID, host);
    const ImageSource where = Design_ImageSource(source, imagesFolder());
    // A local path is written again at each drawing, so a change in what the variables stand for
    // is picked up. A URL is resolved only while the attributes are blank.
    if (!where.url) {
        e.elementAttributes = where.file;
    } else if (e.elementAttributes.trimmed().isEmpty()) {
        // Downloaded once per element; a failed one stays failed ("***ERROR***").
        e.elementAttributes = where.file;
        QDir().mkpath(imagesFolder());
        // The element already holds the file name at this point, so a drawing that the event loop
        // starts during the wait finds it filled and does not begin the same download again.
        if (!waitForDownload(source.trimmed(), where.file))
            e.elementAttributes = QStringLiteral("***ERROR***");
    }
    box->setGeometry(Design_ControlRect(pageGrid->cellRect(0), e.elementRow, e.elementCol, e.elementWidth,
                                        e.elementHeight));
    // Set before the picture is flattened, because this colour shows through wherever the picture
    // is transparent.
    box->backColour = Design_ImageBackColour(page.dynamicBackgroundFile, currentBackgroundColor);
    QImage picture;
    // False both for the error mark and for a file that cannot be read. The flag is also passed to
    // Design_ImageFit, which can then tell the replacement picture from the real one.
    const bool good = e.elementAttributes != QLatin1String("***ERROR***") && picture.load(e.elementAttributes);
    if (!good)
        picture.load(programFolder() + QLatin1Char('/') + QLatin1String(kBadImage));   // its failure is ignored
    QImage flat;
    if (!picture.isNull()) {
        // Flattened onto the box colour, as the hidden source box draws it.
        flat = QImage(picture.size(), QImage::Format_RGB32);
        // An RGB32 image has no transparency and starts out uninitialised, so it has to be filled
        // completely before the picture is drawn over it.
        flat.fill(QColor::fromRgb(box->backColour));
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
    }
    box->picture = flat;
    // For an image the foreground and background fields hold the horizontal and vertical
    // alignment. The box size is read from the control, so setGeometry must have run before. When
    // even the replacement could not be loaded, flat is null and its size is 0 by 0.
    box->pictureRect = Design_ImageFit(e.elementForeGround, e.elementBackGround, good, flat.width(), flat.height(),
                                       box->width(), box->height());
    box->borderColour = Design_ImageBorderColour(e.elementHostCol);
    box->show();
    box->raise();
    box->update();
}

void frmScreenDesigner::ScreenReco_Design_PaintBackground()
{
    const QString source = page.dynamicBackgroundFile;
    // No background: a null picture and an invalid colour take away whatever backdrop an earlier
    // page or setting left on the grid.
    if (source.trimmed().isEmpty()) {
        pageGrid->setBackdrop({}, 1, QColor());
        return;
    }
    // A plain colour is written as "[rgb " with six digits and "]", which makes 5 + 6 + 1 = 12
    // characters. The length test keeps a longer text that merely starts alike from being taken
    // for a colour.
    if (source.size() == 12 && source.startsWith(QLatin1String("[rgb")) && source.endsWith(QLatin1Char(']'))) {
        pageGrid->setBackdrop({}, 1, QColor::fromRgb(Design_ImageBackColour(source, QString())));
        return;
    }
    const colRecoScreens none;
    const ImageSource where = Design_ImageSource(source.trimmed(), imagesFolder());
    if (!where.url) {
        // A local file is resolved at each painting. Variables are replaced only for a source that
        // contains the network path variable; otherwise the path worked out by Design_ImageSource
        // is used.
        guiBGFileName = source.contains(QLatin1String("%networkimagepath%"))
                            ? ScreenReco_Design_SubstituteVariables(source, state_.imagePath,
                                                                    state_.hostScreens ? state_.hostScreens : &none,
                                                                    state_.originalID, host)
                            : where.file;
    } else if (guiBGFileName.trimmed().isEmpty()) {
        // Downloaded once per window.
        guiBGFileName = Design_BackgroundDownloadFile(source.trimmed(), imagesFolder());
        // The download needs the folder to be there; mkpath also creates missing parents and does
        // no harm when it exists.
        QDir().mkpath(imagesFolder());
        bool timedOut = false;
        if (!waitForDownload(source.trimmed(), guiBGFileName, &timedOut)) {
            // The mark is not blank, so later paintings neither try again nor repeat the message.
            // graphicalAdd and graphicalUpdate clear the name once a background has been stored,
            // which allows a new attempt.
            guiBGFileName = QStringLiteral("***ERROR***");
            ui::MsgBox((timedOut ? QStringLiteral("Timeout downloading image from URL:")
                                 : QStringLiteral("Could not download image from URL:"))
                           + QStringLiteral("\r\n\r\n") + source,
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Graphical Background Image Download"));
        }
    }
    QImage picture;
    if (guiBGFileName == QLatin1String("***ERROR***") || !picture.load(guiBGFileName))
        picture.load(programFolder() + QLatin1Char('/') + QLatin1String(kBadImage));
    // The style is the number chosen in the dialog's style list and stored with the page; black is
    // passed as the colour to go with the picture.
    pageGrid->setBackdrop(picture, page.dynamicBackgroundStyle, QColor(Qt::black));
}

// --- mouse on the controls --------------------------------------------------------------------

void frmScreenDesigner::guiPress(GuiControl& c, QMouseEvent* e)
{
    if (!pageDesign())
        return;   // the preview's buttons take no input
    const auto element = ScreenReco_Design_GetGUIReformatElement(c);
    // The old highlight is removed while selectedReformatElement still names the old element, and
    // the new one is set after the change. Either may be nullptr, so Highlight has to accept that.
    // A control without an element clears the selection.
    Highlight(selectedReformatElement, false);
    selectedReformatElement = element;
    Highlight(selectedReformatElement, true);
    if (!element)
        return;
    // Copy-block buttons can be selected and offer a menu but cannot be dragged, because their
    // place follows from the block. On a page that may not be changed the press just selects.
    if (c.kind == GuiKind::CopyBlockButton) {
        if (e->button() == Qt::RightButton && editable)
            openMenu(MenuContext::CopyBlockButton, element);
        return;
    }
    if (!editable)
        return;
    // Cleared before anything is armed, so that the early return for a field that is too wide does
    // not leave the drag of an earlier press in force.
    dragging_ = false;
    dragArmed_ = false;
    dragElement_.reset();
    if (e->button() == Qt::LeftButton) {
        int cols = element->elementWidth, rows = element->elementHeight;
        if (c.kind == GuiKind::Field) {
            // A field's width in cells comes from its format number or, when the format is blank,
            // from length times height. Length 20 and height 2 give 40 cells: starting at column
            // 41 of 80 it ends at 41 + 40 - 1 = 80 and may be dragged, while at column 45 it would
            // end at 84 and is left where it is.
            const int format = int(Val(element->elementInputFormat));
            cols = element->elementInputFormat.trimmed().isEmpty() ? element->elementLength * element->elementHeight
                                                                   : format;
            if (element->elementCol + cols - 1 > page.cols)
                return;
        }
        dragElement_ = element;
        dragArmed_ = true;
        // At least one cell each way, so that an element stored with a width or height of 0 still
        // has an extent to drag.
        dragCols_ = qMax(1, cols);
        dragRows_ = qMax(1, rows);
        // The pressed point in the control's own coordinates, that is, how far inside the element
        // the mouse took hold. guiMove and guiRelease instead pass on points of the page grid.
        dragOffset_ = e->position().toPoint();
        // The drag starts out on the element's present cell, with row and column counted from 1 as
        // the element stores them.
        dragCell_ = {element->elementRow, element->elementCol};
    } else if (e->button() == Qt::RightButton && e->modifiers() == Qt::NoModifier) {
        const MenuContext context = c.kind == GuiKind::Button  ? MenuContext::GraphicalButton
                                    : c.kind == GuiKind::Label ? MenuContext::GraphicalLabel
                                    : c.kind == GuiKind::Image ? MenuContext::GraphicalImage
                                                               : MenuContext::GraphicalField;
        openMenu(context, element);
    }
}

void frmScreenDesigner::guiMove(GuiControl& c, QMouseEvent* e)
{
    // Mouse events arrive in the control's coordinates and the page handlers expect the grid's, so
    // the point is mapped before it is handed on.
    const QPoint at = c.mapTo(pageGrid, e->position().toPoint());
    if (!dragArmed_) {
        // With no drag under way the status line shows the element's first cell, not the cell
        // under the mouse. Row 3, column 5 on 80 columns gives (3 - 1) * 80 + 5 - 1 = 164, counted
        // from 0.
        if (const auto element = ScreenReco_Design_GetGUIReformatElement(c))
            updateStatus((element->elementRow - 1) * page.cols + element->elementCol - 1, page.cols);
        return;
    }
    // From here on the drag is the same as for a text element, so both kinds follow the same code
    // in pageMove.
    pageMove(pageGrid->cellAt(at), at);
}

void frmScreenDesigner::guiRelease(GuiControl& c, QMouseEvent* e)
{
    // Passed on for every release, including those after a plain click, so pageRelease has to cope
    // with a drag that was not armed.
    pageRelease(c.mapTo(pageGrid, e->position().toPoint()));
}

void frmScreenDesigner::guiDoubleClick(GuiControl& c)
{
    if (!editable || !pageDesign())
        return;
    const auto element = ScreenReco_Design_GetGUIReformatElement(c);
    // Qt delivers the first press before the double click, so guiPress has normally selected this
    // element by now. If the selection has changed in between, nothing is opened.
    if (element && element == selectedReformatElement)
        Element_Update();
}

// --- add and update through the element dialog -------------------------------------------------

void frmScreenDesigner::setUpGraphical(frmScreenRecoElement& d, const QString& kind, const QString& caption, int row,
                                       int col, const clsRefElement* from, bool update)
{
    // Three cases share this method: a new element (from is nullptr), a paste (from is the copied
    // element) and an update (from is the element itself). An update reads from without a test, so
    // it must be given one.
    const int build = serverBuild();
    // A copied element without a value counts as nothing to paste for labels and buttons, which
    // then get the defaults of a new one.
    const bool withValue = from && !from->elementValue.isEmpty();
    if (kind == QLatin1String("guilabel")) {
        d.showGraphicalFrame(10, caption, build);
        d.txtGUIRow->setText(QString::number(row));
        d.txtGUICol->setText(QString::number(col));
        // Added as the last entry on purpose: the colour tag below selects it as count() - 1, and
        // readBackGraphical recognises it by its text.
        d.lbForeColor[4]->addItem(QStringLiteral("RGB"));
        const bool background = !page.dynamicBackgroundFile.trimmed().isEmpty();
        int fore = 0, back = background ? 0 : 8;
        // An update keeps the element's own colours. A paste prefers those last accepted in this
        // dialog over the copied ones. The foreground is stored counted from 1, so "3" is list
        // index 2; the background is stored as the index itself.
        if (update) {
            fore = int(Val(from->elementForeGround)) - 1;
            back = int(Val(from->elementBackGround));
        } else if (lastForeColorIndex >= 0) {
            fore = lastForeColorIndex;
            back = lastBackColorIndex;
        } else if (withValue) {
            fore = int(Val(from->elementForeGround)) - 1;
            back = int(Val(from->elementBackGround));
        }
        if (withValue || update) {
            const QString value = from->elementValue;
            d.txtGUILabelCaption->setText(value);
            // For "[rgb 12ab34]Hello" the bracket is at position 11, mid(5, 6) gives "12ab34" and
            // mid(12) gives "Hello". The tag is taken out of the caption box because
            // readBackGraphical puts it back in front. A tag with no caption after it is not
            // split.
            if (value.size() > 12 && value.startsWith(QLatin1String("[rgb ")) && value.at(11) == QLatin1Char(']')) {
                d.buttonBackgroundColor = value.mid(5, 6);
                d.txtGUILabelCaption->setText(value.mid(12));
                fore = d.lbForeColor[4]->count() - 1;
            } else {
                // Gives the RGB choice a complete six-digit colour to start from, should the user
                // switch to it; readBackGraphical writes the tag only for six characters.
                d.buttonBackgroundColor = QStringLiteral("000000");
            }
            d.txtGUIHeight->setText(QString::number(from->elementHeight));
            d.txtGUIWidth->setText(QString::number(from->elementWidth));
            // The options are indexed by the stored value, so just 0, 2 and 4 may pass; any other
            // number becomes 0, centred.
            const int align = from->elementHostCol == 2 || from->elementHostCol == 4 ? from->elementHostCol : 0;
            d.optGUILabelAlign[align]->setChecked(true);
            d.optGUILabelStyle[qBound(0, int(from->elementLength), 2)]->setChecked(true);
            d.guiLabelFonts = from->elementAttributes;
            d.txtGUITapScript->setText(from->elementScript);
        } else {
            // A new label always starts black on transparent or white.
            d.txtGUILabelCaption->clear();
            d.txtGUIHeight->setText(QStringLiteral("1"));
            d.txtGUIWidth->setText(QStringLiteral("10"));
            fore = 0;
            back = background ? 0 : 8;
            d.optGUILabelAlign[0]->setChecked(true);
            d.optGUILabelStyle[0]->setChecked(true);
            // The format is device type, "~" and font name, as Design_SelectFonts edits it.
            // "[designer]" is the device type that stands for this window.
            d.guiLabelFonts = QStringLiteral("[designer]~Roboto");
            d.txtGUITapScript->clear();
        }
        // Keeps stored numbers within the lists: a foreground of "0" gives index -1 and is raised
        // to 0, and a number past the end picks the last entry.
        d.lbForeColor[4]->setCurrentIndex(qBound(0, fore, d.lbForeColor[4]->count() - 1));
        d.lbBackColor[4]->setCurrentIndex(qBound(0, back, d.lbBackColor[4]->count() - 1));
        d.picButtonSample->setVisible(d.lbForeColor[4]->currentText() == QLatin1String("RGB"));
        d.cmdFonts->show();
    } else if (kind == QLatin1String("guibutton")) {
        d.showGraphicalFrame(11, caption, build);
        d.txtButtonRow->setText(QString::number(row));
        d.txtButtonCol->setText(QString::number(col));
        if (withValue || update) {
            d.txtButtonHeight->setText(QString::number(from->elementHeight));
            d.txtButtonWidth->setText(QString::number(from->elementWidth));
            d.txtButtonHostRow->setText(QString::number(from->elementHostRow));
            d.txtButtonHostCol->setText(QString::number(from->elementHostCol));
            d.txtButtonRegex->setText(from->elementInputFormat);
            CaptionTag tag;
            // The caption is stored with its colours and alignment in a tag, which is split off
            // here and joined again by Caption_AddRgbTag. Parts the tag does not give are skipped
            // below, so the dialog keeps its own values for them.
            d.txtButtonCaption->setText(ScreenReco_Design_Element_ParseCaption(from->elementValue, &tag));
            if (!tag.background.isEmpty())
                d.buttonBackgroundColor = tag.background;
            if (!tag.caption.isEmpty())
                d.buttonCaptionColor = tag.caption;
            if (!tag.border.isEmpty())
                d.buttonBorderColor = tag.border;
            if (!tag.alignment.isEmpty())
                d.buttonCaptionAlignment = tag.alignment;
            d.txtButtonScript->setText(from->elementScript);
        } else {
            d.txtButtonHeight->setText(QStringLiteral("1"));
            d.txtButtonWidth->setText(QStringLiteral("10"));
            d.txtButtonHostRow->setText(QStringLiteral("0"));
            d.txtButtonHostCol->setText(QStringLiteral("0"));
            d.txtButtonRegex->clear();
            d.txtButtonCaption->clear();
            d.txtButtonScript->clear();
        }
        // A new button shows the colour sample for every build, while an update shows it only from
        // build 149 on.
        d.picButtonSample->setVisible(!update || build > 148);
        // Below build 151 the expression and the host position cannot be entered. The boxes are
        // emptied as well as disabled, so readBackGraphical finds them blank and values the
        // element held before are not carried over.
        if (build < 151) {
            for (QLineEdit* box : {d.txtButtonRegex, d.txtButtonHostRow, d.txtButtonHostCol}) {
                box->clear();
                box->setEnabled(false);
                box->setStyleSheet(QStringLiteral("background-color: palette(button);"));
            }
        }
    } else if (kind == QLatin1String("guiimage")) {
        // An image keeps its horizontal and vertical alignment in the two colour fields, and its
        // border choice in elementHostCol. For an update the stored alignments are passed through
        // GraphicFrames_ImageAlignment; a pasted one is taken as it was copied.
        d.imageAlignHorizontal = from ? from->elementForeGround : QString();
        d.imageAlignVertical = from ? from->elementBackGround : QString();
        if (update) {
            d.imageAlignHorizontal = GraphicFrames_ImageAlignment(d.imageAlignHorizontal);
            d.imageAlignVertical = GraphicFrames_ImageAlignment(d.imageAlignVertical);
        }
        d.showGraphicalFrame(10, caption, build);
        d.txtGUIRow->setText(QString::number(row));
        d.txtGUICol->setText(QString::number(col));
        d.lbBackColor[4]->setCurrentIndex(from ? qBound(0, int(from->elementHostCol), d.lbBackColor[4]->count() - 1) : 0);
        d.txtGUILabelCaption->setText(from ? from->elementValue : QString());
        d.txtGUILabelCaption->setToolTip(update ? QStringLiteral("Enter the URL or Path of the Grapical Image File")
                                                : QStringLiteral("Enter the URL or Path of the Graphical Image File"));
        d.txtGUIHeight->setText(QString::number(from ? from->elementHeight : 0));
        d.txtGUIWidth->setText(QString::number(from ? from->elementWidth : 0));
        d.txtGUITapScript->setText(from ? from->elementScript : QString());
    } else {
        d.showGraphicalFrame(9, caption, build);
        // The background has no cell, so its element uses the fields differently: elementRow is
        // the opacity, elementCol the style from 0 to 2, and elementIsGUI the persistent flag. The
        // row and column passed in are ignored, and a new background starts with opacity 100 and
        // style 1.
        d.ckGUIBGPersistent->setChecked(update && from->elementIsGUI);
        d.txtGUIBGImageFile->setText(update ? from->elementValue : QString());
        d.txtGUIBGImageOpacity->setText(update ? QString::number(from->elementRow) : QStringLiteral("100"));
        d.lbGUIBGStyle->setCurrentIndex(update ? qBound(0, int(from->elementCol), 2) : 1);
    }
}

void frmScreenDesigner::readBackGraphical(frmScreenRecoElement& d, const QString& kind, clsRefElement& e)
{
    // Starts from an empty element, so whatever the branch for this kind does not set keeps its
    // default. A field that must survive an update therefore has to be shown by setUpGraphical and
    // read back here.
    e = clsRefElement{};
    e.elementType = kind;
    if (kind == QLatin1String("guilabel")) {
        e.elementRow = num(d.txtGUIRow);
        e.elementCol = num(d.txtGUICol);
        e.elementHostCol = d.optGUILabelAlign[2]->isChecked() ? 2 : d.optGUILabelAlign[4]->isChecked() ? 4 : 0;
        e.elementLength = d.optGUILabelStyle[1]->isChecked() ? 1 : d.optGUILabelStyle[2]->isChecked() ? 2 : 0;
        e.elementValue = d.txtGUILabelCaption->text();
        // Puts back the tag that setUpGraphical took off the caption. With any other colour chosen
        // no tag is written, and the label goes by its list index again.
        if (d.lbForeColor[4]->currentText() == QLatin1String("RGB") && d.buttonBackgroundColor.size() == 6)
            e.elementValue = QStringLiteral("[rgb ") + d.buttonBackgroundColor + QStringLiteral("]") + e.elementValue;
        // The reverse of the reading in setUpGraphical: list index 2 is stored as "3", while the
        // background index is stored without the shift.
        e.elementForeGround = QString::number(d.lbForeColor[4]->currentIndex() + 1);
        e.elementBackGround = QString::number(d.lbBackColor[4]->currentIndex());
        e.elementHeight = num(d.txtGUIHeight);
        e.elementWidth = num(d.txtGUIWidth);
        e.elementAttributes = d.guiLabelFonts;
        e.elementScript = d.txtGUITapScript->text();
        // Remembered for the next label pasted in this window, even if storeNew then turns this
        // one down.
        lastForeColorIndex = d.lbForeColor[4]->currentIndex();
        lastBackColorIndex = d.lbBackColor[4]->currentIndex();
    } else if (kind == QLatin1String("guibutton")) {
        e.elementRow = num(d.txtButtonRow);
        e.elementCol = num(d.txtButtonCol);
        e.elementValue = Caption_AddRgbTag(d.buttonBackgroundColor, d.buttonCaptionColor, d.buttonBorderColor,
                                           d.buttonCaptionAlignment, d.txtButtonCaption->text());
        e.elementHeight = num(d.txtButtonHeight);
        e.elementWidth = num(d.txtButtonWidth);
        e.elementHostCol = num(d.txtButtonHostCol);
        e.elementHostRow = num(d.txtButtonHostRow);
        e.elementScript = d.txtButtonScript->text();
        e.elementInputFormat = d.txtButtonRegex->text();
    } else if (kind == QLatin1String("guiimage")) {
        e.elementRow = num(d.txtGUIRow);
        e.elementCol = num(d.txtGUICol);
        e.elementForeGround = d.imageAlignHorizontal;
        e.elementBackGround = d.imageAlignVertical;
        e.elementValue = d.txtGUILabelCaption->text();
        e.elementHeight = num(d.txtGUIHeight);
        e.elementWidth = num(d.txtGUIWidth);
        // A list with no choice has index -1, which is stored as 0.
        e.elementHostCol = qint16(qMax(0, d.lbBackColor[4]->currentIndex()));
        e.elementScript = d.txtGUITapScript->text();
    } else {
        e.elementRow = qint16(Design_RoundEven(Val(d.txtGUIBGImageOpacity->text())));
        e.elementCol = qint16(qMax(0, d.lbGUIBGStyle->currentIndex()));
        e.elementValue = d.txtGUIBGImageFile->text().trimmed();
        e.elementIsGUI = d.ckGUIBGPersistent->isChecked();
    }
}

void frmScreenDesigner::graphicalAdd(const QString& kind, int cellIndex, const std::shared_ptr<clsRefElement>& templ)
{
    // A page without columns is turned away as well, because the cell index is divided by
    // page.cols below.
    if (!graphicalKind(kind) || !thisRefScreen || page.cols <= 0)
        return;
    // Without a copied value, or for the background, the template is dropped and the dialog opens
    // as a plain "Add".
    const bool paste = templ && !templ->elementValue.isEmpty() && kind != QLatin1String("guibackgroundimage");
    const QString noun = kind == QLatin1String("guilabel")    ? QStringLiteral("Graphical Label")
                         : kind == QLatin1String("guibutton") ? QStringLiteral("Graphical Button")
                         : kind == QLatin1String("guiimage")  ? QStringLiteral("Graphical Image")
                                                              : QStringLiteral("Graphical Background Image");
    frmScreenRecoElement d(this);
    // The dialog lives on this stack frame, so the pointer to it is valid only while it is shown
    // and is reset right after showModal.
    dialog_ = &d;
    updating_.reset();
    ElementForm form;
    // The form is loaded with the text frame first; setUpGraphical then switches to the graphical
    // frame of the kind.
    form.frame = FrameString;
    form.caption = (paste ? QStringLiteral("Paste ") : QStringLiteral("Add ")) + noun;
    form.serverBuild = serverBuild();
    d.loadForm(form, state_);
    // The cell index counts from 0 and the dialog from 1: cell 164 on 80 columns becomes row 164 /
    // 80 + 1 = 3 and column 164 % 80 + 1 = 5.
    setUpGraphical(d, kind, form.caption, cellIndex / page.cols + 1, cellIndex % page.cols + 1,
                   paste ? templ.get() : nullptr, false);
    // Set after the boxes are filled, so the filling has no say in it. A paste counts as a change
    // at once and can be accepted as it is, while a new element has to be edited before it is
    // stored.
    d.ChangesMade = paste;
    d.showModal();
    dialog_ = nullptr;
    if (d.Cancel || !d.ChangesMade) {
        d.unload();
        return;
    }
    clsRefElement e;
    // Read before unload, while the dialog's controls still hold what was entered.
    readBackGraphical(d, kind, e);
    d.unload();
    // With nullptr as the second argument the element is added and replaces none. When storeNew
    // returns false, ChangesMade stays as it was.
    if (storeNew(e, nullptr)) {
        if (kind == QLatin1String("guibackgroundimage"))
            guiBGFileName.clear();
        ChangesMade = true;
    }
}

// Takes its kind from the old element, which must be one of the graphical kinds: whatever is not a
// label, button or image is handled as the background.
void frmScreenDesigner::graphicalUpdate(const std::shared_ptr<clsRefElement>& old)
{
    const QString kind = old->elementType;
    const QString noun = kind == QLatin1String("guilabel")    ? QStringLiteral("Graphical Label")
                         : kind == QLatin1String("guibutton") ? QStringLiteral("Graphical Button")
                         : kind == QLatin1String("guiimage")  ? QStringLiteral("Graphical Image")
                                                              : QStringLiteral("Graphical Background Image");
    frmScreenRecoElement d(this);
    dialog_ = &d;
    updating_ = old;
    ElementForm form;
    form.frame = FrameString;
    form.caption = QStringLiteral("Update ") + noun;
    form.serverBuild = serverBuild();
    d.loadForm(form, state_);
    setUpGraphical(d, kind, form.caption, old->elementRow, old->elementCol, old.get(), true);
    // Unlike a paste, an update that is accepted without any edit leaves the old element in place.
    d.ChangesMade = false;
    d.showModal();
    dialog_ = nullptr;
    updating_.reset();
    if (d.Cancel || !d.ChangesMade) {
        d.unload();
        return;
    }
    clsRefElement e;
    readBackGraphical(d, kind, e);
    d.unload();
    // The edited copy is a new object and old is passed along as the one it replaces, so old
    // itself is not altered in this method.
    if (storeNew(e, old)) {
        if (kind == QLatin1String("guibackgroundimage"))
            guiBGFileName.clear();
        ChangesMade = true;
    }
}

// --- the font list of a graphical label ----------------------------------------------------------

namespace {

// The row Copy took: kept by the list editor for the program run.
std::optional<FontRow>& copiedFontRow()
{
    // Empty until the first Copy. Being static it outlasts the editor window, so a row can be
    // copied from one label's list and pasted into another's.
    static std::optional<FontRow> row;
    return row;
}

// Shared by Add and Paste, so both keep the rule that a device type occurs once in the list,
// regardless of case: "ipad" is refused while "iPad" is there. ChangesMade is set only when a row
// was really added.
bool addFontRow(FrmNAT& w, const FontRow& r)
{
    for (const ui::ListRow* row : w.lvNAT->rows()) {
        if (row->text(0).compare(r.deviceType, Qt::CaseInsensitive) == 0) {
            ui::MsgBox(QStringLiteral("Device Type '") + r.deviceType
                           + QStringLiteral("' is not a unique value in the font list."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Duplicate Device Type"));
            return false;
        }
    }
    ui::ListRow* row = w.lvNAT->addRow(r.deviceType, r.deviceType, {r.fontName});
    if (!row)
        return false;
    w.lvNAT->setCurrentRow(row);
    w.ChangesMade = true;
    return true;
}

} // namespace

bool Design_SelectFonts(QString& fonts)
{
    QList<FontRow> rows;
    QString duplicate;
    // A stored list that breaks the rule of unique device types is not opened for editing. The
    // result is then false and fonts keeps its text, just as when the user changes nothing.
    if (!Design_FontRows(fonts, rows, &duplicate)) {
        ShowUnexpectedError("ScreenReco_Design_GUILable_SelectFonts",
                            std::runtime_error(("Device Type '" + duplicate + "' is listed twice in the font list.")
                                                   .toStdString()));
        return false;
    }
    ListEditorMode mode;
    mode.word = QStringLiteral("guilabel_fonts");
    mode.rightClick = ListEditorMode::RightClick::Editor;
    mode.add = [](FrmNAT& w) {
        // Asks for the device type and then the font; cancelling either, or a blank device type,
        // leaves the list alone. Only the family of the chosen font is kept.
        const auto type = ui::prompter().input(QStringLiteral("Device Type (\"*\" for every device, \"[designer]\" for "
                                                              "the designer):"),
                                               QStringLiteral("Add Font"), QStringLiteral("*"));
        if (!type || type->trimmed().isEmpty())
            return;
        const auto font = ui::prompter().font(QFont(QStringLiteral("Roboto")), QStringLiteral("Select Font"));
        if (!font)
            return;
        addFontRow(w, {type->trimmed(), font->family()});
    };
    mode.remove = [](FrmNAT& w) {
        if (ui::ListRow* row = w.lvNAT->currentRow()) {
            w.lvNAT->removeRow(row);
            w.ChangesMade = true;
        }
    };
    mode.copy = [](FrmNAT& w) {
        if (const ui::ListRow* row = w.lvNAT->currentRow())
            copiedFontRow() = FontRow{row->text(0), row->text(1)};
        w.popPaste->setEnabled(copiedFontRow().has_value());
    };
    mode.paste = [](FrmNAT& w) {
        // Pasting back into the list the row came from is refused as a duplicate, unless the
        // original has been removed in the meantime.
        if (copiedFontRow())
            addFontRow(w, *copiedFontRow());
    };
    mode.doubleClick = [](FrmNAT& w, ui::ListRow* row) {
        if (!row)
            return;
        // Changes the font of an existing row while its device type stays, so no duplicate can
        // arise. Choosing the same family again does not count as a change.
        const auto font = ui::prompter().font(QFont(row->text(1)), QStringLiteral("Select Font"));
        if (font && font->family() != row->text(1)) {
            row->setText(1, font->family());
            w.ChangesMade = true;
        }
    };
    FrmNAT w(mode);
    w.setWindowTitle(QStringLiteral("Select Fonts for Graphical Label"));
    w.showMenu(w.mnuFile, true);
    w.showMenu(w.mnuProcess, false);
    w.showMenu(w.mnuEdit, false);
    w.popEditor->setTitle(QStringLiteral("&Font"));
    w.popPaste->setEnabled(copiedFontRow().has_value());
    // Each column takes half of the scaled width less 30: a window width of 400 gives 400 * 15 / 2
    // - 30 = 2970, so the two together stay 60 below the full 6000.
    const double half = w.width() * 15.0 / 2 - 30;
    w.lvNAT->addColumn(QStringLiteral("Device Type"), half, Qt::AlignLeft, QStringLiteral("devicetype"));
    w.lvNAT->addColumn(QStringLiteral("Font Name"), half, Qt::AlignLeft, QStringLiteral("fontname"));
    w.lvNAT->setCheckBoxes(false);
    for (const FontRow& r : rows)
        w.lvNAT->addRow(r.deviceType, r.deviceType, {r.fontName});
    // Reset after the rows are loaded, so that only what the user does from here on decides the
    // result.
    w.ChangesMade = false;
    w.showModal();
    if (!w.ChangesMade)
        return false;
    // The list is rebuilt from the rows as they stand. Removing every row is a change too, so an
    // emptied list is also returned with true.
    QList<FontRow> edited;
    for (const ui::ListRow* row : w.lvNAT->rows())
        edited.append({row->text(0), row->text(1)});
    fonts = Design_FontListJoin(edited);
    return true;
}

// --- dynamic content ----------------------------------------------------------------------------

void frmScreenDesigner::ScreenReco_Design_LoadDynamicContentPreview()
{
    if (!thisRefScreen || !editable || !pageDesign())
        return;
    // Despite the wording, OK removes nothing yet. It leads on to the options, and the page stays
    // as it is until the last question below is answered with Yes.
    if (thisRefScreen->screenElements.Count() > 0
        && ui::MsgBox(QStringLiteral("This reformatted screen already contains reformatted elements. You may load dynamic "
                                     "content only on empty reformatted screens.\r\n\r\nClick OK to remove all existing "
                                     "reformatted elements and load dynamic content. Click Cancel to quit."),
                      ui::Buttons::OKCancel, ui::Icon::Question,
                      QStringLiteral("Screen already contains reformatted elements"))
               != ui::Answer::OK)
        return;
    ListEditorMode mode;
    mode.word = QStringLiteral("config_load_dynamic");
    mode.rightClick = ListEditorMode::RightClick::None;
    QString selection;
    bool confirmed = false;
    {
        // The window lives in its own block, so it is gone before the messages that follow;
        // selection and confirmed are declared outside to outlast it.
        FrmNAT w(mode, this);
        w.setWindowTitle(QStringLiteral("Configure Options for Loading Dynamic Content"));
        w.showMenu(w.mnuProcess, true);
        w.mnuImport->setText(QStringLiteral("&Load Dynamic Content"));
        w.showMenu(w.mnuEdit, true);
        for (QAction* a : {w.mnuEditSep, w.mnuEditScreen, w.mnuEditMap})
            if (a)
                a->setVisible(false);
        w.showMenu(w.mnuFile, false);
        w.showMenu(w.popEditor, false);
        // Keeps the options in the order Design_DynamicOptions returns them, which is also their
        // order in the selection.
        w.lvNAT->setSorted(false);
        w.lvNAT->setCheckBoxes(true);
        w.lvNAT->addColumn(QStringLiteral("Dynamic Content Option"), w.width() * 15.0 - 60, Qt::AlignLeft,
                           QStringLiteral("configfile"));
        for (const DynamicOption& o : Design_DynamicOptions(emulation(), page.guiSettings, tapSpots.Count() > 0)) {
            ui::ListRow* row = w.lvNAT->addRow(o.key, o.text);
            if (!row)
                continue;
            // A red option starts unticked whatever its default, and it is left out again when the
            // selection is collected, so ticking it by hand has no effect.
            row->setChecked(o.checked && !o.red);
            if (o.red)
                setRowRed(row, true);
        }
        w.lvNAT->clearSelectedRows();
        w.showModal();
        confirmed = w.ChangesMade;
        // The selection is made of the options' displayed texts, each after a line break.
        // ScreenReco_Design_LoadDynamicContentProcess searches it for words such as "Fields", so
        // rewording an option can change what is loaded or warned about.
        for (const ui::ListRow* row : w.lvNAT->rows())
            if (row->isChecked() && !isRedRow(row))
                selection += QStringLiteral("\r\n") + row->text(0);
    }
    if (!confirmed)
        return;
    if (selection.isEmpty()) {
        ui::MsgBox(QStringLiteral("You have not selected any dynamic options to be loaded."), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Load Dynamic Content Cancelled"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("You have selected the following dynamic options to be loaded:\r\n") + selection
                       + QStringLiteral("\r\n\r\nDo you wish to proceed with loading this dynamic content into your "
                                        "reformatted screen?"),
                   ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Load Dynamic Content"))
        == ui::Answer::Yes)
        ScreenReco_Design_LoadDynamicContentProcess(selection);
}

void frmScreenDesigner::ScreenReco_Design_LoadDynamicContentProcess(const QString& selection)
{
    // A notice without a choice, given when the page is smaller in either direction and something
    // tied to a host position was selected. A page of 80 by 20 for a host of 80 by 24 is enough to
    // bring it up.
    if ((page.cols < host.cols || page.rows < host.rows)
        && (selection.contains(QLatin1String("Add Dynamic Tap Spots")) || selection.contains(QLatin1String("Fields"))))
        ui::MsgBox(QStringLiteral("Your reformatted screen is smaller than the host screen.\r\nGraphical Buttons and "
                                  "Fields may be relocated on the reformatted screen."),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Dynamic content may be relocated"));
    // The selection is dropped before the content is generated, while the highlighted element is
    // still on the page; afterwards it would refer to an element that may be gone.
    Highlight(selectedReformatElement, false);
    selectedReformatElement.reset();
    // The tips are kept by element key and belong to the previous generation, so they are emptied
    // before Design_LoadDynamicContent fills them again.
    buttonTips.clear();
    const QList<std::shared_ptr<clsSpot>> spots(tapSpots.begin(), tapSpots.end());
    const DynamicResult r = Design_LoadDynamicContent(page, host, selection, spots, &buttonTips);
    ChangesMade = true;
    // The order matters: the page text is rebuilt first, then the cells are redrawn, and then the
    // controls are bound, since the copy-block buttons are worked out from page.text.
    ScreenReco_Design_LoadReformatMap(page, host);
    pageGrid->updateCells();
    ScreenReco_Design_RenderGraphics();
    ListLoad();
    // Reported last, when the page already shows what was generated. The error does not undo the
    // load, and ChangesMade stays set.
    if (!r.buttonsError.isEmpty())
        ui::MsgBox(r.buttonsError + QStringLiteral("\r\n\r\nPlease review your Regular Expression [regex] for syntax "
                                                   "errors and try again."),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("ScreenReco_Design_LoadDynamicContentTapSpots"));
}

} // namespace qv::admin
