#include "cp1252codec.h"
#include "csvwriter.h"

#include <QFile>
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
    void unwritableFile();

private:
    QTemporaryDir m_dir;
};

void TestCsvWriter::bytes_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QByteArray>("expected");

    const QStringList titles = {QStringLiteral("ZEIT_STD"), QStringLiteral("EREIGNIS"),
                                QStringLiteral("T_SOLL")};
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
    QTest::newRow("separators and line breaks inside values")
        << QStringList{QStringLiteral("a;b"), QStringLiteral("c")}
        << QList<QStringList>{{QStringLiteral("x;y"), QStringLiteral("zwei\r\nZeilen\n")},
                              {QStringLiteral("\"zitiert\"")}}
        << QByteArray("a,b;c\r\n\r\nx,y;zwei  Zeilen \r\n\"zitiert\"\r\n");
    QTest::newRow("characters outside the code page")
        << QStringList{QString::fromUtf8("Ω \xF0\x9F\x98\x80 \xC2\x81 x")} << QList<QStringList>{}
        << QByteArray("? ? ? x\r\n\r\n");
}

void TestCsvWriter::bytes()
{
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, records);
    QFETCH(QByteArray, expected);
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
    QCOMPARE(Cp1252Codec::decode("\x80\x9F\xB5"), QString::fromUtf8("€Ÿµ"));
}

void TestCsvWriter::unwritableFile()
{
    const QString file = m_dir.filePath(QStringLiteral("fehlt/AB.csv"));
    CsvWriter w;
    QVERIFY(!w.open(file));
    QVERIFY(w.errorString().contains(file));
    QVERIFY(!w.writeRecord({QStringLiteral("x")}));
    QVERIFY(!w.close());
    QVERIFY(!QFileInfo::exists(file));
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
