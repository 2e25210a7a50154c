#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class ReplacingFile;

// Writes the ";"-separated text export: a line of column titles, an empty line, one line per
// record; no quote characters, CR LF line ends, Windows-1252 bytes. A ";" inside a value
// becomes "," and a line break a blank, so a value can never split a field or a line.
// The file appears under its name only when close() succeeds.
class CsvWriter
{
public:
    CsvWriter();
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    bool open(const QString& fileName);
    // The title line and the empty line after it.
    bool writeTitles(const QStringList& titles);
    bool writeRecord(const QStringList& values);
    bool close();
    void cancel();

    QString errorString() const { return m_error; }
    // A value as it is written into a field (before encoding).
    static QString fieldText(const QString& value);

private:
    bool writeLine(const QStringList& values);
    void fail(const QString& message);

    std::unique_ptr<ReplacingFile> m_file;
    QString m_fileName;
    QString m_error;
    bool m_failed = false;
    QByteArray m_buf;
};
