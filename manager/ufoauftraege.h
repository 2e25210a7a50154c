#pragma once
// The order editor window "Bearbeiten Vorgaben Messreihe": command bar, order list and the
// detail controls, each bound to a column of the current order. The logic lives in
// OrderEditor; this window only shows its state and hands it the operator's entries.
#include <QDialog>
#include <QHash>

#include "ordereditor.h"

class QAction;
class QTableView;
class QToolBar;
class OrderDetailArea;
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
    OrderDetailArea* detail_ = nullptr;
    bool selecting_ = false;
    bool closing_ = false;
};
