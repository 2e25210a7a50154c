/*
 * A non-editable combo box of order numbers taken from a supplied function; refill rebuilds the
 * entries behind an empty first one while keeping the shown text, and runs before each popup and
 * whenever choose misses a number.
 */
#include "orderpicker.h"

#include <QSignalBlocker>

OrderPicker::OrderPicker(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("LookupAuftrag"));
    setEditable(false);
    setMaxVisibleItems(20);
    setMinimumContentsLength(14);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    addItem(QString());
}

void OrderPicker::refill()
{
    if (!m_source)
        return;
    const QStringList numbers = m_source();
    const QString current = currentText();
    // Blocks signals until return, so clearing and refilling report no index change.
    const QSignalBlocker block(this);
    clear();
    addItem(QString());
    addItems(numbers);
    int at = findText(current, Qt::MatchExactly);
    // A text missing from the fresh list is appended, so the selection survives.
    if (at < 0) {
        addItem(current);
        at = count() - 1;
    }
    setCurrentIndex(at);
}

void OrderPicker::choose(const QString& number)
{
    int at = findText(number, Qt::MatchExactly);
    if (at < 0) {
        refill();
        at = findText(number, Qt::MatchExactly);
    }
    if (at < 0) {
        addItem(number);
        at = count() - 1;
    }
    setCurrentIndex(at);
}

void OrderPicker::showPopup()
{
    refill();
    QComboBox::showPopup();
}
