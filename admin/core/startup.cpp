/*
 * Finds the folder for the program's working files, reads the [SYSTEM] section into typed settings
 * and publishes them as globals. SetupDataPath has to run before Initialize, because iniPath() is
 * built from the dataPath it sets. readSystemSettings fills a plain struct and touches none of the
 * settings globals, so defaults and limits can be exercised apart from Initialize, which copies
 * the struct. Numbers in the INI file pass through leadingNumber and roundHalfEven, so odd text
 * ends in a defined value instead of an error.
 */
#include "admin/core/startup.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "platform/ini/profile.h"
#include "platform/os/folders.h"
#include "platform/os/protect.h"
#include "platform/ui/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

namespace qv::admin {

namespace {

// The static is built on first use, so it does not depend on the order in which files are
// initialised. The reference lets setProgramFolder write to the same string that programFolder
// reads.
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

const QString kSystem = QStringLiteral("SYSTEM");

void showMissingIni()
{
    ui::MsgBox(QStringLiteral("QUORVANTISADMIN.INI does not exist.\r\n"
                              "Please contact Quorvantis Technical Support for assistance."),
               ui::Buttons::OK, ui::Icon::Critical,
               QStringLiteral("Quorvantis Administrator Initialization"));
}

// Booleans are judged by their first character, in any case.
bool isYes(const QString& value)
{
    // An empty value yields an empty first character and so counts as No, while "yes" and "Y" both
    // count as Yes.
    return value.trimmed().left(1).compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0;
}

// Private-profile reads pass a fixed buffer: at most maxChars characters come back.
QString readSystem(const QString& file, const QString& key, const QString& def, int maxChars)
{
    // One more than maxChars is passed because a profile buffer also has to hold the terminating
    // NUL.
    return ini::getString(file, kSystem, key, def, maxChars + 1);
}

} // namespace

QString versionComments()
{
    return QStringLiteral("Quorvantis Administrator Build 210");
}

QString buildFromComments(const QString& comments)
{
    return comments.right(3);
}

QString versionText()
{
    // The last 9 characters are exactly "Build 210". A build number with more or fewer than three
    // digits would need another count here and in buildFromComments.
    return QStringLiteral("%1.%2.%3 %4")
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision)
        .arg(versionComments().right(9));
}

QString programFolder()
{
    // An empty override means none is set, so passing an empty folder to setProgramFolder brings
    // back the application's own directory.
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder)
{
    programFolderOverride() = folder;
}

QString iniPath()
{
    // Composed anew on each call, so the result follows dataPath when SetupDataPath changes it.
    return dataPath + QLatin1Char('/') + QLatin1String(kIniName);
}

QString storageModeFromText(const QString& raw)
{
    // Case is ignored but the whole word must match: "Common" gives "common", while an empty or
    // unknown value gives "user".
    const QString mode = raw.toLower();
    if (mode == QLatin1String("legacy") || mode == QLatin1String("common"))
        return mode;
    return QStringLiteral("user");
}

bool copyIfMissing(const QString& source, const QString& target)
{
    // False can mean that the target was already there, that the source is missing or that the
    // copy failed. A caller who must tell these apart has to look at the files afterwards, as
    // SetupDataPath does.
    if (QFileInfo::exists(target) || !QFileInfo::exists(source))
        return false;
    return QFile::copy(source, target);
}

namespace {

// A file or folder of the data folder could not be written (error 75).
struct PathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// After the template INI has been found the answer is true on every path, since a failure falls
// back to the program folder. storageMode keeps the mode that was read even then, so dataPath
// alone tells where the files are.
bool SetupDataPath()
{
    const QString program = programFolder();
    const QString programIni = program + QLatin1Char('/') + QLatin1String(kIniName);
    if (!QFileInfo::exists(programIni)) {
        showMissingIni();
        return false;
    }
    try {
        // Read from the template only: the working copy must not decide where it lives.
        storageMode = storageModeFromText(readSystem(programIni, QStringLiteral("storage_mode"),
                                                     QStringLiteral("user"), 9));
        // Legacy mode works directly on the files beside the program, so nothing is created or
        // copied.
        if (storageMode == QLatin1String("legacy")) {
            dataPath = program;
            return true;
        }
        const QString base = storageMode == QLatin1String("common") ? os::commonDataFolder()
                                                                     : os::userDataFolder();
        if (base.isEmpty())
            throw std::runtime_error("The data folder could not be found.");
        const QString folder = base + QStringLiteral("/Quorvantis/Quorvantis Administrator");
        // mkpath also creates the missing parent folders, so the first run needs no preparation.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw std::runtime_error("The data folder could not be created.");
        // A copy that fails (a full disk, a folder without write access) falls back to the
        // program folder below rather than leaving a data folder without its INI file.
        const QString servers = program + QLatin1Char('/') + QLatin1String(kServersName);
        const QString copies[][2] = {{programIni, folder + QLatin1Char('/') + QLatin1String(kIniName)},
                                     {servers, folder + QLatin1Char('/') + QLatin1String(kServersName)}};
        for (const auto& copy : copies) {
            // The result is ignored because false is normal once the working copy exists. The
            // check below decides instead: it fails only when the source exists and the target
            // still does not, so a missing servers.xml template is no error.
            copyIfMissing(copy[0], copy[1]);
            if (QFileInfo::exists(copy[0]) && !QFileInfo::exists(copy[1]))
                throw PathError("Path/File access error: " + QFile::encodeName(copy[1]).toStdString()
                                + " could not be written");
        }
        // Set only after both copies have been checked, so dataPath does not point at a
        // half-prepared folder.
        dataPath = folder;
        return true;
    } catch (const PathError& e) {
        // This handler must stand before the one for std::exception, which would also catch a
        // PathError and report it as error 5 instead of 75.
        ui::MsgBox(errorText(75, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("SetupDataPath"));
        dataPath = program;
        return true;
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK,
                   ui::Icon::Critical, QStringLiteral("SetupDataPath"));
        dataPath = program;
        return true;
    }
}

// A number outside its limits is replaced by a fixed value, not moved to the nearest limit. The
// limits are tested before rounding; as they are whole numbers, rounding cannot leave the range.
SystemSettings readSystemSettings(const QString& file, const Unprotector& unprotect)
{
    SystemSettings s;
    s.auditLogEnabled = isYes(readSystem(file, QStringLiteral("AuditLogEnabled"), QStringLiteral("Y"), 1));
    s.ackTimerEnabled = isYes(readSystem(file, QStringLiteral("AckTimerEnabled"), QStringLiteral("N"), 1));

    // A missing key gives 100, but a value outside 1 to 5000 gives 200: "6000" becomes 200, and so
    // does "abc", which reads as 0.
    const double delay = leadingNumber(readSystem(file, QStringLiteral("AckTimerDelay"), QStringLiteral("100"), 5));
    s.ackTimerDelay = (delay > 5000 || delay < 1) ? 200 : qint32(roundHalfEven(delay));

    // Kept as text between "5" and "60": "61" falls back to "5", and "7.5" is rounded to "8".
    const double timeout = leadingNumber(readSystem(file, QStringLiteral("TransTimeout"), QStringLiteral("5"), 5));
    s.transTimeout = (timeout < 5 || timeout > 60) ? QStringLiteral("5")
                                                   : QString::number(roundHalfEven(timeout));

    s.javaConsole = isYes(readSystem(file, QStringLiteral("JavaConsole"), QStringLiteral("N"), 1));

    // Five characters are enough for the highest port, 65535. A value such as "70000" counts as 0.
    auto port = [&](const QString& key) {
        const double p = leadingNumber(readSystem(file, key, QStringLiteral("0"), 5));
        return (p < 0 || p > 65535) ? qint64(0) : roundHalfEven(p);
    };
    const qint64 high = port(QStringLiteral("MonitorPortHigh"));
    const qint64 low = port(QStringLiteral("MonitorPortLow"));
    // A reversed range clears both ends: high 5000 with low 6000 gives "0" and "0". The same
    // happens when only the low port is set, because the missing high port reads as 0.
    if (high < low) {
        s.monitorPortHigh = s.monitorPortLow = QStringLiteral("0");
    } else {
        s.monitorPortHigh = QString::number(high);
        s.monitorPortLow = QString::number(low);
    }

    // Only one character is read, so the result is 1 to 9; "0" and anything that is not a digit
    // become 1.
    const double mode = leadingNumber(readSystem(file, QStringLiteral("RestrictedMode"), QStringLiteral("1"), 1));
    s.restrictedMode = mode == 0 ? 1 : qint16(mode);

    s.autoUser = readSystem(file, QStringLiteral("AutoUser"), QString(), 49).trimmed();

    // The protected password is read whole; one that cannot be unprotected counts as empty.
    const QString stored = ini::getString(file, kSystem, QStringLiteral("AutoPassword"), QString(), 1 << 20);
    if (!stored.isEmpty()) {
        // An empty std::function tests false, so leaving out the argument selects the platform's
        // routine.
        const std::optional<QString> clear = unprotect ? unprotect(stored) : os::unprotectText(stored);
        s.autoPassword = clear.value_or(QString());
    }

    s.centerAllPanels = isYes(readSystem(file, QStringLiteral("CenterAllPanels"), QString(), 1));

    const double cap = leadingNumber(readSystem(file, QStringLiteral("MaxResponseMB"),
                                                QString::number(kDefaultMaxResponseMB), 5));
    // The shift turns MiB into bytes, so 64 becomes 67108864. The limit of 4096 gives 4294967296,
    // which needs the 64-bit type.
    s.maxResponseBytes = (cap < 1 || cap > 4096 ? kDefaultMaxResponseMB : roundHalfEven(cap)) << 20;
    return s;
}

// All settings are read before the first one is published, so an exception while reading leaves
// the settings globals as they were.
bool Initialize()
{
    if (!QFileInfo::exists(iniPath())) {
        showMissingIni();
        return false;
    }
    try {
        const QString config = dataPath + QStringLiteral("/config");
        if (!QFileInfo(config).isDir() && !QDir().mkpath(config))
            throw std::runtime_error("The folder config could not be created.");

        const SystemSettings s = readSystemSettings(iniPath());
        auditLogEnabled = s.auditLogEnabled;
        // The log is started before the first WriteAuditLog call below, so the version and INI
        // path come after its start.
        if (auditLogEnabled) {
            StartAuditLog();
            ui::MsgBox(QStringLiteral("The Administrator Audit Log is currently enabled.\r\n\r\n"
                                      "This setting can have a negative impact on performance of the Administrator User Interface.\r\n"
                                      "Set AuditLogEnabled=N in the [SYSTEM] section of QUORVANTISADMIN.INI (")
                           + iniPath() + QStringLiteral(") if you are not currently debugging an issue."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Audit Log Enabled"));
        }
        WriteAuditLog(QStringLiteral("Initialize(): Running Administrator Version ") + versionText()
                      + QStringLiteral(" (Unicode Support)"));
        WriteAuditLog(QStringLiteral("Initialize(): Using INI file at '") + iniPath() + QStringLiteral("'"));

        ackTimerEnabled = s.ackTimerEnabled;
        WriteAuditLog(QStringLiteral("Initialize(): AckTimerEnabled = ")
                      + (ackTimerEnabled ? QStringLiteral("True") : QStringLiteral("False")));
        ackTimerDelay = s.ackTimerDelay;
        WriteAuditLog(QStringLiteral("Initialize(): AckTimerDelay = ") + QString::number(ackTimerDelay));

        transTimeout = s.transTimeout;
        javaConsole = s.javaConsole;
        monitorPortHigh = s.monitorPortHigh;
        monitorPortLow = s.monitorPortLow;
        restrictedMode = s.restrictedMode;
        autoUser = s.autoUser;
        autoPassword = s.autoPassword;
        centerAllPanels = s.centerAllPanels;
        maxResponseBytes = s.maxResponseBytes;
        return true;
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::None,
                   QStringLiteral("Initialize"));
        return false;
    }
}

qint32 GetFileSize(const QString& path, const QString& expectedName)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return 0;
    // The directory entry must carry exactly the expected name (case included).
    if (info.fileName() != expectedName)
        return 0;
    // The result is 32-bit, so a file of 3 GiB is reported as 2147483647 instead of wrapping to a
    // negative number.
    return qint32(qMin<qint64>(info.size(), std::numeric_limits<qint32>::max()));
}

// Blanks inside the number are skipped too, so "1 2" gives 12. "12.5x" gives 12.5, "1.2.3" gives
// 1.2 and "-" gives 0.
double leadingNumber(const QString& text)
{
    // Blanks are skipped; the number ends at the first other character.
    QString digits;
    int i = 0;
    const QString t = text;
    auto skipBlanks = [&] { while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i; };
    skipBlanks();
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        digits += t[i++];
    bool seenDigit = false, seenPoint = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u' ' || c == u'\t')
            continue;
        // isDigit also accepts digits of other scripts; the second test keeps to ASCII ones.
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            digits += c;
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0;
    return digits.toDouble();
}

qint64 roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(value));
}

QString errorText(int number, const QString& description)
{
    return QStringLiteral("Error No. ") + QString::number(number) + QStringLiteral(" Occurred - ")
           + description;
}

} // namespace qv::admin
