#pragma once
// The plant status window on a strand of its own: a temporary application directory with its
// configuration file, the simulated controller in-process on a free port, and helpers to find
// the window's named controls and to read what the controller received.
#include "controller.h"
#include "strandstation.h"
#include "ufoanlagenstatus.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct WindowFixture {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<TFoAnlagenstatus> window;
    QStringList panel;   // error panel messages in order
    QStringList notices; // ShowNotice texts

    // Writes the strand's section; further keys may follow before open().
    void prepare(const QString& id, bool module, quint64 seed = 5)
    {
        dir = std::make_unique<QTemporaryDir>();
        iniSetFilePath(dir->filePath("TESMARIN.INI"));
        controller = std::make_unique<Controller>(seed);
        QVERIFY(controller->listen(QHostAddress::LocalHost, 0));
        identifier = id;
        IniWriteString(id, "Modulmessplatz", module ? "true" : "false");
        IniWriteString(id, "IPAdresse", "127.0.0.1");
        IniWriteString(id, "Port", QString::number(controller->port()));
        IniWriteInteger(id, "StatusFrequenz", 300);
        IniWriteInteger(id, "Timeout", 1000);
        IniClose();
        notify().showNotice = [this](const QString& t) { notices << t; };
    }

    void open()
    {
        statuses = 0;
        window = std::make_unique<TFoAnlagenstatus>();
        QVERIFY(window->FormCreate({identifier}));
        QObject::connect(station(), &StrandStation::errorPanelRequested,
                         [this](const QString& m) { panel << m; });
        QObject::connect(station(), &StrandStation::changed, [this](const StationChange& c) {
            if (c.has(StationChange::LiveValues))
                ++statuses;
        });
        window->show();
        QTRY_VERIFY(station()->isConnected());
        QTRY_VERIFY(statuses > 0);
    }

    void close()
    {
        if (window)
            window->close();
        window.reset();
        controller.reset();
        notify().showNotice = nullptr;
        dir.reset();
    }

    StrandStation* station() const { return window->station(); }
    template <typename T> T* get(const char* name) const
    {
        T* w = window->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("control %s missing", name);
        return w;
    }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    QCheckBox* check(const char* name) const { return get<QCheckBox>(name); }
    QLineEdit* field(const char* name) const { return get<QLineEdit>(name); }
    QLabel* label() const { return get<QLabel>("LbStatus"); }
    QColor labelColour() const { return label()->palette().color(QPalette::Window); }

    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void clickCheck(const char* name) const
    {
        QCheckBox* box = check(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    // Picks an order by typing its number into the picker and confirming it with Enter.
    void pick(const QString& number) const
    {
        QComboBox* box = get<QComboBox>("LookupAuftrag");
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), number);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }

    // Commands as the controller took them, each with its ";" again (S ends with its mask).
    QStringList received() const
    {
        QStringList out;
        for (const QByteArray& c : controller->receivedCommands())
            out << QString::fromLatin1(c) + (c.startsWith('S') ? "" : ";");
        return out;
    }
    QStringList receivedOperatorCommands() const
    {
        QStringList out;
        for (const QString& c : received())
            if (!c.startsWith('Z') && !c.startsWith('D') && !c.startsWith('T'))
                out << c;
        return out;
    }
    // Waits until the station has taken every reply.
    void settle() const { QTRY_VERIFY(!station()->ReplyPending()); }

    QString identifier;
    int statuses = 0;
};
