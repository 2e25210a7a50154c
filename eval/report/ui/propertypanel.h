#pragma once
// Properties of what is selected in the designer: the first selected object, else the
// selected band, else the page. Every change goes to the document as one command.
#include "designdocument.h"

#include <QWidget>

class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    PropertyPanel(DesignDocument& doc, QWidget* parent = nullptr);
    // Inserts an expression at the cursor of the text being edited; false when none is.
    bool insertIntoText(const QString& expression);
    void focusText();
    // The first problem of the [expressions] in a text, or an empty text.
    static QString checkExpressions(const QString& text);

private:
    void rebuild();
    void buildObject(QFormLayout* form, const ObjectRef& ref);
    void buildBand(QFormLayout* form, int band);
    void buildPage(QFormLayout* form);
    void buildChart(QFormLayout* form, const ObjectRef& ref);

    DesignDocument& m_doc;
    QScrollArea* m_scroll;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_check = nullptr;
    bool m_rebuilding = false;
};
