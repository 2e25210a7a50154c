/*
 * Fills a ReportContext with one made-up order and its measurement records, for the fuzzers and
 * seed writer to lay templates out over. It adds two table datasets, "PrintAuftrag" with a single
 * order row and "PrintMessdaten" with the requested number of record rows, then sets KELMEVAL
 * variables as expression texts. The values cover a two-line comment, a quote inside a text,
 * occasional event texts and one null numeric cell, so layouts meet more than plain numbers.
 */
#pragma once
// The data the evaluation program hands its report templates, filled with a small made-up order:
// the order row, a few records in every column and the KELMEVAL variables the buttons set.
#include "ordercolumns.h"
#include "reportcontext.h"

#include <QDateTime>
#include <memory>

inline void fillSampleReportData(ReportContext& ctx, int records)
{
    // These 21 names line up by position with the 21 values of the row added below. A new field
    // needs its value at the same place. ANZAHLDATENSAETZE gets records, so it matches the number
    // of record rows.
    const QStringList orderFields{
        "AUFTRAGKEY", "MESSNR",  "STRANG",     "STATUS",       "BAUELEMENT",       "CHARGENNR",
        "BEDIENER",   "KOMMENTAR", "DATUM",    "DAUER_GESAMT_STD", "RESTLAUFZEIT", "ANZAHLDATENSAETZE",
        "GENERATORKONFIG", "T_VJ", "T_C",      "U_S",          "U_AUFDRUCK",       "PROZ_AUFDRUCK",
        "I_RM_MAX",   "I_RM_SUM_MAX", "R_THJC"};
    auto order = std::make_shared<TableReportDataset>("PrintAuftrag", orderFields);
    order->addRow({17, "M-2026-017", "DRUX10_1", "beendet", "T 1220 N", "C'42", "Müller",
                   "Zeile 1\nZeile 2", QDateTime(QDate(2026, 12, 11), QTime(8, 45)), 1000, 12.5,
                   records, "3", 125.0, 119.8, 1400.0, 1800, 80.0, 50.0, 400.0, 0.021});
    ctx.addDataset(order);

    QStringList recordFields{"AUFTRAGKEY", "SATZNR", "ZEITPUNKT", "EREIGNIS"};
    recordFields += OrderColumns::numericNames();
    auto data = std::make_shared<TableReportDataset>("PrintMessdaten", recordFields);
    const QDateTime start(QDate(2026, 12, 11), QTime(8, 45));
    for (int r = 0; r < records; ++r) {
        // Each record has order key 17, a record number counting from 1 and a time one hour after
        // the previous one. Records with r % 7 == 3 (r = 3, 10, 17, ...) get an event text; the
        // others get a null.
        QVariantList row{17, r + 1, start.addSecs(3600LL * r),
                         r % 7 == 3 ? QVariant("Grenzwertverletzung TR[2]") : QVariant()};
        // Cell value is r * 0.5 + c * 1.25; for example, r = 1 and c = 2 give 3.0. Only the sixth
        // column of the third record is null, so with fewer than three records no null cell
        // appears.
        for (int c = 0; c < OrderColumns::numericNames().size(); ++c)
            row << (r == 2 && c == 5 ? QVariant() : QVariant(r * 0.5 + c * 1.25));
        data->addRow(row);
    }
    ctx.addDataset(data);

    ctx.setVariable(" KELMEVAL", QString());
    // Texts are given in single quotes and numbers and True/False bare, because the values are
    // read as expression text.
    const QList<std::pair<QString, QString>> vars{
        {"Title", "'Prüfling 01A'"}, {"SerieIDRM", "'I_DRM_01A'"}, {"SerieIRRM", "'I_RRM_01A'"},
        {"SerieT", "'T_01'"},        {"XMax", "1000"},             {"IMax", "12.5"},
        {"TMax", "150"},             {"UMax", "1500"},             {"KurveIDaktiv", "True"},
        {"KurveIRaktiv", "False"},   {"KurveTEMPaktiv", "True"}};
    for (const auto& [name, value] : vars)
        ctx.setVariable("KELMEVAL." + name, value);
    // The flag for channel p on side B is (p + 1) % 3 and on side A is p % 3. Zero gives "False":
    // channel 2 is True on A (2) and False on B (3 % 3 = 0).
    for (int p = 1; p <= 10; ++p)
        for (const char* side : {"A", "B"})
            ctx.setVariable(QString("KELMEVAL.Kanal%1%2aktiv").arg(p).arg(side),
                            (p + (side[0] == 'B')) % 3 ? "True" : "False");
}
