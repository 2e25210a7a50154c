/*
 * Runs the report wrapper. A single instance, created on demand under the application object,
 * feeds the program's datasets and registry values into its engine context, loads a template,
 * prepares pages and hands them to the installed preview or designer callbacks. Datasets
 * registered before the instance exists wait in a pending list that a new instance copies. Each
 * entry point follows the same order: normalize the name, set the settings file, register
 * datasets, load the template, transfer variables, then prepare or design, then close the datasets
 * the engine opened. Exceptions are caught at the entry points and become false or a shown
 * message.
 */
#include "vxlib_fr4.h"

#include "pagerenderer.h"
#include "reportengine.h"
#include "templatexml.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_logging.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <exception>

namespace
{
// QPointer clears itself when the instance is deleted, so instance() then creates a fresh one and
// exists() turns false.
QPointer<TVxFr4> g_instance;
// Empty until setWindows runs; without callbacks a preview shows nothing and design returns false.
ReportWindows g_windows;
// Kept across instances in registration order, so a later instance starts with every dataset
// registered so far.
QVector<std::pair<QString, std::shared_ptr<ReportDataset>>> g_pending;

// A registry value as the engine evaluates it: strings quoted, numbers and booleans plain.
QString variableText(const QVariant& value)
{
    // Examples: true gives True, 42 gives 42, and the text it's gives 'it''s'.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits in 'g' form: 1.5 gives 1.5 and 1e20 gives 1e+20.
        return QString::number(value.toDouble(), 'g', 15);
    default: {
        // A quote inside the text is doubled, so the value stays one string expression.
        QString text = value.toString();
        return '\'' + text.replace('\'', QStringLiteral("''")) + '\'';
    }
    }
}

QString categoryOf(const QString& name)
{
    // The part before the first dot: "Prog.Width" gives "Prog"; a name without a dot is its own
    // category.
    return name.section('.', 0, 0);
}
} // namespace

TVxFr4::TVxFr4(QObject* parent) : QObject(parent)
{
    m_template = emptyTemplate();
    m_programDatasets = g_pending;
}

TVxFr4::~TVxFr4()
{
    try {
        // A destructor must not throw, so any failure while closing is dropped.
        m_context.closeUsedDatasets();
        m_context.clearDatasets();
    } catch (...) {
    }
}

TVxFr4& TVxFr4::instance()
{
    if (!g_instance)
        g_instance = new TVxFr4(QCoreApplication::instance());
    return *g_instance;
}

bool TVxFr4::exists()
{
    return bool(g_instance);
}

void TVxFr4::setWindows(const ReportWindows& windows)
{
    g_windows = windows;
}

void TVxFr4::addProgramDataset(std::shared_ptr<ReportDataset> dataset, const QString& name)
{
    dataset->setUserName(name);
    // Names match case-insensitively; a known name keeps its position and gets the new dataset, an
    // unknown one is appended.
    auto add = [&](QVector<std::pair<QString, std::shared_ptr<ReportDataset>>>& list) {
        for (auto& entry : list)
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                entry.second = dataset;
                return;
            }
        list.append({name, dataset});
    };
    // The pending list is always updated, so an instance created later also gets this dataset.
    add(g_pending);
    if (g_instance) {
        add(g_instance->m_programDatasets);
        // A dataset the engine lists already is swapped at once, so the old one is let go.
        if (g_instance->m_context.dataset(name))
            g_instance->m_context.addDataset(dataset);
    }
}

ReportTemplate TVxFr4::emptyTemplate()
{
    ReportTemplate t; // one A4 portrait page, 10 mm margins
    return t;
}

void TVxFr4::usesettingsFile()
{
    // Rebuilt by every entry point from the configuration directory.
    m_settingsFile = ConfigPath() + QStringLiteral("/frxrep.ini");
}

bool TVxFr4::NormalizeTemplateName(QString& fileName)
{
    try {
        // Any exception from macro expansion or the file check reports the file as missing.
        ExpandPathMacros(fileName);
        QFileInfo info(fileName);
        // The suffix compare is case-sensitive and only the last suffix is replaced: "rep.txt" and
        // "rep" give "rep.fr3", "a.FR3" gives "a.fr3", "x.tar.gz" gives "x.tar.fr3".
        if (info.suffix().compare(QLatin1String("fr3"), Qt::CaseSensitive) != 0) {
            const QString base = info.suffix().isEmpty()
                                     ? fileName
                                     : fileName.left(fileName.size() - info.suffix().size() - 1);
            fileName = base + QStringLiteral(".fr3");
        }
        // True only for an existing regular file; a directory of that name gives false.
        return QFileInfo(fileName).isFile();
    } catch (...) {
        return false;
    }
}

void TVxFr4::RegisterReportDatasets()
{
    for (const auto& [name, dataset] : m_programDatasets) {
        // Each dataset has its own try, so one that throws does not stop the others.
        try {
            if (name.isEmpty() || !dataset)
                continue;
            ReportDataset* listed = m_context.dataset(name);
            // Added when the name is missing or another object is listed under it.
            if (!listed || listed != dataset.get())
                m_context.addDataset(dataset);
            dataset->setUserName(name);
            // A dataset the report has to open is closed again afterwards.
            dataset->setCloseAfterUse(!dataset->isOpen());
        } catch (...) {
        }
    }
}

void TVxFr4::TransferReportVariables()
{
    const auto entries = registryEntries();
    QVector<std::pair<QString, QString>> pairs;
    // Walked in reverse; when two entries map to the same name case-insensitively, the one earlier
    // in registryEntries is seen last and its value wins.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        // A name without a dot goes under the program's category.
        const QString name = it->first.contains('.') ? it->first : ProgramName() + '.' + it->first;
        const QString value = variableText(it->second);
        auto same = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) {
            return p.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same != pairs.end())
            same->second = value;
        else
            pairs.append({name, value});
    }
    // Sorted by name so that the entries of one category are adjacent and each block gets one
    // header.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });

    QVector<ReportContext::Variable>& vars = m_context.variables();
    QString previous;
    bool first = true;
    for (const auto& [name, value] : pairs) {
        const QString category = categoryOf(name);
        if (first || category != previous) {
            // A header is a variable named by the category with a leading space; an existing
            // header's value is cleared, a missing one is appended at the end.
            const int header = m_context.variableIndex(' ' + category);
            if (header >= 0)
                vars[header].value.clear();
            else
                vars.append({' ' + category, QString()});
        }
        first = false;
        previous = category;
        const int existing = m_context.variableIndex(name);
        if (existing >= 0) {
            // A known variable is replaced where it stands, even outside its category's block.
            vars[existing] = {name, value};
            continue;
        }
        // At the end of the category's block: after its header and the entries that follow it
        // up to the next header.
        int at = m_context.variableIndex(' ' + category) + 1;
        // Example: with " A", "A.x", " B", adding "A.y" starts after " A", passes "A.x" and stops
        // at " B", so it is inserted between "A.x" and " B".
        while (at < vars.size() && !vars[at].name.startsWith(' '))
            ++at;
        vars.insert(at, {name, value});
    }
}

bool TVxFr4::loadTemplate(const QString& fileName, QString& error)
{
    // The file name is recorded even when loading fails.
    m_fileName = fileName;
    ReportTemplate t;
    if (!TemplateXml::load(fileName, t, error)) {
        // On failure the template is reset, so a later prepare yields an empty page rather than
        // the previous template.
        m_template = emptyTemplate();
        return false;
    }
    m_template = t;
    return true;
}

PreparedReport TVxFr4::prepare(const ReportTemplate& tmpl)
{
    // A new engine per call, working on the shared context with its datasets and variables.
    ReportEngine engine(m_context);
    return engine.prepare(tmpl);
}

bool TVxFr4::PreviewReportFile(const QString& fileName)
{
    QString name = fileName;
    // A missing template returns false without a message.
    if (!NormalizeTemplateName(name))
        return false;
    try {
        TVxFr4& w = instance();
        w.usesettingsFile();
        w.RegisterReportDatasets();
        QString loadError;
        // A template that does not load is shown as far as it goes: an empty page and the text.
        const bool loaded = w.loadTemplate(name, loadError);
        w.TransferReportVariables();
        PreparedReport report = w.prepare(w.m_template);
        if (!loaded) {
            // The load error comes first among the preview's messages and is also shown on its
            // own.
            report.messages.prepend(loadError);
            ShowError(loadError);
        }
        // Closed before the preview opens, so the preview works only from the prepared pages.
        w.m_context.closeUsedDatasets();
        WriteLog(QStringLiteral("REPORT"),
                 QStringLiteral("%1: %2 Seite(n)").arg(name).arg(report.pageCount()));
        // Without an installed preview the report is still prepared and logged, and the call
        // returns true.
        if (g_windows.preview)
            g_windows.preview(w, report, QFileInfo(name).completeBaseName());
        return true;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Report %1: %2").arg(name, QString::fromLocal8Bit(e.what())));
    } catch (...) {
    }
    return false;
}

bool TVxFr4::reportFileToPdf(const QString& fileName, const QString& pdfPath, QString& error)
{
    QString name = fileName;
    if (!NormalizeTemplateName(name)) {
        error = QStringLiteral("Reportvorlage %1 existiert nicht").arg(name);
        return false;
    }
    try {
        TVxFr4& w = instance();
        w.usesettingsFile();
        w.RegisterReportDatasets();
        // Unlike the preview, a template that does not load stops the export with its error.
        if (!w.loadTemplate(name, error))
            return false;
        w.TransferReportVariables();
        const PreparedReport report = w.prepare(w.m_template);
        // The title is the complete base name: "/x/sales.q1.fr3" gives "sales.q1".
        return exportReportPdf(report, pdfPath, error, QFileInfo(name).completeBaseName());
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool TVxFr4::DesignReportFile(const QString& fileName, bool askToCreate)
{
    QString name = fileName;
    if (!NormalizeTemplateName(name)) {
        if (!askToCreate)
            return false;
        // Declining returns false; agreeing starts the designer on a new template under the
        // normalized name.
        if (!AskYesNo(QStringLiteral("Report") + ' ' + name + ' ' +
                      QStringLiteral("existiert nicht.<BR>Anlegen ?")))
            return false;
        return NewReportFile(name);
    }
    try {
        TVxFr4& w = instance();
        w.usesettingsFile();
        w.RegisterReportDatasets();
        QString loadError;
        // A load failure is shown, but the designer still opens, on the empty template.
        if (!w.loadTemplate(name, loadError))
            ShowError(loadError);
        w.TransferReportVariables();
        if (!g_windows.design)
            return false;
        // The designer edits a copy, so the loaded template stays as it was read.
        ReportTemplate t = w.m_template;
        const bool ran = g_windows.design(w, t, name);
        w.m_context.closeUsedDatasets();
        return ran;
    } catch (...) {
    }
    // Any exception here ends in false without a message.
    return false;
}

bool TVxFr4::NewReportFile(const QString& fileName)
{
    try {
        TVxFr4& w = instance();
        w.usesettingsFile();
        w.m_fileName = fileName; // the designer saves there
        w.m_template = emptyTemplate();
        w.RegisterReportDatasets();
        w.TransferReportVariables();
        if (!g_windows.design)
            return false;
        ReportTemplate t = w.m_template;
        const bool ran = g_windows.design(w, t, fileName);
        w.m_context.closeUsedDatasets();
        return ran;
    } catch (...) {
    }
    return false;
}
