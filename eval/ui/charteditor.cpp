/*
 * Builds a three-tab dialog (chart, series, axes) whose widgets write into the loaded KelmChart as
 * soon as the user changes them, with no apply step. load() fills every widget from the chart
 * while m_loading is set, because most of the setters it calls emit the same signals the user's
 * edits do, and the handlers would otherwise write the chart's own values back. loadAxis() does
 * the same for whichever axis the combo box selects, and applyAxis() copies all axis fields back
 * into that axis's settings. The chart is held through a QPointer, so every handler checks it
 * before use.
 */
#include "charteditor.h"

#include "formatspinbox.h"
#include "kelmchart.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// Indexed by axisChoice's current index, so its order must match the three combo items added
// below: 0 is the left axis, 1 the right and 2 the bottom.
const AxisSide kSides[] = {AxisSide::Left, AxisSide::Right, AxisSide::Bottom};
}

ChartEditor::ChartEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChartEditor1"));
    setWindowTitle(QStringLiteral("Charteditor"));
    resize(460, 380);
    auto* tabs = new QTabWidget;

    auto* chartPage = new QWidget;
    auto* chartForm = new QFormLayout(chartPage);
    title = new QLineEdit;
    chartForm->addRow(QStringLiteral("Titel"), title);
    legend = new QCheckBox(QStringLiteral("Legende anzeigen"));
    chartForm->addRow(legend);
    tabs->addTab(chartPage, QStringLiteral("Diagramm"));

    // Column 0 holds a checkable name item; columns 1 and 2 get a colour button and a width spin
    // box per row, which load() creates.
    seriesTable = new QTableWidget(0, 3);
    seriesTable->setHorizontalHeaderLabels(
        {QStringLiteral("Kurve"), QStringLiteral("Farbe"), QStringLiteral("Linienstärke")});
    seriesTable->horizontalHeader()->setStretchLastSection(true);
    seriesTable->verticalHeader()->hide();
    tabs->addTab(seriesTable, QStringLiteral("Kurven"));

    auto* axisPage = new QWidget;
    auto* axisForm = new QFormLayout(axisPage);
    axisChoice = new QComboBox;
    axisChoice->addItems({QStringLiteral("linke Achse"), QStringLiteral("rechte Achse"),
                          QStringLiteral("untere Achse")});
    axisForm->addRow(QStringLiteral("Achse"), axisChoice);
    axisTitle = new QLineEdit;
    axisForm->addRow(QStringLiteral("Titel"), axisTitle);
    axisMinimum = new FormatSpinBox;
    axisMinimum->setRange(-1e9, 1e9);
    axisForm->addRow(QStringLiteral("Minimum"), axisMinimum);
    axisMaximum = new FormatSpinBox;
    axisMaximum->setRange(-1e9, 1e9);
    axisForm->addRow(QStringLiteral("Maximum"), axisMaximum);
    axisAutomatic = new QCheckBox(QStringLiteral("automatisch"));
    axisForm->addRow(axisAutomatic);
    axisIncrement = new FormatSpinBox;
    // The increment cannot go below 0, and its row label treats 0 as automatic.
    axisIncrement->setRange(0, 1e9);
    axisIncrement->setFormat(QStringLiteral(",0.00"));
    axisForm->addRow(QStringLiteral("Inkrement (0 = automatisch)"), axisIncrement);
    axisFormat = new QLineEdit;
    axisForm->addRow(QStringLiteral("Format"), axisFormat);
    axisGrid = new QCheckBox(QStringLiteral("Gitterlinien"));
    axisForm->addRow(axisGrid);
    tabs->addTab(axisPage, QStringLiteral("Achsen"));

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // textEdited is emitted only for typing, not for setText() in load(), so this handler needs no
    // m_loading check.
    connect(title, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_chart)
            m_chart->setTitle(t);
    });
    // toggled is also emitted by setChecked() in load(); m_loading stops that from writing the
    // value back to the chart.
    connect(legend, &QCheckBox::toggled, this, [this](bool on) {
        if (m_chart && !m_loading)
            m_chart->setLegendShown(on);
    });
    // itemChanged also fires while load() inserts items and sets their check state. Only column 0
    // is checkable, so other columns are ignored.
    connect(seriesTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_chart && !m_loading && item->column() == 0)
            m_chart->setSeriesActive(item->row(), item->checkState() == Qt::Checked);
    });
    // Changing the axis reloads the fields from the chart instead of applying them, so the values
    // of the previous axis are not written onto the new one.
    connect(axisChoice, &QComboBox::currentIndexChanged, this, &ChartEditor::loadAxis);
    for (QLineEdit* e : {axisTitle, axisFormat})
        connect(e, &QLineEdit::textEdited, this, &ChartEditor::applyAxis);
    // valueChanged is also emitted by setValue() in loadAxis(); applyAxis() returns early while
    // m_loading is set.
    for (FormatSpinBox* b : {axisMinimum, axisMaximum, axisIncrement})
        connect(b, &QDoubleSpinBox::valueChanged, this, &ChartEditor::applyAxis);
    for (QCheckBox* c : {axisAutomatic, axisGrid})
        connect(c, &QCheckBox::toggled, this, &ChartEditor::applyAxis);
}

// chart must not be null, since it is dereferenced at once. The series rows are rebuilt each time;
// each colour and width lambda captures its row index by value and addresses series i of m_chart.
void ChartEditor::load(KelmChart* chart)
{
    m_chart = chart;
    // Set before the first setter, because every setter below may emit a signal that reaches a
    // handler.
    m_loading = true;
    title->setText(chart->title());
    legend->setChecked(chart->legendShown());
    seriesTable->setRowCount(chart->seriesCount());
    for (int i = 0; i < chart->seriesCount(); ++i) {
        auto* name = new QTableWidgetItem(chart->seriesTitle(i));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        name->setCheckState(chart->seriesActive(i) ? Qt::Checked : Qt::Unchecked);
        seriesTable->setItem(i, 0, name);
        auto* colour = new QPushButton;
        colour->setStyleSheet("background-color: " + chart->seriesColour(i).name());
        connect(colour, &QPushButton::clicked, this, [this, i] { chooseColour(i); });
        seriesTable->setCellWidget(i, 1, colour);
        auto* width = new QDoubleSpinBox;
        width->setRange(0, 10);
        width->setDecimals(1);
        width->setValue(chart->seriesWidth(i));
        connect(width, &QDoubleSpinBox::valueChanged, this, [this, i](double w) {
            if (m_chart && !m_loading)
                m_chart->setSeriesWidth(i, w);
        });
        seriesTable->setCellWidget(i, 2, width);
    }
    // Cleared before loadAxis(), which sets and clears the flag itself.
    m_loading = false;
    loadAxis();
}

void ChartEditor::edit(KelmChart* chart)
{
    load(chart);
    // exec() blocks until the dialog closes. Edits have already reached the chart, so the caller
    // only reacts to the close.
    exec();
}

void ChartEditor::loadAxis()
{
    if (!m_chart)
        return;
    m_loading = true;
    // qMax maps the combo's -1 (no current item) to index 0, the left axis, so the lookup stays
    // inside kSides.
    const AxisSettings s = m_chart->axisSettings(kSides[qMax(0, axisChoice->currentIndex())]);
    axisTitle->setText(s.title);
    axisFormat->setText(s.format);
    axisMinimum->setFormat(s.format);
    axisMaximum->setFormat(s.format);
    axisMinimum->setValue(s.minimum);
    axisMaximum->setValue(s.maximum);
    axisAutomatic->setChecked(s.automatic);
    axisIncrement->setValue(s.increment);
    axisGrid->setChecked(s.grid);
    m_loading = false;
}

void ChartEditor::applyAxis()
{
    if (!m_chart || m_loading)
        return;
    const AxisSide side = kSides[qMax(0, axisChoice->currentIndex())];
    // Starts from the chart's current settings so that fields without a widget here keep their
    // values. All seven edited fields are written back together.
    AxisSettings s = m_chart->axisSettings(side);
    s.title = axisTitle->text();
    s.format = axisFormat->text();
    s.minimum = axisMinimum->value();
    s.maximum = axisMaximum->value();
    s.automatic = axisAutomatic->isChecked();
    s.increment = axisIncrement->value();
    s.grid = axisGrid->isChecked();
    m_chart->setAxisSettings(side, s);
    // With automatic scaling, the range the chart now holds is read back into the minimum and
    // maximum boxes. m_loading keeps these setValue() calls from re-entering applyAxis().
    if (s.automatic) {
        m_loading = true;
        const AxisSettings now = m_chart->axisSettings(side);
        axisMinimum->setValue(now.minimum);
        axisMaximum->setValue(now.maximum);
        m_loading = false;
    }
}

void ChartEditor::chooseColour(int row)
{
    if (!m_chart)
        return;
    const QColor c = QColorDialog::getColor(m_chart->seriesColour(row), this);
    // QColorDialog::getColor returns an invalid colour when the user cancels, which leaves the
    // chart unchanged.
    if (!c.isValid())
        return;
    m_chart->setSeriesColour(row, c);
    // qobject_cast yields null when the cell holds no button, and the restyle is then skipped.
    if (auto* b = qobject_cast<QPushButton*>(seriesTable->cellWidget(row, 1)))
        b->setStyleSheet("background-color: " + c.name());
}
