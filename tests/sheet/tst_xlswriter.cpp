/*
 * Writes .xls workbooks with XlsWriter into a temporary directory and reads them back through an
 * external python3 script built on xlrd, then checks the script's JSON output field by field. dump
 * runs the script with a mode and a file path. checkContainer rejects output that is empty or that
 * reports warnings, problems or a bad size, and compare matches sheet names and every cell against
 * lists of expected Sheets. Each test builds its expected rows next to the matching writer calls,
 * so both stay in the same order. Other tests cover sheets that spill over, FAT and DIFAT growth
 * of the compound file, small files near the mini stream cutoff, paths that cannot be written and
 * a writer destroyed before close.
 */
#include "xlswriter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

// Files are read back with xlrd, a reader nobody here wrote; every cell is compared.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void largeStringTable();
    void spillsToNextSheetAndNeedsDifat();
    void smallFiles_data();
    void smallFiles();
    void unwritableFiles_data();
    void unwritableFiles();
    void tooManyColumnsKeepsFileValid();
    void unfinishedWriterLeavesOldFile();

private:
    // Expected state of one cell as the script reports it. A default Cell is empty, and align and
    // format are compared only for cells that are not empty.
    struct Cell {
        int type = 0; // xlrd: 0 empty, 1 text, 2 number, 5 error
        QVariant value;
        int align = 0; // xlrd horizontal alignment: 0 general, 3 right
        QString format = QStringLiteral("General");
    };
    using Sheet = QList<QList<Cell>>;

    static QJsonObject dump(const QStringList& args);
    static void checkContainer(const QJsonObject& d);
    static void compare(const QJsonObject& d, const QStringList& names, const QList<Sheet>& sheets);

    // Holds the files of all tests and is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Runs the script named by XLSDUMP_SCRIPT with args such as cells plus a path, and parses its
// standard output as one JSON object. A failed start, a timeout after 120 seconds or a nonzero
// exit code prints the script's standard error and returns an empty object, which checkContainer
// then reports as unreadable.
QJsonObject TestXlsWriter::dump(const QStringList& args)
{
    // Uses the system interpreter when it exists; otherwise python3 is looked up on PATH.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess p;
    p.start(python, QStringList{QStringLiteral(XLSDUMP_SCRIPT)} + args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A failing check here ends only this helper. The calling test still goes on to compare, which
// then reports its own mismatches.
void TestXlsWriter::checkContainer(const QJsonObject& d)
{
    QVERIFY2(!d.isEmpty(), "xlrd could not read the file");
    QCOMPARE(d.value("warnings").toString(), QString());
    QCOMPARE(d.value("problems").toArray(), QJsonArray());
    QVERIFY(d.value("size_ok").toBool());
}

// Walks the script's sheets in order and checks their count, names, row counts and every cell. A
// cell missing on either side counts as empty, so a row the writer left short matches an expected
// row that ends in empty Cells.
void TestXlsWriter::compare(const QJsonObject& d, const QStringList& names,
                            const QList<Sheet>& sheets)
{
    const QJsonArray got = d.value("sheets").toArray();
    QCOMPARE(got.size(), names.size());
    for (int s = 0; s < names.size(); ++s) {
        const QJsonObject sh = got[s].toObject();
        QCOMPARE(sh.value("name").toString(), names[s]);
        const QJsonArray rows = sh.value("rows").toArray();
        const Sheet& want = sheets[s];
        // Trailing empty rows are not stored; compare up to the last row with a cell.
        int wantRows = int(want.size());
        // For example, an expected sheet that ends in two rows of empty Cells, or of no cells at
        // all, is cut by two rows before comparison.
        while (wantRows > 0 && std::all_of(want[wantRows - 1].begin(), want[wantRows - 1].end(),
                                           [](const Cell& c) { return c.type == 0; }))
            --wantRows;
        QVERIFY2(rows.size() == wantRows,
                 qPrintable(names[s] + QStringLiteral(": %1 rows").arg(rows.size())));
        for (int r = 0; r < wantRows; ++r) {
            const QJsonArray row = rows[r].toArray();
            // Runs to the longer of the two rows. A cell missing from the script's row is read as
            // type 0 with empty text.
            for (int c = 0; c < qMax(int(row.size()), int(want[r].size())); ++c) {
                const Cell w = c < want[r].size() ? want[r][c] : Cell();
                const QJsonArray g = c < row.size() ? row[c].toArray() : QJsonArray{0, ""};
                // Zero-based location used in failure messages, for example Auftrag!R5C1.
                const QString where = QStringLiteral("%1!R%2C%3").arg(names[s]).arg(r).arg(c);
                // The script's cell array holds type, value, alignment and format in that order.
                QVERIFY2(g[0].toInt() == w.type, qPrintable(where + " type"));
                if (w.type == 2) {
                    // Numbers must match exactly, with no tolerance, and are printed with 17
                    // digits when they differ.
                    QVERIFY2(g[1].toDouble() == w.value.toDouble(),
                             qPrintable(where + QStringLiteral(": %1 != %2")
                                                    .arg(g[1].toDouble(), 0, 'g', 17)
                                                    .arg(w.value.toDouble(), 0, 'g', 17)));
                } else if (w.type != 0) {
                    QVERIFY2(g[1].toString() == w.value.toString(), qPrintable(where + " value"));
                }
                if (w.type != 0) {
                    QVERIFY2(g[2].toInt() == w.align, qPrintable(where + " alignment"));
                    QVERIFY2(g[3].toString() == w.format, qPrintable(where + " format"));
                }
            }
        }
    }
}

// Writes one sheet that exercises styles, column widths, titles, numbers, error cells and awkward
// texts, then three more sheets for an empty sheet and for name cleaning. It checks every cell,
// the generator name and the stored widths.
void TestXlsWriter::roundTrip()
{
    const QString file = m_dir.filePath(QStringLiteral("AB123.xls"));
    XlsWriter w;
    // The generator text is read back both as the user name and as the application name.
    w.setGenerator(QStringLiteral("KELM Datenexport"));
    QVERIFY(w.open(file));
    // addStyle takes a number format and the right-alignment flag and returns the index that cells
    // and columns use. An empty format is read back as General.
    const int right = w.addStyle(QString(), true);
    const int current = w.addStyle(QStringLiteral("#,##0.0\" mA\""), true);
    const int hours = w.addStyle(QStringLiteral("0.00"), true);

    QList<Sheet> sheets(1);
    Sheet& s = sheets[0];
    auto text = [](const QString& t, int align = 0, const QString& fmt = "General") {
        return Cell{1, t, align, fmt};
    };
    auto num = [](double v, int align = 0, const QString& fmt = "General") {
        return Cell{2, v, align, fmt};
    };

    w.addSheet(QStringLiteral("Auftrag"));
    w.setColumnWidth(0, 12);
    w.setColumnWidth(1, XlsWriter::widthForPixels(65));
    // Column styles apply to cells in those columns that name no style, titles included, as the
    // expected alignments and formats below show.
    w.setColumnStyle(0, hours);
    w.setColumnStyle(1, current);
    const QStringList header = {QStringLiteral("Chargen-Nr.: Müller & Söhne ÄÖÜß"),
                                QStringLiteral("Kommentar: 125 °C, 3 µA, 10 €"), QString(),
                                QStringLiteral("Speicherintervall: 15min")};
    for (const QString& h : header) {
        // The explicit style 0 keeps header texts General and unaligned instead of taking the
        // column style. The empty header text gives a row with no cell.
        QVERIFY(w.addTextRow({h}, 0));
        s.append(h.isEmpty() ? QList<Cell>{} : QList<Cell>{text(h)});
    }
    QVERIFY(w.setColumnTitles(
        {QStringLiteral("Zeit(Std)"), QStringLiteral("DRM01A"), QStringLiteral("T01")}));
    // T01 has no column style, so it stays General and unaligned.
    s.append(QList<Cell>{text("Zeit(Std)", 3, "0.00"), text("DRM01A", 3, "#,##0.0\" mA\""),
                         text("T01")});

    // Every RK form, plain doubles, extremes; NaN and infinity become error cells.
    const QList<double> numbers = {0.0,      1.0,   -7.0,   536870911.0, 536870912.0,
                                   12.3,     -0.29, 0.1,    1.0 / 3,     1e-300,
                                   -1.5e300, 0.5,   150.25, 2.0e9,       123456.78};
    for (int i = 0; i < numbers.size(); ++i) {
        w.beginRow();
        QVERIFY(w.addNumber(numbers[i]));
        QVERIFY(w.addNumber(-numbers[i] * 3.7));
        QVERIFY(w.addNumber(numbers[i], right));
        s.append(QList<Cell>{num(numbers[i], 3, "0.00"),
                             num(-numbers[i] * 3.7, 3, "#,##0.0\" mA\""), num(numbers[i], 3)});
    }
    w.beginRow();
    // addNumber returns false but still writes a #NUM! error cell that carries the column style.
    QVERIFY(!w.addNumber(std::numeric_limits<double>::quiet_NaN()));
    QVERIFY(!w.addNumber(std::numeric_limits<double>::infinity()));
    // Column numbers in messages are one-based: the infinity went to index 1.
    QVERIFY(w.errorString().contains(QStringLiteral("Spalte 2")));
    s.append(QList<Cell>{Cell{5, "#NUM!", 3, "0.00"}, Cell{5, "#NUM!", 3, "#,##0.0\" mA\""}});

    // Texts: control characters, surrogates (paired and lone), a row shorter and one longer
    // than the titles, skipped and empty cells.
    const QString controls = QStringLiteral("a\tb\x01") + QChar(0) + QStringLiteral("c\r\nd;e");
    const QString emoji = QString::fromUtf8("Smile \xF0\x9F\x98\x80 Ω");
    QString lone = QStringLiteral("x");
    lone.append(QChar(0xD800));
    lone.append(QStringLiteral("y"));
    // The reader returns the lone high surrogate as U+FFFD and all other characters unchanged.
    QString loneRead = lone;
    loneRead[1] = QChar::ReplacementCharacter;
    w.beginRow();
    // Tab, NUL, other control characters, CR LF and semicolons all come back unchanged.
    QVERIFY(w.addText(controls));
    QVERIFY(w.addText(emoji));
    QVERIFY(w.addText(lone));
    QVERIFY(w.addText(QStringLiteral("mehr als Titel")));
    // An empty text leaves the cell empty, just as skipCell does on the next line.
    QVERIFY(w.addText(QString()));
    w.skipCell();
    // This cell sits at index 6, beyond the three titles. Its explicit right style has the General
    // format.
    QVERIFY(w.addText(QStringLiteral("Spalte 7"), right));
    s.append(QList<Cell>{text(controls, 3, "0.00"), text(emoji, 3, "#,##0.0\" mA\""),
                         text(loneRead), text("mehr als Titel"), Cell(), Cell(),
                         text("Spalte 7", 3)});
    w.beginRow();
    QVERIFY(w.addText(QStringLiteral("nur eine")));
    s.append(QList<Cell>{text("nur eine", 3, "0.00")});
    w.beginRow();
    // This empty last row is dropped by compare, because no row with a cell follows it.
    s.append(QList<Cell>{});

    // An empty sheet, then one whose name needs cleaning and is used twice.
    w.addSheet(QStringLiteral("Leer"));
    sheets.append(Sheet{});
    // Characters not allowed in sheet names become underscores, so Mess[1/2]: *? turns into
    // Mess_1_2__ __.
    w.addSheet(QStringLiteral("Mess[1/2]: *?"));
    QVERIFY(w.addTextRow({QStringLiteral("zweites Blatt")}));
    sheets.append(Sheet{{text("zweites Blatt")}});
    // Cleans to mess_1_2__ __, which differs from the previous name only in case, so it gets the
    // suffix (2).
    w.addSheet(QStringLiteral("mess[1_2]_ __"));
    QVERIFY(w.addNumber(42));
    sheets.append(Sheet{{num(42)}});
    QVERIFY2(w.close(), qPrintable(w.errorString()));
    QCOMPARE(w.sheetCount(), 4);

    const QJsonObject d = dump({QStringLiteral("cells"), file});
    checkContainer(d);
    compare(d,
            {QStringLiteral("Auftrag"), QStringLiteral("Leer"), QStringLiteral("Mess_1_2__ __"),
             QStringLiteral("mess_1_2__ __ (2)")},
            sheets);
    QCOMPARE(d.value("user_name").toString(), QStringLiteral("KELM Datenexport"));
    QCOMPARE(d.value("appname").toString(), QStringLiteral("KELM Datenexport"));
    const QJsonObject widths = d.value("sheets").toArray()[0].toObject().value("widths").toObject();
    // Widths given in characters are stored in units of 1/256, and widthForPixels(65) is stored as
    // 2194.
    QCOMPARE(widths.value("0").toInt(), 12 * 256);
    QCOMPARE(widths.value("1").toInt(), 2194); // 65 pixels
}

void TestXlsWriter::largeStringTable()
{
    // Enough distinct texts for many CONTINUE records, split in both encodings, with
    // surrogate pairs near the record limits; plus one text beyond the cell limit.
    const QString file = m_dir.filePath(QStringLiteral("strings.xls"));
    XlsWriter w;
    QVERIFY(w.open(file));
    Sheet s;
    const QString wideChars = QString::fromUtf8("€Ω\xF0\x9F\x98\x80ä");
    for (int i = 0; i < 6000; ++i) {
        QString t = QStringLiteral("Text %1 ").arg(i);
        // The target length cycles through 0 to 899. Whole chunks are appended, so a text can
        // overshoot it; row 2, for example, aims at 74 characters.
        const int length = (i * 37) % 900;
        for (int k = 0; t.size() < length; ++k)
            t.append(i % 3 == 0 ? wideChars : QStringLiteral("Grad °C µ "));
        w.beginRow();
        QVERIFY(w.addText(t));
        // The same second text appears in every one of the 6000 rows.
        QVERIFY(w.addText(QStringLiteral("wiederholt")));
        s.append(QList<Cell>{Cell{1, t}, Cell{1, QStringLiteral("wiederholt")}});
    }
    QString huge(100000, QChar('x'));
    // The pair sits at indexes MaxTextLength - 1 and MaxTextLength, so cutting the text at
    // MaxTextLength would split it.
    huge[XlsWriter::MaxTextLength - 1] = QChar(0xD83D); // a pair cut at the limit
    huge[XlsWriter::MaxTextLength] = QChar(0xDE00);
    w.beginRow();
    // addText refuses this text but stores it cut to MaxTextLength - 1 characters, ending before
    // the high surrogate. Its message names the limit 32767.
    QVERIFY(!w.addText(huge));
    QVERIFY(w.errorString().contains(QStringLiteral("32767")));
    s.append(QList<Cell>{Cell{1, huge.left(XlsWriter::MaxTextLength - 1)}});
    QVERIFY2(w.close(), qPrintable(w.errorString()));

    const QJsonObject d = dump({QStringLiteral("cells"), file});
    checkContainer(d);
    // Without addSheet, the only sheet is named Tabelle1.
    compare(d, {QStringLiteral("Tabelle1")}, {s});
}

void TestXlsWriter::spillsToNextSheetAndNeedsDifat()
{
    // 70 000 rows of 6 non-RK numbers: past the sheet's row limit and past the 109 FAT
    // sectors of the header (about 7 MB).
    const QString file = m_dir.filePath(QStringLiteral("large.xls"));
    const int cols = 6;
    const int rows = 70000;
    XlsWriter w;
    QVERIFY(w.open(file));
    w.addSheet(QStringLiteral("Daten"));
    QStringList titles;
    for (int c = 0; c < cols; ++c)
        titles << QStringLiteral("C%1").arg(c);
    w.setColumnWidth(0, 10);
    // The title row counts toward the first sheet's row limit.
    QVERIFY(w.setColumnTitles(titles));
    for (int r = 0; r < rows; ++r) {
        w.beginRow();
        for (int c = 0; c < cols; ++c)
            w.addNumber(r * 7.0 + c + 0.123456789);
    }
    QVERIFY2(w.close(), qPrintable(w.errorString()));
    QCOMPARE(w.sheetCount(), 2);
    QVERIFY(QFileInfo(file).size() > 7 * 1024 * 1024);

    // In pattern mode the script is given the column count and reports errors, data_rows and
    // per-sheet statistics instead of every cell.
    const QJsonObject d = dump({QStringLiteral("pattern"), file, QString::number(cols)});
    checkContainer(d);
    QCOMPARE(d.value("errors").toArray(), QJsonArray());
    QCOMPARE(d.value("data_rows").toInt(), rows);
    const QJsonArray sheets = d.value("sheets").toArray();
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(sheets[0].toObject().value("name").toString(), QStringLiteral("Daten"));
    // The first sheet is full: its title row plus MaxRowsPerSheet - 1 data rows.
    QCOMPARE(sheets[0].toObject().value("nrows").toInt(), XlsWriter::MaxRowsPerSheet);
    QCOMPARE(sheets[1].toObject().value("name").toString(), QStringLiteral("Daten (2)"));
    // The second sheet repeats the title row above the remaining 70000 - (MaxRowsPerSheet - 1)
    // data rows, hence the added one.
    QCOMPARE(sheets[1].toObject().value("nrows").toInt(),
             rows - (XlsWriter::MaxRowsPerSheet - 1) + 1);
    // More than 109 FAT sectors needs at least one DIFAT sector outside the header.
    QVERIFY(d.value("fat_sectors").toInt() > 109);
    QVERIFY(d.value("difat_sectors").toInt() >= 1);
}

// kind chooses the writer calls in smallFiles: 0 makes none, 1 writes titles on a named sheet, 2
// adds an empty sheet before a sheet with one number, and 3 writes rows one-number rows. names
// lists the expected sheet names.
void TestXlsWriter::smallFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("rows");
    QTest::newRow("nothing written") << 0 << QStringList{"Tabelle1"} << 0;
    QTest::newRow("titles only") << 1 << QStringList{"Rohdaten"} << 1;
    QTest::newRow("empty sheet before data") << 2 << QStringList{"A", "B"} << 1;
    // 200 and 300 one-number rows are meant to put the workbook stream on either side of the
    // 4096-byte size below which compound files use the mini stream.
    QTest::newRow("just below the mini stream cutoff") << 3 << QStringList{"Tabelle1"} << 200;
    QTest::newRow("just above the mini stream cutoff") << 3 << QStringList{"Tabelle1"} << 300;
}

void TestXlsWriter::smallFiles()
{
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    QFETCH(int, rows);
    // Kind and row count in the name give each data row a file of its own.
    const QString file = m_dir.filePath(QStringLiteral("small%1_%2.xls").arg(kind).arg(rows));
    XlsWriter w;
    QVERIFY(w.open(file));
    QList<Sheet> want;
    if (kind == 1) {
        w.addSheet(QStringLiteral("Rohdaten"));
        QVERIFY(w.setColumnTitles({QStringLiteral("ZEIT_STD"), QStringLiteral("EREIGNIS")}));
        want.append(Sheet{{Cell{1, "ZEIT_STD"}, Cell{1, "EREIGNIS"}}});
    } else if (kind == 2) {
        w.addSheet(QStringLiteral("A"));
        w.addSheet(QStringLiteral("B"));
        QVERIFY(w.addNumber(1.5));
        want.append(Sheet{});
        want.append(Sheet{{Cell{2, 1.5}}});
    } else if (kind == 3) {
        Sheet s;
        for (int r = 0; r < rows; ++r) {
            w.beginRow();
            QVERIFY(w.addNumber(r + 0.5));
            s.append(QList<Cell>{Cell{2, r + 0.5}});
        }
        want.append(s);
    } else {
        // Writing nothing still yields one empty sheet named Tabelle1.
        want.append(Sheet{});
    }
    QVERIFY2(w.close(), qPrintable(w.errorString()));
    const QJsonObject d = dump({QStringLiteral("cells"), file});
    checkContainer(d);
    compare(d, names, want);
}

// Paths are relative to the temporary directory, except the absolute /proc path, which
// QDir::filePath keeps as it is.
void TestXlsWriter::unwritableFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("directory missing") << QStringLiteral("fehlt/unter/AB.xls");
    QTest::newRow("parent is a file") << QStringLiteral("datei.txt/AB.xls");
    QTest::newRow("read-only directory") << QStringLiteral("nurlesen/AB.xls");
    QTest::newRow("target is a directory") << QStringLiteral("ordner.xls");
    // Refuses new files even to root, where a read-only directory does not.
    QTest::newRow("file system without new files") << QStringLiteral("/proc/kelm_AB.xls");
}

void TestXlsWriter::unwritableFiles()
{
    QFETCH(QString, path);
    // Each data row recreates the fixtures: a plain file to act as a parent, a directory made
    // read-only, and a directory named like the target. mkdir on a directory that already exists
    // just fails.
    QFile plain(m_dir.filePath(QStringLiteral("datei.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QDir(m_dir.path()).mkdir(QStringLiteral("nurlesen"));
    QDir(m_dir.path()).mkdir(QStringLiteral("ordner.xls"));
    const QString readOnly = m_dir.filePath(QStringLiteral("nurlesen"));
    // The owner may read and enter the directory but not create files in it.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    if (path.startsWith(QStringLiteral("nurlesen"))) {
        // Skips the row if a file can still be created, as it can for root.
        QFile probe(readOnly + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("running with rights that ignore read-only directories");
        }
    }
    const QString file = QDir(m_dir.path()).filePath(path);
    XlsWriter w;
    QVERIFY(!w.open(file));
    QVERIFY(w.errorString().contains(file));
    QVERIFY(!w.addNumber(1));
    QVERIFY(!w.close());
    QVERIFY(!w.errorString().isEmpty());
    // isFile is false both for a missing path and for the directory ordner.xls.
    QVERIFY(!QFileInfo(file).isFile());
}

// Fills all MaxColumns cells of one row and then shows that further cells are refused without
// harming the file: close succeeds and the row reads back with exactly those numbers.
void TestXlsWriter::tooManyColumnsKeepsFileValid()
{
    const QString file = m_dir.filePath(QStringLiteral("wide.xls"));
    XlsWriter w;
    QVERIFY(w.open(file));
    w.beginRow();
    QList<Cell> row;
    for (int c = 0; c < XlsWriter::MaxColumns; ++c) {
        QVERIFY(w.addNumber(c));
        row.append(Cell{2, double(c)});
    }
    QVERIFY(!w.addNumber(999));
    QVERIFY(!w.addText(QStringLiteral("zu weit")));
    QVERIFY(w.errorString().contains(QStringLiteral("Spalte 258")));
    QVERIFY2(w.close(), qPrintable(w.errorString()));
    const QJsonObject d = dump({QStringLiteral("cells"), file});
    checkContainer(d);
    compare(d, {QStringLiteral("Tabelle1")}, {Sheet{row}});
}

// A writer destroyed without close must leave the earlier file unchanged byte for byte, and no
// hidden file starting with .alt.xls may remain in the directory.
void TestXlsWriter::unfinishedWriterLeavesOldFile()
{
    const QString file = m_dir.filePath(QStringLiteral("alt.xls"));
    {
        XlsWriter w;
        QVERIFY(w.open(file));
        QVERIFY(w.addText(QStringLiteral("alt")));
        QVERIFY(w.close());
    }
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        // Opening over an existing file succeeds, and its old content must survive this writer
        // being destroyed without close.
        XlsWriter w;
        QVERIFY(w.open(file));
        QVERIFY(w.addText(QStringLiteral("neu")));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    const QStringList left =
        QDir(m_dir.path()).entryList({QStringLiteral(".alt.xls*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
}

// Runs the slots without a GUI application. The moc include serves the Q_OBJECT class declared in
// this file.
QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
