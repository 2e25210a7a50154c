#!/usr/bin/env python3
"""Writes the four starter report templates of the evaluation program into this folder.

They are examples that the plant's engineers change in the designer; this script only makes
the first version readable and consistent. Run it again after changing it."""
import os
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER_FIELDS = [
    # label, column, display format
    ("Mess-Nr.", "MESSNR", ""),
    ("Chargen-Nr.", "CHARGENNR", ""),
    ("Bediener", "BEDIENER", ""),
    ("Testbeginn", "DATUM", "dd.mm.yyyy"),
    ("Prüfstrang", "STRANG", ""),
    ("Bauelement", "BAUELEMENT", ""),
    ("Gen.konfig.", "GENERATORKONFIG", ""),
    ("Status", "STATUS", ""),
    ("VDRM/VRRM", "U_AUFDRUCK", ",0 V;-,0 V"),
    ("% VDRM/VRRM", "PROZ_AUFDRUCK", ",0 %; ,0 %"),
    ("VD/VR", "U_S", ",0 V"),
    ("Laufzeit", "DAUER_GESAMT_STD", ",0 h"),
    ("Restlaufzeit", "RESTLAUFZEIT", ",0.00 h"),
    ("R th JC", "R_THJC", ",0.0000 K/W; ,0.0000 K/W"),
    ("i max", "I_RM_MAX", ",0.0 mA; ,0.0 mA"),
    ("i max sum", "I_RM_SUM_MAX", ",0 mA; ,0"),
    ("T vj", "T_VJ", ",0.0 °C;-,0.0 °C"),
    ("T c", "T_C", ",0.0 °C"),
]


def n(value):
    """A measure in millimetres as it reads best in the file."""
    return f"{round(value, 2):g}"


def text(left, top, width, height, content, size=9, bold=False, align="left,top", frame="", fmt="", stretch=False,
         color=""):
    attrs = f'left="{n(left)}" top="{n(top)}" width="{n(width)}" height="{n(height)}" font="Arial" size="{size}"'
    if bold:
        attrs += ' bold="1"'
    if color:
        attrs += f' color="{color}"'
    attrs += f' align="{align}"'
    if frame:
        attrs += f' frame="{frame}"'
    if fmt:
        attrs += f" format={quoteattr(fmt)}"
    if stretch:
        attrs += ' stretch="1"'
    return f"   <text {attrs}>{escape(content)}</text>\n"


def line(left, top, width, frame_width=0.3, color=""):
    colour = f' frameColor="{color}"' if color else ""
    return (f'   <line left="{n(left)}" top="{n(top)}" width="{n(width)}" height="0" '
            f'frameWidth="{n(frame_width)}"{colour}/>\n')


def chart(name, left, top, width, height, title, series, axes, legend=False):
    out = (f'   <chart name="{name}" left="{n(left)}" top="{n(top)}" width="{n(width)}" height="{n(height)}" '
           f'dataset="PrintMessdaten" title={quoteattr(title)} legend="{1 if legend else 0}" frame="ltrb">\n')
    for which, (atitle, amin, amax, fmt, grid) in axes.items():
        out += (f'    <axis which="{which}" title={quoteattr(atitle)} min={quoteattr(amin)} max={quoteattr(amax)} '
                f'format={quoteattr(fmt)} grid="{1 if grid else 0}"/>\n')
    for s in series:
        stitle, x, y, colour, axis, visible = s[:6]
        stairs = len(s) > 6 and s[6]
        out += (f'    <series title={quoteattr(stitle)} x={quoteattr(x)} y={quoteattr(y)} color="{colour}" axis="{axis}"'
                + (f" visible={quoteattr(visible)}" if visible else "")
                + (' stairs="1"' if stairs else "") + "/>\n")
    return out + "   </chart>\n"


POSITION_AXES = {
    "bottom": ("h", "0", "[KELMEVAL.XMax]", "###0", True),
    "left": ("mA", "0", "[KELMEVAL.IMax]", "#,##0", True),
    "right": ("°C", "0", "[KELMEVAL.TMax]", "#,##0", False),
}
TEMP_COLOUR = "#400000"


def page(width_mm, landscape, bands):
    orient = "landscape" if landscape else "portrait"
    return (f' <page paperWidth="210" paperHeight="297" orientation="{orient}" '
            f'marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">\n' + bands + " </page>\n")


def page_header(width, caption):
    return (' <band kind="pageHeader" name="Seitenkopf" height="9">\n'
            + text(0, 0, width * 0.7, 6, f'{caption} – Auftrag [PrintAuftrag."MESSNR"]', size=11, bold=True)
            + text(width * 0.7, 0, width * 0.3, 6, "[FormatDateTime('dd.mm.yyyy hh:nn', Now)]", align="right,top")
            + line(0, 7, width) + " </band>\n")


def page_footer(width):
    return (' <band kind="pageFooter" name="Seitenfuss" height="7">\n' + line(0, 1, width)
            + text(0, 2, width / 2, 5, "KELM 412 Auswertung", size=8)
            + text(width / 2, 2, width / 2, 5, "Seite [Page#] von [TotalPages#]", size=8, align="right,top")
            + " </band>\n")


def header_block(width, top=0):
    """The order's header fields in two columns, the comment below them."""
    col = width / 2
    rows = (len(HEADER_FIELDS) + 1) // 2
    out = ""
    for i, (label, column, fmt) in enumerate(HEADER_FIELDS):
        c, r = divmod(i, rows)
        x, y = c * col, top + r * 5
        out += text(x, y, 32, 5, label + ":", bold=True)
        out += text(x + 32, y, col - 34, 5, f'[PrintAuftrag."{column}"]', fmt=fmt)
    y = top + rows * 5 + 1
    out += text(0, y, 32, 5, "Kommentar:", bold=True)
    out += text(32, y, width - 32, 5, '[PrintAuftrag."KOMMENTAR"]', stretch=True)
    return out, y + 6


def key_figures(width, top):
    out = text(0, top, width, 6, "Kennwerte", size=10, bold=True)
    figures = [
        ("Datensätze", "[PrintAuftrag.\"ANZAHLDATENSAETZE\"]"),
        ("Letzte Messung", "[FormatFloat(',0.0 h', Max(PrintMessdaten.\"ZEIT_STD\"))]"),
        ("Größte Summe i D", "[FormatFloat(',0.0 mA', Max(PrintMessdaten.\"I_DRM_SUM\"))]"),
        ("Größte Summe i R", "[FormatFloat(',0.0 mA', Max(PrintMessdaten.\"I_RRM_SUM\"))]"),
        ("Größte Spannung u D", "[FormatFloat(',0 V', Max(PrintMessdaten.\"U_DRM\"))]"),
        ("Größte Spannung u R", "[FormatFloat(',0 V', Max(PrintMessdaten.\"U_RRM\"))]"),
    ]
    for i, (label, value) in enumerate(figures):
        c, r = divmod(i, 3)
        x, y = c * width / 2, top + 7 + r * 5
        out += text(x, y, 45, 5, label + ":", bold=True)
        out += text(x + 45, y, width / 2 - 47, 5, value)
    return out, top + 7 + 3 * 5


def voltage_chart(width, top, height):
    return chart("Spannung", 0, top, width, height, "Spannung",
                 [("u D", "ZEIT_STD", "U_DRM", "#0000ff", "left", "", True),
                  ("u R", "ZEIT_STD", "U_RRM", "#ff0000", "left", "", True)],
                 {"bottom": ("h", "0", "[KELMEVAL.XMax]", "###0.0", False),
                  "left": ("V", "0", "[KELMEVAL.UMax]", "#,##0", False)})


def position_chart(label, left, top, width, height):
    pos = label[:2]
    return chart("Chart" + label, left, top, width, height, "Prüfling " + label,
                 [("i D", "ZEIT_STD", "I_DRM_" + label, "#0000ff", "left", ""),
                  ("i R", "ZEIT_STD", "I_RRM_" + label, "#ff0000", "left", ""),
                  ("Temp", "ZEIT_STD", "T_" + pos, TEMP_COLOUR, "right", "")], POSITION_AXES)


# The device summary table: title above unit (plain: brackets would be an expression), field of "Prueflinge", display format, width in mm,
# alignment. The remaining fields (hours of the maxima, first and last values, record numbers)
# are in the dataset for whoever wants them on the page.
SUMMARY_COLUMNS = [
    ("Prüfling", "", "PRUEFLING", "", 12, "left"),
    ("Name", "", "NAME", "", 22, "left"),
    ("Grenzwert", "h", "GRENZWERT_STD", ",0.00", 16, "right"),
    ("Art", "", "GRENZWERT_ART", "", 10, "center"),
    ("Abgeschaltet", "h", "ABGESCHALTET_STD", ",0.00", 20, "right"),
    ("max |i D|", "mA", "I_DRM_MAX", ",0.00", 15, "right"),
    ("max |i R|", "mA", "I_RRM_MAX", ",0.00", 15, "right"),
    ("i D", "Ende/Anfang", "I_DRM_DRIFT", "0.000", 19, "right"),
    ("i R", "Ende/Anfang", "I_RRM_DRIFT", "0.000", 19, "right"),
    ("T min", "°C", "T_MIN", ",0.0", 11, "right"),
    ("T max", "°C", "T_MAX", ",0.0", 11, "right"),
]
FAILED_COLOUR = "#c00000"


def summary_page(width, caption):
    """One line per device in use from dataset "Prueflinge", failed devices marked."""
    head = (' <band kind="pageHeader" name="Seitenkopf" height="18">\n'
            + text(0, 0, width * 0.7, 6, f'{caption} – Auftrag [PrintAuftrag."MESSNR"]', size=11, bold=True)
            + text(width * 0.7, 0, width * 0.3, 6, "[FormatDateTime('dd.mm.yyyy hh:nn', Now)]", align="right,top")
            + line(0, 7, width))
    row = ' <band kind="masterData" name="Prueflingszeile" dataset="Prueflinge" height="5">\n'
    x = 0
    for title, unit, field, fmt, w, align in SUMMARY_COLUMNS:
        head += text(x, 8, w, 4, title, size=8, bold=True, align=align + ",top")
        if unit:
            head += text(x, 12, w, 4, unit, size=8, bold=True, align=align + ",top")
        row += text(x, 0.5, w, 4.5, f'[Prueflinge."{field}"]', size=8, align=align + ",top", fmt=fmt)
        x += w
    row += text(x + 1, 0.5, width - x - 1, 4.5, "[IIF(Prueflinge.\"AUSGEFALLEN\", 'ausgefallen', '')]",
                size=8, bold=True, color=FAILED_COLOUR)
    row += line(0, 5, width, 0.1, "#a0a0a0") + " </band>\n"
    head += line(0, 17, width) + " </band>\n"
    notes = (' <band kind="reportSummary" name="Erlaeuterung" height="14">\n'
             + text(0, 3, width, 10,
                    "ausgefallen: Grenzwertverletzung von i D oder i R, oder vom Regler abgeschaltet "
                    "(negativer Messwert). Grenzwert: erste Grenzwertverletzung des Prüflings (i D, i R) "
                    "oder seiner Position (TR, TE). Ende/Anfang: letzter durch ersten Messwert.",
                    size=7, stretch=True)
             + " </band>\n")
    return page(width, False, head + row + notes + page_footer(width))


def overview(sides):
    width = 190
    caption = "Übersicht"
    block, y = header_block(width)
    figures, y2 = key_figures(width, y + 3)
    first = (page_header(width, caption)
             + f' <band kind="reportTitle" name="Kopfdaten" height="{y2 + 95:.0f}">\n' + block + figures
             + voltage_chart(width, y2 + 4, 88) + " </band>\n" + page_footer(width))
    labels = [f"{p:02d}{s}" for p in range(1, 11) for s in sides]
    cols = 2 if len(sides) == 1 else 4
    rows = (len(labels) + cols - 1) // cols
    cw, ch = width / cols, 252 / rows
    charts = ""
    for i, label in enumerate(labels):
        r, c = divmod(i, cols)
        charts += position_chart(label, round(c * cw, 2), round(r * ch, 2), round(cw - 1, 2), round(ch - 1, 2))
    second = (page_header(width, caption)
              + ' <band kind="reportTitle" name="Pruefling" height="253">\n' + charts + " </band>\n" + page_footer(width))
    return (page(width, False, first) + page(width, False, second)
            + summary_page(width, "Prüflingsübersicht"))


def detail():
    width = 277
    block, y = header_block(width)
    series = [("i D", "ZEIT_STD", "[KELMEVAL.SerieIDRM]", "#0000ff", "left", ""),
              ("i R", "ZEIT_STD", "[KELMEVAL.SerieIRRM]", "#ff0000", "left", ""),
              ("Temp", "ZEIT_STD", "[KELMEVAL.SerieT]", TEMP_COLOUR, "right", "")]
    bands = (page_header(width, "Detail")
             + f' <band kind="reportTitle" name="Kopfdaten" height="{y + 1:.0f}">\n' + block + " </band>\n"
             + ' <band kind="reportSummary" name="Diagramm" height="120">\n'
             + chart("Detailchart", 0, 2, width, 116, "[KELMEVAL.Title]", series, POSITION_AXES, legend=True)
             + " </band>\n" + page_footer(width))
    return page(width, True, bands)


def all_curves():
    width = 277
    block, y = header_block(width)
    series = []
    for p in range(1, 11):
        pos = f"{p:02d}"
        for side in "AB":
            kanal = f"KELMEVAL.Kanal{p}{side}aktiv"
            series.append((f"IDRM{p}{side.lower()}", "ZEIT_STD", f"I_DRM_{pos}{side}", "#0000ff", "left",
                           f"[{kanal} and KELMEVAL.KurveIDaktiv]"))
            series.append((f"IRRM{p}{side.lower()}", "ZEIT_STD", f"I_RRM_{pos}{side}", "#ff0000", "left",
                           f"[{kanal} and KELMEVAL.KurveIRaktiv]"))
        series.append((f"Temp{p}", "ZEIT_STD", f"T_{pos}", TEMP_COLOUR, "right",
                       f"[(KELMEVAL.Kanal{p}Aaktiv or KELMEVAL.Kanal{p}Baktiv) and KELMEVAL.KurveTEMPaktiv]"))
    axes = {"bottom": ("h", "0", "[KELMEVAL.XMax]", "###0", True),
            "left": ("mA", "", "[KELMEVAL.IMax]", "#,##0", True),
            "right": ("°C", "0", "[KELMEVAL.TMax]", "#,##0", False)}
    bands = (page_header(width, "Alle Kurven")
             + f' <band kind="reportTitle" name="Kopfdaten" height="{y + 1:.0f}">\n' + block + " </band>\n"
             + ' <band kind="reportSummary" name="Diagramm" height="120">\n'
             + chart("Achart", 0, 2, width, 116, "", series, axes) + " </band>\n" + page_footer(width))
    return page(width, True, bands)


def write(name, title, pages):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<kelmreport version="1" title={quoteattr(title)}>\n')
        f.write(pages)
        f.write("</kelmreport>\n")


write("Uebersicht_a.fr3", "Übersicht (ein Element je Position)", overview("A"))
write("Uebersicht_ab.fr3", "Übersicht (zwei Elemente je Position)", overview("AB"))
write("Detail.fr3", "Detail eines Prüflings", detail())
write("Alle.fr3", "Alle Kurven", all_curves())
