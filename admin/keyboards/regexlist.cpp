/*
 * Handles lists of regular expression pairs that rewrite barcode data: converting them to and from
 * one text, checking a pair, exporting and importing them, and trying them on a sample. The text
 * form is "expression=>replacement" joined by semicolons, which is why neither half may contain a
 * separator. Evaluation runs from BarcodeRegEx_Matches, which finds the matches under a step and
 * time limit, through BarcodeRegEx_Apply, which builds the new text with BarcodeRegEx_Expand, to
 * processRegex, which feeds the result of one pair into the next. Failures travel as error text
 * together with a flag, so callers must look at the flag before using the text as data.
 */
#include "admin/keyboards/regexlist.h"

#include "admin/core/filedialogs.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "common/serverversions.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace qv::admin {

QString copiedRegEx;

namespace {

const QString kArrow = QStringLiteral("=>");
// The number the device client's scripting engine gives a malformed expression.
constexpr int kRegExSyntaxError = 5017;
// An expression that runs away (the same number: the device gives up on it alike).
constexpr int kRegExLimitError = 5017;
// The two limits complement each other. The step limit bounds a single match attempt inside the
// engine; the deadline is tested between matches and stops an expression whose many attempts are
// each affordable but too slow together.
constexpr int kRegExMatchLimit = 1000000;
constexpr qint64 kRegExDeadlineMs = 500;

bool hasSeparator(const QString& part)
{
    // The arrow counts as a separator only as a pair of characters: "a=b" and "a>b" pass, "a=>b"
    // does not.
    return part.contains(QLatin1Char(';')) || part.contains(kArrow);
}

void warn(const char* text, const char* title)
{
    qv::ui::MsgBox(QString::fromLatin1(text), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                   QString::fromLatin1(title));
}

QString limitText()
{
    return errorText(kRegExLimitError, QStringLiteral("The expression needs more than %1 matching steps or %2 ms.")
                                           .arg(kRegExMatchLimit)
                                           .arg(kRegExDeadlineMs));
}

} // namespace

// Splits without trimming or checking. "A=>1;;B" gives the rows (A, 1) and (B, empty): the empty
// piece is skipped, and a piece without an arrow keeps an empty replacement. Of "a=>b=>c" the part
// after the second arrow is dropped.
QList<RegExPair> BarcodeRegEx_Split(const QString& text)
{
    QList<RegExPair> rows;
    if (text.isEmpty())
        return rows;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        if (piece.isEmpty())
            continue;
        const QStringList parts = piece.split(kArrow);
        rows.append({parts.at(0), parts.value(1)});
    }
    return rows;
}

// Trims both halves, so blanks at their edges do not survive a join followed by a split.
QString BarcodeRegEx_PairText(const RegExPair& row)
{
    return row.expression.trimmed() + kArrow + row.replacement.trimmed();
}

QString BarcodeRegEx_Join(const QList<RegExPair>& rows)
{
    QStringList pieces;
    for (const RegExPair& r : rows)
        pieces << BarcodeRegEx_PairText(r);
    return pieces.join(QLatin1Char(';'));
}

// Reports the first fault found, in the order empty, expression, replacement. It shows nothing
// itself; BarcodeRegEx_Validate turns the result into a message.
RegExPairFault BarcodeRegEx_CheckPair(const QString& expression, const QString& replacement)
{
    if (expression.isEmpty() || replacement.isEmpty())
        return RegExPairFault::Empty;
    if (hasSeparator(expression))
        return RegExPairFault::ExpressionCharacters;
    if (hasSeparator(replacement))
        return RegExPairFault::ReplacementCharacters;
    return RegExPairFault::None;
}

bool BarcodeRegEx_Validate(const QString& expression, const QString& replacement, RegExPairFault* fault)
{
    const RegExPairFault f = BarcodeRegEx_CheckPair(expression, replacement);
    // Stored before any message appears and also on success, so a caller that passes a pointer
    // always gets a value. A null pointer means the caller needs only the answer.
    if (fault)
        *fault = f;
    switch (f) {
    case RegExPairFault::None:
        return true;
    case RegExPairFault::Empty:
        warn("Both the Expression and the Replacement must have a value", "Invalid Values");
        break;
    case RegExPairFault::ExpressionCharacters:
        warn("The Expression cannot contain a semicolon(;) or the string '=>'.", "Invalid Characters");
        break;
    case RegExPairFault::ReplacementCharacters:
        warn("The Replacement cannot contain a semicolon (;) or the string '=>'.", "Invalid Characters");
        break;
    }
    return false;
}

bool BarcodeRegEx_Supported(int serverBuild)
{
    // Build 139 is the first one accepted. The value 0, which BarcodeRegEx_CheckServer uses when
    // no server is current, is refused as well.
    return serverBuild > 138;
}

QString BarcodeRegEx_RefusalText(int serverBuild)
{
    return QStringLiteral("Your server version, ") + common::Servers_VersionGet(serverBuild)
           + QStringLiteral(", does not support Regular Expression processing.\r\n\r\n")
           + QStringLiteral("If you need to use this feature, you must upgrade your Quorvantis Server to at least "
                            "Version 9.1.0 Build 139 or later.");
}

bool BarcodeRegEx_CheckServer()
{
    const int build = currentServer ? currentServer->serverBuild : 0;
    if (BarcodeRegEx_Supported(build))
        return true;
    qv::ui::MsgBox(BarcodeRegEx_RefusalText(build), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                   QStringLiteral("Regular Expressions"));
    return false;
}

// Writes one pair per line, untrimmed, ending in CR LF. QSaveFile replaces the target only in
// commit(), so a failed write leaves an existing file as it was.
bool BarcodeRegEx_WriteFile(const QString& path, const QList<RegExPair>& rows)
{
    QByteArray bytes;
    for (const RegExPair& r : rows)
        bytes += qv::text::toAnsi(r.expression + kArrow + r.replacement) + "\r\n";
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// Returns the usable lines and skips the others silently. A file that cannot be opened gives an
// empty list, just like one without a usable line.
QList<RegExPair> BarcodeRegEx_ReadFile(const QString& path)
{
    QList<RegExPair> rows;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    const QString text = qv::text::fromAnsi(f.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Splitting at the line feed leaves the carriage return of a CR LF ending on the line;
        // removing it here lets files with either ending be read.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(kArrow);
        // Exactly one arrow is required, so "a=>b=>c" (three parts) is skipped here, whereas
        // BarcodeRegEx_Split would keep its first two parts.
        if (parts.size() != 2)
            continue;
        const QString expression = parts.at(0).trimmed();
        const QString replacement = parts.at(1).trimmed();
        // A semicolon is refused because it would cut the pair in two once the rows are joined and
        // split again.
        if (expression.isEmpty() || replacement.isEmpty() || hasSeparator(expression) || hasSeparator(replacement))
            continue;
        rows.append({expression, replacement});
    }
    return rows;
}

// True only after the file is written. An empty list, a cancelled dialog and a write error all
// give false, the cancelled dialog without a message.
bool BarcodeRegEx_Export(const QList<RegExPair>& rows)
{
    if (rows.isEmpty()) {
        warn("There are no regular expressions defined.", "Nothing to Export");
        return false;
    }
    QString name;
    const QString path = BrowseSaveFile(QString(), name, BrowseFilter(QStringLiteral("*.rgx")));
    if (path.isEmpty())
        return false;
    if (!BarcodeRegEx_WriteFile(path, rows)) {
        qv::ui::MsgBox(errorText(75, QStringLiteral("Path/File access error")), qv::ui::Buttons::OK,
                       qv::ui::Icon::Critical, QStringLiteral("BarcodeRegEx_Export"));
        return false;
    }
    qv::ui::MsgBox(QStringLiteral("The regular expressions have been exported to '") + path + QStringLiteral("'."),
                   qv::ui::Buttons::OK, qv::ui::Icon::Information, QStringLiteral("Export Completed"));
    return true;
}

// Clears the caller's list before anything can fail, so false always comes with an empty list.
// True means a file was chosen, not that it held a pair; the list may still be empty.
bool BarcodeRegEx_Import(QList<RegExPair>& imported)
{
    imported.clear();
    if (!BarcodeRegEx_CheckServer())
        return false;
    QString pattern = QStringLiteral("*.rgx");
    const QString path = BrowseOpenFile(QString(), pattern);
    if (path.trimmed().isEmpty())
        return false;
    imported = BarcodeRegEx_ReadFile(path);
    return true;
}

namespace {

// Whether a global match that stopped with an invalid iterator ran into the limit: an empty match
// at the very end of the data also leaves the iterator so, with nothing left to try.
bool stoppedByLimit(const QRegularExpressionMatchIterator& it, qsizetype lastEnd, bool lastEmpty, qsizetype size)
{
    // The pattern x* on "ab" ends with an empty match at position 2, the size of the data, which
    // is a normal end. A last match that is not empty, or ends earlier, leaves a further attempt
    // to make, so an invalid iterator then means the limit was hit.
    return !it.isValid() && !(lastEmpty && lastEnd == size);
}

} // namespace

RegExMatches BarcodeRegEx_Matches(const QString& expression, const QString& data, int stopAfter)
{
    // Evaluated on the window's thread (each keystroke, each repaint): a pattern that backtracks
    // without end must end as an error, not freeze the window or quietly stop matching.
    RegExMatches out;
    // PCRE accepts the limit setting only at the very start of a pattern, so it has to precede the
    // user's expression. Matching ignores case.
    const QRegularExpression re(QStringLiteral("(*LIMIT_MATCH=%1)").arg(kRegExMatchLimit) + expression,
                                QRegularExpression::CaseInsensitiveOption);
    // Changes out through the reference and returns a copy, so a failing path can end with a
    // single return statement.
    const auto fail = [&out](const QString& text, bool runaway) {
        out.ok = false;
        out.runaway = runaway;
        out.error = text;
        // A runaway keeps what it found before it (the preview shows those); a bad pattern has none.
        if (!runaway)
            out.matches.clear();
        return out;
    };
    if (!re.isValid())
        return fail(errorText(kRegExSyntaxError, re.errorString()), false);
    QElapsedTimer clock;
    clock.start();
    auto it = re.globalMatch(data);
    // globalMatch already makes the first attempt. Data without a match still gives a valid
    // iterator with nothing to fetch, so an invalid one means that this attempt hit the limit.
    if (!it.isValid())
        return fail(limitText(), true);
    qsizetype lastEnd = 0;
    bool lastEmpty = false;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Tested before the match is stored, so one that arrives after the deadline is left out
        // while the earlier ones stay in the result.
        if (!m.isValid() || clock.elapsed() > kRegExDeadlineMs)
            return fail(limitText(), true);
        RegExMatch found;
        found.position = m.capturedStart();
        found.length = m.capturedLength();
        found.groups = m.capturedTexts();
        out.matches.append(found);
        lastEnd = m.capturedEnd();
        lastEmpty = m.capturedLength() == 0;
        // Zero or less means no cap on the number of matches. This return skips the check after
        // the loop, so a runaway beyond the requested matches is not reported.
        if (stopAfter > 0 && out.matches.size() >= stopAfter)
            return out;
    }
    // The attempt after the last match can hit the limit too: the iterator then ends early.
    if (stoppedByLimit(it, lastEnd, lastEmpty, data.size()))
        return fail(limitText(), true);
    return out;
}

// Replaces $& with the whole match and $1 to $9 with a group; a group that does not exist gives
// nothing. One digit is read, so "$12" is group 1 followed by "2". "$0", "$$" and a dollar sign at
// the end are copied literally. Inserted text is not scanned again.
QString BarcodeRegEx_Expand(const QString& replacement, const RegExMatch& m)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == u'$' && i + 1 < replacement.size()) {
            const QChar n = replacement.at(i + 1);
            if (n == u'&') {
                out += m.groups.value(0);
                ++i;
                continue;
            }
            if (n >= u'1' && n <= u'9') {
                out += m.groups.value(n.unicode() - u'0');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// With (\d+)-(\d+), replacement $2$1 and data "A12-34B", the match starts at 1 with length 5: "A"
// is copied, "3412" inserted and "B" appended, giving "A3412B". Without a match the data comes
// back unchanged. On failure the return value is the error text, and partial matches are not
// applied.
QString BarcodeRegEx_Apply(const QString& expression, const QString& replacement, const QString& data, bool* ok)
{
    const RegExMatches found = BarcodeRegEx_Matches(expression, data);
    if (ok)
        *ok = found.ok;
    if (!found.ok)
        return found.error;
    // Since an empty replacement is refused by BarcodeRegEx_CheckPair, the exact text [null] is
    // the way to delete what matched.
    const QString with = replacement == QLatin1String("[null]") ? QString() : replacement;
    QString out;
    qsizetype last = 0;
    for (const RegExMatch& m : found.matches) {
        out += data.mid(last, m.position - last);
        out += BarcodeRegEx_Expand(with, m);
        last = m.position + m.length;
    }
    out += data.mid(last);
    return out;
}

// Stays empty while one of the three inputs is missing, which avoids showing errors for a
// half-filled form. The halves are trimmed as in BarcodeRegEx_PairText, so the preview matches
// what gets stored. An error text is returned in place of a result.
QString BarcodeRegEx_LiveResult(const QString& expression, const QString& replacement, const QString& sample)
{
    if (expression.trimmed().isEmpty() || replacement.trimmed().isEmpty() || sample.isEmpty())
        return QString();
    return BarcodeRegEx_Apply(expression.trimmed(), replacement.trimmed(), sample);
}

QList<RegExTestRow> processRegex(const QString& sample, const QList<RegExPair>& rows)
{
    QList<RegExTestRow> out;
    // The input for the next pair after a failure, whose result holds an error text and must not
    // be processed as data. For the sample "AB" and the pairs A=>1, (=>x and B=>2, the first gives
    // "1B", the second fails, and the third works on "1B" again and gives "12". If the first pair
    // fails, the second gets the sample itself.
    QString lastGood = sample;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        RegExTestRow row;
        if (i == 0)
            row.data = sample;
        else if (out.last().failed)
            row.data = lastGood;
        else
            row.data = out.last().result;
        bool ok = true;
        row.result = BarcodeRegEx_Apply(rows.at(i).expression, rows.at(i).replacement, row.data, &ok);
        row.failed = !ok;
        if (ok)
            lastGood = row.result;
        out.append(row);
    }
    return out;
}

} // namespace qv::admin
