// The report wrapper through its entry points and the report buttons, with a real database,
// the real configuration store and registry, and recorded preview/designer windows.
#include "pdftext.h"
#include "reportbuttons.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_fr4.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QtTest>

using Variables = QVector<std::pair<QString, QString>>;
// Registers the pair list as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Variables)

class TstReportWrapper : public QObject
{
    Q_OBJECT
    QTemporaryDir app;
    // Created in initTestCase once the database file exists. Every test slot uses this instance.
    std::unique_ptr<TDMKELM> dm;
    TAuftragskopf order;
    // Filled by the notify hooks in place of dialogs. answer is what every yes/no question
    // returns.
    QStringList questions, errors;
    bool answer = true;
    QStringList previews;    // title + page texts
    QStringList designs;     // path
    ReportTemplate designed; // what the designer got

    // Wraps the body in kelmreport and page elements and writes it to the report path, replacing
    // any earlier file there. The body is copied because replace changes the string and body is
    // const.
    void writeTemplate(const QString& name, const QString& body)
    {
        QFile f(standardPath("Reportspath") + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The program's category is named after the executable; the real program's is KELMEVAL.
        f.write(("<kelmreport><page>" + QString(body).replace("KELMEVAL", ProgramName()) +
                 "</page></kelmreport>")
                    .toUtf8());
    }
    // Preview and designer record what they were given.
    void installWindows()
    {
        // Records the title, then the engine messages joined by ';', then each page item's text,
        // all separated by '|'. With no messages the title is followed by two bars, as in
        // "Uebersicht_ab||02A".
        ReportWindows w;
        w.preview = [this](TVxFr4&, PreparedReport& r, const QString& title) {
            QString text = title + "|" + r.messages.join(";");
            for (const auto& page : r.pages)
                for (const auto& item : page.items)
                    text += "|" + item.text;
            previews << text;
        };
        // Records the path and a copy of the template, and reports success so the caller treats
        // the design as saved.
        w.design = [this](TVxFr4&, ReportTemplate& t, const QString& path) {
            designs << path;
            designed = t;
            return true;
        };
        // The windows are set globally. deviceSummaryAsMasterData swaps in its own design hook and
        // calls this method again afterwards.
        TVxFr4::setWindows(w);
    }
    // A reportTitle band holding one text. toHtmlEscaped keeps &, < and double quotes in the
    // expression from breaking the XML, and parsing turns them back into the original text.
    static QString title(const QString& text)
    {
        return "<band kind='reportTitle' height='20'><text width='190' height='20'>" +
               text.toHtmlEscaped() + "</text></band>";
    }
    // Reads the report's variable list and maps the program name back to KELMEVAL, so the expected
    // lists do not depend on the executable's name.
    static Variables variables()
    {
        Variables out;
        for (const auto& v : TVxFr4::instance().context().variables())
            out.append({QString(v.name).replace(ProgramName(), "KELMEVAL"), v.value});
        return out;
    }

private slots:
    void initTestCase()
    {
        // The run works inside the temporary directory.
        QVERIFY(QDir::setCurrent(app.path()));
        // VXInit takes a mutable argv, so the arguments are writable arrays ending in a null
        // pointer.
        char name[] = "kelmeval";
        char arg[] = "tst_report_wrapper";
        char* argv[] = {name, arg, nullptr};
        QVERIFY(VXInit(2, argv));
        // Questions and errors are recorded instead of shown, so no test blocks on a dialog.
        notify().askYesNo = [this](const QString& text, const QString&) {
            questions << text;
            return answer;
        };
        notify().showError = [this](const QString& t) { errors << t; };
        notify().messageBox = [this](BoxKind, const QString& t) { errors << t; };
        installWindows();

        const QString db = AppPath() + "/Data/kelm412V2.fdb";
        // An empty string from createDatabase means the database was created.
        QCOMPARE(createDatabase(db), QString());
        // One order D1-4711 with two records. I_DRM_07B is 12.5 and then 13.75, so its maximum is
        // 13.75.
        runIsql(db, "INSERT INTO AUFTRAEGE (MESSNR, ANZ_ELEMENTE, STATUS) VALUES ('D1-4711', 1, "
                    "'Angelegt');"
                    "INSERT INTO MESSDATEN (AUFTRAGKEY, ZEITPUNKT, SATZNR, ZEIT_STD, I_DRM_07B) "
                    "SELECT AUFTRAGKEY, CURRENT_TIMESTAMP, 1, 0.5, 12.5 FROM AUFTRAEGE;"
                    "INSERT INTO MESSDATEN (AUFTRAGKEY, ZEITPUNKT, SATZNR, ZEIT_STD, I_DRM_07B) "
                    "SELECT AUFTRAGKEY, CURRENT_TIMESTAMP, 2, 1.0, 13.75 FROM AUFTRAEGE; COMMIT;");
        dm = std::make_unique<TDMKELM>(KelmProgram::Evaluation);
        QVERIFY2(dm->connected(), qPrintable(errors.join('\n')));
        QVERIFY(dm->FindOrderByNumber("D1-4711", order));
    }

    // Recorded calls are cleared before each test. answer and designed carry over, which is why
    // missingTemplate sets answer back to true.
    void init()
    {
        questions.clear();
        errors.clear();
        previews.clear();
        designs.clear();
    }

    void transferReportVariables_data()
    {
        QTest::addColumn<Variables>("before");      // the report's variable list
        QTest::addColumn<QVariantList>("registry"); // name, value, name, value ...
        QTest::addColumn<Variables>("expected");
        // Plain registry names get the program's category prefix. Texts are quoted, 300.0 prints
        // as "300" and a true value as "True". The category is preceded by a header entry, "
        // KELMEVAL" with an empty value.
        QTest::newRow("plain names go to the program's category with their types")
            << Variables{}
            << QVariantList{"AktAuftrag", "D1-4711", "IMax", 300.0, "Kanal3Baktiv", true, "Zahl", 7}
            << Variables{{" KELMEVAL", ""},
                         {"KELMEVAL.AktAuftrag", "'D1-4711'"},
                         {"KELMEVAL.IMax", "300"},
                         {"KELMEVAL.Kanal3Baktiv", "True"},
                         {"KELMEVAL.Zahl", "7"}};
        // Categories are sorted without regard to case, PATH before PROGRAMM. "path.Reportspath"
        // joins the PATH block under one header and sorts after "PATH.AppPath".
        QTest::newRow("sorted without regard to case, one header per category")
            << Variables{} << QVariantList{"PROGRAMM.DebugModus", false, "path.Reportspath", "/r",
                                           "PATH.AppPath",        "/a"}
            << Variables{{" PATH", ""},
                         {"PATH.AppPath", "'/a'"},
                         {"path.Reportspath", "'/r'"},
                         {" PROGRAMM", ""},
                         {"PROGRAMM.DebugModus", "False"}};
        // "KELMEVAL.IMAX" and plain "IMax" name the same variable, so one entry is kept and it
        // gets 2.5 from the plain name.
        QTest::newRow("plain and prefixed name meet: one variable, the plain entry's value")
            << Variables{} << QVariantList{"KELMEVAL.IMAX", 1.0, "IMax", 2.5}
            << Variables{{" KELMEVAL", ""}, {"KELMEVAL.IMAX", "2.5"}};
        // A single quote inside a text is doubled within the surrounding quotes: O'Neil becomes
        // 'O''Neil'.
        QTest::newRow("a quote inside a text stays one string")
            << Variables{} << QVariantList{"Bediener", "O'Neil"}
            << Variables{{" KELMEVAL", ""}, {"KELMEVAL.Bediener", "'O''Neil'"}};
        // The header's value "x" is emptied. imax is replaced at its position and takes the
        // registry's spelling IMax. Z stays where it is, B goes after Z at the end of its block,
        // and PATH.B follows PATH.A.
        QTest::newRow("replaced in place, new ones at the end of their block")
            << Variables{{" KELMEVAL", "x"},
                         {"KELMEVAL.imax", "1"},
                         {"KELMEVAL.Z", "9"},
                         {" PATH", ""},
                         {"PATH.A", "'a'"}}
            << QVariantList{"IMax", 300.0, "B", "neu", "PATH.B", "b"}
            << Variables{{" KELMEVAL", ""},   {"KELMEVAL.IMax", "300"},
                         {"KELMEVAL.Z", "9"}, {"KELMEVAL.B", "'neu'"},
                         {" PATH", ""},       {"PATH.A", "'a'"},
                         {"PATH.B", "'b'"}};
    }
    void transferReportVariables()
    {
        QFETCH(Variables, before);
        QFETCH(QVariantList, registry);
        QFETCH(Variables, expected);
        // The list is changed through the reference, so TransferReportVariables starts from
        // exactly the "before" entries.
        auto& vars = TVxFr4::instance().context().variables();
        vars.clear();
        for (const auto& [n, v] : before)
            vars.append({QString(n).replace("KELMEVAL", ProgramName()), v});
        clearRegistry();
        // Reads name and value in pairs. A name without a value at the end is skipped.
        for (int i = 0; i + 1 < registry.size(); i += 2)
            SetVariable(registry[i].toString().replace("KELMEVAL", ProgramName()), registry[i + 1]);
        TVxFr4::instance().TransferReportVariables();
        QCOMPARE(variables(), expected);
    }

    // Each row opens the datasets differently, and the report must leave each one as it found it.
    void registerReportDatasets_data()
    {
        QTest::addColumn<bool>("auftraegeOpen");
        QTest::addColumn<bool>("messdatenOpen");
        QTest::newRow("both closed") << false << false;
        QTest::newRow("Messdaten open") << false << true;
        QTest::newRow("both open") << true << true;
    }
    void registerReportDatasets()
    {
        QFETCH(bool, auftraegeOpen);
        QFETCH(bool, messdatenOpen);
        dm->Auftraege().close();
        dm->Messdaten().close();
        // The order key is set before any open, so an opened Messdaten holds only this order's
        // records.
        dm->Messdaten().setParam("Auftragkey", order.AUFTRAGKEY);
        if (auftraegeOpen)
            dm->Auftraege().open();
        if (messdatenOpen)
            dm->Messdaten().open();
        // The report reads all four datasets by their user names.
        writeTemplate("Uebersicht_a.fr3",
                      title("A=[Auftraege.\"MESSNR\"] M=[Max(Messdaten.\"I_DRM_07B\")] "
                            "P=[PrintAuftrag.\"MESSNR\"] "
                            "S=[Max(PrintMessdaten.I_DRM_07B)] [KELMEVAL.AktAuftrag]"));
        // A plain registry name, which the report sees as [KELMEVAL.AktAuftrag].
        SetVariable("AktAuftrag", order.MESSNR);
        QVERIFY(ReportButtons::overviewPreview(*dm, order, {48, 300, 140}, 3100));
        QCOMPARE(previews.size(), 1);
        // 13.75, the larger I_DRM_07B value, printed with the current decimal separator.
        const QString value = QString("13") + decimalSeparator() + "75";
        QVERIFY2(previews[0].contains(QString("A=D1-4711 M=%1 P=D1-4711 S=%1 D1-4711").arg(value)),
                 qPrintable(previews[0]));
        // Open state restored as it was before, and both Print datasets closed afterwards.
        QCOMPARE(dm->Auftraege().isOpen(), auftraegeOpen);
        QCOMPARE(dm->Messdaten().isOpen(), messdatenOpen);
        QVERIFY(!dm->PrintAuftrag().isOpen());
        QVERIFY(!dm->PrintMessdaten().isOpen());
        // The variables stay in the context after the preview. The order arrives as a quoted text
        // and the last argument, 3100, as UMax.
        const auto& vars = TVxFr4::instance().context();
        QCOMPARE(vars.variables()[vars.variableIndex(ProgramName() + ".AktAuftrag")].value,
                 QString("'D1-4711'"));
        QCOMPARE(vars.variables()[vars.variableIndex(ProgramName() + ".UMax")].value,
                 QString("3100"));
    }

    void overviewToPdfWithoutWindow()
    {
        writeTemplate("Uebersicht_a.fr3", title("PDF [PrintAuftrag.\"MESSNR\"] [KELMEVAL.UMax]"));
        const QString pdf = app.filePath("bericht.pdf");
        QString error;
        QVERIFY2(ReportButtons::overviewToPdf(*dm, order, {48, 300, 140}, 3100, pdf, error),
                 qPrintable(error));
        // Writing to PDF uses no preview window.
        QVERIFY(previews.isEmpty());
        QVERIFY(pdfText(pdf).contains("PDF D1-4711 3100"));
        QVERIFY(!dm->PrintAuftrag().isOpen());
        QFile::remove(standardPath("Reportspath") + "/Uebersicht_a.fr3");
        // With the template gone the call fails and the error names the missing file.
        QVERIFY(!ReportButtons::overviewToPdf(*dm, order, {}, 0, pdf, error));
        QVERIFY2(error.contains("Uebersicht_a.fr3 existiert nicht"), qPrintable(error));
    }

    void deviceSummaryAsMasterData()
    {
        // 02A and 02B share position 2; 02B crosses its i D limit at 1 h and is switched off
        // at 1.5 h; 03A lacks its temperature in the last record.
        const QString db = AppPath() + "/Data/kelm412V2.fdb";
        // Column order for %1 in each record. For example, record 3 has SATZNR 3, EREIGNIS NULL,
        // ZEIT_STD 1.5, I_DRM_02A 15 and I_RRM_02A 10, 02B's currents -1, and T_03 NULL.
        const QString rec = "INSERT INTO MESSDATEN (AUFTRAGKEY, ZEITPUNKT, SATZNR, EREIGNIS, "
                            "ZEIT_STD, I_DRM_02A, I_RRM_02A, I_DRM_02B, I_RRM_02B, I_DRM_03A, "
                            "I_RRM_03A, T_02, T_03) SELECT AUFTRAGKEY, CURRENT_TIMESTAMP, %1 FROM "
                            "AUFTRAEGE WHERE MESSNR = 'D2-0815';";
        runIsql(db, "INSERT INTO AUFTRAEGE (MESSNR, ANZ_ELEMENTE, STATUS, BT_02A_USED, "
                    "BT_02A_NAME, BT_02B_USED, BT_02B_NAME, BT_03A_USED, BT_03A_NAME) VALUES "
                    "('D2-0815', 2, 'Beendet', 1, 'Alpha', 1, 'Beta', 1, 'Gamma');" +
                        rec.arg("1, NULL, 0.5, 10, 8, 11, 9, 12, 7, 120, 121") +
                        rec.arg("2, 'Grenzwertverletzung Idrm[2b]', 1.0, 12.5, 8, 11, 9, 12, "
                                "7.5, 124.25, 121") +
                        rec.arg("3, NULL, 1.5, 15, 10, -1, -1, 12, 7, 122, NULL") + "COMMIT;");
        TAuftragskopf two;
        QVERIFY(dm->FindOrderByNumber("D2-0815", two));
        const QStringList columns{"PRUEFLING",        "NAME",          "AUSGEFALLEN",
                                  "GRENZWERT_STD",    "GRENZWERT_ART", "GRENZWERT_SATZNR",
                                  "ABGESCHALTET_STD", "I_DRM_MAX",     "I_DRM_MAX_STD",
                                  "I_RRM_DRIFT",      "T_MIN",         "T_MAX"};
        // One text per column. I_RRM columns get three decimals, SATZNR plain, and the rest two
        // decimals.
        QString band = "<band kind='masterData' dataset='Prueflinge' height='5'>";
        for (const QString& c : columns)
            band += QString("<text width='15' height='5' format='%1'>[Prueflinge.\"%2\"]</text>")
                        .arg(c.startsWith("I_RRM")  ? "0.000"
                             : c.endsWith("SATZNR") ? ""
                                                    : ",0.00",
                             c);
        writeTemplate("Uebersicht_ab.fr3", band + "</band>");
        QVERIFY(ReportButtons::overviewPreview(*dm, two, {}, 0));
        QCOMPARE(previews.size(), 1);
        const QString sep = decimalSeparator();
        // The expected drift values fit last over first: 02A gives 10/8 = 1,250, and 02B's -1
        // readings do not count, giving 9/9. T_MIN and T_MAX for 03A skip the NULL. The replace
        // call turns each ',' decimal mark into the current separator.
        QCOMPARE(previews[0],
                 QString("Uebersicht_ab|"
                         "|02A|Alpha|False|||||15,00|1,50|1,250|120,00|124,25"
                         "|02B|Beta|True|1,00|i D|2|1,50|11,00|0,50|1,000|120,00|124,25"
                         "|03A|Gamma|False|||||12,00|0,50|1,000|121,00|121,00")
                     .replace(",", sep));

        // The designer lists it with its fields while an order's report is designed.
        QStringList listed;
        ReportWindows w;
        // Collects the Prueflinge fields the designer would offer while the order's overview is
        // being designed.
        w.design = [&listed](TVxFr4& fr, ReportTemplate&, const QString&) {
            if (ReportDataset* ds = fr.context().dataset("Prueflinge"))
                listed = ds->fieldNames();
            return true;
        };
        TVxFr4::setWindows(w);
        QVERIFY(ReportButtons::overviewDesign(*dm, two, {}, 0));
        QVERIFY2(listed.contains("AUSGEFALLEN") && listed.contains("I_DRM_DRIFT"),
                 qPrintable(listed.join(',')));
        // Puts the recording windows back for the tests that follow.
        installWindows();
    }

    void overviewTemplateFollowsElementsPerPosition()
    {
        writeTemplate("Uebersicht_a.fr3", title("eins"));
        writeTemplate("Uebersicht_ab.fr3", title("zwei"));
        TAuftragskopf two = order;
        two.ANZ_ELEMENTE = 2;
        // The element count picks the template: 1 gives Uebersicht_a and 2 gives Uebersicht_ab.
        // The recorded title is the template's base name.
        QVERIFY(ReportButtons::overviewPreview(*dm, order, {}, 0));
        QVERIFY(ReportButtons::overviewPreview(*dm, two, {}, 0));
        QCOMPARE(previews.size(), 2);
        QVERIFY(previews[0].startsWith("Uebersicht_a|") && previews[0].endsWith("|eins"));
        QVERIFY(previews[1].startsWith("Uebersicht_ab|") && previews[1].endsWith("|zwei"));
    }

    void detailVariablesReachLaterReports()
    {
        writeTemplate("Detail.fr3", title("[KELMEVAL.Title]"));
        writeTemplate("Uebersicht_a.fr3",
                      title("[KELMEVAL.SerieIDRM] [KELMEVAL.SerieT] [KELMEVAL.XMax]"));
        // The detail report sets Title and the series variables for 07B. The overview that follows
        // still sees SerieIDRM and SerieT, while XMax is 48 from its own first bound.
        QVERIFY(ReportButtons::detailPreview(*dm, order, "07B", {12.5, 300, 140}));
        QVERIFY(ReportButtons::overviewPreview(*dm, order, {48, 300, 140}, 3100));
        QVERIFY(previews[0].endsWith("|Prüfling 07B"));
        QVERIFY2(previews[1].endsWith("|I_DRM_07B T_07 48"), qPrintable(previews[1]));
    }

    void allCurvesSwitchesArriveAsBooleans()
    {
        writeTemplate("Alle.fr3", title("[IIF(KELMEVAL.Kanal3Baktiv, 'ja', 'nein')] "
                                        "[IIF(KELMEVAL.Kanal10Aaktiv, 'ja', 'nein')] "
                                        "[KELMEVAL.KurveIRaktiv] [KELMEVAL.KurveTEMPaktiv]"));
        // Twenty switches, of which only index 9 is true. They must reach the report as booleans,
        // so IIF can test them and they print as False or True.
        std::array<bool, 20> devices{};
        devices[9] = true;   // "10A"
        devices[12] = false; // " 3B"
        QVERIFY(ReportButtons::allCurvesPreview(*dm, order, {}, devices, {false, true, true}));
        QVERIFY2(previews[0].endsWith("|nein ja False True"), qPrintable(previews[0]));
    }

    void missingTemplate()
    {
        QFile::remove(standardPath("Reportspath") + "/Detail.fr3");
        // Preview: nothing happens.
        QVERIFY(!ReportButtons::detailPreview(*dm, order, "01A", {}));
        QVERIFY(previews.isEmpty() && questions.isEmpty());
        // Design: asked; no means nothing, yes opens an empty A4 report saved to that path.
        const QString path = standardPath("Reportspath") + "/Detail.fr3";
        answer = false;
        QVERIFY(!ReportButtons::detailDesign(*dm, order, "01A", {}));
        // The question text must match exactly, path included.
        QCOMPARE(questions, QStringList{"Report " + path + " existiert nicht.<BR>Anlegen ?"});
        QVERIFY(designs.isEmpty());
        answer = true;
        QVERIFY(ReportButtons::detailDesign(*dm, order, "01A", {}));
        QCOMPARE(designs, QStringList{path});
        // On yes the designer gets an empty A4 portrait page, 210 by 297 with a left margin of 10,
        // and the template's path.
        QCOMPARE(designed.pages.size(), 1);
        QCOMPARE(designed.pages[0].width(), 210.0);
        QCOMPARE(designed.pages[0].height(), 297.0);
        QCOMPARE(designed.pages[0].marginLeft, 10.0);
        QVERIFY(designed.pages[0].bands.isEmpty());
        QVERIFY(!dm->PrintAuftrag().isOpen() && !dm->PrintMessdaten().isOpen());
    }

    void otherExtensionMeansTheFr3File()
    {
        writeTemplate("Alle.fr3", title("x"));
        SetVariable("PATH.AppPath", AppPath()); // the registry was emptied above
        // $APPPATH is expanded and the .rpt extension becomes .fr3. The directory may come back as
        // REPORTS or Reports.
        QString name = "$APPPATH/Reports/Alle.rpt";
        QVERIFY2(TVxFr4::NormalizeTemplateName(name), qPrintable(name));
        QVERIFY(name.endsWith("/REPORTS/Alle.fr3") || name.endsWith("/Reports/Alle.fr3"));
        // A .txt name also resolves to the existing .fr3 file, so no creation question is asked.
        QVERIFY(TVxFr4::DesignReportFile(standardPath("Reportspath") + "/Alle.txt", true));
        QCOMPARE(designs, QStringList{standardPath("Reportspath") + "/Alle.fr3"});
        QVERIFY(questions.isEmpty());
        QString noExt = standardPath("Reportspath") + "/Alle";
        // A name without an extension is accepted as well.
        QVERIFY(TVxFr4::NormalizeTemplateName(noExt));
    }

    void brokenTemplateIsShownAndButtonsKeepWorking()
    {
        QFile f(standardPath("Reportspath") + "/Detail.fr3");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<TfrxReport Version=\"4.9\"><TfrxReportPage/></TfrxReport>");
        f.close();
        // A template from another program still opens the preview: the error is shown once with
        // the absolute path, and the same text appears among the preview's messages.
        QVERIFY(ReportButtons::detailPreview(*dm, order, "01A", {}));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains(QFileInfo(f.fileName()).absoluteFilePath()));
        QVERIFY(errors[0].contains("keine Vorlage dieses Reportprogramms"));
        QCOMPARE(previews.size(), 1);
        QVERIFY(previews[0].contains("keine Vorlage dieses Reportprogramms"));
        QVERIFY(!dm->PrintAuftrag().isOpen() && !dm->PrintMessdaten().isOpen());
        // After the file is rewritten the same button works again.
        writeTemplate("Detail.fr3", title("wieder gut [KELMEVAL.Title]"));
        QVERIFY(ReportButtons::detailPreview(*dm, order, "02A", {}));
        QVERIFY(previews[1].endsWith("|wieder gut Prüfling 02A"));
    }
};

QTEST_MAIN(TstReportWrapper)
#include "tst_report_wrapper.moc"
