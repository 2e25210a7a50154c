#pragma once
// Axis labels in the display formats of the suite ("#,##0", "###0.0") and an optional fixed
// increment between labels (0: the chart chooses).
#include <qcustomplot.h>

class FormatTicker : public QCPAxisTicker
{
public:
    explicit FormatTicker(const QString& format = QString(), double increment = 0);

    QString format() const { return m_format; }
    void setFormat(const QString& format) { m_format = format; }
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    // The increment the chart computes for a range when none is fixed.
    double automaticStep(const QCPRange& range) { return QCPAxisTicker::getTickStep(range); }

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

private:
    QString m_format;
    double m_increment = 0;
};
