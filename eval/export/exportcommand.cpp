#include "exportcommand.h"

#include "dberror.h"
#include "devicesummary.h"
#include "devicesummaryexport.h"
#include "orderexport.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_logging.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace
{

void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

struct Target {
    QString option; // "--xls", ...
    QString path;   // absolute
};

struct Request {
    QString order;
    QList<Target> targets;
    bool help = false;
    QString error;
};

Request parse(const QStringList& args)
{
    static const QStringList targetOptions = {"--xls", "--csv", "--summary"};
    Request r;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            r.help = true;
            continue;
        }
        const bool known = a == QLatin1String("--export") || targetOptions.contains(a);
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
        else
            r.targets.append({a, QFileInfo(value).absoluteFilePath()});
    }
    if (r.help)
        return r;
    if (r.order.isEmpty())
        r.error = QStringLiteral("Die Mess-Nr. fehlt (--export <Mess-Nr.>).");
    else if (r.targets.isEmpty())
        r.error = QStringLiteral("Kein Ziel angegeben (--xls, --csv oder --summary).");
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
        "\n"
        "  --xls <Verzeichnis>   Excelexport wie im Fenster: <Verzeichnis>/<I>/<I>.xls, I = die\n"
        "                        Mess-Nr. nur aus A-Z, 0-9 und _; ein früherer Export wird ersetzt\n"
        "  --csv <Datei>         Rohdaten als CSV (\";\", eine Zeile je Datensatz)\n"
        "  --summary <Datei>     Prüflingsübersicht als .xls oder .csv\n"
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

int runExportCommand(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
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
    notify().messageBox = [&shown](BoxKind, const QString& t) { shown << t; };
    notify().showError = [&shown](const QString& t) { shown << t; };
    notify().showNotice = [](const QString&) {};
    notify().showSystemNotice = [](const QString&) {};
    notify().clearSystemNotice = [] {};
    notify().showNoticeDialog = [&shown](const QString& t) { shown << t; };
    const auto reason = [&shown] {
        QString t = shown.join(QStringLiteral(" "));
        t.replace(QStringLiteral("<BR>"), QStringLiteral(" "), Qt::CaseInsensitive);
        return t.simplified();
    };

    skipSingleInstanceLock();
    if (!VXInit(argc, argv)) {
        print(stderr, QStringLiteral("Der Programmstart ist fehlgeschlagen: ") + reason());
        return ExitStartUp;
    }
    LoadConfiguration();
    int code = ExitOk;
    {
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
            if (code != ExitOk && code != ExitTarget)
                break;
            ExportResult r;
            if (t.option == QLatin1String("--xls")) {
                r = OrderExport::exportOrderToXls(header, columns, t.path);
            } else if (t.option == QLatin1String("--csv")) {
                r = OrderExport::exportRawDataToCsv(columns, t.path);
            } else {
                r = DeviceSummaryExport::save(header, DeviceSummary::compute(header, columns),
                                              t.path);
            }
            if (r.ok) {
                const QString counted = t.option == QLatin1String("--summary")
                                            ? QStringLiteral("Prüflinge")
                                            : QStringLiteral("Datensätze");
                print(stdout, QStringLiteral("%1: %2 %3").arg(r.fileName).arg(r.records).arg(counted));
            } else {
                print(stderr, r.error);
                code = ExitTarget;
            }
        }
    }
    setAppClosing(true);
    logShutdown();
    return code;
}
