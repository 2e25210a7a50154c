// The plant status window's start-up rules: strand identifier, caption, the configuration
// section a first start writes, the position saved on closing, the End key.
#include "strandstation.h"
#include "udmkelm.h"
#include "ufoanlagenstatus.h"
#include "vxinit.h"
#include "vxlib_ini.h"

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestAnlagenstatus : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    void init()
    {
        // The file is removed before each slot, so every slot starts without any configuration.
        QFile::remove(dir.filePath("TESMARIN.INI"));
        iniSetFilePath(dir.filePath("TESMARIN.INI"));
    }

    void withoutArgumentNoWindow()
    {
        TFoAnlagenstatus w;
        // Without a strand argument, FormCreate returns false, creates no station and writes no
        // section.
        QVERIFY(!w.FormCreate({}));
        QVERIFY(!w.isVisible());
        QVERIFY(!w.station());
        IniOpen();
        QVERIFY(!iniSectionExists("DRUX10_1"));
        IniClose();
    }

    void captionAndDefaultAddress()
    {
        TFoAnlagenstatus w;
        QVERIFY(w.FormCreate({"DRUX10_3", "ignored"}));
        QCOMPARE(w.station()->config().host, QString("127.0.0.3"));
        QCOMPARE(w.station()->config().port, QString("1209"));
        QCOMPARE(w.windowTitle(),
                 productInfoLine() + "   ModulMessplatz DRUX10_3 (Sn:5190  IP:127.0.0.3)");
        QCOMPARE(w.size(), QSize(1264, 202));
        QVERIFY(w.windowFlags() & Qt::Tool);
        w.close();
    }

    void discStationCaption()
    {
        IniWriteString("DRUX10_1", "Modulmessplatz", "false");
        IniWriteInteger("DRUX10_1", "Ser.Nr.", 42);
        // The caption takes its serial number and address from these configured values.
        IniWriteString("DRUX10_1", "IPAdresse", "plant1");
        IniClose();
        TFoAnlagenstatus w;
        QVERIFY(w.FormCreate({"DRUX10_1"}));
        QVERIFY(w.windowTitle().endsWith("   ScheibenMessplatz DRUX10_1 (Sn:42  IP:plant1)"));
        w.close();
    }

    void configuredStrandIsDiscStationByDefault()
    {
        // The configuration load before the window writes "Modulmessplatz" = false for the
        // configured strands; their windows read that value.
        LoadConfiguration();
        TFoAnlagenstatus w;
        QVERIFY(w.FormCreate({"DRUX10_1"}));
        QVERIFY(!w.station()->config().moduleStation);
        QVERIFY(w.windowTitle().contains("   ScheibenMessplatz DRUX10_1 (Sn:5190  IP:127.0.0.1)"));
        w.close();
    }

    void programWithoutArgumentEndsSilently()
    {
        QTemporaryDir app;
        QProcess p;
        p.setWorkingDirectory(app.path());
        // A private runtime directory: strand programs running elsewhere hold the lock file.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", app.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The program runs with no arguments, and the test waits up to 30 seconds for it to end.
        p.start(QCoreApplication::applicationDirPath() + "/kelmline", QStringList());
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QFile ini(app.filePath("Config/TESMARIN.INI"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(ini.readAll());
        QVERIFY(text.contains("Strang1="));        // the configuration load ran
        QVERIFY(!text.contains("StatusFrequenz")); // no window was created
    }

    void positionSavedOnClose()
    {
        {
            TFoAnlagenstatus w;
            QVERIFY(w.FormCreate({"DRUX10_2"}));
            // This is the default position for DRUX10_2 when no position is stored.
            QCOMPARE(w.pos(), QPoint(1, 251));
            w.show();
            w.move(300, 420);
            // The comparison is polled because the window system may apply the move later.
            QTRY_COMPARE(w.pos(), QPoint(300, 420));
            w.close();
        }
        IniOpen();
        // The default of -1 shows whether the key was written at all.
        QCOMPARE(IniReadInteger("DRUX10_2", "left", -1), 300);
        QCOMPARE(IniReadInteger("DRUX10_2", "top", -1), 420);
        IniClose();
        TFoAnlagenstatus again;
        QVERIFY(again.FormCreate({"DRUX10_2"}));
        QCOMPARE(again.pos(), QPoint(300, 420));
        again.close();
    }

    void endKeyHides()
    {
        TFoAnlagenstatus w;
        QVERIFY(w.FormCreate({"DRUX10_1"}));
        auto* edit = new QLineEdit("12345", &w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        edit->setFocus();
        edit->setCursorPosition(5);
        // Starting from "12345" with the cursor at 5, Left moves it to 4, Backspace removes '4'
        // and Delete then removes '5', which leaves "123".
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString("1235"));
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QString("123"));
        QTest::keyClick(edit, Qt::Key_End);
        // End hides the window instead of reaching the line edit.
        QVERIFY(!w.isVisible());
        QCOMPARE(edit->cursorPosition(), 3); // consumed by the window
        QVERIFY(w.station());                // still running
        w.close();
    }
};

QTEST_MAIN(TestAnlagenstatus)
#include "tst_anlagenstatus.moc"
