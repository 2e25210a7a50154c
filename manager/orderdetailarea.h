#pragma once
// The detail area of the order editor: one control per column of the current order, shown
// from OrderEditor and handing it the operator's entries; read-only and enabling as it says.
#include <QHash>
#include <QPair>
#include <QSet>
#include <QWidget>

#include "ordereditor.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class NumberEdit;

class OrderDetailArea : public QWidget
{
    Q_OBJECT
public:
    OrderDetailArea(OrderEditor& editor, QWidget* parent = nullptr);

    void fillPickLists();
    void setOperators(const QStringList& names);
    void focusOrderNumber();
    void refreshValues();
    void refreshState();
    // Hands what is typed in the field with the focus to the order, as leaving the field
    // would; false when the entry was refused and stays for correction.
    bool commitEntry();

private:
    QWidget* buildOrderBox();
    QWidget* buildDeviceBox(QChar side);
    QWidget* buildValuesBox();
    QWidget* buildOptionsBox();
    QLineEdit* addText(const QString& column);
    NumberEdit* addNumber(const QString& column);
    QComboBox* addPick(const QString& column);
    QCheckBox* addCheck(const QString& column, const QString& caption);
    QLabel* addDisplay(const QString& column, const QString& format);
    void finishText(QLineEdit* edit, const QString& column);
    bool confirmPick(QComboBox* box, const QString& column);
    void commentChanged();

    OrderEditor& m_editor;
    QHash<QString, QLineEdit*> m_texts;
    QHash<QString, NumberEdit*> m_numbers;
    QHash<QString, QComboBox*> m_picks;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QPair<QLabel*, QString>> m_displays;
    QDateEdit* m_date = nullptr;
    QSpinBox* m_count = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QList<QWidget*> m_sideB;
    QString m_lastPick;
    QSet<QComboBox*> m_typedPicks; // pick lists typed into since the order was shown
    int m_commentChangeEnd = 0; // where the last change of the comment ended
    bool m_refreshing = false;
};
