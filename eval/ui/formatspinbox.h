#pragma once
// A number field that shows its value in one of the suite's display formats and accepts both
// "," and "." as the decimal separator.
#include <QDoubleSpinBox>

class FormatSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit FormatSpinBox(QWidget* parent = nullptr);
    void setFormat(const QString& format);
    QString format() const { return m_format; }

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

private:
    QString m_format;
};
