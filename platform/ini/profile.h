#pragma once
// Private-profile (INI) files with the Windows rules the programs rely on.
//
// File text is Windows-1252; lines are written with CRLF ends. Sections and keys compare
// case-insensitively; when a section or key occurs twice, the first one wins. A key line is
// "key = value": blanks around key and value are trimmed; a line without "=" is not a key;
// a line starting with ';' is a comment. Lines before the first section, comments and lines
// that are neither section nor key are kept as they are on every write.
//
// Reads are cached per path and revalidated by the file's modification time, size and inode,
// so thousands of reads at start-up cost one stat() each.
#include <QString>
#include <QStringList>

namespace qv::ini {

// Value of [section] key, or defaultValue (its trailing blanks removed) when the file, section
// or key is missing. Surrounding blanks are trimmed and one pair of surrounding quotes (" or ')
// removed; the result is cut to bufferLength - 1 characters (empty for bufferLength < 2).
QString getString(const QString& file, const QString& section, const QString& key,
                  const QString& defaultValue = {}, int bufferLength = 256);

// Sets [section] key = value, creating the file, section and key as needed. A new key goes
// after the section's last key line (before trailing blank lines); a new section goes at the
// end of the file, after a blank line unless the file already ends with one.
// Refuses (false) an empty section or key, a section holding ']', a key holding '=' or
// starting with '[' or ';', and any line break in section, key or value, since each would
// turn into other lines of the file. False also when the file cannot be written.
bool writeString(const QString& file, const QString& section, const QString& key, const QString& value);

// Removes the key line (first match). True when the key is gone afterwards (also when it
// never existed or the file is missing); false when the file cannot be written.
bool deleteKey(const QString& file, const QString& section, const QString& key);

// Removes the section header and every line up to the next section. True when the section is
// gone afterwards; false when the file cannot be written.
bool deleteSection(const QString& file, const QString& section);

// Key names of the first matching section, in file order, as spelled in the file.
QStringList keys(const QString& file, const QString& section);

// Section names, in file order, as spelled in the file.
QStringList sections(const QString& file);

// Drops every cached file (tests; a program never needs it since the cache revalidates itself).
void clearCache();

}  // namespace qv::ini
