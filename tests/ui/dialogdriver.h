#pragma once
// Drives a modal question from inside its own event loop.
#include "vxlib_eingabe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <functional>

// Polls until the dialog is up and active, acts on it, and closes it if it is still open, so
// a failed check never leaves a test hanging in a modal loop. Call it before opening the dialog.
inline void whenDialogOpen(std::function<void(TFoEingabe*)> act)
{
    auto* poll = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, started, act] {
        TFoEingabe* d = TFoEingabe::current();
        const bool ready = d && QApplication::activeWindow() == d;
        if (!ready && started->elapsed() < 5000)
            return;
        poll->stop();
        poll->deleteLater();
        if (!d)
            return;
        if (ready)
            act(d);
        if (TFoEingabe::current() == d)
            d->reject();
    });
    poll->start(5);
}
