/*
 * Lets the user edit four usage-tracking properties (country, division, location and asset tag) in
 * one dialog and leaves the outcome in the object for its caller. The caller fills the name lists
 * and texts, calls run, then reads Cancel and the getters; nothing is sent from here. Edits raise
 * ChangesMade, which decides whether cancelling asks first. OK, and a Yes to that question, pass
 * through the same field check before the dialog hides.
 */
#include "admin/usage/ui/frmusageproperties.h"

#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/modal.h"
#include "admin/usage/usagelists.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// Holds the dialog built last. Returned by reference so the constructor and destructor can set it
// through the call.
FrmUsageProperties*& currentDialog()
{
    static FrmUsageProperties* dialog = nullptr;
    return dialog;
}

// "|" and control characters cannot be typed or pasted into a property.
QValidator* fieldValidator(QObject* parent)
{
    // The validator matches the whole text, so "A|B" is refused, while the star lets a field be
    // emptied. The parent owns the validator.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|\\x00-\\x1f\\x7f]*")), parent);
}

void setText(QComboBox* box, const QString& text)
{
    box->setEditText(text);
}

} // namespace

FrmUsageProperties::FrmUsageProperties(const QString& uniqueId, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUsageProperties"));
    setWindowTitle(QStringLiteral("Usage Tracking Details for ") + uniqueId);
    auto* outer = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    cbCountry = combo(QStringLiteral("Describe the country."));
    cbDivision = combo(QStringLiteral("Describe the division."));
    cbLocation = combo(QStringLiteral("Describe the location."));
    txtAssetTag = new QLineEdit(page);
    txtAssetTag->setObjectName(QStringLiteral("txtAssetTag"));
    txtAssetTag->setMaxLength(50);
    txtAssetTag->setToolTip(QStringLiteral("Describe the asset tag."));
    txtAssetTag->setValidator(fieldValidator(txtAssetTag));
    form->addRow(QStringLiteral("Country:"), cbCountry);
    form->addRow(QStringLiteral("Division:"), cbDivision);
    form->addRow(QStringLiteral("Location:"), cbLocation);
    form->addRow(QStringLiteral("Asset Tag:"), txtAssetTag);
    tabs->addTab(page, QStringLiteral("Properties"));
    outer->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancel(); });
    refuseNonAnsiIn(this);
    for (QComboBox* box : {cbCountry, cbDivision, cbLocation}) {
        // This signal also fires when code changes the text, so the three combo setters raise
        // ChangesMade too. A caller that prefills them has to clear the flag afterwards, or
        // cancelling asks about changes nobody typed.
        connect(box, &QComboBox::editTextChanged, this, [this] { ChangesMade = true; });
        // Picking the entry already shown leaves the text alone but still counts as a change.
        connect(box, &QComboBox::activated, this, [this] { ChangesMade = true; });
    }
    // Unlike the combo signal, textEdited fires for user edits only, so setAssetTag leaves
    // ChangesMade as it was.
    connect(txtAssetTag, &QLineEdit::textEdited, this, [this] { ChangesMade = true; });
    resize(ui::twipsToPixelsX(5600, this), ui::twipsToPixelsY(3220, this));
    currentDialog() = this;
}

FrmUsageProperties::~FrmUsageProperties()
{
    // A dialog built later may have taken the slot; its pointer must survive this one's end.
    if (currentDialog() == this)
        currentDialog() = nullptr;
}

FrmUsageProperties* FrmUsageProperties::current()
{
    return currentDialog();
}

QComboBox* FrmUsageProperties::combo(const QString& tip)
{
    // The dialog is only the first parent; adding the box to the form layout moves it to the tab
    // page.
    auto* box = new QComboBox(this);
    box->setEditable(true);
    // Without this, pressing Enter would add the typed text to the drop-down list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(tip);
    box->lineEdit()->setValidator(fieldValidator(box));
    return box;
}

void FrmUsageProperties::addNames(const QString& kind, const QStringList& names)
{
    // Any kind other than the first two fills the location box.
    QComboBox* box = kind == QLatin1String("list_country")    ? cbCountry
                     : kind == QLatin1String("list_division") ? cbDivision
                                                              : cbLocation;
    // Adding names to an empty box selects the first one and overwrites the edit text, so the text
    // is kept and put back. Names are appended, so a second call with the same list shows them
    // twice.
    const QString text = box->currentText();
    box->addItems(names);
    box->setEditText(text);
}

void FrmUsageProperties::setCountry(const QString& text) { setText(cbCountry, text); }
void FrmUsageProperties::setDivision(const QString& text) { setText(cbDivision, text); }
void FrmUsageProperties::setLocation(const QString& text) { setText(cbLocation, text); }
void FrmUsageProperties::setAssetTag(const QString& text) { txtAssetTag->setText(text); }
QString FrmUsageProperties::country() const { return cbCountry->currentText(); }
QString FrmUsageProperties::division() const { return cbDivision->currentText(); }
QString FrmUsageProperties::location() const { return cbLocation->currentText(); }
QString FrmUsageProperties::assetTag() const { return txtAssetTag->text(); }

void FrmUsageProperties::run()
{
    showModal(*this);
}

// Checks the fields in form order and stops at the first fault: the message starts with the
// field's label, as in "Division: ", the focus moves there and the dialog stays open with Cancel
// untouched.
void FrmUsageProperties::ok()
{
    // A pasted text passes no validator: checked again before anything is sent.
    const struct {
        QWidget* box;
        QString text;
        const char* field;
    } fields[] = {{cbCountry, country(), "Country"}, {cbDivision, division(), "Division"},
                  {cbLocation, location(), "Location"}, {txtAssetTag, assetTag(), "Asset Tag"}};
    for (const auto& f : fields) {
        const QString fault = UsageTracking_FieldFault(f.text);
        if (!fault.isEmpty()) {
            ui::MsgBox(QString::fromLatin1(f.field) + QStringLiteral(": ") + fault, ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Edit Usage Tracking Properties"));
            f.box->setFocus();
            return;
        }
    }
    Cancel = false;
    // Hiding keeps the object alive, so the texts can still be read.
    hide();
}

void FrmUsageProperties::cancel()
{
    if (ChangesMade) {
        const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                        ui::Icon::Question, QStringLiteral("Changes Pending"));
        if (a == ui::Answer::Yes) {
            // If a field fails the check, ok returns without hiding and the user is back in the
            // dialog.
            ok();
            return;
        }
        if (a == ui::Answer::Cancel)
            return;
    }
    Cancel = true;
    hide();
}

} // namespace qv::admin
