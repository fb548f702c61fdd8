#pragma once
// Shared by the kvradmin.xml readers and writers (not a public header).

#include "admin/core/runerror.h"
#include "platform/xml/dom.h"

#include <QString>
#include <QtGlobal>

namespace qv::admin::settingsio {

// A run-time fault inside a reader or writer: shown as "Error No. n Occurred - text".
using RunError = qv::admin::RunError;

// Loads the given path, or the current server's local copy when empty. Answers the file's name,
// or "" when there is no local copy or it does not load (the parse error then goes to the audit log).
QString loadLocalCopy(const QString& path, xml::Document& doc);

// Whether root is the settings file's own root element.
bool isSettingsRoot(const xml::Element& root);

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
