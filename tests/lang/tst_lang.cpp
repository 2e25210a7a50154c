/*
 * Tests the language layer against files written into a temporary "Resource" directory. It checks
 * quoted-literal decoding, how a TranslationCore picks a language when it is built, that only one
 * core may exist, and reloading after the directory changes. It also checks key matching in
 * [ResourceStrings], tolerance of broken files, and that the shipped German file and a foreign
 * file agree with or replace the built-in manager texts. Each test builds a Workplace first and
 * then the core, because the core reads the current directory when it is constructed.
 */
#include "cp1252.h"
#include "languagefile.h"
#include "managertexts.h"
#include "quotedliteral.h"
#include "translationcore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <stdexcept>

namespace
{

// QVERIFY returns only from this helper when the open fails. The failure is recorded, but the
// calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A working directory with "Resource" holding the given language files.
struct Workplace {
    // Members are initialised before the constructor body runs, so previous holds the directory in
    // use before the switch. The destructor uses it to switch back.
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    // With withResource false no Resource directory exists, so files cannot be written. The tests
    // pass an empty map in that case.
    explicit Workplace(const QMap<QString, QByteArray>& files, bool withResource = true)
    {
        if (withResource)
            QDir(dir.path()).mkdir(QStringLiteral("Resource"));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(dir.path() + QStringLiteral("/Resource/") + it.key(), it.value());
        // The current directory is switched last, so every file exists before a core looks for
        // Resource relative to it.
        QDir::setCurrent(dir.path());
    }
    // The destructor body runs before dir is destroyed, so the process leaves the temporary
    // directory before it is removed.
    ~Workplace() { QDir::setCurrent(previous); }
};

// Entries must bring their own line ends, for example "101='x'\r\n"; only the header gets CR LF
// here.
QByteArray section(const QByteArray& entries)
{
    return "[ResourceStrings]\r\n" + entries;
}

} // namespace

class TestLang : public QObject
{
    Q_OBJECT
private slots:
    void decodesQuotedLiterals_data();
    void decodesQuotedLiterals();
    void selectsLanguageWithFallbacks_data();
    void selectsLanguageWithFallbacks();
    void refusesSecondCore();
    void changingDirectoryReloadsLanguage();
    void matchesKeysByIdentifier();
    void malformedFilesNeverCrash_data();
    void malformedFilesNeverCrash();
    void shippedGermanFileHoldsBuiltInTexts();
    void languageFileChangesManagerText();
};

// The expected texts show the decoder's rules. Quoted runs use '' for a quote, and #n appends code
// n. Codes below 256 go through code page 1252 ("#128" gives U+20AC), larger ones are taken as
// Unicode ("#8364"). Codes out of range or in the surrogate range give U+FFFD. The last four rows
// show that a malformed literal yields empty text rather than a partial one.
void TestLang::decodesQuotedLiterals_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    const QString crlf = QStringLiteral("\r\n");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one character") << "x"
                                   << "";
    QTest::newRow("quoted") << "'Hallo Welt'"
                            << "Hallo Welt";
    QTest::newRow("doubled quote") << "'it''s'"
                                   << "it's";
    QTest::newRow("two lines") << "'Zeile 1'#13#10'Zeile 2'"
                               << "Zeile 1" + crlf + "Zeile 2";
    QTest::newRow("codes only") << "#65#66"
                                << "AB";
    QTest::newRow("unquoted copied") << "abc"
                                     << "abc";
    QTest::newRow("hash without digits") << "'a'#" << QStringLiteral("a\u00FF");
    QTest::newRow("code page byte") << "#128" << QStringLiteral("\u20AC");
    QTest::newRow("unicode code") << "#8364'!'" << QStringLiteral("\u20AC!");
    QTest::newRow("huge code") << "'a'#99999999999999999999999" << QStringLiteral("a\uFFFD");
    QTest::newRow("surrogate code") << "'a'#55296" << QStringLiteral("a\uFFFD");
    QTest::newRow("unclosed quote") << "'abc"
                                    << "";
    QTest::newRow("unclosed after doubled quote") << "'ab''"
                                                  << "";
    QTest::newRow("quote not followed by hash") << "'a'b"
                                                << "";
    QTest::newRow("quote followed by blank") << "'a' #65"
                                             << "";
}

// QCOMPARE on QString checks every character, so CR LF pairs and replacement characters must match
// exactly.
void TestLang::decodesQuotedLiterals()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(decodeQuotedLiteral(value), text);
}

// Every file holds entry 101 quoting its own name, so text101 names the file that was picked.
// Without a usable file the language is empty and the default passed to loadMessageText comes
// back. 1031 wins over files that sort before it. Otherwise the name that sorts first is taken
// ("Deutsch" before "Englisch"). The extension is matched in any case and left out of the language
// name.
void TestLang::selectsLanguageWithFallbacks_data()
{
    QTest::addColumn<bool>("withResource");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text101");
    QTest::newRow("no Resource directory") << false << QStringList{} << ""
                                           << "eingebaut";
    QTest::newRow("no language file") << true << QStringList{"liesmich.txt"} << ""
                                      << "eingebaut";
    QTest::newRow("German present")
        << true << QStringList{"0000.lng", "1031.lng", "Aaa.lng"} << "1031"
        << "1031.lng";
    QTest::newRow("only another language") << true << QStringList{"2057.lng"} << "2057"
                                           << "2057.lng";
    QTest::newRow("first of several")
        << true << QStringList{"Englisch.lng", "Deutsch.lng"} << "Deutsch"
        << "Deutsch.lng";
    QTest::newRow("extension in capitals") << true << QStringList{"Franz.LNG"} << "Franz"
                                           << "Franz.LNG";
}

void TestLang::selectsLanguageWithFallbacks()
{
    QFETCH(bool, withResource);
    QFETCH(QStringList, files);
    QFETCH(QString, language);
    QFETCH(QString, text101);
    QMap<QString, QByteArray> content;
    for (const QString& f : files)
        content.insert(f, section("101='" + f.toLatin1() + "'\r\n"));
    Workplace w(content, withResource);
    TranslationCore core;
    QCOMPARE(core.currentLanguage(), language);
    QCOMPARE(loadMessageText(101, QStringLiteral("eingebaut")), text101);
    // Asking for a language that has no file keeps the current one.
    core.SelectLanguage(QStringLiteral("9999"));
    QCOMPARE(core.currentLanguage(), language);
}

void TestLang::refusesSecondCore()
{
    // An empty Resource directory is enough; the constructor must not fail for lack of files.
    Workplace w({});
    TranslationCore core;
    QCOMPARE(TranslationCore::instance(), &core);
    // The second construction must throw std::logic_error carrying kSingleInstanceText. instance()
    // must still point at the first core afterwards.
    try {
        TranslationCore second;
        QFAIL("a second core was created");
    } catch (const std::logic_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), TranslationCore::kSingleInstanceText);
    }
    QCOMPARE(TranslationCore::instance(), &core);
}

void TestLang::changingDirectoryReloadsLanguage()
{
    // Resource and Other both hold 1031 with different texts, so the expected text shows which
    // directory was read. Only Other holds Polski.
    Workplace w({{"1031.lng", section("101='erste'\r\n")}});
    QDir(w.dir.path()).mkdir(QStringLiteral("Other"));
    const QString other = w.dir.path() + QStringLiteral("/Other");
    writeFile(other + "/1031.lng", section("101='zweite'\r\n"));
    writeFile(other + "/Polski.lng", section("101='trzecia'\r\n"));

    TranslationCore core;
    // languageDir keeps a trailing slash; SetLanguageDir adds one to a path given without it.
    QVERIFY(core.languageDir().endsWith(QStringLiteral("/Resource/")));
    QCOMPARE(loadMessageText(101, {}), QStringLiteral("erste"));
    core.SetLanguageDir(other);
    QCOMPARE(core.languageDir(), other + "/");
    QCOMPARE(core.availableLanguages(), (QStringList{"1031", "Polski"}));
    QCOMPARE(loadMessageText(101, {}), QStringLiteral("zweite"));
    // "polski" in lower case selects the file "Polski", so names are compared without regard to
    // case. currentLanguage reports the file's own spelling.
    core.SelectLanguage(QStringLiteral("polski"));
    QCOMPARE(core.currentLanguage(), QStringLiteral("Polski"));
    QCOMPARE(loadMessageText(101, {}), QStringLiteral("trzecia"));
    // Back in a directory without that language: its first language takes over.
    core.SetLanguageDir(w.dir.path() + QStringLiteral("/Resource"));
    QCOMPARE(core.currentLanguage(), QStringLiteral("1031"));
    QCOMPARE(loadMessageText(101, {}), QStringLiteral("erste"));
}

// Keys are a number, optionally followed by '_' and a name, with blanks allowed around the number.
// Only the [ResourceStrings] section counts, and its header matches in any case. The first of two
// entries with number 12 wins. A bare LF ends a line as well as CR LF. Byte 0xFC is read through
// code page 1252 as ü. A line without '=' is skipped without losing the entries after it.
void TestLang::matchesKeysByIdentifier()
{
    LanguageFile f;
    f.loadFromBytes("; comment\r\n"
                    "[TFoMain]\r\n"
                    "7='not a message'\r\n"
                    "[resourcestrings]\r\n"
                    "12_Frage = 'mit Name'\r\n"
                    "  13 _x='Blanks ums Kennzeichen'\r\n"
                    "12='zweiter Schlüssel gleicher Nummer'\r\n"
                    "014='führende Null'\r\n"
                    "ohne Gleichheitszeichen\r\n"
                    "15='Umlaut \xFC'\n"
                    "[Other]\r\n"
                    "16='andere Sektion'\r\n");
    QString text;
    QVERIFY(f.find(12, text));
    QCOMPARE(text, QStringLiteral("mit Name"));
    QVERIFY(f.find(13, text));
    QCOMPARE(text, QStringLiteral("Blanks ums Kennzeichen"));
    QVERIFY(f.find(15, text));
    QCOMPARE(text, QStringLiteral("Umlaut ü"));
    // "014" is not found as 14: a leading zero does not make a match.
    QVERIFY(!f.find(14, text));
    QVERIFY(!f.find(7, text));
    QVERIFY(!f.find(16, text));
}

// Defaults "eins" and "zwei" are passed for 101 and 102, so an expected default means no entry was
// used. An empty expected text means an entry was found but decoded to nothing. In that case the
// broken line does not swallow the next one: 102 is still "gut".
void TestLang::malformedFilesNeverCrash_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text101"); // what the operator then reads
    QTest::addColumn<QString>("text102");
    QTest::newRow("empty file") << QByteArray() << "eins"
                                << "zwei";
    QTest::newRow("unclosed quote") << section("101='Soll dieser\r\n102='gut'\r\n") << ""
                                    << "gut";
    QTest::newRow("hash without digits")
        << section("101=#\r\n102='a'#\r\n") << "" << QStringLiteral("a\u00FF");
    QTest::newRow("no section") << QByteArray("101='x'\r\n") << "eins"
                                << "zwei";
    QTest::newRow("section never closed") << QByteArray("[ResourceStrings\r\n101='x'\r\n") << "eins"
                                          << "zwei";
    // The explicit length 12 keeps the NUL byte and everything after it in the QByteArray. The
    // expected text shows NUL survives into the message.
    QTest::newRow("NUL bytes") << section(QByteArray("101='a\0b'\r\n", 12))
                               << QStringLiteral("a") + QChar(0) + "b"
                               << "zwei";
    QByteArray garbage(4096, '\0');
    // The fixed seed makes the 4096 garbage bytes the same on every run, so a failure can be
    // repeated.
    QRandomGenerator rng(412);
    for (char& c : garbage)
        c = char(rng.bounded(256));
    QTest::newRow("binary garbage") << garbage << "eins"
                                    << "zwei";
    QTest::newRow("garbage after entries") << section("101='eins'\r\n") + garbage << "eins"
                                           << "zwei";
}

// The core picks 1031 even for an empty or garbage file, so the choice depends on file names, not
// on content.
void TestLang::malformedFilesNeverCrash()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text101);
    QFETCH(QString, text102);
    Workplace w({{"1031.lng", file}});
    TranslationCore core;
    QCOMPARE(core.currentLanguage(), QStringLiteral("1031"));
    QCOMPARE(loadMessageText(101, QStringLiteral("eins")), text101);
    QCOMPARE(loadMessageText(102, QStringLiteral("zwei")), text102);
}

void TestLang::shippedGermanFileHoldsBuiltInTexts()
{
    LanguageFile f;
    // KELM_MANAGER_RESOURCE_DIR comes from the build and names the directory of the shipped files.
    QVERIFY(f.load(QStringLiteral(KELM_MANAGER_RESOURCE_DIR "/1031.lng")));
    // Without this check an empty table would let the loop below pass without checking anything.
    QVERIFY(!managerTexts().isEmpty());
    for (const ManagerTextEntry& e : managerTexts()) {
        QString text;
        // The failure message is the id, so a missing entry names its number.
        QVERIFY2(f.find(int(e.id), text), qPrintable(QString::number(int(e.id))));
        QCOMPARE(text, e.builtIn);
    }
}

void TestLang::languageFileChangesManagerText()
{
    // The built-in text is read before any Workplace or core exists, so it is the text used with
    // no language loaded.
    const QString builtIn = managerText(ManagerTextId::DeleteOrderQuestion);
    QCOMPARE(builtIn, QStringLiteral("Soll dieser Auftrag wirklich gelöscht werden"));
    // 2057 is the only file, so it is selected. Entry 101 carries a name after the number. Entry
    // 103 has no line end at the end of the file and still loads; its '' and #13#10 decode to a
    // quote and CR LF.
    Workplace w(
        {{"2057.lng", section("101_DeleteOrder='Really delete this order?'\r\n"
                              "103='End all ''strand'' and'#13#10'evaluation programs?'")}});
    TranslationCore core;
    QCOMPARE(managerText(ManagerTextId::DeleteOrderQuestion),
             QStringLiteral("Really delete this order?"));
    QCOMPARE(managerText(ManagerTextId::EndChildProgramsQuestion),
             QStringLiteral("End all 'strand' and\r\nevaluation programs?"));
    // Numbers the file does not hold keep their German text.
    QCOMPARE(managerText(ManagerTextId::RecordNotInserted),
             QStringLiteral("Satz konnte nicht eingefügt werden"));
}

QTEST_GUILESS_MAIN(TestLang)
#include "tst_lang.moc"
