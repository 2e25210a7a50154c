// Writes seeds from what the programs really exchange: the strand program's commands, the
// simulated controller's replies to them, the configuration file as the programs write it,
// and prepared reports of the templates.
//
//   kelm_fuzz_seeds <seed directory> <template directory>...
#include "linecommands.h"
#include "plantmodel.h"
#include "protocolhandler.h"
#include "reportengine.h"
#include "reportsample.h"
#include "strandconfig.h"
#include "tauftragskopf.h"
#include "templatexml.h"
#include "vxlib_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

bool writeSeed(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(dir);
    QFile f(dir + "/" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        return false;
    }
    return true;
}

// One command as the strand program writes it, without the ";" the splitter removes.
QByteArray body(const QString& command)
{
    QByteArray b = command.toLatin1();
    if (b.endsWith(';'))
        b.chop(1);
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: kelm_fuzz_seeds <seed directory> <template directory>...\n");
        return 2;
    }
    const QString seeds = QString::fromLocal8Bit(argv[1]);
    bool ok = true;

    // The strand program's commands for one order's life.
    StrandConfig config;
    config.Identifier = "DRUX10_1";
    TAuftragskopf order;
    order.AUFTRAGKEY = 17;
    order.T_C = 119.8;
    order.U_S = 1400;
    order.I_RM_MAX = 50;
    order.I_RM_SUM_MAX = 400;
    order.DAUER_GESAMT_STD = 1000;
    order.DAUER_1_STD = 24;
    order.SPEICHERFREQ_1_MIN = 5;
    order.SPEICHERFREQ_GESAMT_MIN = 60;
    order.RESTLAUFZEIT = 1000;
    order.TEMP_IN_STUFEN = true;
    order.SPANNUNGSRAMPE = true;
    order.SPANNUNGSRAMPE_V_S = 10;
    order.ABSCHALTEN_JEDEC = true;
    order.ABSCHALT_TEMP = 50;
    for (int i = 0; i < 10; ++i)
        order.DeviceUsedA[i] = order.DeviceUsedB[i] = i % 3 != 2;
    ManualSettings manual;
    manual.setTemperature = 125;
    manual.setVoltage = 1200;
    manual.maxCurrent = 30;
    manual.maxCurrentTotal = 300;
    manual.voltageRamp = true;
    const QStringList commands{parameterCommand(config, true),
                               startCommand(order, config, true),
                               statusCommand(),
                               clockCommand(QDateTime(QDate(2026, 12, 11), QTime(8, 45))),
                               recordCommand(1),
                               recordCommand(2),
                               stopAfterJedecCommand(config),
                               continueCommand(),
                               manualCommand(manual, config, true, false),
                               stopNowCommand(),
                               signOffCommand(),
                               recordCommand(99)};
    QByteArray stream;
    for (const QString& c : commands)
        stream += c.toLatin1();
    ok &= writeSeed(seeds + "/fuzz_simcommands", "order-life", stream);

    // The simulated controller's replies to them, with time passing between: status, records,
    // refusals and the reply to an unknown letter.
    PlantModel plant(1);
    ProtocolHandler handler(plant);
    QByteArray replies;
    QByteArray statusOnly;
    for (const QString& c : commands) {
        const QByteArray reply = handler.reply(body(c)) + "#";
        replies += reply;
        if (c.startsWith('Z'))
            statusOnly = reply;
        plant.advance(5 * 3600.0);
    }
    replies += handler.reply("X") + "#";
    // First byte: the first command's letter (index into "ZDSMACFPT?#E"); second byte: bit 0
    // sets an order key, the rest how the bytes are cut into reads.
    ok &= writeSeed(seeds + "/fuzz_decode", "order-life", QByteArray("\x07\xfe") + replies);
    ok &= writeSeed(seeds + "/fuzz_decode", "status-split", QByteArray("\x00\x0e", 2) + statusOnly);
    plant.advance(3600.0);
    const QByteArray record = handler.reply("D1") + "#" + handler.reply("D2") + "#";
    ok &= writeSeed(seeds + "/fuzz_decode", "records", QByteArray("\x01\xfe") + record);
    ok &= writeSeed(seeds + "/fuzz_decode", "records-key", QByteArray("\x01\xff") + record);

    // The configuration file as the programs leave it after reading their keys (missing ones
    // are written with their defaults), and an update file dropped beside it.
    {
        QTemporaryDir tmp;
        const QString ini = tmp.filePath("TESMARIN.INI");
        iniSetFilePath(ini);
        IniOpen();
        IniReadInteger("Programm", "Hintdauer", 5000);
        IniReadInteger("Programm", "CSV_Kommazeichen_Wert", ',');
        IniReadInteger("Programm", "CSV_Trennzeichen_Wert", ';');
        IniReadBool("Programm", "Localized_Boolean", true);
        IniReadString("Programm", "User", "\"Bediener1\",\"Bediener2\"");
        IniReadExpanded("Path", "KELM412DB", "$APPPATH/Data/kelm412V2.fdb");
        for (int n = 1; n <= 4; ++n)
            IniReadString("Programm", "Strang" + QString::number(n), "DRUX10_&1");
        IniReadString("Ereignisse", "E03", "Anlage gestoppt");
        IniReadString("Fehler", "F02", "Haube offen");
        StrandConfig::load("DRUX10_1");
        StrandConfig::load("DRUX10_2");
        IniClose();
        QFile f(ini);
        f.open(QIODevice::ReadOnly);
        const QByteArray image = f.readAll();
        const QByteArray update = "[DRUX10_1]\r\nSolltemp=1250\r\nIPAdresse=192.168.10.11\r\n"
                                  "[Datenbank]\r\nPasswort=geheim\r\n";
        // First two bytes: length of the configuration part; the rest is the update file.
        QByteArray length;
        length.append(char(image.size() & 0xff)).append(char(image.size() >> 8));
        ok &= !image.isEmpty() && image.size() < 0x10000 &&
              writeSeed(seeds + "/fuzz_ini", "programs-and-update", length + image + update);
    }

    // Prepared reports of the shipped templates and of the template seeds, with a few records,
    // as the preview saves them.
    ReportContext ctx;
    fillSampleReportData(ctx, 4);
    QFileInfoList templates;
    for (int i = 2; i < argc; ++i)
        templates += QDir(QString::fromLocal8Bit(argv[i]))
                         .entryInfoList({"*.fr3"}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : templates) {
        ReportTemplate t;
        QString error;
        if (!TemplateXml::load(fi.filePath(), t, error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(fi.fileName()), qPrintable(error));
            ok = false;
            continue;
        }
        const PreparedReport prepared = ReportEngine(ctx).prepare(t);
        const QString path = seeds + "/fuzz_prepared/" + fi.completeBaseName() + ".fp3";
        QDir().mkpath(seeds + "/fuzz_prepared");
        if (!prepared.save(path, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
