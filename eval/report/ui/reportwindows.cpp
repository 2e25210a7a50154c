/*
 * Installs the chart painter once, then gives the report wrapper two modal window callbacks, both
 * parented to the active window: a preview that takes over the prepared report, and a designer.
 */
#include "reportwindows.h"

#include "qcpchartpainter.h"
#include "reportdesigner.h"
#include "reportpreview.h"
#include "vxlib_fr4.h"

#include <QApplication>

void installReportWindows()
{
    QcpChartPainter::installOnce();
    ReportWindows w;
    w.preview = [](TVxFr4& wrapper, PreparedReport& report, const QString& title) {
        ReportPreview preview(std::move(report), title, wrapper.settingsFile(),
                              QApplication::activeWindow());
        preview.exec();
    };
    w.design = [](TVxFr4& wrapper, ReportTemplate& tmpl, const QString& path) {
        ReportDesigner designer(wrapper, tmpl, path, QApplication::activeWindow());
        designer.exec();
        // The edited template is copied back into the caller's, and the callback reports having
        // run whatever the dialog's result was.
        tmpl = designer.document().tmpl();
        return true;
    };
    TVxFr4::setWindows(w);
}
