// The "Excelexport" button's windows, offscreen: the directory dialog and the whole flow.
#include "devicesummarymodel.h"
#include "devicesummarywindow.h"
#include "excelexport.h"
#include "exportprogresswindow.h"
#include "orderfixture.h"
#include "selectdatenpfad.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

// Runs the export windows offscreen. A temporary directory holds the INI file and every export.
// The notice and yes/no hooks append to m_notices and m_questions instead of opening message
// boxes.
class TestExportButton : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_notices;
    QStringList m_questions;
    // The reply every askYesNo call gets; the data-driven dialog test sets it per row.
    bool m_answer = true;

    QString path(const QString& name) const { return m_dir.path() + QChar('/') + name; }
    // Acts on the directory dialog once it is open.
    static void whenDialogOpens(const std::function<void(SelectDatenpfad*)>& act)
    {
        // A zero-delay timer only fires once the modal dialog's own event loop runs. It queues
        // itself again until a SelectDatenpfad is the active modal widget. So act must be queued
        // before the call that opens and blocks in the dialog.
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<SelectDatenpfad*>(QApplication::activeModalWidget());
            if (!d) {
                whenDialogOpens(act);
                return;
            }
            act(d);
        });
    }
    QString iniText() const
    {
        // Reads back the INI written through iniSetFilePath. A missing file gives an empty string,
        // so comparing before the first write still works.
        QFile f(path("TESMARIN.INI"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Sends INI writes into the temporary directory, so remembered export paths stay out of
        // any other configuration.
        iniSetFilePath(path("TESMARIN.INI"));
        setDecimalSeparator(QChar(','));
        // Both hooks are replaced, so nothing waits for a click; the tests count the collected
        // texts instead.
        notify().showNoticeDialog = [this](const QString& t) { m_notices << t; };
        notify().askYesNo = [this](const QString& t, const QString&) {
            m_questions << t;
            return m_answer;
        };
    }

    void dialogAsksBeforeCreatingATypedPath_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void dialogAsksBeforeCreatingATypedPath()
    {
        QFETCH(bool, answer);
        m_answer = answer;
        m_questions.clear();
        QVERIFY(QDir().mkpath(path("start")));
        SelectDatenpfad d(nullptr, path("start"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Wählen sie ein Verzeichnis für den Datenexport"));
        QCOMPARE(QDir(d.directory()).absolutePath(), path("start"));
        // The path does not exist yet, and in the yes row it is nested two levels deep. Accepting
        // must ask exactly once. Only a yes reply accepts the dialog and creates the whole path;
        // with no, nothing appears on disk.
        const QString typed = path(answer ? "start/neu/tief" : "start/nein");
        d.show();
        d.selectFile(typed);
        d.accept();
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_questions[0].contains(typed));
        QCOMPARE(d.result() == QDialog::Accepted, answer);
        QCOMPARE(QFileInfo(typed).isDir(), answer);
    }

    void buttonExportsIntoTheChosenDirectory()
    {
        m_notices.clear();
        const TAuftragskopf h = fixtureHeader(2);
        // 2500 records with two elements. The size check below allows eight bytes per cell for
        // 2500 rows of 55 columns.
        const OrderColumns o = fixtureColumns(2500);
        QString remembered = path("start");
        QVERIFY(QDir().mkpath(path("chosen")));
        QString startedIn;
        whenDialogOpens([&](SelectDatenpfad* d) {
            startedIn = QDir(d->directory()).absolutePath();
            d->selectFile(path("chosen"));
            d->accept();
        });
        // run blocks inside the dialog. The queued handler records the start directory and then
        // picks chosen. The Mess-Nr. "ab-12/3" is expected to become the folder and file name
        // AB123.
        const ExportResult r = ExcelExport::run(nullptr, h, o, remembered);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(startedIn, path("start"));
        QCOMPARE(r.fileName, path("chosen/AB123/AB123.xls"));
        QVERIFY(QFileInfo(r.fileName).size() > 2500 * 55 * 8);
        // remembered is passed by reference and updated to the chosen directory, and the INI must
        // hold the same path.
        QCOMPARE(remembered, path("chosen"));
        QVERIFY(iniText().contains("Pfad_Datenexport=" + path("chosen")));
        QCOMPARE(m_notices.size(), 1);
        QVERIFY2(m_notices[0].startsWith("Export beendet: 2500 Datensätze"), qPrintable(m_notices[0]));
        QVERIFY(!QApplication::overrideCursor());
    }

    // The window follows every 1000th record and the last one; "Abbrechen" stops the export.
    void progressWindow()
    {
        ExportProgressWindow w(nullptr, path("x.xls"), 2500);
        w.show();
        // The shown count moves only at multiples of 1000 and at the total: 0 and 999 leave it at
        // 0, while 2000 and 2500 show themselves. After Abbrechen, step returns false.
        QVERIFY(w.step(0));
        QCOMPARE(w.shown(), 0);
        QVERIFY(w.step(999));
        QCOMPARE(w.shown(), 0);
        QVERIFY(w.step(2000));
        QCOMPARE(w.shown(), 2000);
        QVERIFY(w.step(2500));
        QCOMPARE(w.shown(), 2500);
        auto* cancel = w.findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
        cancel->click();
        QVERIFY(!w.step(2500));
    }

    void failedExportSaysWhy()
    {
        m_notices.clear();
        // A directory sits at the exact target file path, so writing fails and exportTo must give
        // one failure notice.
        QVERIFY(QDir().mkpath(path("full/AB123/AB123.xls")));
        const ExportResult r =
            ExcelExport::exportTo(nullptr, fixtureHeader(1), fixtureColumns(3), path("full"));
        QVERIFY(!r.ok);
        QCOMPARE(m_notices.size(), 1);
        QVERIFY2(m_notices[0].startsWith("Der Export ist fehlgeschlagen.<BR>Die Datei"),
                 qPrintable(m_notices[0]));
        QVERIFY(!QApplication::overrideCursor());
    }

    void cancelOrClosingDoesNothing()
    {
        m_notices.clear();
        QString remembered = path("start");
        const QString before = iniText();
        // Rejecting the dialog must return an empty file name.
        whenDialogOpens([](SelectDatenpfad* d) { d->reject(); });
        QVERIFY(ExcelExport::run(nullptr, fixtureHeader(1), fixtureColumns(3), remembered)
                    .fileName.isEmpty());
        // No handler is queued for this call, so a dialog shown while closing would wait forever.
        // The run must return without one. setAppClosing(false) restores the state for the tests
        // after it.
        setAppClosing(true);
        QVERIFY(ExcelExport::run(nullptr, fixtureHeader(1), fixtureColumns(3), remembered)
                    .fileName.isEmpty());
        setAppClosing(false);
        QCOMPARE(remembered, path("start"));
        // Neither call may change the remembered path or the INI text.
        QCOMPARE(iniText(), before);
        QVERIFY(m_notices.isEmpty());
    }
    // Sorting by any column, failed devices in bold, a double click names the device.
    void deviceSummaryWindow()
    {
        m_notices.clear();
        TAuftragskopf h = fixtureHeader(1);
        h.DeviceUsedA.fill(false);
        h.DeviceUsedA[0] = h.DeviceUsedA[1] = h.DeviceUsedA[2] = true;
        OrderColumns o = fixtureColumns(3);
        // Only 01A, 02A and 03A are in use. 01A is NaN in every row, 02A has 900 in row 1, and 03A
        // has a negative value in row 2.
        setValue(o, "I_DRM_02A", 1, 900);      // the largest i D
        setValue(o, "I_DRM_03A", 2, -4);       // switched off
        for (int r = 0; r < 3; ++r)
            setValue(o, "I_DRM_01A", r, NullValue); // never measured
        DeviceSummaryWindow w;
        w.setOrder(h, o, path("start"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Prüflingsübersicht ab-12/3"));
        QTableView* t = w.table();
        const auto labels = [t] {
            QStringList l;
            for (int r = 0; r < t->model()->rowCount(); ++r)
                l << t->model()->index(r, 0).data().toString();
            return l;
        };
        QCOMPARE(labels(), QStringList({"01A", "02A", "03A"}));
        // Column 5 is max |i D|. Descending puts 02A with 900 first. Ascending puts 01A last,
        // because a missing value sorts after every other, not first.
        t->sortByColumn(5, Qt::DescendingOrder); // max |i D|
        QCOMPARE(labels().first(), QStringLiteral("02A"));
        t->sortByColumn(5, Qt::AscendingOrder);
        QCOMPARE(labels().last(), QStringLiteral("01A")); // no value: after every other
        t->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(labels(), QStringList({"03A", "02A", "01A"}));
        // After sorting by label descending, row 0 is 03A, switched off and shown bold. Row 1 is
        // 02A, which sets no font at all.
        QVERIFY(t->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!t->model()->index(1, 0).data(Qt::FontRole).isValid());

        QSignalSpy chosen(&w, &DeviceSummaryWindow::deviceChosen);
        const QRect cell = t->visualRect(t->model()->index(1, 3));
        // The single click selects row 1 first. The double click must then emit deviceChosen
        // exactly once, with that row's label 02A.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toString(), QStringLiteral("02A"));

        QVERIFY(w.saveTo(path("uebersicht.csv")));
        // A file in a missing directory fails and produces the only notice of this test.
        QVERIFY(!w.saveTo(path("fehlt/uebersicht.csv")));
        QCOMPARE(m_notices.size(), 1);
        QVERIFY(m_notices[0].startsWith("Die Übersicht wurde nicht gespeichert.<BR>"));
        auto* back = w.findChild<QPushButton*>("Zurueck");
        QVERIFY(back);
        QCOMPARE(back->text(), QStringLiteral("&Zurück"));
        back->click();
        QVERIFY(!w.isVisible());
    }
};

// QTEST_MAIN with widgets in use creates a QApplication, which the dialog and windows need.
QTEST_MAIN(TestExportButton)
#include "tst_export_button.moc"
