#pragma once
// The order picker: a drop-down of all measurement numbers that reads the list again each
// time it opens, so orders created meanwhile appear. Its first entry is empty (no order).
#include <QComboBox>
#include <functional>

class OrderPicker : public QComboBox
{
    Q_OBJECT
public:
    explicit OrderPicker(QWidget* parent = nullptr);
    // Supplies the numbers; called before the list opens.
    void setSource(std::function<QStringList()> source) { m_source = std::move(source); }
    // Reads the list again, keeping the current text without a change notification.
    void refill();
    // Chooses an order by its number (adds it to the list if needed).
    void choose(const QString& number);

    void showPopup() override;

private:
    std::function<QStringList()> m_source;
};
