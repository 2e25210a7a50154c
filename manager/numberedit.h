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

    void SetValue(const QVariant& value);
    QVariant Value() const { return value_; }

signals:
    void Confirmed(const QString& entry);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowValue(bool editing);

    QString format_;
    int decimals_;
    QVariant value_;
    bool confirming_ = false;
};
