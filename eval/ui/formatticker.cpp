#include "formatticker.h"

#include "fieldformat.h"

FormatTicker::FormatTicker(const QString& format, double increment)
    : m_format(format), m_increment(increment)
{
}

double FormatTicker::getTickStep(const QCPRange& range)
{
    // A fixed increment that would crowd thousands of labels onto the axis is ignored.
    if (m_increment > 0 && range.size() / m_increment <= 200)
        return m_increment;
    return QCPAxisTicker::getTickStep(range);
}

QString FormatTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                   int precision)
{
    if (m_format.isEmpty())
        return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    // Ticks at zero arrive as tiny rounding remainders; they read as 0.
    if (std::abs(tick) < 1e-9)
        tick = 0;
    return FieldFormat::format(tick, m_format);
}
