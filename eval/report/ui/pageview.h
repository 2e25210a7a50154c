#pragma once
// One prepared page drawn at a zoom factor, as it prints; marks the text being searched.
#include "preparedreport.h"

#include <QWidget>

class PageView : public QWidget
{
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void setReport(const PreparedReport* report);
    void setPage(int page);
    int page() const { return m_page; }
    void setZoom(double zoom); // 1.0: true size on the screen
    double zoom() const { return m_zoom; }
    void setHighlight(const QString& text);
    QSizeF pageSizeMm() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PreparedReport* m_report = nullptr;
    int m_page = 0;
    double m_zoom = 1;
    QString m_highlight;
};
