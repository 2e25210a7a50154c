/*
 * Turns the connection, plant, run and order values into the status label's text and colour, the
 * enable flags, the live value texts and the order fields that the status window draws. Each
 * function is static and depends only on its arguments and the shared name and format tables, so
 * the window can call them in any order.
 */
#include "statusview.h"

#include "udmkelm.h"
#include "vxlib_str.h"

#include <QLocale>
#include <cstdlib>

const Rgb StatusView::Silver{192, 192, 192};
const Rgb StatusView::Lime{0, 255, 0};
const Rgb StatusView::Yellow{255, 255, 0};
const Rgb StatusView::Red{255, 0, 0};

StatusLabelLook StatusView::label(bool connected, int plantState, int reportedGenerator,
                                  const QString& errorText)
{
    if (!connected)
        return {QStringLiteral("Offline"), Silver};
    // A blank or whitespace-only error text falls back to the fixed word, so plant state 2 with
    // text "  " shows "Unterbrechung" in yellow; a generator index missing from the table gives an
    // empty text.
    const bool blank = errorText.trimmed().isEmpty();
    switch (plantState) {
    case 1:
        return {generatorConfigNames().value(reportedGenerator), Lime};
    case 2:
        return {blank ? QStringLiteral("Unterbrechung") : errorText, Yellow};
    case 3:
        return {blank ? QStringLiteral("Störung") : errorText, Red};
    default:
        return {QStringLiteral("Standby"), Silver};
    }
}

Enabling StatusView::enable(bool c, int r, int k)
{
    Enabling e;
    // Every flag needs the connection. With connected, run state 1 and order key 5, signOff is
    // true while picker, resume and manual are false.
    e.picker = r == 0 && c;
    e.resume = r > 1 && c;
    e.signOff = r != 0 && c;
    e.manual = k == 0 && r == 0 && c;
    e.stop = c;
    e.display = c;
    return e;
}

LiveValue StatusView::value(int v)
{
    if (v == -1)
        return {QStringLiteral("-,-"), false};
    // The qint64 cast keeps std::abs defined for the lowest int; -123 becomes 12.3 to one decimal
    // and is shown greyed.
    return {FloatToFixedText(std::abs(qint64(v)) / 10.0, 1), v >= 0};
}

QString StatusView::runStateText(int runState)
{
    return strandRunStates().value(runState);
}

QString StatusView::remainingText(double hours)
{
    return FloatToFixedText(hours, 2) + " h";
}

OrderDisplayTexts StatusView::order(const TAuftragskopf& h, int runState)
{
    const QLocale locale = displayLocale();
    OrderDisplayTexts t;
    t.number = h.MESSNR;
    t.batch = h.CHARGENNR;
    t.operatorName = h.BEDIENER;
    t.status = runStateText(runState);
    if (h.DATUM.isValid()) {
        // The long time format without its time-zone part, as a plain clock time.
        QString timeFormat = longTimeFormat();
        timeFormat.remove(QLatin1Char('t'));
        t.testStart = locale.toString(h.DATUM.date(), shortDateFormat()) + " " +
                      locale.toString(h.DATUM.time(), timeFormat.trimmed());
    }
    t.totalHours = QString::number(h.DAUER_GESAMT_STD) + " h";
    t.storeInterval = QString::number(h.SPEICHERFREQ_GESAMT_MIN) + " min";
    t.remaining = remainingText(h.RESTLAUFZEIT);
    t.records = QString::number(h.ANZAHLDATENSAETZE);
    return t;
}
