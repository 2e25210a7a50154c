#pragma once
// The designer's page at true scale: bands stacked from the top margin, objects on them,
// a snapping grid; select by click, Shift-click and rubber band, move and resize with the
// mouse or the arrow keys, drag objects onto other bands, drag a band's lower edge to change
// its height, draw new objects with the current tool, drop data fields.
#include "designdocument.h"

#include <QWidget>
#include <optional>

class DesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit DesignCanvas(DesignDocument& doc, QWidget* parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // The next press draws an object of this kind; none: select and move.
    void setTool(std::optional<ReportObjectKind> kind)
    {
        m_tool = kind;
        setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
    }
    std::optional<ReportObjectKind> tool() const { return m_tool; }
    double pxPerMm() const;
    QPointF toMm(const QPointF& px) const { return px / pxPerMm(); }
    QPointF toPx(const QPointF& mm) const { return mm * pxPerMm(); }
    QSize sizeHint() const override;
    // A dragged field or variable let go at a point (px): a text object with its expression.
    bool dropText(const QPointF& px, const QString& text);

signals:
    void editRequested(const ObjectRef& ref);
    void toolUsed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Mode { None, Move, Resize, Rubber, Create, BandHeight };
    void paintObject(QPainter& p, const ReportObject& o, const QRectF& r);
    void paintRulers(QPainter& p, const QRectF& content);
    QRectF handleRect(const ObjectRef& ref) const; // the resize handle, in px
    int bandEdgeAt(const QPointF& px) const;       // band whose lower edge is there, else -1
    Qt::CursorShape cursorAt(const QPointF& px) const;
    double hitSlack() const; // mm around an object that still hits it
    // While a band edge is dragged: its height as it would be, and how far the bands below
    // it move with it (mm).
    double shownHeight(int band) const;
    double shownShift(int band) const;

    DesignDocument& m_doc;
    double m_zoom = 1;
    std::optional<ReportObjectKind> m_tool;
    Mode m_mode = Mode::None;
    QPointF m_pressMm, m_currentMm;
    ObjectRef m_resized;
    int m_band = -1; // the band whose edge is dragged
};
