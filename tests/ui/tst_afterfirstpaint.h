#pragma once
#include <QObject>

// Start-up work deferred until the window is on screen.
class TestAfterFirstPaint : public QObject
{
    Q_OBJECT
private slots:
    void runsOnceAfterTheFirstPaint();
    void runsAfterFallbackWhenNeverPainted();
};
