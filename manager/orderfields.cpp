/*
 * Holds the static tables behind the order list and the number fields, and the rules applied to
 * entries. clamp turns typed text into a storable number, textWidth gives the length limit of text
 * columns, and deviceColumn builds the column names for each device position. The tables are built
 * once on first use and returned by reference, so pointers from numberField stay valid for the
 * whole run.
 */
#include "orderfields.h"

#include <QHash>
#include <cmath>

const QVector<OrderListColumn>& OrderFields::listColumns()
{
    // Each entry gives caption, column, format and, for DATENPFAD only, hidden; the order of the
    // entries is the order the list shows.
    static const QVector<OrderListColumn> columns = {
        {"Mess-Nr.", "MESSNR", {}},
        {"Chargen-Nr.", "CHARGENNR", {}},
        {"Pfad", "DATENPFAD", {}, true},
        {"Testbeginn", "DATUM", "date"},
        {"Bediener", "BEDIENER", {}},
        {"Generatorkonfig", "GENERATORKONFIG", {}},
        {"Bauelement", "BAUELEMENT", {}},
        {"Pellet", "PELLET", {}},
        {"i r max", "I_RM_MAX", ",0.0 mA"},
        {"i r sum Max", "I_RM_SUM_MAX", ",0.0 mA"},
        {"R thJC", "R_THJC", ",0.000 K/W; ,0.000 K/W"},
        {"T vj", "T_VJ", ",0.0 °C"},
        {"Vdrm/Vrrm", "U_AUFDRUCK", ",0.0 V;-,0.0 V"},
        {"% Vdrm/Vrrm", "PROZ_AUFDRUCK", ",0.00 %"},
        {"Gesamtdauer", "DAUER_GESAMT_STD", ",0 h;-,0 h"},
        {"Speicherfreq.", "SPEICHERFREQ_GESAMT_MIN", ",0 min;-,0 min"},
        {"Restlaufzeit", "RESTLAUFZEIT", ",0.00 h;-,0.00 h"},
        {"Temp Stufen", "TEMP_IN_STUFEN", "check"},
        {"U bei Temp", "SPANNUNG_WENN_TEMP", "check"},
        {"Temp Korr", "TEMP_KORREKTUR", "check"},
        {"JEDEC", "ABSCHALTEN_JEDEC", "check"},
    };
    return columns;
}

const QVector<OrderNumberField>& OrderFields::numberFields()
{
    // Entries in order: column, ranged, min, max, decimals, format, integer. Fields that are not
    // ranged only go through rounding and the size limit.
    static const QVector<OrderNumberField> fields = {
        {"DAUER_GESAMT_STD", true, 1, 2000, 0, ",0 h", true},
        {"SPEICHERFREQ_GESAMT_MIN", true, 1, 30, 0, ",0 min", true},
        {"DAUER_1_STD", true, 1, 48, 0, ",0 h", true},
        {"SPEICHERFREQ_1_MIN", true, 1, 10, 0, ",0 min", true},
        {"U_AUFDRUCK", false, 0, 0, 0, ",0 V;-,0 V"},
        {"PROZ_AUFDRUCK", true, 0, 100, 0, ",0 %; ,0 %"},
        {"R_THJC", false, 0, 0, 4, ",0.0000 K/W; ,0.0000 K/W"},
        {"I_RM_MAX", false, 0, 0, 1, ",0.0 mA; ,0.0 mA"},
        {"T_VJ", false, 0, 0, 1, ",0.0 °C;-,0.0 °C"},
        {"I_RM_SUM_MAX", true, 0, 4000, 0, ",0 mA; ,0"},
        {"SPANNUNGSRAMPE_V_S", true, 1, 50, 0, ",0 V/S"},
        {"ABSCHALT_TEMP", true, 25, 100, 1, ",0.0 °C;-,0.0 °C"},
    };
    return fields;
}

const OrderNumberField* OrderFields::numberField(const QString& column)
{
    for (const auto& f : numberFields())
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

double OrderFields::clamp(const OrderNumberField& field, const QString& entry)
{
    // A comma counts as the decimal separator: e.g. " 12,345 " for R_THJC (4 decimals) becomes
    // 12.345, while for I_RM_MAX (1 decimal) it rounds to 12.3.
    QString text = entry.trimmed();
    text.replace(',', '.');
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return field.ranged ? field.min : 0.0;
    const double scale = std::pow(10.0, field.decimals);
    v = std::round(v * scale) / scale;
    if (field.ranged) {
        if (v < field.min)
            v = field.min;
        if (v > field.max)
            v = field.max;
    }
    // Beyond this an INTEGER or floating column would refuse or lose the value.
    const double limit = field.integer ? 2147483647.0 : 1e12;
    if (v > limit)
        v = limit;
    if (v < -limit)
        v = -limit;
    return v;
}

int OrderFields::textWidth(const QString& column)
{
    static const QHash<QString, int> widths = {
        {"MESSNR", 20}, {"CHARGENNR", 10},       {"DATENPFAD", 1024}, {"BEDIENER", 40},
        {"STRANG", 20}, {"KOMMENTAR", 2000},     {"BAUELEMENT", 20},  {"PELLET", 10},
        {"STATUS", 24}, {"GENERATORKONFIG", 20},
    };
    // Lookup uses the upper-cased name, so the caller's letter case does not matter; device name
    // columns of the form BT_..._NAME get 20, and every other column gets 0, meaning no limit.
    auto it = widths.find(column.toUpper());
    if (it != widths.end())
        return it.value();
    if (column.startsWith("BT_", Qt::CaseInsensitive) &&
        column.endsWith("_NAME", Qt::CaseInsensitive))
        return 20;
    return 0;
}

QString OrderFields::deviceColumn(int position, QChar side, const char* what)
{
    // E.g. position 3, side 'A' and "NAME" give BT_03A_NAME; the position is zero-padded to two
    // digits.
    return QStringLiteral("BT_%1%2_%3")
        .arg(position, 2, 10, QChar('0'))
        .arg(side)
        .arg(QLatin1String(what));
}
