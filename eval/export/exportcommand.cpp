/*
 * Exports one order without a window. isExportCommand decides from the raw arguments whether to
 * take this path. runExportCommand creates the application object, parses the arguments into a
 * Request, and redirects the message hooks into a collected reason text. It then starts the
 * program, connects to the database, reads the order once and writes each target in the given
 * order. A start, database or unknown-order failure stops before any target; a failed target sets
 * ExitTarget but later targets are still written.
 */
#include "exportcommand.h"

#include "axisscale.h"
#include "dberror.h"
#include "devicesummary.h"
#include "devicesummaryexport.h"
#include "orderexport.h"
#include "qcpchartpainter.h"
#include "reportbuttons.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_logging.h"
#include "vxlib_notify.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace
{

// The text is converted to the local 8-bit encoding and gets a newline. It is flushed at once, so
// stdout and stderr lines appear in the order they were written.
void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

struct Target {
    QString option; // "--xls", ...
    // Made absolute when parsed, against the current working directory.
    QString path;   // absolute
};

struct Request {
    QString order;
    QList<Target> targets;
    QString reportTemplate; // --report, for --pdf
    bool help = false;
    QString error;
};

// Each option except help takes the next argument as its value, even one starting with "--":
// "--xls --csv" uses "--csv" as the directory. A repeated --export or --report keeps the last
// value. Repeated targets are all kept in order, so "--csv a.csv --csv b.csv" writes two files.
// The first unknown option or missing or empty value ends the parse with an error.
Request parse(const QStringList& args)
{
    static const QStringList targetOptions = {"--xls", "--csv", "--summary", "--pdf"};
    Request r;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            r.help = true;
            continue;
        }
        const bool known = a == QLatin1String("--export") || a == QLatin1String("--report") ||
                           targetOptions.contains(a);
        if (!known) {
            r.error = QStringLiteral("Unbekannte Angabe \"%1\".").arg(a);
            return r;
        }
        if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
            r.error = QStringLiteral("Nach \"%1\" fehlt der Wert.").arg(a);
            return r;
        }
        const QString value = args[++i];
        if (a == QLatin1String("--export"))
            r.order = value;
        else if (a == QLatin1String("--report"))
            r.reportTemplate = value;
        else
            r.targets.append({a, QFileInfo(value).absoluteFilePath()});
    }
    // Help wins over the missing order and target checks. "--help --bogus" also prints the help,
    // since runExportCommand checks help before error.
    if (r.help)
        return r;
    if (r.order.isEmpty())
        r.error = QStringLiteral("Die Mess-Nr. fehlt (--export <Mess-Nr.>).");
    else if (r.targets.isEmpty())
        r.error = QStringLiteral("Kein Ziel angegeben (--xls, --csv, --summary oder --pdf).");
    else if (!r.reportTemplate.isEmpty() &&
             std::none_of(r.targets.begin(), r.targets.end(),
                          [](const Target& t) { return t.option == QLatin1String("--pdf"); }))
        r.error = QStringLiteral("--report gilt nur zusammen mit --pdf.");
    return r;
}

} // namespace

QString exportCommandHelp()
{
    return QStringLiteral(
        "kelmeval: Auswertung der Dauerprüfanlage KELM 412.\n"
        "Ohne Angaben öffnet sich das Auswertefenster. Mit --export schreibt das Programm die\n"
        "Daten eines Auftrags ohne Fenster (auch während das Fenster geöffnet ist):\n"
        "\n"
        "  kelmeval --export <Mess-Nr.> [--xls <Verzeichnis>] [--csv <Datei>] [--summary <Datei>]\n"
        "                    [--pdf <Datei> [--report <Vorlage>]]\n"
        "\n"
        "  --xls <Verzeichnis>   Excelexport wie im Fenster: <Verzeichnis>/<I>/<I>.xls, I = die\n"
        "                        Mess-Nr. nur aus A-Z, 0-9 und _; ein früherer Export wird ersetzt\n"
        "  --csv <Datei>         Rohdaten als CSV (\";\", eine Zeile je Datensatz)\n"
        "  --summary <Datei>     Prüflingsübersicht als .xls oder .csv\n"
        "  --pdf <Datei>         Report des Hauptfensters als PDF (\"Report anzeigen\"), mit den\n"
        "                        Achsen, die das Fenster nach der Auswahl des Auftrags zeigt\n"
        "  --report <Vorlage>    andere Vorlage für --pdf: Name im Reportverzeichnis oder Pfad\n"
        "  --help                diese Hilfe\n"
        "\n"
        "Die Datenbank und alle Einstellungen kommen aus Config/TESMARIN.INI unter dem\n"
        "Arbeitsverzeichnis, wie beim Start des Fensters.\n"
        "\n"
        "Rückgabewerte: 0 geschrieben, 1 falscher Aufruf, 2 Auftrag unbekannt,\n"
        "3 Datenbank nicht erreichbar, 4 Ziel nicht beschreibbar, 5 Start fehlgeschlagen.\n"
        "\n"
        "Beispiel:\n"
        "  kelmeval --export M11122026 --xls /srv/export --summary /srv/export/M11122026.csv\n");
}

// Any "--" argument, even an unknown one, selects the command line, so parse can report it with
// exit code 1 instead of the window starting.
bool isExportCommand(int argc, char** argv)
{
    // Qt's own options (-platform, -style ...) have one dash and stay with the window.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a.startsWith("--") || a == "-h")
            return true;
    }
    return false;
}

namespace
{
// The raw arguments are scanned because the platform must be chosen before the application object
// exists.
bool wantsPdf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--pdf")
            return true;
    return false;
}

// What the main window shows after choosing the order: fixed current, temperature and voltage
// axes, and the time axis up to the last record.
ChartMaxima windowMaxima(const TAuftragskopf& header, const OrderColumns& columns, double& uMax)
{
    const AxisRanges r = AxisScale::ScaleAxes(header);
    uMax = r.voltageMax;
    double hours = 0;
    // The time axis ends at the largest finite time, or at 0 when there is none; NaN values are
    // skipped.
    for (double v : columns.column(QStringLiteral("ZEIT_STD")))
        if (std::isfinite(v) && v > hours)
            hours = v;
    return {hours, r.currentMax, r.temperatureMax};
}
} // namespace

int runExportCommand(int argc, char** argv)
{
    // The report's charts are drawn by widgets; without a display they are drawn offscreen.
    const bool pdf = wantsPdf(argc, argv);
    // A platform already set in the environment is left as it is.
    if (pdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the PDF report needs widgets and so a full application object; other targets run with a
    // core application object.
    std::unique_ptr<QCoreApplication> app(pdf ? new QApplication(argc, argv)
                                              : new QCoreApplication(argc, argv));
    if (pdf)
        QcpChartPainter::installOnce();
    QStringList args = QCoreApplication::arguments();
    // This drops the program name, so the parse sees only options and values.
    args.removeFirst();
    const Request request = parse(args);
    if (request.help) {
        print(stdout, exportCommandHelp());
        return ExitOk;
    }
    if (!request.error.isEmpty()) {
        print(stderr, request.error + QStringLiteral(" Aufruf: kelmeval --help"));
        return ExitUsage;
    }

    // Whatever the start-up or the data module would show in a box goes into the reason.
    QStringList shown;
    // No message box can open here: texts that would appear in an error or message box go into the
    // reason, and plain notices are dropped.
    notify().messageBox = [&shown](BoxKind, const QString& t) { shown << t; };
    notify().showError = [&shown](const QString& t) { shown << t; };
    notify().showNotice = [](const QString&) {};
    notify().showSystemNotice = [](const QString&) {};
    notify().clearSystemNotice = [] {};
    notify().showNoticeDialog = [&shown](const QString& t) { shown << t; };
    // For example, "Keine Verbindung<BR>Server" and "Zeitüberschreitung" become "Keine Verbindung
    // Server Zeitüberschreitung".
    const auto reason = [&shown] {
        QString t = shown.join(QStringLiteral(" "));
        t.replace(QStringLiteral("<BR>"), QStringLiteral(" "), Qt::CaseInsensitive);
        return t.simplified();
    };

    // Without the lock the command line can run while the window is open, as the help text
    // promises.
    skipSingleInstanceLock();
    if (!VXInit(argc, argv)) {
        print(stderr, QStringLiteral("Der Programmstart ist fehlgeschlagen: ") + reason());
        return ExitStartUp;
    }
    LoadConfiguration();
    int code = ExitOk;
    {
        // Start-up messages are cleared, so the database reason holds only what connecting showed.
        shown.clear();
        TDMKELM dm(KelmProgram::Evaluation);
        if (!dm.connected()) {
            print(stderr, QStringLiteral("Die Datenbank ist nicht erreichbar: ") + reason());
            code = ExitDatabase;
        }
        TAuftragskopf header;
        OrderColumns columns;
        if (code == ExitOk) {
            try {
                if (!dm.FindOrderByNumber(request.order, header)) {
                    print(stderr, QStringLiteral("Der Auftrag mit der Mess-Nr. \"%1\" ist nicht "
                                                 "in der Datenbank.")
                                      .arg(request.order));
                    code = ExitUnknownOrder;
                } else {
                    columns = dm.readOrderColumns(header.AUFTRAGKEY);
                }
            } catch (const DbError& e) {
                print(stderr, QStringLiteral("Die Daten des Auftrags können nicht gelesen werden: ") +
                                  e.text());
                code = ExitDatabase;
            }
        }
        for (const Target& t : request.targets) {
            // Only ExitOk and ExitTarget let targets run. The other codes are all set before the
            // loop, so it either runs through or stops at once.
            if (code != ExitOk && code != ExitTarget)
                break;
            ExportResult r;
            if (t.option == QLatin1String("--xls")) {
                r = OrderExport::exportOrderToXls(header, columns, t.path);
            } else if (t.option == QLatin1String("--csv")) {
                r = OrderExport::exportRawDataToCsv(columns, t.path);
            } else if (t.option == QLatin1String("--pdf")) {
                // The PDF result is built here: its record count is the order's row count, and
                // overviewToPdf fills the error text.
                double uMax = 0;
                const ChartMaxima maxima = windowMaxima(header, columns, uMax);
                r.fileName = t.path;
                r.records = int(columns.rowCount());
                r.ok = ReportButtons::overviewToPdf(dm, header, maxima, uMax, t.path, r.error,
                                                    request.reportTemplate);
            } else {
                // Here the record count is the number of devices, which the output line calls
                // "Prüflinge".
                r = DeviceSummaryExport::save(header, DeviceSummary::compute(header, columns),
                                              t.path);
            }
            if (r.ok) {
                const QString counted = t.option == QLatin1String("--summary")
                                            ? QStringLiteral("Prüflinge")
                                            : QStringLiteral("Datensätze");
                // One line per written file, for example "/srv/export/M1.csv: 12 Prüflinge".
                print(stdout, QStringLiteral("%1: %2 %3").arg(r.fileName).arg(r.records).arg(counted));
            } else {
                print(stderr, r.error);
                // The code stays ExitTarget even when a later target succeeds.
                code = ExitTarget;
            }
        }
    }
    // Marked as closing and the log shut down before returning; the unique_ptr then deletes the
    // application object.
    setAppClosing(true);
    logShutdown();
    return code;
}
