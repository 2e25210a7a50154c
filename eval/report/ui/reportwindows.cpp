#include "reportwindows.h"

#include "qcpchartpainter.h"
#include "reportpreview.h"
#include "vxlib_fr4.h"

#include <QApplication>

void InstallReportWindows()
{
    QcpChartPainter::installOnce();
    ReportWindows w;
    w.preview = [](TVxFr4& wrapper, PreparedReport& report, const QString& title) {
        ReportPreview preview(std::move(report), title, wrapper.SettingsFile(), QApplication::activeWindow());
        preview.exec();
    };
    TVxFr4::SetWindows(w);
}
