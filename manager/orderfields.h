#pragma once
// The columns of the order editor: what the order list shows and how each detail field
// binds to its column (kind, range, decimals, display format).
#include <QString>
#include <QVector>

struct OrderListColumn {
    QString caption;
    QString column;
    QString format; // number format; "check" for a check mark; "date" for the date
    bool hidden = false;
};

struct OrderNumberField {
    QString column;
    bool ranged = false;
    double min = 0, max = 0;
    int decimals = 0;
    QString format;
    bool integer = false; // stored in an INTEGER column
};

class OrderFields
{
public:
    static const QVector<OrderListColumn>& listColumns();
    static const QVector<OrderNumberField>& numberFields();
    static const OrderNumberField* numberField(const QString& column);
    // The entry as the field takes it: letters and blanks make no number, an empty or
    // unreadable entry becomes the lower limit (or 0), a value outside the range the nearer
    // limit, and the value is rounded to the field's decimals.
    static double clamp(const OrderNumberField& field, const QString& entry);
    // Text columns and their widths in the table.
    static int textWidth(const QString& column);
    static QString deviceColumn(int position, QChar side, const char* what); // BT_01A_NAME
};
