/*
 * Builds an editing form for whatever the document has selected: the first selected object, else
 * the selected band, else the page. The form sits in a scroll area and is replaced on each
 * rebuild. Every editor writes back through a lambda that re-reads the current value from the
 * document, changes only its own fields and stores it, and applyObject drops edits that serialize
 * identically. Document signals schedule a rebuild on a zero-interval single-shot timer. keepForm
 * lets an edit the document stored as entered skip that rebuild, so focus and typing survive.
 */
#include "propertypanel.h"

#include "reportexpression.h"
#include "templatexml.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace
{
// The range runs from −max to max with one decimal. With keyboard tracking off, valueChanged fires
// once typing ends (Enter or focus loss), not on every keystroke, so a typed number makes one
// edit.
QDoubleSpinBox* mmBox(double value, double max = 2000)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(-max, max);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

PropertyPanel::PropertyPanel(DesignDocument& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    layout->addWidget(m_scroll);
    // Rebuilt after the event that changed the document has finished with the old editors.
    m_rebuildTimer = new QTimer(this);
    m_rebuildTimer->setSingleShot(true);
    m_rebuildTimer->setInterval(0);
    connect(m_rebuildTimer, &QTimer::timeout, this, &PropertyPanel::rebuild);
    // Several signals raised within one event restart the same timer, so they fold into a single
    // rebuild.
    auto later = [this] { m_rebuildTimer->start(); };
    connect(&doc, &DesignDocument::selectionChanged, this, later);
    connect(&doc, &DesignDocument::changed, this, later);
    // The first form is built at once, not on the timer.
    rebuild();
}

// Set by an apply step after storing; the next rebuild clears it and is skipped only while the
// selection, band and page are still the ones shown.
void PropertyPanel::keepForm(bool shownAsStored)
{
    m_keepForm = shownAsStored;
}

namespace
{
void showColour(QTableWidgetItem* item, const QColor& c)
{
    // The cell text is the colour name that applyChart parses back. The text turns white below
    // lightness 128 so it stays readable on dark fills.
    item->setText(c.name());
    item->setBackground(c);
    item->setForeground(c.lightness() < 128 ? Qt::white : Qt::black);
}

QByteArray objectXml(const ReportObject& o)
{
    // Wraps the object alone in a default template and serializes it, so two objects compare equal
    // exactly when their serialized forms match.
    ReportTemplate t;
    t.pages[0].bands.append(ReportBand());
    t.pages[0].bands[0].objects.append(o);
    return TemplateXml::serialize(t);
}
} // namespace

void PropertyPanel::applyObject(const ObjectRef& ref, const ReportObject& v)
{
    // Leaving a field unchanged is no edit: no undo step, no unsaved-changes question.
    if (!m_doc.object(ref) || objectXml(*m_doc.object(ref)) == objectXml(v))
        return;
    m_doc.setObject(ref, v);
    // If the document stored any of the four geometry values differently from what was entered,
    // the form is rebuilt to show the stored ones. Otherwise the pending rebuild is skipped and
    // the editor keeps focus.
    const ReportObject* now = m_doc.object(ref);
    keepForm(now && now->left == v.left && now->top == v.top && now->width == v.width &&
             now->height == v.height);
}

bool PropertyPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the text editor applies its text, so clicking elsewhere keeps what was typed. The
    // event still goes on to the base filter.
    if (watched == m_text && event->type() == QEvent::FocusOut && m_applyText)
        m_applyText();
    return QWidget::eventFilter(watched, event);
}

QString PropertyPanel::checkExpressions(const QString& text)
{
    // Parses each expression part and returns the first failure as the part in brackets followed
    // by the parser's message. An empty result means every part parsed, and text with no
    // expressions also gives one.
    for (const TextPiece& p : splitExpressionText(text)) {
        if (!p.isExpression)
            continue;
        ReportExpression e;
        QString error;
        if (!e.parse(p.text, error))
            return QStringLiteral("[%1]: %2").arg(p.text, error);
    }
    return {};
}

void PropertyPanel::flushRebuild()
{
    // The form of the object just selected, not the one it replaces.
    if (m_rebuildTimer->isActive()) {
        // Stopping first keeps the timer from running the same rebuild a second time.
        m_rebuildTimer->stop();
        rebuild();
    }
}

bool PropertyPanel::insertIntoText(const QString& expression)
{
    // Returns false when the current form has no text editor. Otherwise the text goes in at the
    // cursor; that fires textChanged, and textChanged starts the pause timer that applies it.
    flushRebuild();
    if (!m_text)
        return false;
    m_text->insertPlainText(expression);
    m_text->setFocus();
    return true;
}

void PropertyPanel::focusText()
{
    flushRebuild();
    if (m_text)
        m_text->setFocus();
}

void PropertyPanel::rebuild()
{
    // Guards against re-entry while the old form is being replaced.
    if (m_rebuilding)
        return;
    // Compares what the document selects now with what the form was built for.
    const bool sameTarget = m_doc.selection() == m_shownSelection &&
                            m_doc.selectedBand() == m_shownBand && m_doc.pageIndex() == m_shownPage;
    // std::exchange clears the keep flag on every run, so one apply skips at most one rebuild. A
    // new selection, band or page rebuilds regardless of the flag.
    if (std::exchange(m_keepForm, false) && sameTarget)
        return;
    m_shownSelection = m_doc.selection();
    m_shownBand = m_doc.selectedBand();
    m_shownPage = m_doc.pageIndex();
    m_rebuilding = true;
    // setWidget destroys the old content with its editors. Removing the filter and clearing these
    // pointers first stops a focus-out during teardown, or a later insert, from reaching them.
    if (m_text)
        m_text->removeEventFilter(this);
    m_applyText = nullptr;
    m_text = nullptr;
    m_check = nullptr;
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    // With several objects selected, only the first gets a form.
    if (!m_doc.selection().isEmpty())
        buildObject(form, m_doc.selection().first());
    else if (m_doc.selectedBand() >= 0)
        buildBand(form, m_doc.selectedBand());
    else
        buildPage(form);
    m_scroll->setWidget(content);
    m_rebuilding = false;
}

void PropertyPanel::buildPage(QFormLayout* form)
{
    // Supplies the initial values only; apply re-reads the page, so fields this form does not show
    // keep their stored values.
    const ReportPageDef p = m_doc.page();
    form->addRow(new QLabel(QStringLiteral("<b>Seite</b>")));
    auto* width = mmBox(p.paperWidth, 5000);
    auto* height = mmBox(p.paperHeight, 5000);
    auto* landscape = new QCheckBox(QStringLiteral("Querformat"));
    landscape->setChecked(p.landscape);
    auto *left = mmBox(p.marginLeft), *top = mmBox(p.marginTop), *right = mmBox(p.marginRight),
         *bottom = mmBox(p.marginBottom);
    form->addRow(QStringLiteral("Papierbreite"), width);
    form->addRow(QStringLiteral("Papierhöhe"), height);
    form->addRow(QString(), landscape);
    form->addRow(QStringLiteral("Rand links"), left);
    form->addRow(QStringLiteral("Rand oben"), top);
    form->addRow(QStringLiteral("Rand rechts"), right);
    form->addRow(QStringLiteral("Rand unten"), bottom);
    auto apply = [=] {
        ReportPageDef v = m_doc.page();
        v.paperWidth = width->value();
        v.paperHeight = height->value();
        v.landscape = landscape->isChecked();
        v.marginLeft = left->value();
        v.marginTop = top->value();
        v.marginRight = right->value();
        v.marginBottom = bottom->value();
        m_doc.setPage(v);
        // The form is kept unless the stored paper width or height differs from what was entered.
        // Margins and orientation are not compared.
        keepForm(m_doc.page().paperWidth == v.paperWidth &&
                 m_doc.page().paperHeight == v.paperHeight);
    };
    // Every spin box and the checkbox run the same apply, which writes all seven values together.
    for (QDoubleSpinBox* b : {width, height, left, top, right, bottom})
        connect(b, &QDoubleSpinBox::valueChanged, this, apply);
    connect(landscape, &QCheckBox::toggled, this, apply);
}

void PropertyPanel::buildBand(QFormLayout* form, int index)
{
    // Supplies the initial values only; apply re-reads the band at index when it runs.
    const ReportBand b = m_doc.page().bands[index];
    form->addRow(new QLabel(QStringLiteral("<b>Bereich</b>")));
    auto* kind = new QComboBox;
    for (const ReportBandKind k : allBandKinds()) {
        // The kind's integer value rides along as item data, and apply converts it back.
        kind->addItem(bandKindCaption(k), int(k));
        if (k == b.kind)
            kind->setCurrentIndex(kind->count() - 1);
    }
    auto* name = new QLineEdit(b.name);
    auto* height = mmBox(b.height);
    // Positions may go negative, but a band height stops at zero.
    height->setMinimum(0);
    auto* dataset = new QLineEdit(b.dataset);
    dataset->setPlaceholderText(QStringLiteral("z. B. PrintMessdaten"));
    form->addRow(QStringLiteral("Art"), kind);
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Höhe"), height);
    form->addRow(QStringLiteral("Datensatz"), dataset);
    auto apply = [=] {
        // For an index no longer in the list, value() yields a default band as the base.
        ReportBand v = m_doc.page().bands.value(index);
        v.kind = ReportBandKind(kind->currentData().toInt());
        v.name = name->text();
        v.height = height->value();
        v.dataset = dataset->text().trimmed();
        m_doc.setBand(index, v);
        keepForm(m_doc.page().bands.value(index).height == v.height);
    };
    // activated fires only on a choice by the user, not on the setCurrentIndex above.
    // editingFinished waits until the line edit is left or confirmed.
    connect(kind, &QComboBox::activated, this, apply);
    connect(name, &QLineEdit::editingFinished, this, apply);
    connect(height, &QDoubleSpinBox::valueChanged, this, apply);
    connect(dataset, &QLineEdit::editingFinished, this, apply);
}

void PropertyPanel::buildObject(QFormLayout* form, const ObjectRef& ref)
{
    const ReportObject* current = m_doc.object(ref);
    // A reference that no longer resolves gets an empty form.
    if (!current)
        return;
    const ReportObject o = *current;
    // The list is indexed by the kind's integer value, and value() gives an empty caption for
    // values beyond it.
    static const QStringList kinds{QStringLiteral("Text"), QStringLiteral("Linie"),
                                   QStringLiteral("Rechteck"), QStringLiteral("Bild"),
                                   QStringLiteral("Diagramm")};
    form->addRow(new QLabel(
        QStringLiteral("<b>%1</b> %2").arg(kinds.value(int(o.kind)), o.name.toHtmlEscaped())));
    auto *left = mmBox(o.left), *top = mmBox(o.top), *width = mmBox(o.width),
         *height = mmBox(o.height);
    form->addRow(QStringLiteral("Links"), left);
    form->addRow(QStringLiteral("Oben"), top);
    form->addRow(QStringLiteral("Breite"), width);
    form->addRow(QStringLiteral("Höhe"), height);
    auto geometry = [=] {
        // Every handler below re-reads the object, because the form can outlive it until the next
        // rebuild.
        if (!m_doc.object(ref))
            return; // gone meanwhile (undo, delete): nothing to apply
        ReportObject v = *m_doc.object(ref);
        v.left = left->value();
        v.top = top->value();
        v.width = width->value();
        v.height = height->value();
        applyObject(ref, v);
    };
    for (QDoubleSpinBox* b : {left, top, width, height})
        connect(b, &QDoubleSpinBox::valueChanged, this, geometry);

    // Frame and colours apply to every kind.
    auto* frame = new QWidget;
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(0, 0, 0, 0);
    QList<QCheckBox*> sides;
    // Each side is one bit of frameLines: 1 left, 2 top, 4 right, 8 bottom, so 5 means left and
    // right. The bit is kept on the checkbox as a property for applyFrame.
    for (const auto& [bit, label] :
         QList<std::pair<int, QString>>{{1, "links"}, {2, "oben"}, {4, "rechts"}, {8, "unten"}}) {
        auto* c = new QCheckBox(label);
        c->setChecked(o.frameLines & bit);
        c->setProperty("bit", bit);
        frameRow->addWidget(c);
        sides.append(c);
    }
    auto* frameWidth = mmBox(o.frameWidth, 50);
    frameWidth->setMinimum(0);
    frameWidth->setDecimals(2);
    // For a line only the width box is placed, under the line-width label. The side checkboxes are
    // not added to the form.
    form->addRow(o.kind == ReportObjectKind::Line ? QStringLiteral("Linienstärke")
                                                  : QStringLiteral("Rahmen"),
                 o.kind == ReportObjectKind::Line ? static_cast<QWidget*>(frameWidth) : frame);
    if (o.kind != ReportObjectKind::Line)
        form->addRow(QStringLiteral("Rahmenstärke"), frameWidth);
    auto applyFrame = [=] {
        if (!m_doc.object(ref))
            return; // gone meanwhile (undo, delete): nothing to apply
        ReportObject v = *m_doc.object(ref);
        // frameLines is rebuilt from the checked boxes, so unchecked sides are cleared.
        v.frameLines = 0;
        for (QCheckBox* c : sides)
            if (c->isChecked())
                v.frameLines |= c->property("bit").toInt();
        v.frameWidth = frameWidth->value();
        applyObject(ref, v);
    };
    for (QCheckBox* c : sides)
        connect(c, &QCheckBox::toggled, this, applyFrame);
    connect(frameWidth, &QDoubleSpinBox::valueChanged, this, applyFrame);
    // A pointer-to-member lets one helper edit the frame, fill or text colour. Cancelling the
    // dialog gives an invalid colour and stores nothing.
    auto colourButton = [=](const QString& label, QColor ReportObject::*member) {
        auto* b = new QPushButton(label);
        connect(b, &QPushButton::clicked, this, [=] {
            if (!m_doc.object(ref))
                return; // gone meanwhile (undo, delete): nothing to apply
            ReportObject v = *m_doc.object(ref);
            const QColor c =
                QColorDialog::getColor(v.*member, this, label, QColorDialog::ShowAlphaChannel);
            if (c.isValid()) {
                v.*member = c;
                applyObject(ref, v);
            }
        });
        return b;
    };
    auto* colours = new QWidget;
    auto* colourRow = new QHBoxLayout(colours);
    colourRow->setContentsMargins(0, 0, 0, 0);
    colourRow->addWidget(colourButton(QStringLiteral("Rahmenfarbe"), &ReportObject::frameColor));
    colourRow->addWidget(colourButton(QStringLiteral("Füllfarbe"), &ReportObject::fillColor));
    if (o.kind == ReportObjectKind::Text)
        colourRow->addWidget(
            colourButton(QStringLiteral("Schriftfarbe"), &ReportObject::textColor));
    form->addRow(QStringLiteral("Farben"), colours);

    // A chart gets its own rows and no text or font rows; other kinds besides text stop after the
    // colours.
    if (o.kind == ReportObjectKind::Chart) {
        buildChart(form, ref);
        return;
    }
    if (o.kind != ReportObjectKind::Text)
        return;

    // Kept in a member so insertIntoText, focusText and eventFilter can reach it.
    m_text = new QPlainTextEdit(o.text);
    m_text->setMinimumHeight(70);
    m_check = new QLabel;
    m_check->setWordWrap(true);
    auto* applyText = new QPushButton(QStringLiteral("Text übernehmen"));
    // The engine's functions, inserted at the cursor as a bracketed expression to complete.
    auto* functions = new QComboBox;
    functions->addItem(QStringLiteral("Funktion einfügen …"));
    const QList<std::pair<QString, QString>> known{
        {QStringLiteral("IIF(Bedingung, dann, sonst)"),
         QStringLiteral("[IIF(KELMEVAL.Kanal1Aaktiv, 'ja', 'nein')]")},
        {QStringLiteral("FormatFloat(Format, Zahl)"),
         QStringLiteral("[FormatFloat(',0.00', PrintAuftrag.\"U_S\")]")},
        {QStringLiteral("FormatDateTime(Format, Datum)"),
         QStringLiteral("[FormatDateTime('dd.mm.yyyy hh:nn', PrintAuftrag.\"DATUM\")]")},
        {QStringLiteral("Round(Zahl, Stellen)"), QStringLiteral("[Round(KELMEVAL.IMax, 0)]")},
        {QStringLiteral("Max(Datenfeld)"), QStringLiteral("[Max(PrintMessdaten.\"I_DRM_SUM\")]")},
        {QStringLiteral("Min(Datenfeld)"), QStringLiteral("[Min(PrintMessdaten.\"I_DRM_SUM\")]")},
        {QStringLiteral("Seite / Seitenzahl"), QStringLiteral("Seite [Page#] von [TotalPages#]")},
        {QStringLiteral("Datum, Uhrzeit"), QStringLiteral("[Date] [Time]")},
        {QStringLiteral("Copy(Text, ab, Anzahl)"),
         QStringLiteral("[Copy(PrintAuftrag.\"MESSNR\", 1, 4)]")},
        {QStringLiteral("UpperCase(Text)"),
         QStringLiteral("[UpperCase(PrintAuftrag.\"BEDIENER\")]")}};
    // The label is shown and the snippet is stored as item data. Index 0 is the prompt and carries
    // no data.
    for (const auto& [label, snippet] : known)
        functions->addItem(label, snippet);
    // The box goes back to the prompt after each choice, so the same entry can be picked again.
    connect(functions, &QComboBox::activated, this, [this, functions](int i) {
        if (i > 0)
            insertIntoText(functions->itemData(i).toString());
        functions->setCurrentIndex(0);
    });
    form->addRow(QStringLiteral("Text"), m_text);
    form->addRow(QString(), functions);
    form->addRow(QString(), m_check);
    form->addRow(QString(), applyText);
    // Runs once at build time and on every keystroke. It only reports the result and stores
    // nothing.
    auto check = [this] {
        const QString problem = checkExpressions(m_text->toPlainText());
        m_check->setText(problem.isEmpty() ? QStringLiteral("Ausdrücke in Ordnung") : problem);
        m_check->setStyleSheet(problem.isEmpty() ? QStringLiteral("color: #006000;")
                                                 : QStringLiteral("color: #b00000;"));
    };
    connect(m_text, &QPlainTextEdit::textChanged, this, check);
    check();
    // The lambda captures this local pointer rather than m_text, which a rebuild sets to null.
    QPlainTextEdit* text = m_text;
    // Focus-out, the button and the pause timer all call this. Comparing with the stored text
    // first makes repeats of the same text do nothing.
    m_applyText = [=] {
        if (!m_doc.object(ref) || m_doc.object(ref)->text == text->toPlainText())
            return; // gone meanwhile (undo, delete) or unchanged: nothing to apply
        ReportObject v = *m_doc.object(ref);
        v.text = text->toPlainText();
        applyObject(ref, v);
    };
    m_text->installEventFilter(this);
    connect(applyText, &QPushButton::clicked, this, [this] { m_applyText(); });
    // The page shows the text soon after a pause in typing, not only when the field is left.
    auto* pause = new QTimer(m_text);
    pause->setSingleShot(true);
    pause->setInterval(800);
    // Each keystroke restarts the 800 ms wait, so the text is applied 800 ms after the last
    // change.
    connect(m_text, &QPlainTextEdit::textChanged, pause, qOverload<>(&QTimer::start));
    connect(pause, &QTimer::timeout, this, [this] {
        if (m_applyText)
            m_applyText();
    });

    auto* font = new QFontComboBox;
    font->setCurrentFont(QFont(o.fontFamily));
    auto* size = new QDoubleSpinBox;
    size->setRange(1, 400);
    size->setSuffix(QStringLiteral(" pt"));
    size->setValue(o.fontSize);
    size->setKeyboardTracking(false);
    auto* bold = new QCheckBox(QStringLiteral("fett"));
    bold->setChecked(o.bold);
    auto* italic = new QCheckBox(QStringLiteral("kursiv"));
    italic->setChecked(o.italic);
    auto* underline = new QCheckBox(QStringLiteral("unterstrichen"));
    underline->setChecked(o.underline);
    auto* styleRow = new QWidget;
    auto* styleLayout = new QHBoxLayout(styleRow);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    styleLayout->addWidget(bold);
    styleLayout->addWidget(italic);
    styleLayout->addWidget(underline);
    auto* hAlign = new QComboBox;
    hAlign->addItem(QStringLiteral("links"), int(Qt::AlignLeft));
    hAlign->addItem(QStringLiteral("zentriert"), int(Qt::AlignHCenter));
    hAlign->addItem(QStringLiteral("rechts"), int(Qt::AlignRight));
    hAlign->addItem(QStringLiteral("Blocksatz"), int(Qt::AlignJustify));
    // The stored alignment is split by mask between the two boxes. A value not found there makes
    // findData return −1, and qMax turns that into the first entry.
    hAlign->setCurrentIndex(qMax(0, hAlign->findData(int(o.align & Qt::AlignHorizontal_Mask))));
    auto* vAlign = new QComboBox;
    vAlign->addItem(QStringLiteral("oben"), int(Qt::AlignTop));
    vAlign->addItem(QStringLiteral("mittig"), int(Qt::AlignVCenter));
    vAlign->addItem(QStringLiteral("unten"), int(Qt::AlignBottom));
    vAlign->setCurrentIndex(qMax(0, vAlign->findData(int(o.align & Qt::AlignVertical_Mask))));
    auto* wrap = new QCheckBox(QStringLiteral("Zeilenumbruch"));
    wrap->setChecked(o.wordWrap);
    auto* stretch = new QCheckBox(QStringLiteral("wächst mit dem Inhalt"));
    stretch->setChecked(o.stretch);
    auto* format = new QLineEdit(o.format);
    format->setPlaceholderText(QStringLiteral("z. B. ,0.00 mA oder dd.mm.yyyy"));
    form->addRow(QStringLiteral("Schrift"), font);
    form->addRow(QStringLiteral("Größe"), size);
    form->addRow(QString(), styleRow);
    form->addRow(QStringLiteral("Ausrichtung"), hAlign);
    form->addRow(QStringLiteral("senkrecht"), vAlign);
    form->addRow(QString(), wrap);
    form->addRow(QString(), stretch);
    form->addRow(QStringLiteral("Anzeigeformat"), format);
    // Leaves fontFamily untouched; only the font box's own handler writes it.
    auto apply = [=] {
        if (!m_doc.object(ref))
            return; // gone meanwhile (undo, delete): nothing to apply
        ReportObject v = *m_doc.object(ref);
        v.fontSize = size->value();
        v.bold = bold->isChecked();
        v.italic = italic->isChecked();
        v.underline = underline->isChecked();
        // The horizontal and vertical choices are OR-ed back into one alignment, e.g. right with
        // bottom.
        v.align = Qt::Alignment(hAlign->currentData().toInt() | vAlign->currentData().toInt());
        v.wordWrap = wrap->isChecked();
        v.stretch = stretch->isChecked();
        v.format = format->text();
        applyObject(ref, v);
    };
    // Only a font the operator picks is written: the box shows a substitute where the
    // template's font (Arial) is not installed, and that must not replace it.
    connect(font, &QFontComboBox::activated, this, [=] {
        if (!m_doc.object(ref))
            return; // gone meanwhile (undo, delete): nothing to apply
        ReportObject v = *m_doc.object(ref);
        v.fontFamily = font->currentFont().family();
        applyObject(ref, v);
    });
    connect(size, &QDoubleSpinBox::valueChanged, this, apply);
    for (QCheckBox* c : {bold, italic, underline, wrap, stretch})
        connect(c, &QCheckBox::toggled, this, apply);
    connect(hAlign, &QComboBox::activated, this, apply);
    connect(vAlign, &QComboBox::activated, this, apply);
    connect(format, &QLineEdit::editingFinished, this, apply);
}

void PropertyPanel::buildChart(QFormLayout* form, const ObjectRef& ref)
{
    // Called only from buildObject, after the reference has resolved to a chart object.
    const ChartDef c = m_doc.object(ref)->chart;
    auto* dataset = new QLineEdit(c.dataset);
    auto* title = new QLineEdit(c.title);
    auto* legend = new QCheckBox(QStringLiteral("Legende"));
    legend->setChecked(c.legend);
    form->addRow(QStringLiteral("Datensatz"), dataset);
    form->addRow(QStringLiteral("Titel"), title);
    form->addRow(QString(), legend);
    // One row per axis: title, minimum, maximum (expressions), display format, grid.
    auto* axes = new QTableWidget(3, 5);
    axes->setHorizontalHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Min"),
                                     QStringLiteral("Max"), QStringLiteral("Format"),
                                     QStringLiteral("Gitter")});
    axes->setVerticalHeaderLabels(
        {QStringLiteral("unten"), QStringLiteral("links"), QStringLiteral("rechts")});
    // Rows 0 to 2 are the bottom, left and right axes, in the same order as out[] in applyChart.
    const ChartAxisDef* defs[3] = {&c.bottom, &c.left, &c.right};
    for (int r = 0; r < 3; ++r) {
        axes->setItem(r, 0, new QTableWidgetItem(defs[r]->title));
        axes->setItem(r, 1, new QTableWidgetItem(defs[r]->minExpr));
        axes->setItem(r, 2, new QTableWidgetItem(defs[r]->maxExpr));
        axes->setItem(r, 3, new QTableWidgetItem(defs[r]->format));
        auto* grid = new QTableWidgetItem;
        grid->setCheckState(defs[r]->grid ? Qt::Checked : Qt::Unchecked);
        axes->setItem(r, 4, grid);
    }
    // Three rows: no empty space below them that pushes the series out of view.
    axes->setFixedHeight(axes->horizontalHeader()->sizeHint().height() +
                         3 * axes->verticalHeader()->defaultSectionSize() +
                         axes->horizontalScrollBar()->sizeHint().height() + 2 * axes->frameWidth());
    form->addRow(QStringLiteral("Achsen"), axes);
    // One row per series: title, X and Y fields (or expressions naming them), visibility, colour,
    // axis.
    auto* series = new QTableWidget(int(c.series.size()), 6);
    series->setHorizontalHeaderLabels({QStringLiteral("Titel"), QStringLiteral("X"),
                                       QStringLiteral("Y"), QStringLiteral("Sichtbar wenn"),
                                       QStringLiteral("Farbe"), QStringLiteral("rechts")});
    // Shared by the first fill and the add button.
    auto fillRow = [series](int r, const ChartSeriesDef& s) {
        series->setItem(r, 0, new QTableWidgetItem(s.title));
        series->setItem(r, 1, new QTableWidgetItem(s.xExpr));
        series->setItem(r, 2, new QTableWidgetItem(s.yExpr));
        series->setItem(r, 3, new QTableWidgetItem(s.visibleExpr));
        // Picked with the colour dialog (double-click), shown in its colour.
        auto* colour = new QTableWidgetItem;
        showColour(colour, s.color);
        // Not editable by typing, so the cell text stays a colour name the dialog produced.
        colour->setFlags(colour->flags() & ~Qt::ItemIsEditable);
        colour->setToolTip(QStringLiteral("Doppelklick: Farbe wählen"));
        series->setItem(r, 4, colour);
        auto* right = new QTableWidgetItem;
        right->setCheckState(s.rightAxis ? Qt::Checked : Qt::Unchecked);
        series->setItem(r, 5, right);
    };
    for (int r = 0; r < c.series.size(); ++r)
        fillRow(r, c.series[r]);
    series->setMinimumHeight(150);
    form->addRow(QStringLiteral("Reihen"), series);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton(QStringLiteral("Reihe +"));
    auto* remove = new QPushButton(QStringLiteral("Reihe −"));
    auto* apply = new QPushButton(QStringLiteral("Diagramm übernehmen"));
    row->addWidget(add);
    row->addWidget(remove);
    row->addWidget(apply);
    form->addRow(QString(), buttons);
    // Rebuilds the whole chart from every cell, so any single edit stores the complete state of
    // both tables.
    auto applyChart = [=] {
        if (!m_doc.object(ref))
            return; // gone meanwhile (undo, delete): nothing to apply
        ReportObject v = *m_doc.object(ref);
        ChartDef& d = v.chart;
        d.dataset = dataset->text().trimmed();
        d.title = title->text();
        d.legend = legend->isChecked();
        ChartAxisDef* out[3] = {&d.bottom, &d.left, &d.right};
        auto cell = [](QTableWidget* t, int r, int col) {
            // A cell without an item reads as empty.
            return t->item(r, col) ? t->item(r, col)->text() : QString();
        };
        for (int r = 0; r < 3; ++r) {
            out[r]->title = cell(axes, r, 0);
            out[r]->minExpr = cell(axes, r, 1);
            out[r]->maxExpr = cell(axes, r, 2);
            out[r]->format = cell(axes, r, 3);
            out[r]->grid = axes->item(r, 4) && axes->item(r, 4)->checkState() == Qt::Checked;
        }
        d.series.clear();
        for (int r = 0; r < series->rowCount(); ++r) {
            ChartSeriesDef s;
            s.title = cell(series, r, 0);
            s.xExpr = cell(series, r, 1);
            s.yExpr = cell(series, r, 2);
            s.visibleExpr = cell(series, r, 3);
            // The colour cell's text is parsed, and a name that does not parse stores blue.
            const QColor colour = QColor::fromString(cell(series, r, 4));
            s.color = colour.isValid() ? colour : QColor(Qt::blue);
            s.rightAxis = series->item(r, 5) && series->item(r, 5)->checkState() == Qt::Checked;
            d.series.append(s);
        }
        applyObject(ref, v);
    };
    // Every edit goes in as soon as it is made; the button stays for those used to it.
    connect(apply, &QPushButton::clicked, this, applyChart);
    connect(dataset, &QLineEdit::editingFinished, this, applyChart);
    connect(title, &QLineEdit::editingFinished, this, applyChart);
    connect(legend, &QCheckBox::toggled, this, applyChart);
    connect(axes, &QTableWidget::itemChanged, this, applyChart);
    connect(series, &QTableWidget::itemChanged, this, applyChart);
    connect(series, &QTableWidget::cellDoubleClicked, this, [=](int r, int column) {
        // Only the colour column opens the dialog. The blocker keeps the recolouring from firing
        // itemChanged, so applyChart runs once, explicitly.
        if (column != 4 || !series->item(r, 4))
            return;
        const QColor c = QColorDialog::getColor(QColor::fromString(series->item(r, 4)->text()),
                                                this, QStringLiteral("Farbe der Reihe"));
        if (!c.isValid())
            return;
        {
            const QSignalBlocker block(series);
            showColour(series->item(r, 4), c);
        }
        applyChart();
    });
    connect(add, &QPushButton::clicked, this, [=] {
        {
            // Blocked while the row is filled, because each setItem would otherwise fire
            // itemChanged and apply a half-filled row. One applyChart follows.
            const QSignalBlocker block(series);
            series->insertRow(series->rowCount());
            fillRow(series->rowCount() - 1, {QStringLiteral("Reihe"), QStringLiteral("ZEIT_STD"),
                                             QString(), QString(), Qt::blue});
        }
        applyChart();
    });
    connect(remove, &QPushButton::clicked, this, [=] {
        // Nothing is removed without a current row. Removing a row does not fire itemChanged, so
        // the chart is applied explicitly.
        if (series->currentRow() < 0)
            return;
        series->removeRow(series->currentRow());
        applyChart();
    });
}
