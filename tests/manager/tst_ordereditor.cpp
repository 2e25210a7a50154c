// The order editor driven through its controls and command bar, each test against a fresh
// database made from the real schema; the stored rows are read back with isql-fb.
#include "numberedit.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "ufoauftraege.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using Command = OrderEditor::Command;

class TestOrderEditor : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDMKELM> m_dm;
    std::unique_ptr<TFoVorgabenMessreihe> m_w;
    QStringList m_errors;
    int m_deleteQuestions = 0;
    bool m_deleteAnswer = false;

    template <typename T> T* control(const QString& name)
    {
        T* c = m_w->findChild<T*>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    void run(Command c) { m_w->commandAction(c)->trigger(); }
    QVariant field(const QString& column) { return m_w->editor().value(column); }
    // Key clicks carry only ASCII; other text arrives as typed input all at once.
    static void keys(QLineEdit* e, const QString& text)
    {
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }
    // Types into a field and confirms with Enter, as the operator does.
    void type(const QString& name, const QString& text)
    {
        auto* e = control<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        keys(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void pick(const QString& name, const QString& text)
    {
        auto* c = control<QComboBox>(name);
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        keys(c->lineEdit(), text);
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    }
    QString sql(const QString& select) { return m_db->isql(select).simplified(); }
    void addOrder(const QString& number, const QString& status, int total = 500,
                  const QString& strand = "DRUX10_3")
    {
        m_db->isql(QStringLiteral("INSERT INTO AUFTRAEGE (MESSNR, CHARGENNR, STATUS, "
                                  "DAUER_GESAMT_STD, RESTLAUFZEIT, ANZAHLDATENSAETZE, STRANG, "
                                  "GENERATORKONFIG, ANZ_ELEMENTE, BT_01A_USED) VALUES ('%1', "
                                  "'C1', '%2', %3, 12.5, 77, '%4', 'Vollwelle', 1, 1); COMMIT;")
                       .arg(number, status)
                       .arg(total)
                       .arg(strand));
    }
    void Open()
    {
        m_w.reset(new TFoVorgabenMessreihe(*m_dm));
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    }

    int listColumn(const QString& caption)
    {
        auto* m = m_w->orderList()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }

private slots:
    void initTestCase()
    {
        notify().showError = [this](const QString& text) { m_errors << text; };
        notify().messageBox = [this](BoxKind, const QString& text) { m_errors << text; };
        notify().askNoYes = [this](const QString& text, const QString&) {
            ++m_deleteQuestions;
            [&] {
                QCOMPARE(text, QStringLiteral("Soll dieser Auftrag wirklich gelöscht werden"));
            }();
            return m_deleteAnswer;
        };
    }

    void init()
    {
        m_errors.clear();
        m_deleteQuestions = 0;
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        IniWriteString("Path", "KELM412DB", m_db->path());
        m_dm = std::make_unique<TDMKELM>(KelmProgram::Administration);
    }

    void cleanup()
    {
        m_w.reset();
        m_dm.reset();
        m_db.reset();
    }

    void newOrderDefaults()
    {
        Open();
        // Even an empty list shows its columns in order, without the path.
        QCOMPARE(m_w->orderList()->horizontalHeader()->visualIndex(listColumn("Mess-Nr.")), 0);
        QCOMPARE(m_w->orderList()->horizontalHeader()->visualIndex(listColumn("Testbeginn")), 3);
        QVERIFY(m_w->orderList()->isColumnHidden(listColumn("Pfad")));
        run(Command::New);
        const QString today = QDate::currentDate().toString("ddMMyyyy");
        QCOMPARE(control<QLineEdit>("MESSNR")->text(), "M" + today);
        QCOMPARE(control<QLineEdit>("CHARGENNR")->text(), "C" + today);
        QCOMPARE(control<QComboBox>("STATUS")->currentText(), QStringLiteral("Angelegt"));
        QCOMPARE(control<QComboBox>("GENERATORKONFIG")->currentText(), QStringLiteral("Vollwelle"));
        QCOMPARE(control<QSpinBox>("ANZ_ELEMENTE")->value(), 1);
        for (int p = 1; p <= 10; ++p) {
            const QString pos = QString::number(p).rightJustified(2, '0');
            QVERIFY(control<QCheckBox>("BT_" + pos + "A_USED")->isChecked());
            QVERIFY(!control<QCheckBox>("BT_" + pos + "B_USED")->isChecked());
            QVERIFY(!control<QCheckBox>("BT_" + pos + "B_USED")->isEnabled());
            QVERIFY(!control<QLineEdit>("BT_" + pos + "B_NAME")->isEnabled());
        }
        QCOMPARE(control<QLabel>("RESTLAUFZEIT")->text(),
                 QStringLiteral("1000") + decimalSeparator() + QStringLiteral("00 h"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("MESSNR"));

        // Two elements enable side B.
        control<QSpinBox>("ANZ_ELEMENTE")->setValue(2);
        QVERIFY(control<QCheckBox>("BT_05B_USED")->isEnabled());
        run(Command::Save);
        QVERIFY(m_errors.isEmpty());
        // A strand program's own connection finds the new order once it looks again.
        TDMKELM strand(KelmProgram::Strand);
        TAuftragskopf header;
        QVERIFY(strand.FindOrderByNumber("M" + today, header));
        QCOMPARE(header.ANZ_ELEMENTE, 2);
        QCOMPARE(sql("SELECT MESSNR || '|' || STATUS || '|' || ANZ_ELEMENTE || '|' || "
                     "BT_10A_USED || BT_10B_USED FROM AUFTRAEGE;")
                     .section(' ', -1),
                 "M" + today + "|Angelegt|2|10");
    }

    void copyOfFinishedOrder()
    {
        addOrder("M01012025", "Beendet User", 500);
        Open();
        run(Command::Copy);
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M01012025-Neu"));
        QCOMPARE(field("STATUS").toString(), QStringLiteral("Angelegt"));
        QCOMPARE(field("ANZAHLDATENSAETZE").toInt(), 0);
        QCOMPARE(field("RESTLAUFZEIT").toDouble(), 500.0);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("MESSNR"));
        run(Command::Save);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        const QString rows = sql("SELECT COUNT(DISTINCT AUFTRAGKEY) || '|' || COUNT(*) FROM "
                                 "AUFTRAEGE;");
        QVERIFY2(rows.endsWith("2|2"), qPrintable(rows));
        QVERIFY(sql("SELECT STATUS || '|' || ANZAHLDATENSAETZE || '|' || RESTLAUFZEIT FROM "
                    "AUFTRAEGE WHERE MESSNR = 'M01012025-Neu';")
                    .endsWith("Angelegt|0|500.00"));
    }

    void configurationOnModulePlace_data()
    {
        QTest::addColumn<QString>("strand");
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("module, pos. Halbwelle") << "DRUX10_1"
                                                << "pos. Halbwelle" << false;
        QTest::newRow("module, aus") << "DRUX10_1"
                                     << "aus" << true;
        QTest::newRow("module, Vollwelle") << "DRUX10_1"
                                           << "Vollwelle" << true;
        QTest::newRow("module, lower case id") << "drux10_2"
                                               << "neg. Halbwelle" << false;
        QTest::newRow("disc") << "DRUX10_3"
                              << "neg. DC geglättet" << true;
        QTest::newRow("unknown strand") << "XYZ"
                                        << "pos. DC geglättet" << true;
    }
    void configurationOnModulePlace()
    {
        QFETCH(QString, strand);
        QFETCH(QString, configuration);
        QFETCH(bool, accepted);
        addOrder("M1", "Angelegt", 100, strand);
        Open();
        pick("GENERATORKONFIG", configuration);
        QCOMPARE(field("GENERATORKONFIG").toString(),
                 accepted ? configuration : QStringLiteral("Vollwelle"));
        QCOMPARE(m_errors.size(), accepted ? 0 : 1);
        if (!accepted) {
            QCOMPARE(m_errors[0], QStringLiteral("Diese Generatorkonfiguration wird auf<BR>"
                                                 "einem Modulmessplatz nicht unterstützt"));
            // The entry stays for correction.
            QCOMPARE(control<QComboBox>("GENERATORKONFIG")->currentText(), configuration);
        }
    }

    void strandChangeIsChecked()
    {
        addOrder("M1", "Angelegt", 100, "DRUX10_3");
        Open();
        pick("GENERATORKONFIG", "neg. DC geglättet");
        QVERIFY(m_errors.isEmpty());
        pick("STRANG", "DRUX10_1");
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(field("STRANG").toString(), QStringLiteral("DRUX10_3"));
        pick("STRANG", "DRUX10_4");
        QCOMPARE(field("STRANG").toString(), QStringLiteral("DRUX10_4"));
        run(Command::Save);
        QVERIFY(sql("SELECT STRANG || '|' || GENERATORKONFIG FROM AUFTRAEGE;")
                    .endsWith(QStringLiteral("DRUX10_4|neg. DC geglättet")));
    }

    void numericFieldsClamp()
    {
        addOrder("M1", "Freigegeben");
        Open();
        type("DAUER_GESAMT_STD", "3000");
        QCOMPARE(field("DAUER_GESAMT_STD").toInt(), 2000);
        QCOMPARE(field("RESTLAUFZEIT").toDouble(), 2000.0); // follows the total duration
        type("DAUER_GESAMT_STD", "0");
        QCOMPARE(field("DAUER_GESAMT_STD").toInt(), 1);
        type("PROZ_AUFDRUCK", "150");
        QCOMPARE(field("PROZ_AUFDRUCK").toDouble(), 100.0);
        type("SPEICHERFREQ_1_MIN", "");
        QCOMPARE(field("SPEICHERFREQ_1_MIN").toInt(), 1);
        type("U_AUFDRUCK", "");
        QCOMPARE(field("U_AUFDRUCK").toDouble(), 0.0);
        // Letters never reach a numeric field.
        type("I_RM_SUM_MAX", "abc");
        QCOMPARE(field("I_RM_SUM_MAX").toDouble(), 0.0);
        type("R_THJC", "0,12345");
        QCOMPARE(field("R_THJC").toDouble(), 0.1235);
        // The derived values follow the entries.
        type("U_AUFDRUCK", "1600");
        type("PROZ_AUFDRUCK", "80");
        QCOMPARE(field("U_S").toDouble(), 1280.0);
        run(Command::Save);
        QCOMPARE(
            sql("SELECT DAUER_GESAMT_STD || '|' || RESTLAUFZEIT || '|' || "
                "CAST(PROZ_AUFDRUCK AS INTEGER) || '|' || CAST(U_S AS INTEGER) FROM AUFTRAEGE;")
                .section(' ', -1),
            QStringLiteral("1|1.00|80|1280"));
    }

    void deleteAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void deleteAsks()
    {
        QFETCH(bool, yes);
        addOrder("M1", "Beendet Anlage");
        addOrder("M2", "Angelegt");
        const QString key =
            sql("SELECT AUFTRAGKEY FROM AUFTRAEGE WHERE MESSNR = 'M1';").section(' ', -1);
        m_db->isql(QStringLiteral("INSERT INTO MESSDATEN (AUFTRAGKEY, ZEITPUNKT, SATZNR) VALUES "
                                  "(%1, CURRENT_TIMESTAMP, 1); INSERT INTO MESSDATEN (AUFTRAGKEY, "
                                  "ZEITPUNKT, SATZNR) VALUES (%1, CURRENT_TIMESTAMP, 2); COMMIT;")
                       .arg(key));
        Open();
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M1"));
        m_deleteAnswer = yes;
        run(Command::Delete);
        QCOMPARE(m_deleteQuestions, 1);
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith(yes ? "1" : "2"));
        QVERIFY(sql("SELECT COUNT(*) FROM MESSDATEN;").endsWith(yes ? "0" : "2"));
    }

    void runningOrderIsReadOnly()
    {
        addOrder("M1", "Versuch läuft");
        Open();
        QVERIFY(!m_w->commandAction(Command::Delete)->isVisible());
        type("BAUELEMENT", "Anders");
        control<QCheckBox>("TEMP_KORREKTUR")->click();
        type("DAUER_GESAMT_STD", "7");
        QVERIFY(!m_w->editor().editing());
        QVERIFY(field("BAUELEMENT").isNull());
        QCOMPARE(field("TEMP_KORREKTUR").toInt(), 0);
        QCOMPARE(field("DAUER_GESAMT_STD").toInt(), 500);
        QVERIFY(!control<QCheckBox>("TEMP_KORREKTUR")->isChecked());
        // The edit command still works.
        run(Command::Edit);
        QVERIFY(m_w->editor().editing());
        type("BAUELEMENT", "Anders");
        QCOMPARE(field("BAUELEMENT").toString(), QStringLiteral("Anders"));
        run(Command::Cancel);
    }

    void rampAndJedecBoxes()
    {
        addOrder("M1", "Angelegt");
        Open();
        QVERIFY(!control<NumberEdit>("SPANNUNGSRAMPE_V_S")->isEnabled());
        QVERIFY(!control<NumberEdit>("ABSCHALT_TEMP")->isEnabled());
        control<QCheckBox>("SPANNUNGSRAMPE")->click();
        QVERIFY(control<NumberEdit>("SPANNUNGSRAMPE_V_S")->isEnabled());
        type("SPANNUNGSRAMPE_V_S", "20");
        control<QCheckBox>("ABSCHALTEN_JEDEC")->click();
        QVERIFY(control<NumberEdit>("ABSCHALT_TEMP")->isEnabled());
        type("ABSCHALT_TEMP", "10");
        QCOMPARE(field("ABSCHALT_TEMP").toDouble(), 25.0);
        run(Command::Save);
        QVERIFY(sql("SELECT SPANNUNGSRAMPE || '|' || SPANNUNGSRAMPE_V_S || '|' || "
                    "ABSCHALTEN_JEDEC || '|' || ABSCHALT_TEMP FROM AUFTRAEGE;")
                    .contains(QRegularExpression("1\\|20(\\.0+)?\\|1\\|25")));
    }

    void closePostsAndCancelDiscards()
    {
        addOrder("M1", "Angelegt");
        Open();
        type("PELLET", "Diode");
        run(Command::Cancel);
        QVERIFY(field("PELLET").isNull());
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE WHERE PELLET IS NULL;").endsWith("1"));
        type("PELLET", "Diode");
        run(Command::Close);
        QVERIFY(!m_w->isVisible());
        QVERIFY(sql("SELECT PELLET FROM AUFTRAEGE;").endsWith("Diode"));
    }

    void badInput()
    {
        addOrder("M1", "Angelegt");
        Open();
        // A long comment is cut at the column width, never refused half-way.
        run(Command::Edit);
        control<QPlainTextEdit>("KOMMENTAR")->setPlainText(QString(2500, QChar(0xe4)));
        run(Command::Save);
        QVERIFY(m_errors.isEmpty());
        QVERIFY(sql("SELECT CHAR_LENGTH(KOMMENTAR) FROM AUFTRAEGE;").endsWith("2000"));

        // Quotes and umlauts in a number are stored as typed.
        run(Command::New);
        type("MESSNR", "M'Ä\"ö;--");
        run(Command::Save);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE WHERE MESSNR = 'M''Ä\"ö;--';").endsWith("1"));

        // A character the database's character set lacks: a clear message, no row.
        run(Command::New);
        type("MESSNR", QStringLiteral("M\u0141"));
        run(Command::Save);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].startsWith("Satz konnte nicht eingefügt werden") &&
                     m_errors[0].contains("WIN1252"),
                 qPrintable(m_errors[0]));
        QVERIFY(m_w->editor().inserting());
        run(Command::Cancel);
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith("2"));
        m_errors.clear();

        // A number that exists already (in any letter case) is refused with a message and
        // the new order stays for correction.
        run(Command::New);
        type("MESSNR", "m1");
        run(Command::Save);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors[0].contains("m1"));
        QVERIFY(m_w->editor().inserting());
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith("2"));
        type("MESSNR", "M3");
        run(Command::Save);
        QVERIFY(!m_w->editor().editing());
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith("3"));
    }

    void computeAndReload()
    {
        addOrder("M1", "Versuch läuft");
        addOrder("M2", "Angelegt");
        m_db->isql("UPDATE AUFTRAEGE SET U_AUFDRUCK = 1600, PROZ_AUFDRUCK = 80, I_RM_MAX = 50, "
                   "R_THJC = 0.1, T_VJ = 125, PELLET = 'diode'; COMMIT;");
        Open();
        run(Command::Next);
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M2"));
        QVERIFY(field("U_S").isNull()); // browsing computes nothing
        run(Command::Compute);
        QVERIFY(m_w->editor().editing());
        QCOMPARE(field("U_S").toDouble(), 1280.0);
        QCOMPARE(field("T_C").toDouble(), 123.4);
        run(Command::Save);
        // Another program adds an order; reloading shows it and stays on the current one.
        addOrder("M0", "Angelegt");
        run(Command::Reload);
        QCOMPARE(m_w->orderList()->model()->rowCount(), 3);
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M2"));
        QCOMPARE(field("T_C").toDouble(), 123.4);
    }

    void listColumnsAndSorting()
    {
        addOrder("B2", "Angelegt", 300);
        addOrder("A1", "Freigegeben", 1000);
        addOrder("C3", "Angelegt", 20);
        Open();
        QTableView* list = m_w->orderList();
        QHeaderView* h = list->horizontalHeader();
        auto* m = list->model();
        const int number = listColumn("Mess-Nr."), total = listColumn("Gesamtdauer");
        QVERIFY(number >= 0 && total >= 0);
        QVERIFY(list->isColumnHidden(listColumn("Pfad")));
        QCOMPARE(h->visualIndex(number), 0);
        QCOMPARE(m->index(0, number).data().toString(), QStringLiteral("A1"));
        QCOMPARE(m->index(0, total).data().toString(), QStringLiteral("1000 h"));
        // Sorted by the stored values, not by the displayed text.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(total) + 5, 5));
        QCOMPARE(m->index(0, total).data().toString(), QStringLiteral("20 h"));
        QCOMPARE(m->index(2, total).data().toString(), QStringLiteral("1000 h"));
        // Selecting a row makes it the current order.
        list->selectRow(2);
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("A1"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath("Config");
    QFile f("Config/TESMARIN.INI");
    f.open(QIODevice::WriteOnly);
    f.write("[PROGRAMM]\r\nStrang1=DRUX10_&1\r\nStrang2=DRUX10_&2\r\nStrang3=DRUX10_&3\r\n"
            "Strang4=DRUX10_&4\r\n[DRUX10_1]\r\nModulmessplatz=true\r\n[DRUX10_2]\r\n"
            "Modulmessplatz=true\r\n");
    f.close();
    if (!VXInit(argc, argv, ProgramKind::Administration))
        return 1;
    LoadConfiguration();
    TestOrderEditor t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ordereditor.moc"
