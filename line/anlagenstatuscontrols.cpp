/*
 * Builds the station status page in code with fixed pixel geometry: a grid of read-only live-value
 * fields with ten positions per measured row, the sum and voltage fields below it, the "Versuch"
 * group with order picker, buttons and order display, the "Manueller Betrieb" group of setpoints,
 * the status, clock and stop area at the right edge, and a hidden error panel over the live
 * values. The helpers in the anonymous namespace each create, name and place one widget on its
 * parent. build keeps the created widgets in AnlagenstatusControls members and finally collects
 * the read-only order and value fields in displayFields.
 */
#include "anlagenstatuscontrols.h"

#include "udmkelm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <type_traits>

namespace
{
// Height of every one-line field and row caption; rows are 22 apart, leaving 3 px between them.
constexpr int FieldH = 19;

// Rich-text captions give font sizes in points; Qt's "size" attribute means HTML steps.
QString pointSizes(QString text)
{
    // Compiled once; for example size="10" becomes style="font-size:10pt", in any letter case.
    static const QRegularExpression size(QStringLiteral("size=\"(\\d+)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    text.replace(size, QStringLiteral("style=\"font-size:\\1pt\""));
    return text;
}

QLabel* caption(QWidget* parent, const QString& name, const QString& text, const QRect& r,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                Qt::TextFormat format = Qt::AutoText)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // The format before the text: a rich text is laid out once, not again for its format.
    l->setTextFormat(format);
    l->setText(text);
    l->setGeometry(r);
    l->setAlignment(align);
    return l;
}

QLabel* richCaption(QWidget* parent, const QString& name, const QString& text, const QRect& r)
{
    return caption(parent, name, text, r, Qt::AlignLeft | Qt::AlignVCenter, Qt::RichText);
}

QLineEdit* field(QWidget* parent, const QString& name, const QRect& r,
                 Qt::Alignment align = Qt::AlignRight)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Display only: read-only and without focus, so keyboard navigation never stops in them.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(align | Qt::AlignVCenter);
    e->setGeometry(r);
    return e;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& r)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    return b;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text, const QRect& r)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setGeometry(r);
    return c;
}

// Spin boxes of the manual settings: range, unit and place in the group.
template <typename Spin>
Spin* spinBox(QWidget* parent, const QString& name, int min, int max, const QString& suffix,
              const QRect& r)
{
    auto* s = new Spin(parent);
    s->setObjectName(name);
    // The int bounds serve both spin types; a QDoubleSpinBox additionally shows one decimal.
    s->setRange(min, max);
    if constexpr (std::is_same_v<Spin, QDoubleSpinBox>)
        s->setDecimals(1);
    s->setSuffix(suffix);
    s->setGeometry(r);
    return s;
}

// A caption above its field, as the order display shows its values.
QLineEdit* labelled(QWidget* parent, const QString& name, const QString& text, int x, int y, int w,
                    Qt::Alignment align = Qt::AlignLeft)
{
    // The caption's name swaps the field's two-letter prefix for "Lb", so "EdMessNr" gets
    // "LbMessNr"; it is 13 px high and sits directly above the field.
    caption(parent, "Lb" + name.mid(2), text, QRect(x, y, w, 13));
    return field(parent, name, QRect(x, y + 13, w, FieldH), align);
}
} // namespace

void AnlagenstatusControls::build(QWidget* w, bool moduleStation)
{
    // Live values: a caption column and ten positions.
    const int capW = 92, colX = 98, colW = 40;
    for (int i = 0; i < 10; ++i)
        caption(w, QString("LbPos%1").arg(i + 1), QString::number(i + 1),
                QRect(colX + i * colW, 2, colW - 2, 14), Qt::AlignCenter);
    const QStringList captions{
        QStringLiteral("Temp. Regler"),         QStringLiteral("Temp. Ist [°C]"),
        QStringLiteral("i<sub>D</sub> A [mA]"), QStringLiteral("i<sub>D</sub> B [mA]"),
        QStringLiteral("i<sub>R</sub> A [mA]"), QStringLiteral("i<sub>R</sub> B [mA]")};
    const QStringList rowNames{"TR", "TI", "IDA", "IDB", "IRA", "IRB"};
    for (int r = 0; r < RowCount; ++r) {
        // Row 0 starts at y = 17, just below the position numbers drawn from y = 2.
        const int y = 17 + r * 22;
        richCaption(w, "Lb" + rowNames[r], captions[r], QRect(4, y, capW, FieldH));
        for (int i = 0; i < 10; ++i) {
            // Names run EdTR01 to EdIRB10, the position zero-padded to two digits.
            live[r][i] = field(w, QString("Ed%1%2").arg(rowNames[r]).arg(i + 1, 2, 10, QChar('0')),
                               QRect(colX + i * colW, y, colW - 2, FieldH));
        }
    }

    // Sums and voltages below the rows.
    const int sy = 17 + RowCount * 22 + 6;
    QString sum1 = QStringLiteral("&sum; i<sub>DA</sub>+i<sub>RB</sub>");
    QString sum2 = QStringLiteral("&sum; i<sub>RA</sub>+i<sub>DB</sub>");
    // These captions give font sizes in the size attribute, which pointSizes below turns into
    // point sizes before Qt reads them as HTML steps.
    if (!moduleStation) {
        sum1 = QStringLiteral("<P align=\"left\"><FONT face=\"Courier New Greek\" "
                              "size=\"10\"><B>i</B><SUB><FONT size=\"8\"> D "
                              "</FONT></SUB>sum[mA]</FONT></P>");
        sum2 = QStringLiteral("<P align=\"left\"><FONT size=\"10\" face=\"Courier New "
                              "Greek\"><B>i</B><SUB><FONT size=\"8\"> R "
                              "</FONT></SUB>sum[mA]</FONT></P>");
    }
    // 24 px high and 2 px above the field, so the subscripts fit.
    LbSumme1 = richCaption(w, "LbSumme1", pointSizes(sum1), QRect(4, sy - 2, capW, 24));
    EdSumme1 = field(w, "EdSumme1", QRect(colX, sy, 58, FieldH));
    LbSumme2 = richCaption(w, "LbSumme2", pointSizes(sum2), QRect(colX + 64, sy - 2, 92, 24));
    EdSumme2 = field(w, "EdSumme2", QRect(colX + 158, sy, 58, FieldH));
    richCaption(w, "LbUD", QStringLiteral("U<sub>D</sub> [V]"), QRect(colX + 224, sy, 44, FieldH));
    EdUD = field(w, "EdUD", QRect(colX + 266, sy, 46, FieldH));
    richCaption(w, "LbUR", QStringLiteral("U<sub>R</sub> [V]"), QRect(colX + 318, sy, 44, FieldH));
    EdUR = field(w, "EdUR", QRect(colX + 354, sy, 46, FieldH));

    // Group "Versuch": picker and buttons on the left, the order display beside them.
    const int vx = colX + 10 * colW + 6;
    GbVersuch = new QGroupBox(QStringLiteral("Versuch"), w);
    GbVersuch->setObjectName("GbVersuch");
    GbVersuch->setGeometry(vx, 0, 334, 200);
    LookupAuftrag = new QComboBox(GbVersuch);
    LookupAuftrag->setObjectName("LookupAuftrag");
    LookupAuftrag->setEditable(true);
    // Editable so an order can be typed to find it; NoInsert keeps typed text out of the item
    // list.
    LookupAuftrag->setInsertPolicy(QComboBox::NoInsert);
    LookupAuftrag->setGeometry(8, 28, 106, 24);
    Btn_StartAuftrag = button(GbVersuch, "Btn_StartAuftrag", QStringLiteral("Laden + Starten"),
                              QRect(8, 60, 106, 28));
    Btn_Fortsetzen =
        button(GbVersuch, "Btn_Fortsetzen", QStringLiteral("Fortsetzen"), QRect(8, 94, 106, 28));
    Btn_Abmelden =
        button(GbVersuch, "Btn_Abmelden", QStringLiteral("Abmelden"), QRect(8, 128, 106, 28));
    // "Status" takes the bottom row whole: its longest text, "Versuch gestoppt PC-User", does
    // not fit a half row; the record count sits under the buttons instead.
    const int c1 = 122, c2 = 226, fw = 100;
    EdMessNr = labelled(GbVersuch, "EdMessNr", QStringLiteral("Mess-Nr."), c1, 16, fw);
    EdChargenNr = labelled(GbVersuch, "EdChargenNr", QStringLiteral("Chargen-Nr."), c2, 16, fw);
    EdBediener = labelled(GbVersuch, "EdBediener", QStringLiteral("Bediener"), c1, 52, fw);
    EdSpeichern =
        labelled(GbVersuch, "EdSpeichern", QStringLiteral("Speichern"), c2, 52, fw, Qt::AlignRight);
    EdTestbeginn =
        labelled(GbVersuch, "EdTestbeginn", QStringLiteral("Testbeginn"), c1, 88, c2 - c1 + fw);
    EdGesamtlaufzeit = labelled(GbVersuch, "EdGesamtlaufzeit", QStringLiteral("Gesamtlaufzeit"), c1,
                                124, fw, Qt::AlignRight);
    EdRestlaufzeit = labelled(GbVersuch, "EdRestlaufzeit", QStringLiteral("Restlaufzeit"), c2, 124,
                              fw, Qt::AlignRight);
    EdDatensaetze = labelled(GbVersuch, "EdDatensaetze", QStringLiteral("Datensätze"), 8, 160, 106,
                             Qt::AlignRight);
    EdStatus = labelled(GbVersuch, "EdStatus", QStringLiteral("Status"), c1, 160, c2 - c1 + fw);

    // Group "Manueller Betrieb".
    const int mx = vx + 334 + 4;
    GbManuell = new QGroupBox(QStringLiteral("Manueller Betrieb"), w);
    GbManuell->setObjectName("GbManuell");
    GbManuell->setGeometry(mx, 0, 262, 200);
    caption(GbManuell, "LbGenkonfig", QStringLiteral("Generator"), QRect(8, 18, 58, 22));
    EdGenkonfig = new QComboBox(GbManuell);
    EdGenkonfig->setObjectName("EdGenkonfig");
    EdGenkonfig->addItems(generatorConfigNames());
    EdGenkonfig->setGeometry(66, 18, 188, 22);
    caption(GbManuell, "LbTemp", QStringLiteral("T"), QRect(8, 44, 40, 22));
    EdTemp = spinBox<QDoubleSpinBox>(GbManuell, "EdTemp", 0, 200, QStringLiteral(" °C"),
                                     QRect(40, 44, 84, 22));
    caption(GbManuell, "LbSpannung", QStringLiteral("U"), QRect(132, 44, 54, 22));
    EdSpannung = spinBox<QSpinBox>(GbManuell, "EdSpannung", 0, 10000, QStringLiteral(" V"),
                                   QRect(186, 44, 68, 22));
    caption(GbManuell, "LbImax", QStringLiteral("I max"), QRect(8, 70, 40, 22));
    EdImax = spinBox<QDoubleSpinBox>(GbManuell, "EdImax", 0, 1000, QStringLiteral(" mA"),
                                     QRect(40, 70, 84, 22));
    caption(GbManuell, "LbImaxGes", QStringLiteral("I max ges."), QRect(130, 70, 58, 22));
    EdImaxGes = spinBox<QSpinBox>(GbManuell, "EdImaxGes", 0, 4000, QStringLiteral(" mA"),
                                  QRect(186, 70, 68, 22));
    ChSpannungWennTemp =
        check(GbManuell, "ChSpannungWennTemp", QStringLiteral("Spannung wenn Temp erreicht"),
              QRect(8, 96, 246, 18));
    ChTempInStufen = check(GbManuell, "ChTempInStufen",
                           QStringLiteral("Temperatur in Stufen anfahren"), QRect(8, 115, 246, 18));
    ChDutTemp =
        check(GbManuell, "ChDutTemp", QStringLiteral("DUT-Temp. regeln"), QRect(8, 134, 246, 18));
    ChSpannungsrampe = check(GbManuell, "ChSpannungsrampe", QStringLiteral("Spannungsrampe"),
                             QRect(8, 153, 120, 18));
    EdRampe = spinBox<QDoubleSpinBox>(GbManuell, "EdRampe", 4, 100, QStringLiteral(" V/S"),
                                      QRect(128, 151, 84, 22));
    // Starts at 10 V/S, inside its 4 to 100 range.
    EdRampe->setValue(10);
    Btn_Einstellen =
        button(GbManuell, "Btn_Einstellen", QStringLiteral("Einstellen"), QRect(154, 174, 100, 22));

    // Status, clock and the stop area at the right edge.
    const int rx = mx + 262 + 4, rw = 1264 - rx - 4;
    LbStatus =
        caption(w, "LbStatus", QStringLiteral("OFFLINE"), QRect(rx, 6, rw, 36), Qt::AlignCenter);
    // Filling its background lets a colour set through the palette later show behind the text.
    LbStatus->setAutoFillBackground(true);
    LbStatus->setFrameShape(QFrame::Panel);
    LbStatus->setFrameShadow(QFrame::Sunken);
    // Wraps so longer status texts fit the 152 px width in the 36 px height.
    LbStatus->setWordWrap(true);
    QFont bold = LbStatus->font();
    bold.setBold(true);
    LbStatus->setFont(bold);
    EdUhr = field(w, "EdUhr", QRect(rx, 46, rw, FieldH), Qt::AlignHCenter);
    // Placeholder until the clock field is first set.
    EdUhr->setText(QStringLiteral("--:--"));
    Btn_Stop = button(w, "Btn_Stop", QStringLiteral("STOP"), QRect(rx, 70, rw, 30));
    Btn_Stop->setFont(bold);
    Btn_StopJedec =
        button(w, "Btn_StopJedec", QStringLiteral("STOP nach JEDEC"), QRect(rx, 104, rw, 28));
    ChKuehlen_bei_Ende =
        check(w, "ChKuehlen_bei_Ende", QStringLiteral("Kühlen bei STOP"), QRect(rx, 140, rw, 18));
    ChAbschalten_JEDEC = check(w, "ChAbschalten_JEDEC", QStringLiteral("Abschalten n. JEDEC"),
                               QRect(rx, 162, rw, 18));

    // Error panel over the live values, hidden until a message comes.
    PnFehler = new QFrame(w);
    PnFehler->setObjectName("PnFehler");
    PnFehler->setFrameShape(QFrame::Box);
    PnFehler->setAutoFillBackground(true);
    // Lies over the live-value grid.
    PnFehler->setGeometry(40, 30, 540, 130);
    auto* bar = new QLabel(QStringLiteral("Fehler"), PnFehler);
    bar->setObjectName("LbFehlerTitel");
    bar->setGeometry(1, 1, 538, 20);
    // Palette rather than a style sheet: the first style sheet costs a style of its own.
    QPalette barColours = bar->palette();
    barColours.setColor(QPalette::Window, QColor(255, 0, 0));
    barColours.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(barColours);
    bar->setAutoFillBackground(true);
    QFont barFont = bar->font();
    barFont.setBold(true);
    bar->setFont(barFont);
    bar->setIndent(4);
    LbFehler = new QLabel(PnFehler);
    LbFehler->setObjectName("LbFehler");
    // Rich text, so messages may carry markup; centred and wrapped in the 104 px high area.
    LbFehler->setTextFormat(Qt::RichText);
    LbFehler->setAlignment(Qt::AlignCenter);
    LbFehler->setWordWrap(true);
    QFont big = LbFehler->font();
    big.setPointSize(16);
    LbFehler->setFont(big);
    LbFehler->setGeometry(4, 22, 532, 104);
    // Hidden here; the panel appears only when something shows it for a message.
    PnFehler->hide();

    // The fourteen read-only fields outside the live grid; the grid fields stay only in live.
    displayFields = {EdUhr,          EdMessNr,      EdChargenNr,      EdBediener,
                     EdStatus,       EdTestbeginn,  EdGesamtlaufzeit, EdSpeichern,
                     EdRestlaufzeit, EdDatensaetze, EdSumme1,         EdSumme2,
                     EdUD,           EdUR};
}
