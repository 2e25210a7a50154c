#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "sharedstringtable.h"

class ReplacingFile;

// Writes an Excel 97-2003 workbook (".xls": BIFF8 records in a compound file).
//
// Rows are streamed straight into the target file; memory grows only with the distinct texts
// (shared string table), never with the number of rows. A sheet holds at most 65 536 rows: the
// next row then continues on a new sheet named after the first with " (2)", " (3)" ... added,
// which starts with the same column titles.
//
// Usage: open(), optionally addSheet() and the layout (widths, column styles, titles), then rows
// with beginRow() and addText()/addNumber()/skipCell(), finally close(). The file appears under
// its name only when close() succeeds; a writer destroyed before that leaves nothing behind.
class XlsWriter
{
public:
    static constexpr int MaxRowsPerSheet = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;
    static constexpr int DefaultStyle = 15;

    XlsWriter();
    ~XlsWriter();
    XlsWriter(const XlsWriter&) = delete;
    XlsWriter& operator=(const XlsWriter&) = delete;

    // Generator text of the file (application name of its summary and its WRITEACCESS record).
    void setGenerator(const QString& text) { m_generator = text; }
    void setAuthor(const QString& text) { m_author = text; }
    void setTitle(const QString& text) { m_title = text; }

    bool open(const QString& fileName);
    QString fileName() const { return m_fileName; }

    // A cell style: an Excel number format code ("" for General), alignment and weight.
    // Returns the style's number for the cell and column functions.
    int addStyle(const QString& numberFormat, bool rightAligned = false, bool bold = false);

    // Starts a new sheet; its widths, column styles and titles start empty. Without a call,
    // the first row opens a sheet named "Tabelle1".
    void addSheet(const QString& name);
    // Layout of the current sheet, to be set before its first row (later changes only reach
    // continuation sheets). Width in characters of the default font's digits.
    void setColumnWidth(int column, double characters);
    // Width in characters of a column that is `pixels` wide on screen (10-point Arial, 96 dpi).
    static double widthForPixels(int pixels) { return pixels > 5 ? (pixels - 5) / 7.0 : 0.0; }
    void setColumnStyle(int column, int style);
    // Writes a title row now and repeats it at the top of every continuation sheet.
    // A style of -1 takes each column's style.
    bool setColumnTitles(const QStringList& titles, int style = -1);

    void beginRow();
    // Cells go left to right from column 0 of the current row; style -1 is the column's style.
    // False when the cell was refused or changed (see errorString); the file stays valid.
    bool addText(const QString& text, int style = -1);
    bool addNumber(double value, int style = -1);
    void skipCell() { ++m_col; }
    bool addTextRow(const QStringList& texts, int style = -1);

    // Finishes and saves the file. False with errorString() when it could not be written.
    bool close();
    // Drops the unfinished file.
    void cancel();

    QString errorString() const { return m_error; }
    int sheetCount() const { return int(m_sheets.size()); }

private:
    struct Format {
        QString code;
        quint16 id;
    };
    struct Style {
        quint16 format;
        bool rightAligned;
        bool bold;
    };
    struct Sheet {
        QString name;
        quint64 offset; // of its BOF record, from the start of the sheet region
    };

    void ensureSheet();
    void continueSheet();
    void startSheet(const QString& name);
    void endSheet();
    void writeTitles();
    int cellStyle(int style) const;
    bool cellPosition();
    void fail(const QString& message);
    void flush();
    char* reserve(int bytes)
    {
        if (m_len + bytes > m_cap)
            flush();
        char* p = m_data + m_len;
        m_len += bytes;
        return p;
    }
    // Cells of the open sheet's current row can be written without further checks.
    bool ready() const { return m_sheetOpen && m_row >= 0 && m_col < MaxColumns && !m_failed; }
    quint16 xfOf(int style) const;
    bool addInvalidNumber(quint16 ixfe);
    void putRecord(quint16 type, const QByteArray& data);
    QString uniqueSheetName(const QString& wanted) const;
    QByteArray globals(quint64 regionSize, bool padToSector) const;
    QByteArray summaryInformation() const;

    std::unique_ptr<ReplacingFile> m_file;
    QString m_fileName;
    QString m_error;
    bool m_failed = false;
    QString m_generator = QStringLiteral("KELM Datenexport");
    QString m_author;
    QString m_title;

    QByteArray m_buf;
    char* m_data = nullptr;
    qsizetype m_cap = 0;
    qsizetype m_len = 0;
    quint64 m_flushed = 0;

    QList<Format> m_formats;
    QList<Style> m_styles;
    SharedStringTable m_sst;
    QList<Sheet> m_sheets;

    // Layout of the current sheet and its continuations.
    QString m_pendingName;
    bool m_pending = false;
    QString m_baseName;
    int m_continuation = 0;
    QList<double> m_widths;
    QList<int> m_columnStyles;
    std::array<quint16, MaxColumns> m_columnXf;
    QStringList m_titles;
    int m_titleStyle = -1;

    bool m_sheetOpen = false;
    quint64 m_dimensionsPos = 0;
    int m_row = -1;
    int m_col = 0;
    int m_maxCol = -1;
};
