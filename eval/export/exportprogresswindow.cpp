/*
 * A window-modal dialog that shows the export's target file, a record count and a bar. The
 * export's progress callback calls step, which returns false once Abbrechen has been clicked.
 */
#include "exportprogresswindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ExportProgressWindow::ExportProgressWindow(QWidget* parent, const QString& fileName, int total)
    : QDialog(parent), m_count(new QLabel(this)), m_bar(new QProgressBar(this)), m_total(total)
{
    setObjectName(QStringLiteral("ExportProgressWindow"));
    setWindowTitle(QStringLiteral("Excelexport"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* target = new QLabel(QStringLiteral("Export nach<br>%1").arg(QDir::toNativeSeparators(fileName)), this);
    target->setTextFormat(Qt::RichText);
    layout->addWidget(target);
    layout->addWidget(m_count);
    // QProgressBar shows a busy indicator when minimum and maximum are both 0, so a total of zero
    // still gets the range 0..1.
    m_bar->setRange(0, qMax(total, 1));
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { m_cancelled = true; });
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

bool ExportProgressWindow::step(int records)
{
    // Only multiples of 1000 and the last record update the window: with a total of 2500, the
    // values 0, 1000, 2000 and 2500 are shown.
    if (records % 1000 != 0 && records != m_total)
        return !m_cancelled;
    m_shown = records;
    m_count->setText(QStringLiteral("%1 von %2 Datensätzen geschrieben").arg(records).arg(m_total));
    m_bar->setValue(records);
    // This lets a pending Cancel click run the lambda above, so the flag it sets is returned by
    // this same call.
    QApplication::processEvents();
    return !m_cancelled;
}
