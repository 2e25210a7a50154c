#pragma once
// The report wrapper between the evaluation program and the report engine: it hands the
// engine the program's datasets and every entry of the registry of named values, and offers
// preview, design and design of a new template. Window parts are installed by the program
// (see ReportWindows), so this stays free of widgets.
#include "preparedreport.h"
#include "reportcontext.h"
#include "reporttemplate.h"

#include <QObject>
#include <functional>
#include <memory>

class TVxFr4;

struct ReportWindows {
    // Modal preview of prepared pages; messages go to its message line.
    std::function<void(TVxFr4&, PreparedReport&, const QString& title)> preview;
    // Modal designer on a template that is saved to path; true when it ran.
    std::function<bool(TVxFr4&, ReportTemplate&, const QString& path)> design;
};

class TVxFr4 : public QObject
{
    Q_OBJECT
public:
    // Created on first use, owned by the application.
    static TVxFr4& instance();
    static bool exists();
    static void setWindows(const ReportWindows& windows);

    // The program's datasets under their component names; adapters say whether they are open.
    static void addProgramDataset(std::shared_ptr<ReportDataset> dataset, const QString& name);

    // Entry points: true on success; false when the template is missing, the user declined or
    // anything failed. Nothing is thrown to the caller.
    static bool PreviewReportFile(const QString& fileName);
    static bool DesignReportFile(const QString& fileName, bool askToCreate);
    static bool NewReportFile(const QString& fileName);
    // Renders a template to a PDF file without a window (command-line export).
    static bool reportFileToPdf(const QString& fileName, const QString& pdfPath, QString& error);

    // Expands path macros, forces ".fr3", says whether the file exists (any error: false).
    static bool NormalizeTemplateName(QString& fileName);

    void RegisterReportDatasets();
    void TransferReportVariables();

    ReportContext& context() { return m_context; }
    // "frxrep.ini" in the configuration directory: preview zoom and window geometry.
    QString settingsFile() const { return m_settingsFile; }
    // Template of the last load; load problems of the last run.
    const ReportTemplate& loadedTemplate() const { return m_template; }
    PreparedReport prepare(const ReportTemplate& tmpl);
    // An empty A4 page with 10 mm margins, as a new template starts.
    static ReportTemplate emptyTemplate();

    ~TVxFr4() override;

private:
    explicit TVxFr4(QObject* parent);
    void usesettingsFile();
    bool loadTemplate(const QString& fileName, QString& error);

    ReportContext m_context;
    ReportTemplate m_template;
    QString m_settingsFile;
    QString m_fileName;
    QVector<std::pair<QString, std::shared_ptr<ReportDataset>>> m_programDatasets;
};
