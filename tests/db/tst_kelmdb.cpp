// Our Firebird wrapper and dataset layer against a real database made from the schema.
#include "dataset.h"
#include "datasettablemodel.h"
#include "dberror.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace
{

// Column list shared by the orders dataset's select, insert and refresh statements, so all three
// return fields in the same order; that order is why the table model's header for column 0 reads
// MESSNR.
const QString kOrderFields = QStringLiteral("MESSNR, CHARGENNR, AUFTRAGKEY, STATUS, PELLET, "
                                            "TEMP_IN_STUFEN, ANZ_ELEMENTE, RESTLAUFZEIT, DATUM");

// Stores one measurement record through the procedure, committed at once.
void storeRecord(FbDatabase& db, int key, int satz, const QDateTime& when, double t01,
                 const QString& event = QString())
{
    // Each call gets its own transaction and ends it through executeCommitted, so every stored
    // record is already committed when the later ReadCommitted dataset reads it.
    FbTransaction tra(db, FbTransaction::Kind::ServerDefault);
    QStringList names = {"AUFTRAGKEY", "SATZNR", "ZEITPUNKT", "ZEIT_STD", "ANZELEMENTE",
                         "T_SOLL",     "I_MAX",  "I_SUM_MAX", "EREIGNIS"};
    QString sql = QStringLiteral("EXECUTE PROCEDURE INS_MESSDATENSATZ(:AUFTRAGKEY, :SATZNR, "
                                 ":ZEITPUNKT, :ZEIT_STD, :ANZELEMENTE, :T_SOLL, :I_MAX, "
                                 ":I_SUM_MAX, :EREIGNIS");
    // The procedure takes nine named inputs followed by 54 plain values; this loop appends ", :P0"
    // through ", :P53" before the closing parenthesis is added.
    for (int i = 0; i < 54; ++i)
        sql += QStringLiteral(", :P%1").arg(i);
    sql += ')';
    FbStatement st(db, sql);
    st.setParam("AUFTRAGKEY", key);
    st.setParam("SATZNR", satz);
    st.setParam("ZEITPUNKT", when);
    // ZEIT_STD follows from the record number: satz 2 gives 2 * 0.1667 = 0.3334, the value the
    // record test reads back.
    st.setParam("ZEIT_STD", satz * 0.1667);
    st.setParam("ANZELEMENTE", 0);
    st.setParam("T_SOLL", 125.0);
    st.setParam("I_MAX", 10.0);
    st.setParam("I_SUM_MAX", 100.0);
    st.setParam("EREIGNIS", event);
    st.setParam("P0", t01); // T_01
    // P1 to P53 get i * 0.01, so each value shows its index: P10 is 0.10, P49 is 0.49, P53 is
    // 0.53, and the record test finds these under named columns.
    for (int i = 1; i < 54; ++i)
        st.setParam(QStringLiteral("P%1").arg(i), i * 0.01);
    st.executeCommitted(tra);
}

} // namespace

// QtTest runs the private slots one after another against one database and one connection, so rows
// from earlier tests stay in AUFTRAEGE; tests therefore compare counts with a value taken before
// their own changes.
class TestKelmDb : public QObject
{
    Q_OBJECT
private:
    // Owns the database built from the schema; it is created in initTestCase and used by every
    // later slot for paths and isql checks.
    std::unique_ptr<TestDatabase> m_tdb;
    // The one connection shared by all slots; it is connected once in initTestCase.
    FbDatabase m_db;

    // Only the database path and password are set; the failure test copies these parameters and
    // swaps in a path that does not exist.
    FbDatabase::Params params() const
    {
        FbDatabase::Params p;
        p.database = m_tdb->path();
        p.password = QStringLiteral("pondwater");
        return p;
    }
    // Builds a dataset over AUFTRAEGE bound to the caller's transaction; the insert ends in
    // RETURNING AUFTRAGKEY so the key stored by the database can be read after post, and update
    // and delete locate the row by :OLD_AUFTRAGKEY because the update itself may change
    // AUFTRAGKEY.
    std::unique_ptr<Dataset> orders(FbTransaction& tra)
    {
        auto ds = std::make_unique<Dataset>(m_db, tra);
        ds->setSelectSql("SELECT " + kOrderFields + " FROM AUFTRAEGE ORDER BY MESSNR");
        ds->setInsertSql("INSERT INTO AUFTRAEGE (" + kOrderFields +
                         ") VALUES (:MESSNR, :CHARGENNR, :AUFTRAGKEY, :STATUS, :PELLET, "
                         ":TEMP_IN_STUFEN, :ANZ_ELEMENTE, :RESTLAUFZEIT, :DATUM) "
                         "RETURNING AUFTRAGKEY");
        ds->setUpdateSql("UPDATE AUFTRAEGE SET AUFTRAGKEY = :AUFTRAGKEY, STATUS = :STATUS, "
                         "PELLET = :PELLET, TEMP_IN_STUFEN = :TEMP_IN_STUFEN, "
                         "ANZ_ELEMENTE = :ANZ_ELEMENTE, RESTLAUFZEIT = :RESTLAUFZEIT, "
                         "DATUM = :DATUM WHERE AUFTRAGKEY = :OLD_AUFTRAGKEY");
        ds->setDeleteSql("DELETE FROM AUFTRAEGE WHERE AUFTRAGKEY = :OLD_AUFTRAGKEY");
        ds->setRefreshSql("SELECT " + kOrderFields +
                          " FROM AUFTRAEGE WHERE AUFTRAGKEY = :OLD_AUFTRAGKEY");
        ds->setKeyField("AUFTRAGKEY");
        return ds;
    }
    // Inserts and posts one order with fixed CHARGENNR and STATUS and returns AUFTRAGKEY as read
    // after post; the key test shows a key passed in here is not kept, so callers must use the
    // return value.
    int addOrder(Dataset& ds, const QString& messnr, const QVariant& key = QVariant())
    {
        ds.insert();
        ds.setValue("MESSNR", messnr);
        ds.setValue("CHARGENNR", "C1");
        ds.setValue("AUFTRAGKEY", key);
        ds.setValue("STATUS", "Angelegt");
        ds.post();
        return ds.value("AUFTRAGKEY").toInt();
    }

private slots:
    // Runs once before the other slots; QVERIFY2 reports the database's own error text if setup
    // fails, and the connection made here stays open for all tests.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        m_db.connect(params());
        QVERIFY(m_db.connected());
    }

    // An empty string from createDatabase means success, so calling it on the existing database
    // must succeed, while a file holding other bytes must be refused with a message and left as
    // written.
    void createdbIsIdempotent()
    {
        QCOMPARE(createDatabase(m_tdb->path()), QString());
        QFile junk(m_tdb->dir() + "/junk.fdb");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        junk.close();
        QVERIFY(!createDatabase(junk.fileName()).isEmpty());
        QVERIFY(junk.open(QIODevice::ReadOnly));
        QCOMPARE(junk.readAll(), QByteArray("not a database")); // left unchanged
    }

    // All three inserts share one transaction; keys a and 5 are passed in but the returned keys
    // still rise, and isql, which runs outside this connection, finds key b on the row KEY-B.
    void everyInsertedOrderGetsANewKey()
    {
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        auto ds = orders(tra);
        ds->open();
        const int a = addOrder(*ds, "KEY-A");
        const int b = addOrder(*ds, "KEY-B", a); // a copy arriving with its source's key
        const int c = addOrder(*ds, "KEY-C", 5);
        QVERIFY(a > 0);
        QVERIFY(b > a);
        QVERIFY(c > b);
        QVERIFY(m_tdb->isql("SELECT AUFTRAGKEY FROM AUFTRAEGE WHERE MESSNR = 'KEY-B';")
                    .contains(QString::number(b)));
    }

    // The text mixes ASCII with accented letters, a degree sign and a euro sign, and is read back
    // both through the wrapper and through isql.
    void umlautsSurviveEveryRoundTrip()
    {
        const QString text = QStringLiteral("Störung Müller 125°C €ÄÖÜß");
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        FbStatement ins(m_db, "INSERT INTO AUFTRAEGE (MESSNR, STATUS, KOMMENTAR) "
                              "VALUES ('UML', 'Versuch läuft', :K) RETURNING AUFTRAGKEY");
        ins.setParam("K", text);
        ins.executeCommitted(tra);
        // Read back by our wrapper...
        FbStatement sel(m_db, "SELECT KOMMENTAR, STATUS FROM AUFTRAEGE WHERE KOMMENTAR = :K");
        // Bound as lower-case "k" although the SQL says :K, so parameter names here must match
        // regardless of letter case.
        sel.setParam("k", text);
        sel.open(tra);
        QVERIFY(sel.fetch());
        QCOMPARE(sel.value(0).toString(), text);
        QCOMPARE(sel.value(1).toString(), QStringLiteral("Versuch läuft"));
        sel.close();
        // Committed before isql runs, because isql works in its own process and only sees
        // committed rows.
        tra.commit();
        // ...and by isql-fb, which shows what is stored as WIN1252.
        const QString shown = m_tdb->isql("SELECT KOMMENTAR, OCTET_LENGTH(KOMMENTAR) "
                                          "FROM AUFTRAEGE WHERE MESSNR = 'UML';");
        QVERIFY2(shown.contains(text), qPrintable(shown));
        QVERIFY(shown.contains(QString::number(text.size()))); // one byte per character
    }

    // Each row gives a column, a value that does not fit it, and a fragment the error text must
    // contain along with the column name; for example 40000 is above the SMALLINT maximum 32767,
    // and 21 characters are one more than the 20 the limits test stores.
    void valuesThatDoNotFitAreRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("smallint flag 40000") << "TEMP_IN_STUFEN" << QVariant(40000) << "32767";
        QTest::newRow("smallint -40000") << "TEMP_IN_STUFEN" << QVariant(-40000) << "-32768";
        QTest::newRow("order number of 21") << "MESSNR" << QVariant(QString(21, 'M')) << "21";
        QTest::newRow("integer 2^31")
            << "ANZ_ELEMENTE" << QVariant(qint64(1) << 31) << "2147483647";
        QTest::newRow("numeric huge") << "RESTLAUFZEIT" << QVariant(1e20) << "RESTLAUFZEIT";
        QTest::newRow("not a number") << "ANZ_ELEMENTE" << QVariant("12x") << "keine Zahl";
        QTest::newRow("no WIN1252") << "MESSNR" << QVariant(QStringLiteral("Ω")) << "WIN1252";
    }
    // The value must be refused at post with a DbError naming the column; afterwards cancel and
    // refresh must give the record count from before, proving nothing reached the table.
    void valuesThatDoNotFitAreRefused()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        auto ds = orders(tra);
        ds->open();
        const int before = ds->recordCount();
        ds->insert();
        ds->setValue("MESSNR", "RANGE");
        ds->setValue(column, value);
        try {
            ds->post();
            QFAIL("post accepted a value that does not fit");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(column) && e.text().contains(message), qPrintable(e.text()));
        }
        QVERIFY(ds->state() == Dataset::State::Insert); // the operator can correct it
        ds->cancel();
        ds->refresh();
        QCOMPARE(ds->recordCount(), before);
    }

    // Stores values at the edges the refusal test does not cross: 20 characters for MESSNR, the
    // SMALLINT minimum, a decimal with more places than stored and a time with 500 milliseconds.
    void valuesAtTheLimitsAreStoredExactly()
    {
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        auto ds = orders(tra);
        ds->open();
        ds->insert();
        ds->setValue("MESSNR", QString(20, 'L'));
        ds->setValue("TEMP_IN_STUFEN", -32768);
        ds->setValue("RESTLAUFZEIT", "1234567.895"); // exact text, rounded half up
        ds->setValue("DATUM", QDateTime(QDate(2025, 1, 1), QTime(23, 59, 58, 500)));
        ds->post();
        QCOMPARE(ds->value("MESSNR").toString(), QString(20, 'L'));
        QCOMPARE(ds->value("TEMP_IN_STUFEN").toInt(), -32768);
        QCOMPARE(ds->value("DATUM").toDateTime(),
                 QDateTime(QDate(2025, 1, 1), QTime(23, 59, 58, 500)));
        // The text 1234567.895 must appear as 1234567.90 in isql, i.e. kept to two decimal places.
        QVERIFY(m_tdb->isql("SELECT RESTLAUFZEIT FROM AUFTRAEGE WHERE TEMP_IN_STUFEN = -32768;")
                    .contains("1234567.90"));
    }

    // Checks that parameters are bound values and not pasted into the SQL text.
    void namedParametersBindByNameOnly()
    {
        FbTransaction tra(m_db, FbTransaction::Kind::ServerDefault);
        // The same name twice; a colon inside a quoted text is no parameter.
        FbStatement st(m_db, "SELECT CAST(:A AS VARCHAR(40)) || ':B' || CAST(:a AS VARCHAR(40)) "
                             "FROM RDB$DATABASE -- :C\n");
        // :A and :a count as one name, ':B' inside quotes is text and :C after the comment marker
        // is ignored, so only A is listed.
        QCOMPARE(st.paramNames(), QStringList{"A"});
        st.setParam("A", "x'; DROP TABLE AUFTRAEGE; --");
        st.open(tra);
        QVERIFY(st.fetch());
        // The quote and SQL words in the value come back unchanged on both sides of ':B', so they
        // were never executed.
        QCOMPARE(st.value(0).toString(),
                 QStringLiteral("x'; DROP TABLE AUFTRAEGE; --:Bx'; DROP TABLE AUFTRAEGE; --"));
        st.close();
        tra.commit();
        // B is not a parameter of this statement, so binding it throws even after the statement
        // was closed.
        QVERIFY_THROWS_EXCEPTION(DbError, st.setParam("B", 1));
    }

    // Records are stored out of order (3, then 1, then 2) and record 2 twice, so the query must
    // give three rows sorted 1, 2, 3, with record 2 holding the second value.
    void recordsComeBackInRecordOrderAndReplaceOnRepeat()
    {
        const int key = 40000; // above SMALLINT: no record may be lost
        const QDateTime t0(QDate(2025, 3, 1), QTime(8, 0));
        storeRecord(m_db, key, 3, t0.addSecs(60), 3.0);
        storeRecord(m_db, key, 1, t0.addSecs(600), 1.0, QStringLiteral("Störung"));
        storeRecord(m_db, key, 2, t0, 2.0);
        storeRecord(m_db, key, 2, t0, 22.5); // fetched twice: replaces
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        Dataset md(m_db, tra);
        md.setSelectSql("SELECT * FROM MESSDATEN WHERE AUFTRAGKEY = :AUFTRAGKEY ORDER BY SATZNR");
        md.open(); // no parameter value: no rows
        QCOMPARE(md.recordCount(), 0);
        // The name differs in case from :AUFTRAGKEY and must still bind.
        md.setParam("Auftragkey", key);
        md.refresh();
        QCOMPARE(md.recordCount(), 3);
        QList<int> order;
        for (int r = 0; r < md.recordCount(); ++r) {
            md.moveTo(r);
            order << md.value("SATZNR").toInt();
        }
        QCOMPARE(order, (QList<int>{1, 2, 3}));
        md.moveTo(0);
        QCOMPARE(md.value("EREIGNIS").toString(), QStringLiteral("Störung"));
        QCOMPARE(md.value("AUFTRAGKEY").toInt(), key);
        md.moveTo(1);
        // 22.5 is the value of the second store for record 2, showing the repeat replaced the
        // first one.
        QCOMPARE(md.value("T_01").toDouble(), 22.5);
        QCOMPARE(md.value("I_DRM_SUM").toDouble(), 0.5); // 50th input parameter
        // Parameter groups: T, I_RRM A sides, I_RRM B sides, I_DRM A, I_DRM B, sums, voltages.
        QCOMPARE(md.value("I_RRM_01A").toDouble(), 0.10);
        QCOMPARE(md.value("I_RRM_01B").toDouble(), 0.20);
        QCOMPARE(md.value("I_DRM_01A").toDouble(), 0.30);
        QCOMPARE(md.value("I_DRM_10B").toDouble(), 0.49);
        QCOMPARE(md.value("U_RRM").toDouble(), 0.53);
        // 2 * 0.1667 from storeRecord for record 2.
        QCOMPARE(md.value("ZEIT_STD").toDouble(), 0.3334);
    }

    // The order is created through the dataset, then UPD_AUFTRAG runs in a second, separate
    // transaction; isql then finds every written value, the date in the form 2025-02-03 14:15:16.
    void updateProcedureWritesTheOrderState()
    {
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        auto ds = orders(tra);
        ds->open();
        const int key = addOrder(*ds, "UPD");
        FbTransaction ta(m_db, FbTransaction::Kind::ServerDefault);
        FbStatement upd(m_db, "EXECUTE PROCEDURE UPD_AUFTRAG(:AUFTRAGKEY, :CHARGENNR, :BEDIENER, "
                              ":STRANG, :DATUM, :ANZAHLDATENSAETZE, :RESTLAUFZEIT, :STATUS)");
        const QDateTime start(QDate(2025, 2, 3), QTime(14, 15, 16));
        upd.setParam("AUFTRAGKEY", key);
        upd.setParam("CHARGENNR", "C-2");
        upd.setParam("BEDIENER", "Müller");
        upd.setParam("STRANG", "DRUX10_1");
        upd.setParam("DATUM", start);
        upd.setParam("ANZAHLDATENSAETZE", 17);
        upd.setParam("RESTLAUFZEIT", 998.25);
        upd.setParam("STATUS", "Versuch läuft");
        upd.executeCommitted(ta);
        const QString row =
            m_tdb->isql(QStringLiteral("SELECT MESSNR, CHARGENNR, BEDIENER, STRANG, "
                                       "DATUM, ANZAHLDATENSAETZE, RESTLAUFZEIT, "
                                       "STATUS FROM AUFTRAEGE WHERE AUFTRAGKEY = %1;")
                            .arg(key));
        for (const char* part : {"UPD", "C-2", "Müller", "DRUX10_1", "2025-02-03 14:15:16", "17",
                                 "998.25", "Versuch läuft"})
            QVERIFY2(row.contains(QString::fromUtf8(part)), qPrintable(row));
    }

    void datasetStatesAndNotifications()
    {
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        auto ds = orders(tra);
        ds->open();
        const int key = addOrder(*ds, "STATES");
        // Records each dataChanged emission; its first argument is the field name.
        QSignalSpy changes(ds.get(), &Dataset::dataChanged);
        // A dataset in browse state refuses writes until auto-edit is switched on.
        QVERIFY_THROWS_EXCEPTION(DbError, ds->setValue("PELLET", "x")); // browse, no auto-edit
        ds->setAutoEdit(true);
        ds->setValue("PELLET", "Diode");
        QVERIFY(ds->state() == Dataset::State::Edit);
        QCOMPARE(changes.last().at(0).toString(), QStringLiteral("PELLET"));
        ds->cancel();
        // Cancel drops the edit, so PELLET is null again as addOrder left it.
        QCOMPARE(ds->value("PELLET"), QVariant());
        ds->setValue("PELLET", "Thyristor");
        int hooks = 0;
        // The hook must run exactly once per post and see Browse state; commitRetaining inside it
        // makes the row visible to isql while keeping the transaction usable.
        ds->setAfterPost([&](Dataset& d) {
            ++hooks;
            tra.commitRetaining();
            QCOMPARE(d.state(), Dataset::State::Browse);
        });
        ds->post();
        QCOMPARE(hooks, 1);
        QVERIFY(
            m_tdb
                ->isql(
                    QStringLiteral("SELECT PELLET FROM AUFTRAEGE WHERE AUFTRAGKEY = %1;").arg(key))
                .contains("Thyristor"));
        // Cancelled insert leaves nothing behind.
        const int count = ds->recordCount();
        // Insert adds a row to the dataset at once; cancel must remove it again.
        ds->insert();
        QCOMPARE(ds->recordCount(), count + 1);
        ds->cancel();
        QCOMPARE(ds->recordCount(), count);
        // Filter ignores letter case, refresh keeps it, switching it off keeps the row.
        ds->setFilter("MESSNR", "states");
        ds->setFiltered(true);
        QCOMPARE(ds->recordCount(), 1);
        ds->refresh();
        QCOMPARE(ds->recordCount(), 1);
        ds->setFiltered(false);
        QCOMPARE(ds->recordCount(), count);
        QCOMPARE(ds->value("AUFTRAGKEY").toInt(), key);
        // The current row is the STATES order, checked just above; remove takes it out of the
        // dataset and the table, so isql must not count it.
        ds->remove();
        QCOMPARE(ds->recordCount(), count - 1);
        QVERIFY(!m_tdb
                     ->isql(QStringLiteral("SELECT COUNT(*) FROM AUFTRAEGE WHERE MESSNR = "
                                           "'STATES';"))
                     .contains(QRegularExpression("\\b1\\b")));
    }

    // The model wraps the dataset it is given and must follow its rows, headers and edits.
    void tableModelFollowsTheDataset()
    {
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        auto ds = orders(tra);
        ds->open();
        DatasetTableModel model(ds.get());
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.rowCount(), ds->recordCount());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("MESSNR"));
        addOrder(*ds, "AAA-MODEL");
        QVERIFY(resets.count() >= 1);
        QCOMPARE(model.rowCount(), ds->recordCount());
        const int row = ds->recNo();
        // setData writes into the current record, and the post below stores it; the model must
        // already show the new STATUS before that post.
        QVERIFY(model.setData(model.index(row, ds->fieldIndex("STATUS")), "Freigegeben"));
        QCOMPARE(model.data(model.index(row, ds->fieldIndex("STATUS"))).toString(),
                 QStringLiteral("Freigegeben"));
        ds->post();
        QCOMPARE(model.data(model.index(row, 0)).toString(), QStringLiteral("AAA-MODEL"));
    }

    // Checks rows are read in batches and reading survives commits, new rows, refresh, filters and
    // idle timeouts.
    void rowsAreFetchedAsNeeded()
    {
        QString sql;
        for (int i = 1; i <= 25; ++i)
            sql += QStringLiteral("INSERT INTO AUFTRAEGE (MESSNR) VALUES ('LAZY-%1');\n")
                       .arg(i, 2, 10, QChar('0'));
        // 25 rows LAZY-01 to LAZY-25 are created and committed by isql; the two-digit format keeps
        // them in numeric order under ORDER BY MESSNR.
        m_tdb->isql(sql + "COMMIT;");
        FbTransaction tra(m_db, FbTransaction::Kind::ReadCommitted);
        auto lazy = [&] {
            auto ds = orders(tra);
            ds->setSelectSql("SELECT " + kOrderFields +
                             " FROM AUFTRAEGE WHERE MESSNR STARTING WITH 'LAZY' ORDER BY MESSNR");
            ds->setFetchBatch(10);
            return ds;
        };
        auto numbers = [](Dataset& d) {
            QStringList n;
            for (int r = 0; r < d.recordCount(); ++r)
                n << d.valueAt(r, d.fieldIndex("MESSNR")).toString();
            return n;
        };
        auto expected = [](int from, int to) {
            QStringList n;
            for (int i = from; i <= to; ++i)
                n << QStringLiteral("LAZY-%1").arg(i, 2, 10, QChar('0'));
            return n;
        };
        auto ds = lazy();
        ds->open();
        // With a batch of 10, open reads only the first 10 of the 25 rows.
        QCOMPARE(ds->recordCount(), 10);
        DatasetTableModel model(ds.get());
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 20);
        QCOMPARE(inserted.count(), 1);
        // One more batch arrives as a single insertion of rows 10 to 19.
        QCOMPARE(inserted.first().at(1).toInt(), 10);
        QCOMPARE(inserted.first().at(2).toInt(), 19);

        // Another dataset's commit ends the transaction under the open cursor: reading
        // resumes where it stopped.
        auto other = orders(tra);
        other->open();
        addOrder(*other, "OTHER-LAZY");
        // Reading to the end brings in the remaining rows in order, after which nothing is left to
        // fetch.
        QVERIFY(ds->last());
        QCOMPARE(numbers(*ds), expected(1, 25));
        QVERIFY(!ds->canFetchMore());

        // Rows added before the place where reading stopped: read again, current row kept.
        auto again = lazy();
        again->open();
        // Row 3 is LAZY-04 at this point; the commit and the insert of LAZY-00, which sorts first,
        // shift every later row down by one.
        again->moveTo(3);
        tra.commit();
        m_tdb->isql("INSERT INTO AUFTRAEGE (MESSNR) VALUES ('LAZY-00'); COMMIT;");
        QVERIFY(again->moveTo(14));
        QCOMPARE(numbers(*again).mid(0, 20), expected(0, 19));
        again->moveTo(4);
        // Index 4 now holds LAZY-04, the row that was at index 3 before LAZY-00 arrived.
        QCOMPARE(again->value("MESSNR").toString(), QStringLiteral("LAZY-04"));
        // refresh keeps a row far down; a filter sees rows not read yet.
        again->moveTo(20);
        again->refresh();
        QCOMPARE(again->value("MESSNR").toString(), QStringLiteral("LAZY-20"));
        auto filtered = lazy();
        filtered->open();
        // Only ten rows have been read, yet the filter must find LAZY-25.
        filtered->setFilter("MESSNR", "lazy-25");
        filtered->setFiltered(true);
        QCOMPARE(filtered->recordCount(), 1);

        // An idle cursor gives its transaction back; fetching on still works.
        auto idle = lazy();
        idle->open();
        QVERIFY(tra.active());
        QTRY_VERIFY_WITH_TIMEOUT(!tra.active(), 5000);
        idle->fetchAll();
        QCOMPARE(numbers(*idle), expected(0, 25));
    }

    // Every call on an unconnected database must throw DbError or return false and leave the
    // dataset closed.
    void failuresWithoutConnectionAreErrorsNotCrashes()
    {
        FbDatabase none;
        FbTransaction tra(none, FbTransaction::Kind::ReadCommitted);
        Dataset ds(none, tra);
        ds.setSelectSql("SELECT * FROM AUFTRAEGE");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
        QVERIFY(!ds.isOpen());
        QVERIFY(!ds.moveTo(0));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.insert());
        FbStatement st(none, "EXECUTE PROCEDURE UPD_AUFTRAG(:A, :B, :C, :D, :E, :F, :G, :H)");
        QVERIFY_THROWS_EXCEPTION(DbError, st.executeCommitted(tra));

        // A path in a folder that does not exist must fail to connect with a message naming the
        // file and leave the object unconnected.
        FbDatabase missing;
        FbDatabase::Params p = params();
        p.database = m_tdb->dir() + "/nowhere/missing.fdb";
        try {
            missing.connect(p);
            QFAIL("connected to a missing file");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains("missing.fdb"), qPrintable(e.text())); // Firebird's text
        }
        QVERIFY(!missing.connected());
    }
};

// Runs the slots under a QCoreApplication without a GUI; the .moc include below provides the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestKelmDb)
#include "tst_kelmdb.moc"
