/*
 * Shows the server's session partnerships in the main list and lets them be added, changed and
 * deleted. Partners_Configure rebuilds the view: columns first, then the file is loaded into
 * partnerList, then the rows are filled from it. The add, update and delete calls change
 * partnerList, not the rows, then save it to the server and refill the list. The dialog hands its
 * outcome back through Cancel and ChangesMade, and fromDialog turns its fields into a record both
 * for checking and for storing. A row finds its record through Partner_Key of its column 0 text,
 * so that column must stay the description.
 */
#include "admin/deployment/ui/partnersview.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/deployment/partners.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// Runs body so that a std::exception ends in a message box titled with the given name instead of
// escaping into Qt's event loop. Calls may nest: when Partners_ListLoad fails inside
// Partners_Configure, the inner guard reports it and the outer body carries on as if the call had
// returned normally.
void runGuarded(const char* name, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Error No. 5 Occurred - ") + QString::fromLocal8Bit(e.what()), ui::Buttons::OK,
                   ui::Icon::Critical, QString::fromLatin1(name));
    }
}

QString tf(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A UID box keeps hexadecimal digits, typed in any case, in upper case.
void uidBox(QLineEdit* box)
{
    box->setMaxLength(12);
    // textEdited fires for typing and pasting but not for setText, so the correction below cannot
    // trigger itself. UIDs filled in by Partner_Add and Partner_Update do not pass through this
    // handler either.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString kept = Partner_UidText(text);
        if (kept != text) {
            // setText moves the cursor to the end, so its place is worked out first, less the
            // number of characters dropped. Typing G in the middle of 0012 gives 00G12 with the
            // cursor at 3; kept is 0012, one shorter, so the cursor returns to 2. A mere change of
            // case drops nothing and leaves the cursor where it was.
            const int at = box->cursorPosition() - int(text.size() - kept.size());
            box->setText(kept);
            box->setCursorPosition(qBound(0, at, int(kept.size())));
        }
    });
}

// OKButton_Click checks the record built here and the callers build it again to store it, so both
// work from the same trimmed values. Each role comes from a pair of buttons of which at most one
// is checked, so the two partners cannot both hold it.
clsPartner fromDialog(const FrmPartnerMaint& d)
{
    clsPartner p;
    p.partnerDescription = d.tPartnerDescription->text().trimmed();
    p.partnerEnabled = d.ckPartnerEnabled->isChecked();
    p.partnerOptional = d.ckPartnerOptional->isChecked();
    p.partnerOneMAC = d.tPartnerOneMAC->text().trimmed();
    p.partnerOnePrinting = d.obPrinting1->isChecked();
    p.partnerOneHostAPI = d.obHostAPI1->isChecked();
    p.partnerTwoMAC = d.tPartnerTwoMAC->text().trimmed();
    p.partnerTwoPrinting = d.obPrinting2->isChecked();
    p.partnerTwoHostAPI = d.obHostAPI2->isChecked();
    return p;
}

// A partners.xml not read whole takes no change (says why).
bool mayWrite(const char* title)
{
    return ServerFile_MayWrite(QString::fromLatin1(kPartnersFileName), QString::fromLatin1(title));
}

// The row that an update or delete acts on, or null. A list can have a current row that is not
// selected, so both are required. While another view is shown the rows are not partnerships, hence
// the test of currentView.
ui::ListRow* selectedRow()
{
    ui::ListView* list = MainWindow_List();
    if (!list || currentView != QLatin1String("session_partners"))
        return nullptr;
    ui::ListRow* row = list->currentRow();
    return row && row->isSelected() ? row : nullptr;
}

} // namespace

FrmPartnerMaint::FrmPartnerMaint(QWidget* parent)
    : GuardedDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPartnerMaint"));
    setWindowTitle(QStringLiteral("Session Partnership Maintenance"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    tPartnerDescription = new QLineEdit(this);
    tPartnerDescription->setMaxLength(50);
    tPartnerDescription->setToolTip(QStringLiteral("Enter the description for this partnership"));
    auto* descriptionLabel = new QLabel(QStringLiteral("Description:"), this);
    descriptionLabel->setBuddy(tPartnerDescription);
    grid->addWidget(descriptionLabel, 0, 0);
    grid->addWidget(tPartnerDescription, 0, 1, 1, 3);
    ckPartnerEnabled = new QCheckBox(QStringLiteral("Partnership Enabled:"), this);
    ckPartnerEnabled->setLayoutDirection(Qt::RightToLeft);
    ckPartnerEnabled->setToolTip(QStringLiteral("Select this option to make this partnership active"));
    ckPartnerOptional = new QCheckBox(QStringLiteral("Partnership Optional:"), this);
    ckPartnerOptional->setLayoutDirection(Qt::RightToLeft);
    ckPartnerOptional->setToolTip(
        QStringLiteral("Select this option to allow the user to choose whether to join the partnership"));
    grid->addWidget(ckPartnerEnabled, 1, 0, 1, 2);
    grid->addWidget(ckPartnerOptional, 1, 2, 1, 2);
    tPartnerOneMAC = new QLineEdit(this);
    tPartnerOneMAC->setToolTip(QStringLiteral("Enter the UID (Unique ID) of the Partner One device"));
    uidBox(tPartnerOneMAC);
    tPartnerTwoMAC = new QLineEdit(this);
    tPartnerTwoMAC->setToolTip(QStringLiteral("Enter the UID (Unique ID) of the Partner Two device"));
    uidBox(tPartnerTwoMAC);
    obPrinting1 = new QRadioButton(QStringLiteral("Allow Printing"), this);
    obPrinting1->setToolTip(QStringLiteral("Select this option to have Partner One respond to printing commands"));
    obHostAPI1 = new QRadioButton(QStringLiteral("Allow Host API"), this);
    obHostAPI1->setToolTip(QStringLiteral("Select this option to have Partner One respond to Host API commands"));
    obPrinting2 = new QRadioButton(QStringLiteral("Allow Printing"), this);
    obPrinting2->setToolTip(QStringLiteral("Select this option to have Partner Two respond to printing commands"));
    obHostAPI2 = new QRadioButton(QStringLiteral("Allow Host API"), this);
    obHostAPI2->setToolTip(QStringLiteral("Select this option to have Partner Two respond to Host API commands"));
    // Choosing one partner for printing (or host API) clears the other.
    auto* printing = new QButtonGroup(this);
    // The four radio buttons share one parent, so without groups Qt would treat them as a single
    // exclusive set, and choosing who prints would clear the host API choice.
    printing->addButton(obPrinting1);
    printing->addButton(obPrinting2);
    auto* hostApi = new QButtonGroup(this);
    hostApi->addButton(obHostAPI1);
    hostApi->addButton(obHostAPI2);
    auto* oneLabel = new QLabel(QStringLiteral("Partner One UID:"), this);
    oneLabel->setBuddy(tPartnerOneMAC);
    auto* twoLabel = new QLabel(QStringLiteral("Partner Two UID:"), this);
    twoLabel->setBuddy(tPartnerTwoMAC);
    grid->addWidget(oneLabel, 2, 0);
    grid->addWidget(tPartnerOneMAC, 2, 1);
    grid->addWidget(obPrinting1, 2, 2);
    grid->addWidget(obHostAPI1, 2, 3);
    grid->addWidget(twoLabel, 3, 0);
    grid->addWidget(tPartnerTwoMAC, 3, 1);
    grid->addWidget(obPrinting2, 3, 2);
    grid->addWidget(obHostAPI2, 3, 3);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setDefault(true);
    OKButton->setToolTip(QStringLiteral("Accept changes"));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setToolTip(QStringLiteral("Cancel changes"));
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &FrmPartnerMaint::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FrmPartnerMaint::CancelButton_Click);
    // textChanged and toggled also fire when code fills the fields, so whoever fills the dialog
    // has to set ChangesMade afterwards, as Partner_Add and Partner_Update do.
    for (QLineEdit* box : {tPartnerDescription, tPartnerOneMAC, tPartnerTwoMAC})
        connect(box, &QLineEdit::textChanged, this, [this] { ChangesMade = true; });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ckPartnerEnabled, ckPartnerOptional, obPrinting1,
                                                                      obHostAPI1, obPrinting2, obHostAPI2})
        connect(b, &QAbstractButton::toggled, this, [this] { ChangesMade = true; });
    refuseNonAnsi(tPartnerDescription, QStringLiteral("Description"));
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
}

// The child widgets still exist here, as Qt deletes them later in the QWidget destructor. The
// dialog lives on the stack of Partner_Add or Partner_Update, so this runs after a cancel as well
// as after OK.
FrmPartnerMaint::~FrmPartnerMaint()
{
    common::Form_SaveWindow(this, iniPath(), centerAllPanels);
}

// A record that fails Partner_Check leaves the dialog open, with the focus in the field at fault
// and Cancel untouched. OriginalDescription is passed along because partnerList still holds the
// record being edited under that description.
void FrmPartnerMaint::OKButton_Click()
{
    runGuarded("Partner_Validate", [this] {
        const clsPartner p = fromDialog(*this);
        if (const auto fault = Partner_Check(p, OriginalDescription, partnerList)) {
            ui::MsgBox(fault->text, ui::Buttons::OK, ui::Icon::Exclamation, fault->title);
            (fault->field == PartnerField::Description ? tPartnerDescription
             : fault->field == PartnerField::PartnerOne ? tPartnerOneMAC
                                                         : tPartnerTwoMAC)
                ->setFocus();
            return;
        }
        Cancel = false;
        hideWindow(true);
    });
}

// Closes at once when nothing was changed, otherwise asks. Save goes through OKButton_Click, so a
// record that fails the check keeps the dialog open. Cancel is set before hideWindow because the
// caller decides by it once exec returns.
void FrmPartnerMaint::CancelButton_Click()
{
    if (!ChangesMade) {
        Cancel = true;
        hideWindow(false);
        return;
    }
    switch (askChangesPending()) {
    case PendingChoice::Save: OKButton_Click(); break;
    case PendingChoice::Discard:
        ChangesMade = false;
        Cancel = true;
        hideWindow(false);
        break;
    case PendingChoice::Stay: break;
    }
}

// Does not touch the list when communications are busy or Authenticate fails.
void Partners_Configure()
{
    if (commsBusy || !Authenticate())
        return;
    ui::ListView* list = MainWindow_List();
    runGuarded("Partners_Configure", [list] {
        ui::HourglassGuard busy;
        Partners_ListSetup();
        if (list)
            list->setUpdatesEnabled(false);
        // Turns painting back on however the body ends, by a failed load or an exception too;
        // otherwise the list would stay frozen on screen.
        struct Resume {
            ui::ListView* l;
            ~Resume()
            {
                if (l)
                    l->setUpdatesEnabled(true);
            }
        } resume{list};
        // Emptied first so that partnerships from an earlier load do not linger. If the load
        // fails, the view keeps its headings but gets no rows.
        partnerList.Clear();
        if (Partners_Load(serverLink()))
            Partners_ListLoad();
    });
}

void Partners_ListSetup()
{
    runGuarded("Partners_ListSetup", [] {
        // Has to come before currentView changes and the columns are cleared, while the outgoing
        // view and its columns are still in place.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("session_partners");
        MainWindow* w = mainWindow();
        if (!w)
            return;
        w->setManageCaption(QStringLiteral("Manage Session Partnerships"));
        w->showViewHeader();
        ui::ListView* list = w->mainList();
        list->clearRows();
        list->clearColumns();
        // Partners_ListLoad supplies the description and eight further values in this same order,
        // so a column added or moved here must be added or moved there too.
        Listview_AddColumns(list, QStringLiteral("lvPartners"), {
            {"Description", 3000, "partnerdesc"},       {"Enabled", 1000, "partnerenabled"},
            {"Optional", 1000, "partneroptional"},      {"Partner One UID", 1800, "partneronemac"},
            {"Printing", 1000, "partneroneprinting"},   {"Host API", 1000, "partneronehostapi"},
            {"Partner Two UID", 1800, "partnertwomac"}, {"Printing", 1000, "partnertwoprinting"},
            {"Host API", 1000, "partnertwohostapi"},
        });
        list->sortBy(0, Qt::AscendingOrder);
    });
}

// Do not keep a ListRow across this call, since the rows are cleared and built anew from
// partnerList.
void Partners_ListLoad()
{
    runGuarded("Partners_ListLoad", [] {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        list->clearRows();
        // partnerList counts from 1, so the loop includes Count() itself.
        for (int i = 1; i <= partnerList.Count(); ++i) {
            const clsPartner& p = *partnerList.Item(i);
            list->addRow(p.partnerDescription, p.partnerDescription,
                         {tf(p.partnerEnabled), tf(p.partnerOptional), p.partnerOneMAC, tf(p.partnerOnePrinting),
                          tf(p.partnerOneHostAPI), p.partnerTwoMAC, tf(p.partnerTwoPrinting), tf(p.partnerTwoHostAPI)});
        }
        // Sorting comes before row 0 is taken, so the current row is the first in display order,
        // not the first in the file.
        list->sortNow();
        if (ui::ListRow* first = list->rowAt(0))
            list->setCurrentRow(first);
    });
}

// The two arguments prefill the UIDs of Partner One and Partner Two. The call does not need the
// partnerships view to be showing; it refills the list only if it is.
void Partner_Add(const QString& first, const QString& second)
{
    runGuarded("Partner_Add", [&] {
        if (!mayWrite("Add Session Partnership"))
            return;
        FrmPartnerMaint dialog(MainWindow_DialogParent());
        dialog.setWindowTitle(QStringLiteral("Add Session Partnership"));
        dialog.OriginalDescription.clear();
        dialog.tPartnerOneMAC->setText(first);
        dialog.tPartnerTwoMAC->setText(second);
        // Partner One starts with both roles, so each button group has a choice from the outset
        // and the new record names one partner for printing and one for the host API.
        dialog.obPrinting1->setChecked(true);
        dialog.obHostAPI1->setChecked(true);
        // With the flag set, prefilled values accepted as they stand also pass the test after exec
        // and are stored.
        dialog.ChangesMade = true;   // Cancel asks before closing
        dialog.exec();
        if (dialog.Cancel || !dialog.ChangesMade)
            return;
        const clsPartner p = fromDialog(dialog);
        partnerList.Add(p, Partner_Key(p.partnerDescription));
        Partners_Save(serverLink());
        if (currentView == QLatin1String("session_partners"))
            Partners_ListLoad();
    });
}

// The write check comes before the dialog opens, so nobody edits a record that could not be saved.
// The list is changed only after the dialog was accepted.
void Partner_Update()
{
    runGuarded("Partner_Update", [] {
        ui::ListRow* row = selectedRow();
        if (!row || !mayWrite("Update Session Partnership"))
            return;
        FrmPartnerMaint dialog(MainWindow_DialogParent());
        dialog.setWindowTitle(QStringLiteral("Update Session Partnership"));
        dialog.OriginalDescription = row->text(0);
        const auto p = partnerList.Item(Partner_Key(dialog.OriginalDescription));
        if (!p) {
            ui::MsgBox(QStringLiteral("Could not access partnership."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Selection Error"));
            return;
        }
        dialog.tPartnerDescription->setText(p->partnerDescription);
        dialog.ckPartnerEnabled->setChecked(p->partnerEnabled);
        dialog.ckPartnerOptional->setChecked(p->partnerOptional);
        dialog.tPartnerOneMAC->setText(p->partnerOneMAC);
        dialog.tPartnerTwoMAC->setText(p->partnerTwoMAC);
        (p->partnerOnePrinting ? dialog.obPrinting1 : dialog.obPrinting2)->setChecked(true);
        (p->partnerOneHostAPI ? dialog.obHostAPI1 : dialog.obHostAPI2)->setChecked(true);
        // Filling the fields above raised the flag through their signals. Cleared here, it stands
        // for the user's own edits, and OK without an edit leaves without saving.
        dialog.ChangesMade = false;
        dialog.exec();
        if (dialog.Cancel || !dialog.ChangesMade)
            return;
        // The edited partnership moves to the end of the file.
        partnerList.Remove(Partner_Key(dialog.OriginalDescription));
        // The old entry must go before the new one is added. If the description was kept, both
        // share one key, and removing afterwards could hit the edited record. If Dock A became
        // Dock B, only OriginalDescription still leads to the old entry.
        const clsPartner edited = fromDialog(dialog);
        partnerList.Add(edited, Partner_Key(edited.partnerDescription));
        Partners_Save(serverLink());
        Partners_ListLoad();
    });
}

void Partner_Delete()
{
    runGuarded("Partner_Delete", [] {
        ui::ListRow* row = selectedRow();
        if (!row)
            return;
        // The text is copied, so nothing after the question depends on the row still being there.
        const QString description = row->text(0).trimmed();
        if (!partnerList.Item(Partner_Key(description)))
            return;
        if (ui::MsgBox(QStringLiteral("You have requested to delete the following partnership:\r\n\r\n") + description
                           + QStringLiteral("\r\n\r\nAre you sure that you wish to delete this partnership?"),
                       ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Delete Partnerhip"))
            != ui::Answer::Yes)
            return;
        // Asked only after Yes, so answering No never brings up the message about the file's
        // state.
        if (!mayWrite("Delete Partnerhip"))
            return;
        partnerList.Remove(Partner_Key(description));
        Partners_Save(serverLink());
        Partners_ListLoad();
    });
}

} // namespace qv::admin
