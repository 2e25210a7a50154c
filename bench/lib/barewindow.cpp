// Opens an empty main window and nothing else; quits after the first show like the programs.
// With the argument "text" the window holds one label, so the font set-up that every window
// with text pays is in the comparison as well.
#include "showprobe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("bare");
    window.resize(1024, 700);
    if (argc > 1 && QByteArray(argv[1]) == "text")
        window.setCentralWidget(new QLabel(QStringLiteral("KELM 412")));
    ShowProbe::watch(&window);
    window.show();
    return app.exec();
}
