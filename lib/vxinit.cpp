/*
 * Runs the program's one-time start-up and keeps its results in one function-local StartValues
 * that the getters at the end read. VXInit calls startUp once and caches the answer. startUp sets
 * user variables, collects arguments, derives the program name, takes a lock file per name unless
 * skipped, sets the default locale, derives the application, parent and config folders, binds the
 * ini file, runs pathInit between IniOpen and IniClose, then starts the message part. pathInit
 * reads the PATH rows, creating local folders, then program settings, version and product texts,
 * system path variables and boolean texts.
 */
#include "vxinit.h"

#include "vxlib_ini.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QMap>
#include <QStandardPaths>
#include <QTranslator>
#include <QVersionNumber>
#include <memory>

#ifndef KELM_VERSION
#define KELM_VERSION "0.0.0"
#endif
#ifndef KELM_PRODUCT_NAME
// An empty product name makes productName fall back to the program name.
#define KELM_PRODUCT_NAME ""
#endif
#ifndef KELM_MAKERS_NOTICE
#define KELM_MAKERS_NOTICE ""
#endif

namespace
{

struct StartValues {
    // VXInit's once-flag; result holds the answer of that single startUp call.
    bool done = false;
    bool result = false;
    QString programName;
    QString appPath;
    QString vxwarePath;
    QString configPath;
    QMap<QString, QString> paths; // upper-cased key -> value
    bool debugMode = false;
    // Read through AppClosing; the message functions return early once it is set, and startUp
    // resets it to false.
    bool appClosing = false;
    QString versionText;
    QString productName;
    QString buildText;
    QString productInfoLine;
    QString customerHeader;
    QString projectText;
    int hintDuration = 5000;
    QStringList externalPrograms;
    QStringList arguments;
    // Set by skipSingleInstanceLock; it only counts when set before VXInit.
    bool skipLock = false;
    // Holds the lock for as long as this static lives; reset at once when the lock could not be
    // taken.
    std::unique_ptr<QLockFile> lock;
};

StartValues& values()
{
    // A function-local static, built on first use, so the getters work before VXInit, returning
    // defaults.
    static StartValues v;
    return v;
}

bool fail(const QString& text)
{
    // The box is shown before returning; returning false lets callers write "return fail(...)".
    showMessageBox(BoxKind::Confirmation, text);
    return false;
}

// A "//" path is a network share: never created.
bool creatable(const QString& path)
{
    // A path without any "/" is not created either: "/opt/x/Data" is, "Data" and "//srv/share" are
    // not.
    return path.contains(QChar('/')) && !path.startsWith(QStringLiteral("//"));
}

QString lockDirectory()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Falls back to "/tmp" when Qt reports no runtime folder.
    return runtime.isEmpty() ? QStringLiteral("/tmp") : runtime;
}

// Folder of a standard location when it exists on this machine, else empty.
QString existing(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

QString writable(QStandardPaths::StandardLocation loc)
{
    return existing(QStandardPaths::writableLocation(loc));
}

QString systemWide(QStandardPaths::StandardLocation loc)
{
    const QStringList all = QStandardPaths::standardLocations(loc);
    // Qt lists the writable user folder first; the last entry counts as system-wide only when more
    // than one exists, and only if it is a folder here.
    return all.size() > 1 ? existing(all.last()) : QString();
}

void setSystemPaths()
{
    using SP = QStandardPaths;
    // Names without a counterpart on this system are still defined, with an empty value; the
    // others get their folder only if it exists.
    const std::pair<const char*, QString> folders[] = {
        {"CommonFiles", QString()},
        {"Current", QDir::currentPath()},
        {"ProgramFiles", QString()},
        {"Windows", QString()},
        {"WindowsSystem", QString()},
        {"WindowsTemp", writable(SP::TempLocation)},
        {"DesktopFolder", writable(SP::DesktopLocation)},
        {"ProgramsFolder", writable(SP::ApplicationsLocation)},
        {"PersonalFolder", writable(SP::DocumentsLocation)},
        {"FavoritesFolder", QString()},
        {"StartupFolder", QString()},
        {"RecentFolder", QString()},
        {"SendToFolder", QString()},
        {"StartmenuFolder", writable(SP::ApplicationsLocation)},
        {"DesktopDirectoryFolder", writable(SP::DesktopLocation)},
        {"NethoodFolder", QString()},
        {"FontsFolder", writable(SP::FontsLocation)},
        {"CommonStartmenuFolder", systemWide(SP::ApplicationsLocation)},
        {"CommonProgramsFolder", systemWide(SP::ApplicationsLocation)},
        {"CommonStartupFolder", QString()},
        {"CommonDesktopdirectoryFolder", QString()},
        {"CommonAppdataFolder", systemWide(SP::GenericDataLocation)},
        {"AppdataFolder", writable(SP::GenericDataLocation)},
        {"PrinthoodFolder", QString()},
        {"CommonFavoritesFolder", QString()},
        {"TemplatesFolder", QString()},
        {"InternetCacheFolder", writable(SP::GenericCacheLocation)},
        {"CookiesFolder", QString()},
        {"HistoryFolder", QString()},
        {"ProfileFolder", writable(SP::HomeLocation)},
    };
    for (const auto& f : folders)
        SetVariable(QStringLiteral("SystemPath.") + QLatin1String(f.first), f.second);
}

// A separator code that names no character.
bool usableCharacter(int code)
{
    // 0, negative values, values above 0xFFFF and surrogates such as 0xD800 fail.
    return code > 0 && code <= 0xFFFF && !QChar(code).isSurrogate();
}

// Program settings and external programs. A setting that cannot be used ends them here; the
// start-up goes on after the message.
bool programSettings(StartValues& v)
{
    v.debugMode = IniReadBool("PROGRAMM", "DebugModus", false);
    IniReadInteger("PROGRAMM", "Default_NKStellen", 4);
    IniReadBool("PROGRAMM", "Fullscreen", true);
    const int decimal =
        IniReadInteger("Programm", "CSV_Kommazeichen_Wert", decimalSeparator().unicode());
    // A bad decimal separator returns before the list separator and the external programs are
    // read.
    if (!usableCharacter(decimal))
        return false;
    setDecimalSeparator(QChar(decimal));
    const int list = IniReadInteger("Programm", "CSV_Trennzeichen_Wert", listSeparator().unicode());
    if (!usableCharacter(list))
        return false;
    setListSeparator(QChar(list));
    IniReadString("Programm", "CSV_Dateierweiterung", "csv");
    IniReadString("Programm", "MyDatetimeFormat", "DD.MM.YYYY hh:mm:ss");
    if (IniReadBool("PROGRAMM", "UseExterneProgramme", false)) {
        if (!iniSectionExists("ExterneProgramme")) {
            // When the section is missing, these four entries are read with default values before
            // the section is listed.
            IniReadExpanded("ExterneProgramme", "MS-Word",
                            "C:\\Programme\\Microsoft Office\\Office\\WINWORD.exe");
            IniReadExpanded("ExterneProgramme", "MS-Word_PATH",
                            "C:\\Programme\\Microsoft Office\\Office");
            IniReadExpanded("ExterneProgramme", "MS-EXCEL",
                            "C:\\Programme\\Microsoft Office\\Office\\EXCEL.exe");
            IniReadExpanded("ExterneProgramme", "MS-EXCEL_PATH",
                            "C:\\Programme\\Microsoft Office\\Office");
        }
        v.externalPrograms.clear();
        // Each entry is kept as "key=value", replacing the previous list.
        for (const auto& e : iniSectionEntries("ExterneProgramme"))
            v.externalPrograms.append(e.first + QChar('=') + e.second);
    }
    return true;
}

bool pathInit(ProgramKind kind)
{
    StartValues& v = values();
    const QString app = v.appPath;
    // Order matters: CommonAppPath follows CommonfilePath because its default uses the value just
    // read for it.
    QList<std::pair<QString, QString>> rows;
    rows.append({"Datapath", app + "/Data"});
    // Administration programs get profile and save folders, the others an export folder.
    if (kind == ProgramKind::Administration) {
        rows.append({"ProfilePath", v.configPath});
        rows.append({"SavePath", app + "/SAVE"});
    } else {
        rows.append({"Exportpath", app + "/Export"});
    }
    rows.append({"CommonfilePath", v.vxwarePath + "/Gemeinsame Dateien"});
    rows.append({"CommonAppPath", QString()}); // follows "CommonfilePath"
    rows.append({"Helppath", app + "/Help"});
    rows.append({"Reportspath", app + "/Reports"});
    rows.append({"Scriptspath", app + "/Scripts"});
    rows.append({"Temppath", app + "/Temp"});
    rows.append({"Defaultspath", app + "/Defaults"});
    rows.append({"Resourcepath", app + "/Resource"});
    rows.append({"Ramdiskpath", app + "/Data"});
    rows.append({"Archivpath", app + "/Archiv"});

    const QString pathSection = QStringLiteral("PATH");
    for (auto& row : rows) {
        QString def = row.second;
        // Example: CommonfilePath read as "/opt/vx/Gemeinsame Dateien" and program "Prog" give
        // "/opt/vx/Gemeinsame Dateien/Prog".
        if (row.first == QLatin1String("CommonAppPath"))
            def = v.paths.value(QStringLiteral("COMMONFILEPATH")) + QChar('/') + v.programName;
        const QString value = IniReadPath(pathSection, row.first, def, false);
        // Upper-case keys, so standardPath finds a path whatever the letter case of the key.
        v.paths.insert(row.first.toUpper(), value);
        // The first folder that cannot be made ends pathInit with failure, and the later rows stay
        // unread.
        if (creatable(value) && !QDir().mkpath(value))
            return fail(QStringLiteral("Fehler Verzeichnis kann nicht erstellt werden"));
    }

    if (!programSettings(v))
        showMessageBox(BoxKind::Confirmation, QStringLiteral("Fehler PathInit"));

    v.versionText = IniReadString("Programm", "Version", QString());
    const QString header = IniReadString("Programm", "KundenProgrammHeader", "_");
    // "_" stands for unset and becomes empty; projectText below works the same way.
    v.customerHeader = header == QLatin1String("_") ? QString() : header;
    const QVersionNumber fixed = QVersionNumber::fromString(QStringLiteral(KELM_VERSION));
    v.buildText = QStringLiteral("%1.%2.%3.%4")
                      .arg(fixed.majorVersion())
                      .arg(fixed.minorVersion())
                      .arg(fixed.microVersion())
                      .arg(fixed.segmentCount() > 3 ? fixed.segmentAt(3) : 0);
    const QString product = QStringLiteral(KELM_PRODUCT_NAME).trimmed();
    v.productName = product.isEmpty() ? v.programName : product;
    v.productInfoLine = v.productName + QStringLiteral(" (build ") + v.buildText + QChar(' ') +
                        QStringLiteral(KELM_MAKERS_NOTICE) + QChar(')');
    const QString project = IniReadString("Programm", "Projekt", "_");
    v.projectText = project == QLatin1String("_") ? QString() : project;
    IniReadExpanded("Programm", "OemLogo", QString());
    v.hintDuration = IniReadInteger("Programm", "Hintdauer", 5000);

    SetVariable("PROGRAMM.Buildinfo", QStringLiteral("build ") + v.buildText);
    SetVariable("PROGRAMM.Produkinfo", v.productInfoLine);
    SetVariable("PROGRAMM.produkname", v.productName);
    SetVariable("PROGRAMM.KundenInfo", v.customerHeader);
    setSystemPaths();

    const QString sc = QStringLiteral("String_Constants");
    IniReadString(sc, "fail_String", "fail");
    IniReadString(sc, "Pass_String", "pass");
    IniReadString(sc, "Inaktiv_String", "inaktiv");
    IniReadString(sc, "Aktiv_String", "aktiv");
    const QString falseText = IniReadString(sc, "False_String", "false");
    const QString trueText = IniReadString(sc, "True_String", "true");
    const QString falschText = IniReadString(sc, "Falsch_String", "nein");
    const QString wahrText = IniReadString(sc, "Wahr_String", "ja");
    IniReadString(sc, "aus_String", "aus");
    IniReadString(sc, "ein_String", "ein");
    // Only these four texts are handed on.
    setBoolTexts(falseText, trueText, falschText, wahrText);

    setLocalizedBoolean(IniReadBool("Programm", "Localized_Boolean", true));
    return true;
}

// Qt's own texts (file dialogs, standard buttons) in the plant's language, German, whatever
// the system locale says; without the Debian translation package they stay English.
void installQtTranslation()
{
    // Static, so at most one translator is installed per process; a failed load leaves it null,
    // and a later call tries again.
    static QTranslator* installed = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app)
        return;
    // Parented to the application so it goes with it; released from the unique_ptr only after a
    // successful load, otherwise freed at the end of the block.
    auto translator = std::make_unique<QTranslator>(app);
    if (translator->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installed = translator.release();
        QCoreApplication::installTranslator(installed);
    }
}

bool startUp(int argc, char** argv, ProgramKind kind)
{
    StartValues& v = values();
    installQtTranslation();
    // User variables start empty, with profile "STANDARD".
    SetVariable("USER.Name", QString());
    SetVariable("USER.Fullname", QString());
    SetVariable("USER.Profil", QStringLiteral("STANDARD"));

    v.appClosing = false;
    v.arguments.clear();
    for (int i = 1; i < argc; ++i)
        v.arguments.append(QString::fromLocal8Bit(argv[i]));

    // Qt's path is preferred; without an application object, argv[0] is made absolute.
    QString exe =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Arguments keep their order and leave out argv[0].
    if (exe.isEmpty() && argc > 0 && argv[0])
        exe = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    v.programName = programNameOf(exe);
    if (v.programName.isEmpty())
        return fail(QStringLiteral("Fehler in Programmname"));
    SetVariable("PROGRAMM.AppName", exe);

    // One lock file per program name; a lock whose owner died is taken over by QLockFile.
    if (!v.skipLock) {
        const QString lockDir = lockDirectory();
        if (!QDir().mkpath(lockDir))
            return fail(QStringLiteral("Fehler Apphandle"));
        // Example: program "Prog" with runtime folder "/run/user/1000" locks
        // "/run/user/1000/Prog.lock".
        v.lock = std::make_unique<QLockFile>(lockDir + QChar('/') + v.programName + ".lock");
        v.lock->setStaleLockTime(0);
    }
    // Filled by getLockInfo when the current holder can be read.
    qint64 pid = 0;
    QString host, app;
    // A lock that cannot be read tells nothing about another copy, unless the copy has just
    // ended and left it free for a second try.
    bool locked = !v.lock || v.lock->tryLock(0);
    // known is true when the lock was taken or the holder's details could be read.
    const bool known = locked || v.lock->getLockInfo(&pid, &host, &app);
    if (!known && v.lock->error() == QLockFile::LockFailedError)
        locked = v.lock->tryLock(0);
    if (!locked) {
        const QLockFile::LockError err = v.lock->error();
        v.lock.reset();
        // Any error other than the lock being held elsewhere ends start-up.
        if (err != QLockFile::LockFailedError)
            return fail(QStringLiteral("Fehler Apphandle"));
        // Held elsewhere and started without arguments: this copy ends, with a plain box naming
        // it, or with a Paramcount failure when the holder is unreadable. With arguments, start-up
        // goes on without a lock.
        if (v.arguments.isEmpty()) {
            if (!known)
                return fail(QStringLiteral("Fehler Paramcount"));
            showMessageBox(BoxKind::Plain,
                           v.programName + QStringLiteral(" läuft bereits auf diesem Rechner"));
            return false;
        }
    }

    QLocale locale = displayLocale();
    // Set as the default for the whole program, so numbers format without group separators:
    // 1234567 prints as 1234567.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);

    v.appPath = QDir::currentPath();
    // Started from the file-system root: work in the executable's directory instead.
    if (QDir(v.appPath).isRoot())
        v.appPath = QFileInfo(exe).absolutePath();
    if (v.appPath.isEmpty() || !QFileInfo(v.appPath).isDir())
        return fail(QStringLiteral("Fehler : AppPath=") + v.appPath);

    QString parent = v.appPath;
    const int slash = parent.lastIndexOf(QChar('/'));
    parent = slash >= 0 ? parent.left(slash) : QString();
    // Example: "/opt/vx/prog" gives "/opt/vx". For "/opt" the parent is empty, shorter than 2, so
    // the application folder itself is used.
    v.vxwarePath = parent.size() < 2 ? v.appPath : parent;

    // Case-sensitive: a path with "desktop" in lower case passes.
    if (v.appPath.contains(QStringLiteral("Desktop"), Qt::CaseSensitive))
        return fail(QStringLiteral("Startpfad (Desktop) nicht erlaubt"));

    v.configPath = v.appPath + QStringLiteral("/Config");
    if (creatable(v.configPath) && !QDir().mkpath(v.configPath))
        return fail(QStringLiteral("Fehler Configpath"));
    SetVariable("PATH.Configpath", v.configPath);
    SetVariable("PATH.AppPath", v.appPath);
    SetVariable("PATH.VXWAREPath", v.vxwarePath);

    // Bound before IniOpen; every Ini call in pathInit reads through this file.
    if (!bindConfigFile(v.configPath + QStringLiteral("/TESMARIN.INI")))
        return fail(QStringLiteral("Fehler in IniFile"));
    IniOpen();
    const bool ok = pathInit(kind);
    IniClose();
    // Runs only after a successful pathInit.
    if (ok && notify().startMessagePart) {
        notify().startMessagePart();
        IniClose();
    }
    return ok;
}

} // namespace

QString programNameOf(const QString& executablePath)
{
    // completeBaseName drops only the last suffix: "/opt/prog.bin" gives "prog" before
    // ToIdentifier runs.
    return ToIdentifier(QFileInfo(executablePath).completeBaseName());
}

void skipSingleInstanceLock()
{
    // Only has an effect before the first VXInit call.
    values().skipLock = true;
}

bool VXInit(int argc, char** argv, ProgramKind kind)
{
    StartValues& v = values();
    // Later calls return the first result, whatever arguments they pass.
    if (!v.done) {
        v.done = true;
        v.result = startUp(argc, argv, kind);
    }
    return v.result;
}

const QString& ProgramName()
{
    return values().programName;
}
const QString& AppPath()
{
    return values().appPath;
}
const QString& VXWAREPath()
{
    return values().vxwarePath;
}
const QString& ConfigPath()
{
    return values().configPath;
}
QString standardPath(const QString& key)
{
    // An unknown key gives an empty string.
    return values().paths.value(key.toUpper());
}
bool DebugMode()
{
    return values().debugMode;
}
void setDebugMode(bool on)
{
    values().debugMode = on;
}
bool AppClosing()
{
    return values().appClosing;
}
// Once set, message calls return early and the next hide tick closes the message window.
void setAppClosing(bool on)
{
    values().appClosing = on;
}
const QString& productName()
{
    return values().productName;
}
const QString& buildText()
{
    return values().buildText;
}
const QString& productInfoLine()
{
    return values().productInfoLine;
}
const QString& customerHeader()
{
    return values().customerHeader;
}
const QString& projectText()
{
    return values().projectText;
}
int hintDuration()
{
    return values().hintDuration;
}
QStringList externalPrograms()
{
    return values().externalPrograms;
}
QStringList programArguments()
{
    return values().arguments;
}
