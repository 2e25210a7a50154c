#include "numberedit.h"

#include "fieldformat.h"
#include "vxlib_str.h"

#include <QRegularExpressionValidator>

NumberEdit::NumberEdit(const QString& format, int decimals, QWidget* parent)
    : QLineEdit(parent), format_(format), decimals_(decimals)
{
    setAlignment(Qt::AlignRight);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimals > 0 ? QStringLiteral("[-+]?\\d{0,12}([.,]\\d*)?")
                                        : QStringLiteral("[-+]?\\d{0,12}")),
        this));
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (confirming_ || isReadOnly())
            return;
        confirming_ = true;
        emit Confirmed(text());
        confirming_ = false;
    });
}

void NumberEdit::SetValue(const QVariant& value)
{
    value_ = value;
    ShowValue(hasFocus());
}

void NumberEdit::ShowValue(bool editing)
{
    if (value_.isNull()) {
        setText(QString());
        return;
    }
    const double v = value_.toDouble();
    if (editing && !isReadOnly()) {
        QString t = QString::number(v, 'f', decimals_);
        t.replace('.', DecimalSeparator());
        setText(t);
    } else {
        setText(FieldFormat::Format(v, format_));
    }
}

void NumberEdit::focusInEvent(QFocusEvent* event)
{
    ShowValue(true);
    QLineEdit::focusInEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event); // confirms the entry first
    ShowValue(false);
}
