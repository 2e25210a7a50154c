/*
 * Checks CsvWriter and Cp1252Codec by writing files into a temporary directory and comparing their
 * raw bytes with expected data. bytes runs each row of bytes_data through open, writeTitles,
 * writeRecord and close. fieldByField builds records cell by cell with addNumber, addText and
 * endRecord. numbers compares numberText with QString::number, codePage round-trips single bytes
 * through the codec, and unwritableFile checks that after a failed open every later call fails
 * too.
 */
#include "cp1252codec.h"
#include "csvwriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void codePage();
    void numbers();
    void fieldByField();
    void unwritableFile();

private:
    // Every test writes below this directory, which is removed with its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

void TestCsvWriter::bytes_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QByteArray>("expected");

    const QStringList titles = {QStringLiteral("ZEIT_STD"), QStringLiteral("EREIGNIS"),
                                QStringLiteral("T_SOLL")};
    // Titles are followed by CRLF and then by one empty CRLF line, even when no record follows.
    QTest::newRow("no records: titles and the empty line")
        << titles << QList<QStringList>{} << QByteArray("ZEIT_STD;EREIGNIS;T_SOLL\r\n\r\n");
    QTest::newRow("German texts and units in Windows-1252")
        << titles
        << QList<QStringList>{{QStringLiteral("1,50 h"), QStringLiteral("Grenzwert überschritten"),
                               QStringLiteral("125,0 °C")},
                              {QStringLiteral("-2,00 h"), QStringLiteral("3 µA, 10 € „Ä“"),
                               QStringLiteral("")}}
        << QByteArray("ZEIT_STD;EREIGNIS;T_SOLL\r\n\r\n"
                      "1,50 h;Grenzwert \xFC"
                      "berschritten;125,0 \xB0"
                      "C\r\n"
                      "-2,00 h;3 \xB5"
                      "A, 10 \x80 \x84\xC4\x93;\r\n");
    // Semicolons in titles and values become commas, and each CR and each LF becomes one space, so
    // zwei\r\nZeilen\n is written as zwei, two spaces, Zeilen and a trailing space. Quotes are
    // written as they are, with no CSV quoting.
    QTest::newRow("separators and line breaks inside values")
        << QStringList{QStringLiteral("a;b"), QStringLiteral("c")}
        << QList<QStringList>{{QStringLiteral("x;y"), QStringLiteral("zwei\r\nZeilen\n")},
                              {QStringLiteral("\"zitiert\"")}}
        << QByteArray("a,b;c\r\n\r\nx,y;zwei  Zeilen \r\n\"zitiert\"\r\n");
    // Each character without a Windows-1252 byte becomes a single question mark, and so does the
    // surrogate pair.
    QTest::newRow("characters outside the code page")
        << QStringList{QString::fromUtf8("Ω \xF0\x9F\x98\x80 \xC2\x81 x")} << QList<QStringList>{}
        << QByteArray("? ? ? x\r\n\r\n");
}

void TestCsvWriter::bytes()
{
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, records);
    QFETCH(QByteArray, expected);
    // Every data row reuses this name, so each whole-file comparison relies on open starting the
    // file empty.
    const QString file = m_dir.filePath(QStringLiteral("AB 1.csv"));
    CsvWriter w;
    QVERIFY(w.open(file));
    QVERIFY(w.writeTitles(titles));
    for (const QStringList& r : records)
        QVERIFY(w.writeRecord(r));
    QVERIFY2(w.close(), qPrintable(w.errorString()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);
}

void TestCsvWriter::codePage()
{
    // Every byte but the five undefined ones decodes and encodes back to itself.
    for (int b = 1; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const QString c = Cp1252Codec::decode(one);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            QCOMPARE(Cp1252Codec::encode(c), QByteArray("?"));
        else
            QCOMPARE(Cp1252Codec::encode(c), one);
    }
    // Decoding also works on a longer array that mixes bytes mapped outside Latin-1 with one
    // mapped inside it.
    QCOMPARE(Cp1252Codec::decode("\x80\x9F\xB5"), QString::fromUtf8("€Ÿµ"));
}

void TestCsvWriter::numbers()
{
    // The short way must give Qt's text to the digit, ties and signs included.
    auto qt = [](double v, int d, QChar sep) {
        // The reference is Qt's fixed notation with d decimals and the dot swapped for sep, turned
        // into Latin-1 bytes to match what numberText returns.
        return QString::number(v, 'f', d).replace(QChar('.'), sep).toLatin1();
    };
    // Negative zero, halves and values such as 2.675, whose binary form lies just beside a decimal
    // tie, test the rounding. 1e300 needs hundreds of integer digits.
    const double tricky[] = {0,       -0.0,     0.005,   0.015,    0.125,   1.005,  2.675,
                             -2.675,  -0.001,   -0.004,  -0.005,   0.995,   9.995,  99.995,
                             1e-7,    123.456,  -1e11,   999999.995, 1e12,  -1e13,  4.35e15,
                             1e300,   -1e-300,  0.5,     1.5,      2.5,     -0.5,   12345.6789};
    for (double v : tricky) {
        for (int d : {0, 1, 2, 4, 6, 7}) {
            for (QChar sep : {QChar(','), QChar('.')})
                QCOMPARE(CsvWriter::numberText(v, d, sep), qt(v, d, sep));
        }
    }
    QCOMPARE(CsvWriter::numberText(qInf(), 2, QChar(',')), qt(qInf(), 2, QChar(',')));
    // Values as the database hands them over: two or four decimals, both signs.
    QRandomGenerator rng(412);
    for (int i = 0; i < 200000; ++i) {
        const int d = i % 3 == 0 ? 4 : 2;
        const double scale = d == 4 ? 1e4 : 1e2;
        // An integer in [-2e9, 2e9) divided by 1e2 or 1e4 has exactly d decimals; for example
        // -123456789 with 2 decimals gives -1234567.89.
        const double v = double(qint64(rng.bounded(4000000000.0)) - 2000000000) / scale;
        const double w = (rng.generateDouble() - 0.5) * 1e6;
        for (double x : {v, w}) {
            const QByteArray ours = CsvWriter::numberText(x, d, QChar(','));
            if (ours != qt(x, d, QChar(',')))
                QFAIL(qPrintable(QStringLiteral("%1 mit %2 Stellen: %3 statt %4")
                                     .arg(x, 0, 'g', 17)
                                     .arg(d)
                                     .arg(QString::fromLatin1(ours), QString::fromLatin1(qt(x, d, QChar(','))))));
        }
    }
}

void TestCsvWriter::fieldByField()
{
    const QString file = m_dir.filePath(QStringLiteral("felder.csv"));
    CsvWriter w;
    QVERIFY(w.open(file));
    QVERIFY(w.writeTitles({QStringLiteral("ZEIT_STD"), QStringLiteral("EREIGNIS"),
                           QStringLiteral("T_SOLL")}));
    // With 4 decimals 1.5 is written as 1,5000, and with 2 decimals -125.0 is written as -125,00.
    w.addNumber(1.5, 4, QChar(','));
    w.addText(u"Grenzwert; über");
    w.addNumber(-125.0, 2, QChar(','));
    QVERIFY(w.endRecord());
    // NaN and a null QStringView each leave their field empty, which gives ;; for the whole
    // record.
    w.addNumber(qQNaN(), 4, QChar(','));
    w.addText(QStringView());
    w.addNumber(qQNaN(), 2, QChar(','));
    QVERIFY(w.endRecord());
    QVERIFY2(w.close(), qPrintable(w.errorString()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("ZEIT_STD;EREIGNIS;T_SOLL\r\n\r\n"
                                     "1,5000;Grenzwert, \xFC"
                                     "ber;-125,00\r\n"
                                     ";;\r\n"));
}

void TestCsvWriter::unwritableFile()
{
    // The directory fehlt is never created, so open must fail.
    const QString file = m_dir.filePath(QStringLiteral("fehlt/AB.csv"));
    CsvWriter w;
    QVERIFY(!w.open(file));
    QVERIFY(w.errorString().contains(file));
    QVERIFY(!w.writeRecord({QStringLiteral("x")}));
    QVERIFY(!w.close());
    QVERIFY(!QFileInfo::exists(file));
}

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
