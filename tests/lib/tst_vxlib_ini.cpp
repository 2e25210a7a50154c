/*
 * Tests the INI layer with Qt Test, checking both the values the library returns and the exact
 * bytes it leaves on disk. Before each test, init creates a new temporary Config directory and
 * points the library at TESMARIN.INI inside it. It also clears the registry, resets the boolean
 * words and the decimal comma, and routes message boxes into m_boxes so tests can count them.
 * cleanup calls IniClose so the next test starts from the file rather than from a held image. The
 * helpers onDisk and fileText read the file on their own, so assertions about its contents do not
 * go through the code under test.
 */
#include "cp1252.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace
{

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// the same to callers.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failing QVERIFY here only leaves this helper; the calling test records the failure and
    // keeps running.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TstVxlibIni : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Config directory inside the temporary directory; UPDATE.INI and the UPDATES archive live
    // here.
    QString m_config;
    QString m_ini;
    // Every message box the library raises, with its kind and text, captured by the handler
    // installed in init.
    QList<std::pair<BoxKind, QString>> m_boxes;

    // Decodes with fromCp1252 because the file is stored in that code page, as
    // umlautsStoredAsWindows1252 checks.
    QString fileText() { return fromCp1252(readBytes(m_ini)); }
    // The value of a key as it stands in the file on disk, or a marker when absent.
    QString onDisk(const QString& section, const QString& key)
    {
        // Splits on CRLF only, matching what the library writes. Section headers are compared
        // exactly and case-sensitively, and keys by the prefix "key=". A repeated section stays
        // searchable because the flag is only reset by the next header.
        const QStringList lines = fileText().split("\r\n");
        bool in = false;
        for (const QString& l : lines) {
            if (l.startsWith('['))
                in = l == '[' + section + ']';
            else if (in && l.startsWith(key + '='))
                return l.mid(key.size() + 1);
        }
        // Same marker that the readsWithWriteBack data uses for a missing key, so the two can be
        // compared directly.
        return "<absent>";
    }

private slots:
    void init()
    {
        // Reassigning the pointer deletes the previous QTemporaryDir and its files, so no test
        // sees another test's file.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_config = m_dir->filePath("Config");
        QVERIFY(QDir().mkpath(m_config));
        m_ini = m_config + "/TESMARIN.INI";
        iniSetFilePath(m_ini);
        clearRegistry();
        setLocalizedBoolean(false);
        setBoolTexts("false", "true", "nein", "ja");
        setDecimalSeparator(',');
        m_boxes.clear();
        // The handler captures this; cleanup clears it so it cannot outlive the test object.
        notify().messageBox = [this](BoxKind k, const QString& t) { m_boxes.append({k, t}); };
    }
    void cleanup()
    {
        // Drops the held image so the next access reads the file again.
        IniClose();
        notify().messageBox = nullptr;
    }

    void firstReadCreatesFile()
    {
        QVERIFY(!QFile::exists(m_ini));
        QCOMPARE(IniReadInteger("Programm", "Hintdauer", 5000), 5000);
        // Reading an absent key writes the default back. The new file gets the section name in
        // upper case, CRLF line ends and a blank line after the section.
        QCOMPARE(readBytes(m_ini), QByteArray("[PROGRAMM]\r\nHintdauer=5000\r\n\r\n"));
        QVERIFY(m_boxes.isEmpty());
    }

    void loadingRules()
    {
        // Mixes LF and CRLF ends, padded names, a comment, a blank line, a key before any section,
        // a line without '=', an empty value, a value containing '=' and the same section spelled
        // twice in different case.
        writeBytes(m_ini, "orphan=1\n"
                          "  [ Programm ]  \r\n"
                          "; a comment\n"
                          "\n"
                          "  Hintdauer  =  3000  \n"
                          "no equals sign here\n"
                          "Empty=\n"
                          "[other]\n"
                          "a=b=c\n"
                          "[PROGRAMM]\n"
                          "Later=1\n");
        // Section and key names match case-insensitively, and the spaces around names and values
        // are trimmed.
        QCOMPARE(IniReadInteger("PROGRAMM", "hintdauer", 1), 3000);
        QCOMPARE(IniReadString("Programm", "EMPTY", "x"), QString()); // present, empty
        // The line is split at its first '=', so the rest of the value keeps its own '='.
        QCOMPARE(IniReadString("OTHER", "a", ""), QString("b=c"));
        QCOMPARE(IniReadString("Programm", "later", ""), QString("1"));
        // A write rewrites the image: comments and orphans gone, a section met twice merged,
        // keys keep their first spelling, a new key goes to the end of its section.
        IniWriteString("programm", "NEU", "x");
        // Lines without '=' survive in place, every section is followed by one blank line, and the
        // header keeps its first spelling without the padding.
        QCOMPARE(fileText(), QString("[Programm]\r\nHintdauer=3000\r\nno equals sign here\r\n"
                                     "Empty=\r\nLater=1\r\nNEU=x\r\n\r\n"
                                     "[other]\r\na=b=c\r\n\r\n"));
    }

    // Rows give the kind (s, i, f, b), the raw text stored under Key, the default, the value the
    // read returns as text, and what the file holds afterwards.
    void readsWithWriteBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored"); // "<absent>" when the key is missing
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("after");
        QTest::newRow("string absent") << "s"
                                       << "<absent>"
                                       << "abc"
                                       << "abc"
                                       << "abc";
        // An absent key with an empty string default leaves the file untouched.
        QTest::newRow("string absent empty default") << "s"
                                                     << "<absent>"
                                                     << ""
                                                     << ""
                                                     << "<absent>";
        // A present empty string wins over the default. A string that is present is never
        // rewritten, whatever its case.
        QTest::newRow("string present empty") << "s"
                                              << ""
                                              << "x"
                                              << ""
                                              << "";
        QTest::newRow("string other case") << "s"
                                           << "ABC"
                                           << "abc"
                                           << "ABC"
                                           << "ABC";
        QTest::newRow("string differs") << "s"
                                        << "foo"
                                        << "abc"
                                        << "foo"
                                        << "foo";
        QTest::newRow("int absent") << "i"
                                    << "<absent>"
                                    << "5000"
                                    << "5000"
                                    << "5000";
        // An integer that does not parse is replaced on disk by the default; "4,5" counts as not
        // parsing, so 3 is written.
        QTest::newRow("int letters") << "i"
                                     << "abc"
                                     << "5000"
                                     << "5000"
                                     << "5000";
        QTest::newRow("int empty") << "i"
                                   << ""
                                   << "7"
                                   << "7"
                                   << "7";
        QTest::newRow("int valid") << "i"
                                   << "42"
                                   << "5000"
                                   << "42"
                                   << "42";
        QTest::newRow("int decimal") << "i"
                                     << "4,5"
                                     << "3"
                                     << "3"
                                     << "3";
        // A float read takes the leading number and ignores the rest ("1.5 V" gives 1.5).
        // Unparsable text returns the default but stays on disk, and only an absent key is
        // written, using the decimal comma.
        QTest::newRow("float unit") << "f"
                                    << "1.5 V"
                                    << "2"
                                    << "1.5"
                                    << "1.5 V";
        QTest::newRow("float garbage") << "f"
                                       << "x"
                                       << "2,5"
                                       << "2.5"
                                       << "x";
        QTest::newRow("float absent") << "f"
                                      << "<absent>"
                                      << "2,5"
                                      << "2.5"
                                      << "2,5";
        // Unknown words read as false but are kept on disk. Booleans are only written when absent.
        QTest::newRow("bool unknown word") << "b"
                                           << "vielleicht"
                                           << "true"
                                           << "false"
                                           << "vielleicht";
        QTest::newRow("bool absent") << "b"
                                     << "<absent>"
                                     << "true"
                                     << "true"
                                     << "true";
        QTest::newRow("bool absent false") << "b"
                                           << "<absent>"
                                           << "false"
                                           << "false"
                                           << "false";
        // The localized word is accepted after trimming and ignoring case, and it is not rewritten
        // in canonical form.
        QTest::newRow("bool ja") << "b"
                                 << " JA"
                                 << "false"
                                 << "true"
                                 << " JA";
        QTest::newRow("bool I.O.") << "b"
                                   << "i.o."
                                   << "false"
                                   << "true"
                                   << "i.o.";
    }
    void readsWithWriteBack()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, def);
        QFETCH(QString, result);
        QFETCH(QString, after);
        // The neighbouring Other=1 line shows that write-back does not disturb other keys in the
        // section.
        QByteArray content = "[PROGRAMM]\r\nOther=1\r\n";
        if (stored != "<absent>")
            content += "Key=" + toCp1252(stored) + "\r\n";
        writeBytes(m_ini, content);
        QString got;
        if (kind == "s")
            got = IniReadString("Programm", "Key", def);
        else if (kind == "i")
            got = QString::number(IniReadInteger("Programm", "Key", def.toInt()));
        else if (kind == "f")
            got = QString::number(IniReadFloat("Programm", "Key", TextToFloat(def)));
        else
            got = IniReadBool("Programm", "Key", def == "true") ? "true" : "false";
        QCOMPARE(got, result);
        QCOMPARE(onDisk("PROGRAMM", "Key"), after);
        QCOMPARE(onDisk("PROGRAMM", "Other"), QString("1"));
        // Published in the registry under the upper-case section, typed.
        const QVariant v = getVariable("programm.key");
        QVERIFY(v.isValid());
        const QMetaType::Type types[] = {QMetaType::QString, QMetaType::Int, QMetaType::Double,
                                         QMetaType::Bool};
        // The position of kind in "sifb" picks the expected type; for example "f" is index 2,
        // which is Double.
        QCOMPARE(v.typeId(), int(types[QString("sifb").indexOf(kind)]));
    }

    void boolWrittenWithLocalizedTexts()
    {
        // With localized booleans on, absent defaults are written with the third and fourth words
        // given to setBoolTexts, here "ja" and "nein".
        setLocalizedBoolean(true);
        QVERIFY(IniReadBool("Programm", "A", true));
        QVERIFY(!IniReadBool("Programm", "B", false));
        QCOMPARE(onDisk("PROGRAMM", "A"), QString("ja"));
        QCOMPARE(onDisk("PROGRAMM", "B"), QString("nein"));
        // BoolToText picks its pair by the localized flag: localized true gives "an", and
        // non-localized false gives "F".
        setBoolTexts("F", "T", "aus", "an");
        QCOMPARE(BoolToText(true), QString("an"));
        setLocalizedBoolean(false);
        QCOMPARE(BoolToText(false), QString("F"));
    }

    void writes()
    {
        // The third argument is the number of decimals: 3.14159 with 2 is written as "3,14", and
        // 12.0 with 0 as "12".
        QVERIFY(IniWriteFloat("Programm", "F", 2, 3.14159));
        QVERIFY(IniWriteFloat("Programm", "G", 0, 12.0));
        QVERIFY(IniWriteInteger("programm", "I", -3));
        // Each CR and each LF becomes one space, so "\r\n" turns into two spaces and "\n" into
        // one.
        QVERIFY(IniWriteString("Programm", "S", "line1\r\n[PATH]\nDatapath=/etc"));
        QCOMPARE(onDisk("PROGRAMM", "F"), QString("3,14"));
        QCOMPARE(onDisk("PROGRAMM", "G"), QString("12"));
        QCOMPARE(onDisk("PROGRAMM", "I"), QString("-3"));
        // A value with line breaks stays one entry; it cannot smuggle in a section.
        QCOMPARE(onDisk("PROGRAMM", "S"), QString("line1  [PATH] Datapath=/etc"));
        QVERIFY(!fileText().contains("\n[PATH]"));
        // Writing an existing key overwrites its line instead of appending a second one.
        QVERIFY(IniWriteString("Programm", "F", "1"));
        QCOMPARE(onDisk("PROGRAMM", "F"), QString("1")); // replaced in place
        QCOMPARE(fileText().count("F="), 1);
    }

    void umlautsStoredAsWindows1252()
    {
        IniWriteString("Programm", "Text", QString::fromUtf8("Prüfstand µA €"));
        // The literal is split so that each hex escape ends before the following letter, which a
        // C++ hex escape would otherwise absorb.
        QVERIFY(readBytes(m_ini).contains("Text=Pr\xfc"
                                          "fstand \xb5"
                                          "A \x80"));
        // Closing forces the next read to decode the text from disk, making the check a full round
        // trip.
        IniClose();
        QCOMPARE(IniReadString("Programm", "Text", ""), QString::fromUtf8("Prüfstand µA €"));
    }

    void closeReloadsOtherWriters()
    {
        // Writes go to disk at once, then an outside writer replaces the file.
        IniWriteString("Programm", "K", "mine");
        writeBytes(m_ini, "[PROGRAMM]\r\nK=theirs\r\n");
        QCOMPARE(IniReadString("Programm", "K", ""), QString("mine")); // image still held
        IniClose();
        // After close the outside value is read, so IniClose did not write the held "mine" over
        // it.
        QCOMPARE(IniReadString("Programm", "K", ""), QString("theirs"));
        QVERIFY(m_boxes.isEmpty());
    }

    // Other programs replace the file by save and rename while this one reads it again and
    // again: every read sees their value, and no default is ever written over the file.
    void readWhileOthersReplaceTheFile()
    {
        // A long comment line makes each replacement write a much larger file than the key alone.
        const QByteArray theirs = "[PROGRAMM]\r\nK=theirs\r\n" + QByteArray(2000, ';') + "\r\n";
        writeBytes(m_ini, theirs);
        std::atomic<bool> stop{false};
        // QSaveFile writes to a temporary file and renames it on commit, so the path always names
        // a whole file, though it is swapped constantly.
        std::thread other([&] {
            while (!stop) {
                QSaveFile out(m_ini);
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(theirs);
                    out.commit();
                }
            }
        });
        int wrong = 0;
        QElapsedTimer t;
        t.start();
        // Bounded by both an iteration count and about five seconds of wall time.
        for (int i = 0; i < 20000 && t.elapsed() < 5000; ++i) {
            if (IniReadString("Programm", "K", "default") != QLatin1String("theirs"))
                ++wrong;
            // Closing each round makes every read reopen the file while it is being replaced.
            IniClose();
        }
        stop = true;
        other.join();
        QCOMPARE(wrong, 0);
        // Had any read fallen back to the default, the write-back would have replaced theirs on
        // disk.
        QCOMPARE(onDisk("PROGRAMM", "K"), QString("theirs"));
    }

    void updateFileMerged()
    {
        writeBytes(m_ini, "[PROGRAMM]\r\nHintdauer=5000\r\nKeep=1\r\n");
        // The image is held from here, yet the update below is still merged on the next access.
        QCOMPARE(IniReadInteger("Programm", "Hintdauer", 5000), 5000); // image now held
        const QByteArray update = "Early=1\r\n"
                                  "[Programm]\r\n"
                                  "Hintdauer=3000\r\n"
                                  "=ignored\r\n"
                                  "no equals\r\n"
                                  "[Neu]\r\n"
                                  "Key=a = b\r\n";
        // Contains a key before any section, an empty key name and a line without '=', none of
        // which may reach the configuration.
        writeBytes(m_config + "/UPDATE.INI", update);
        QCOMPARE(IniReadInteger("Programm", "Hintdauer", 5000), 3000);
        QVERIFY(!QFile::exists(m_config + "/UPDATE.INI"));
        // The consumed update is moved into UPDATES with a numbered name, byte for byte.
        QCOMPARE(readBytes(m_config + "/UPDATES/Update_001.INI"), update);
        QCOMPARE(onDisk("PROGRAMM", "Hintdauer"), QString("3000"));
        QCOMPARE(onDisk("PROGRAMM", "Keep"), QString("1"));
        // A new section is added as the update spells it, and its value is kept exactly, without
        // trimming.
        QCOMPARE(onDisk("Neu", "Key"), QString("a = b")); // section as spelled, no trimming
        QCOMPARE(onDisk("PROGRAMM", "Early"), QString("<absent>"));
        QVERIFY(!fileText().contains("ignored"));
        QVERIFY(!fileText().contains("no equals"));

        // An update with LF-only line ends; IniOpen applies it immediately, and it is archived
        // under the next number, 002.
        writeBytes(m_config + "/UPDATE.INI", "[PROGRAMM]\nHintdauer=4000\n");
        IniOpen();
        QCOMPARE(onDisk("PROGRAMM", "Hintdauer"), QString("4000"));
        QVERIFY(QFile::exists(m_config + "/UPDATES/Update_002.INI"));
        QVERIFY(m_boxes.isEmpty());
    }

    void registry()
    {
        // Names match case-insensitively: the second call replaces the first value, leaving three
        // entries.
        SetVariable("PATH.Datapath", "a");
        SetVariable("path.DATAPATH", "b");
        SetVariable("Alpha", 1);
        SetVariable("zulu", true);
        const auto entries = registryEntries();
        QCOMPARE(entries.size(), 3);
        // Entries come back in the order Alpha, the path entry, zulu.
        QCOMPARE(entries[0].first, QString("Alpha"));
        QCOMPARE(entries[1].second, QVariant("b"));
        QCOMPARE(getVariable("Path.DataPath"), QVariant("b"));
        QCOMPARE(entries[2].first, QString("zulu"));
        // An unknown name yields an invalid QVariant.
        QVERIFY(!getVariable("missing").isValid());
        clearRegistry();
        QVERIFY(registryEntries().isEmpty());
    }

    // Tokens are $ plus a key name, matched case-insensitively against PATH and SystemPath
    // entries. PROGRAMM entries are not tokens, and an unknown token is left as written.
    void macros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::addColumn<bool>("changed");
        QTest::newRow("app path") << "$APPPATH/Data"
                                  << "/home/Kelm/App/Data" << true;
        QTest::newRow("token any case") << "$AppPath/x/$datapath"
                                        << "/home/Kelm/App/x/D" << true;
        QTest::newRow("system path") << "$WINDOWSTEMP/k"
                                     << "/tmp/k" << true;
        QTest::newRow("empty value removes") << "a$EMPTYb"
                                             << "ab" << true;
        QTest::newRow("no dollar") << "/plain/Path"
                                   << "/plain/Path" << false;
        QTest::newRow("unknown token") << "$NOPE/x"
                                       << "$NOPE/x" << false;
        // A value that contains its own token is inserted once and not expanded again.
        QTest::newRow("own token in value") << "$SELF"
                                            << "x$SELFx" << true;
    }
    void macros()
    {
        SetVariable("PATH.AppPath", "/home/Kelm/App");
        SetVariable("PATH.Datapath", "D");
        SetVariable("PATH.Empty", "");
        SetVariable("PATH.Self", "x$SELFx");
        SetVariable("SystemPath.WindowsTemp", "/tmp");
        SetVariable("PROGRAMM.AppName", "/not/a/path/token");
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QFETCH(bool, changed);
        // ExpandPathMacros rewrites text in place and returns whether anything was replaced.
        QCOMPARE(ExpandPathMacros(text), changed);
        QCOMPARE(text, expanded);
    }

    void expandedReadsAndPaths()
    {
        SetVariable("PATH.AppPath", m_dir->path());
        const QString def = "$APPPATH/Daten/Sub";
        // With the last argument true, the expanded directory is created, as the exists check
        // below confirms.
        const QString got = IniReadPath("Path", "Datapath", def, true);
        QCOMPARE(got, m_dir->path() + "/Daten/Sub");
        QVERIFY(QDir(got).exists());
        // A default containing a macro is expanded for the caller but not written to the file.
        QCOMPARE(onDisk("PATH", "Datapath"), QString("<absent>")); // macro default not written
        QCOMPARE(IniReadExpanded("Path", "Plain", "/x/Y"), QString("/x/Y"));
        QCOMPARE(onDisk("PATH", "Plain"), QString("/x/Y"));
        // The registry holds the expanded path, not the macro text.
        QCOMPARE(getVariable("PATH.Datapath").toString(), got);
    }

    void garbageNeverCrashes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 131 + 7) % 256));
        QTest::newRow("binary") << binary;
        // The length is given explicitly so the embedded NUL bytes are kept; the constructor would
        // stop at the first one otherwise.
        QTest::newRow("nul bytes") << QByteArray("[PRO\0GRAMM]\r\nHint\0dauer=1\0\r\n", 27);
        // One line of 3 << 20 bytes, that is 3 MiB.
        QTest::newRow("overlong line") << (QByteArray("[PROGRAMM]\n") + QByteArray(3 << 20, 'x'));
        QTest::newRow("only brackets") << QByteArray("[\n]\n[]\n[[[]]]\n=\n==\n");
        // Uses CR alone as the line end.
        QTest::newRow("lone cr") << QByteArray("[PROGRAMM]\rHintdauer=1\r");
    }
    void garbageNeverCrashes()
    {
        QFETCH(QByteArray, content);
        writeBytes(m_ini, content);
        const int v = IniReadInteger("Programm", "Hintdauer", 5000);
        // Either the default or 1 is accepted, since some contents can still yield Hintdauer=1.
        QVERIFY(v == 5000 || v == 1);
        QVERIFY(IniWriteString("Programm", "After", "ok"));
        IniClose();
        QCOMPARE(IniReadString("Programm", "After", ""), QString("ok"));
        QVERIFY(m_boxes.isEmpty());
    }

    void unreadableFileFallsBackToDefaults()
    {
        // A directory at the file's path makes opening the file fail.
        QVERIFY(QDir().mkpath(m_ini)); // a directory where the file should be
        QCOMPARE(IniReadInteger("Programm", "Hintdauer", 5000), 5000);
        QCOMPARE(IniReadString("Programm", "Projekt", "_"), QString("_"));
        QVERIFY(IniWriteString("Programm", "X", "1"));
        // The failed open is reported once, as Information, while later reads return defaults and
        // writes still return true.
        QCOMPARE(m_boxes.size(), 1); // once, not once per read
        QCOMPARE(m_boxes[0].first, BoxKind::Information);
        QCOMPARE(m_boxes[0].second, "Fehler beim Öffnen von " + m_ini);
        // The library did not remove or replace the directory.
        QVERIFY(QFileInfo(m_ini).isDir());
    }

    void unreadableUpdateKeepsConfiguration()
    {
        writeBytes(m_ini, "[PROGRAMM]\r\nHintdauer=3000\r\n");
        // An UPDATE.INI that cannot be read leaves the existing configuration readable and is
        // reported once, not on every read.
        QVERIFY(QDir().mkpath(m_config + "/UPDATE.INI"));
        QCOMPARE(IniReadInteger("Programm", "Hintdauer", 5000), 3000);
        QCOMPARE(IniReadInteger("Programm", "Hintdauer", 5000), 3000);
        QCOMPARE(m_boxes.size(), 1);
        // The message names the file that could not be read.
        QCOMPARE(m_boxes[0].second, "Fehler beim Öffnen von " + m_config + "/UPDATE.INI");
    }

    // The archived update may be read by anybody: its passwords are hidden, the merge takes
    // them as they are.
    void updateArchiveHidesPasswords()
    {
        // Password keys are recognized whatever their case and padding. The merge copies their
        // real values, and only the archived copy is masked.
        const QByteArray update = "[Path]\r\n"
                                  "KELM412DB=host:/db.fdb\r\n"
                                  "KELM412DB_Passwort=geheim\r\n"
                                  " Other_PASSWORD = x\r\n"
                                  "Empty_Passwort=\r\n";
        writeBytes(m_config + "/UPDATE.INI", update);
        IniOpen();
        QCOMPARE(onDisk("Path", "KELM412DB_Passwort"), QString("geheim"));
        // Masked values become eight asterisks, the key text before '=' is kept with its spaces,
        // and an empty password stays empty.
        QCOMPARE(readBytes(m_config + "/UPDATES/Update_001.INI"),
                 QByteArray("[Path]\r\n"
                            "KELM412DB=host:/db.fdb\r\n"
                            "KELM412DB_Passwort=********\r\n"
                            " Other_PASSWORD =********\r\n"
                            "Empty_Passwort=\r\n"));
        QVERIFY(m_boxes.isEmpty());
    }

    void writeFailuresAreSilent()
    {
        writeBytes(m_ini, "[PROGRAMM]\r\nHintdauer=5000\r\n");
        QCOMPARE(IniReadInteger("Programm", "Hintdauer", 1), 5000);
        // The configuration directory vanishes and a file takes its place: nothing can be
        // written any more.
        QVERIFY(QDir(m_config).removeRecursively());
        // With Config now a plain file, neither the INI nor a temporary beside it can be written.
        writeBytes(m_config, "not a directory");
        // The write reports success and keeps the value in the image, and the read below returns
        // its default without any message.
        QVERIFY(IniWriteString("Programm", "New", "1"));
        QCOMPARE(IniReadInteger("Programm", "Count", 9), 9);
        QCOMPARE(IniReadString("Programm", "New", ""), QString("1")); // kept in the image
        QVERIFY(m_boxes.isEmpty());
        IniClose();
        // The failure is only reported at close, once, as a Confirmation naming the INI.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].first, BoxKind::Confirmation);
        QCOMPARE(m_boxes[0].second, "Fehler beim Schliessen von " + m_ini);
    }

    void sectionQueries()
    {
        // A section with a line without '=' and a value containing '='.
        writeBytes(m_ini, "[ExterneProgramme]\r\nA=1\r\nnoise\r\nB=x=y\r\n");
        // Section existence is checked case-insensitively.
        QVERIFY(iniSectionExists("externeprogramme"));
        QVERIFY(!iniSectionExists("PATH"));
        const auto e = iniSectionEntries("ExterneProgramme");
        // Entries skip lines without '=' and split each line at its first '='.
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[1].first, QString("B"));
        QCOMPARE(e[1].second, QString("x=y"));
        // The image lines include the noise line and the blank line that follows each section.
        QCOMPARE(iniImageLines(), QStringList({"[ExterneProgramme]", "A=1", "noise", "B=x=y", ""}));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstVxlibIni)
#include "tst_vxlib_ini.moc"
