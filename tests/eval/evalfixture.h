#pragma once
// Orders and measurement records for the evaluation program's tests and benchmarks, written
// into a real database through isql-fb and the stored procedure INS_MESSDATENSATZ.
#include <QString>
#include <cmath>

struct OrderDraft {
    QString messnr = QStringLiteral("E1");
    QString generator = QStringLiteral("Vollwelle");
    int elements = 2;
    double iRmMax = 250;
    double tC = 125;
    double uS = 1500;
    QString status = QStringLiteral("Beendet User");
};

class EvalFixture
{
public:
    // Inserts an order; its AUFTRAGKEY, or -1 with the isql output in `error`.
    static int insertOrder(const QString& database, const OrderDraft& draft, QString* error = nullptr);
    // Records 1 ... count (SATZNR first, first + step, ...) in one server-side loop; "" on
    // success, else the isql output.
    static QString insertRecords(const QString& database, int key, int count, int firstSatz = 1,
                                 int satzStep = 1);

    // The values the generated records hold, so tests can check first and last points.
    // The database divides to four decimals and cuts the rest.
    static double hours(int satzNr) { return std::trunc(satzNr / 6.0 * 10000) / 10000; }
    static double drm(int position, bool sideB, int satzNr)
    {
        return position * 10 + (sideB ? 5 : 0) + satzNr % 10;
    }
    static double rrm(int position, bool sideB, int satzNr)
    {
        return -(position + (sideB ? 0.5 : 0)) - satzNr % 5;
    }
    static double temperature(int position, int satzNr) { return 120 + position + satzNr % 3; }
    static double voltage(int satzNr) { return satzNr < 3 ? 0 : 1500; }
};
