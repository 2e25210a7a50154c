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
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <memory>

using Command = OrderEditor::Command;

// Every test gets a new database and data module in `init()`. `cleanup()` drops the window, the
// data module and the database. The `notify()` hooks set in `initTestCase()` collect errors and
// notices into lists instead of showing boxes, so each test checks the collected texts instead of
// interacting with dialogs.
class TestOrderEditor : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    // Built as the administration program, and only after the database path is written to the
    // configuration, so it works on this test's database.
    std::unique_ptr<TDMKELM> m_dm;
    // Created by `open()` after the test has inserted its rows, so the list the window loads
    // already contains them.
    std::unique_ptr<TFoVorgabenMessreihe> m_w;
    // `showError` and `messageBox` texts both go to `m_errors`; `showNotice` texts go to
    // `m_notices`. `init()` clears both before each test.
    QStringList m_errors, m_notices;
    // Counts the delete questions asked. `m_deleteAnswer` is what the hook answers; `deleteAsks`
    // sets it before running the command.
    int m_deleteQuestions = 0;
    bool m_deleteAnswer = false;

    // A control missing by name ends the whole run through `qFatal`, since every later step of the
    // test would dereference it.
    template <typename T> T* control(const QString& name)
    {
        T* c = m_w->findChild<T*>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    // Triggers the command's action directly, with no mouse event, so the focus stays where it
    // was. `click()` goes through the tool bar button instead.
    void run(Command c) { m_w->commandAction(c)->trigger(); }
    // A mouse click on the command bar's button: the field being typed in keeps the focus.
    void click(Command c)
    {
        // The tool bar is found by type. A QVERIFY failure returns only from this helper: the test
        // is marked failed, but the caller's next steps still run.
        QWidget* button = m_w->findChild<QToolBar*>()->widgetForAction(m_w->commandAction(c));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The editor's value for a column, which can differ from a control's text until the editor has
    // taken the entry.
    QVariant field(const QString& column) { return m_w->editor().value(column); }
    // Key clicks carry only ASCII; other text arrives as typed input all at once.
    static void keys(QLineEdit* e, const QString& text)
    {
        // One non-ASCII character sends the whole text through `insert()` at once. For example,
        // "M'Ä\"ö;--" is inserted, while "M3" is typed key by key.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }
    // Types into a field, the pick lists' fields included, without confirming the entry.
    QLineEdit* typeOnly(const QString& name, const QString& text)
    {
        // Plain line edits are looked up by name first. A pick list has no line edit under its own
        // name, so its combo box's line edit is used instead.
        QLineEdit* e = m_w->findChild<QLineEdit*>(name);
        if (!e)
            e = control<QComboBox>(name)->lineEdit();
        e->setFocus();
        e->selectAll();
        // Select-all plus Delete clears the field through key events, so the editor sees the
        // clearing as operator input before the new text arrives.
        QTest::keyClick(e, Qt::Key_Delete);
        keys(e, text);
        return e;
    }
    // Types into a field and confirms with Enter, as the operator does.
    void type(const QString& name, const QString& text)
    {
        // Return goes to the same line edit `typeOnly` filled, confirming exactly that entry.
        QTest::keyClick(typeOnly(name, text), Qt::Key_Return);
    }
    // Unlike `typeOnly`, the focus goes to the combo box itself. Return confirms the choice, so
    // the editor checks it at once, for example against the strand's Modulmessplatz setting.
    void pick(const QString& name, const QString& text)
    {
        auto* c = control<QComboBox>(name);
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        keys(c->lineEdit(), text);
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    }
    // The output of isql is collapsed to single spaces. The value asked for is then the last word,
    // which is why callers use `section(' ', -1)` or `endsWith`.
    QString sql(const QString& select) { return m_db->isql(select).simplified(); }
    void addOrder(const QString& number, const QString& status, int total = 500,
                  const QString& strand = "DRUX10_3")
    {
        // Written straight to the database and committed, without the editor. The defaults make an
        // order of 500 h on DRUX10_3 with Vollwelle, one element and only position 01 side A used.
        // `arg(number, status)` fills %1 and %2 in one pass; %3 and %4 follow in turn.
        m_db->isql(QStringLiteral("INSERT INTO AUFTRAEGE (MESSNR, CHARGENNR, STATUS, "
                                  "DAUER_GESAMT_STD, RESTLAUFZEIT, ANZAHLDATENSAETZE, STRANG, "
                                  "GENERATORKONFIG, ANZ_ELEMENTE, BT_01A_USED) VALUES ('%1', "
                                  "'C1', '%2', %3, 12.5, 77, '%4', 'Vollwelle', 1, 1); COMMIT;")
                       .arg(number, status)
                       .arg(total)
                       .arg(strand));
    }
    // Each call builds a new window over the shared data module and releases any earlier one. It
    // waits for exposure so that focus checks and mouse clicks reach real widgets.
    void open()
    {
        m_w.reset(new TFoVorgabenMessreihe(*m_dm));
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    }

    // Searches the model's header captions, in model order, and returns -1 when no caption
    // matches. Where a column appears on screen is checked separately through the header's
    // `visualIndex`.
    int listColumn(const QString& caption)
    {
        auto* m = m_w->orderList()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }

private slots:
    // The hooks stay for the whole run, so the messages of every test land in the member lists.
    void initTestCase()
    {
        notify().showError = [this](const QString& text) { m_errors << text; };
        notify().showNotice = [this](const QString& text) { m_notices << text; };
        notify().messageBox = [this](BoxKind, const QString& text) { m_errors << text; };
        notify().askNoYes = [this](const QString& text, const QString&) {
            ++m_deleteQuestions;
            // QCOMPARE returns from the function it sits in, but this hook must return a bool. The
            // check therefore runs in an inner lambda: a wrong question text still fails the test,
            // and the hook still answers.
            [&] {
                QCOMPARE(text, QStringLiteral("Soll dieser Auftrag wirklich gelöscht werden"));
            }();
            return m_deleteAnswer;
        };
    }

    // Each test starts from a database freshly built from the schema, so rows written by one test
    // never reach another.
    void init()
    {
        m_errors.clear();
        m_notices.clear();
        m_deleteQuestions = 0;
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // The data module takes the database path from the configuration, so the path has to be
        // written before the module is constructed.
        IniWriteString("Path", "KELM412DB", m_db->path());
        m_dm = std::make_unique<TDMKELM>(KelmProgram::Administration);
    }

    // Torn down in this order because the window uses the data module, and the data module uses
    // the database.
    void cleanup()
    {
        m_w.reset();
        m_dm.reset();
        m_db.reset();
    }

    void newOrderDefaults()
    {
        open();
        // Even an empty list shows its columns in order, without the path.
        QCOMPARE(m_w->orderList()->horizontalHeader()->visualIndex(listColumn("Mess-Nr.")), 0);
        // The list's columns are set up even with no rows: "Mess-Nr." is shown first, "Testbeginn"
        // fourth, and the path column is hidden.
        QCOMPARE(m_w->orderList()->horizontalHeader()->visualIndex(listColumn("Testbeginn")), 3);
        QVERIFY(m_w->orderList()->isColumnHidden(listColumn("Pfad")));
        run(Command::New);
        // Both defaults use today's date as ddMMyyyy (day and month with leading zeros, four-digit
        // year), prefixed with "M" for the number and "C" for the batch.
        const QString today = QDate::currentDate().toString("ddMMyyyy");
        QCOMPARE(control<QLineEdit>("MESSNR")->text(), "M" + today);
        QCOMPARE(control<QLineEdit>("CHARGENNR")->text(), "C" + today);
        QCOMPARE(control<QComboBox>("STATUS")->currentText(), QStringLiteral("Angelegt"));
        QCOMPARE(control<QComboBox>("GENERATORKONFIG")->currentText(), QStringLiteral("Vollwelle"));
        // No strand until the operator names one: strands 2 to 4 refuse an order of strand 1.
        QCOMPARE(control<QComboBox>("STRANG")->currentText(), QString());
        // Positions 01 to 10 are checked: with one element, side A is used, while side B's box and
        // name field are disabled and side B is unused.
        QCOMPARE(control<QSpinBox>("ANZ_ELEMENTE")->value(), 1);
        for (int p = 1; p <= 10; ++p) {
            const QString pos = QString::number(p).rightJustified(2, '0');
            QVERIFY(control<QCheckBox>("BT_" + pos + "A_USED")->isChecked());
            QVERIFY(!control<QCheckBox>("BT_" + pos + "B_USED")->isChecked());
            QVERIFY(!control<QCheckBox>("BT_" + pos + "B_USED")->isEnabled());
            QVERIFY(!control<QLineEdit>("BT_" + pos + "B_NAME")->isEnabled());
        }
        // The remaining run time shows the default 1000 hours with two decimals and the current
        // decimal separator.
        QCOMPARE(control<QLabel>("RESTLAUFZEIT")->text(),
                 QStringLiteral("1000") + decimalSeparator() + QStringLiteral("00 h"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("MESSNR"));

        // Two elements enable side B.
        control<QSpinBox>("ANZ_ELEMENTE")->setValue(2);
        // Two elements enable side B's boxes without ticking them. After saving, position 10
        // stores A = 1 and B = 0, which concatenate to "10" in the check below.
        QVERIFY(control<QCheckBox>("BT_05B_USED")->isEnabled());
        run(Command::Save);
        QVERIFY(m_errors.isEmpty());
        // A strand program's own connection finds the new order once it looks again.
        TDMKELM strand(KelmProgram::Strand);
        // A data module of the strand kind has a connection of its own. That it finds the new
        // order, with two elements, shows the save was committed.
        TAuftragskopf header;
        QVERIFY(strand.FindOrderByNumber("M" + today, header));
        QCOMPARE(header.ANZ_ELEMENTE, 2);
        // COALESCE prints "-" for the strand that was never set. The row reads number, status,
        // element count, side flags and strand.
        QCOMPARE(sql("SELECT MESSNR || '|' || STATUS || '|' || ANZ_ELEMENTE || '|' || "
                     "BT_10A_USED || BT_10B_USED || '|' || COALESCE(STRANG, '-') FROM AUFTRAEGE;")
                     .section(' ', -1),
                 "M" + today + "|Angelegt|2|10|-");
    }

    void copyOfFinishedOrder()
    {
        addOrder("M01012025", "Beendet User", 500);
        open();
        // Copy takes the current order, the only one here, and appends "-Neu" to its number. The
        // status goes back to Angelegt and the record count to 0. The remaining time is reset to
        // the total of 500 instead of the stored 12.5.
        run(Command::Copy);
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M01012025-Neu"));
        QCOMPARE(field("STATUS").toString(), QStringLiteral("Angelegt"));
        QCOMPARE(field("ANZAHLDATENSAETZE").toInt(), 0);
        QCOMPARE(field("RESTLAUFZEIT").toDouble(), 500.0);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("MESSNR"));
        run(Command::Save);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        // Two rows with two distinct keys: the copy was inserted with a key of its own and did not
        // overwrite the original.
        const QString rows = sql("SELECT COUNT(DISTINCT AUFTRAGKEY) || '|' || COUNT(*) FROM "
                                 "AUFTRAEGE;");
        QVERIFY2(rows.endsWith("2|2"), qPrintable(rows));
        // isql prints RESTLAUFZEIT with two decimals, hence "500.00".
        QVERIFY(sql("SELECT STATUS || '|' || ANZAHLDATENSAETZE || '|' || RESTLAUFZEIT FROM "
                    "AUFTRAEGE WHERE MESSNR = 'M01012025-Neu';")
                    .endsWith("Angelegt|0|500.00"));
    }

    void configurationOnModulePlace_data()
    {
        // `main()` marks DRUX10_1 and DRUX10_2 as Modulmessplatz. On them, the half-wave
        // configurations are refused while "aus" and Vollwelle are accepted. The strand name
        // matches regardless of letter case ("drux10_2"). Strand 3 and an unknown strand name
        // accept any configuration.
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
        open();
        pick("GENERATORKONFIG", configuration);
        // A refused choice leaves the editor's value at the order's Vollwelle, while the combo box
        // still shows the typed text.
        QCOMPARE(field("GENERATORKONFIG").toString(),
                 accepted ? configuration : QStringLiteral("Vollwelle"));
        // Input that cannot be used is a notice, not an error.
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(m_notices.size(), accepted ? 0 : 1);
        if (!accepted) {
            QCOMPARE(m_notices[0], QStringLiteral("Diese Generatorkonfiguration wird auf<BR>"
                                                  "einem Modulmessplatz nicht unterstützt"));
            // The entry stays for correction.
            QCOMPARE(control<QComboBox>("GENERATORKONFIG")->currentText(), configuration);
        }
    }

    void strandChangeIsChecked()
    {
        // The module check also runs when the strand changes. A configuration already taken on
        // strand 3 blocks a move to module strand 1 (one notice, the strand stays DRUX10_3).
        // DRUX10_4 is not a module strand and accepts the move.
        addOrder("M1", "Angelegt", 100, "DRUX10_3");
        open();
        pick("GENERATORKONFIG", "neg. DC geglättet");
        QVERIFY(m_notices.isEmpty());
        pick("STRANG", "DRUX10_1");
        QCOMPARE(m_notices.size(), 1);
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
        open();
        // 3000 exceeds the total duration's range and becomes 2000, and the remaining time follows
        // the new total.
        type("DAUER_GESAMT_STD", "3000");
        QCOMPARE(field("DAUER_GESAMT_STD").toInt(), 2000);
        QCOMPARE(field("RESTLAUFZEIT").toDouble(), 2000.0); // follows the total duration
        type("DAUER_GESAMT_STD", "0");
        QCOMPARE(field("DAUER_GESAMT_STD").toInt(), 1);
        type("PROZ_AUFDRUCK", "150");
        QCOMPARE(field("PROZ_AUFDRUCK").toDouble(), 100.0);
        // Emptied fields: SPEICHERFREQ_1_MIN takes 1 and U_AUFDRUCK takes 0, matching the
        // empty-entry rows of the clamp tests.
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
        // U_S follows from U_AUFDRUCK and PROZ_AUFDRUCK: 1600 at 80 % gives 1280.
        QCOMPARE(field("U_S").toDouble(), 1280.0);
        run(Command::Save);
        // The last total entered was 0, clamped to 1, and the remaining time followed it to 1.00.
        // That is the first part of the stored row.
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
        // AUFTRAGKEY is assigned by the database, so it is read back before the measurement rows
        // are inserted for M1.
        const QString key =
            sql("SELECT AUFTRAGKEY FROM AUFTRAEGE WHERE MESSNR = 'M1';").section(' ', -1);
        m_db->isql(QStringLiteral("INSERT INTO MESSDATEN (AUFTRAGKEY, ZEITPUNKT, SATZNR) VALUES "
                                  "(%1, CURRENT_TIMESTAMP, 1); INSERT INTO MESSDATEN (AUFTRAGKEY, "
                                  "ZEITPUNKT, SATZNR) VALUES (%1, CURRENT_TIMESTAMP, 2); COMMIT;")
                       .arg(key));
        open();
        // The window opens on M1, the first order. It has two measurement rows, while M2 has none.
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M1"));
        m_deleteAnswer = yes;
        run(Command::Delete);
        QCOMPARE(m_deleteQuestions, 1);
        // With Yes, the order and its measurement rows both go (1 order and 0 data rows left).
        // With No, everything stays.
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE;").endsWith(yes ? "1" : "2"));
        QVERIFY(sql("SELECT COUNT(*) FROM MESSDATEN;").endsWith(yes ? "0" : "2"));
    }

    void runningOrderIsReadOnly()
    {
        addOrder("M1", "Versuch läuft");
        open();
        // An order with status "Versuch läuft" hides Delete. The typed text, the box click and the
        // number typed next are all ignored without entering edit mode.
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
        // Only the explicit Edit command opens a running order for changes. Cancel then leaves it
        // as stored.
        QVERIFY(m_w->editor().editing());
        type("BAUELEMENT", "Anders");
        QCOMPARE(field("BAUELEMENT").toString(), QStringLiteral("Anders"));
        run(Command::Cancel);
    }

    void rampAndJedecBoxes()
    {
        addOrder("M1", "Angelegt");
        open();
        // Both value fields stay disabled until their boxes are ticked.
        QVERIFY(!control<NumberEdit>("SPANNUNGSRAMPE_V_S")->isEnabled());
        QVERIFY(!control<NumberEdit>("ABSCHALT_TEMP")->isEnabled());
        control<QCheckBox>("SPANNUNGSRAMPE")->click();
        QVERIFY(control<NumberEdit>("SPANNUNGSRAMPE_V_S")->isEnabled());
        type("SPANNUNGSRAMPE_V_S", "20");
        control<QCheckBox>("ABSCHALTEN_JEDEC")->click();
        QVERIFY(control<NumberEdit>("ABSCHALT_TEMP")->isEnabled());
        type("ABSCHALT_TEMP", "10");
        // A shutdown temperature of 10 is raised to 25, as in the clamp test's "JEDEC below" row.
        QCOMPARE(field("ABSCHALT_TEMP").toDouble(), 25.0);
        run(Command::Save);
        // The pattern accepts the ramp as "20" or with trailing decimal zeros, depending on how
        // isql prints the column.
        QVERIFY(sql("SELECT SPANNUNGSRAMPE || '|' || SPANNUNGSRAMPE_V_S || '|' || "
                    "ABSCHALTEN_JEDEC || '|' || ABSCHALT_TEMP FROM AUFTRAEGE;")
                    .contains(QRegularExpression("1\\|20(\\.0+)?\\|1\\|25")));
    }

    void closePostsAndCancelDiscards()
    {
        addOrder("M1", "Angelegt");
        open();
        type("PELLET", "Diode");
        // Cancel drops the typed PELLET, and the stored row is still null.
        run(Command::Cancel);
        QVERIFY(field("PELLET").isNull());
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE WHERE PELLET IS NULL;").endsWith("1"));
        type("PELLET", "Diode");
        // Close writes the pending entry before the window hides.
        run(Command::Close);
        QVERIFY(!m_w->isVisible());
        QVERIFY(sql("SELECT PELLET FROM AUFTRAEGE;").endsWith("Diode"));
    }

    void badInput()
    {
        addOrder("M1", "Angelegt");
        open();
        // A long comment is cut at the column width, never refused half-way.
        run(Command::Edit);
        // 2500 characters of "ä": saving cuts them to the column's 2000 characters with no error.
        control<QPlainTextEdit>("KOMMENTAR")->setPlainText(QString(2500, QChar(0xe4)));
        run(Command::Save);
        QVERIFY(m_errors.isEmpty());
        QVERIFY(sql("SELECT CHAR_LENGTH(KOMMENTAR) FROM AUFTRAEGE;").endsWith("2000"));

        // Quotes and umlauts in a number are stored as typed.
        run(Command::New);
        // Quotes, a semicolon and "--" are stored as typed. The check doubles the single quote
        // inside its SQL literal.
        type("MESSNR", "M'Ä\"ö;--");
        run(Command::Save);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QVERIFY(sql("SELECT COUNT(*) FROM AUFTRAEGE WHERE MESSNR = 'M''Ä\"ö;--';").endsWith("1"));

        // A character the database's character set lacks: a clear message, no row.
        run(Command::New);
        // U+0141 is outside WIN1252, so the insert fails with one error naming the character set.
        // The editor stays in insert mode, and Cancel discards the new order, leaving two rows.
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
        // "m1" clashes with M1 regardless of letter case. The result is a notice naming the
        // entered number, no error, no new row, and insert mode kept. Correcting it to "M3" saves
        // and leaves edit mode.
        type("MESSNR", "m1");
        run(Command::Save);
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(m_notices.size(), 1);
        QVERIFY(m_notices[0].contains("m1"));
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
        open();
        // Next moves to M2. Browsing alone leaves the derived U_S null.
        run(Command::Next);
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M2"));
        QVERIFY(field("U_S").isNull()); // browsing computes nothing
        // Compute puts the editor into edit mode and fills the derived fields from the values the
        // UPDATE set: U_S = 1600 × 80 % = 1280, and T_C = 123.4.
        run(Command::Compute);
        QVERIFY(m_w->editor().editing());
        QCOMPARE(field("U_S").toDouble(), 1280.0);
        QCOMPARE(field("T_C").toDouble(), 123.4);
        run(Command::Save);
        // Another program adds an order; reloading shows it and stays on the current one.
        addOrder("M0", "Angelegt");
        // Reload rereads the list, now three orders with M0, and stays on M2, whose saved T_C is
        // still 123.4.
        run(Command::Reload);
        QCOMPARE(m_w->orderList()->model()->rowCount(), 3);
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M2"));
        QCOMPARE(field("T_C").toDouble(), 123.4);
    }

    // What the operator typed reaches the order when a command or another row is clicked
    // while the field still has the focus (no Enter, no Tab).
    void entryReachesOrderWithoutConfirming_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text, Speichern") << "BAUELEMENT" << "ModulX" << "save" << "ModulX";
        QTest::newRow("text, Formular schließen") << "PELLET" << "Diode" << "close" << "Diode";
        QTest::newRow("number, Speichern") << "DAUER_GESAMT_STD" << "750" << "save"
                                           << "750|750.00";
        QTest::newRow("number out of range, schließen") << "DAUER_GESAMT_STD" << "3000"
                                                        << "close" << "2000|2000.00";
        QTest::newRow("pick list, Speichern") << "STRANG" << "DRUX10_4" << "save" << "DRUX10_4";
        QTest::newRow("text, next order") << "BAUELEMENT" << "ModulY" << "next" << "ModulY";
        QTest::newRow("text, row clicked") << "BAUELEMENT" << "ModulZ" << "row" << "ModulZ";
    }
    void entryReachesOrderWithoutConfirming()
    {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QFETCH(QString, how);
        QFETCH(QString, stored);
        addOrder("M1", "Angelegt", 500);
        addOrder("M2", "Angelegt", 500);
        open();
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("M1"));
        // The entry is left unconfirmed, with the focus still in the field, before the command or
        // row click.
        typeOnly(name, entry);
        if (how == "save") {
            click(Command::Save);
        } else if (how == "close") {
            click(Command::Close);
            QVERIFY(!m_w->isVisible());
        } else if (how == "next") {
            // Moving needs the browse state, so the order is saved first, as the list does.
            click(Command::Save);
            // Moves to M2 only after the Save above, since moving needs the browse state.
            click(Command::Next);
        } else {
            QTableView* list = m_w->orderList();
            const QModelIndex second = list->model()->index(1, 0);
            // A click on the centre of the second row's cell moves to M2. M1 must still have
            // received the entry typed before the click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(second).center());
            QCOMPARE(field("MESSNR").toString(), QStringLiteral("M2"));
        }
        QVERIFY2(m_errors.isEmpty() && m_notices.isEmpty(),
                 qPrintable((m_errors + m_notices).join('\n')));
        // For the total duration, the remaining time is read too. "3000" left on Close is stored
        // as "2000|2000.00": clamped, with the remaining time following it.
        const QString columns = name == "DAUER_GESAMT_STD"
                                    ? QStringLiteral("DAUER_GESAMT_STD || '|' || RESTLAUFZEIT")
                                    : name;
        QCOMPARE(sql("SELECT " + columns + " FROM AUFTRAEGE WHERE MESSNR = 'M1';").section(' ', -1),
                 stored);
    }

    void refusedEntriesAreCorrectedBeforeSaving()
    {
        addOrder("M1", "Angelegt", 500, "DRUX10_1");
        open();
        // An unconfirmed configuration the module strand cannot run: refused at the click,
        // nothing written, the entry stays for correction.
        typeOnly("GENERATORKONFIG", "pos. Halbwelle");
        // The unconfirmed "pos. Halbwelle" on module strand DRUX10_1 is refused by the Save click.
        // That gives one notice, the editor keeps editing, and the text stays. Vollwelle then
        // saves without a further notice.
        click(Command::Save);
        QCOMPARE(m_notices.size(), 1);
        QVERIFY(m_w->editor().editing());
        QCOMPARE(control<QComboBox>("GENERATORKONFIG")->currentText(),
                 QStringLiteral("pos. Halbwelle"));
        typeOnly("GENERATORKONFIG", "Vollwelle");
        click(Command::Save);
        QVERIFY(!m_w->editor().editing());
        QCOMPARE(m_notices.size(), 1);

        // A new order whose number exists is refused; the corrected number is the one saved.
        click(Command::New);
        typeOnly("MESSNR", "M1");
        // The duplicate number M1 on a new order gives the second notice, and insert mode is kept.
        // "M7" then saves.
        click(Command::Save);
        QCOMPARE(m_notices.size(), 2);
        QVERIFY(m_notices[1].contains("M1"));
        QVERIFY(m_w->editor().inserting());
        typeOnly("MESSNR", "M7");
        click(Command::Save);
        QCOMPARE(m_notices.size(), 2);
        QVERIFY(!m_w->editor().editing());
        QVERIFY(m_errors.isEmpty());
        // isql prints the separator line of "=" and then the values in order, so both numbers end
        // the output.
        QVERIFY(sql("SELECT MESSNR FROM AUFTRAEGE ORDER BY MESSNR;").endsWith("= M1 M7"));
    }

    // The comment box stops taking characters at the column's 2000; text is never reordered.
    void commentIsLimited_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursorAfter");
        const QString full = QString(1000, 'a') + QString(1000, 'b');
        const QString digits = "0123456789ABCDEFGHIJ";
        // In a full box, typing at either end adds nothing and the cursor stays put. With 1998
        // characters, only "xy" of "xyz" fit, leaving the cursor at 2000.
        QTest::newRow("typing at the end when full") << full << 2000 << false << "xyz" << full
                                                     << 2000;
        QTest::newRow("typing at the start when full") << full << 0 << false << "xyz" << full
                                                       << 0;
        QTest::newRow("typing up to the limit")
            << QString(1998, 'a') << 1998 << false << "xyz" << QString(1998, 'a') + "xy" << 2000;
        // Pasting 20 characters at position 5 into 1990: only 10 fit. "0123456789" goes in at 5,
        // the other 1985 "a" follow, and the cursor ends at 15.
        QTest::newRow("paste in the middle is cut")
            << QString(1990, 'a') << 5 << true << digits
            << QString(5, 'a') + "0123456789" + QString(1985, 'a') << 15;
        // Pasting 2500 "ä" plus "Ende" into an empty box keeps the first 2000 characters, so
        // "Ende" is lost.
        QTest::newRow("paste into an empty box")
            << QString() << 0 << true << QString(2500, QChar(0xe4)) + "Ende"
            << QString(2000, QChar(0xe4)) << 2000;
    }
    void commentIsLimited()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(bool, paste);
        QFETCH(QString, input);
        QFETCH(QString, after);
        QFETCH(int, cursorAfter);
        addOrder("M1", "Angelegt");
        open();
        auto* box = control<QPlainTextEdit>("KOMMENTAR");
        box->setFocus();
        box->setPlainText(before);
        QTextCursor c = box->textCursor();
        c.setPosition(cursor);
        box->setTextCursor(c);
        if (paste) {
            QApplication::clipboard()->setText(input);
            // Ctrl+V pastes the clipboard text set just above, going through the box's paste path
            // instead of key events.
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box, input);
        }
        QCOMPARE(box->toPlainText(), after);
        QCOMPARE(box->textCursor().position(), cursorAfter);
        click(Command::Save);
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(field("KOMMENTAR").toString(), after);
        // The database holds the same length and the same first 16 characters as the box.
        QCOMPARE(sql("SELECT CHAR_LENGTH(KOMMENTAR) || '|' || SUBSTRING(KOMMENTAR FROM 1 FOR 16) "
                     "FROM AUFTRAEGE;")
                     .section(' ', -1),
                 QString::number(after.size()) + '|' + after.left(16));
    }

    // The number and batch of a stored order are written only when it is created, so their
    // fields take no entry once it is stored.
    void storedOrderKeepsItsNumber()
    {
        addOrder("M1", "Angelegt");
        open();
        for (const char* name : {"MESSNR", "CHARGENNR"}) {
            QVERIFY2(control<QLineEdit>(name)->isReadOnly(), name);
            // Typing into the read-only number and batch changes neither the text nor the editor's
            // value, and starts no editing.
            typeOnly(name, "X9");
            QCOMPARE(control<QLineEdit>(name)->text(), field(name).toString());
        }
        QVERIFY(!m_w->editor().editing());
        // Other fields still start editing; the number stays read-only meanwhile.
        typeOnly("BAUELEMENT", "Modul");
        QVERIFY(m_w->editor().editing());
        QVERIFY(control<QLineEdit>("MESSNR")->isReadOnly());
        click(Command::Cancel);
        // New and Copy both make number and batch writable. After each save they are read-only
        // again.
        for (Command c : {Command::New, Command::Copy}) {
            click(c);
            QVERIFY(!control<QLineEdit>("MESSNR")->isReadOnly());
            QVERIFY(!control<QLineEdit>("CHARGENNR")->isReadOnly());
            typeOnly("MESSNR", c == Command::New ? "M5" : "M6");
            click(Command::Save);
            QVERIFY(!m_w->editor().editing());
            QVERIFY(control<QLineEdit>("MESSNR")->isReadOnly());
        }
        QVERIFY(m_errors.isEmpty() && m_notices.isEmpty());
        QVERIFY(sql("SELECT MESSNR FROM AUFTRAEGE ORDER BY MESSNR;").endsWith("= M1 M5 M6"));
    }

    // Every list column is wide enough for what it shows, also for an order added after the
    // list was laid out (a new order's thermal resistance is 1000).
    void listColumnsShowWholeValues()
    {
        open();
        click(Command::New);
        click(Command::Save);
        QVERIFY(m_errors.isEmpty());
        QTableView* list = m_w->orderList();
        QCOMPARE(list->model()->rowCount(), 1);
        QHeaderView* h = list->horizontalHeader();
        QAbstractItemView* view = list;
        for (int c = 0; c < list->model()->columnCount(); ++c) {
            if (list->isColumnHidden(c))
                continue;
            const QString caption = list->model()->headerData(c, Qt::Horizontal).toString();
            // Each visible column must fit both its widest cell and its header caption. The cell's
            // text is part of the failure message.
            QVERIFY2(h->sectionSize(c) >= view->sizeHintForColumn(c),
                     qPrintable(caption + ": " + list->model()->index(0, c).data().toString()));
            QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c), qPrintable(caption));
        }
    }

    // A new order takes its defaults, not the value of the field that had the focus when
    // "Neuer Datensatz" was clicked (the focus moves to "Mess-Nr." after the defaults).
    void newOrderTakesNothingFromFocusedField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Prüfstrang") << "STRANG" << "-";
        QTest::newRow("Bauelement") << "BAUELEMENT" << "Powerblock";
        QTest::newRow("Generatorkonfiguration") << "GENERATORKONFIG" << "Vollwelle";
        QTest::newRow("Gesamtdauer") << "DAUER_GESAMT_STD" << "1000";
    }
    void newOrderTakesNothingFromFocusedField()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        addOrder("M1", "Angelegt", 500, "DRUX10_3");
        // M1 gets values that differ from the defaults. A value carried over from the focused
        // field would show as DRUX10_3, "Anders", "neg. DC geglättet" or 500.
        m_db->isql("UPDATE AUFTRAEGE SET BAUELEMENT = 'Anders', GENERATORKONFIG = 'neg. DC "
                   "geglättet'; COMMIT;");
        open();
        QWidget* w = m_w->findChild<QWidget*>(name);
        w->setFocus();
        QCOMPARE(QApplication::focusWidget(), w);
        click(Command::New);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("MESSNR"));
        click(Command::Save);
        QVERIFY2(m_errors.isEmpty() && m_notices.isEmpty(),
                 qPrintable((m_errors + m_notices).join('\n')));
        const QString number = "M" + QDate::currentDate().toString("ddMMyyyy");
        // The CAST lets numeric columns compare as text, and a null strand prints as "-".
        const QString got = sql("SELECT COALESCE(CAST(" + name + " AS VARCHAR(40)), '-') FROM "
                                "AUFTRAEGE WHERE MESSNR = '" + number + "';");
        QVERIFY2(got.endsWith("= " + stored), qPrintable(got));
    }

    void listColumnsAndSorting()
    {
        addOrder("B2", "Angelegt", 300);
        addOrder("A1", "Freigegeben", 1000);
        addOrder("C3", "Angelegt", 20);
        open();
        QTableView* list = m_w->orderList();
        QHeaderView* h = list->horizontalHeader();
        auto* m = list->model();
        const int number = listColumn("Mess-Nr."), total = listColumn("Gesamtdauer");
        QVERIFY(number >= 0 && total >= 0);
        QVERIFY(list->isColumnHidden(listColumn("Pfad")));
        QCOMPARE(h->visualIndex(number), 0);
        // The list starts sorted by number, so A1 comes first, with its total shown as "1000 h".
        QCOMPARE(m->index(0, number).data().toString(), QStringLiteral("A1"));
        QCOMPARE(m->index(0, total).data().toString(), QStringLiteral("1000 h"));
        // Sorted by the stored values, not by the displayed text.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(total) + 5, 5));
        // A click on the total's header sorts by the stored numbers: 20, 300, 1000. Sorting by
        // text would put "1000 h" before "20 h".
        QCOMPARE(m->index(0, total).data().toString(), QStringLiteral("20 h"));
        QCOMPARE(m->index(2, total).data().toString(), QStringLiteral("1000 h"));
        // Selecting a row makes it the current order.
        list->selectRow(2);
        // After sorting, row 2 holds the 1000-hour order, A1, and selecting it makes it the
        // current order.
        QCOMPARE(field("MESSNR").toString(), QStringLiteral("A1"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The working directory is a temporary directory with Config/TESMARIN.INI. Strands 1 and 2 are
    // marked Modulmessplatz, which the configuration tests rely on.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath("Config");
    QFile f("Config/TESMARIN.INI");
    f.open(QIODevice::WriteOnly);
    f.write("[PROGRAMM]\r\nStrang1=DRUX10_&1\r\nStrang2=DRUX10_&2\r\nStrang3=DRUX10_&3\r\n"
            "Strang4=DRUX10_&4\r\n[DRUX10_1]\r\nModulmessplatz=true\r\n[DRUX10_2]\r\n"
            "Modulmessplatz=true\r\n");
    f.close();
    // VXInit and then LoadConfiguration read that file. If init fails, the test program ends with
    // exit code 1 before any test runs.
    if (!VXInit(argc, argv, ProgramKind::Administration))
        return 1;
    LoadConfiguration();
    TestOrderEditor t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ordereditor.moc"
