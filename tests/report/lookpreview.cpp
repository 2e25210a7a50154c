// Shows a template over the sample order in the preview for a few seconds, to look at it under
// Xvfb: lookpreview <template.fr3> [text to find | --design [band whose first object is selected]
// | --build]. --build opens the designer until it is closed, on an empty page when the file
// does not exist yet, as "Report bearbeiten" does after "Anlegen ?".
#include "qcpchartpainter.h"
#include "reportdesigner.h"
#include "reportengine.h"
#include "reportpreview.h"
#include "sampleorder.h"
#include "templatexml.h"
#include "vxlib_fr4.h"
#include "vxlib_str.h"
#include <QApplication>
#include <QFile>
#include <QTimer>
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setDecimalSeparator(',');
    QcpChartPainter::installOnce();
    ReportTemplate t;
    QString error;
    TemplateXml::load(argv[1], t, error);
    ReportContext ctx;
    fillSampleContext(ctx, 12000, 2);
    if (argc > 2 && QString(argv[2]) == "--build") {
        fillSampleContext(TVxFr4::instance().context(), 12000, 2);
        if (!QFile::exists(argv[1]))
            t = TVxFr4::emptyTemplate();
        ReportDesigner d(TVxFr4::instance(), t, argv[1]);
        d.showMaximized();
        return d.exec();
    }
    if (argc > 2 && QString(argv[2]) == "--design") {
        fillSampleContext(TVxFr4::instance().context(), 12000, 2);
        ReportDesigner d(TVxFr4::instance(), t, argv[1]);
        d.resize(1400, 900);
        if (argc > 3)
            d.document().select({{QString(argv[3]).toInt(), 0}});
        QTimer::singleShot(4000, &d, &QDialog::accept);
        d.show();
        return app.exec();
    }
    ReportPreview p(ReportEngine(ctx).prepare(t), "Uebersicht_ab", "/tmp/frxrep.ini");
    p.resize(1200, 850);
    if (argc > 2)
        p.findNext(argv[2]);
    QTimer::singleShot(4000, &app, &QApplication::quit);
    p.show();
    return app.exec();
}
