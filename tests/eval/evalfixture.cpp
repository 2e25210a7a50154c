/*
 * Writes orders and measurement records into a test database by building SQL text and running it
 * through runIsql, then reading the text isql prints. insertOrder sends a single INSERT with
 * RETURNING and takes the number at the end of the output as the new key. insertRecords sends one
 * EXECUTE BLOCK that calls INS_MESSDATENSATZ in a loop, with every value given as an SQL
 * expression of the record number s. That lets the header's inline functions predict each stored
 * value. Failures are recognised only from the printed output.
 */
#include "evalfixture.h"

#include "testdatabase.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'.
QString q(const QString& text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

} // namespace

int EvalFixture::insertOrder(const QString& database, const OrderDraft& s, QString* error)
{
    // Each column pairs with the value at the same index in vals, so both lists must keep the same
    // length and order.
    QStringList cols = {"MESSNR",   "CHARGENNR",       "DATUM",        "BEDIENER",
                        "STRANG",   "KOMMENTAR",       "U_AUFDRUCK",   "PROZ_AUFDRUCK",
                        "I_RM_MAX", "I_RM_SUM_MAX",    "T_VJ",         "R_THJC",
                        "T_C",      "U_S",             "ANZ_ELEMENTE", "DAUER_GESAMT_STD",
                        "STATUS",   "GENERATORKONFIG", "RESTLAUFZEIT", "SPANNUNGSRAMPE",
                        "SPANNUNGSRAMPE_V_S"};
    QStringList vals = {q(s.messnr),
                        q("C1"),
                        "TIMESTAMP '2026-03-02 08:00:00'",
                        q("Prüfer"),
                        q("DRUX10_3"),
                        q("Zeile 1\nZeile 2"),
                        "1875",
                        "80",
                        QString::number(s.iRmMax),
                        "500",
                        "130",
                        "0.1",
                        QString::number(s.tC),
                        QString::number(s.uS),
                        QString::number(s.elements),
                        "1000",
                        q(s.status),
                        q(s.generator),
                        "12.5",
                        "1",
                        "2.5"};
    // RETURNING makes isql print the new key. The COMMIT makes the order visible to other
    // connections.
    const QString out = runIsql(database, "INSERT INTO AUFTRAEGE (" + cols.join(", ") +
                                              ") VALUES (" + vals.join(", ") +
                                              ") RETURNING AUFTRAGKEY; COMMIT;");
    // The last run of digits at the end of the trimmed output is taken as the key. Output ending
    // in "AUFTRAGKEY ... 17" gives 17; output with no trailing number gives -1, with the output
    // stored in error.
    const QRegularExpressionMatch m = QRegularExpression("(\\d+)\\s*$").match(out.trimmed());
    if (!m.hasMatch()) {
        if (error)
            *error = out;
        return -1;
    }
    return m.captured(1).toInt();
}

QString EvalFixture::insertRecords(const QString& database, int key, int count, int firstSatz,
                                   int satzStep)
{
    // A count of zero or less runs nothing and reports success.
    if (count <= 0)
        return QString();
    // Same formulas as the inline functions of the header, in SQL.
    QStringList args = {QString::number(key),
                        "s",
                        "DATEADD(s * 10 MINUTE TO TIMESTAMP '2026-03-02 08:00:00')",
                        "s / 6.0000",
                        "2",
                        "150",
                        "100",
                        "2000",
                        "CASE WHEN MOD(s, 1000) = 0 THEN 'Speicherzyklus' ELSE NULL END"};
    // The arguments must follow the procedure's parameter order. For position 3 on side B with s =
    // 7, the current is 30 + 5 + MOD(7, 10) = 42, which is what EvalFixture::drm(3, true, 7)
    // returns.
    for (int p = 1; p <= 10; ++p)
        args << QStringLiteral("%1 + MOD(s, 3)").arg(120 + p);
    for (int side = 0; side < 2; ++side)
        for (int p = 1; p <= 10; ++p)
            args << QStringLiteral("-%1 - MOD(s, 5)").arg(p + (side ? 0.5 : 0));
    for (int side = 0; side < 2; ++side)
        for (int p = 1; p <= 10; ++p)
            args << QStringLiteral("%1 + MOD(s, 10)").arg(p * 10 + (side ? 5 : 0));
    args << "50" << "-60" << "CASE WHEN s < 3 THEN 0 ELSE 1500 END"
         << "CASE WHEN s < 3 THEN 0 ELSE 1500 END";
    // SET TERM is needed because the block's body holds semicolons of its own. The loop gives s =
    // first + i * step, so count 3, first 1 and step 2 store records 1, 3 and 5.
    const QString sql =
        QStringLiteral("SET TERM ^ ;\nEXECUTE BLOCK AS\nDECLARE i INTEGER = 0;\n"
                       "DECLARE s INTEGER;\nBEGIN\n  WHILE (i < %1) DO BEGIN\n"
                       "    s = %2 + i * %3;\n    EXECUTE PROCEDURE INS_MESSDATENSATZ(%4);\n"
                       "    i = i + 1;\n  END\nEND^\nSET TERM ; ^\nCOMMIT;\n")
            .arg(count)
            .arg(firstSatz)
            .arg(satzStep)
            .arg(args.join(", "));
    const QString out = runIsql(database, sql);
    // Failure is recognised from the text alone: any "error" in any case, or "Statement failed".
    return out.contains(QLatin1String("error"), Qt::CaseInsensitive) ||
                   out.contains(QLatin1String("Statement failed"))
               ? out
               : QString();
}
