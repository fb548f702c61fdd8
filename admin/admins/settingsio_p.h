#pragma once
// Shared by the kvradmin.xml readers and writers (not a public header).

#include "platform/xml/dom.h"

#include <QString>
#include <QtGlobal>

namespace qv::admin::settingsio {

// A run-time fault inside a reader or writer: shown as "Error No. n Occurred - text".
struct RunError {
    int number;
    QString description;
};

// The given path, or the current server's local copy when empty ("" when there is none).
QString resolvePath(const QString& path);

// Loads the local copy; on failure writes the parse error to the audit log and answers false.
bool loadLocalCopy(const QString& path, xml::Document& doc);

// The error box of a reader or writer.
void showRunError(const RunError& e, const char* routine);

// The reading rule "number": leading numeric text, rounded half to even; RunError 6 when it does
// not fit 16 bits (or 32 bits when wide).
qint32 number(const QString& text, bool wide = false);

// "Y" exactly / "Y" or "y".
bool yExact(const QString& text);
bool yAnyCase(const QString& text);

QString yn(bool flag);

} // namespace qv::admin::settingsio
