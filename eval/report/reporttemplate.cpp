/*
 * Maps band and object kinds to the names used in template files, maps band kinds to German
 * captions for the designer, and lists the band kinds in the designer's order. The lookups scan
 * two small fixed tables in either direction, and a name is matched regardless of case.
 */
#include "reporttemplate.h"

#include <array>
#include <utility>

namespace
{
// Each kind appears once with the name that TemplateXml writes and reads back; the array size must
// equal the number of entries.
const std::array<std::pair<ReportBandKind, const char*>, 7> bandNames{{
    {ReportBandKind::ReportTitle, "reportTitle"},
    {ReportBandKind::PageHeader, "pageHeader"},
    {ReportBandKind::MasterData, "masterData"},
    {ReportBandKind::DetailData, "detailData"},
    {ReportBandKind::Child, "child"},
    {ReportBandKind::PageFooter, "pageFooter"},
    {ReportBandKind::ReportSummary, "reportSummary"},
}};
const std::array<std::pair<ReportObjectKind, const char*>, 5> objectNames{{
    {ReportObjectKind::Text, "text"},
    {ReportObjectKind::Line, "line"},
    {ReportObjectKind::Rect, "rect"},
    {ReportObjectKind::Picture, "picture"},
    {ReportObjectKind::Chart, "chart"},
}};
} // namespace

QString bandKindName(ReportBandKind kind)
{
    // A kind that is not in the table yields an empty string.
    for (const auto& [k, n] : bandNames)
        if (k == kind)
            return QString::fromLatin1(n);
    return {};
}

bool bandKindFromName(const QString& name, ReportBandKind& kind)
{
    // Matches regardless of case, so "MasterData" and "masterdata" both match; on failure kind is
    // left unchanged.
    for (const auto& [k, n] : bandNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            kind = k;
            return true;
        }
    return false;
}

QString bandKindCaption(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::ReportTitle:
        return QStringLiteral("Reporttitel");
    case ReportBandKind::PageHeader:
        return QStringLiteral("Seitenkopf");
    case ReportBandKind::MasterData:
        return QStringLiteral("Daten");
    case ReportBandKind::DetailData:
        return QStringLiteral("Detaildaten");
    case ReportBandKind::Child:
        return QStringLiteral("Unterbereich");
    case ReportBandKind::ReportSummary:
        return QStringLiteral("Zusammenfassung");
    case ReportBandKind::PageFooter:
        return QStringLiteral("Seitenfuß");
    }
    // Reached only for values outside the seven enumerators.
    return {};
}

const QVector<ReportBandKind>& allBandKinds()
{
    // Unlike the enum order, the page header comes first and the page footer last. The vector is
    // built once and shared by reference.
    static const QVector<ReportBandKind> kinds{
        ReportBandKind::PageHeader, ReportBandKind::ReportTitle, ReportBandKind::MasterData,
        ReportBandKind::DetailData, ReportBandKind::Child,       ReportBandKind::ReportSummary,
        ReportBandKind::PageFooter};
    return kinds;
}

QString objectKindName(ReportObjectKind kind)
{
    for (const auto& [k, n] : objectNames)
        if (k == kind)
            return QString::fromLatin1(n);
    return {};
}

bool objectKindFromName(const QString& name, ReportObjectKind& kind)
{
    // Matches regardless of case, as with bands; on failure kind is left unchanged.
    for (const auto& [k, n] : objectNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            kind = k;
            return true;
        }
    return false;
}
