// The real programs: kelmsim serving the strand's controller (accelerated) and kelmline
// recording its order into a real database. kelmline is killed (SIGKILL) in the middle of the
// run and started again with the same identifier; it picks the order up from the next status
// reply, and the database ends complete: every record the controller stored, each once, with
// the values the controller sends for it.
#include "testdatabase.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Resolves a program that sits next to the test executable.
QString bin(const QString& name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// Listens on an ephemeral local port and returns its number; the server closes on return, so the
// simulator can bind that port.
quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// One command and its reply over a connection of our own, as the operator's tools would.
QByteArray ask(QTcpSocket& socket, const QByteArray& command)
{
    // Flushes so the command leaves before the wait, then reads until an end mark arrives or 5 s
    // pass, and returns the text before the first '#'.
    socket.write(command);
    socket.flush();
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (!reply.contains('#') && t.elapsed() < 5000) {
        socket.waitForReadyRead(200);
        reply += socket.readAll();
    }
    return reply.left(reply.indexOf('#'));
}
} // namespace

class TestLineKill : public QObject
{
    Q_OBJECT
private:
    // Created in the test slot; it holds the database that kelmline writes and the checks read.
    std::unique_ptr<TestDatabase> db;
    // kelmline's working directory; its Config/TESMARIN.INI points the program at the database and
    // the simulator's port.
    QTemporaryDir app;
    QProcess sim;
    QProcess line;
    quint16 port = 0;

    // Runs a single-value query with SET LIST ON, where isql prints the name and then the value on
    // one line, and returns the text after the first blank of the first non-empty line; no output
    // gives an empty string.
    QString value(const QString& sql) const
    {
        for (const QString& l : db->isql("SET LIST ON;\n" + sql + ";\n").split('\n')) {
            const QString t = l.trimmed();
            if (!t.isEmpty())
                return t.mid(t.indexOf(' ')).trimmed();
        }
        return QString();
    }

    // Starts kelmline for DRUX10_1 without a display, with its stderr forwarded; it is called
    // again after the kill to resume the same order.
    void startLine()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KELM_NOTIFY_STDERR", "1");
        line.setProcessEnvironment(env);
        line.setWorkingDirectory(app.path());
        line.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        line.start(bin("kelmline"), {"DRUX10_1"});
        QVERIFY(line.waitForStarted());
    }

private slots:
    void killedMidRunAndRestarted()
    {
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        port = freePort();
        QDir(app.path()).mkpath("Config");
        QFile ini(app.filePath("Config/TESMARIN.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[PATH]\nKELM412DB=%1\n[DRUX10_1]\nModulmessplatz=false\n"
                          "IPAdresse=127.0.0.1\nPort=%2\nStatusFrequenz=300\nTimeout=1000\n")
                      .arg(db->path())
                      .arg(port)
                      .toLatin1());
        ini.close();
        // The row is inserted with AUFTRAGKEY 0 and the real key is read back by MESSNR; the check
        // key > 0 confirms that a key was assigned.
        db->isql("INSERT INTO AUFTRAEGE (AUFTRAGKEY, MESSNR, STATUS, GENERATORKONFIG, "
                 "DAUER_1_STD, SPEICHERFREQ_1_MIN, DAUER_GESAMT_STD, SPEICHERFREQ_GESAMT_MIN, "
                 "RESTLAUFZEIT, ANZAHLDATENSAETZE, ANZ_ELEMENTE) VALUES (0, 'KILL', "
                 "'Freigegeben', 'Vollwelle', 12, 10, 12, 10, 12, 0, 1);\nCOMMIT;\n");
        const int key = value("SELECT AUFTRAGKEY FROM AUFTRAEGE WHERE MESSNR = 'KILL'").toInt();
        QVERIFY(key > 0);

        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(bin("kelmsim"), {"--address", "127.0.0.1", "--port", QString::number(port),
                                   "--acceleration", "3600", "--device-failures", "0"});
        QVERIFY(sim.waitForStarted());
        QTcpSocket operatorLine;
        // Retries until the simulator accepts a connection, aborting any previous attempt first.
        QTRY_VERIFY([&] {
            operatorLine.abort();
            operatorLine.connectToHost(QHostAddress::LocalHost, port);
            return operatorLine.waitForConnected(200);
        }());
        // The order goes out as "Laden + Starten" sends it: 12 h, a record every 10 min.
        QCOMPARE(ask(operatorLine, "P0,50,10,30,20,21600;"), QByteArray("P0"));
        // 43200 s is 12 h and 600 s is 10 min, so the run stores 72 records, which is why the
        // final check requires at least that many.
        QCOMPARE(ask(operatorLine, QString("S%1,1200,1000,500,1000,1,0,600,43200,600,0,0,70,0,0,"
                                           "0,0,0,11111111110000000000")
                                       .arg(key)
                                       .toLatin1()),
                 QByteArray("S0"));
        operatorLine.disconnectFromHost();

        startLine();
        // At 3600 times acceleration, 15 stored records mean the run is well under way before the
        // kill.
        QTRY_VERIFY_WITH_TIMEOUT(
            value("SELECT ANZAHLDATENSAETZE FROM AUFTRAEGE WHERE AUFTRAGKEY = " +
                  QString::number(key))
                    .toInt() >= 15,
            20000);
        QCOMPARE(value("SELECT STATUS FROM AUFTRAEGE WHERE MESSNR = 'KILL'"),
                 QString("Versuch läuft"));
        line.kill(); // SIGKILL: no closing, nothing flushed
        QVERIFY(line.waitForFinished());
        QTest::qWait(700);
        startLine();

        QTRY_COMPARE_WITH_TIMEOUT(value("SELECT STATUS FROM AUFTRAEGE WHERE MESSNR = 'KILL'"),
                                  QString("Beendet Anlage"), 40000);
        QTest::qWait(1500); // the last records after the end
        line.kill();
        line.waitForFinished();

        QTRY_VERIFY([&] {
            operatorLine.abort();
            operatorLine.connectToHost(QHostAddress::LocalHost, port);
            return operatorLine.waitForConnected(200);
        }());
        // Asks the simulator directly: field 4 is the run state, which must be 6 at the end, and
        // field 6 is the number of records it stored.
        const QList<QByteArray> status = ask(operatorLine, "Z;").split(',');
        QCOMPARE(status.value(4).toInt(), 6);
        const int stored = status.value(6).toInt();
        QVERIFY(stored >= 72);
        const QString where = QString(" FROM MESSDATEN WHERE AUFTRAGKEY = %1").arg(key);
        // Count, distinct count and maximum all equal to stored, with record numbers starting at
        // 1, mean that each number appears exactly once.
        QCOMPARE(value("SELECT COUNT(*)" + where).toInt(), stored);
        QCOMPARE(value("SELECT COUNT(DISTINCT SATZNR)" + where).toInt(), stored);
        QCOMPARE(value("SELECT MAX(SATZNR)" + where).toInt(), stored);
        QCOMPARE(value("SELECT ANZAHLDATENSAETZE FROM AUFTRAEGE WHERE AUFTRAGKEY = " +
                       QString::number(key))
                     .toInt(),
                 stored);
        // Each stored row holds what the controller sends for its number.
        const QStringList rows =
            db->isql("SELECT SATZNR, CAST(T_01 * 10 AS INTEGER), CAST(I_DRM_SUM AS INTEGER), "
                     "CAST(U_DRM AS INTEGER)" +
                     where + " ORDER BY SATZNR;\n")
                .split('\n', Qt::SkipEmptyParts)
                .filter(QRegularExpression("^\\s*\\d"));
        QCOMPARE(rows.size(), stored);
        for (const QString& row : rows) {
            const QStringList v = row.simplified().split(' ');
            // Field 0 is "D" plus the number, field 4 the first temperature in tenths (T_01 × 10),
            // field 54 the Idrm sum and field 56 udrm, as in the record layout that
            // tst_linedecoding decodes.
            const QList<QByteArray> d = ask(operatorLine, "D" + v[0].toLatin1() + ";").split(',');
            QCOMPARE(d.value(0).mid(1), v[0].toLatin1());
            QCOMPARE(d.value(4).toInt(), v[1].toInt());
            QCOMPARE(d.value(54).toInt(), v[2].toInt());
            QCOMPARE(d.value(56).toInt(), v[3].toInt());
        }
    }

    // Kills whichever program is still running, including when a check failed midway.
    void cleanupTestCase()
    {
        for (QProcess* p : {&line, &sim}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLineKill)
#include "tst_linekill.moc"
