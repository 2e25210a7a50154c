// Opens an empty main window and nothing else; quits after the first show like the programs.
#include "showprobe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("bare");
    window.resize(1024, 700);
    ShowProbe::watch(&window);
    window.show();
    return app.exec();
}
