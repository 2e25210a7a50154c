#pragma once
// The report preview: pages exactly as printed, the whole page at first, zoom, a page
// navigator, find, printing through the system's dialog with page setup, PDF export, and
// saving and loading a prepared report. Zoom and geometry live in "frxrep.ini".
#include "preparedreport.h"

#include <QDialog>
#include <memory>

class PageView;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(PreparedReport report, const QString& title, const QString& settingsFile,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    int currentPage() const;
    void showPage(int page);
    void zoomWholePage();
    void zoomPageWidth();
    void setZoom(double zoom);
    double zoom() const;
    bool findNext(const QString& text);
    bool exportPdf(const QString& path);
    bool savePrepared(const QString& path);
    bool loadPrepared(const QString& path);
    void print();
    void pageSetup();
    const PreparedReport& report() const { return m_report; }
    QString messageLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void build();
    void updateNavigator();
    void showMessages();
    void printTo(QPrinter& printer);
    bool failed(const QString& error); // shows it in the message line

    PreparedReport m_report;
    QString m_title;
    QString m_settingsFile;
    std::unique_ptr<QPrinter> m_printer;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QLabel* m_messages = nullptr;
    QLineEdit* m_find = nullptr;
    QLabel* m_zoomLabel = nullptr;
    enum class Fit { None, WholePage, PageWidth } m_fit = Fit::WholePage;
};
