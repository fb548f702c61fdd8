#include "admin/profiles/ui/frmprofileentries.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/hosts/hostgroups.h"
#include "admin/hosts/ui/hostgroupsview.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/profiles/barcodetext.h"
#include "common/placement_widget.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

QString FrmProfileConfigMaint::lastGroup;

namespace {

const QString kSearchEntry = QStringLiteral("** Search Settings **");

class SettingListFilter : public QObject {
public:
    SettingListFilter(FrmProfileConfigMaint* dialog, int list) : QObject(dialog), dialog_(dialog), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() <= 127)
                return dialog_->settingTyped(list_, text.at(0));
        } else if (event->type() == QEvent::FocusOut) {
            dialog_->settingFocusLost(list_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FrmProfileConfigMaint* dialog_;
    int list_;
};

void centre(QWidget* w)
{
    if (const QScreen* screen = w->screen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->frameGeometry().width() / 2, w->frameGeometry().height() / 2));
    }
}

} // namespace

// --- configuration setting -------------------------------------------------------------------------

FrmProfileConfigMaint::FrmProfileConfigMaint(QWidget* parent) : GuardedDialog(parent)
{
    setObjectName(QStringLiteral("frmProfileConfigMaint"));
    setWindowTitle(QStringLiteral("Configuration Setting Maintenance"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* frSetting = new QGroupBox(QStringLiteral("Setting Information"), this);
    lblGroup = new QLabel(QStringLiteral("Group:"), frSetting);
    lbGroup = new QComboBox(frSetting);
    lbGroup->setToolTip(QStringLiteral("Select a Settings Group"));
    lblSettingCaption = new QLabel(QStringLiteral("Setting:"), frSetting);
    for (int i = 0; i < 2; ++i) {
        lbSetting[i] = new QComboBox(frSetting);
        lbSetting[i]->setEditable(true);
        lbSetting[i]->setInsertPolicy(QComboBox::NoInsert);
        lbSetting[i]->setCompleter(nullptr);
        lbSetting[i]->setMinimumContentsLength(36);
        lbSetting[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        lbSetting[i]->lineEdit()->installEventFilter(new SettingListFilter(this, i));
    }
    lbSetting[1]->hide();
    lblSetting = new QLabel(frSetting);
    QFont bold = lblSetting->font();
    bold.setBold(true);
    lblSetting->setFont(bold);
    lblSetting->hide();
    ckSorted = new QCheckBox(QStringLiteral("Show Advanced"), frSetting);
    ckSorted->setToolTip(QStringLiteral("Check this box to sort the Settings list alphabetically."));
    ckPrintID = new QCheckBox(QStringLiteral("Print ID"), frSetting);
    ckPrintID->setToolTip(QStringLiteral("Check this box to use the setting ID in the printed barcode rather than the setting name."));
    lblDescription = new QLabel(frSetting);
    lblDescription->setFrameShape(QFrame::Box);
    lblDescription->setWordWrap(true);
    lblDescription->setMinimumHeight(48);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setAutoDefault(false);

    auto* frValue = new QGroupBox(QStringLiteral("Setting Value"), this);
    tValue = new QLineEdit(frValue);
    tValue->setMaxLength(255);
    tValue->setToolTip(QStringLiteral("Enter the text to be used as the value for this setting"));
    cmbValue = new QComboBox(frValue);
    cmbValue->hide();
    auto* frCaption = new QGroupBox(QStringLiteral("Barcode Caption"), this);
    tCaption = new QLineEdit(frCaption);
    tCaption->setMaxLength(255);
    tCaption->setToolTip(QStringLiteral("Enter the text to be used as the caption for the printed barcode."));

    auto* s = new QGridLayout(frSetting);
    s->addWidget(lblGroup, 0, 0);
    s->addWidget(lbGroup, 0, 1);
    s->addWidget(ckSorted, 0, 2);
    s->addWidget(lblSettingCaption, 1, 0);
    auto* lists = new QHBoxLayout;
    lists->addWidget(lbSetting[0]);
    lists->addWidget(lbSetting[1]);
    lists->addWidget(lblSetting);
    s->addLayout(lists, 1, 1);
    s->addWidget(ckPrintID, 1, 2);
    s->addWidget(lblDescription, 2, 0, 1, 3);
    auto* v = new QHBoxLayout(frValue);
    v->addWidget(new QLabel(QStringLiteral("Value:"), frValue));
    v->addWidget(tValue, 1);
    v->addWidget(cmbValue, 1);
    auto* c = new QHBoxLayout(frCaption);
    c->addWidget(tCaption);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(frSetting, 1);
    top->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(frValue);
    outer->addWidget(frCaption);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(lbGroup, &QComboBox::activated, this, [this] { groupClick(); });
    for (int i = 0; i < 2; ++i)
        connect(lbSetting[i], &QComboBox::activated, this, [this, i] { settingClick(i); });
    connect(ckSorted, &QCheckBox::clicked, this, [this] { sortedClick(); });
    connect(tValue, &QLineEdit::textEdited, this, [this](const QString& t) { valueTyped(t); });
    connect(cmbValue, &QComboBox::activated, this, [this](int i) {
        if (currentDef && i >= 0)
            valueTyped(DeviceSettingDefs_GetDescriptionValue(*currentDef, cmbValue->itemText(i)));
    });
    connect(tCaption, &QLineEdit::textEdited, this, [this] { ChangesMade = true; });
    connect(ckPrintID, &QCheckBox::clicked, this, [this] { ChangesMade = true; });
    connect(cmdOK, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancelClick(); });
    refuseNonAnsiIn(this);

    try {
        const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
        if (extra.contains(QLatin1Char('|'))) {
            lastGroup = extra.left(extra.indexOf(QLatin1Char('|')));
            ckSorted->setChecked(extra.endsWith(QLatin1Char('Y')));
        } else if (!extra.isEmpty()) {
            lastGroup = extra;
        }
    } catch (const std::exception&) {
    }
}

FrmProfileConfigMaint::~FrmProfileConfigMaint()
{
    unload();
}

void FrmProfileConfigMaint::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Cancel = true;
    try {
        const QString extra = lastGroup.trimmed() + (ckSorted->isChecked() ? QStringLiteral("|Y") : QStringLiteral("|N"));
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, &extra);
    } catch (const std::exception&) {
    }
}

QComboBox* FrmProfileConfigMaint::settingList() const
{
    return lbSetting[1]->isVisibleTo(this) ? lbSetting[1] : lbSetting[0];
}

void FrmProfileConfigMaint::setupAdd(const QString& mode)
{
    setWindowTitle(QStringLiteral("Add Configuration Setting"));
    lbGroup->clear();
    lbGroup->addItem(kSearchEntry);
    lbSetting[0]->clear();
    lbSetting[1]->clear();
    for (const auto& def : settingDefs) {
        if (!def->defName.contains(QLatin1Char('-')))
            continue;
        const QString g = SettingDef_Group(def->defName);
        bool listed = false;
        for (int i = 0; i < lbGroup->count() && !listed; ++i)
            listed = lbGroup->itemText(i).startsWith(g, Qt::CaseInsensitive);
        if (!listed)
            lbGroup->addItem(g);
    }
    lbGroup->model()->sort(0);   // "** Search Settings **" sorts first
    lbSetting[0]->setVisible(!ckSorted->isChecked());
    lbSetting[1]->setVisible(ckSorted->isChecked());
    lbGroup->setCurrentIndex(-1);
    for (int i = 0; i < lbGroup->count(); ++i) {
        if (lbGroup->itemText(i) != kSearchEntry && lbGroup->itemText(i).startsWith(lastGroup, Qt::CaseInsensitive)) {
            lbGroup->setCurrentIndex(i);
            groupClick();
            break;
        }
    }
    ckPrintID->setChecked(true);
    tCaption->clear();
    Mode = mode == QLatin1String("SEARCHSETTINGS") ? mode : QStringLiteral("Add");
    originalKey.clear();
    ChangesMade = true;
}

bool FrmProfileConfigMaint::setupEdit(const clsProSetting& entry)
{
    setWindowTitle(QStringLiteral("Update Configuration Setting"));
    Mode = QStringLiteral("Edit");
    lbGroup->hide();
    lblGroup->hide();
    ckSorted->hide();
    originalKey = entry.settingKey;
    lbSetting[0]->clear();
    for (const auto& def : settingDefs)
        lbSetting[0]->addItem(def->defName, int(def->defID));
    const qint64 id = roundHalfEven(leadingNumber(entry.settingID));
    int at = -1;
    for (int i = 0; i < lbSetting[0]->count() && at < 0; ++i) {
        const auto def = settingDefs.Item(colSettingDefs::keyOf(qint16(lbSetting[0]->itemData(i).toInt())));
        if (def && (id != 0 ? def->defID == id : def->defKey == entry.settingName))
            at = i;
    }
    if (at < 0) {
        ui::MsgBox(QStringLiteral("This setting is not included in your Administrator Settings Defintions file.\r\n\r\n"
                                  "Sorry, but you cannot manage this setting at this time.\r\n"
                                  "Please update your Client Settings Defintions ASAP."),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Cannot Manage Unknown Setting"));
        return false;
    }
    lbSetting[0]->setCurrentIndex(at);
    lbSetting[1]->hide();
    settingClick(0);
    lblSetting->setText(lbSetting[0]->currentText());
    lbSetting[0]->hide();
    lblSetting->show();
    if (currentDef && currentDef->defValueType == QLatin1String("selection"))
        cmbValue->setCurrentIndex(cmbValue->findText(DeviceSettingDefs_GetValueDescription(*currentDef, entry.settingValue),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive));
    else
        tValue->setText(entry.settingValue);
    ckPrintID->setChecked(id != 0);
    tCaption->setText(entry.settingCaption.trimmed());
    ChangesMade = false;
    return true;
}

void FrmProfileConfigMaint::groupClick()
{
    const QString group = lbGroup->currentText();
    if (group.trimmed() == kSearchEntry) {
        Marrowset_Config_Search();
        return;
    }
    lastGroup = group.trimmed();
    lbSetting[0]->clear();
    lbSetting[1]->clear();
    for (const auto& def : settingDefs) {
        if (def->defID == kFileSettingId || def->defName.left(group.size()) != group)
            continue;
        const QString name = SettingDef_ShortName(def->defName);
        lbSetting[1]->addItem(name, int(def->defID));
        if (def->defBasic == 1)
            lbSetting[0]->addItem(name, int(def->defID));
    }
    lbSetting[1]->model()->sort(0);
    lbSetting[0]->setCurrentIndex(-1);
    lbSetting[1]->setCurrentIndex(-1);
    ChangesMade = true;
}

void FrmProfileConfigMaint::settingClick(int list)
{
    QComboBox* box = lbSetting[list];
    if (box->currentIndex() < 0 || settingDefs.Count() == 0)
        return;
    const auto def = settingDefs.Item(colSettingDefs::keyOf(qint16(box->currentData().toInt())));
    if (!def)
        return;
    currentDef = def;
    box->setToolTip(box->currentText());
    lblDescription->setText(def->defDescription);
    lblDescription->setToolTip(def->defDescription);
    tCaption->setText(box->currentText());
    ChangesMade = true;
    const QString type = def->defValueType;
    if (type == QLatin1String("selection")) {
        tValue->hide();
        cmbValue->clear();
        for (const auto& v : def->defValues)
            cmbValue->addItem(v->valueDescription);
        cmbValue->setCurrentIndex(-1);
        cmbValue->show();
    } else if (type == QLatin1String("range") || type == QLatin1String("string")) {
        cmbValue->hide();
        tValue->show();
        tValue->setMaxLength(type == QLatin1String("string") && def->defValueLength > 0 ? def->defValueLength : 32767);
    }
}

void FrmProfileConfigMaint::sortedClick()
{
    if (ckSorted->isChecked()) {
        lbSetting[1]->setCurrentIndex(lbSetting[1]->findText(lbSetting[0]->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive));
        if (currentDef)
            lblDescription->setText(currentDef->defDescription);
        lbSetting[1]->show();
        lbSetting[0]->hide();
    } else {
        const int at = lbSetting[0]->findText(lbSetting[1]->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        lbSetting[0]->setCurrentIndex(at);
        if (at < 0) {
            lbSetting[0]->setEditText(QString());
            lblDescription->clear();
        }
        lbSetting[0]->show();
        lbSetting[1]->hide();
    }
}

bool FrmProfileConfigMaint::settingTyped(int list, QChar ch)
{
    QComboBox* box = lbSetting[list];
    QLineEdit* edit = box->lineEdit();
    const QString text = edit->text();
    const QString prefix = (edit->hasSelectedText() ? text.left(edit->selectionStart()) : text) + ch;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            box->setCurrentIndex(i);
            lastTypedIndex_ = i;
            settingClick(list);
            edit->setSelection(int(prefix.size()), int(box->itemText(i).size() - prefix.size()));
            break;
        }
    }
    return true;
}

void FrmProfileConfigMaint::settingFocusLost(int list)
{
    QComboBox* box = lbSetting[list];
    // Position 0 is brought back as well: a list left without a choice takes the last one typed.
    if (box->currentIndex() < 0 && lastTypedIndex_ >= 0 && lastTypedIndex_ < box->count())
        box->setCurrentIndex(lastTypedIndex_);
}

void FrmProfileConfigMaint::valueTyped(const QString& value)
{
    ChangesMade = true;
    if (!currentDef)
        return;
    if (Mode == QLatin1String("Edit")) {
        lblSetting->setToolTip(lblSetting->text() + QStringLiteral(" (") + currentDef->defKey + QLatin1Char('=') + value + QLatin1Char(')'));
        return;
    }
    for (QComboBox* box : lbSetting)
        box->setToolTip(box->currentText() + QStringLiteral(" (") + currentDef->defKey + QLatin1Char('=') + value + QLatin1Char(')'));
}

QString FrmProfileConfigMaint::value() const
{
    if (currentDef && currentDef->defValueType == QLatin1String("selection"))
        return DeviceSettingDefs_GetDescriptionValue(*currentDef, cmbValue->currentText());
    return tValue->text().trimmed();
}

bool FrmProfileConfigMaint::Marrowset_Config_Validate()
{
    auto refuse = [](QWidget* focus, const QString& text, ui::Icon icon, const QString& title) {
        ui::MsgBox(text, ui::Buttons::OK, icon, title);
        focus->setFocus();
        return false;
    };
    const bool adding = Mode != QLatin1String("Edit");
    if (adding && lbSetting[0]->currentIndex() < 0 && lbSetting[1]->currentIndex() < 0)
        return refuse(settingList(), QStringLiteral("You must select a client setting"), ui::Icon::Critical,
                      QStringLiteral("Invalid Client Setting"));
    if (!currentDef)
        return refuse(settingList(), QStringLiteral("You must select a client setting"), ui::Icon::Critical,
                      QStringLiteral("Invalid Client Setting"));
    const QString type = currentDef->defValueType;
    if (type == QLatin1String("string") && tValue->text().trimmed().isEmpty())
        return refuse(tValue, QStringLiteral("You must provide a setting value"), ui::Icon::Critical,
                      QStringLiteral("Invalid Setting Value"));
    if (type == QLatin1String("range")) {
        const auto low = currentDef->defValues.Item(1);
        const auto high = currentDef->defValues.Item(2);
        const double v = leadingNumber(tValue->text());
        if (low && high && (v < leadingNumber(low->valueData) || v > leadingNumber(high->valueData)))
            return refuse(tValue,
                          QStringLiteral("You must provide a valid setting value between ") + low->valueData
                              + QStringLiteral(" and ") + high->valueData + QLatin1Char('.'),
                          ui::Icon::Critical, QStringLiteral("Invalid Setting Value"));
    }
    if (type == QLatin1String("selection") && cmbValue->currentIndex() < 0)
        return refuse(cmbValue, QStringLiteral("You must select a setting value"), ui::Icon::Critical,
                      QStringLiteral("Invalid Setting Value"));
    if (tCaption->text().trimmed().isEmpty())
        return refuse(tCaption, QStringLiteral("You must enter a Caption."), ui::Icon::Exclamation,
                      QStringLiteral("Invalid Caption"));
    const QString problem = Profile_EntryTextProblem(rule.kind, rule.delimiter, rule.twoDimensional, QString(), value());
    if (!problem.isEmpty())
        return refuse(type == QLatin1String("selection") ? static_cast<QWidget*>(cmbValue) : tValue, problem,
                      ui::Icon::Exclamation, QStringLiteral("Invalid Setting Value"));
    return true;
}

void FrmProfileConfigMaint::okClick()
{
    if (!Marrowset_Config_Validate())
        return;
    Cancel = false;
    hideWindow(true);
}

void FrmProfileConfigMaint::cancelClick()
{
    if (ChangesMade) {
        switch (askChangesPending()) {
        case PendingChoice::Save:
            okClick();
            return;
        case PendingChoice::Stay:
            return;
        case PendingChoice::Discard:
            break;
        }
    }
    Cancel = true;
    hideWindow(false);
}

void FrmProfileConfigMaint::Marrowset_Config_Search()
{
    QList<SettingDef> defs;
    for (const auto& def : settingDefs)
        defs.append({def->defID, def->defName, def->defDescription});
    Hosts_SearchSettingsDialog(QStringLiteral("SearchConfigureSettings"), defs, [this](const SettingHit& hit) {
        ckSorted->setChecked(true);
        sortedClick();
        const int group = ListBoxFindString(lbGroup, hit.group, -1, false);
        if (group >= 0) {
            lbGroup->setCurrentIndex(group);
            groupClick();
        }
        const int entry = lbSetting[1]->findText(hit.setting, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (entry >= 0) {
            lbSetting[1]->setCurrentIndex(entry);
            settingClick(1);
        }
    });
}

void FrmProfileConfigMaint::showEvent(QShowEvent* e)
{
    GuardedDialog::showEvent(e);
    if (!centred_) {
        centred_ = true;
        centre(this);
    }
    QTimer::singleShot(0, this, [this] { activated(); });
}

void FrmProfileConfigMaint::activated()
{
    if (Mode != QLatin1String("SEARCHSETTINGS"))
        return;
    Mode = QStringLiteral("Add");
    Marrowset_Config_Search();
}

// --- command ----------------------------------------------------------------------------------------

FrmProfileCommandMaint::FrmProfileCommandMaint(QWidget* parent) : GuardedDialog(parent)
{
    setObjectName(QStringLiteral("frmProfileCommandMaint"));
    setWindowTitle(QStringLiteral("Profile Command Maintenance"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* fr = new QGroupBox(QStringLiteral("Command  Information"), this);
    cmbCommand = new QComboBox(fr);
    cmbCommand->setEditable(true);
    cmbCommand->setInsertPolicy(QComboBox::NoInsert);
    cmbCommand->setCompleter(nullptr);
    cmbCommand->setMinimumContentsLength(36);
    cmbCommand->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbCommand->setToolTip(QStringLiteral("Select or type the command text."));
    cmbCommand->lineEdit()->setMaxLength(2048);
    tCaption = new QLineEdit(fr);
    tCaption->setMaxLength(255);
    tCaption->setToolTip(QStringLiteral("Enter the text to be used as the caption for the printed barcode."));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setAutoDefault(false);
    auto* g = new QGridLayout(fr);
    g->addWidget(new QLabel(QStringLiteral("Command:"), fr), 0, 0);
    g->addWidget(cmbCommand, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Caption:"), fr), 1, 0);
    g->addWidget(tCaption, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(fr, 1);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmbCommand, &QComboBox::activated, this, [this] { commandChosen(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancelClick(); });
    refuseNonAnsiIn(this);
}

void FrmProfileCommandMaint::showEvent(QShowEvent* e)
{
    GuardedDialog::showEvent(e);
    if (!centred_) {
        centred_ = true;
        centre(this);
    }
}

void FrmProfileCommandMaint::setupCommands(bool adding, const QString& command)
{
    cmbCommand->clear();
    for (const MnemonicRow& r : currentMnemonicTable.rows) {
        if (adding && (r.mnemonic == QLatin1String("[null]") || r.mnemonic == QLatin1String("[soft_trigger]")))
            continue;
        cmbCommand->addItem(r.mnemonic);
    }
    for (const ClientCommand& c : clientCommands)
        cmbCommand->addItem(c.mnemonic);
    cmbCommand->setCurrentIndex(-1);
    cmbCommand->setEditText(QString());
    if (adding)
        return;
    const int at = cmbCommand->findText(command, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        cmbCommand->setCurrentIndex(at);
    else
        cmbCommand->setEditText(command);
    cmbCommand->lineEdit()->setReadOnly(true);
    cmbCommand->setEnabled(false);
    cmbCommand->setFocusPolicy(Qt::NoFocus);
    cmbCommand->lineEdit()->deselect();
}

void FrmProfileCommandMaint::commandChosen()
{
    const QString command = cmbCommand->currentText();
    QString caption = Keyboard_GetHostMnemonicDescription(command);
    if (caption == command)
        caption = Marrowset_Commands_GetClientMnemonicDescription(command);
    tCaption->setText(caption);
}

bool FrmProfileCommandMaint::Marrowset_Command_Validate()
{
    if (cmbCommand->currentText().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("You must enter a Command."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Invalid Command"));
        cmbCommand->setFocus();
        return false;
    }
    if (tCaption->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("You must enter a Caption."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Invalid Caption"));
        tCaption->setFocus();
        return false;
    }
    if (Mode != QLatin1String("AddPostConfigCommand")) {
        const QString problem = Profile_EntryTextProblem(QString::fromLatin1(kKindCommand), rule.delimiter, false,
                                                         cmbCommand->currentText(), QString());
        if (!problem.isEmpty()) {
            ui::MsgBox(problem, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Command"));
            cmbCommand->setFocus();
            return false;
        }
    }
    return true;
}

void FrmProfileCommandMaint::okClick()
{
    if (!Marrowset_Command_Validate())
        return;
    Cancel = false;
    hideWindow(true);
}

void FrmProfileCommandMaint::cancelClick()
{
    if (ChangesMade) {
        switch (askChangesPending()) {
        case PendingChoice::Save:
            okClick();
            return;
        case PendingChoice::Stay:
            return;
        case PendingChoice::Discard:
            break;
        }
    }
    Cancel = true;
    hideWindow(false);
}

} // namespace qv::admin
