#pragma once
// Block reader of one local file, for CRC-32 computation without loading the file whole.

#include <QFile>
#include <QString>

#include <memory>

namespace qv::wire {

class clsBinaryFile {
public:
    clsBinaryFile() = default;
    ~clsBinaryFile();
    clsBinaryFile(const clsBinaryFile&) = delete;
    clsBinaryFile& operator=(const clsBinaryFile&) = delete;

    // Closes any open file, then opens path for reading and records its length. A missing file
    // fails with error 53 ("File not found"); a file that exists but cannot be opened fails with
    // error 75 (path/file access). On failure nothing stays open.
    bool setFile(const QString& path);
    QString File() const { return m_path; }

    qint64 length() const { return m_length; }
    qint64 position() const { return m_position; }
    bool isOpen() const { return m_file != nullptr; }

    // Reads the next size bytes (fewer at the end) into buffer and gives their count. When no
    // bytes remain it closes the file and gives 0.
    qint64 Read(char* buffer, qint64 size);

    void Dispose();

    // Error of the last failed setFile.
    int errorNumber() const { return m_errorNumber; }
    QString errorDescription() const { return m_errorDescription; }
    // The program's file name followed by ".File".
    QString errorSource() const;

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
    qint64 m_length = 0;
    qint64 m_position = 0;
    int m_errorNumber = 0;
    QString m_errorDescription;
};

} // namespace qv::wire
