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
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TDMKELM> dm_;
    std::unique_ptr<TFoVorgabenMessreihe> w_;
    QStringList errors_;
    int deleteQuestions_ = 0;
    bool deleteAnswer_ = false;

    template <typename T> T* Control(const QString& name)
    {
        T* c = w_->findChild<T*>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    void Run(Command c) { w_->CommandAction(c)->trigger(); }
    QVariant Field(const QString& column) { return w_->Editor().Value(column); }
    // Key clicks carry only ASCII; other text arrives as typed input all at once.
    static void Keys(QLineEdit* e, const QString& text)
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
    void Type(const QString& name, const QString& text)
    {
        auto* e = Control<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        Keys(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void Pick(const QString& name, const QString& text)
    {
        auto* c = Control<QComboBox>(name);
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        Keys(c->lineEdit(), text);
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    }
    QString Sql(const QString& select) { return db_->isql(select).simplified(); }
    void AddOrder(const QString& number, const QString& status, int total = 500,
                  const QString& strand = "DRUX10_3")
    {
        db_->isql(QStringLiteral("INSERT INTO AUFTRAEGE (MESSNR, CHARGENNR, STATUS, "
                                 "DAUER_GESAMT_STD, RESTLAUFZEIT, ANZAHLDATENSAETZE, STRANG, "
                                 "GENERATORKONFIG, ANZ_ELEMENTE, BT_01A_USED) VALUES ('%1', "
                                 "'C1', '%2', %3, 12.5, 77, '%4', 'Vollwelle', 1, 1); COMMIT;")
                      .arg(number, status)
                      .arg(total)
                      .arg(strand));
    }
    void Open()
    {
        w_.reset(new TFoVorgabenMessreihe(*dm_));
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    int ListColumn(const QString& caption)
    {
        auto* m = w_->OrderList()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }

private slots:
    void initTestCase()
    {
        Notify().showError = [this](const QString& text) { errors_ << text; };
        Notify().messageBox = [this](BoxKind, const QString& text) { errors_ << text; };
        Notify().askNoYes = [this](const QString& text, const QString&) {
            ++deleteQuestions_;
            [&] {
                QCOMPARE(text, QStringLiteral("Soll dieser Auftrag wirklich gelöscht werden"));
            }();
            return deleteAnswer_;
        };
    }

    void init()
    {
        errors_.clear();
        deleteQuestions_ = 0;
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        IniWriteString("Path", "KELM412DB", db_->path());
        dm_ = std::make_unique<TDMKELM>(KelmProgram::Administration);
    }

    void cleanup()
    {
        w_.reset();
        dm_.reset();
        db_.reset();
    }

    void newOrderDefaults()
    {
        Open();
        // Even an empty list shows its columns in order, without the path.
        QCOMPARE(w_->OrderList()->horizontalHeader()->visualIndex(ListColumn("Mess-Nr.")), 0);
        QCOMPARE(w_->OrderList()->horizontalHeader()->visualIndex(ListColumn("Testbeginn")), 3);
        QVERIFY(w_->OrderList()->isColumnHidden(ListColumn("Pfad")));
        Run(Command::New);
        const QString today = QDate::currentDate().toString("ddMMyyyy");
        QCOMPARE(Control<QLineEdit>("MESSNR")->text(), "M" + today);
        QCOMPARE(Control<QLineEdit>("CHARGENNR")->text(), "C" + today);
        QCOMPARE(Control<QComboBox>("STATUS")->currentText(), QStringLiteral("Angelegt"));
        QCOMPARE(Control<QComboBox>("GENERATORKONFIG")->currentText(), QStringLiteral("Vollwelle"));
        QCOMPARE(Control<QSpinBox>("ANZ_ELEMENTE")->value(), 1);
        for (int p = 1; p <= 10; ++p) {
            const QString pos = QString::number(p).rightJustified(2, '0');
            QVERIFY(Control<QCheckBox>("BT_" + pos + "A_USED")->isChecked());
            QVERIFY(!Control<QCheckBox>("BT_" + pos + "B_USED")->isChecked());
            QVERIFY(!Control<QCheckBox>("BT_" + pos + "B_USED")->isEnabled());
            QVERIFY(!Control<QLineEdit>("BT_" + pos + "B_NAME")->isEnabled());
        }
        QCOMPARE(Control<QLabel>("RESTLAUFZEIT")->text(),
                 QStringLiteral("1000") + DecimalSeparator() + QStringLiteral("00 h"));
        QCOMPARE(QApplication::focusWidget(), Control<QLineEdit>("MESSNR"));

        // Two elements enable side B.
        Control<QSpinBox>("ANZ_ELEMENTE")->setValue(2);
        QVERIFY(Control<QCheckBox>("BT_05B_USED")->isEnabled());
        Run(Command::Save);
        QVERIFY(errors_.isEmpty());
        // A strand program's own connection finds the new order once it looks again.
        TDMKELM strand(KelmProgram::Strand);
        TAuftragskopf header;
        QVERIFY(strand.FindOrderByNumber("M" + today, header));
        QCOMPARE(header.ANZ_ELEMENTE, 2);
        QCOMPARE(Sql("SELECT MESSNR || '|' || STATUS || '|' || ANZ_ELEMENTE || '|' || "
                     "BT_10A_USED || BT_10B_USED FROM AUFTRAEGE;")
                     .section(' ', -1),
                 "M" + today + "|Angelegt|2|10");
    }

    void copyOfFinishedOrder()
    {
        AddOrder("M01012025", "Beendet User", 500);
        Open();
        Run(Command::Copy);
        QCOMPARE(Field("MESSNR").toString(), QStringLiteral("M01012025-Neu"));
        QCOMPARE(Field("STATUS").toString(), QStringLiteral("Angelegt"));
        QCOMPARE(Field("ANZAHLDATENSAETZE").toInt(), 0);
        QCOMPARE(Field("RESTLAUFZEIT").toDouble(), 500.0);
        QCOMPARE(QApplication::focusWidget(), Control<QLineEdit>("MESSNR"));
        Run(Command::Save);
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        const QString rows = Sql("SELECT COUNT(DISTINCT AUFTRAGKEY) || '|' || COUNT(*) FROM "
                                 "AUFTRAEGE;");
        QVERIFY2(rows.endsWith("2|2"), qPrintable(rows));
        QVERIFY(Sql("SELECT STATUS || '|' || ANZAHLDATENSAETZE || '|' || RESTLAUFZEIT FROM "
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
        AddOrder("M1", "Angelegt", 100, strand);
        Open();
        Pick("GENERATORKONFIG", configuration);
        QCOMPARE(Field("GENERATORKONFIG").toString(),
                 accepted ? configuration : QStringLiteral("Vollwelle"));
        QCOMPARE(errors_.size(), accepted ? 0 : 1);
        if (!accepted) {
            QCOMPARE(errors_[0], QStringLiteral("Diese Generatorkonfiguration wird auf<BR>"
                                                "einem Modulmessplatz nicht unterstützt"));
            // The entry stays for correction.
            QCOMPARE(Control<QComboBox>("GENERATORKONFIG")->currentText(), configuration);
        }
    }

    void strandChangeIsChecked()
    {
        AddOrder("M1", "Angelegt", 100, "DRUX10_3");
        Open();
        Pick("GENERATORKONFIG", "neg. DC geglättet");
        QVERIFY(errors_.isEmpty());
        Pick("STRANG", "DRUX10_1");
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(Field("STRANG").toString(), QStringLiteral("DRUX10_3"));
        Pick("STRANG", "DRUX10_4");
        QCOMPARE(Field("STRANG").toString(), QStringLiteral("DRUX10_4"));
        Run(Command::Save);
        QVERIFY(Sql("SELECT STRANG || '|' || GENERATORKONFIG FROM AUFTRAEGE;")
                    .endsWith(QStringLiteral("DRUX10_4|neg. DC geglättet")));
    }

    void numericFieldsClamp()
    {
        AddOrder("M1", "Freigegeben");
        Open();
        Type("DAUER_GESAMT_STD", "3000");
        QCOMPARE(Field("DAUER_GESAMT_STD").toInt(), 2000);
        QCOMPARE(Field("RESTLAUFZEIT").toDouble(), 2000.0); // follows the total duration
        Type("DAUER_GESAMT_STD", "0");
        QCOMPARE(Field("DAUER_GESAMT_STD").toInt(), 1);
        Type("PROZ_AUFDRUCK", "150");
        QCOMPARE(Field("PROZ_AUFDRUCK").toDouble(), 100.0);
        Type("SPEICHERFREQ_1_MIN", "");
        QCOMPARE(Field("SPEICHERFREQ_1_MIN").toInt(), 1);
        Type("U_AUFDRUCK", "");
        QCOMPARE(Field("U_AUFDRUCK").toDouble(), 0.0);
        // Letters never reach a numeric field.
        Type("I_RM_SUM_MAX", "abc");
        QCOMPARE(Field("I_RM_SUM_MAX").toDouble(), 0.0);
        Type("R_THJC", "0,12345");
        QCOMPARE(Field("R_THJC").toDouble(), 0.1235);
        // The derived values follow the entries.
        Type("U_AUFDRUCK", "1600");
        Type("PROZ_AUFDRUCK", "80");
        QCOMPARE(Field("U_S").toDouble(), 1280.0);
        Run(Command::Save);
        QCOMPARE(
            Sql("SELECT DAUER_GESAMT_STD || '|' || RESTLAUFZEIT || '|' || "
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
        AddOrder("M1", "Beendet Anlage");
        AddOrder("M2", "Angelegt");
        const QString key =
            Sql("SELECT AUFTRAGKEY FROM AUFTRAEGE WHERE MESSNR = 'M1';").section(' ', -1);
        db_->isql(QStringLiteral("INSERT INTO MESSDATEN (AUFTRAGKEY, ZEITPUNKT, SATZNR) VALUES "
                                 "(%1, CURRENT_TIMESTAMP, 1); INSERT INTO MESSDATEN (AUFTRAGKEY, "
                                 "ZEITPUNKT, SATZNR) VALUES (%1, CURRENT_TIMESTAMP, 2); COMMIT;")
                      .arg(key));
        Open();
        QCOMPARE(Field("MESSNR").toString(), QStringLiteral("M1"));
        deleteAnswer_ = yes;
        Run(Command::Delete);
        QCOMPARE(deleteQuestions_, 1);
        QVERIFY(Sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith(yes ? "1" : "2"));
        QVERIFY(Sql("SELECT COUNT(*) FROM MESSDATEN;").endsWith(yes ? "0" : "2"));
    }

    void runningOrderIsReadOnly()
    {
        AddOrder("M1", "Versuch läuft");
        Open();
        QVERIFY(!w_->CommandAction(Command::Delete)->isVisible());
        Type("BAUELEMENT", "Anders");
        Control<QCheckBox>("TEMP_KORREKTUR")->click();
        Type("DAUER_GESAMT_STD", "7");
        QVERIFY(!w_->Editor().Editing());
        QVERIFY(Field("BAUELEMENT").isNull());
        QCOMPARE(Field("TEMP_KORREKTUR").toInt(), 0);
        QCOMPARE(Field("DAUER_GESAMT_STD").toInt(), 500);
        QVERIFY(!Control<QCheckBox>("TEMP_KORREKTUR")->isChecked());
        // The edit command still works.
        Run(Command::Edit);
        QVERIFY(w_->Editor().Editing());
        Type("BAUELEMENT", "Anders");
        QCOMPARE(Field("BAUELEMENT").toString(), QStringLiteral("Anders"));
        Run(Command::Cancel);
    }

    void rampAndJedecBoxes()
    {
        AddOrder("M1", "Angelegt");
        Open();
        QVERIFY(!Control<NumberEdit>("SPANNUNGSRAMPE_V_S")->isEnabled());
        QVERIFY(!Control<NumberEdit>("ABSCHALT_TEMP")->isEnabled());
        Control<QCheckBox>("SPANNUNGSRAMPE")->click();
        QVERIFY(Control<NumberEdit>("SPANNUNGSRAMPE_V_S")->isEnabled());
        Type("SPANNUNGSRAMPE_V_S", "20");
        Control<QCheckBox>("ABSCHALTEN_JEDEC")->click();
        QVERIFY(Control<NumberEdit>("ABSCHALT_TEMP")->isEnabled());
        Type("ABSCHALT_TEMP", "10");
        QCOMPARE(Field("ABSCHALT_TEMP").toDouble(), 25.0);
        Run(Command::Save);
        QVERIFY(Sql("SELECT SPANNUNGSRAMPE || '|' || SPANNUNGSRAMPE_V_S || '|' || "
                    "ABSCHALTEN_JEDEC || '|' || ABSCHALT_TEMP FROM AUFTRAEGE;")
                    .contains(QRegularExpression("1\\|20(\\.0+)?\\|1\\|25")));
    }

    void closePostsAndCancelDiscards()
    {
        AddOrder("M1", "Angelegt");
        Open();
        Type("PELLET", "Diode");
        Run(Command::Cancel);
        QVERIFY(Field("PELLET").isNull());
        QVERIFY(Sql("SELECT COUNT(*) FROM AUFTRAEGE WHERE PELLET IS NULL;").endsWith("1"));
        Type("PELLET", "Diode");
        Run(Command::Close);
        QVERIFY(!w_->isVisible());
        QVERIFY(Sql("SELECT PELLET FROM AUFTRAEGE;").endsWith("Diode"));
    }

    void badInput()
    {
        AddOrder("M1", "Angelegt");
        Open();
        // A long comment is cut at the column width, never refused half-way.
        Run(Command::Edit);
        Control<QPlainTextEdit>("KOMMENTAR")->setPlainText(QString(2500, QChar(0xe4)));
        Run(Command::Save);
        QVERIFY(errors_.isEmpty());
        QVERIFY(Sql("SELECT CHAR_LENGTH(KOMMENTAR) FROM AUFTRAEGE;").endsWith("2000"));

        // Quotes and umlauts in a number are stored as typed.
        Run(Command::New);
        Type("MESSNR", "M'Ä\"ö;--");
        Run(Command::Save);
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QVERIFY(Sql("SELECT COUNT(*) FROM AUFTRAEGE WHERE MESSNR = 'M''Ä\"ö;--';").endsWith("1"));

        // A character the database's character set lacks: a clear message, no row.
        Run(Command::New);
        Type("MESSNR", QStringLiteral("M\u0141"));
        Run(Command::Save);
        QCOMPARE(errors_.size(), 1);
        QVERIFY2(errors_[0].startsWith("Satz konnte nicht eingefügt werden") &&
                     errors_[0].contains("WIN1252"),
                 qPrintable(errors_[0]));
        QVERIFY(w_->Editor().Inserting());
        Run(Command::Cancel);
        QVERIFY(Sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith("2"));
        errors_.clear();

        // A number that exists already (in any letter case) is refused with a message and
        // the new order stays for correction.
        Run(Command::New);
        Type("MESSNR", "m1");
        Run(Command::Save);
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains("m1"));
        QVERIFY(w_->Editor().Inserting());
        QVERIFY(Sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith("2"));
        Type("MESSNR", "M3");
        Run(Command::Save);
        QVERIFY(!w_->Editor().Editing());
        QVERIFY(Sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith("3"));
    }

    void computeAndReload()
    {
        AddOrder("M1", "Versuch läuft");
        AddOrder("M2", "Angelegt");
        db_->isql("UPDATE AUFTRAEGE SET U_AUFDRUCK = 1600, PROZ_AUFDRUCK = 80, I_RM_MAX = 50, "
                  "R_THJC = 0.1, T_VJ = 125, PELLET = 'diode'; COMMIT;");
        Open();
        Run(Command::Next);
        QCOMPARE(Field("MESSNR").toString(), QStringLiteral("M2"));
        QVERIFY(Field("U_S").isNull()); // browsing computes nothing
        Run(Command::Compute);
        QVERIFY(w_->Editor().Editing());
        QCOMPARE(Field("U_S").toDouble(), 1280.0);
        QCOMPARE(Field("T_C").toDouble(), 123.4);
        Run(Command::Save);
        // Another program adds an order; reloading shows it and stays on the current one.
        AddOrder("M0", "Angelegt");
        Run(Command::Reload);
        QCOMPARE(w_->OrderList()->model()->rowCount(), 3);
        QCOMPARE(Field("MESSNR").toString(), QStringLiteral("M2"));
        QCOMPARE(Field("T_C").toDouble(), 123.4);
    }

    void listColumnsAndSorting()
    {
        AddOrder("B2", "Angelegt", 300);
        AddOrder("A1", "Freigegeben", 1000);
        AddOrder("C3", "Angelegt", 20);
        Open();
        QTableView* list = w_->OrderList();
        QHeaderView* h = list->horizontalHeader();
        auto* m = list->model();
        const int number = ListColumn("Mess-Nr."), total = ListColumn("Gesamtdauer");
        QVERIFY(number >= 0 && total >= 0);
        QVERIFY(list->isColumnHidden(ListColumn("Pfad")));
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
        QCOMPARE(Field("MESSNR").toString(), QStringLiteral("A1"));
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
