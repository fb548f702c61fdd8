/*
 * Builds and runs two modal forms, one for the settings of a server and one for a public and
 * private address pair. The settings form is filled by setup() from a SettingsForm, which must
 * happen before showModal(); edits then raise change flags through the widgets' signals. On OK,
 * form() gathers the widgets into a new SettingsForm, Settings_Validate checks it, and corrected
 * values go back into the widgets for the caller to read. The address form follows the same path
 * with NATMaint_Validate. Both start out as cancelled and hide themselves when done, so Cancel and
 * the fields can be read after showModal() returns.
 */
#include "admin/settings/frmsettings.h"

#include "admin/admins/serversettings.h"
#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "common/placement_widget.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// When set, showModal() hands the form to the driver and doesn't enter the event loop of exec().
// An empty function brings the normal dialog back.
std::function<void(FrmSettings&)> g_settingsDriver;
std::function<void(FrmNATMaint&)> g_natDriver;

// The tip may be null, which leaves the box without a tooltip. Its text is copied into a QString,
// so a temporary buffer is enough for the call.
QLineEdit* box(int maxLength, const char* tip, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    if (tip)
        e->setToolTip(QString::fromLatin1(tip));
    return e;
}

QLabel* label(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

QCheckBox* check(const char* text, const char* tip, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setToolTip(QString::fromLatin1(tip));
    return c;
}

// Locking makes the box read-only and grey but leaves it enabled, so its text can still be
// selected, and setText from code still works. portRangeClicked relies on that.
void setLocked(QLineEdit* e, bool locked)
{
    e->setReadOnly(locked);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, locked ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
    e->setPalette(p);
}

} // namespace

void setSettingsDialogDriver(std::function<void(FrmSettings&)> driver)
{
    g_settingsDriver = std::move(driver);
}

void setNATMaintDriver(std::function<void(FrmNATMaint&)> driver)
{
    g_natDriver = std::move(driver);
}

FrmSettings::FrmSettings(int serverBuild, QWidget* parent) : GuardedDialog(parent), build_(serverBuild)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* logFrame = new QGroupBox(QStringLiteral("Log File Settings"), this);
    auto* lg = new QGridLayout(logFrame);
    const char* logTexts[] = {"No Logging", "Session Logging", "and Handler Logging", "and Socket Logging"};
    // The index is also the logMode value that setup() and form() exchange, so the order of the
    // texts matters. The buttons fill a grid of two by two: 3 / 2 and 3 % 2 put the last one in
    // row 1, column 1.
    for (int i = 0; i < 4; ++i) {
        obLogging[i] = new QRadioButton(QString::fromLatin1(logTexts[i]), logFrame);
        lg->addWidget(obLogging[i], i / 2, i % 2);
        // The clicked signal comes from the user and not from setChecked, so filling the form
        // doesn't raise it.
        connect(obLogging[i], &QRadioButton::clicked, this, [this] { changed(); });
    }
    tLogSize = box(5, "Enter the maximum log file size in KB.", logFrame);
    lg->addWidget(label("Max Log Size (KB):", logFrame), 2, 0);
    lg->addWidget(tLogSize, 2, 1);
    lblLowRange = label("Low IP:", logFrame);
    lblHighRange = label("High IP:", logFrame);
    tLowRange = box(15, "Enter the Low IP address that defines the devices that will be recording log files.", logFrame);
    tHighRange = box(15, "Enter the High IP address that defines the devices that will be recording log files.", logFrame);
    lg->addWidget(lblLowRange, 3, 0);
    lg->addWidget(tLowRange, 3, 1);
    lg->addWidget(lblHighRange, 4, 0);
    lg->addWidget(tHighRange, 4, 1);
    ckLogStdOutErr = check("Activate StdOut/StdErr Logs", "Select this option to have the StdOut and StdErr logs be active.", logFrame);
    lg->addWidget(ckLogStdOutErr, 5, 0);
    lblPurgeDays = label("Purge Days:", logFrame);
    lbPurgeDays = new QComboBox(logFrame);
    for (const char* d : kPurgeDaysChoices)
        lbPurgeDays->addItem(QString::fromLatin1(d));
    lbPurgeDays->setToolTip(QStringLiteral("The server will purge log files older than the selected number of days. (0 will disable purging)."));
    lg->addWidget(lblPurgeDays, 6, 0);
    lg->addWidget(lbPurgeDays, 6, 1);
    // Hidden until setup() decides. form() reports a purge value of 0 for as long as the list
    // isn't shown.
    lblPurgeDays->hide();
    lbPurgeDays->hide();

    frStatistics = new QGroupBox(QStringLiteral("Server Statistics Settings"), this);
    auto* sg = new QGridLayout(frStatistics);
    tStatsInterval = box(3, "Enter the statistics reporting interval from 0 to 120 minutes.", frStatistics);
    tStatsSize = box(5, "Enter the maximum statistics file size in KB.", frStatistics);
    ckStatsCountsOnly = check("Counts Only", "Select this option to report session counts only.", frStatistics);
    sg->addWidget(label("Interval (mins):", frStatistics), 0, 0);
    sg->addWidget(tStatsInterval, 0, 1);
    sg->addWidget(label("Max Stats Size (KB):", frStatistics), 1, 0);
    sg->addWidget(tStatsSize, 1, 1);
    sg->addWidget(ckStatsCountsOnly, 2, 0);
    // Stands in for the statistics frame: setup() shows one of the two and hides the other.
    lblUsageTracking = new QLabel(QStringLiteral("Server Statistics are now configured using the Usage Tracking Change Settings option."), this);
    lblUsageTracking->setWordWrap(true);
    QFont big = lblUsageTracking->font();
    big.setPointSize(12);
    lblUsageTracking->setFont(big);
    lblUsageTracking->setForegroundRole(QPalette::Highlight);

    auto* fwFrame = new QGroupBox(QStringLiteral("Firewall Settings"), this);
    auto* fg = new QGridLayout(fwFrame);
    ckHostPortRange = check("Use Fixed Port Range", "Select this option to force the server to use a range of ports for client connections.", fwFrame);
    tHostPortLow = box(5, "Enter the lowest port to be used by the server for client connections.", fwFrame);
    tHostPortHigh = box(5, "Enter the highest port to be used by the server for client connections.", fwFrame);
    cNAT = new QPushButton(QStringLiteral("Configure One-to-One NAT"), fwFrame);
    fg->addWidget(ckHostPortRange, 0, 0, 1, 2);
    fg->addWidget(label("Low Port:", fwFrame), 1, 0);
    fg->addWidget(tHostPortLow, 1, 1);
    fg->addWidget(label("High Port:", fwFrame), 2, 0);
    fg->addWidget(tHostPortHigh, 2, 1);
    fg->addWidget(cNAT, 3, 0, 1, 2);

    auto* natFrame = new QGroupBox(QStringLiteral("Client Dynamic NAT Settings"), this);
    auto* ng = new QVBoxLayout(natFrame);
    ckNATServerSupport = check("Enable Server-side Support for Client Dynamic NAT", "Select this option to have the server transparently support clients that are behind Dynamic NAT.", natFrame);
    ckNATUsePublicIP = check("Use Public IP for Device Group Selection", "Select this option to use the Client Public IP Address for selecting the Device Group for the session.", natFrame);
    ckOneSessionPerIP = check("Only One Session per IP", "Select this option to allow only one session per client public IP address.", natFrame);
    ng->addWidget(ckNATServerSupport);
    ng->addWidget(ckNATUsePublicIP);
    ng->addWidget(ckOneSessionPerIP);

    auto* otherFrame = new QGroupBox(QStringLiteral("Other Settings"), this);
    auto* og = new QGridLayout(otherFrame);
    ckOrphanDetection = check("Enable Orphan Detection", "Select this option to enable detection of and reconnection to orphaned sessions under specific circumstances.", otherFrame);
    ckDeviceID = check("Enable User ID Prompt", "Select this option to display a prompt for a User ID when a new session is started.", otherFrame);
    tAuthenticationTimeout = box(7, "Enter the the number of seconds of inactivity, prior to starting a telnet session, before terminating the connection.", otherFrame);
    lbMaxSessions = new QComboBox(otherFrame);
    cmbJREEncoding = new QComboBox(otherFrame);
    cmbJREEncoding->setEditable(true);
    cmbJREEncoding->addItems({QStringLiteral("8859_1"), QStringLiteral("cp437"), QStringLiteral("*default")});
    cmbJREEncoding->setToolTip(QStringLiteral("Select or enter desired JRE Encoding."));
    lbEncryptLevel = new QComboBox(otherFrame);
    lbEncryptLevel->setToolTip(QStringLiteral("Select Encryption Level."));
    og->addWidget(ckOrphanDetection, 0, 0, 1, 2);
    og->addWidget(ckDeviceID, 1, 0, 1, 2);
    og->addWidget(label("Pre-Telnet Timeout:", otherFrame), 2, 0);
    og->addWidget(tAuthenticationTimeout, 2, 1);
    og->addWidget(label("Multi Sessions:", otherFrame), 3, 0);
    og->addWidget(lbMaxSessions, 3, 1);
    og->addWidget(label("JRE Encoding:", otherFrame), 4, 0);
    og->addWidget(cmbJREEncoding, 4, 1);
    og->addWidget(label("Quorvantis Encryption:", otherFrame), 5, 0);
    og->addWidget(lbEncryptLevel, 5, 1);

    frBlowfish = new QGroupBox(QStringLiteral("Blowfish Encryption Settings"), this);
    auto* bg = new QGridLayout(frBlowfish);
    for (int k = 0; k < 4; ++k) {
        // The buffer lives only for this pass of the loop, which is enough because box() copies
        // the text.
        const QByteArray tip = "Enter the blowfish key number " + QByteArray::number(k + 1) + " (8 to 56 characters).";
        tBFKey[k] = box(56, tip.constData(), frBlowfish);
        // focusBox looks widgets up by object name, so this name has to match the one the
        // validation reports.
        tBFKey[k]->setObjectName(QStringLiteral("tBFKey%1").arg(k));
        tBFKey[k]->setEchoMode(QLineEdit::Password);
        // The filter lets the form see a key press before the box does, which is how the first
        // typed character can replace the stored key.
        tBFKey[k]->installEventFilter(this);
        bg->addWidget(new QLabel(QStringLiteral("Key %1:").arg(k + 1), frBlowfish), k, 0);
        bg->addWidget(tBFKey[k], k, 1);
        connect(tBFKey[k], &QLineEdit::textChanged, this, [this] { changed(false, true); });
    }
    tBFInterval = box(4, nullptr, frBlowfish);
    ckAllowUnencrypted = check("Allow Unencrypted Sessions", "Select this option to allow non-blowfish clients to connect.", frBlowfish);
    bg->addWidget(label("Key Rotation Interval (mins):", frBlowfish), 4, 0);
    bg->addWidget(tBFInterval, 4, 1);
    bg->addWidget(ckAllowUnencrypted, 5, 0, 1, 2);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    OKButton->setDefault(true);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(logFrame);
    left->addWidget(frStatistics);
    left->addWidget(lblUsageTracking);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(fwFrame);
    right->addWidget(natFrame);
    right->addWidget(otherFrame);
    right->addStretch(1);
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    layout->addWidget(frBlowfish);

    // The textChanged signal also fires when code sets the text. The loading_ flag in changed() is
    // what keeps setup() from counting as an edit.
    for (QLineEdit* e : {tStatsInterval, tLowRange, tHighRange, tHostPortLow, tHostPortHigh})
        connect(e, &QLineEdit::textChanged, this, [this] { changed(); });
    // Both size boxes raise the extra flag that OKButton_Click passes to Settings_Validate, so
    // that the validation knows a size was edited.
    for (QLineEdit* e : {tLogSize, tStatsSize})
        connect(e, &QLineEdit::textChanged, this, [this] { changed(true); });
    connect(tBFInterval, &QLineEdit::textChanged, this, [this] { changed(false, true); });
    connect(ckAllowUnencrypted, &QCheckBox::clicked, this, [this] { changed(false, true); });
    for (QCheckBox* c : {ckNATUsePublicIP, ckOneSessionPerIP, ckDeviceID, ckLogStdOutErr, ckStatsCountsOnly})
        connect(c, &QCheckBox::clicked, this, [this] { changed(); });
    // Counted only while the form is on screen or a driver is running it.
    connect(ckOrphanDetection, &QCheckBox::clicked, this, [this] {
        if (isVisible() || g_settingsDriver)
            changed();
    });
    // The activated signal reports a choice by the user, not setCurrentIndex, so filling the list
    // in setup() doesn't count as a change.
    connect(lbPurgeDays, &QComboBox::activated, this, [this] { changed(); });
    connect(lbMaxSessions, &QComboBox::activated, this, [this] { changed(); });
    // This list can also be typed into, and currentTextChanged catches typed text as well as a
    // picked entry. It fires for changes from code too, so it depends on loading_ during setup().
    connect(cmbJREEncoding, &QComboBox::currentTextChanged, this, [this] { changed(); });
    connect(ckNATServerSupport, &QCheckBox::clicked, this, [this] { natSupportClicked(); });
    connect(ckHostPortRange, &QCheckBox::clicked, this, [this] { portRangeClicked(); });
    connect(lbEncryptLevel, &QComboBox::activated, this, [this] { encryptLevelChanged(); });
    connect(cNAT, &QPushButton::clicked, this, [this] { cNAT_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmSettings::~FrmSettings()
{
    common::Form_SaveWindow(this, iniPath(), centerAllPanels);
}

// Raises the general flag for each edit, and with logSize or keys the narrower one as well. The
// flags use -1 for true and 0 for false, so test them against 0 and not against 1. Nothing is
// raised while setup() is filling the form.
void FrmSettings::changed(bool logSize, bool keys)
{
    if (loading_)
        return;
    ChangesMade = -1;
    if (logSize)
        LogSizeChangesMade = -1;
    if (keys)
        BFKeyChangesMade = -1;
}

// Fills the widgets from f and starts with no changes recorded. It may be called again on the same
// form: the lists are cleared before they are refilled, and the stored-key marks are set anew.
void FrmSettings::setup(const SettingsForm& f)
{
    loading_ = true;
    editable_ = f.editable;
    setWindowTitle(f.caption);
    // Used as an index without a check, so logMode has to lie between 0 and 3.
    obLogging[f.logMode]->setChecked(true);
    tLogSize->setText(f.logSize);
    lblLowRange->setVisible(f.rangeVisible);
    lblHighRange->setVisible(f.rangeVisible);
    tLowRange->setVisible(f.rangeVisible);
    tHighRange->setVisible(f.rangeVisible);
    tLowRange->setText(f.lowRange);
    tHighRange->setText(f.highRange);
    ckLogStdOutErr->setChecked(f.stdOutErr);
    ckLogStdOutErr->setEnabled(f.stdOutErrEnabled);
    lblPurgeDays->setVisible(f.purgeVisible);
    lbPurgeDays->setVisible(f.purgeVisible);
    // A value that isn't among the choices gives -1 from findText and selects the first entry
    // instead.
    const int purge = lbPurgeDays->findText(f.purgeDays);
    lbPurgeDays->setCurrentIndex(purge < 0 ? 0 : purge);
    tStatsInterval->setText(f.statsInterval);
    tStatsSize->setText(f.statsSize);
    ckStatsCountsOnly->setChecked(f.statsCountsOnly);
    ckStatsCountsOnly->setVisible(f.countsOnlyVisible);
    frStatistics->setEnabled(f.statsEnabled);
    frStatistics->setVisible(f.statsFrameVisible);
    lblUsageTracking->setVisible(!f.statsFrameVisible);
    tHostPortLow->setText(f.portLow);
    tHostPortHigh->setText(f.portHigh);
    ckHostPortRange->setChecked(f.usePortRange);
    // The ports can be typed only while the fixed range is on, the same rule that portRangeClicked
    // applies later.
    setLocked(tHostPortLow, !f.usePortRange);
    setLocked(tHostPortHigh, !f.usePortRange);
    lbEncryptLevel->clear();
    lbEncryptLevel->addItems(f.encryptLevels);
    lbEncryptLevel->setCurrentIndex(f.encryptLevel);
    ckDeviceID->setChecked(f.deviceId);
    ckDeviceID->setEnabled(f.deviceIdEnabled);
    tAuthenticationTimeout->setText(f.authTimeout);
    tAuthenticationTimeout->setEnabled(f.authTimeoutEnabled);
    ckOneSessionPerIP->setChecked(f.onePerIP);
    ckOneSessionPerIP->setEnabled(f.onePerIPEnabled);
    ckOrphanDetection->setChecked(f.orphan);
    ckOrphanDetection->setEnabled(f.orphanEnabled);
    ckNATServerSupport->setChecked(f.natSupport);
    ckNATUsePublicIP->setChecked(f.natPublicIP);
    ckNATServerSupport->setEnabled(f.natEnabled);
    ckNATUsePublicIP->setEnabled(f.natEnabled);
    cmbJREEncoding->setCurrentText(f.jreEncoding);
    lbMaxSessions->clear();
    lbMaxSessions->addItems(f.maxSessionsItems);
    lbMaxSessions->setCurrentIndex(f.maxSessionsIndex);
    lbMaxSessions->setEnabled(f.maxSessionsEnabled);
    tBFInterval->setText(f.bfInterval);
    ckAllowUnencrypted->setChecked(f.allowUnencrypted);
    // Each box receives its present key and is marked as stored, so the first character typed into
    // it starts a new key. The mark is set even when the key is empty.
    for (int k = 0; k < 4; ++k) {
        tBFKey[k]->setText(f.keys[k]);
        keyStored_[k] = true;
    }
    // Without the edit right nothing may change.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != CancelButton && w != OKButton && w != cNAT && !qobject_cast<QGroupBox*>(w) && !qobject_cast<QLabel*>(w)
            && !editable_)
            w->setEnabled(false);
    // Runs while loading_ is still set, so it shows or hides the Blowfish part and sizes the form
    // without recording a change.
    encryptLevelChanged();
    loading_ = false;
    // Cleared last, so nothing done while filling the form can leave a flag behind.
    ChangesMade = LogSizeChangesMade = BFKeyChangesMade = 0;
}

// Reads the widgets back into a SettingsForm. Fields that only steer the display, such as caption
// and statsEnabled, aren't filled and keep their defaults, so the result is meant for checking and
// saving, not for another setup().
SettingsForm FrmSettings::form() const
{
    SettingsForm f;
    f.editable = editable_;
    for (int i = 0; i < 4; ++i)
        if (obLogging[i]->isChecked()) {
            f.logMode = i;
            break;
        }
    f.logSize = tLogSize->text();
    // isVisibleTo asks whether the box would show if the form did. Plain isVisible would be false
    // for everything once the form is hidden, or when a driver runs it without showing it.
    f.rangeVisible = tLowRange->isVisibleTo(this);
    f.lowRange = tLowRange->text();
    f.highRange = tHighRange->text();
    f.stdOutErr = ckLogStdOutErr->isChecked();
    f.purgeVisible = lbPurgeDays->isVisibleTo(this);
    // A hidden purge list may still have an entry selected, so 0 is reported in its place.
    f.purgeDays = f.purgeVisible ? lbPurgeDays->currentText() : QStringLiteral("0");
    f.statsInterval = tStatsInterval->text();
    f.statsSize = tStatsSize->text();
    f.statsCountsOnly = ckStatsCountsOnly->isChecked();
    f.usePortRange = ckHostPortRange->isChecked();
    f.portLow = tHostPortLow->text();
    f.portHigh = tHostPortHigh->text();
    f.natSupport = ckNATServerSupport->isChecked();
    f.natPublicIP = ckNATUsePublicIP->isChecked();
    f.onePerIP = ckOneSessionPerIP->isChecked();
    f.orphan = ckOrphanDetection->isChecked();
    f.deviceId = ckDeviceID->isChecked();
    f.authTimeout = tAuthenticationTimeout->text();
    f.authTimeoutEnabled = tAuthenticationTimeout->isEnabled();
    f.jreEncoding = cmbJREEncoding->currentText();
    for (int i = 0; i < lbMaxSessions->count(); ++i)
        f.maxSessionsItems << lbMaxSessions->itemText(i);
    // With nothing selected currentIndex is -1, which becomes 0 here. The same is done for the
    // encryption level, so both are usable as an index as long as their lists aren't empty.
    f.maxSessionsIndex = qMax(0, lbMaxSessions->currentIndex());
    for (int i = 0; i < lbEncryptLevel->count(); ++i)
        f.encryptLevels << lbEncryptLevel->itemText(i);
    f.encryptLevel = qMax(0, lbEncryptLevel->currentIndex());
    f.bfInterval = tBFInterval->text();
    f.allowUnencrypted = ckAllowUnencrypted->isChecked();
    // The text is taken as it stands, whether it is the stored key or a newly typed one;
    // keyStored_ plays no part here.
    for (int k = 0; k < 4; ++k)
        f.keys[k] = tBFKey[k]->text();
    return f;
}

// Decides by the text of the entry and not by its index, since setup() supplies the entries.
// Rewording the Blowfish entry without changing this comparison would keep the key fields hidden.
void FrmSettings::encryptLevelChanged()
{
    changed();
    const bool blowfish = lbEncryptLevel->currentText() == QLatin1String("Blowfish");
    frBlowfish->setVisible(blowfish);
    // While the Blowfish part is hidden its fields are also taken out of the tab order.
    const Qt::FocusPolicy policy = blowfish ? Qt::StrongFocus : Qt::NoFocus;
    for (QLineEdit* k : tBFKey)
        k->setFocusPolicy(policy);
    tBFInterval->setFocusPolicy(policy);
    ckAllowUnencrypted->setFocusPolicy(policy);
    // The frame sits at the bottom of the form, so only the height differs between the two states.
    resize(ui::twipsToPixelsX(kWidthTwips, this), ui::twipsToPixelsY(blowfish ? kBlowfishHeightTwips : kHeightTwips, this));
}

// Switching the range off overwrites both ports with 0. The earlier numbers aren't kept, so
// switching it on again starts from 0 and 0.
void FrmSettings::portRangeClicked()
{
    changed();
    const bool on = ckHostPortRange->isChecked();
    if (!on) {
        tHostPortLow->setText(QStringLiteral("0"));
        tHostPortHigh->setText(QStringLiteral("0"));
    }
    // Applied after the texts are set, though the order is free: a read-only box refuses typing,
    // not setText.
    setLocked(tHostPortLow, !on);
    setLocked(tHostPortHigh, !on);
}

// Server support for dynamic NAT and one session per IP exclude each other here. Turning the first
// on clears and disables the second; turning it off makes the second available again but doesn't
// bring back its tick.
void FrmSettings::natSupportClicked()
{
    changed();
    if (ckNATServerSupport->isChecked()) {
        ckOneSessionPerIP->setChecked(false);
        ckOneSessionPerIP->setEnabled(false);
    } else {
        // Follows the edit right, so a form opened for reading doesn't gain a usable box through
        // this path.
        ckOneSessionPerIP->setEnabled(editable_);
    }
}

// Takes k from 0 to 3. A null character only empties a stored key. Once the mark is gone, further
// calls insert at the cursor, within the maximum length of the box.
void FrmSettings::typeKey(int k, QChar typed)
{
    // A key box that still holds the stored key starts empty: a key is always typed anew, and it
    // stays masked while it is typed.
    if (keyStored_[k]) {
        tBFKey[k]->clear();
        keyStored_[k] = false;
    }
    if (!typed.isNull())
        tBFKey[k]->insert(QString(typed));
}

// Steps in only for a key box that still holds its stored key. Once typeKey has cleared the mark,
// later key presses go straight to the box.
bool FrmSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        for (int k = 0; k < 4; ++k) {
            if (watched != tBFKey[k] || !keyStored_[k])
                continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            // Keys without text, such as the arrows, and control characters below 0x20, such as
            // Tab or Backspace, are left to the box and don't clear the stored key. The letter a
            // is 0x61 and goes on to typeKey.
            if (key->text().isEmpty() || key->text().at(0).unicode() < 0x20)
                return false;
            typeKey(k, key->text().at(0));
            // Returning true consumes the key press. typeKey has already inserted the character,
            // so passing it on would enter it twice.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A name that matches no child leaves the focus where it is.
void FrmSettings::focusBox(const QString& name)
{
    if (QWidget* w = findChild<QWidget*>(name))
        w->setFocus();
}

void FrmSettings::OKButton_Click()
{
    // The right is checked again when saving. Without it the form closes as cancelled, so the
    // caller doesn't take over any values.
    if (!UserAdmin_IsAllowed(RIGHT_SERVER_SETTINGS_EDIT)) {
        ui::MsgBox(QStringLiteral("You are not authorized to save changes."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Not Authorized"));
        hideWith(true);
        return;
    }
    // Works on a copy because Settings_Validate may correct it. The widgets change only through
    // the assignments below.
    SettingsForm f = form();
    QString focus;
    if (!Settings_Validate(f, LogSizeChangesMade != 0, build_, &focus)) {
        // When a range address is at fault, both boxes get the checked text, so the user goes on
        // from what the validation made of it. For other faults the widgets keep what was typed.
        if (focus == QLatin1String("tLowRange") || focus == QLatin1String("tHighRange")) {
            tLowRange->setText(f.lowRange);
            tHighRange->setText(f.highRange);
        }
        focusBox(focus);
        return;
    }
    // The checks normalise addresses and may turn encryption off.
    tLowRange->setText(f.lowRange);
    tHighRange->setText(f.highRange);
    // Without writing the checked values back, a caller that reads form() afterwards would get the
    // text from before the corrections. Setting the index doesn't emit activated, so
    // encryptLevelChanged doesn't run and the form isn't resized just before it hides.
    lbEncryptLevel->setCurrentIndex(f.encryptLevel);
    hideWith(false);
}

void FrmSettings::CancelButton_Click()
{
    // OKButton_Click is passed along as the way to save. On false this returns without touching
    // Cancel, so a save that has already set it to 0 isn't turned into a cancel.
    if (!closeWithoutSaving(ChangesMade != 0, [this] { OKButton_Click(); }))
        return;
    hideWith(true);
}

// Cancel uses -1 for true, and hideWindow takes the opposite sense: true for an accepted form.
// Cancel is set first, so it is already right when the hiding ends the modal loop.
void FrmSettings::hideWith(bool cancelled)
{
    Cancel = cancelled ? -1 : 0;
    hideWindow(!cancelled);
}

void FrmSettings::showModal()
{
    // Preset to cancelled, so a form that ends in any way other than an accepted OK isn't taken as
    // saved.
    Cancel = -1;
    if (g_settingsDriver) {
        g_settingsDriver(*this);
        return;
    }
    exec();
}

// --- frmNATMaint ------------------------------------------------------------------------------

FrmNATMaint::FrmNATMaint(const colNATs& entries, QWidget* parent) : GuardedDialog(parent), entries_(entries)
{
    setObjectName(QStringLiteral("frmNATMaint"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Host NAT Maintenance"));
    auto* frame = new QGroupBox(QStringLiteral("NAT Information"), this);
    auto* g = new QGridLayout(frame);
    txtPublicAddress = box(15, "Public IP Address to which the devices will connect.", frame);
    txtPublicAddress->setObjectName(QStringLiteral("txtPublicAddress"));
    txtPrivateAddress = box(15, "Private IP Address where the socket will be created.", frame);
    txtPrivateAddress->setObjectName(QStringLiteral("txtPrivateAddress"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), frame);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), frame);
    cmdOK->setDefault(true);
    g->addWidget(label("Public Address:", frame), 0, 0);
    g->addWidget(txtPublicAddress, 0, 1);
    g->addWidget(cmdOK, 0, 2);
    g->addWidget(label("Private Address:", frame), 1, 0);
    g->addWidget(txtPrivateAddress, 1, 1);
    g->addWidget(cmdCancel, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // There is no loading guard on this form, so text put into the boxes by code also counts as a
    // change. A caller that fills them in advance has to reset ChangesMade afterwards if that text
    // isn't to count as an edit.
    for (QLineEdit* e : {txtPublicAddress, txtPrivateAddress})
        connect(e, &QLineEdit::textChanged, this, [this] { ChangesMade = true; });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

void FrmNATMaint::cmdOK_Click()
{
    QString pub = txtPublicAddress->text();
    QString priv = txtPrivateAddress->text();
    QString focus;
    // The validation gets local copies that it may rewrite, together with the existing entries to
    // compare with. Both texts go back into the boxes even on failure, so the user sees them in
    // their checked form.
    const bool ok = NATMaint_Validate(pub, priv, entries_, &focus);
    txtPublicAddress->setText(pub);
    txtPrivateAddress->setText(priv);
    // The private box gets the focus only when it is named as the fault; any other name, or none,
    // leads to the public box.
    if (!ok) {
        (focus == QLatin1String("txtPrivateAddress") ? txtPrivateAddress : txtPublicAddress)->setFocus();
        return;
    }
    Cancel = false;
    // Set for every accepted OK, even if neither address was edited, and before the form hides so
    // that the caller finds it ready.
    listChanged = true;
    hideWindow(true);
}

void FrmNATMaint::cmdCancel_Click()
{
    // As on the settings form, false means the form either stays open or was already accepted
    // through cmdOK_Click, so Cancel must not be changed here.
    if (!closeWithoutSaving(ChangesMade, [this] { cmdOK_Click(); }))
        return;
    Cancel = true;
    hideWindow(false);
}

void FrmNATMaint::showModal()
{
    // Cancelled is the starting state, and cmdOK_Click clears it only after both addresses have
    // passed.
    Cancel = true;
    if (g_natDriver) {
        g_natDriver(*this);
        return;
    }
    exec();
}

} // namespace qv::admin
