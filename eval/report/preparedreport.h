#pragma once
// A report laid out into pages: positioned items in millimetres, ready for the one page
// rendering function. Styles, pictures and charts are held once and referred to by index;
// chart columns are shared with the dataset, not copied.
#include "reportdataset.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

struct PreparedStyle {
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false, italic = false, underline = false;
    QColor textColor = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    int frameLines = 0;
    double frameWidth = 0.2;
    QColor frameColor = Qt::black;
    QColor fillColor;
};

struct PreparedAxis {
    QString title;
    double min = qQNaN(), max = qQNaN(); // NaN: automatic
    QString format;
    bool grid = false;
};

struct PreparedSeries {
    QString title;
    QColor color;
    bool rightAxis = false;
    bool stairs = false;
    ReportColumn x, y;
};

struct PreparedChart {
    QString title;
    bool legend = false;
    PreparedAxis bottom, left, right;
    QVector<PreparedSeries> series;
};

struct PreparedItem {
    enum class Kind : quint8 { Text, Line, Rect, Picture, Chart };
    Kind kind = Kind::Text;
    int style = 0; // index into styles
    int ref = -1;  // index into pictures or charts
    QRectF rect;   // mm on the page; a line runs from top-left to bottom-right
    QString text;
};

struct PreparedPage {
    double width = 210, height = 297; // mm
    QVector<PreparedItem> items;
};

class PreparedReport
{
public:
    QVector<PreparedPage> pages;
    QVector<PreparedStyle> styles;
    QVector<QImage> pictures;
    QVector<PreparedChart> charts;
    QStringList messages; // expression and data errors met while preparing

    int pageCount() const { return int(pages.size()); }
    // The whole prepared report in a file of its own, to be shown again without the data.
    bool save(const QString& path, QString& error) const;
    bool load(const QString& path, QString& error);
    // Pages holding a text, from a page on, wrapping round; -1 when none.
    int findText(const QString& text, int fromPage) const;
};
