#pragma once
// Lays a template out into pages: report title, page header and footer on every page, master
// data bands over their dataset's rows with child and detail bands, stretching texts, the
// summary, and page numbers ([Page#], [TotalPages#]).
#include "preparedreport.h"
#include "reportcontext.h"
#include "reporttemplate.h"

#include <QHash>

class ReportEngine
{
public:
    explicit ReportEngine(ReportContext& context) : m_ctx(context) {}

    // Problems (unknown dataset, expression errors) go into the result's messages and show in
    // place of the value; preparing itself never fails.
    PreparedReport prepare(const ReportTemplate& tmpl);

private:
    struct Placed {
        const ReportObject* object;
        double height;
        QString text;
    };

    void preparePage(const ReportPageDef& page);
    void startPage();
    void finishPage();
    void emitBand(const ReportBand& band, bool keepOnPage = false);
    void runDataBands(const QVector<const ReportBand*>& bands);
    QVector<Placed> evaluateBand(const ReportBand& band, double& height);
    void place(const Placed& p, double top);
    int styleOf(const ReportObject& o);
    int pictureOf(const ReportObject& o);
    int chartOf(const ReportObject& o);
    double number(const QString& expression);
    void message(const QString& text);

    ReportContext& m_ctx;
    PreparedReport m_out;
    const ReportPageDef* m_pageDef = nullptr;
    const ReportBand* m_header = nullptr;
    const ReportBand* m_footer = nullptr;
    double m_y = 0;
    double m_bottom = 0;
    bool m_pageOpen = false;
    bool m_pageHasData = false;
    QHash<const ReportObject*, int> m_styles;
    QHash<const ReportObject*, int> m_pictures;
};
