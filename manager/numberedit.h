#pragma once
// A numeric entry field: shows its display format while it is not being edited, the plain
// number with the field's decimals while it has the focus, takes only digits, sign and
// separators, and reports the entry when it is confirmed or left.
#include <QLineEdit>
#include <QVariant>

class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    NumberEdit(const QString& format, int decimals, QWidget* parent = nullptr);

    void setValue(const QVariant& value);
    QVariant value() const { return m_value; }
    // Reports a changed entry, as leaving the field does.
    void confirm();

signals:
    void confirmed(const QString& entry);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void confirmEntry();
    void showValue(bool editing);

    QString m_format;
    int m_decimals;
    QVariant m_value;
    bool m_confirming = false;
};
