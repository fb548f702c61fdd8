/*
 * Reads one file in blocks, tracking length and position itself. A successful setFile must come
 * before Read; the file is closed when a read finds nothing left, on Dispose or on destruction.
 * Length and position outlive the closing and are reset by the next setFile.
 */
#include "common/wire/binaryfile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qv::wire {

clsBinaryFile::~clsBinaryFile()
{
    Dispose();
}

bool clsBinaryFile::setFile(const QString& path)
{
    Dispose();
    m_path = path;
    m_length = 0;
    m_position = 0;
    m_errorNumber = 0;
    m_errorDescription.clear();
    const QFileInfo info(path);
    // Hidden files count like any other; a directory is not a file.
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        m_errorNumber = 53;
        m_errorDescription = QStringLiteral("File not found");
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: blocks go straight into the caller's buffer.
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_errorNumber = 75;
        m_errorDescription = QStringLiteral("Path/File access error");
        return false;
    }
    // The length is taken once, so bytes appended later are not read.
    m_length = file->size();
    m_file = std::move(file);
    return true;
}

qint64 clsBinaryFile::Read(char* buffer, qint64 size)
{
    if (!m_file)
        return 0;
    const qint64 remaining = m_length - m_position;
    if (remaining <= 0 || size <= 0) {
        // A request for zero bytes while data remains gives 0 but leaves the file open.
        if (remaining <= 0)
            Dispose();
        return 0;
    }
    const qint64 want = qMin(size, remaining);
    qint64 got = 0;
    // A single read may deliver less than asked, so it is repeated until the block is full or
    // nothing more comes.
    while (got < want) {
        const qint64 n = m_file->read(buffer + got, want - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got <= 0) {
        Dispose();
        return 0;
    }
    m_position += got;
    return got;
}

void clsBinaryFile::Dispose()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
}

QString clsBinaryFile::errorSource() const
{
    QString program = QCoreApplication::applicationFilePath();
    program = program.isEmpty() ? QStringLiteral("quorvantisadmin") : QFileInfo(program).fileName();
    return program + QStringLiteral(".File");
}

} // namespace qv::wire
