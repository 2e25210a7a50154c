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

    OrderEditor& editor() { return m_editor; }
    QAction* commandAction(OrderEditor::Command command) const;
    QTableView* orderList() const { return m_list; }

public slots:
    void reject() override; // only the close command closes the window

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void refreshValues();
    void refreshState();
    void selectCurrentRow();
    void fitListColumns();
    void listRowChanged();

    TDMKELM& m_dm;
    OrderEditor m_editor;
    QToolBar* m_bar = nullptr;
    QHash<int, QAction*> m_actions;
    QTableView* m_list = nullptr;
    OrderListModel* m_listModel = nullptr;
    OrderDetailArea* m_detail = nullptr;
    bool m_selecting = false;
    bool m_closing = false;
};
