// Pictures of the evaluation windows with a real order, for looking at them as an operator
// would: evallook <out dir> <messnr> (run in a plant directory).
#include "charteditor.h"
#include "evalprogram.h"
#include "foauswertung.h"
#include "foauswertung_alles.h"
#include "foauswertung_gross.h"
#include "kelmchart.h"
#include "orderpicker.h"
#include "udmkelm.h"
#include "uforohdatenansicht.h"
#include "ufosetupax.h"
#include "uinotify.h"
#include "vxinit.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installUiNotifyHandlers();
    // VXInit receives its own two-entry argument list instead of the program's arguments.
    char* args[] = {argv[0], const_cast<char*>("look"), nullptr};
    // Without both an output directory and an order number, the program exits with 1.
    if (argc < 3 || !VXInit(2, args))
        return 1;
    const QString out = QString::fromLocal8Bit(argv[1]);
    LoadConfiguration();
    TDMKELM dm(KelmProgram::Evaluation);
    EvalProgram program(dm);
    TFOKELMAuswertung& window = program.window;
    TFoSetupAx* axis = program.axisWindow;
    TFOKELMAlle* all = program.all;
    TFOKELMDetail* detail = program.detail;
    TFoRohdatenansicht* raw = program.raw;
    window.resize(1920, 1050);
    window.show();
    // Events are processed before choosing the order, and again before grabbing, so the picture
    // shows the chosen order's content.
    QApplication::processEvents();
    window.LookupAuftrag->choose(QString::fromLocal8Bit(argv[2]));
    QApplication::processEvents();
    window.grab().save(out + "/main.png");
    // The grab is queued before the call that shows the window. It therefore still fires if that
    // call runs its own event loop until the window closes. Closing the window after the save lets
    // the next step go on. Because the timer uses the window as its context, it is dropped if the
    // window is destroyed.
    const auto grabLater = [](QWidget* w, const QString& file) {
        QTimer::singleShot(300, w, [w, file] {
            w->grab().save(file);
            w->close();
        });
    };
    grabLater(detail, out + "/detail.png");
    detail->HandOver(window.positionChart("07B"));
    grabLater(all, out + "/all.png");
    window.BitBtn6Click();
    grabLater(raw, out + "/raw.png");
    window.BitBtn5Click();
    KelmChart* c = window.positionChart("07B");
    grabLater(axis, out + "/axis.png");
    axis->ShowAxisSetup(c, c->yAxis, 100, 100);
    grabLater(window.ChartEditor1, out + "/editor.png");
    window.ChartEditor1->edit(window.Chart1a());
    // Returns without entering app.exec, once the last window has been grabbed and closed.
    return 0;
}
