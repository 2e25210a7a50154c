// The order's spreadsheet and raw data CSV, read back with xlrd and as bytes.
#include "exportdirectory.h"
#include "orderexport.h"
#include "orderfixture.h"
#include "vxlib_ini.h"
#include "vxlib_str.h"
#include "xlsread.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test cases for the order spreadsheet export, the export-directory memory and the raw-data
// CSV; every case writes below its own subdirectory of one temporary directory shared by the whole
// class.
class TestExportXls : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so all cases share it; path() and distinct subdirectory
    // names keep their files apart.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + QChar('/') + name; }
    // Lists files only, including hidden ones, as paths relative to dir and sorted, so a stray
    // temporary or half-written file shows up in comparisons, while empty directories do not.
    static QStringList filesBelow(const QString& dir)
    {
        QStringList out;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir).relativeFilePath(it.next());
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The comma separator is the baseline later cases expect, e.g. "0,2500" in rawDataCsv;
        // headerLines changes it and restores this value.
        setDecimalSeparator(QChar(','));
    }

    void fileAndDirectoryNames_data()
    {
        QTest::addColumn<QString>("messnr");
        QTest::addColumn<QString>("file");
        // Each messnr is reduced to an upper-case name: dash, slash, blanks and dots vanish,
        // umlauts and ß become two letters, tags are dropped and underscores stay; when nothing
        // usable remains, as for "<b>", "../.." or "", the fallback AUFTRAG_17 is used, which also
        // keeps "../.." from leaving the export directory.
        QTest::newRow("dash slash") << "ab-12/3" << "AB123/AB123.xls";
        QTest::newRow("umlaut blank") << "Müller 1" << "MUELLER1/MUELLER1.xls";
        QTest::newRow("dots sharp s") << "M 1.2/3 ß" << "M123SS/M123SS.xls";
        QTest::newRow("tag dropped") << "Prüf<b>stand</b>2" << "PRUEFSTAND2/PRUEFSTAND2.xls";
        QTest::newRow("underscore kept") << "m_01" << "M_01/M_01.xls";
        QTest::newRow("only a tag") << "<b>" << "AUFTRAG_17/AUFTRAG_17.xls";
        QTest::newRow("parent dirs") << "../.." << "AUFTRAG_17/AUFTRAG_17.xls";
        QTest::newRow("empty") << "" << "AUFTRAG_17/AUFTRAG_17.xls";
    }
    void fileAndDirectoryNames()
    {
        QFETCH(QString, messnr);
        QFETCH(QString, file);
        TAuftragskopf h = fixtureHeader(1);
        h.MESSNR = messnr;
        // Only builds the path; "/exp" is never touched here.
        QCOMPARE(OrderExport::xlsFileName("/exp", h), "/exp/" + file);
        // The directory is made by the export, and nothing lands outside it.
        const QString dir = path("names");
        // The "names" directory does not exist yet, so the export must create it and the order's
        // subdirectory.
        const ExportResult r = OrderExport::exportOrderToXls(h, fixtureColumns(1), dir);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Exactly one file proves the export left no temporary file behind and wrote nothing
        // beside the expected path.
        QCOMPARE(filesBelow(dir), QStringList{file});
        // All data rows share "names", so it is cleared for the next row's single-file check.
        QDir(dir).removeRecursively();
    }

    void headerLines_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("duration");
        // The C locale row expects the same date and duration text as German, while the US row
        // expects month-first dates and a point.
        QTest::newRow("C locale") << QLocale::c() << QChar(',') << "11.12.2026" << "1000,00";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QChar(',')
                                << "11.12.2026" << "1000,00";
        QTest::newRow("US, point") << QLocale(QLocale::English, QLocale::UnitedStates)
                                   << QChar('.') << "12/11/2026" << "1000.00";
    }
    void headerLines()
    {
        QFETCH(QLocale, locale);
        QFETCH(QChar, decimal);
        QFETCH(QString, date);
        QFETCH(QString, duration);
        // The default locale is restored before the comparison, because a failing QCOMPARE returns
        // at once and would leave the changed locale and separator for later cases.
        const QLocale before;
        QLocale::setDefault(locale);
        setDecimalSeparator(decimal);
        const QStringList lines =
            OrderExport::headerLines(fixtureHeader(1), "/exp/AB123/AB123.xls", QDate(2026, 12, 11));
        QLocale::setDefault(before);
        setDecimalSeparator(QChar(','));
        // Eleven lines, two of them empty; writtenSheet expects exactly these as the sheet's first
        // eleven rows.
        const QStringList want = {"Chargen-Nr.: C11122026",
                                  "Auftrags-Nr.: ab-12/3",
                                  "Dateiname: /exp/AB123/AB123.xls",
                                  "Datum: " + date,
                                  "Bediener-Name: Jörg Weiß",
                                  "Kommentar: Los 4; Nachtest",
                                  "Pellet: Thyristor",
                                  "",
                                  "Speicherintervall: 10min",
                                  "Messdauer: " + duration,
                                  ""};
        QCOMPARE(lines, want);
    }

    // Header block, titles and every value as xlrd reads them.
    void writtenSheet_data()
    {
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("columns");
        // Worked numbers: 3 right-aligned columns plus 20 current columns per element plus 12
        // others give 3 + 20 + 12 = 35 for one element and 3 + 40 + 12 = 55 for two.
        QTest::newRow("one element") << 1 << 35;
        QTest::newRow("two elements") << 2 << 55;
    }
    void writtenSheet()
    {
        QFETCH(int, elements);
        QFETCH(int, columns);
        const TAuftragskopf h = fixtureHeader(elements);
        OrderColumns o = fixtureColumns(3);
        // The null value reads back from the column as NaN, which the loop below expects as an
        // xlrd empty cell.
        setValue(o, "U_DRM", 1, NullValue); // NULL: an empty cell
        setValue(o, "I_DRM_01A", 2, 0);     // zero: a number
        setValue(o, "I_RRM_02A", 2, -12.5); // switched off
        const QString dir = path(QStringLiteral("sheet%1").arg(elements));
        // The fixed date must match the one passed to headerLines below, or the "Datum" row
        // differs.
        const ExportResult r = OrderExport::exportOrderToXls(h, o, dir, {}, QDate(2026, 12, 11));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.records, 3);
        QCOMPARE(r.fileName, dir + "/AB123/AB123.xls");

        // readXls returns an empty object when the script fails, so the checks below then fail
        // instead of crashing.
        const QJsonObject d = readXls(r.fileName);
        QCOMPARE(d.value("appname").toString(), QStringLiteral("KELM Datenexport"));
        QCOMPARE(d.value("warnings").toString(), QString());
        const QJsonArray rows = xlsRows(d);
        // 11 header rows, 1 title row and 3 records: 15 rows.
        QCOMPARE(rows.size(), 11 + 1 + 3);
        const QStringList lines = OrderExport::headerLines(h, r.fileName, QDate(2026, 12, 11));
        for (int i = 0; i < 11; ++i) {
            const QJsonArray row = rows[i].toArray();
            // An empty header line comes back as a row without cells; otherwise cell 0 is [type,
            // value, ...] and its text is at index 1.
            QCOMPARE(row.isEmpty() ? QString() : row[0].toArray()[1].toString(), lines[i]);
        }
        const std::vector<OrderExport::Column> layout = OrderExport::xlsColumns(elements);
        QCOMPARE(int(layout.size()), columns);
        const QJsonArray titles = rows[11].toArray();
        QCOMPARE(titles.size(), columns);
        QCOMPARE(titles[0].toArray()[1].toString(), QStringLiteral("Zeit(Std)"));
        // Titles are not the field names: field T_01 is titled "T01".
        QCOMPARE(titles[4].toArray()[1].toString(), QStringLiteral("I_RRM"));
        QCOMPARE(titles[5].toArray()[1].toString(), QStringLiteral("T01"));
        QCOMPARE(titles[columns - 1].toArray()[1].toString(),
                 elements == 2 ? QStringLiteral("RRM10B") : QStringLiteral("RRM10A"));
        for (int r2 = 0; r2 < 3; ++r2) {
            const QJsonArray row = rows[12 + r2].toArray();
            QCOMPARE(row.size(), columns);
            for (int c = 0; c < columns; ++c) {
                const OrderExport::Column& col = layout[size_t(c)];
                // The expected value comes straight from the source column by the layout's field,
                // so every non-null value, zero and -12.5 included, must survive unchanged.
                const double want = o.column(col.field)[size_t(r2)];
                const QJsonArray cell = row[c].toArray();
                const QString where = QStringLiteral("row %1 %2").arg(r2).arg(col.field);
                if (std::isnan(want)) {
                    // In xlrd's cell types 0 is empty and 2 is a number; horizontal alignment 3 is
                    // right.
                    QVERIFY2(cell[0].toInt() == 0, qPrintable(where)); // empty
                    continue;
                }
                QVERIFY2(cell[0].toInt() == 2, qPrintable(where)); // a number
                QVERIFY2(cell[1].toDouble() == want, qPrintable(where));
                QVERIFY2(cell[2].toInt() == (col.rightAligned ? 3 : 0), qPrintable(where));
                QCOMPARE(cell[3].toString(), QStringLiteral("#,##0.00"));
            }
        }
        // Positions: time, sums and currents right-aligned, temperatures and voltages not.
        QStringList right;
        for (const auto& c : layout)
            if (c.rightAligned)
                right << c.field;
        // With one element 3 + 20 = 23 right-aligned columns, with two 3 + 40 = 43.
        QCOMPARE(right.size(), 3 + (elements == 2 ? 40 : 20));
        QVERIFY(!right.contains("T_01") && !right.contains("U_DRM"));
    }

    // A second export of the order replaces the first; a failed or cancelled one leaves the
    // earlier file as it was and no half-written file anywhere.
    void repeatedAndFailedExports()
    {
        const QString dir = path("again");
        const TAuftragskopf h = fixtureHeader(1);
        QVERIFY(OrderExport::exportOrderToXls(h, fixtureColumns(5), dir).ok);
        // Five records first, then two; reading back 12 + 2 rows shows the file was replaced, not
        // appended to.
        const ExportResult second = OrderExport::exportOrderToXls(h, fixtureColumns(2), dir);
        QVERIFY(second.ok);
        QCOMPARE(xlsRows(readXls(second.fileName)).size(), 12 + 2);
        QFile f(second.fileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes of the second export, kept to prove the cancelled export below changes
        // nothing.
        const QByteArray before = f.readAll();
        f.close();

        QList<int> seen;
        const ExportResult stopped = OrderExport::exportOrderToXls(
            h, fixtureColumns(2500), dir, [&seen](int n) {
                seen << n;
                return n < 1500;
            });
        QVERIFY(!stopped.ok);
        QVERIFY(stopped.cancelled);
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), 1500);
        QCOMPARE(seen.size(), 1501);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte-identical content and the single file listed below show the cancelled write never
        // reached the target and left no leftovers.
        QCOMPARE(f.readAll(), before);
        f.close();
        QCOMPARE(filesBelow(dir), QStringList{"AB123/AB123.xls"});
    }

    void unwritableTargets()
    {
        const TAuftragskopf h = fixtureHeader(1);
        // A file where the order's directory belongs.
        const QString blocked = path("blocked");
        QVERIFY(QDir().mkpath(blocked));
        // A plain file named AB123 stands where the export must create the order's directory.
        QFile plain(blocked + "/AB123");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        ExportResult r = OrderExport::exportOrderToXls(h, fixtureColumns(2), blocked);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("kann nicht angelegt werden") && r.error.contains("AB123"),
                 qPrintable(r.error));

        // A directory where the file belongs.
        const QString taken = path("taken");
        // mkpath creates a directory named AB123.xls, so the file itself cannot be written.
        QVERIFY(QDir().mkpath(taken + "/AB123/AB123.xls"));
        r = OrderExport::exportOrderToXls(h, fixtureColumns(2), taken);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith("Die Datei \"" + taken + "/AB123/AB123.xls\" kann nicht "
                                    "geschrieben werden"),
                 qPrintable(r.error));
        // filesBelow lists files only, so the empty list means no file was written despite the
        // directories present.
        QCOMPARE(filesBelow(taken), QStringList());

        // No directory at all must not mean the file-system root.
        r = OrderExport::exportOrderToXls(h, fixtureColumns(2), QString());
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("Es ist kein Exportverzeichnis angegeben."));
        QVERIFY(!QFileInfo::exists("/AB123"));
    }

    void rememberedDirectoryWrittenOnlyOnChange()
    {
        const QString ini = path("cfg/TESMARIN.INI");
        QVERIFY(QDir().mkpath(path("cfg")));
        // Redirects the configuration store to the temporary file before any remember call can
        // write.
        iniSetFilePath(ini);
        QString remembered = path("exp");
        // remember returns true only when the directory really changed: the trailing slash names
        // the same directory and the empty string is ignored, and neither call creates the file.
        QVERIFY(!ExportDirectory::remember(remembered, path("exp/")));
        QVERIFY(!ExportDirectory::remember(remembered, QString()));
        QVERIFY(!QFile::exists(ini));
        QCOMPARE(remembered, path("exp"));

        // A real change updates the caller's variable and writes the Pfad_Datenexport key.
        QVERIFY(ExportDirectory::remember(remembered, path("other")));
        QCOMPARE(remembered, path("other"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(("Pfad_Datenexport=" + path("other")).toUtf8()));
        f.close();
        // The next start (and the next dialog) begins there.
        QCOMPARE(ExportDirectory::read(), path("other"));
        const QDateTime written = QFileInfo(ini).lastModified();
        // Waits so that any rewrite of the file would carry a later modification time.
        QTest::qWait(20);
        QVERIFY(!ExportDirectory::remember(remembered, path("other")));
        QCOMPARE(QFileInfo(ini).lastModified(), written);
    }

    void rawDataCsv()
    {
        OrderColumns o = fixtureColumns(2);
        o.ereignis[1] = QStringLiteral("Grenzwertverletzung Idrm[5a]");
        setValue(o, "ZEIT_STD", 1, 12.3456);
        // Record 0 gets an empty T_SOLL field; with an empty EREIGNIS that gives the "0,2500;;;"
        // start below.
        setValue(o, "T_SOLL", 0, NullValue);
        const ExportResult r = OrderExport::exportRawDataToCsv(o, path("raw.csv"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QFile f(r.fileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Splitting on '\n' after the final CR LF leaves an empty fifth piece.
        QCOMPARE(lines.size(), 5); // titles, empty, 2 records, nothing after the last CR LF
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < 4; ++i) {
            QVERIFY(lines[i].endsWith('\r'));
            if (i != 1)
                QCOMPARE(lines[i].count(';'), 58);
        }
        QCOMPARE(lines[1], QByteArray("\r"));
        QVERIFY(lines[0].startsWith("ZEIT_STD;EREIGNIS;T_SOLL;I_MAX;I_SUM_MAX;I_DRM_SUM;"));
        QVERIFY(lines[0].endsWith(";T_10;I_DRM_10A;I_RRM_10A;I_DRM_10B;I_RRM_10B\r"));
        // Time has four decimals, all other values two, with the comma set in initTestCase.
        QVERIFY2(lines[2].startsWith("0,2500;;;2,25;3,25;14,25;"), lines[2].constData());
        QVERIFY2(lines[3].startsWith("12,3456;Grenzwertverletzung Idrm[5a];101,25;"),
                 lines[3].constData());

        // With no records the file still has the title line and the empty line, and nothing more.
        const ExportResult empty = OrderExport::exportRawDataToCsv(OrderColumns(), path("e.csv"));
        QVERIFY(empty.ok);
        QFile e(empty.fileName);
        QVERIFY(e.open(QIODevice::ReadOnly));
        QVERIFY(e.readAll().endsWith(";I_RRM_10B\r\n\r\n"));
    }

    void rawDataCsvInOrderOverChunks()
    {
        // Large enough for rows formatted on two threads; every line must be its own row's.
        const int rows = 20000;
        OrderColumns o = fixtureColumns(rows);
        // Event texts sit on either side of each multiple of 8192 and at both ends, where a row
        // taken from the wrong chunk would show.
        for (int r : {0, 8191, 8192, 16383, 16384, rows - 1})
            o.ereignis[size_t(r)] = QStringLiteral("Ereignis %1; Satz").arg(r);
        setValue(o, "I_MAX", 9000, NullValue);
        // The expected text uses the same QString::number rounding, so the export must round this
        // value identically.
        setValue(o, "T_05", 12000, -3.005);
        const ExportResult r = OrderExport::exportRawDataToCsv(o, path("gross.csv"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.records, rows);
        QFile f(r.fileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Title line, empty line, 20000 records and the empty piece after the last CR LF.
        QCOMPARE(lines.size(), rows + 3);
        const QStringList fields = OrderExport::rawDataFields();
        const QChar decimal = decimalSeparator();
        for (int row = 0; row < rows; ++row) {
            QStringList expected;
            for (int c = 0; c < fields.size(); ++c) {
                if (c == 1) {
                    // Copied first, because QString::replace works in place and would alter the
                    // source event text.
                    expected << QString(o.ereignis[size_t(row)]).replace(QChar(';'), QChar(','));
                    continue;
                }
                const double v = o.column(fields[c])[size_t(row)];
                expected << (std::isnan(v) ? QString()
                                           : QString::number(v, 'f', c == 0 ? 4 : 2)
                                                 .replace(QChar('.'), decimal));
            }
            const QByteArray want = expected.join(QChar(';')).toLatin1() + '\r';
            // QFAIL names the first mismatching record instead of comparing 20000 lines one by
            // one.
            if (lines[row + 2] != want)
                QFAIL(qPrintable(QStringLiteral("Satz %1: %2 statt %3")
                                     .arg(row)
                                     .arg(QString::fromLatin1(lines[row + 2]),
                                          QString::fromLatin1(want))));
        }
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestExportXls)
#include "tst_export_xls.moc"
