/*
 * Shows a PreparedReport one page at a time in a PageView inside a scroll area, with a tool bar
 * for printing, page setup, PDF export, saving and opening prepared reports, zoom, page navigation
 * and text search, and a label below for the report's messages or errors. The dialog owns the
 * report; the view gets a pointer to it, so after a load the pointer is passed again. m_fit
 * records whether the zoom follows the visible area: the viewport's resize events are filtered so
 * that whole-page and page-width zoom are recomputed, and done() stores that choice instead of a
 * number. One QPrinter is made on first use and kept, so page setup and print share its settings.
 */
#include "reportpreview.h"

#include "pagerenderer.h"
#include "pageview.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Settings group read in the constructor and written in done().
const char* const Group = "Vorschau";
}

ReportPreview::ReportPreview(PreparedReport report, const QString& title,
                             const QString& settingsFile, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)), m_title(title), m_settingsFile(settingsFile)
{
    setWindowTitle(QStringLiteral("Vorschau – %1").arg(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    build();
    // The view needs the report before updateNavigator, which reads the page count and the view's
    // current page and zoom.
    m_view->setReport(&m_report);
    updateNavigator();
    showMessages();

    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 900);
    resize(screen.width() * 8 / 10, screen.height() * 9 / 10);
    // The stored value decodes as follows: above zero is a fixed zoom, -1 is page width, and 0 is
    // the whole page. Zero is also the result when there is no settings file or no stored value.
    double zoom = 0;
    if (!m_settingsFile.isEmpty()) {
        QSettings s(m_settingsFile, QSettings::IniFormat);
        s.beginGroup(Group);
        restoreGeometry(s.value("Geometry").toByteArray());
        zoom = s.value("Zoom", 0.0).toDouble();
    }
    if (zoom > 0)
        setZoom(zoom);
    else if (zoom < 0)
        zoomPageWidth();
    else
        zoomWholePage();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    bar->addAction(QStringLiteral("Schließen"), this, &QDialog::accept);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Drucken…"), this, &ReportPreview::print)
        ->setShortcut(QKeySequence::Print);
    bar->addAction(QStringLiteral("Einrichten…"), this, &ReportPreview::pageSetup)
        ->setToolTip(QStringLiteral("Seite einrichten"));
    bar->addAction(QStringLiteral("PDF…"), this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Als PDF exportieren"),
                                         m_title + ".pdf", QStringLiteral("PDF-Dateien (*.pdf)"));
        if (!path.isEmpty())
            exportPdf(path);
    });
    bar->addAction(QStringLiteral("Speichern…"), this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Report speichern"), m_title + ".fp3",
                                         QStringLiteral("Gespeicherte Reports (*.fp3)"));
        if (!path.isEmpty())
            savePrepared(path);
    });
    bar->addAction(QStringLiteral("Öffnen…"), this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Report öffnen"), QString(),
                                         QStringLiteral("Gespeicherte Reports (*.fp3)"));
        if (!path.isEmpty())
            loadPrepared(path);
    });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Ganze Seite"), this, &ReportPreview::zoomWholePage);
    bar->addAction(QStringLiteral("Seitenbreite"), this, &ReportPreview::zoomPageWidth);
    bar->addAction(QStringLiteral("100 %"), this, [this] { setZoom(1.0); });
    bar->addAction(QStringLiteral("−"), this, [this] { setZoom(zoom() / 1.25); })
        ->setShortcut(QKeySequence::ZoomOut);
    bar->addAction(QStringLiteral("+"), this, [this] { setZoom(zoom() * 1.25); })
        ->setShortcut(QKeySequence::ZoomIn);
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setMinimumWidth(50);
    bar->addWidget(m_zoomLabel);
    bar->addSeparator();
    bar->addAction(QStringLiteral("|◀"), this, [this] { showPage(0); });
    bar->addAction(QStringLiteral("◀"), this, [this] { showPage(currentPage() - 1); })
        ->setShortcut(Qt::Key_PageUp);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    bar->addWidget(m_pageCount);
    bar->addAction(QStringLiteral("▶"), this, [this] { showPage(currentPage() + 1); })
        ->setShortcut(Qt::Key_PageDown);
    bar->addAction(QStringLiteral("▶|"), this, [this] { showPage(m_report.pageCount() - 1); });
    // The spin box counts from 1 and pages from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    bar->addSeparator();
    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(QStringLiteral("Text suchen"));
    m_find->setMinimumWidth(140);
    m_find->setMaximumWidth(200);
    bar->addWidget(m_find);
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(m_find->text()); });
    bar->addAction(QStringLiteral("Suchen"), this, [this] { findNext(m_find->text()); })
        ->setShortcut(QKeySequence::FindNext);
    auto* focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    // Ctrl+F and the like go to the search field and select what it holds, so a new text replaces
    // the old one.
    connect(focusFind, &QAction::triggered, m_find, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    addAction(focusFind);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView;
    m_scroll->setWidget(m_view);
    // Lets eventFilter see the viewport's resizes for the fitting zooms.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    m_messages = new QLabel(this);
    m_messages->setWordWrap(true);
    m_messages->setContentsMargins(6, 3, 6, 3);
    m_messages->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_messages);
}

int ReportPreview::currentPage() const
{
    return m_view->page();
}

void ReportPreview::showPage(int page)
{
    // Example: with 5 pages a request for page 7 shows page 4, and -1 shows page 0. An empty
    // report clamps to 0.
    page = qBound(0, page, qMax(0, m_report.pageCount() - 1));
    m_view->setPage(page);
    // Each page is shown from its top.
    m_scroll->verticalScrollBar()->setValue(0);
    updateNavigator();
}

void ReportPreview::updateNavigator()
{
    // Without the blocker, setValue would emit valueChanged and call showPage again.
    const QSignalBlocker block(m_pageBox);
    // The maximum stays at least 1 because the minimum is 1, even for an empty report.
    m_pageBox->setMaximum(qMax(1, m_report.pageCount()));
    m_pageBox->setValue(currentPage() + 1);
    m_pageCount->setText(QStringLiteral(" von %1 ").arg(m_report.pageCount()));
    m_zoomLabel->setText(QStringLiteral(" %1 % ").arg(qRound(zoom() * 100)));
}

void ReportPreview::showMessages()
{
    m_messages->setText(m_report.messages.join(QStringLiteral("\n")));
    // Report messages are shown in red; with none the label is hidden and its colour reset.
    m_messages->setStyleSheet(m_report.messages.isEmpty() ? QString()
                                                          : QStringLiteral("color: #a00000;"));
    m_messages->setVisible(!m_report.messages.isEmpty());
}

QString ReportPreview::messageLine() const
{
    return m_messages->text();
}

double ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::setZoom(double zoom)
{
    m_fit = Fit::None;
    m_view->setZoom(zoom);
    updateNavigator();
}

void ReportPreview::zoomWholePage()
{
    const QSizeF mm = m_view->pageSizeMm();
    // Example: an A4 page of 210 × 297 mm at 96 dpi, about 3.78 px/mm, is 794 × 1123 pixels. A
    // room of 792 × 592 gives min(0.998, 0.527), so 0.527.
    const double pxPerMm = m_view->logicalDpiX() / 25.4;
    const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
    m_view->setZoom(
        qMin(room.width() / (mm.width() * pxPerMm), room.height() / (mm.height() * pxPerMm)));
    m_fit = Fit::WholePage;
    updateNavigator();
}

void ReportPreview::zoomPageWidth()
{
    const QSizeF mm = m_view->pageSizeMm();
    const double pxPerMm = m_view->logicalDpiX() / 25.4;
    // Leaves room for the vertical scroll bar, which a page wider than it is tall at this zoom
    // usually needs.
    const int room =
        m_scroll->viewport()->width() - m_scroll->verticalScrollBar()->sizeHint().width() - 8;
    m_view->setZoom(room / (mm.width() * pxPerMm));
    m_fit = Fit::PageWidth;
    updateNavigator();
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The fitting zooms follow the visible area once it has its real size.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        if (m_fit == Fit::WholePage)
            zoomWholePage();
        else if (m_fit == Fit::PageWidth)
            zoomPageWidth();
    }
    return QDialog::eventFilter(watched, event);
}

bool ReportPreview::findNext(const QString& text)
{
    m_view->setHighlight(text);
    if (text.isEmpty())
        return false;
    // Search on from the next page unless the current one is the first hit.
    auto onPage = [&](int p) { return m_report.findText(text, p) == p; };
    // The last searched text is kept as a property of the view. A new text counts the current page
    // when it holds a hit; the same text again searches from the next page. Example: hits on pages
    // 2 and 5 with page 2 shown give 2, then 5, then "nicht gefunden", with no wrap to the start.
    const bool fresh = m_view->property("lastFind").toString() != text;
    m_view->setProperty("lastFind", text);
    const int from = fresh && onPage(currentPage()) ? currentPage() : currentPage() + 1;
    const int hit = m_report.findText(text, from);
    if (hit < 0) {
        m_messages->setVisible(true);
        // The not-found note uses the default colour, not the red of report messages; a later hit
        // shows the report's messages again.
        m_messages->setStyleSheet(QString());
        m_messages->setText(QStringLiteral("„%1“ nicht gefunden").arg(text));
        return false;
    }
    showPage(hit);
    showMessages();
    return true;
}

bool ReportPreview::failed(const QString& error)
{
    // Always returns false, so callers can write "operation || failed(error)" and still return the
    // result.
    m_messages->setVisible(true);
    m_messages->setText(error);
    return false;
}

bool ReportPreview::exportPdf(const QString& path)
{
    QString error;
    return exportReportPdf(m_report, path, error, m_title) || failed(error);
}

bool ReportPreview::savePrepared(const QString& path)
{
    QString error;
    return m_report.save(path, error) || failed(error);
}

bool ReportPreview::loadPrepared(const QString& path)
{
    QString error;
    // Loading into a separate object leaves the shown report as it was when the file cannot be
    // read.
    PreparedReport loaded;
    if (!loaded.load(path, error))
        return failed(error);
    m_report = std::move(loaded);
    m_view->setReport(&m_report);
    showPage(0);
    showMessages();
    return true;
}

void ReportPreview::printTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        failed(QStringLiteral("Drucken nicht möglich"));
        return;
    }
    // Default is every page. A page range is 1-based in the dialog, so it is shifted to 0-based
    // and its end is capped at the last page. Current page prints only the page shown. An empty
    // report gives to = -1 and prints nothing.
    int from = 0, to = m_report.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = qMin(to, printer.toPage() - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage();
    }
    bool first = true;
    for (int i = from; i <= to; ++i) {
        if (!first)
            printer.newPage();
        first = false;
        // The page at its true size on the paper; shrunk only where the paper is smaller.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        // Example: at 1200 dpi, k is about 47.24 pixels per mm, so a 210 mm page is 9921 pixels
        // wide.
        const double k = printer.resolution() / 25.4;
        QSizeF size(m_report.pages[i].width * k, m_report.pages[i].height * k);
        if (size.width() > paper.width() || size.height() > paper.height())
            size.scale(paper.size(), Qt::KeepAspectRatio);
        // The painter's origin is the printable area's corner; shifting by its negative top-left
        // puts the page at the paper's corner.
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        renderReportPage(painter, m_report, i,
                         QRectF(-page.left(), -page.top(), size.width(), size.height()));
    }
    painter.end();
}

void ReportPreview::print()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Paper size and orientation follow the first page. A wider than tall page, for example
        // 297 × 210 mm, is given as 210 × 297 mm with landscape orientation.
        if (m_report.pageCount() > 0) {
            const PreparedPage& p = m_report.pages[0];
            const bool landscape = p.width > p.height;
            m_printer->setPageSize(
                QPageSize(landscape ? QSizeF(p.height, p.width) : QSizeF(p.width, p.height),
                          QPageSize::Millimeter));
            m_printer->setPageOrientation(landscape ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
        }
        // Full-page mode makes the paper, not the printable area, the reference for the page
        // layout.
        m_printer->setFullPage(true);
        m_printer->setDocName(m_title);
    }
    QPrintDialog dialog(m_printer.get(), this);
    // Offers "current page" in the dialog; the page range is limited to 1 … page count, at least
    // 1.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, qMax(1, m_report.pageCount()));
    if (dialog.exec() == QDialog::Accepted)
        printTo(*m_printer);
}

void ReportPreview::pageSetup()
{
    if (!m_printer) {
        // A printer made here has no size from the report, and print() then keeps whatever the
        // operator chose in this dialog.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setFullPage(true);
    }
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.exec();
}

void ReportPreview::done(int result)
{
    // accept() and reject() both end here, so the state is stored however the dialog is closed. A
    // fitting zoom is stored as its code (0 or -1) so it fits the window again next time.
    if (!m_settingsFile.isEmpty()) {
        QSettings s(m_settingsFile, QSettings::IniFormat);
        s.beginGroup(Group);
        s.setValue("Geometry", saveGeometry());
        s.setValue("Zoom", m_fit == Fit::WholePage ? 0.0 : m_fit == Fit::PageWidth ? -1.0 : zoom());
    }
    QDialog::done(result);
}
