#pragma once
// The order editor window "Bearbeiten Vorgaben Messreihe": command bar, order list and the
// detail controls, each bound to a column of the current order. The logic lives in
// OrderEditor; this window only shows its state and hands it the operator's entries.
#include <QDialog>
#include <QHash>

#include "ordereditor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableView;
class QToolBar;
class NumberEdit;
class OrderListModel;
class TDMKELM;

class TFoVorgabenMessreihe : public QDialog
{
    Q_OBJECT
public:
    explicit TFoVorgabenMessreihe(TDMKELM& dm, QWidget* parent = nullptr);

    OrderEditor& Editor() { return editor_; }
    QAction* CommandAction(OrderEditor::Command command) const;
    QTableView* OrderList() const { return list_; }

public slots:
    void reject() override; // only the close command closes the window

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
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
    void RefreshValues();
    void RefreshState();
    void SelectCurrentRow();
    void ListRowChanged();

    TDMKELM& dm_;
    OrderEditor editor_;
    QToolBar* bar_ = nullptr;
    QHash<int, QAction*> actions_;
    QTableView* list_ = nullptr;
    OrderListModel* listModel_ = nullptr;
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
    bool closing_ = false;
};
