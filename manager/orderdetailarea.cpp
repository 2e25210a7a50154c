/*
 * Builds the order detail form from four boxes on a grid. Each input is named after its database
 * column and kept in a per-kind map, alongside the date, count and comment widgets. The first
 * keystroke in a field calls OrderEditor::startEditing, and confirmed entries go to setText,
 * setNumber, setChecked or the date and count setters. A refusal calls refreshValues, which
 * rewrites every widget from the editor's values while m_refreshing makes the change handlers
 * write nothing back. refreshState applies read-only and enabled states. fillPickLists relies on
 * the pick boxes that the constructor creates.
 */
#include "orderdetailarea.h"

#include "fieldformat.h"
#include "numberedit.h"
#include "orderfields.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>

namespace
{

QLabel* richLabel(const QString& html)
{
    auto* l = new QLabel(html);
    l->setTextFormat(Qt::RichText);
    return l;
}

} // namespace

OrderDetailArea::OrderDetailArea(OrderEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    auto* detail = new QGridLayout(this);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setHorizontalSpacing(8);
    // The four boxes each span rows 0 and 1 in columns 0 to 3; the options box takes row 2 across
    // all four columns.
    detail->addWidget(buildOrderBox(), 0, 0, 2, 1);
    detail->addWidget(buildValuesBox(), 0, 1, 2, 1);
    detail->addWidget(buildDeviceBox('A'), 0, 2, 2, 1);
    detail->addWidget(buildDeviceBox('B'), 0, 3, 2, 1);
    detail->addWidget(buildOptionsBox(), 2, 0, 1, 4);
}

void OrderDetailArea::fillPickLists()
{
    m_picks["GENERATORKONFIG"]->addItems(m_editor.configurationNames());
    m_picks["STRANG"]->addItems(m_editor.strandIdentifiers());
    m_picks["STATUS"]->addItems(OrderEditor::statusChoices());
}

void OrderDetailArea::setOperators(const QStringList& names)
{
    // Set as in refreshValues, so any handler reached while the list is rebuilt treats the change
    // as not typed.
    m_refreshing = true;
    QComboBox* ops = m_picks["BEDIENER"];
    ops->clear();
    ops->addItems(names);
    m_refreshing = false;
}

void OrderDetailArea::focusOrderNumber()
{
    // Selecting all lets the first keystroke replace the whole number.
    m_texts["MESSNR"]->setFocus();
    m_texts["MESSNR"]->selectAll();
}

QWidget* OrderDetailArea::buildOrderBox()
{
    auto* box = new QGroupBox(QStringLiteral("Auftrag"));
    auto* f = new QFormLayout(box);
    f->addRow(QStringLiteral("Mess-Nr."), addText("MESSNR"));
    f->addRow(QStringLiteral("Chargen-Nr."), addText("CHARGENNR"));
    m_date = new QDateEdit;
    m_date->setObjectName("DATUM");
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // A date the editor refuses is reverted by redrawing every field from the stored values.
        if (!m_refreshing && !m_editor.setDate(d))
            refreshValues();
    });
    f->addRow(QStringLiteral("Testbeginn"), m_date);
    f->addRow(QStringLiteral("Bediener"), addPick("BEDIENER"));
    f->addRow(QStringLiteral("Test-Status"), addPick("STATUS"));
    f->addRow(QStringLiteral("Prüfstrang"), addPick("STRANG"));
    f->addRow(QStringLiteral("Datensätze"), addDisplay("ANZAHLDATENSAETZE", ",0"));
    f->addRow(QStringLiteral("Bauelement"), addText("BAUELEMENT"));
    m_count = new QSpinBox;
    m_count->setObjectName("ANZ_ELEMENTE");
    // Range 1 to 2. refreshValues shows a stored 0 or null as 1.
    m_count->setRange(1, 2);
    connect(m_count, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_refreshing && !m_editor.setElementCount(v))
            refreshValues();
    });
    f->addRow(QStringLiteral("Anzahl"), m_count);
    f->addRow(QStringLiteral("Pellet"), addText("PELLET"));
    m_comment = new QPlainTextEdit;
    m_comment->setObjectName("KOMMENTAR");
    m_comment->setTabChangesFocus(true);
    m_comment->setMinimumHeight(60);
    connect(m_comment->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { m_commentChangeEnd = position + added; });
    connect(m_comment, &QPlainTextEdit::textChanged, this, &OrderDetailArea::commentChanged);
    f->addRow(QStringLiteral("Kommentar"), m_comment);
    return box;
}

void OrderDetailArea::commentChanged()
{
    if (m_refreshing)
        return;
    // If editing cannot start, the refresh puts back the stored comment and drops what was typed.
    if (!m_editor.startEditing())
        return refreshValues();
    const QString text = m_comment->toPlainText();
    const int excess = text.size() - OrderFields::textWidth("KOMMENTAR");
    if (excess > 0) {
        // The box has no length limit of its own: drop what did not fit from the end of
        // what was just typed or pasted, so the rest and the cursor stay where they were.
        const int end = qBound(excess, m_commentChangeEnd, int(text.size()));
        QTextCursor cut(m_comment->document());
        cut.setPosition(end - excess);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        cut.removeSelectedText(); // changes the text again, which then fits
        return;
    }
    // Written as typed so that saving from the command bar takes the whole comment.
    m_editor.setText("KOMMENTAR", text);
}

QWidget* OrderDetailArea::buildValuesBox()
{
    auto* box = new QGroupBox(QStringLiteral("Vorgaben"));
    auto* g = new QGridLayout(box);
    int row = 0;
    // Puts the label in column 0 and the field in column 1; an optional second pair goes in
    // columns 2 and 3. Then it moves to the next row.
    auto pair = [&](const QString& label, QWidget* w, const QString& label2 = {},
                    QWidget* w2 = nullptr) {
        g->addWidget(richLabel(label), row, 0);
        g->addWidget(w, row, 1);
        if (w2) {
            g->addWidget(new QLabel(label2), row, 2);
            g->addWidget(w2, row, 3);
        }
        ++row;
    };
    NumberEdit* total = addNumber("DAUER_GESAMT_STD");
    pair("Gesamtdauer", total, "Speichern", addNumber("SPEICHERFREQ_GESAMT_MIN"));
    pair("Anlaufphase", addNumber("DAUER_1_STD"), "Speichern", addNumber("SPEICHERFREQ_1_MIN"));
    pair("Restdauer", addDisplay("RESTLAUFZEIT", ",0.00 h"));
    QComboBox* gen = addPick("GENERATORKONFIG");
    pair("Generatorkonfiguration", gen);
    pair("V<sub>DRM</sub>/V<sub>RRM</sub>", addNumber("U_AUFDRUCK"));
    pair("% V<sub>DRM</sub>/V<sub>RRM</sub>", addNumber("PROZ_AUFDRUCK"));
    pair("R<sub>th JC</sub>", addNumber("R_THJC"));
    pair("i<sub>max</sub>", addNumber("I_RM_MAX"));
    pair("T<sub>vj</sub>", addNumber("T_VJ"));
    pair("V<sub>D</sub>/V<sub>R</sub>", addDisplay("U_S", ",0 V"));
    pair("i<sub>max sum</sub>", addNumber("I_RM_SUM_MAX"));
    pair("T<sub>c</sub>", addDisplay("T_C", ",0.0 °C"));
    // The stretch row below the last pair keeps the rows packed at the top.
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // Runs after the setNumber handler connected in addNumber, since Qt calls slots in connection
    // order.
    connect(total, &NumberEdit::confirmed, this,
            [this](const QString& entry) { m_editor.EdGesamtzeitspanneValidate(entry); });
    return box;
}

QWidget* OrderDetailArea::buildDeviceBox(QChar side)
{
    auto* box = new QGroupBox(QStringLiteral("Bauteile (%1)").arg(side));
    auto* g = new QGridLayout(box);
    g->setVerticalSpacing(2);
    // Ten positions per side, with column names built by OrderFields::deviceColumn. The side B
    // widgets are collected so that refreshState can enable them together.
    for (int pos = 1; pos <= 10; ++pos) {
        QCheckBox* used =
            addCheck(OrderFields::deviceColumn(pos, side, "USED"), QString::number(pos));
        QLineEdit* name = addText(OrderFields::deviceColumn(pos, side, "NAME"));
        name->setMinimumWidth(120);
        g->addWidget(used, pos - 1, 0);
        g->addWidget(name, pos - 1, 1);
        if (side == 'B')
            m_sideB << used << name;
    }
    g->setRowStretch(10, 1);
    return box;
}

QWidget* OrderDetailArea::buildOptionsBox()
{
    auto* box = new QGroupBox(QStringLiteral("Ablauf"));
    auto* g = new QGridLayout(box);
    g->addWidget(addCheck("TEMP_IN_STUFEN", "Temperatur in Stufen anfahren"), 0, 0);
    QCheckBox* ramp = addCheck("SPANNUNGSRAMPE", "Spannungsrampe");
    g->addWidget(ramp, 0, 1);
    g->addWidget(addNumber("SPANNUNGSRAMPE_V_S"), 0, 2);
    g->addWidget(addCheck("TEMP_KORREKTUR", "DUT-Temperatur regeln"), 0, 3);
    g->addWidget(addCheck("SPANNUNG_WENN_TEMP", "Spannung wenn Temp erreicht"), 1, 0);
    g->addWidget(addCheck("KUEHLEN_AM_ENDE", "Kühlen bei Versuchsende"), 1, 1);
    QCheckBox* jedec = addCheck("ABSCHALTEN_JEDEC", "Abschalten nach JEDEC bei");
    g->addWidget(jedec, 1, 2);
    g->addWidget(addNumber("ABSCHALT_TEMP"), 1, 3);
    g->setColumnStretch(4, 1);
    return box;
}

QLineEdit* OrderDetailArea::addText(const QString& column)
{
    auto* e = new QLineEdit;
    e->setObjectName(column);
    // The maximum length comes from the column's width in OrderFields, so no typed text exceeds
    // what the column holds.
    e->setMaxLength(OrderFields::textWidth(column));
    m_texts.insert(column, e);
    // The first edit asks the editor to start editing; if refused, the refresh reverts the
    // keystroke.
    connect(e, &QLineEdit::textEdited, this, [this] {
        if (!m_editor.startEditing())
            refreshValues();
    });
    connect(e, &QLineEdit::editingFinished, this, [this, e, column] { finishText(e, column); });
    return e;
}

void OrderDetailArea::finishText(QLineEdit* edit, const QString& column)
{
    // Only what the operator typed: a field left after the shown order changed still holds
    // the previous order's text.
    if (m_refreshing || edit->isReadOnly() || !edit->isModified())
        return;
    edit->setModified(false);
    // Writes only text that differs from the stored value, so leaving a field that was retyped to
    // the same text writes nothing.
    if (edit->text() != m_editor.value(column).toString())
        m_editor.setText(column, edit->text());
}

NumberEdit* OrderDetailArea::addNumber(const QString& column)
{
    // Every column passed here must have a number field entry in OrderFields, since its format and
    // decimals are read directly.
    const OrderNumberField* f = OrderFields::numberField(column);
    auto* e = new NumberEdit(f->format, f->decimals);
    e->setObjectName(column);
    e->setMinimumWidth(110);
    m_numbers.insert(column, e);
    connect(e, &QLineEdit::textEdited, this, [this] {
        if (!m_editor.startEditing())
            refreshValues();
    });
    connect(e, &NumberEdit::confirmed, this, [this, column](const QString& entry) {
        // A number the editor refuses is replaced by the stored value.
        if (!m_editor.setNumber(column, entry))
            refreshValues();
    });
    return e;
}

QComboBox* OrderDetailArea::addPick(const QString& column)
{
    auto* c = new QComboBox;
    c->setObjectName(column);
    c->setEditable(true);
    // Editable without insertion: typed text is checked and written, but never added to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(OrderFields::textWidth(column));
    c->setMinimumWidth(170);
    m_picks.insert(column, c);
    connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c] {
        // Clearing the last refused entry makes the new text be checked again.
        m_lastPick.clear();
        m_typedPicks.insert(c); // the completer's text resets the line's modified flag
        if (!m_editor.startEditing())
            refreshValues();
    });
    connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c, column] {
        // Only a box the operator typed in is confirmed on leaving, so leaving an untouched box
        // writes nothing.
        if (m_typedPicks.contains(c))
            confirmPick(c, column);
    });
    // A choice from the list is confirmed at once, typed or not.
    connect(c, &QComboBox::activated, this, [this, c, column] { confirmPick(c, column); });
    return c;
}

bool OrderDetailArea::confirmPick(QComboBox* box, const QString& column)
{
    // Returns false only when an entry is refused and must stay for correction; true lets a save
    // go on.
    if (m_refreshing)
        return true;
    const QString text = box->currentText();
    // Enter confirms twice (the line and the pick list); one entry is checked once.
    const QString entry = column + QChar('\n') + text;
    // Text equal to the stored value needs no write, and the box no longer counts as typed.
    if (text == m_editor.value(column).toString()) {
        m_typedPicks.remove(box);
        return true;
    }
    // The second confirmation of one Enter press, or a repeat of a refused entry, returns false
    // without asking again.
    if (entry == m_lastPick)
        return false; // refused a moment ago
    m_lastPick = entry;
    // A refused start reverts the fields and returns true, so commitEntry does not hold the save
    // back.
    if (m_editor.readOnly() && !m_editor.startEditing()) {
        refreshValues();
        return true;
    }
    if (column == "GENERATORKONFIG" || column == "STRANG") {
        // The refused entry stays in its field for correction; nothing is written.
        if (!m_editor.edGenkonfigValidate(m_picks["GENERATORKONFIG"]->currentText(),
                                          m_picks["STRANG"]->currentText()))
            return false;
    }
    m_typedPicks.remove(box);
    m_editor.setText(column, text);
    return true;
}

bool OrderDetailArea::commitEntry()
{
    // Clicking the command bar leaves the focus in the field, so nothing confirmed it yet.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return true;
    // Only the widget that has the focus is confirmed. Text and number fields go through the same
    // paths as leaving them would.
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        if (it.value() == focus)
            finishText(it.value(), it.key());
    for (NumberEdit* e : std::as_const(m_numbers))
        if (e == focus)
            e->confirm();
    for (auto it = m_picks.cbegin(); it != m_picks.cend(); ++it) {
        QComboBox* c = it.value();
        if ((c == focus || c->lineEdit() == focus) && m_typedPicks.contains(c)) {
            m_lastPick.clear(); // a refused entry is checked and shown again
            // A refused pick stops the commit, so the caller can keep the entry from being saved.
            if (!confirmPick(c, it.key()))
                return false;
        }
    }
    return true;
}

QCheckBox* OrderDetailArea::addCheck(const QString& column, const QString& caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(column);
    m_checks.insert(column, c);
    connect(c, &QCheckBox::toggled, this, [this, column](bool on) {
        // toggled also fires when refreshValues sets the box, and m_refreshing keeps that change
        // from being written back.
        if (!m_refreshing && !m_editor.setChecked(column, on))
            refreshValues();
    });
    return c;
}

QLabel* OrderDetailArea::addDisplay(const QString& column, const QString& format)
{
    auto* l = new QLabel;
    l->setObjectName(column);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    // Each label is stored with its format string, which refreshValues applies to the column's
    // value.
    m_displays.insert(column, {l, format});
    return l;
}

void OrderDetailArea::refreshValues()
{
    // Every setter below fires change signals. The flag keeps their handlers from writing back,
    // and the pick bookkeeping is reset because nothing shown is typed any more.
    m_refreshing = true;
    m_lastPick.clear();
    m_typedPicks.clear();
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        it.value()->setText(m_editor.value(it.key()).toString());
    for (auto it = m_numbers.begin(); it != m_numbers.end(); ++it)
        it.value()->setValue(m_editor.value(it.key()));
    for (auto it = m_picks.begin(); it != m_picks.end(); ++it) {
        // No entry of the list is chosen unless the order holds it: an empty strand stays
        // empty instead of showing the first strand.
        const QString v = m_editor.value(it.key()).toString();
        // findText gives -1 for text not in the list, which leaves no entry chosen; setEditText
        // then still shows the stored text.
        it.value()->setCurrentIndex(it.value()->findText(v));
        it.value()->setEditText(v);
    }
    for (auto it = m_checks.begin(); it != m_checks.end(); ++it)
        it.value()->setChecked(m_editor.value(it.key()).toInt() == 1);
    for (auto it = m_displays.begin(); it != m_displays.end(); ++it) {
        const QVariant v = m_editor.value(it.key());
        it.value().first->setText(
            v.isNull() ? QString() : FieldFormat::format(v.toDouble(), it.value().second));
    }
    const QDateTime when = m_editor.value("DATUM").toDateTime();
    // An invalid or missing date shows today. Under m_refreshing this is not written back.
    m_date->setDate(when.isValid() ? when.date() : QDate::currentDate());
    m_count->setValue(qMax(1, m_editor.value("ANZ_ELEMENTE").toInt()));
    const QString comment = m_editor.value("KOMMENTAR").toString();
    // Replaced only when it differs, so an unchanged comment keeps its cursor position and undo
    // history.
    if (m_comment->toPlainText() != comment)
        m_comment->setPlainText(comment);
    m_refreshing = false;
}

void OrderDetailArea::refreshState()
{
    const bool ro = m_editor.readOnly();
    for (auto* e : std::as_const(m_texts))
        e->setReadOnly(ro);
    // Number and batch are written only when an order is created.
    for (const char* column : {"MESSNR", "CHARGENNR"}) {
        QLineEdit* e = m_texts[column];
        // Number and batch follow takesEntry instead of the general read-only state set just
        // above.
        const bool fixed = !m_editor.takesEntry(column);
        e->setReadOnly(fixed);
        // Shown like the display-only values, so it does not invite typing.
        const bool stored = fixed && !ro;
        // A copy of the form's own palette; only a stored field's base color is changed to the
        // window color.
        QPalette look = palette();
        if (stored)
            look.setColor(QPalette::Base, look.color(QPalette::Window));
        e->setPalette(look);
        e->setToolTip(stored ? QStringLiteral("Nur beim Anlegen eines Auftrags einzugeben")
                             : QString());
    }
    for (auto* e : std::as_const(m_numbers))
        e->setReadOnly(ro);
    for (auto* c : std::as_const(m_picks))
        c->lineEdit()->setReadOnly(ro);
    m_comment->setReadOnly(ro);
    m_date->setReadOnly(ro);
    m_count->setReadOnly(ro);
    // Side B widgets are disabled as a group whenever the editor reports side B as not in use.
    for (auto* w : std::as_const(m_sideB))
        w->setEnabled(m_editor.sideBEnabled());
    // The ramp rate and the JEDEC temperature fields follow the editor's rules for their options.
    m_numbers["SPANNUNGSRAMPE_V_S"]->setEnabled(m_editor.rampRateEnabled());
    m_numbers["ABSCHALT_TEMP"]->setEnabled(m_editor.jedecTempEnabled());
}
