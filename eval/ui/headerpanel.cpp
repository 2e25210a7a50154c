/*
 * Builds a read-only grid of line edits, check boxes and a comment box for one order header, and
 * fills it from a TAuftragskopf. The constructor places each widget and registers it by column
 * name in m_fields or m_checks. showHeader writes values through those hashes, using the kNumbers
 * and kChecks tables to pair each column with its member pointer and display format. fieldText and
 * fieldTicked read the widgets back by the same column names.
 */
#include "headerpanel.h"

#include "vxlib_str.h"
#include "fieldformat.h"
#include "rawdatamodel.h"
#include "tauftragskopf.h"
#include "udmkelm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

namespace
{

// One formatted numeric field. It holds the label text, which may contain <SUB> rich text, and the
// column name that keys its edit in m_fields. It also holds the format handed to
// FieldFormat::format and the TAuftragskopf member read through the pointer-to-member.
struct NumberField {
    const char* label;
    const char* column;
    const char* format;
    double TAuftragskopf::*value;
};

// The constructor addresses entries by index, so reordering this table moves fields on the grid.
// The last two have empty labels, so addField adds no label and their edit still sits at col + 1.
const NumberField kNumbers[] = {
    {"V<SUB>DRM</SUB> /V<SUB>RRM</SUB>", "U_AUFDRUCK", ",0 V;-,0 V", &TAuftragskopf::U_AUFDRUCK},
    {"% V<SUB>DRM</SUB> /V<SUB>RRM</SUB>", "PROZ_AUFDRUCK", ",0 %; ,0 %",
     &TAuftragskopf::PROZ_AUFDRUCK},
    {"V<SUB>D</SUB>/V<SUB>R</SUB>", "U_S", ",0 V", &TAuftragskopf::U_S},
    {"R <SUB>th JC</SUB>", "R_THJC", ",0.0000 K/W; ,0.0000 K/W", &TAuftragskopf::R_THJC},
    {"i <SUB> max</SUB>", "I_RM_MAX", ",0.0 mA; ,0.0 mA", &TAuftragskopf::I_RM_MAX},
    {"i <SUB> max</SUB> sum", "I_RM_SUM_MAX", ",0 mA; ,0", &TAuftragskopf::I_RM_SUM_MAX},
    {"T <SUB>vj</SUB>", "T_VJ", ",0.0 °C;-,0.0 °C", &TAuftragskopf::T_VJ},
    {"T <SUB>c</SUB>", "T_C", ",0.0 °C", &TAuftragskopf::T_C},
    {"Restlaufzeit", "RESTLAUFZEIT", ",0.00 h", &TAuftragskopf::RESTLAUFZEIT},
    {"", "SPANNUNGSRAMPE_V_S", ",0.0 V/S", &TAuftragskopf::SPANNUNGSRAMPE_V_S},
    {"", "ABSCHALT_TEMP", ",0.0 °C", &TAuftragskopf::ABSCHALT_TEMP},
};

// Pairs a check box's column name with the boolean member of TAuftragskopf it displays.
struct Check {
    const char* column;
    bool TAuftragskopf::*value;
};

const Check kChecks[] = {
    {"TEMP_IN_STUFEN", &TAuftragskopf::TEMP_IN_STUFEN},
    {"SPANNUNG_WENN_TEMP", &TAuftragskopf::SPANNUNG_WENN_TEMP},
    {"TEMP_KORREKTUR", &TAuftragskopf::TEMP_KORREKTUR},
    {"KUEHLEN_AM_ENDE", &TAuftragskopf::KUEHLEN_AM_ENDE},
    {"SPANNUNGSRAMPE", &TAuftragskopf::SPANNUNGSRAMPE},
    {"ABSCHALTEN_JEDEC", &TAuftragskopf::ABSCHALTEN_JEDEC},
};

} // namespace

HeaderPanel::HeaderPanel(QWidget* picker, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KopfdatenPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);

    auto* messLabel = new QLabel(QStringLiteral("Mess-Nr."));
    grid->addWidget(messLabel, 0, 0);
    // A given picker takes the cell beside the label and becomes its buddy. Without one, a
    // read-only MESSNR edit is created instead.
    if (picker) {
        picker->setFixedWidth(110);
        grid->addWidget(picker, 0, 1);
        messLabel->setBuddy(picker);
    } else {
        addField(grid, 0, 0, QStringLiteral("Mess-Nr."), QStringLiteral("MESSNR"), 110);
    }
    addField(grid, 1, 0, QStringLiteral("Chargen-Nr."), QStringLiteral("CHARGENNR"), 110);
    addField(grid, 2, 0, QStringLiteral("Bediener"), QStringLiteral("BEDIENER"), 110);
    addField(grid, 3, 0, QStringLiteral("Testbeginn"), QStringLiteral("DATUM"), 110);
    addField(grid, 4, 0, QStringLiteral("Prüfstrang"), QStringLiteral("STRANG"), 110);

    // Each number field is 80 wide and right-aligned, and i indexes kNumbers. For example,
    // number(8, 1, 4) puts the Restlaufzeit label at row 1, column 4 and its edit at column 5.
    const auto number = [&](int i, int row, int col) {
        addField(grid, row, col, QString::fromUtf8(kNumbers[i].label),
                 QLatin1String(kNumbers[i].column), 80)
            ->setAlignment(Qt::AlignRight);
    };
    number(0, 0, 2);
    number(1, 1, 2);
    number(2, 2, 2);
    addField(grid, 3, 2, QStringLiteral("Gen.konfig."), QStringLiteral("GENERATORKONFIG"), 80);
    number(3, 4, 2);
    addField(grid, 0, 4, QStringLiteral("Laufzeit"), QStringLiteral("DAUER_GESAMT_STD"), 80)
        ->setAlignment(Qt::AlignRight);
    number(8, 1, 4);
    number(4, 2, 4);
    number(5, 3, 4);
    number(6, 0, 6);
    number(7, 1, 6);

    grid->addWidget(new QLabel(QStringLiteral("Kommentar")), 2, 6);
    m_comment = new QPlainTextEdit;
    m_comment->setObjectName(QStringLiteral("KOMMENTAR"));
    m_comment->setReadOnly(true);
    m_comment->setFixedWidth(150);
    m_comment->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The comment box spans rows 2 to 4 of column 7, next to its label in column 6.
    grid->addWidget(m_comment, 2, 7, 3, 1);

    addCheck(grid, 0, 8, QStringLiteral("Temp in Stufen"), QStringLiteral("TEMP_IN_STUFEN"));
    addCheck(grid, 1, 8, QStringLiteral("Spannung bei Temp"), QStringLiteral("SPANNUNG_WENN_TEMP"));
    addCheck(grid, 2, 8, QStringLiteral("DUT-Temperatur regeln"), QStringLiteral("TEMP_KORREKTUR"));
    addCheck(grid, 3, 8, QStringLiteral("Kühlen am Ende"), QStringLiteral("KUEHLEN_AM_ENDE"));
    addCheck(grid, 4, 8, QStringLiteral("Spannungsrampe"), QStringLiteral("SPANNUNGSRAMPE"));
    addCheck(grid, 5, 8, QStringLiteral("Abschalten unter"), QStringLiteral("ABSCHALTEN_JEDEC"));
    grid->addWidget(new QWidget, 0, 9);
    number(9, 4, 9);
    number(10, 5, 9);
    // Column 11 takes all spare width, so the fields stay packed to the left.
    grid->setColumnStretch(11, 1);
    // Starts with every field empty, exactly as a null header leaves it.
    showHeader(nullptr);
}

QLineEdit* HeaderPanel::addField(QGridLayout* grid, int row, int col, const QString& label,
                                 const QString& column, int width)
{
    if (!label.isEmpty()) {
        auto* l = new QLabel(label);
        // Only labels containing <SUB> are rendered as rich text; all others are shown literally.
        l->setTextFormat(label.contains(QLatin1String("<SUB>")) ? Qt::RichText : Qt::PlainText);
        grid->addWidget(l, row, col);
    }
    auto* edit = new QLineEdit;
    edit->setObjectName(column);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFixedWidth(width);
    edit->setFixedHeight(21);
    grid->addWidget(edit, row, col + 1);
    // Edits are found later only through this hash. A second insert under the same column replaces
    // the entry.
    m_fields.insert(column, edit);
    return edit;
}

QCheckBox* HeaderPanel::addCheck(QGridLayout* grid, int row, int col, const QString& caption,
                                 const QString& column)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(column);
    // Display only: the operator cannot change the order here.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(box, row, col);
    m_checks.insert(column, box);
    return box;
}

void HeaderPanel::showHeader(const TAuftragskopf* h)
{
    // Everything is reset first, so a null header leaves no text or ticks from the previous order.
    for (QLineEdit* e : std::as_const(m_fields))
        e->clear();
    for (QCheckBox* c : std::as_const(m_checks))
        c->setChecked(false);
    m_comment->clear();
    if (!h)
        return;
    const auto set = [this](const char* column, const QString& text) {
        // Columns without a registered edit are skipped silently.
        if (QLineEdit* e = m_fields.value(QLatin1String(column)))
            e->setText(text);
    };
    set("MESSNR", h->MESSNR);
    set("CHARGENNR", h->CHARGENNR);
    set("BEDIENER", h->BEDIENER);
    set("DATUM", h->DATUM.isValid() ? displayLocale().toString(h->DATUM.date(), shortDateFormat())
                                    : QString());
    set("GENERATORKONFIG", generatorConfigNames().value(h->GeneratorIndex));
    set("STRANG", h->STRANG);
    set("DAUER_GESAMT_STD", FieldFormat::format(h->DAUER_GESAMT_STD, QStringLiteral(",0 h")));
    // Each numeric member is read through its pointer-to-member and formatted with that entry's
    // own format string.
    for (const NumberField& f : kNumbers)
        set(f.column, FieldFormat::format(h->*f.value, QString::fromUtf8(f.format)));
    // Every kChecks column is added by addCheck in the constructor, so each lookup here finds a
    // box.
    for (const Check& c : kChecks)
        m_checks.value(QLatin1String(c.column))->setChecked(h->*c.value);
    m_comment->setPlainText(h->KOMMENTAR);
}

QString HeaderPanel::fieldText(const QString& column) const
{
    // KOMMENTAR lives in the plain-text box, not in m_fields, so it is answered separately.
    // Unknown columns give an empty string.
    if (column == QLatin1String("KOMMENTAR"))
        return m_comment->toPlainText();
    const QLineEdit* e = m_fields.value(column);
    return e ? e->text() : QString();
}

bool HeaderPanel::fieldTicked(const QString& column) const
{
    // A column without a check box reads as unticked.
    const QCheckBox* c = m_checks.value(column);
    return c && c->isChecked();
}
