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
    // Formats into memory instead, for records prepared on another thread and handed to a
    // file writer with writeBytes().
    void openMemory(qsizetype expectedSize = 0);
    QByteArray takeMemory();
    bool writeBytes(const QByteArray& bytes);
    // The title line and the empty line after it.
    bool writeTitles(const QStringList& titles);
    bool writeRecord(const QStringList& values);
    // A record field by field, without a text per value: the raw data export writes 59 numbers
    // a record and a hundred thousand records.
    void addText(QStringView value);
    // NaN gives an empty field.
    void addNumber(double value, int decimals, QChar decimalSeparator);
    void addNumbers(const double* values, int count, int decimals, QChar decimalSeparator);
    bool endRecord();
    bool close();
    void cancel();

    QString errorString() const { return m_error; }
    // A value as it is written into a field (before encoding).
    static QString fieldText(const QString& value);
    // A number as addNumber writes it: the same text as QString::number(value, 'f', decimals)
    // with the separator put in.
    static QByteArray numberText(double value, int decimals, QChar decimalSeparator);

private:
    bool writeLine(const QStringList& values);
    bool ready();
    void separate();
    void put(const char* bytes, qsizetype size);
    void put(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); }
    void flush();
    void emitBytes(const char* bytes, qsizetype size);
    void fail(const QString& message);

    std::unique_ptr<ReplacingFile> m_file;
    QString m_fileName;
    QString m_error;
    bool m_failed = false;
    QByteArray m_buf; // FlushSize bytes and room for one number
    qsizetype m_used = 0;
    bool m_lineStarted = false;
    bool m_open = false;
    bool m_toMemory = false;
    QByteArray m_memory;
};
