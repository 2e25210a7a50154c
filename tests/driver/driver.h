#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAction;
class QWidget;

// Answers one command at a time from <dir>/<program>[-<first argument>]/cmd in .../reply, so
// that a script can click, type and take pictures of the program's windows by object name.
// A command is one line of tab-separated fields; the reply starts with "ok" or "error".
class Driver : public QObject
{
    Q_OBJECT

public:
    explicit Driver(const QString& baseDir, QObject* parent = nullptr);

private:
    void poll();
    QString run(const QStringList& fields);
    QWidget* find(const QString& selector) const;
    QAction* findAction(QWidget* scope, const QString& text) const;

    QString m_dir;
    QTimer m_timer;
};
