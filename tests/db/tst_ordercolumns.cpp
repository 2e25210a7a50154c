// An order's records read as column arrays from a real database, written both through the
// data module's INS_MESSDATENSATZ and by isql-fb as an independent writer.
#include "dberror.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QtTest>
#include <cmath>
#include <memory>

// All slots share this object's one database and the order inserted in initTestCase, so records
// written by one slot are still present in the slots run after it. The slots only pass when run in
// their declared order.
class TestOrderColumns : public QObject
{
    Q_OBJECT
    QTemporaryDir m_app;
    QString m_dbPath;
    std::unique_ptr<TDMKELM> m_dm;
    // Key of the order row created through isql. It stays 0 until initTestCase reads it back from
    // the RETURNING output.
    int m_key = 0;

    // Passes the SQL to the isql-fb helper against this test's database file and returns the
    // tool's text output, which callers parse themselves.
    QString isql(const QString& sql) { return runIsql(m_dbPath, sql); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_app.isValid());
        // Made the current directory before VXInit, so whatever start-up creates relative to it
        // lands in the temporary directory.
        QVERIFY(QDir::setCurrent(m_app.path()));
        char name[] = "tst_ordercolumns";
        char arg[] = "DRUX10_1";
        char* argv[] = {name, arg, nullptr};
        // The argument count is 2 and the array ends with a null pointer, like the argv a main
        // function receives.
        QVERIFY(VXInit(2, argv));
        // Message boxes go to the test log instead of a dialog, so a database warning cannot block
        // the run.
        notify().messageBox = [](BoxKind, const QString& t) { qWarning() << t; };
        m_dbPath = AppPath() + "/Data/kelm412V2.fdb";
        // An empty string means the database was created; any other text is the error.
        QCOMPARE(createDatabase(m_dbPath), QString());
        m_dm = std::make_unique<TDMKELM>(KelmProgram::Evaluation);
        QVERIFY(m_dm->connected());
        const QString out =
            isql("INSERT INTO AUFTRAEGE (MESSNR) VALUES ('COLS') RETURNING AUFTRAGKEY; COMMIT;");
        // The key is the run of digits at the very end of isql's trimmed output. If there is none,
        // toInt gives 0 and the QVERIFY2 below fails, printing the output.
        m_key = QRegularExpression("(\\d+)\\s*$").match(out.trimmed()).captured(1).toInt();
        QVERIFY2(m_key > 0, qPrintable(out));
    }

    void everyColumnLandsInItsArray()
    {
        // Each numeric column gets its own value, so a mix-up of two columns shows.
        const QStringList& names = OrderColumns::numericNames();
        QStringList values;
        for (int i = 0; i < names.size(); ++i)
            values << QString::number(-(i + 1) - 0.25 * (i % 4), 'f', 2);
        isql(QStringLiteral("INSERT INTO MESSDATEN (AUFTRAGKEY, ZEITPUNKT, SATZNR, EREIGNIS, %1) "
                            "VALUES (%2, '2025-03-30 02:30:00', 7, 'Störung', %3); COMMIT;")
                 .arg(names.join(", "))
                 .arg(m_key)
                 .arg(values.join(", ")));
        // ZEIT_STD is overwritten afterwards with a four-decimal value. The loop at the end starts
        // at index 1 and compares only the later columns.
        isql(QStringLiteral("UPDATE MESSDATEN SET ZEIT_STD = 1.2345 WHERE AUFTRAGKEY = %1; COMMIT;")
                 .arg(m_key));
        const OrderColumns c = m_dm->readOrderColumns(m_key);
        QCOMPARE(c.auftragKey, m_key);
        QCOMPARE(c.rowCount(), 1);
        QCOMPARE(c.satzNr[0], 7);
        QCOMPARE(c.ereignis[0], QStringLiteral("Störung"));
        QCOMPARE(c.column("ZEIT_STD")[0], 1.2345); // four decimals kept
        for (int i = 1; i < names.size(); ++i)
            QCOMPARE(c.values[size_t(i)][0], values[i].toDouble());
        // A wall-clock time read as stored, also inside a summer-time gap of the local zone.
        QCOMPARE(c.stampAt(0).date(), QDate(2025, 3, 30));
        // zeitpunkt holds milliseconds. Taken modulo one day it leaves the time of day, and 02:30
        // is (2*60+30)*60000 = 9000000 ms, unchanged by any summer-time shift.
        QCOMPARE(c.zeitpunkt[0] % 86400000, qint64((2 * 60 + 30) * 60000));
    }

    void recordsInNumberOrderWithGapsAndNulls()
    {
        const QDateTime t0(QDate(2025, 5, 1), QTime(10, 0));
        // The records are stored out of number order, so reading must sort them. Together with
        // record 7 left by the previous slot, they give 1, 3, 5, 7, 12.
        for (int satz : {5, 1, 3, 12}) {
            MeasurementRow r;
            r.auftragKey = m_key;
            r.satzNr = satz;
            r.zeitpunkt = t0.addSecs(-60 * satz); // times run against the numbers
            r.ereignis = satz == 3 ? QStringLiteral("Versuchsende") : QString();
            r.set("ZEIT_STD", satz * 0.5);
            r.set("T_01", -12.5);
            r.set("I_RRM_10B", satz);
            if (satz != 5)
                r.set("U_DRM", 1000 + satz); // record 5 leaves it NULL
            m_dm->storeMeasurementRecord(r);
        }
        OrderColumns c = m_dm->readOrderColumns(m_key);
        // Record 7 here comes from everyColumnLandsInItsArray, so this check depends on that slot
        // having run first.
        QCOMPARE(c.satzNr, (std::vector<int>{1, 3, 5, 7, 12}));
        for (const auto& column : c.values)
            QCOMPARE(int(column.size()), 5);
        // Lower-case lookup still finds the column. Row 4 is record 12, whose I_RRM_10B was set to
        // 12.
        QCOMPARE(c.column("i_rrm_10b")[4], 12.0);
        QCOMPARE(c.column("T_01")[0], -12.5);
        // Row 2 is record 5, whose U_DRM stayed NULL and reads back as NaN. Row 1 is record 3,
        // giving 1000 + 3.
        QVERIFY(std::isnan(c.column("U_DRM")[2]));
        QCOMPARE(c.column("U_DRM")[1], 1003.0);
        QVERIFY(std::isnan(c.column("T_10")[0])); // never given
        QCOMPARE(c.ereignis[1], QStringLiteral("Versuchsende"));
        QCOMPARE(c.ereignis[0], QString());
        // Row 0 is record 1, stored one minute before t0.
        QCOMPARE(c.stampAt(0), t0.addSecs(-60));
        // An unknown column name yields an empty array rather than an exception.
        QVERIFY(c.column("NO_SUCH").empty());

        m_dm->deleteMeasurementRecord(m_key, 3);
        m_dm->deleteMeasurementRecord(m_key, 99); // none: nothing happens
        c = m_dm->readOrderColumns(m_key);
        QCOMPARE(c.satzNr, (std::vector<int>{1, 5, 7, 12}));
        // The count is taken by isql rather than the data module, so the deletion is confirmed by
        // a second reader.
        QVERIFY(isql(QStringLiteral("SELECT COUNT(*) FROM MESSDATEN WHERE AUFTRAGKEY = %1;")
                         .arg(m_key))
                    .contains(QRegularExpression("\\b4\\b")));
    }

    void ordersWithoutRecords()
    {
        // Only one order exists in this fresh database, so the next key has no records.
        QVERIFY(m_dm->readOrderColumns(m_key + 1).isEmpty());
        // MESSDATEN's key is 16 bits wide: a larger order key simply has no records.
        const OrderColumns wide = m_dm->readOrderColumns(40000);
        QVERIFY(wide.isEmpty());
        // The requested key is echoed back even when no records are found.
        QCOMPARE(wide.auftragKey, 40000);
        // Deleting under such a key does not throw.
        m_dm->deleteMeasurementRecord(40000, 1);
    }

    void withoutConnectionItThrows()
    {
        // The INI now points the database at a file that does not exist, so the data module
        // constructed next cannot connect.
        IniWriteString("Path", "KELM412DB", m_app.path() + "/missing.fdb");
        TDMKELM none(KelmProgram::Evaluation);
        QVERIFY(!none.connected());
        // Each of the three calls reports the missing connection by throwing DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, none.readOrderColumns(m_key));
        QVERIFY_THROWS_EXCEPTION(DbError, none.deleteMeasurementRecord(m_key, 1));
        QVERIFY_THROWS_EXCEPTION(DbError, none.storeMeasurementRecord(MeasurementRow()));
    }

    // Releases the shared data module when the test case ends, instead of waiting for the object's
    // destruction.
    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_GUILESS_MAIN(TestOrderColumns)
#include "tst_ordercolumns.moc"
