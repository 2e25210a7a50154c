#pragma once
// The designer's document: a template being edited, the selection, and every change as a
// command with unlimited undo and redo. No widgets; the canvas and panels call these.
#include "reporttemplate.h"

#include <QObject>
#include <QRectF>
#include <QVector>

struct ObjectRef {
    int band = -1;
    int object = -1;
    bool operator==(const ObjectRef& o) const { return band == o.band && object == o.object; }
    bool valid() const { return band >= 0 && object >= 0; }
};

class DesignDocument : public QObject
{
    Q_OBJECT
public:
    enum class Align { Left, Top, Right, Bottom, HCenter, VCenter };

    explicit DesignDocument(QObject* parent = nullptr);

    void setTemplate(const ReportTemplate& tmpl, const QString& path);
    const ReportTemplate& tmpl() const { return m_tmpl; }
    const ReportPageDef& page() const { return m_tmpl.pages[m_page]; }
    int pageIndex() const { return m_page; }
    void setPageIndex(int page);
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }

    double grid() const { return m_grid; } // mm; 0 switches snapping off
    void setGrid(double mm);
    double snap(double mm) const;

    // Band layout on the design page: top of each band below the top margin, in mm.
    double bandTop(int band) const;
    QRectF objectRect(const ObjectRef& ref) const; // on the page, in mm
    const ReportObject* object(const ObjectRef& ref) const;
    // The object under a page point (topmost), else an invalid ref; the band under it too.
    // An object the point is inside wins; else one within slack mm (lines have no area).
    ObjectRef objectAt(const QPointF& mm, double slack = 1) const;
    int bandAt(const QPointF& mm) const;
    QVector<ObjectRef> objectsIn(const QRectF& mm) const;

    const QVector<ObjectRef>& selection() const { return m_selection; }
    void select(const QVector<ObjectRef>& refs);
    void toggle(const ObjectRef& ref);
    int selectedBand() const { return m_selectedBand; }
    void selectBand(int band);

    // Commands (each one undo step).
    int addPage();     // a new empty page after the current one, which it becomes
    void removePage(); // the current page, unless it is the only one
    int addBand(ReportBandKind kind, const QString& dataset = QString());
    void removeBand(int band);
    void setBand(int band, const ReportBand& value); // properties, objects kept
    void setPage(const ReportPageDef& value);        // paper, orientation, margins; bands kept
    ObjectRef addObject(int band, ReportObjectKind kind, const QRectF& rectInBand);
    ObjectRef addText(int band, const QPointF& atInBand, const QString& text);
    void setObject(const ObjectRef& ref, const ReportObject& value);
    void moveSelection(double dx, double dy);
    // A mouse drag of the selection: an object whose top lands on another band becomes that
    // band's, at the same place on the page.
    void dragSelection(double dx, double dy);
    int dragTarget(const ObjectRef& ref, double dx, double dy) const; // band it would land on
    // A band's lower edge dragged: snapped to the grid, never above its lowest object, so the
    // objects keep their places in it.
    void setBandHeight(int band, double height);
    double fitBandHeight(int band, double height) const;
    void resizeSelection(double dw, double dh);
    void setObjectRect(const ObjectRef& ref, const QRectF& rectInBand, bool toGrid = true);
    void deleteSelection();
    QString copySelection() const; // XML of the selected objects
    void cutSelection(QString& clip);
    QVector<ObjectRef> paste(const QString& clip, int band);
    void alignSelection(Align align);
    void sameSizeSelection(bool width, bool height);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();

    bool save(QString& error); // atomically to path()
    bool saveAs(const QString& path, QString& error);

signals:
    void changed();
    void selectionChanged();

private:
    struct State {
        ReportTemplate tmpl;
        QVector<ObjectRef> selection;
    };
    void step(QVector<State>& from, QVector<State>& to); // undo or redo
    void begin();                                        // snapshot before a command
    void commit();                                       // after it: modified, signals
    ReportBand& band(int index) { return m_tmpl.pages[m_page].bands[index]; }
    ReportObject* objectPtr(const ObjectRef& ref);
    void clampObject(int band, ReportObject& o) const;
    double lowestObject(int band) const; // bottom of its lowest object, 0 when empty
    // stem + the lowest number no band or object of the template uses yet, so the engine's
    // messages ("Diagramm „chart2“ ...") name one object.
    QString uniqueName(const QString& stem) const;
    void dropInvalidSelection();

    ReportTemplate m_tmpl;
    QString m_path;
    int m_page = 0;
    bool m_modified = false;
    double m_grid = 1;
    QVector<ObjectRef> m_selection;
    int m_selectedBand = -1;
    QVector<State> m_undo, m_redo;
};
