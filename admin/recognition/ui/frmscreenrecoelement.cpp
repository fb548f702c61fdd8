/*
 * Shows and edits one element of a recognition screen in a modal dialog that holds a group box per
 * element kind and displays the one the form asks for. The installed runner drives it in a fixed
 * order: loadForm copies an ElementForm into the widgets, showModal runs the dialog, readForm
 * copies the widgets back, and unload stores the window placement and closes. Handlers for the API
 * and modifier type rebuild the dependent boxes, so loading calls them before it sets the values
 * those boxes hold. ChangesMade decides whether OK validates and whether Cancel asks, and loading_
 * keeps the dialog's own writes from raising it. Cancel and ChangesMade carry the outcome to the
 * caller.
 */
#include "admin/recognition/ui/frmscreenrecoelement.h"

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/errorbox.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/core/mainwindow.h"
#include "admin/core/startup.h"
#include "admin/recognition/elementcheck.h"
#include "admin/recognition/elementops.h"
#include "common/placement_widget.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QtMath>

#include <exception>

namespace qv::admin {

namespace {

// While this is set, showModal hands the dialog to it instead of running the event loop.
ElementDialogDriver g_driver;

// The index is the frame number: build gives caption i to frElement[i], and loadForm shows
// frElement[form.frame]. Moving an entry without moving its frame puts the wrong title on a group
// box.
const char* const kFrameCaptions[13] = {
    "Recognition String", "Screen Variable", "Auto-Response", "Host API", "Reformatting Constant",
    "Reformatting Variable", "Reformatting Copy Block", "Reformatting Input Field", "Input Modifier",
    "Graphical Background Image", "Graphical Label", "Graphical Button", "Tile Button",
};

// The object name matters beyond styling: control() looks boxes up by it when validation names the
// one to focus. The length limit is what keeps typed rows at two characters and columns at three.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// NoInsert keeps Enter from adding typed text to the list. Otherwise a typed value would become an
// entry with an index, and choiceOf could no longer tell it from an offered choice.
QComboBox* combo(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A script box is never shorter than the stated height nor than three lines of its font.
void setScriptHeight(QPlainTextEdit* box, int statedPixels)
{
    // The frame and the document margin each count twice, for top and bottom. With a frame of 1, a
    // margin of 4 and a line spacing of 15, the margins are 10 and three lines need 55 pixels, so
    // a stated height of 47 is raised to 55.
    const int margins = 2 * (box->frameWidth() + qCeil(box->document()->documentMargin()));
    box->setFixedHeight(qMax(statedPixels, 3 * box->fontMetrics().lineSpacing() + margins));
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* text)
{
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The choice of an editable combo: its index while the text is that entry's, else typed text.
KeyChoice choiceOf(const QComboBox* c)
{
    // Editing the text of a combo leaves its current index in place, so the index alone can be
    // stale. If entry 2 is "Enter" and the user makes it "Enter x", the texts differ and the
    // result is index -1 with the typed text.
    const int i = c->currentIndex();
    if (i >= 0 && c->itemText(i) == c->currentText())
        return {i, c->currentText()};
    return {-1, c->currentText()};
}

// Reverse of choiceOf. An index that lies within the list wins over the text; -1, or an index past
// the end of a shorter list, falls back to showing the text as typed. The combo must already be
// filled when this runs.
void setChoice(QComboBox* c, const KeyChoice& k)
{
    if (k.index >= 0 && k.index < c->count()) {
        c->setCurrentIndex(k.index);
    } else {
        c->setCurrentIndex(-1);
        c->setEditText(k.text);
    }
}

// Text that is not in the list gives index -1. An editable combo still shows it as typed text,
// while a fixed list is left with no selection, which reads back as an empty string.
void setComboText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text, Qt::MatchExactly);
    c->setCurrentIndex(i);
    if (c->isEditable())
        c->setEditText(text);
}

} // namespace

// Passing an empty driver brings back the normal modal run.
void setElementDialogDriver(ElementDialogDriver driver)
{
    g_driver = std::move(driver);
}

// Registers the function that opens this dialog for an element. The form is overwritten with the
// widget contents even after a cancel, so whoever receives it has to look at Cancel before using
// the values.
void installElementDialog()
{
    setElementDialogRunner([](ElementForm& form, const ScreenEditState& state) {
        // Without a main window the dialog simply has no parent.
        auto d = std::make_unique<frmScreenRecoElement>(mainWindow() ? mainWindow()->dialogParent() : nullptr);
        d->loadForm(form, state);
        d->showModal();
        form = d->readForm();
        // These two are copied after readForm because its result starts from the loaded form and
        // would otherwise bring back the flags as they were before the dialog ran.
        form.Cancel = d->Cancel;
        form.ChangesMade = d->ChangesMade;
        d->unload();
    });
}

// CustomizeWindowHint together with the title and close hints leaves just those two on the title
// bar. An exception from the placement setup is reported and construction goes on, so the dialog
// can still be used without its stored position.
frmScreenRecoElement::frmScreenRecoElement(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmScreenRecoElement"));
    setWindowTitle(QStringLiteral("Add Recognition String"));
    setModal(true);
    build();
    try {
        common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    } catch (const std::exception& e) {
        ShowUnexpectedError(" Form_Load ", e);
    }
}

frmScreenRecoElement::~frmScreenRecoElement() = default;

// Makes the widgets once, with every frame hidden; loadForm later picks the frame to show and
// fills it. Signals are connected here too, so any later write from code has to consider which of
// them fire on it.
void frmScreenRecoElement::build()
{
    auto* outer = new QVBoxLayout(this);
    for (int i = 0; i < 13; ++i) {
        frElement[i] = new QGroupBox(QString::fromLatin1(kFrameCaptions[i]), this);
        frElement[i]->setObjectName(QStringLiteral("frElement%1").arg(i));
        frElement[i]->hide();
        outer->addWidget(frElement[i]);
    }
    // One slot serves signals with different arguments, since Qt lets a slot take fewer than the
    // signal sends. It ends in changed(), which ignores it while a form is being loaded.
    const auto flag = [this] { changed(); };

    // Frame 0: recognition string.
    {
        auto* g = new QGridLayout(frElement[0]);
        txtStringRow = lineEdit(frElement[0], "txtStringRow", 2);
        txtStringCol = lineEdit(frElement[0], "txtStringCol", 3);
        txtStringData = lineEdit(frElement[0], "txtStringData", 100);
        ckCaseSensitive = checkBox(frElement[0], "ckCaseSensitive", "Case-Sensitive?");
        ckNotMatch = checkBox(frElement[0], "ckNotMatch", "Do Not Match?");
        g->addWidget(new QLabel(QStringLiteral("Screen Row:"), frElement[0]), 0, 0);
        g->addWidget(txtStringRow, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Screen Column:"), frElement[0]), 0, 2);
        g->addWidget(txtStringCol, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("String:"), frElement[0]), 1, 0);
        g->addWidget(txtStringData, 1, 1, 1, 3);
        g->addWidget(ckCaseSensitive, 2, 1);
        g->addWidget(ckNotMatch, 2, 3);
        for (QLineEdit* e : {txtStringRow, txtStringCol, txtStringData})
            connect(e, &QLineEdit::textChanged, this, flag);
        // The clicked signal comes from the user and not from setChecked, so code that sets a box
        // does not mark the dialog changed.
        for (QCheckBox* c : {ckCaseSensitive, ckNotMatch})
            connect(c, &QCheckBox::clicked, this, flag);
    }
    // Frame 1: screen variable.
    {
        auto* g = new QGridLayout(frElement[1]);
        txtVariableID = lineEdit(frElement[1], "txtVariableID", 100);
        txtVariableRow = lineEdit(frElement[1], "txtVariableRow", 2);
        txtVariableCol = lineEdit(frElement[1], "txtVariableCol", 3);
        txtVariableLength = lineEdit(frElement[1], "txtVariableLength", 3);
        txtVariableValue = lineEdit(frElement[1], "txtVariableValue", 100);
        g->addWidget(new QLabel(QStringLiteral("Variable ID:"), frElement[1]), 0, 0);
        g->addWidget(txtVariableID, 0, 1, 1, 5);
        g->addWidget(new QLabel(QStringLiteral("Screen Row:"), frElement[1]), 1, 0);
        g->addWidget(txtVariableRow, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Screen Column:"), frElement[1]), 1, 2);
        g->addWidget(txtVariableCol, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Length:"), frElement[1]), 1, 4);
        g->addWidget(txtVariableLength, 1, 5);
        g->addWidget(new QLabel(QStringLiteral("Static Value:"), frElement[1]), 2, 0);
        g->addWidget(txtVariableValue, 2, 1, 1, 5);
        for (QLineEdit* e : {txtVariableID, txtVariableRow, txtVariableCol, txtVariableLength, txtVariableValue})
            connect(e, &QLineEdit::textChanged, this, flag);
    }
    // Frame 2: auto-response.
    {
        auto* g = new QGridLayout(frElement[2]);
        cmbResponseInstance = combo(frElement[2], "cmbResponseInstance", true);
        // This list is asked for with fixed arguments and can be filled once. The one in the host
        // API frame depends on the server build, so loadForm refills it.
        cmbResponseInstance->addItems(ElementForm_Instances(false, 0));
        ckResonseOnlyFullScreen = checkBox(frElement[2], "ckResonseOnlyFullScreen", "Full-Screen Only");
        txtResponseScript = new QPlainTextEdit(frElement[2]);
        txtResponseScript->setObjectName(QStringLiteral("txtResponseScript"));
        // The filter records this box when it gains focus, so that a variable picked later is
        // inserted here.
        txtResponseScript->installEventFilter(this);
        setScriptHeight(txtResponseScript, ui::twipsToPixelsY(700, this));
        lbTransitionScreenID2 = combo(frElement[2], "lbTransitionScreenID2", false);
        g->addWidget(new QLabel(QStringLiteral("Screen Instance:"), frElement[2]), 0, 0);
        g->addWidget(cmbResponseInstance, 0, 1);
        g->addWidget(ckResonseOnlyFullScreen, 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Response Script:"), frElement[2]), 1, 0, Qt::AlignTop);
        g->addWidget(txtResponseScript, 1, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Transition Screen:"), frElement[2]), 2, 0);
        g->addWidget(lbTransitionScreenID2, 2, 1, 1, 2);
        connect(cmbResponseInstance, &QComboBox::editTextChanged, this, flag);
        connect(ckResonseOnlyFullScreen, &QCheckBox::clicked, this, flag);
        connect(lbTransitionScreenID2, &QComboBox::activated, this, flag);
        // Cutting the text calls setPlainText, which fires this slot again from inside itself. The
        // nested run finds exactly 512 characters and cuts nothing, so it ends there; a
        // 600-character paste into an empty box keeps its first 512.
        connect(txtResponseScript, &QPlainTextEdit::textChanged, this, [this] {
            // At most 512 characters, pastes included.
            if (txtResponseScript->toPlainText().size() > 512)
                txtResponseScript->setPlainText(txtResponseScript->toPlainText().left(512));
            changed();
        });
    }
    // Frame 3: host API.
    {
        auto* g = new QGridLayout(frElement[3]);
        cmbHostAPIInstance = combo(frElement[3], "cmbHostAPIInstance", true);
        ckAPIOnlyFullScreen = checkBox(frElement[3], "ckAPIOnlyFullScreen", "Full-Screen Only");
        cmbHostAPI = combo(frElement[3], "cmbHostAPI", false);
        lblAPIArguments = new QLabel(QStringLiteral("API Arguments:"), frElement[3]);
        cmbHostAPIArguments = combo(frElement[3], "cmbHostAPIArguments", false);
        txtAPIData = new QPlainTextEdit(frElement[3]);
        txtAPIData->setObjectName(QStringLiteral("txtAPIData"));
        txtAPIData->installEventFilter(this);
        setScriptHeight(txtAPIData, ui::twipsToPixelsY(700, this));
        lblTransition3 = new QLabel(QStringLiteral("Transition Screen:"), frElement[3]);
        lbTransitionScreenID3 = combo(frElement[3], "lbTransitionScreenID3", false);
        lblTamselActivity = new QLabel(QStringLiteral("Tamsel Activity Stream:"), frElement[3]);
        lbTamselActivityStream = combo(frElement[3], "lbTamselActivityStream", false);
        lbTamselActivityStream->setToolTip(
            QStringLiteral("Select the Tamsel Activity Stream to which this event will apply"));
        g->addWidget(new QLabel(QStringLiteral("Screen Instance:"), frElement[3]), 0, 0);
        g->addWidget(cmbHostAPIInstance, 0, 1);
        g->addWidget(ckAPIOnlyFullScreen, 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Host API:"), frElement[3]), 1, 0);
        g->addWidget(cmbHostAPI, 1, 1, 1, 2);
        g->addWidget(lblAPIArguments, 2, 0, Qt::AlignTop);
        auto* args = new QVBoxLayout();
        args->addWidget(cmbHostAPIArguments);
        args->addWidget(txtAPIData);
        g->addLayout(args, 2, 1, 1, 2);
        g->addWidget(lblTamselActivity, 3, 0);
        g->addWidget(lbTamselActivityStream, 3, 1, 1, 2);
        g->addWidget(lblTransition3, 4, 0);
        g->addWidget(lbTransitionScreenID3, 4, 1, 1, 2);
        connect(cmbHostAPIInstance, &QComboBox::editTextChanged, this, flag);
        // The activated signal comes only from a pick by the user. That lets loadForm set the
        // instance and then apply the form's own enabled and shown states without this handler
        // undoing them.
        connect(cmbHostAPIInstance, &QComboBox::activated, this, [this] { cmbHostAPIInstance_Click(); });
        connect(ckAPIOnlyFullScreen, &QCheckBox::clicked, this, flag);
        // Unlike activated, currentIndexChanged also fires when code changes the selection, which
        // is why loadForm blocks the signals of this combo while it refills it and then calls the
        // handler itself.
        connect(cmbHostAPI, &QComboBox::currentIndexChanged, this, [this] { cmbHostAPI_Click(); });
        // The argument list and the text box are two views of one value. A pick writes its number
        // into the text, and a change of the text moves the list; readForm takes the value from
        // the text alone.
        connect(cmbHostAPIArguments, &QComboBox::activated, this, [this](int i) { apiArgumentChosen(i); });
        connect(txtAPIData, &QPlainTextEdit::textChanged, this, [this] { apiDataChanged(); });
        connect(lbTransitionScreenID3, &QComboBox::activated, this, flag);
        connect(lbTamselActivityStream, &QComboBox::activated, this, flag);
    }
    // Frame 8: input modifier.
    {
        auto* g = new QGridLayout(frElement[8]);
        lblModifierTypeCaption = new QLabel(QStringLiteral("Modifier Type:"), frElement[8]);
        lbModifierType = combo(frElement[8], "lbModifierType", false);
        lbModifierType->setToolTip(QStringLiteral("Select the type of Input Modifier"));
        lblModifierType = new QLabel(frElement[8]);
        lblModifierType->setObjectName(QStringLiteral("lblModifierType"));
        QFont bold = lblModifierType->font();
        bold.setBold(true);
        lblModifierType->setFont(bold);
        lblFromModifier = new QLabel(frElement[8]);
        lblFromModifier->setObjectName(QStringLiteral("lblFromModifier"));
        cmbFromModifier = combo(frElement[8], "cmbFromModifier", true);
        lblToModifier = new QLabel(QStringLiteral("To:"), frElement[8]);
        cmbToModifier = combo(frElement[8], "cmbToModifier", true);
        cmbToModifier->setToolTip(QStringLiteral("Enter the To Mapping value"));
        lbModifierSelection = combo(frElement[8], "lbModifierSelection", false);
        lvRegEx = new RegExListEditor(frElement[8]);
        lvRegEx->setObjectName(QStringLiteral("lvRegExEditor"));
        lvRegEx->setFixedHeight(ui::twipsToPixelsY(1220, this));
        popEditor = lvRegEx->menu();
        g->addWidget(lblModifierTypeCaption, 0, 0);
        g->addWidget(lbModifierType, 0, 1, 1, 3);
        // This label shares its grid cells with the type list above. A new modifier shows the list
        // and an existing one shows the label, so loadForm must keep exactly one of them visible.
        g->addWidget(lblModifierType, 0, 1, 1, 3);
        g->addWidget(lblFromModifier, 1, 0);
        g->addWidget(cmbFromModifier, 1, 1);
        // Overlaps the cells of the From and To boxes. lbModifierType_Click hides all of them
        // before it shows the ones that its type needs.
        g->addWidget(lbModifierSelection, 1, 1, 1, 3);
        g->addWidget(lblToModifier, 1, 2);
        g->addWidget(cmbToModifier, 1, 3);
        g->addWidget(lvRegEx, 2, 0, 1, 4);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        connect(lbModifierType, &QComboBox::activated, this, [this] { lbModifierType_Click(); });
        for (QComboBox* c : {cmbFromModifier, cmbToModifier})
            connect(c, &QComboBox::editTextChanged, this, flag);
        connect(lbModifierSelection, &QComboBox::activated, this, flag);
        // Every list command that changes the list marks the dialog changed.
        connect(lvRegEx, &RegExListEditor::changed, this, flag);
    }

    buildGraphicalFrames();

    // The host cursor boxes of frames 1, 2, 3 and 8, and the variable list.
    auto* bottom = new QGridLayout();
    lblHostCursorRow = new QLabel(QStringLiteral("Host Cursor Row:"), this);
    txtHostCursorRow = lineEdit(this, "txtHostCursorRow", 5);
    txtHostCursorRow->setToolTip(QStringLiteral("Enter the cursor row to be used for Screen Matching (0 = any)"));
    lblHostCursorCol = new QLabel(QStringLiteral("Host Cursor Col:"), this);
    // Seven characters are enough for a range of two three-digit columns, such as 100-132, which
    // the input modifier frame accepts here.
    txtHostCursorCol = lineEdit(this, "txtHostCursorCol", 7);
    lblVariable = new QLabel(QStringLiteral("Insert Variable:"), this);
    cmbVariable = combo(this, "cmbVariable", false);
    cmbVariable->setToolTip(QStringLiteral("Select the variable to be inserted at the current cursor location"));
    bottom->addWidget(lblHostCursorRow, 0, 0);
    bottom->addWidget(txtHostCursorRow, 0, 1);
    bottom->addWidget(lblHostCursorCol, 0, 2);
    bottom->addWidget(txtHostCursorCol, 0, 3);
    bottom->addWidget(lblVariable, 1, 0);
    bottom->addWidget(cmbVariable, 1, 1, 1, 3);
    outer->addLayout(bottom);
    // The filter selects the whole text of these number boxes when they gain focus. The loop uses
    // boxes made in frames 0 and 1, so it has to come after those blocks.
    for (QLineEdit* e : {txtHostCursorRow, txtHostCursorCol, txtStringRow, txtStringCol, txtVariableRow, txtVariableCol,
                         txtVariableLength})
        e->installEventFilter(this);
    connect(txtHostCursorRow, &QLineEdit::textChanged, this, flag);
    connect(txtHostCursorCol, &QLineEdit::textChanged, this, flag);
    connect(cmbVariable, &QComboBox::activated, this, [this](int i) { cmbVariable_Click(i); });

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);
    outer->addStretch(1);
    connect(OKButton, &QPushButton::clicked, this, &frmScreenRecoElement::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmScreenRecoElement::CancelButton_Click);
    // The least size is the layout's, so that it always holds the shown controls; the stated
    // width and heights only decide how large the window opens.
    resize(qMax(width(), ui::twipsToPixelsX(7000, this)), height());
}

// The flag is only raised here. loadForm sets it to the form's value at the end, and the OK and
// Cancel handlers read it to choose between a plain close and a validation or a question.
void frmScreenRecoElement::changed()
{
    if (!loading_)
        ChangesMade = true;
}

// Grows the window to the stated height and never shrinks it. At 96 dpi 3345 twips are 223 pixels,
// so a window of 200 grows to 223 and one of 300 stays as it is. Going back to a smaller element
// type therefore keeps the larger height.
void frmScreenRecoElement::setHeightTwips(int twips)
{
    const int stated = ui::twipsToPixelsY(twips, this);
    if (height() < stated)
        resize(width(), stated);
}

// Fills the widgets from the form. loading_ is raised before the first write and dropped after the
// last, because text signals and the handlers called from here end in changed(). ChangesMade is
// set last, so the form's own value stands whatever happened in between.
void frmScreenRecoElement::loadForm(const ElementForm& form, const ScreenEditState& state)
{
    // The copy must be in place before any handler runs: they read the server build, the stored
    // type and the element's own API setting from it. readForm also uses it as the base of its
    // result.
    form_ = form;
    // Just the address is kept, so the state has to outlive the dialog's use of it; OKButton_Click
    // dereferences it when it validates.
    state_ = &state;
    loading_ = true;
    const int build = form.serverBuild;
    setWindowTitle(form.caption);
    for (QGroupBox* f : frElement)
        f->hide();
    // form.frame is used directly as an index and must lie between 0 and 12.
    frElement[form.frame]->show();
    picButtonSample->hide();
    cmdFonts->hide();

    const bool cursor = form.frame == FrameVariable || form.frame == FrameResponse || form.frame == FrameHostAPI
                        || form.frame == FrameModifier;
    for (QWidget* w : {static_cast<QWidget*>(lblHostCursorRow), static_cast<QWidget*>(txtHostCursorRow),
                       static_cast<QWidget*>(lblHostCursorCol), static_cast<QWidget*>(txtHostCursorCol)})
        w->setVisible(cursor);
    txtHostCursorRow->setText(form.hostCursorRow);
    txtHostCursorCol->setText(form.hostCursorCol);
    txtHostCursorRow->setEnabled(form.cursorEnabled);
    txtHostCursorCol->setEnabled(form.cursorEnabled);
    txtHostCursorCol->setToolTip(
        form.frame == FrameModifier
            ? QStringLiteral("Enter the cursor column or column range to be used for Screen Matching (0 = any, # or #-#)")
            : QStringLiteral("Enter the cursor column to be used for Screen Matching (0 = any)"));
    cmbVariable->clear();
    cmbVariable->addItems(form.variableChoices);
    // A fixed list selects its first entry as soon as it is filled. Clearing that leaves the box
    // blank until a variable is picked.
    cmbVariable->setCurrentIndex(-1);
    lblVariable->setVisible(form.variablesShown && !form.variableChoices.isEmpty());
    // isVisible would be false here, as the dialog itself is not on screen yet. isVisibleTo tells
    // whether the label will show once the dialog does.
    cmbVariable->setVisible(lblVariable->isVisibleTo(this));

    switch (form.frame) {
    case FrameString:
        txtStringRow->setText(form.stringRow);
        txtStringCol->setText(form.stringCol);
        txtStringData->setText(form.stringData);
        ckCaseSensitive->setChecked(form.caseSensitive);
        ckNotMatch->setChecked(form.notMatch);
        break;
    case FrameVariable:
        txtVariableID->setText(form.variableID);
        txtVariableID->setReadOnly(form.variableIDLocked);
        txtVariableID->setEnabled(!form.variableIDLocked);
        txtVariableRow->setText(form.variableRow);
        txtVariableCol->setText(form.variableCol);
        txtVariableLength->setText(form.variableLength);
        txtVariableValue->setText(form.variableValue);
        break;
    case FrameResponse:
        setComboText(cmbResponseInstance, form.instance);
        ckResonseOnlyFullScreen->setChecked(form.fullScreenOnly);
        txtResponseScript->setPlainText(form.responseScript);
        lbTransitionScreenID2->clear();
        lbTransitionScreenID2->addItems(form.transitionChoices);
        // A transition that is not among the choices gives -1, so nothing is selected and it reads
        // back as empty text.
        lbTransitionScreenID2->setCurrentIndex(int(form.transitionChoices.indexOf(form.transition)));
        break;
    case FrameHostAPI: {
        cmbHostAPIInstance->clear();
        cmbHostAPIInstance->addItems(ElementForm_Instances(true, build));
        setComboText(cmbHostAPIInstance, form.instance);
        ckAPIOnlyFullScreen->setChecked(form.fullScreenOnly);
        ckAPIOnlyFullScreen->setEnabled(form.fullScreenEnabled);
        lbTransitionScreenID3->clear();
        lbTransitionScreenID3->addItems(form.transitionChoices);
        lbTransitionScreenID3->setCurrentIndex(int(form.transitionChoices.indexOf(form.transition)));
        lbTransitionScreenID3->setVisible(form.transitionShown);
        lblTransition3->setVisible(form.transitionShown);
        lbTamselActivityStream->clear();
        lbTamselActivityStream->addItems(form.activityNames);
        // With no activity names there is nothing to select; readForm turns the resulting -1 into
        // activity 0.
        lbTamselActivityStream->setCurrentIndex(form.activityNames.isEmpty() ? -1 : form.activity);
        // Clearing the list and adding the first entry both change the index. Without the block
        // each change would run cmbHostAPI_Click on a half-filled list.
        cmbHostAPI->blockSignals(true);
        cmbHostAPI->clear();
        for (const NumberedEntry& e : ElementForm_HostAPIs(build))
            cmbHostAPI->addItem(e.text, e.number);
        // The API is found by its number, kept as item data, and not by position, because the
        // entries are asked for by server build. A negative number means no API, and a number that
        // this build does not offer also ends as no selection.
        cmbHostAPI->setCurrentIndex(form.apiNumber < 0 ? -1 : cmbHostAPI->findData(form.apiNumber));
        cmbHostAPI->blockSignals(false);
        // With an API selected the handler lays out the argument boxes and fills the text from
        // originalSetting. form.apiData is shown only in the other branch, where no listed API
        // matches.
        if (cmbHostAPI->currentIndex() >= 0) {
            cmbHostAPI_Click();
        } else {
            for (QWidget* w : {static_cast<QWidget*>(cmbHostAPIArguments), static_cast<QWidget*>(lblTamselActivity),
                               static_cast<QWidget*>(lbTamselActivityStream)})
                w->hide();
            txtAPIData->setPlainText(form.apiData);
        }
        // The lock applies only while no listed API is selected, so the data of an unmatched
        // element can be read but not edited. Picking an API makes the box writable again in
        // cmbHostAPI_Click.
        txtAPIData->setReadOnly(form.apiDataLocked && cmbHostAPI->currentIndex() < 0);
        break;
    }
    case FrameModifier: {
        // An empty stored type means that a modifier is being added and its type can still be
        // chosen. Otherwise the type is fixed and appears as bold text.
        const bool adding = form.storedType.isEmpty();
        lbModifierType->clear();
        lbModifierType->addItems(ElementForm_ModifierTypeLabels(build));
        lbModifierType->setVisible(adding);
        lblModifierTypeCaption->setVisible(true);
        lblModifierType->setVisible(!adding);
        lblModifierType->setText(ElementForm_ModifierTypeLabel(form.storedType));
        if (adding)
            lbModifierType->setCurrentIndex(form.modifierType);
        // The handler clears and refills the key boxes, the selection list and the expression
        // rows. It has to run before the lines below, or the values they set would be wiped.
        lbModifierType_Click();
        setChoice(cmbFromModifier, form.from);
        setChoice(cmbToModifier, form.to);
        // An empty selection leaves the first entry, which the handler has just chosen, instead of
        // blanking the list.
        if (!form.selection.isEmpty())
            setComboText(lbModifierSelection, form.selection);
        lvRegEx->setRows(form.regex);
        break;
    }
    default:
        break;
    }
    // Runs after the handlers, which ask for heights of their own. As the window only grows, the
    // largest request wins.
    setHeightTwips(form.heightTwips);
    loading_ = false;
    ChangesMade = form.ChangesMade;
}

// Starts from the loaded form and overwrites the cursor boxes and the fields of its own frame, so
// values the dialog does not show, such as the caption, stored type and server build, come back
// unchanged.
ElementForm frmScreenRecoElement::readForm() const
{
    ElementForm f = form_;
    f.hostCursorRow = txtHostCursorRow->text();
    f.hostCursorCol = txtHostCursorCol->text();
    switch (f.frame) {
    case FrameString:
        f.stringRow = txtStringRow->text();
        f.stringCol = txtStringCol->text();
        f.stringData = txtStringData->text();
        f.caseSensitive = ckCaseSensitive->isChecked();
        f.notMatch = ckNotMatch->isChecked();
        break;
    case FrameVariable:
        f.variableID = txtVariableID->text();
        f.variableRow = txtVariableRow->text();
        f.variableCol = txtVariableCol->text();
        f.variableLength = txtVariableLength->text();
        f.variableValue = txtVariableValue->text();
        break;
    case FrameResponse:
        f.instance = cmbResponseInstance->currentText();
        f.fullScreenOnly = ckResonseOnlyFullScreen->isChecked();
        f.responseScript = txtResponseScript->toPlainText();
        f.transition = lbTransitionScreenID2->currentText();
        break;
    case FrameHostAPI:
        f.instance = cmbHostAPIInstance->currentText();
        f.fullScreenOnly = ckAPIOnlyFullScreen->isChecked();
        // No selection must be caught first: its item data would convert to 0, which would look
        // like an API number.
        f.apiNumber = cmbHostAPI->currentIndex() < 0 ? -1 : cmbHostAPI->currentData().toInt();
        f.apiData = txtAPIData->toPlainText();
        // A hidden transition list counts as no transition, whatever it last held. isVisibleTo is
        // needed because the dialog is usually off screen by the time the runner reads it.
        f.transition = lbTransitionScreenID3->isVisibleTo(this) ? lbTransitionScreenID3->currentText() : QString();
        f.activity = qMax(0, lbTamselActivityStream->currentIndex());
        break;
    case FrameModifier:
        // For an existing modifier the type list is not shown, so the loaded type number is kept.
        if (f.storedType.isEmpty())
            f.modifierType = lbModifierType->currentIndex();
        f.from = choiceOf(cmbFromModifier);
        f.to = choiceOf(cmbToModifier);
        f.selection = lbModifierSelection->currentText();
        f.regex = lvRegEx->rows();
        break;
    default:
        break;
    }
    return f;
}

// Puts the values that validation may have rewritten back into the boxes, so the user sees what
// will be returned. Without this the later readForm would pick up the text as typed and lose the
// rewrite.
void frmScreenRecoElement::applyRewrites(const ElementForm& f)
{
    // The old value is restored at the end instead of false, so a call made during a load does not
    // end that load's protection early.
    const bool was = loading_;
    loading_ = true;
    // Setting a line edit moves its cursor and drops its selection, so boxes whose text already
    // matches are left alone.
    const auto put = [](QLineEdit* e, const QString& text) {
        if (e->text() != text)
            e->setText(text);
    };
    put(txtHostCursorRow, f.hostCursorRow);
    put(txtHostCursorCol, f.hostCursorCol);
    if (f.frame == FrameString)
        put(txtStringData, f.stringData);
    if (f.frame == FrameResponse && cmbResponseInstance->currentText() != f.instance)
        cmbResponseInstance->setEditText(f.instance);
    if (f.frame == FrameHostAPI && cmbHostAPIInstance->currentText() != f.instance)
        cmbHostAPIInstance->setEditText(f.instance);
    loading_ = was;
}

// Turns the name that validation gives back into a widget. A name that matches no child gives
// null, and the caller then leaves the focus where it is.
QWidget* frmScreenRecoElement::control(const QString& name) const
{
    if (name == QLatin1String("cmbFromModifier"))
        return cmbFromModifier;
    return findChild<QWidget*>(name);
}

// With no pending change the dialog accepts without validating. Otherwise a failed check keeps it
// open, with the rewritten values shown and the focus on the named box, and Cancel is not touched.
void frmScreenRecoElement::OKButton_Click()
{
    try {
        if (ChangesMade) {
            bool ok = false;
            // In tile mode the check takes no form, so the steps that write values back and move
            // the focus belong to the other branch only.
            if (designerMode == QLatin1String("tile")) {
                ok = BrioPanels_Design_Element_Validate();
            } else {
                ElementForm f = readForm();
                QString focus;
                ok = ScreenRecoMaintElement_Validate(f, *state_, currentMnemonicTable, &focus);
                applyRewrites(f);
                if (QWidget* w = focus.isEmpty() ? nullptr : control(focus))
                    w->setFocus();
            }
            if (!ok)
                return;
        }
        Cancel = false;
        // A driver may press OK on a dialog that was never shown. There is nothing to close then,
        // and Cancel and ChangesMade alone carry the result.
        if (isVisible())
            done(QDialog::Accepted);
    } catch (const std::exception& e) {
        ShowUnexpectedError("OKButton_Click", e);
    }
}

// With pending changes, Yes takes the OK path, which may still keep the dialog open if validation
// fails; No closes with Cancel set; Cancel returns to editing. Without changes it closes with
// Cancel false, so a false Cancel does not by itself mean that something was edited: ChangesMade
// tells that.
void frmScreenRecoElement::CancelButton_Click()
{
    try {
        if (ChangesMade) {
            const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                            ui::Icon::Question, QStringLiteral("Changes Pending"));
            if (a == ui::Answer::Yes) {
                OKButton_Click();
                return;
            }
            if (a == ui::Answer::Cancel)
                return;
            Cancel = true;
        } else {
            Cancel = false;
        }
        if (isVisible())
            done(QDialog::Rejected);
    } catch (const std::exception& e) {
        ShowUnexpectedError("CancelButton_Click", e);
    }
}

// Lays out the argument area for the selected API. Everything optional is hidden first, then one
// of three branches shows what it needs: no argument, a fixed list of arguments, or free text.
// loadForm calls it directly, and later selections reach it through the signal.
void frmScreenRecoElement::cmbHostAPI_Click()
{
    try {
        const int build = form_.serverBuild;
        for (QWidget* w : {static_cast<QWidget*>(cmbHostAPIArguments), static_cast<QWidget*>(txtAPIData),
                           static_cast<QWidget*>(lblAPIArguments), static_cast<QWidget*>(cmbVariable),
                           static_cast<QWidget*>(lblVariable), static_cast<QWidget*>(lbTamselActivityStream),
                           static_cast<QWidget*>(lblTamselActivity)})
            w->hide();
        setHeightTwips(3025);
        txtAPIData->setReadOnly(false);
        const int number = cmbHostAPI->currentData().toInt();
        // The element's stored setting belongs to the API it was loaded with. Switching to another
        // API starts empty, and switching back brings the stored setting in again.
        const bool original = cmbHostAPI->currentIndex() == form_.originalIndex;
        if (ElementForm_ApiTakesNoArgument(number)) {
            // The box is hidden in this case but readForm still reads it, so text left from
            // another API has to go.
            txtAPIData->clear();
            cmbHostAPIArguments->setCurrentIndex(-1);
        } else if (number == 13 || number == 14 || number == 25) {
            cmbHostAPIArguments->blockSignals(true);
            cmbHostAPIArguments->clear();
            for (const NumberedEntry& e : ElementForm_ApiArguments(number, build))
                cmbHostAPIArguments->addItem(e.text, e.number);
            QString setting = form_.originalSetting;
            // The value -1 fails the position test below, so on a build under 145 a stored 2 for
            // API 13 selects nothing.
            if (number == 13 && build < 145 && setting == QLatin1String("2"))
                setting = QStringLiteral("-1");
            // Settings of API 14 count from 1 and those of 13 and 25 from 0: a setting of 3 means
            // row 2 for API 14 and row 3 for the others.
            const int position = number == 14 ? int(leadingNumber(setting)) - 1 : int(leadingNumber(setting));
            // The row is selected only for the element's own API, with a setting that is not blank
            // and a position inside the list. Testing for blank text separately keeps an empty
            // setting from selecting a row through whatever number it is read as.
            cmbHostAPIArguments->setCurrentIndex(original && !setting.trimmed().isEmpty() && position >= 0
                                                         && position < cmbHostAPIArguments->count()
                                                     ? position
                                                     : -1);
            // The hidden text follows the list: the element's own setting, or nothing chosen yet
            // (never a value left over from another API).
            txtAPIData->blockSignals(true);
            txtAPIData->setPlainText(cmbHostAPIArguments->currentIndex() >= 0 ? form_.originalSetting : QString());
            txtAPIData->blockSignals(false);
            cmbHostAPIArguments->blockSignals(false);
            lblAPIArguments->show();
            cmbHostAPIArguments->show();
        } else {
            // Only API 24 on builds above 148 has the activity stream list, and the window grows
            // to make room for it.
            if (number == 24 && build > 148) {
                setHeightTwips(3345);
                lblTamselActivity->show();
                lbTamselActivityStream->show();
            }
            txtAPIData->show();
            lblAPIArguments->show();
            // The variable list appears only if there is something to insert. The copy kept in
            // form_ lets it be filled here if the combo is still empty.
            const bool variables = cmbVariable->count() > 0 || !form_.variableChoices.isEmpty();
            if (cmbVariable->count() == 0 && state_) {
                cmbVariable->addItems(form_.variableChoices);
                cmbVariable->setCurrentIndex(-1);
            }
            cmbVariable->setVisible(variables);
            lblVariable->setVisible(variables);
            txtAPIData->setPlainText(original ? form_.originalSetting : QString());
            // During loadForm the dialog is not on screen and the focus is left alone. After a
            // pick by the user the focus goes to the text, which also makes it the box that
            // receives inserted variables.
            if (isVisible())
                txtAPIData->setFocus();
            switch (number) {
            case 29:
                txtAPIData->setToolTip(QStringLiteral(
                    "message_id|{\"field_name\":\"field_value\",\"field_name\":\"field_value\"}"));
                break;
            case 30: txtAPIData->setToolTip(QStringLiteral("Enter Printer instructions or Automation instructions.")); break;
            case 31:
                txtAPIData->setToolTip(QStringLiteral("Valid commands: [tile_show id,page], [tile_hide], [tile_toggle], "
                                                      "[tile_prev], [tile_next], [tile_cycle]"));
                break;
            case 32: txtAPIData->setToolTip(QStringLiteral("Enter Formatted Beacon Command String.")); break;
            default: txtAPIData->setToolTip(QStringLiteral("Enter HostAPI arguments.")); break;
            }
        }
        changed();
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmbHostAPI_Click", e);
    }
}

// Writes the number of the chosen entry into the text box, where readForm finds it. That write
// runs apiDataChanged, which selects a row from the number again, so the entry numbers must agree
// with their positions: from 1 for API 14, from 0 for 13 and 25.
void frmScreenRecoElement::apiArgumentChosen(int index)
{
    try {
        if (index < 0)
            return;
        txtAPIData->setPlainText(cmbHostAPIArguments->itemData(index).toString());
        changed();
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmbHostAPIArguments_Click", e);
    }
}

// Keeps the argument list in step with the text for the three APIs that use a list. For API 14 a
// text of 2 selects row 1. A number outside the list leaves the current row as it is.
void frmScreenRecoElement::apiDataChanged()
{
    try {
        const int number = cmbHostAPI->currentData().toInt();
        // The index is tested as well because the item data of an empty selection converts to 0
        // and says nothing about whether an API is chosen.
        if (cmbHostAPI->currentIndex() >= 0 && (number == 13 || number == 14 || number == 25)) {
            const int position = int(leadingNumber(txtAPIData->toPlainText())) - (number == 14 ? 1 : 0);
            if (position >= 0 && position < cmbHostAPIArguments->count()) {
                cmbHostAPIArguments->blockSignals(true);
                cmbHostAPIArguments->setCurrentIndex(position);
                cmbHostAPIArguments->blockSignals(false);
            }
        }
        changed();
    } catch (const std::exception& e) {
        ShowUnexpectedError("txtAPIData_Change", e);
    }
}

// An instance of the API kind has neither the full-screen option nor a transition. Both are
// cleared before they are disabled or hidden, so choosing a normal instance afterwards starts with
// them empty.
void frmScreenRecoElement::cmbHostAPIInstance_Click()
{
    const bool apiInstance = ElementForm_IsApiInstance(cmbHostAPIInstance->currentText());
    if (apiInstance) {
        ckAPIOnlyFullScreen->setChecked(false);
        lbTransitionScreenID3->setCurrentIndex(-1);
    }
    ckAPIOnlyFullScreen->setEnabled(!apiInstance);
    lbTransitionScreenID3->setVisible(!apiInstance);
    lblTransition3->setVisible(!apiInstance);
    changed();
}

// Inserts the picked name between percent signs at the cursor of the script box that last had the
// focus; a variable CUST gives %CUST%. Opening the list takes the focus away from that box, which
// is why eventFilter has to remember it.
void frmScreenRecoElement::cmbVariable_Click(int index)
{
    try {
        if (index < 0)
            return;
        auto* box = qobject_cast<QPlainTextEdit*>(focusTextbox);
        // No box may have had the focus yet, which makes the cast give null, or the remembered one
        // may be hidden; nothing is inserted in either case.
        if (!box || !box->isVisible())
            return;
        box->insertPlainText(QStringLiteral("%") + cmbVariable->itemText(index).trimmed() + QStringLiteral("%"));
        // Blanks the list again, so it reads as a command and not as a stored choice. Setting the
        // index from code does not fire activated, so this handler is not entered twice.
        cmbVariable->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmbVariable_Click", e);
    }
}

// Rebuilds the boxes below the type for the type in force: the picked one while adding, or the
// stored one for an existing modifier. The boxes it shows are emptied or reset, so changing the
// type drops what was entered and loadForm has to set its values afterwards.
void frmScreenRecoElement::lbModifierType_Click()
{
    try {
        const int position = form_.storedType.isEmpty() ? lbModifierType->currentIndex()
                                                        : ElementForm_ModifierTypePosition(form_.storedType);
        changed();
        lblFromModifier->show();
        for (QWidget* w : {static_cast<QWidget*>(lblToModifier), static_cast<QWidget*>(cmbFromModifier),
                           static_cast<QWidget*>(cmbToModifier), static_cast<QWidget*>(lbModifierSelection),
                           static_cast<QWidget*>(lvRegEx)})
            w->hide();
        setHeightTwips(2050);
        const QStringList selections = ElementForm_Selections(position);
        // Selecting the first entry gives the type a valid value at once, so the user need not
        // open the list.
        const auto showSelection = [&](const char* caption, const char* tip) {
            lblFromModifier->setText(QString::fromLatin1(caption));
            lbModifierSelection->setToolTip(QString::fromLatin1(tip));
            lbModifierSelection->clear();
            lbModifierSelection->addItems(selections);
            lbModifierSelection->setCurrentIndex(0);
            lbModifierSelection->show();
        };
        // Descriptions come first and extras after them, and the index that choiceOf returns
        // counts through both: with 40 descriptions the first extra has index 40. Clearing the
        // index and the text undoes the automatic selection of the first entry.
        const auto showKeys = [&](QComboBox* c, const MnemonicTable& table, const QStringList& extra) {
            c->clear();
            c->addItems(table.descriptions());
            c->addItems(extra);
            c->setCurrentIndex(-1);
            c->setEditText(QString());
            c->show();
        };
        // The case numbers are positions in the list of modifier types. A position outside them,
        // such as -1 for no selection, shows just the label and no input box.
        switch (position) {
        case 0: showSelection("Type:", "Select the Allowed Input Type"); break;
        case 1: showSelection("Case:", "Select the Case Modifier"); break;
        case 7:
            showSelection("Value:", "Select whether to cause the 5250/3270 field to be first cleared when data is scanned "
                                    "into a field or when data is typed into the first position of a field");
            break;
        case 2:
            lblFromModifier->setText(QStringLiteral("From:"));
            lblToModifier->show();
            cmbFromModifier->setToolTip(QStringLiteral("Enter the From Mapping value"));
            // The From box offers key patterns in addition to the keys, depending on the server
            // build; the To box offers the keys alone.
            showKeys(cmbFromModifier, currentMnemonicTable, ElementForm_KeyPatterns(form_.serverBuild));
            showKeys(cmbToModifier, currentMnemonicTable, {});
            break;
        case 3:
        case 4:
            lblFromModifier->setText(position == 3 ? QStringLiteral("Prefix:") : QStringLiteral("Suffix:"));
            cmbFromModifier->setToolTip(position == 3 ? QStringLiteral("Enter the Scan Prefix")
                                                      : QStringLiteral("Enter the Scan Suffix"));
            showKeys(cmbFromModifier, elementScanKeys(), {});
            break;
        case 5:
            lblFromModifier->setText(QStringLiteral("Delay (ms.):"));
            cmbFromModifier->setToolTip(QStringLiteral("Enter the Post Scan Delay in ms."));
            // An empty table leaves a list without entries, so the delay can only be typed.
            showKeys(cmbFromModifier, MnemonicTable(), {});
            break;
        case 6:
            setHeightTwips(3330);
            lblFromModifier->hide();
            lblFromModifier->clear();
            // Rows from an earlier type must not carry over. When an existing element is loaded,
            // loadForm puts its rows in after this.
            lvRegEx->setRows({});
            lvRegEx->show();
            break;
        case 8:
            lblFromModifier->setText(QStringLiteral("Text:"));
            lblToModifier->show();
            cmbFromModifier->setToolTip(QStringLiteral("Enter the From Tap Spot Text"));
            showKeys(cmbFromModifier, MnemonicTable(), {});
            showKeys(cmbToModifier, currentMnemonicTable, {});
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        ShowUnexpectedError("lbModifierType_Click", e);
    }
}

void frmScreenRecoElement::showModal()
{
    // Widgets of the element kind are made as it opens: guard them now.
    refuseNonAnsiIn(this);
    Cancel = false;
    // The driver runs in place of the event loop and must finish its work before it returns,
    // because the runner reads the form straight afterwards.
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

// Saves the window placement while the dialog still exists, then closes it. A failed save is
// reported and does not stop the close.
void frmScreenRecoElement::unload()
{
    try {
        common::Form_SaveWindow(this, iniPath(), centerAllPanels);
    } catch (const std::exception& e) {
        ShowUnexpectedError(" Form_Unload ", e);
    }
    // Tells closeEvent that this close is not the user's. Without the flag, pending changes would
    // bring up the save question after the dialog had already been answered.
    closingByCode_ = true;
    close();
    closingByCode_ = false;
}

void frmScreenRecoElement::closeEvent(QCloseEvent* e)
{
    if (closingByCode_) {
        e->accept();
        return;
    }
    // A close by the user is refused first and handed to the cancel handler, which closes the
    // dialog itself if the answer allows it. The window therefore stays open when the user goes
    // back to editing or validation fails.
    e->ignore();
    try {
        CancelButton_Click();
    } catch (const std::exception& ex) {
        ShowUnexpectedError("Form_QueryUnload", ex);
    }
}

// Two captions decide where the focus starts. They are compared as whole texts with the title
// loadForm set, so a changed caption would quietly lose the starting focus.
void frmScreenRecoElement::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (windowTitle() == QLatin1String("Add Reformatting Constant"))
        txtConstantValue->setFocus();
    else if (windowTitle() == QLatin1String("Add Reformatting Variable"))
        lbReformatVariable->setFocus();
}

// QDialog calls this for the Escape key. Sending it through the cancel handler asks about pending
// changes there too, and that handler ends with done, so it does not come back here.
void frmScreenRecoElement::reject()
{
    CancelButton_Click();
}

bool frmScreenRecoElement::eventFilter(QObject* watched, QEvent* event)
{
    // These widgets act as buttons through their mouse presses. The event is still passed on at
    // the end, so their normal handling goes on.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == picButtonSample)
            picButtonSample_Click();
        else if (watched == pbAlignHorizontal)
            pbAlign_Click(QStringLiteral("H"));
        else if (watched == pbAlignVertical)
            pbAlign_Click(QStringLiteral("V"));
    }
    // The two script boxes are remembered as the target for inserted variables; a line edit gets
    // its text selected. The selection waits for the event loop because the mouse press that gave
    // the focus is handled after this event and would clear a selection made now.
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtAPIData || watched == txtResponseScript)
            focusTextbox = static_cast<QWidget*>(watched);
        else if (auto* e = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::admin
