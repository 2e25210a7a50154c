#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

// Shows how far an export has come; "Abbrechen" stops it.
class ExportProgressWindow : public QDialog
{
    Q_OBJECT
public:
    ExportProgressWindow(QWidget* parent, const QString& fileName, int total);

    // Record count of the export's progress callback. Repaints and takes the operator's
    // clicks only every 1000 records, so a long export is not slowed down by its window.
    bool step(int records);
    bool cancelled() const { return m_cancelled; }
    int shown() const { return m_shown; }

private:
    QLabel* m_count;
    QProgressBar* m_bar;
    int m_total;
    int m_shown = -1;
    bool m_cancelled = false;
};
