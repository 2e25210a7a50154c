#pragma once
// The report designer: page canvas, data tree, property panel, tool bar. Modal; saves to the
// template's file atomically; asks before closing with unsaved changes; its window state
// lives in "frxrep.ini".
#include "designdocument.h"

#include <QDialog>

class DesignCanvas;
class DataTree;
class PropertyPanel;
class QAction;
class QScrollArea;
class TVxFr4;

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(TVxFr4& wrapper, const ReportTemplate& tmpl, const QString& path,
                   QWidget* parent = nullptr);

    DesignDocument& document() { return m_doc; }
    DesignCanvas* canvas() const { return m_canvas; }
    bool save();
    void preview();
    // Closing: true when it may close (saved, discarded, or nothing changed).
    bool mayClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build();
    void addPicture();
    void fitPageWidth();
    void updateTitle();
    void storeState();
    void commitEdits();

    TVxFr4& m_wrapper;
    DesignDocument m_doc;
    DesignCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    DataTree* m_tree = nullptr;
    PropertyPanel* m_panel = nullptr;
    QString m_clip;
    QAction* m_gridAction = nullptr;
};
