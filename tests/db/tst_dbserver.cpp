// The same data module against a Firebird server on loopback ("host/port:/path").
#include "dberror.h"
#include "firebirdenvironment.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// Starts a throw-away Firebird server on a free loopback port and creates the database through it
// over TCP. initTestCase then stores that remote path in the configuration, so every data module
// constructed afterwards connects to the server.
class TestDbServer : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_app;
    QProcess m_server;
    QString m_database;
    QStringList m_boxes;

private slots:
    void initTestCase()
    {
        // Without the server binary the whole test case is skipped, not failed.
        if (!QFileInfo::exists("/usr/sbin/firebird"))
            QSKIP("Firebird server /usr/sbin/firebird missing (package firebird3.0-server)");
        QVERIFY(QDir::setCurrent(m_app.path()));
        // VXInit needs an argv. The argument keeps this run apart from other instances'
        // single-instance lock.
        char name[] = "tst_dbserver";
        char arg[] = "server";
        char* argv[] = {name, arg, nullptr};
        QVERIFY(VXInit(2, argv));
        // Message boxes are collected instead of shown, so each test can count them and read their
        // text.
        notify().messageBox = [this](BoxKind, const QString& t) { m_boxes << t; };
        prepareFirebirdEnvironment(); // our client side, as every program

        // Listening on port 0 lets the system choose a free port. The probe is closed again so the
        // server can bind to that port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Neither variable reaches the server script, so it starts with its own settings rather
        // than the test's.
        env.remove("FIREBIRD");
        env.remove("KELM412_DB_PASSWORD");
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(KELM_SOURCE_DIR "/scripts/loopback-server",
                       {m_app.path() + "/server", QString::number(port)});
        QVERIFY(m_server.waitForStarted());
        bool up = false;
        // Polls up to 100 times, each with a 100 ms connect attempt and a 100 ms wait, so the
        // server gets about 20 s to come up.
        for (int i = 0; i < 100 && !up; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            up = s.waitForConnected(100);
            if (!up)
                QTest::qWait(100);
        }
        QVERIFY2(up, "server did not come up");
        m_database = QStringLiteral("127.0.0.1/%1:%2/remote.fdb").arg(port).arg(m_app.path());
        QCOMPARE(createDatabase(m_database), QString());
        IniWriteString("Path", "KELM412DB", m_database);
    }

    void sameCodeWorksAgainstTheServer()
    {
        m_boxes.clear();
        TDMKELM dm(KelmProgram::Administration);
        // No box at all means that connecting and opening the tables produced no operator message.
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
        QVERIFY(dm.connected());
        dm.insertOrder();
        dm.Auftraege().setValue("MESSNR", QStringLiteral("Fern-Müller"));
        dm.Auftraege().post();
        const int key = dm.Auftraege().value("AUFTRAGKEY").toInt();
        QVERIFY(key > 0);
        MeasurementRow r;
        r.values.fill(1);
        r.auftragKey = key;
        r.satzNr = 1;
        r.zeitpunkt = QDateTime::currentDateTime();
        r.ereignis = QStringLiteral("Störung");
        dm.storeMeasurementRecord(r);
        TAuftragskopf h;
        // The lookup uses lower case, umlaut included, where the number was stored capitalised, so
        // finding it shows that the match ignores case.
        QVERIFY(dm.FindOrderByNumber(QStringLiteral("fern-müller"), h));
        QCOMPARE(h.AUFTRAGKEY, key);
        h.StatusIndex = 2;
        dm.updateOrderState(h);
        dm.selectOrderRecords(key);
        QCOMPARE(dm.Messdaten().recordCount(), 1);
        QCOMPARE(dm.Messdaten().value("EREIGNIS").toString(), QStringLiteral("Störung"));
        QVERIFY(dm.FindOrderByKey(key, h));
        QCOMPARE(h.MESSNR, QStringLiteral("Fern-Müller"));
        QCOMPARE(int(h.StatusIndex), 2);
    }

    void wrongPasswordIsReported()
    {
        // The wrong password is set only while the module is constructed, then removed, so later
        // tests connect normally.
        qputenv("KELM412_DB_PASSWORD", "falsch");
        m_boxes.clear();
        TDMKELM dm(KelmProgram::Evaluation);
        qunsetenv("KELM412_DB_PASSWORD");
        QVERIFY(!dm.connected());
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().contains("password", Qt::CaseInsensitive),
                 qPrintable(m_boxes.first()));
        TAuftragskopf h;
        // Without a connection a lookup returns false rather than throwing.
        QVERIFY(!dm.FindOrderByNumber("x", h));
    }

    void cleanupTestCase()
    {
        // Only a server that is still running is killed. The wait keeps its process from outliving
        // the test.
        if (m_server.state() != QProcess::NotRunning) {
            // A throw-away server: no orderly shutdown needed, and it would take seconds.
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }
};

QTEST_GUILESS_MAIN(TestDbServer)
#include "tst_dbserver.moc"
