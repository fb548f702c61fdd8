#pragma once
// The administrator's error convention for readers and writers of its files: a run-time fault
// inside a procedure is shown as "Error No. n Occurred - description" with the critical icon,
// titled with the procedure's name; a file that does not parse is shown under a heading naming
// the file, followed by the parser's URL, code, reason, line and position.

#include <QString>
#include <QtGlobal>

namespace qv::xml {
class Document;
struct ParseError;
}

namespace qv::admin {

// A fault that ends a procedure (or one item of it): thrown by the readers, caught by the
// procedure that names the box.
struct RunError {
    int number;
    QString description;
};

// The faults the readers and collections raise.
RunError overflowError();        // 6 "Overflow"
RunError invalidCallError();     // 5 "Invalid procedure call or argument"
RunError duplicateKeyError();    // 457 "This key is already associated with an element of this collection"
RunError nullUseError();         // 94 "Invalid use of Null" (a required attribute is missing)

// text itself, or invalidCallError() thrown when it cannot stand in an XML file (a control
// character typed into a name): the writers refuse it rather than store a file nobody can read.
const QString& xmlChecked(const QString& text);

// The name of an element or attribute that a writer spells as a literal, made once and then
// shared: a file writer names hundreds of thousands of attributes.
const QString& xmlName(const char* literal);

// "Error No. n Occurred - description", critical icon, titled routine.
void ShowRunError(const RunError& e, const QString& routine);

// The reading rule for numbers stored as text: the leading numeric part (blanks skipped, no
// number gives 0), rounded half to even; overflowError() when it does not fit.
qint16 readInt16(const QString& text);
qint32 readInt32(const QString& text);

// A read-only definition file of the program folder (hostprops.xml, halcyraapidefs.xml, the
// keyboard definitions): loaded, missing ("missingHeading", an empty line, "The 'name' file was not
// found in the folder with the Quorvantis Administrator." and, when given, an empty line and
// advice) or unreadable (the parse-error box under parseHeading). Both boxes carry the
// exclamation icon and the application title.
enum class ProgramFileState { Loaded, Missing, Unreadable };
ProgramFileState LoadProgramFile(const QString& name, const QString& missingHeading, const QString& parseHeading,
                                 xml::Document& doc, const QString& advice = {});

// "URL: u\r\nError Code: c - reason\r\nLine No: l Line Pos: p\r\n"
QString ParseErrorText(const xml::ParseError& e);
// heading + two line breaks + ParseErrorText, exclamation icon, application title.
void ParseErrorBox(const QString& heading, const xml::ParseError& e);

} // namespace qv::admin
