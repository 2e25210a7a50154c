#pragma once
// The report template: pages of bands holding objects, all placed in millimetres. Plain data;
// loading and saving are in TemplateXml, layout in ReportEngine.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

enum class ReportObjectKind { Text, Line, Rect, Picture, Chart };
enum class ReportBandKind {
    ReportTitle,
    PageHeader,
    MasterData,
    DetailData,
    Child,
    PageFooter,
    ReportSummary
};

struct ChartSeriesDef {
    QString title;
    QString xExpr; // text with [expressions] naming a field of the chart's dataset
    QString yExpr;
    QString visibleExpr; // empty: always shown
    QColor color = Qt::blue;
    bool rightAxis = false;
    bool stairs = false;
};

struct ChartAxisDef {
    QString title;
    QString minExpr; // empty: automatic
    QString maxExpr;
    QString format; // display format of the tick labels
    bool grid = false;
};

struct ChartDef {
    QString dataset; // user name of the report dataset the series read
    QString title;
    bool legend = false;
    ChartAxisDef bottom, left, right;
    QVector<ChartSeriesDef> series;
};

struct ReportObject {
    ReportObjectKind kind = ReportObjectKind::Text;
    QString name;
    double left = 0, top = 0, width = 0, height = 0; // mm, relative to the band
    // Text
    QString text; // literal text with [expressions]
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10; // points
    bool bold = false, italic = false, underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool stretch = false; // grows downwards to fit its text
    QString format;       // display format applied to a lone expression's value
    // Frame and colours (text, rectangle; line uses frameColor/frameWidth)
    int frameLines = 0;      // bits: 1 left, 2 top, 4 right, 8 bottom
    double frameWidth = 0.2; // mm
    QColor frameColor = Qt::black;
    QColor textColor = Qt::black;
    QColor fillColor; // invalid: transparent
    // Picture
    QByteArray picture; // encoded image (PNG, JPEG ...)
    // Chart
    ChartDef chart;
};

struct ReportBand {
    ReportBandKind kind = ReportBandKind::MasterData;
    QString name;
    double height = 10; // mm
    QString dataset;    // master and detail data: user name of the dataset to iterate
    bool stretch = false;
    QVector<ReportObject> objects;
};

struct ReportPageDef {
    QString name = QStringLiteral("Seite1");
    double paperWidth = 210, paperHeight = 297; // mm, portrait measures
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QVector<ReportBand> bands;

    double width() const { return landscape ? paperHeight : paperWidth; }
    double height() const { return landscape ? paperWidth : paperHeight; }
};

struct ReportTemplate {
    QString title;
    QVector<ReportPageDef> pages{ReportPageDef()}; // a new template is one empty A4 page
};

// Names used in the file and shown to the operator.
QString bandKindName(ReportBandKind kind);
QString bandKindCaption(ReportBandKind kind); // German, for the designer
// Every band kind in the order the designer offers them.
const QVector<ReportBandKind>& allBandKinds();
bool bandKindFromName(const QString& name, ReportBandKind& kind);
QString objectKindName(ReportObjectKind kind);
bool objectKindFromName(const QString& name, ReportObjectKind& kind);
