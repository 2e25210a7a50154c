#pragma once
// The detail area of the order editor: one control per column of the current order, shown
// from OrderEditor and handing it the operator's entries; read-only and enabling as it says.
#include <QHash>
#include <QPair>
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

    void FillPickLists();
    void SetOperators(const QStringList& names);
    void FocusOrderNumber();
    void RefreshValues();
    void RefreshState();

private:
    QWidget* BuildOrderBox();
    QWidget* BuildDeviceBox(QChar side);
    QWidget* BuildValuesBox();
    QWidget* BuildOptionsBox();
    QLineEdit* AddText(const QString& column);
    NumberEdit* AddNumber(const QString& column);
    QComboBox* AddPick(const QString& column);
    QCheckBox* AddCheck(const QString& column, const QString& caption);
    QLabel* AddDisplay(const QString& column, const QString& format);
    void ConfirmPick(QComboBox* box, const QString& column);

    OrderEditor& editor_;
    QHash<QString, QLineEdit*> texts_;
    QHash<QString, NumberEdit*> numbers_;
    QHash<QString, QComboBox*> picks_;
    QHash<QString, QCheckBox*> checks_;
    QHash<QString, QPair<QLabel*, QString>> displays_;
    QDateEdit* date_ = nullptr;
    QSpinBox* count_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QList<QWidget*> sideB_;
    QString lastPick_;
    bool refreshing_ = false;
};
