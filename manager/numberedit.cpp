#include "numberedit.h"

#include "fieldformat.h"
#include "vxlib_str.h"

#include <QRegularExpressionValidator>

NumberEdit::NumberEdit(const QString& format, int decimals, QWidget* parent)
    : QLineEdit(parent), m_format(format), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimals > 0 ? QStringLiteral("[-+]?\\d{0,12}([.,]\\d*)?")
                                        : QStringLiteral("[-+]?\\d{0,12}")),
        this));
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (m_confirming || isReadOnly())
            return;
        m_confirming = true;
        emit confirmed(text());
        m_confirming = false;
    });
}

void NumberEdit::setValue(const QVariant& value)
{
    m_value = value;
    showValue(hasFocus());
}

void NumberEdit::showValue(bool editing)
{
    if (m_value.isNull()) {
        setText(QString());
        return;
    }
    const double v = m_value.toDouble();
    if (editing && !isReadOnly()) {
        QString t = QString::number(v, 'f', m_decimals);
        t.replace('.', decimalSeparator());
        setText(t);
    } else {
        setText(FieldFormat::format(v, m_format));
    }
}

void NumberEdit::focusInEvent(QFocusEvent* event)
{
    showValue(true);
    QLineEdit::focusInEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event); // confirms the entry first
    showValue(false);
}
