/*
 * A QDoubleSpinBox that converts text through the suite's helpers. setFormat stores the format and
 * derives the decimals from it. textFromValue renders with that format, or with plain fixed
 * decimals when it is empty. valueFromText and validate parse with TextToFloat and treat a
 * ConversionError as "keep the current value" or "invalid".
 */
#include "formatspinbox.h"

#include "fieldformat.h"
#include "vxlib_str.h"

#include <QLineEdit>

FormatSpinBox::FormatSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setKeyboardTracking(true);
    setAlignment(Qt::AlignRight);
    setDecimals(4);
}

void FormatSpinBox::setFormat(const QString& format)
{
    m_format = format;
    // Decimals are clamped to 0..6. Re-setting the value and rewriting the edit makes the shown
    // text follow the new format at once.
    setDecimals(qBound(0, FieldFormat::decimals(format), 6));
    setValue(value());
    lineEdit()->setText(textFromValue(value()));
}

QString FormatSpinBox::textFromValue(double value) const
{
    if (m_format.isEmpty())
        return FloatToFixedText(value, decimals());
    return FieldFormat::format(value, m_format);
}

double FormatSpinBox::valueFromText(const QString& text) const
{
    try {
        return TextToFloat(text);
    } catch (const ConversionError&) {
        return value();
    }
}

QValidator::State FormatSpinBox::validate(QString& text, int&) const
{
    const QString t = text.trimmed();
    // An empty field or a lone minus sign stays Intermediate so typing can continue.
    if (t.isEmpty() || t == QLatin1String("-"))
        return QValidator::Intermediate;
    try {
        const double v = TextToFloat(t);
        return v >= minimum() && v <= maximum() ? QValidator::Acceptable
                                                : QValidator::Intermediate;
    } catch (const ConversionError&) {
        return QValidator::Invalid;
    }
}
