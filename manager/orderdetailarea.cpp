#include "orderdetailarea.h"

#include "fieldformat.h"
#include "numberedit.h"
#include "orderfields.h"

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

namespace
{

QLabel* RichLabel(const QString& html)
{
    auto* l = new QLabel(html);
    l->setTextFormat(Qt::RichText);
    return l;
}

} // namespace

OrderDetailArea::OrderDetailArea(OrderEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor)
{
    auto* detail = new QGridLayout(this);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setHorizontalSpacing(8);
    detail->addWidget(BuildOrderBox(), 0, 0, 2, 1);
    detail->addWidget(BuildValuesBox(), 0, 1, 2, 1);
    detail->addWidget(BuildDeviceBox('A'), 0, 2, 2, 1);
    detail->addWidget(BuildDeviceBox('B'), 0, 3, 2, 1);
    detail->addWidget(BuildOptionsBox(), 2, 0, 1, 4);
}

void OrderDetailArea::FillPickLists()
{
    picks_["GENERATORKONFIG"]->addItems(editor_.ConfigurationNames());
    picks_["STRANG"]->addItems(editor_.StrandIdentifiers());
    picks_["STATUS"]->addItems(OrderEditor::StatusChoices());
}

void OrderDetailArea::SetOperators(const QStringList& names)
{
    refreshing_ = true;
    QComboBox* ops = picks_["BEDIENER"];
    ops->clear();
    ops->addItems(names);
    refreshing_ = false;
}

void OrderDetailArea::FocusOrderNumber()
{
    texts_["MESSNR"]->setFocus();
    texts_["MESSNR"]->selectAll();
}

QWidget* OrderDetailArea::BuildOrderBox()
{
    auto* box = new QGroupBox(QStringLiteral("Auftrag"));
    auto* f = new QFormLayout(box);
    f->addRow(QStringLiteral("Mess-Nr."), AddText("MESSNR"));
    f->addRow(QStringLiteral("Chargen-Nr."), AddText("CHARGENNR"));
    date_ = new QDateEdit;
    date_->setObjectName("DATUM");
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!refreshing_ && !editor_.SetDate(d))
            RefreshValues();
    });
    f->addRow(QStringLiteral("Testbeginn"), date_);
    f->addRow(QStringLiteral("Bediener"), AddPick("BEDIENER"));
    f->addRow(QStringLiteral("Test-Status"), AddPick("STATUS"));
    f->addRow(QStringLiteral("Prüfstrang"), AddPick("STRANG"));
    f->addRow(QStringLiteral("Datensätze"), AddDisplay("ANZAHLDATENSAETZE", ",0"));
    f->addRow(QStringLiteral("Bauelement"), AddText("BAUELEMENT"));
    count_ = new QSpinBox;
    count_->setObjectName("ANZ_ELEMENTE");
    count_->setRange(1, 2);
    connect(count_, &QSpinBox::valueChanged, this, [this](int v) {
        if (!refreshing_ && !editor_.SetElementCount(v))
            RefreshValues();
    });
    f->addRow(QStringLiteral("Anzahl"), count_);
    f->addRow(QStringLiteral("Pellet"), AddText("PELLET"));
    comment_ = new QPlainTextEdit;
    comment_->setObjectName("KOMMENTAR");
    comment_->setTabChangesFocus(true);
    comment_->setMinimumHeight(60);
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        if (refreshing_)
            return;
        if (!editor_.StartEditing())
            return RefreshValues();
        // Written as typed so that saving from the command bar takes the whole comment.
        const QString text = comment_->toPlainText();
        editor_.SetText("KOMMENTAR", text);
        if (text.size() > OrderFields::TextWidth("KOMMENTAR"))
            RefreshValues();
    });
    f->addRow(QStringLiteral("Kommentar"), comment_);
    return box;
}

QWidget* OrderDetailArea::BuildValuesBox()
{
    auto* box = new QGroupBox(QStringLiteral("Vorgaben"));
    auto* g = new QGridLayout(box);
    int row = 0;
    auto pair = [&](const QString& label, QWidget* w, const QString& label2 = {},
                    QWidget* w2 = nullptr) {
        g->addWidget(RichLabel(label), row, 0);
        g->addWidget(w, row, 1);
        if (w2) {
            g->addWidget(new QLabel(label2), row, 2);
            g->addWidget(w2, row, 3);
        }
        ++row;
    };
    NumberEdit* total = AddNumber("DAUER_GESAMT_STD");
    pair("Gesamtdauer", total, "Speichern", AddNumber("SPEICHERFREQ_GESAMT_MIN"));
    pair("Anlaufphase", AddNumber("DAUER_1_STD"), "Speichern", AddNumber("SPEICHERFREQ_1_MIN"));
    pair("Restdauer", AddDisplay("RESTLAUFZEIT", ",0.00 h"));
    QComboBox* gen = AddPick("GENERATORKONFIG");
    pair("Generatorkonfiguration", gen);
    pair("V<sub>DRM</sub>/V<sub>RRM</sub>", AddNumber("U_AUFDRUCK"));
    pair("% V<sub>DRM</sub>/V<sub>RRM</sub>", AddNumber("PROZ_AUFDRUCK"));
    pair("R<sub>th JC</sub>", AddNumber("R_THJC"));
    pair("i<sub>max</sub>", AddNumber("I_RM_MAX"));
    pair("T<sub>vj</sub>", AddNumber("T_VJ"));
    pair("V<sub>D</sub>/V<sub>R</sub>", AddDisplay("U_S", ",0 V"));
    pair("i<sub>max sum</sub>", AddNumber("I_RM_SUM_MAX"));
    pair("T<sub>c</sub>", AddDisplay("T_C", ",0.0 °C"));
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    connect(total, &NumberEdit::Confirmed, this,
            [this](const QString& entry) { editor_.EdGesamtzeitspanneValidate(entry); });
    return box;
}

QWidget* OrderDetailArea::BuildDeviceBox(QChar side)
{
    auto* box = new QGroupBox(QStringLiteral("Bauteile (%1)").arg(side));
    auto* g = new QGridLayout(box);
    g->setVerticalSpacing(2);
    for (int pos = 1; pos <= 10; ++pos) {
        QCheckBox* used =
            AddCheck(OrderFields::DeviceColumn(pos, side, "USED"), QString::number(pos));
        QLineEdit* name = AddText(OrderFields::DeviceColumn(pos, side, "NAME"));
        name->setMinimumWidth(120);
        g->addWidget(used, pos - 1, 0);
        g->addWidget(name, pos - 1, 1);
        if (side == 'B')
            sideB_ << used << name;
    }
    g->setRowStretch(10, 1);
    return box;
}

QWidget* OrderDetailArea::BuildOptionsBox()
{
    auto* box = new QGroupBox(QStringLiteral("Ablauf"));
    auto* g = new QGridLayout(box);
    g->addWidget(AddCheck("TEMP_IN_STUFEN", "Temperatur in Stufen anfahren"), 0, 0);
    QCheckBox* ramp = AddCheck("SPANNUNGSRAMPE", "Spannungsrampe");
    g->addWidget(ramp, 0, 1);
    g->addWidget(AddNumber("SPANNUNGSRAMPE_V_S"), 0, 2);
    g->addWidget(AddCheck("TEMP_KORREKTUR", "DUT-Temperatur regeln"), 0, 3);
    g->addWidget(AddCheck("SPANNUNG_WENN_TEMP", "Spannung wenn Temp erreicht"), 1, 0);
    g->addWidget(AddCheck("KUEHLEN_AM_ENDE", "Kühlen bei Versuchsende"), 1, 1);
    QCheckBox* jedec = AddCheck("ABSCHALTEN_JEDEC", "Abschalten nach JEDEC bei");
    g->addWidget(jedec, 1, 2);
    g->addWidget(AddNumber("ABSCHALT_TEMP"), 1, 3);
    g->setColumnStretch(4, 1);
    return box;
}

QLineEdit* OrderDetailArea::AddText(const QString& column)
{
    auto* e = new QLineEdit;
    e->setObjectName(column);
    e->setMaxLength(OrderFields::TextWidth(column));
    texts_.insert(column, e);
    connect(e, &QLineEdit::textEdited, this, [this] {
        if (!editor_.StartEditing())
            RefreshValues();
    });
    connect(e, &QLineEdit::editingFinished, this, [this, e, column] {
        if (refreshing_ || e->isReadOnly() || e->text() == editor_.Value(column).toString())
            return;
        editor_.SetText(column, e->text());
    });
    return e;
}

NumberEdit* OrderDetailArea::AddNumber(const QString& column)
{
    const OrderNumberField* f = OrderFields::NumberField(column);
    auto* e = new NumberEdit(f->format, f->decimals);
    e->setObjectName(column);
    e->setMinimumWidth(110);
    numbers_.insert(column, e);
    connect(e, &QLineEdit::textEdited, this, [this] {
        if (!editor_.StartEditing())
            RefreshValues();
    });
    connect(e, &NumberEdit::Confirmed, this, [this, column](const QString& entry) {
        if (!editor_.SetNumber(column, entry))
            RefreshValues();
    });
    return e;
}

QComboBox* OrderDetailArea::AddPick(const QString& column)
{
    auto* c = new QComboBox;
    c->setObjectName(column);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(OrderFields::TextWidth(column));
    c->setMinimumWidth(170);
    picks_.insert(column, c);
    connect(c->lineEdit(), &QLineEdit::textEdited, this, [this] {
        lastPick_.clear();
        if (!editor_.StartEditing())
            RefreshValues();
    });
    connect(c->lineEdit(), &QLineEdit::editingFinished, this,
            [this, c, column] { ConfirmPick(c, column); });
    connect(c, &QComboBox::activated, this, [this, c, column] { ConfirmPick(c, column); });
    return c;
}

void OrderDetailArea::ConfirmPick(QComboBox* box, const QString& column)
{
    if (refreshing_)
        return;
    const QString text = box->currentText();
    // Enter confirms twice (the line and the pick list); one entry is checked once.
    const QString entry = column + QChar('\n') + text;
    if (text == editor_.Value(column).toString() || entry == lastPick_)
        return;
    lastPick_ = entry;
    if (editor_.ReadOnly() && !editor_.StartEditing())
        return RefreshValues();
    if (column == "GENERATORKONFIG" || column == "STRANG") {
        // The refused entry stays in its field for correction; nothing is written.
        if (!editor_.edGenkonfigValidate(picks_["GENERATORKONFIG"]->currentText(),
                                         picks_["STRANG"]->currentText()))
            return;
    }
    editor_.SetText(column, text);
}

QCheckBox* OrderDetailArea::AddCheck(const QString& column, const QString& caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(column);
    checks_.insert(column, c);
    connect(c, &QCheckBox::toggled, this, [this, column](bool on) {
        if (!refreshing_ && !editor_.SetChecked(column, on))
            RefreshValues();
    });
    return c;
}

QLabel* OrderDetailArea::AddDisplay(const QString& column, const QString& format)
{
    auto* l = new QLabel;
    l->setObjectName(column);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    displays_.insert(column, {l, format});
    return l;
}

void OrderDetailArea::RefreshValues()
{
    refreshing_ = true;
    lastPick_.clear();
    for (auto it = texts_.begin(); it != texts_.end(); ++it)
        it.value()->setText(editor_.Value(it.key()).toString());
    for (auto it = numbers_.begin(); it != numbers_.end(); ++it)
        it.value()->SetValue(editor_.Value(it.key()));
    for (auto it = picks_.begin(); it != picks_.end(); ++it)
        it.value()->setEditText(editor_.Value(it.key()).toString());
    for (auto it = checks_.begin(); it != checks_.end(); ++it)
        it.value()->setChecked(editor_.Value(it.key()).toInt() == 1);
    for (auto it = displays_.begin(); it != displays_.end(); ++it) {
        const QVariant v = editor_.Value(it.key());
        it.value().first->setText(
            v.isNull() ? QString() : FieldFormat::Format(v.toDouble(), it.value().second));
    }
    const QDateTime when = editor_.Value("DATUM").toDateTime();
    date_->setDate(when.isValid() ? when.date() : QDate::currentDate());
    count_->setValue(qMax(1, editor_.Value("ANZ_ELEMENTE").toInt()));
    const QString comment = editor_.Value("KOMMENTAR").toString();
    if (comment_->toPlainText() != comment)
        comment_->setPlainText(comment);
    refreshing_ = false;
}

void OrderDetailArea::RefreshState()
{
    const bool ro = editor_.ReadOnly();
    for (auto* e : std::as_const(texts_))
        e->setReadOnly(ro);
    for (auto* e : std::as_const(numbers_))
        e->setReadOnly(ro);
    for (auto* c : std::as_const(picks_))
        c->lineEdit()->setReadOnly(ro);
    comment_->setReadOnly(ro);
    date_->setReadOnly(ro);
    count_->setReadOnly(ro);
    for (auto* w : std::as_const(sideB_))
        w->setEnabled(editor_.SideBEnabled());
    numbers_["SPANNUNGSRAMPE_V_S"]->setEnabled(editor_.RampRateEnabled());
    numbers_["ABSCHALT_TEMP"]->setEnabled(editor_.JedecTempEnabled());
}
