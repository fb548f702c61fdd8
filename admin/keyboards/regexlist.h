#pragma once
// Regular-expression lists of barcode rules and recognition input modifiers: the list text
// (expression "=>" replacement pairs joined by ";"), the check of one pair, ".rgx" files (one
// pair per ANSI line), and applying a list to sample data the way the device client does:
// case-insensitive, every match replaced, "[null]" standing for an empty replacement.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

struct RegExPair {
    QString expression;
    QString replacement;
    bool operator==(const RegExPair&) const = default;
};

// The one buffer of a copied pair ("expression=>replacement"), shared by the barcode rule editor
// and the recognition element dialog; empty at start.
extern QString copiedRegEx;

// The rows of a list text: each piece between ";" split at "=>"; an empty piece adds no row, a
// piece without "=>" has an empty replacement, parts after a second "=>" are dropped; nothing is
// trimmed.
QList<RegExPair> BarcodeRegEx_Split(const QString& text);
// The list text of rows: trimmed expression "=>" trimmed replacement, ";" between rows.
QString BarcodeRegEx_Join(const QList<RegExPair>& rows);
// "expression=>replacement" of one row, both trimmed (what Copy puts into copiedRegEx).
QString BarcodeRegEx_PairText(const RegExPair& row);

// The check of the pair editor's OK, first fault first.
enum class RegExPairFault { None, Empty, ExpressionCharacters, ReplacementCharacters };
RegExPairFault BarcodeRegEx_CheckPair(const QString& expression, const QString& replacement);
// Shows the fault's box (exclamation icon) and answers whether the pair passed; fault tells the
// dialog where to put the focus.
bool BarcodeRegEx_Validate(const QString& expression, const QString& replacement,
                           RegExPairFault* fault = nullptr);

// Servers of build 138 and below know no regular expressions: adding, pasting and importing are
// refused there.
bool BarcodeRegEx_Supported(int serverBuild);
QString BarcodeRegEx_RefusalText(int serverBuild);
// Shows the refusal (titled "Regular Expressions") for currentServer's build and answers false
// when it applies.
bool BarcodeRegEx_CheckServer();

// ".rgx" files: every row as expression "=>" replacement with CR LF, Windows-1252. Reading keeps
// the lines that split at "=>" into exactly two non-blank parts without ";" or "=>", trimmed.
bool BarcodeRegEx_WriteFile(const QString& path, const QList<RegExPair>& rows);
QList<RegExPair> BarcodeRegEx_ReadFile(const QString& path);

// "E&xport": asks for a file ("RegEx Files (*.rgx)") and writes rows into it, telling the user;
// "There are no regular expressions defined." when rows is empty. False when nothing was written.
bool BarcodeRegEx_Export(const QList<RegExPair>& rows);
// "&Import": refused on old servers; asks for a file and answers the pairs it holds. False when
// no file was read (refused, cancelled).
bool BarcodeRegEx_Import(QList<RegExPair>& imported);

// One match of an expression in a text: where it starts (0-based), how long it is, the matched
// text and its groups (index 0 the whole match).
struct RegExMatch {
    qsizetype position = 0;
    qsizetype length = 0;
    QStringList groups;
    QString text() const { return groups.value(0); }
};
// Every match of expression in data, case-insensitive, under the same step limit and deadline as
// BarcodeRegEx_Apply; stopAfter > 0 ends the search once that many were found (enough to tell
// one match from more). ok false: error holds "Error No. ... Occurred - " + the reason; after a
// runaway, matches holds those found before it.
struct RegExMatches {
    bool ok = true;
    bool runaway = false;   // not ok through the step limit or the deadline; else not a valid expression
    QString error;
    QList<RegExMatch> matches;
};
RegExMatches BarcodeRegEx_Matches(const QString& expression, const QString& data, int stopAfter = 0);
// A replacement applied to one match: "$1".."$9" a group, "$&" the whole match, anything else
// literal.
QString BarcodeRegEx_Expand(const QString& replacement, const RegExMatch& match);

// Applies one pair to data. An invalid expression gives ok false and the result
// "Error No. 5017 Occurred - " + the parser's reason.
QString BarcodeRegEx_Apply(const QString& expression, const QString& replacement, const QString& data,
                           bool* ok = nullptr);
// The live result of the pair editor: "" while expression, replacement (both trimmed) or the
// sample (untrimmed) is empty.
QString BarcodeRegEx_LiveResult(const QString& expression, const QString& replacement, const QString& sample);

// One row of the test window: the data it got and what came out.
struct RegExTestRow {
    QString data;
    QString result;
    bool failed = false;
};
// The test window's chain: each row works on the previous row's result; a failed row shows its
// error and the next row starts again from the last good value.
QList<RegExTestRow> processRegex(const QString& sample, const QList<RegExPair>& rows);

} // namespace qv::admin
