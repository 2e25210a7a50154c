/*
 * Builds a synthetic order in memory and registers it with a ReportContext: one header row, a
 * column store of measurement records, a device summary derived from header and records, and the
 * report variables. fillSampleContext is the entry point and calls the other three functions. The
 * PrintMessdaten dataset and the summary share one OrderColumns through a shared_ptr, so both read
 * the same records. All values follow fixed formulas, so reports over them come out the same on
 * every run.
 */
#include "sampleorder.h"

#include "devicesummaryreportdataset.h"

#include <cmath>

std::shared_ptr<OrderColumns> sampleRecords(int records)
{
    auto c = std::make_shared<OrderColumns>();
    c->auftragKey = 1;
    // Every numeric column is sized before the loop, because col(...)[r] writes by index and never
    // appends.
    for (auto& v : c->values)
        v.resize(records);
    c->satzNr.resize(records);
    c->zeitpunkt.resize(records);
    c->ereignis.resize(records);
    // Returns a reference into c->values, so the writes below land directly in the shared columns.
    auto col = [&](const QString& name) -> std::vector<double>& {
        return c->values[OrderColumns::numericIndex(name)];
    };
    const qint64 start = QDateTime(QDate(2026, 11, 2), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
    for (int r = 0; r < records; ++r) {
        // Records are spread evenly over the test span: with 12000 records each step is 1000/12000
        // h, i.e. five minutes, so record 6 falls at h = 0.5.
        const double h = r * (1000.0 / qMax(1, records)); // the test spans 1000 h
        c->satzNr[r] = r + 1;
        // Hours become milliseconds after the start time: 0.5 h adds 1800000 ms.
        c->zeitpunkt[r] = start + qint64(h * 3600000);
        col("ZEIT_STD")[r] = h;
        col("T_SOLL")[r] = 125;
        col("I_MAX")[r] = 50;
        col("I_SUM_MAX")[r] = 500;
        // Both voltages stay at 0 while h < 0.5, which with 12000 records covers records 0 to 5.
        col("U_DRM")[r] = h < 0.5 ? 0 : 1280;
        col("U_RRM")[r] = h < 0.5 ? 0 : 1275;
        double sumD = 0, sumR = 0;
        for (int p = 1; p <= 10; ++p) {
            const QString pos = QString("%1").arg(p, 2, 10, QChar('0'));
            // Temperature rises from 20 toward 121.8 with a 3 h time constant, plus a small ripple
            // per position: at h = 3 it is about 20 + 101.8 * 0.632 ≈ 84.4.
            col("T_" + pos)[r] = 20 + 101.8 * (1 - std::exp(-h / 3)) + 0.3 * std::sin(r * 0.37 + p);
            for (QChar side : {QChar('A'), QChar('B')}) {
                // Currents grow with position and side: for p = 7 on side B the base is 8 + 10.5 +
                // 2 = 20.5.
                const double base = 8 + p * 1.5 + (side == 'B' ? 2 : 0);
                double d = base + h * 0.004 * p + 0.4 * std::sin(r * 0.11 + p);
                double rr = base * 0.8 + h * 0.003 * p + 0.3 * std::cos(r * 0.13 + p);
                // With 12000 records this hits every record from r = 9600 on. The -1 values still
                // go into both sums.
                if (p == 8 && side == 'B' && h >= 800)
                    d = rr = -1; // the controller reports the device switched off
                col("I_DRM_" + pos + side)[r] = d;
                col("I_RRM_" + pos + side)[r] = rr;
                sumD += d;
                sumR += rr;
            }
        }
        col("I_DRM_SUM")[r] = sumD;
        col("I_RRM_SUM")[r] = sumR;
    }
    // The single event goes at 60 % of the records, index 7200 for 12000. The guard keeps an empty
    // column from being indexed.
    if (records > 0)
        c->ereignis[size_t(records) * 6 / 10] = QStringLiteral("Grenzwertverletzung Idrm[5a]");
    return c;
}

std::shared_ptr<TableReportDataset> sampleOrderRow(int elements)
{
    // Fields and row values pair up by position, so both lists must keep the same length and
    // order.
    const QStringList fields{"AUFTRAGKEY",
                             "MESSNR",
                             "CHARGENNR",
                             "BEDIENER",
                             "DATUM",
                             "STRANG",
                             "BAUELEMENT",
                             "PELLET",
                             "GENERATORKONFIG",
                             "STATUS",
                             "U_AUFDRUCK",
                             "PROZ_AUFDRUCK",
                             "U_S",
                             "DAUER_GESAMT_STD",
                             "RESTLAUFZEIT",
                             "R_THJC",
                             "I_RM_MAX",
                             "I_RM_SUM_MAX",
                             "T_VJ",
                             "T_C",
                             "KOMMENTAR",
                             "ANZ_ELEMENTE",
                             "ANZAHLDATENSAETZE"};
    const QVariantList row{1,
                           "D1-02112026",
                           "C02112026",
                           "Demo",
                           QDateTime(QDate(2026, 11, 2), QTime(8, 0)),
                           "DRUX10_1",
                           "Powerblock",
                           "Thyristor",
                           "Vollwelle",
                           "Beendet",
                           1600.0,
                           80.0,
                           1280.0,
                           1000.0,
                           0.0,
                           0.1,
                           50.0,
                           500.0,
                           125.0,
                           121.8,
                           "Beispielauftrag für den Prüfbericht",
                           elements,
                           12000};
    return std::make_shared<TableReportDataset>("PrintAuftrag", fields, QVector<QVariantList>{row});
}

TAuftragskopf sampleOrderHeader(int elements)
{
    // Side A is marked used at all ten positions, side B only when there is more than one element.
    // Names run T1-A to T10-B.
    TAuftragskopf h;
    h.AUFTRAGKEY = 1;
    h.MESSNR = "D1-02112026";
    h.ANZ_ELEMENTE = elements;
    for (int p = 0; p < 10; ++p) {
        h.DeviceUsedA[size_t(p)] = true;
        h.DeviceUsedB[size_t(p)] = elements > 1;
        h.DeviceNamesA[size_t(p)] = QString("T%1-A").arg(p + 1);
        h.DeviceNamesB[size_t(p)] = QString("T%1-B").arg(p + 1);
    }
    return h;
}

void fillSampleContext(ReportContext& ctx, int records, int elements)
{
    ctx.addDataset(sampleOrderRow(elements));
    const auto columns = sampleRecords(records);
    ctx.addDataset(std::make_shared<ColumnsReportDataset>("PrintMessdaten", columns));
    // The summary receives the same columns pointer as PrintMessdaten.
    auto summary =
        std::make_shared<DeviceSummaryReportDataset>(sampleOrderHeader(elements), columns);
    summary->setUserName("Prueflinge");
    ctx.addDataset(summary);
    // Values are expression text: strings in single quotes, booleans as True or False, numbers
    // bare.
    const QVector<std::pair<QString, QString>> vars{{" KELMEVAL", ""},
                                                    {"KELMEVAL.AktAuftrag", "'D1-02112026'"},
                                                    {"KELMEVAL.IMax", "100"},
                                                    {"KELMEVAL.TMax", "140"},
                                                    {"KELMEVAL.UMax", "2100"},
                                                    {"KELMEVAL.XMax", "1000"},
                                                    {"KELMEVAL.SerieIDRM", "'I_DRM_07B'"},
                                                    {"KELMEVAL.SerieIRRM", "'I_RRM_07B'"},
                                                    {"KELMEVAL.SerieT", "'T_07'"},
                                                    {"KELMEVAL.Title", "'Prüfling 07B'"},
                                                    {"KELMEVAL.KurveIDaktiv", "True"},
                                                    {"KELMEVAL.KurveIRaktiv", "False"},
                                                    {"KELMEVAL.KurveTEMPaktiv", "True"}};
    for (const auto& [n, v] : vars)
        ctx.setVariable(n, v);
    for (int p = 1; p <= 10; ++p) {
        // With elements = 2, channels 1A to 5A and only 3B are active; with elements = 1 no B
        // channel is.
        ctx.setVariable(QString("KELMEVAL.Kanal%1Aaktiv").arg(p), p <= 5 ? "True" : "False");
        ctx.setVariable(QString("KELMEVAL.Kanal%1Baktiv").arg(p),
                        elements > 1 && p == 3 ? "True" : "False");
    }
}
