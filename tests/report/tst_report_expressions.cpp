// Expressions and display formats through the report context, as templates use them.
#include "reportcontext.h"
#include "reportformat.h"
#include "vxlib_str.h"

#include <QtTest>

// All slots share one context that initTestCase fills once, so every data row of evaluate sees the
// same variables, datasets, page number and clock.
class TstReportExpressions : public QObject
{
    Q_OBJECT
    ReportContext ctx;

private slots:
    void initTestCase()
    {
        // Set before any row runs: the number and format rows expect a comma as the decimal
        // separator and a point between thousands, as in "3,5" and "1.234,50".
        setDecimalSeparator(',');
        ctx.setVariable(" KELMEVAL", "");
        // Variable values are expression source text that is evaluated when read, so a string
        // value carries its own single quotes while numbers and True stay bare.
        ctx.setVariable("KELMEVAL.AktAuftrag", "'D1-4711'");
        ctx.setVariable("KELMEVAL.IMax", "300");
        ctx.setVariable("KELMEVAL.Kanal3Baktiv", "True");
        ctx.setVariable("KELMEVAL.SerieIDRM", "'I_DRM_07B'");
        // Broken holds an incomplete expression and Loop refers to itself; both exist for the
        // error rows, whose text must come back as an error without stopping the expansion.
        ctx.setVariable("KELMEVAL.Broken", "1 +");
        ctx.setVariable("KELMEVAL.Loop", "KELMEVAL.Loop + 1");
        ctx.addDataset(std::make_shared<TableReportDataset>(
            "PrintAuftrag", QStringList{"MESSNR", "U_S", "DATUM"},
            QVector<QVariantList>{
                {"D1-4711", 1280.0, QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))}}));
        // The third record has a null I_DRM_01A, so the column aggregates must skip it: Max gives
        // 7,25 and Min gives -2.
        ctx.addDataset(std::make_shared<TableReportDataset>(
            "PrintMessdaten", QStringList{"ZEIT_STD", "I_DRM_01A"},
            QVector<QVariantList>{{0.0, 1.5}, {1.0, 7.25}, {2.0, QVariant()}, {3.0, -2.0}}));
        // A fixed page number and clock make the "page and date" row come out the same on every
        // run.
        ctx.setPage(3);
        ctx.setNow(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 0)));
    }

    // Each row pairs a template text with its exact expansion; the error rows hold the engine's
    // German messages verbatim, so a change to a message's wording makes these rows fail.
    void evaluate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Values as Part of a text: [expressions] replaced, literals kept.
        QTest::newRow("string variable") << "Auftrag [KELMEVAL.AktAuftrag]"
                                         << "Auftrag D1-4711";
        QTest::newRow("number variable") << "[KELMEVAL.IMax * 2]"
                                         << "600";
        QTest::newRow("boolean variable") << "[IIF(KELMEVAL.Kanal3Baktiv, 'an', 'aus')]"
                                          << "an";
        QTest::newRow("not and or") << "[not KELMEVAL.Kanal3Baktiv or (1 < 2 and 3 >= 3)]"
                                    << "True";
        QTest::newRow("field quoted") << "[PrintAuftrag.\"MESSNR\"]"
                                      << "D1-4711";
        QTest::newRow("field plain, case") << "[printauftrag.u_s]"
                                           << "1280";
        QTest::newRow("concatenation") << "[ 'Nr. ' + PrintAuftrag.MESSNR + '/' + 5 ]"
                                       << "Nr. D1-4711/5";
        // Worked through: 2 * 3 and 4 / 2 bind first, then 1 + 6 - 2 gives 5.
        QTest::newRow("precedence") << "[1 + 2 * 3 - 4 / 2]"
                                    << "5";
        QTest::newRow("decimal comma") << "[7 / 2]"
                                       << "3,5";
        QTest::newRow("quote in string") << "['O''Neil']"
                                         << "O'Neil";
        // The leading comma in the format asks for thousands grouping, and 0.00 asks for two fixed
        // decimals, so 1234.5 prints as "1.234,50 V".
        QTest::newRow("FormatFloat") << "[FormatFloat(',0.00 V', 1234.5)]"
                                     << "1.234,50 V";
        QTest::newRow("FormatFloat negative section") << "[FormatFloat(',0 V;-,0 V', -1600)]"
                                                      << "-1.600 V";
        QTest::newRow("FormatFloat zero section") << "[FormatFloat('0.0;-0.0;null', 0)]"
                                                  << "null";
        // Optional # digits print no leading zero, so 0.5 becomes ",5".
        QTest::newRow("FormatFloat optional digits") << "[FormatFloat('#.##', 0.5)]"
                                                     << ",5";
        QTest::newRow("FormatDateTime")
            << "[FormatDateTime('dd.mm.yyyy hh:nn', PrintAuftrag.DATUM)]"
            << "05.03.2026 14:07";
        // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4; a second argument keeps that
        // many decimals, so 1.2345 becomes 1,23.
        QTest::newRow("Round ties to even") << "[Round(2.5)] [Round(3.5)] [Round(1.2345, 2)]"
                                            << "2 4 1,23";
        QTest::newRow("Max over column, nulls skipped") << "[Max(PrintMessdaten.\"I_DRM_01A\")]"
                                                        << "7,25";
        QTest::newRow("Min over column") << "[Min(PrintMessdaten.I_DRM_01A)]"
                                         << "-2";
        QTest::newRow("Min of two values") << "[Min(4, KELMEVAL.IMax)]"
                                           << "4";
        QTest::newRow("page and date") << "Seite [Page#], [Date]"
                                       << "Seite 3, 13.12.2026";
        // Copy counts from 1: three characters from position 2 of 'abcdef' are "bcd", upper-cased
        // to "BCD"; Pos of 'c' in 'abc' is 3.
        QTest::newRow("string functions") << "[UpperCase(Copy('abcdef', 2, 3))][Pos('c', 'abc')]"
                                          << "BCD3";
        QTest::newRow("unclosed bracket is text") << "a [b"
                                                  << "a [b";
        // A ] inside a quoted string does not end the expression.
        QTest::newRow("bracket inside string") << "[']' + 'x']"
                                               << "]x";
        // Errors show as text where the value would be.
        QTest::newRow("parse error")
            << "x[1 +]y"
            << "x[Fehler: Ausdruck „1 +“: Ausdruck unvollständig an Stelle 4]y";
        QTest::newRow("unknown variable")
            << "[KELMEVAL.Nichts]"
            << "[Fehler: Ausdruck „KELMEVAL.Nichts“: unbekannte Variable „KELMEVAL.Nichts“]";
        QTest::newRow("unknown field")
            << "[PrintAuftrag.FOO]"
            << "[Fehler: Ausdruck „PrintAuftrag.FOO“: Datenfeld „PrintAuftrag.FOO“ gibt es nicht]";
        QTest::newRow("division by zero") << "[1/0]"
                                          << "[Fehler: Ausdruck „1/0“: Division durch null]";
        QTest::newRow("unknown function")
            << "[Foo(1)]"
            << "[Fehler: Ausdruck „Foo(1)“: unbekannte Funktion „foo“]";
        QTest::newRow("wrong argument count")
            << "[IIF(1)]"
            << "[Fehler: Ausdruck „IIF(1)“: iif erwartet 3 Argument(e), nicht 1]";
        // The inner variable's own error, position included, is nested inside the outer
        // expression's message.
        QTest::newRow("broken variable")
            << "[KELMEVAL.Broken]"
            << "[Fehler: Ausdruck „KELMEVAL.Broken“: Variable „KELMEVAL.Broken“: Ausdruck „1 +“: "
               "Ausdruck unvollständig an Stelle 4]";
        // "self" is a marker: evaluate checks only for the self-reference wording, not an exact
        // text.
        QTest::newRow("self reference") << "[KELMEVAL.Loop]"
                                        << "self";
        QTest::newRow("text in arithmetic")
            << "['a' * 2]"
            << "[Fehler: Ausdruck „'a' * 2“: unpassende Werte für „*“]";
    }
    // Expands with no format and collects errors; the error list must be empty exactly when the
    // expected text shows no "[Fehler" part.
    void evaluate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStringList errors;
        const QString got = ctx.expandText(text, QString(), &errors);
        if (expected == "self") {
            QVERIFY2(got.contains("verweist auf sich selbst"), qPrintable(got));
            return;
        }
        QCOMPARE(got, expected);
        QCOMPARE(errors.isEmpty(), !expected.contains("[Fehler"));
    }

    // Worked example: 1280 with ",0 V" becomes "1.280 V", and the date with "dd.mm.yy" keeps only
    // a two-digit year.
    void formatOfLoneExpression()
    {
        QCOMPARE(ctx.expandText("[PrintAuftrag.U_S]", ",0 V", nullptr), QString("1.280 V"));
        QCOMPARE(ctx.expandText("[PrintAuftrag.DATUM]", "dd.mm.yy", nullptr), QString("05.03.26"));
        // With literal text around it the format does not apply.
        QCOMPARE(ctx.expandText("U [PrintAuftrag.U_S]", ",0 V", nullptr), QString("U 1280"));
    }

    // A bracketed variable is evaluated to its string, a dataset-qualified quoted name is cut down
    // to the field, and a bare name comes back unchanged.
    void fieldNameOfSeriesExpression()
    {
        QCOMPARE(ctx.fieldNameOf("[KELMEVAL.SerieIDRM]", nullptr), QString("I_DRM_07B"));
        QCOMPARE(ctx.fieldNameOf("PrintMessdaten.\"T_07\"", nullptr), QString("T_07"));
        QCOMPARE(ctx.fieldNameOf("ZEIT_STD", nullptr), QString("ZEIT_STD"));
    }
};

QTEST_GUILESS_MAIN(TstReportExpressions)
#include "tst_report_expressions.moc"
