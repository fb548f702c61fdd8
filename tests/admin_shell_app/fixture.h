#pragma once
// A program folder, data folders and key file in a temporary folder, so that no test touches the
// real home; helpers to write INI files and to tear down what start-up leaves behind.

#include "tests/support/adminfolders.h"
#include "tests/support/printing.h"

#include <QString>
#include <gtest/gtest.h>

namespace qv::admin::test {

class ShellFixture : public AdminFolderFixture {
public:
    // Writes text (lines joined with CR LF) to path, creating folders.
    static void writeFile(const QString& path, const QString& text);
    static QString readFile(const QString& path);

protected:
    // The program folder's INI with the given [SYSTEM] lines (AuditLogEnabled=N unless given).
    void writeProgramIni(const QString& systemLines = {});
};

} // namespace qv::admin::test
