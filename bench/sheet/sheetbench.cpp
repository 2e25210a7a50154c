// Writes the spreadsheet export of an order (header block, 55 column titles, rows of numbers)
// and, for comparison, the same number of bytes through a plain buffered write, or the same
// cells as CSV for other converters. Prints: seconds bytes peak-rss-kB.
#include "xlswriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace
{

// 55 columns, matching the titles() list of 5 fixed titles plus 10 groups of 5, so each data row
// gets one number under each title.
constexpr int Columns = 55;
// Row r reads its values from table row r % 97, so rows 0 and 97 hold the same numbers.
constexpr int Cycle = 97;

// The same values as peer_xlwt.py computes; rows repeat after Cycle rows, so the data source
// costs a table lookup and the timing is the writer's.
double formula(int r, int c)
{
    // Column 0 is r * 0.25 (r = 4 gives 1.0). Columns 1 to 4 fall in 0 to 1999.9, columns that are
    // multiples of 5 fall in 150.0 to 159.9, and the rest fall in 0 to 0.999. For example, r = 1
    // and c = 6 gives (31 + 102) % 1000 = 133, so 0.133.
    if (c == 0)
        return r * 0.25;
    if (c < 5)
        return double((r * 31 + c * 17) % 20000) / 10.0;
    if (c % 5 == 0)
        return 150.0 + double((r * 13 + c * 7) % 100) / 10.0;
    return double((r * 31 + c * 17) % 1000) / 1000.0;
}

// Holds all 97 × 55 values, computed once when the table is built.
struct Values {
    double v[Cycle][Columns];
    Values()
    {
        for (int r = 0; r < Cycle; ++r)
            for (int c = 0; c < Columns; ++c)
                v[r][c] = formula(r, c);
    }
};

// The function-local static is built on the first call. The reference points into a contiguous row
// of Columns doubles, so writeXls can index &value(r, 0) up to column 54.
const double& value(int r, int c)
{
    static const Values table;
    return table.v[r % Cycle][c];
}

QStringList titles()
{
    // p = 3 appends "T03", "DRM03A", "RRM03A", "DRM03B" and "RRM03B"; rightJustified pads single
    // digits to two.
    QStringList t = {"Zeit(Std)", "U_DRM", "U_RRM", "I_DRM", "I_RRM"};
    for (int p = 1; p <= 10; ++p) {
        const QString pp = QString::number(p).rightJustified(2, '0');
        t << "T" + pp << "DRM" + pp + "A"
          << "RRM" + pp + "A"
          << "DRM" + pp + "B"
          << "RRM" + pp + "B";
    }
    return t;
}

// On Linux, ru_maxrss is the peak resident set size in kilobytes for this process, which is the
// third number printed.
long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int writeXls(int rows, const QString& file)
{
    QElapsedTimer t;
    t.start();
    XlsWriter w;
    if (!w.open(file)) {
        std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
        return 1;
    }
    // Column 0 gets the "0.00" style. Columns from 5 on that are not multiples of 5 get "0.000",
    // and every other column is passed -1.
    const int right = w.addStyle(QStringLiteral("0.00"), true);
    const int current = w.addStyle(QStringLiteral("0.000"), true);
    w.setColumnStyle(0, right);
    for (int c = 1; c < Columns; ++c) {
        // c = 6 gets current, while c = 10 and c = 3 get -1. Every column except 0 also gets a
        // width converted from 65 pixels.
        w.setColumnStyle(c, c >= 5 && c % 5 != 0 ? current : -1);
        w.setColumnWidth(c, XlsWriter::widthForPixels(65));
    }
    const QStringList header = {"Chargen-Nr.: 4711",
                                "Auftrags-Nr.: AB-12/3",
                                "Dateiname: " + file,
                                "Datum: 13.12.2026",
                                "Bediener-Name: Müller",
                                "Kommentar: 125 °C Dauertest",
                                "Pellet: P7",
                                "",
                                "Speicherintervall: 15min",
                                "Messdauer: 1000,00",
                                ""};
    // Each header string becomes a row with one cell; the empty strings give rows with an empty
    // text cell.
    for (const QString& h : header)
        w.addTextRow({h}, XlsWriter::DefaultStyle);
    // Titles go after the header block and before the first data row.
    w.setColumnTitles(titles());
    // Each row is opened with beginRow(), then filled with exactly Columns numbers in column
    // order.
    for (int r = 0; r < rows; ++r) {
        w.beginRow();
        const double* row = &value(r, 0);
        for (int c = 0; c < Columns; ++c)
            w.addNumber(row[c]);
    }
    if (!w.close()) {
        std::fprintf(stderr, "%s\n", qPrintable(w.errorString()));
        return 1;
    }
    // Time runs from before open() to after close(), so file creation and the final write are
    // measured. The size is read from the file after it is closed.
    std::printf("%.6f %lld %ld\n", t.nsecsElapsed() / 1e9, QFileInfo(file).size(), peakRssKb());
    return 0;
}

// The floor: the same number of bytes, one buffered write per row.
int writeFloor(long long bytes, int rows, const QString& file)
{
    QElapsedTimer t;
    t.start();
    std::FILE* f = std::fopen(qPrintable(file), "wb");
    if (!f)
        return 1;
    // Any remainder goes out as one extra short write. For example, 1000 bytes over 3 rows gives
    // perRow 333 and writes of 333, 333, 333 and 1.
    const long long perRow = bytes / rows;
    std::vector<char> row(size_t(perRow), 'x');
    long long left = bytes;
    while (left > 0) {
        const long long n = left < perRow ? left : perRow;
        std::fwrite(row.data(), 1, size_t(n), f);
        left -= n;
    }
    std::fclose(f);
    std::printf("%.6f %lld %ld\n", t.nsecsElapsed() / 1e9, bytes, peakRssKb());
    return 0;
}

// Semicolon-separated cells with CRLF line ends and no timing output; %.17g prints enough digits
// for each double to read back to the same value.
int writeCsv(int rows, const QString& file)
{
    std::FILE* f = std::fopen(qPrintable(file), "wb");
    if (!f)
        return 1;
    std::fprintf(f, "%s\r\n", qPrintable(titles().join(';')));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < Columns; ++c)
            std::fprintf(f, c ? ";%.17g" : "%.17g", value(r, c));
        std::fprintf(f, "\r\n");
    }
    std::fclose(f);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Each mode needs its exact argument count. Anything else prints the usage text and returns 2.
    const QString mode = argc > 1 ? argv[1] : "";
    if (mode == "xls" && argc == 4)
        return writeXls(std::atoi(argv[2]), argv[3]);
    if (mode == "floor" && argc == 5)
        return writeFloor(std::atoll(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "csv" && argc == 4)
        return writeCsv(std::atoi(argv[2]), argv[3]);
    std::fprintf(stderr,
                 "usage: sheetbench xls ROWS FILE | floor BYTES ROWS FILE | csv ROWS FILE\n");
    return 2;
}
