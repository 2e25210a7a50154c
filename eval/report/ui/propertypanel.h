#pragma once
// Properties of what is selected in the designer: the first selected object, else the
// selected band, else the page. Every change goes to the document as one command, as soon as
// the operator leaves the field (or presses Enter); no extra button needs pressing.
#include "designdocument.h"

#include <QWidget>
#include <functional>

class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTimer;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void flushRebuild();
    // A change made from this form: the form already shows it, so it stays (with the focus
    // where the operator put it) unless the document had to adjust the values.
    void applyObject(const ObjectRef& ref, const ReportObject& value);
    void keepForm(bool shownAsStored);
    void buildObject(QFormLayout* form, const ObjectRef& ref);
    void buildBand(QFormLayout* form, int band);
    void buildPage(QFormLayout* form);
    void buildChart(QFormLayout* form, const ObjectRef& ref);

    DesignDocument& m_doc;
    QScrollArea* m_scroll;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_check = nullptr;
    bool m_rebuilding = false;
    QTimer* m_rebuildTimer;
    bool m_keepForm = false;
    QVector<ObjectRef> m_shownSelection;
    int m_shownBand = -1, m_shownPage = 0;
    std::function<void()> m_applyText; // the text editor's contents into its object
};
