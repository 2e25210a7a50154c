#include "csvwriter.h"

#include "cp1252codec.h"

#include "replacingfile.h"

namespace
{
constexpr int FlushSize = 64 * 1024;
}

CsvWriter::CsvWriter() = default;

CsvWriter::~CsvWriter()
{
    cancel();
}

bool CsvWriter::open(const QString& fileName)
{
    cancel();
    m_fileName = fileName;
    m_error.clear();
    m_failed = false;
    m_file = std::make_unique<ReplacingFile>(fileName);
    if (!m_file->begin()) {
        fail(m_file->errorString());
        m_file.reset();
        return false;
    }
    return true;
}

void CsvWriter::cancel()
{
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_buf.clear();
}

void CsvWriter::fail(const QString& message)
{
    if (!m_failed)
        m_error = ReplacingFile::failureText(m_fileName, message);
    m_failed = true;
}

QString CsvWriter::fieldText(const QString& value)
{
    QString t = value;
    t.replace(QChar(';'), QChar(','));
    t.replace(QChar('\r'), QChar(' '));
    t.replace(QChar('\n'), QChar(' '));
    return t;
}

bool CsvWriter::writeLine(const QStringList& values)
{
    if (!m_file || m_failed) {
        if (!m_failed)
            m_error = QStringLiteral("Die Textdatei ist nicht geöffnet.");
        return false;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_buf.append(';');
        m_buf.append(Cp1252Codec::encode(fieldText(values[i])));
    }
    m_buf.append("\r\n", 2);
    if (m_buf.size() >= FlushSize) {
        if (m_file->write(m_buf) != m_buf.size())
            fail(m_file->errorString());
        m_buf.clear();
    }
    return !m_failed;
}

bool CsvWriter::writeTitles(const QStringList& titles)
{
    return writeLine(titles) && writeLine({});
}

bool CsvWriter::writeRecord(const QStringList& values)
{
    return writeLine(values);
}

bool CsvWriter::close()
{
    if (!m_file) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Die Textdatei ist nicht geöffnet.");
        return false;
    }
    if (!m_failed && m_file->write(m_buf) != m_buf.size())
        fail(m_file->errorString());
    m_buf.clear();
    if (m_failed || !m_file->commit()) {
        fail(m_file->errorString());
        cancel();
        return false;
    }
    m_file.reset();
    return true;
}
