#pragma once
// The raw data window: the order's records as a table with a record navigator, single record
// deletion and the spreadsheet and text exports.
#include <QDialog>
#include <QStyle>

class EvalOrder;
class QAction;
class QPushButton;
class QTableView;
class QToolBar;
class RawDataModel;

class TFoRohdatenansicht : public QDialog
{
    Q_OBJECT
public:
    explicit TFoRohdatenansicht(EvalOrder& order, QWidget* parent = nullptr);

    // Row of the current record, -1 in an empty table.
    int currentRow() const;
    void setCurrentRow(int row);

    void first();
    void prior();
    void next();
    void last();
    // Asks "Datensatz löschen ?" (unless `ask` is false) and deletes the current record.
    void deleteCurrent(bool ask = true);
    void refresh();
    void BitBtn7Click(); // "XLS Export"
    void BitBtn2Click(); // "CSV Export"
    // The exports to a chosen file; false after a message to the operator.
    bool exportTo(const QString& fileName, bool xls);

    RawDataModel* model() const { return m_model; }
    QTableView* Rohdatengrid;
    QToolBar* KNGDBNavigator1;
    QPushButton* BitBtn7;
    QPushButton* BitBtn2;

private:
    QAction* addNavigatorButton(const QString& hint, QStyle::StandardPixmap icon,
                                void (TFoRohdatenansicht::*slot)());
    void exportWithDialog(bool xls);

    EvalOrder& m_order;
    RawDataModel* m_model;
};
