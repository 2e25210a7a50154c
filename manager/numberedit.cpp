/*
 * Keeps the numeric value in m_value, apart from the shown text. setValue and the focus events
 * render it through showValue: formatted by FieldFormat while unfocused or read-only, and as plain
 * fixed decimals with the locale separator while being edited. Entries leave only through the
 * confirmed signal. Enter always reports, while editingFinished and confirm() report only a
 * modified entry.
 */
#include "numberedit.h"

#include "fieldformat.h"
#include "vxlib_str.h"

#include <QRegularExpressionValidator>

NumberEdit::NumberEdit(const QString& format, int decimals, QWidget* parent)
    : QLineEdit(parent), m_format(format), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight);
    // Allows an optional sign and at most 12 integer digits. When decimals is above 0, '.' or ','
    // may follow with a fraction, so "-12,5" is accepted; with 0 decimals, "12," is refused.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimals > 0 ? QStringLiteral("[-+]?\\d{0,12}([.,]\\d*)?")
                                        : QStringLiteral("[-+]?\\d{0,12}")),
        this));
    // Enter confirms even an untouched entry (an empty field takes its lower limit); leaving
    // confirms only what was typed, as the field may by then show another order's value.
    connect(this, &QLineEdit::returnPressed, this, [this] { confirmEntry(); });
    connect(this, &QLineEdit::editingFinished, this, &NumberEdit::confirm);
}

void NumberEdit::confirm()
{
    if (isModified())
        confirmEntry();
}

void NumberEdit::confirmEntry()
{
    // m_confirming blocks a nested report while a slot is still handling confirmed. A read-only
    // field never reports.
    if (m_confirming || isReadOnly())
        return;
    m_confirming = true;
    // Clearing the modified flag before emitting keeps a following editingFinished from reporting
    // the same entry twice.
    setModified(false);
    emit confirmed(text());
    m_confirming = false;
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
        // For example, 3.14159 with 2 decimals becomes "3.14", and then "3,14" when
        // decimalSeparator() is a comma.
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
