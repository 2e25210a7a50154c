/*
 * Lets an outside script steer a running Qt program through two files. A 50 ms timer looks for a
 * cmd file in the program's own directory, reads one tab-separated command, deletes the file, and
 * writes the answer to a reply file. run dispatches on the verb, find resolves the widget selector
 * given as the second field, and findAction looks up an action by object name or text. Everything
 * that acts on a widget is deferred by a zero-delay timer, so the reply is written before a modal
 * window can start its own event loop.
 */
#include "driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QTest>

namespace
{

// Strips mnemonic ampersands and surrounding blanks, so a label "&Save " compares equal to "Save".
QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

// A selector part has three forms. "~text" matches a window whose title contains the text,
// "%Class" matches any widget inheriting that class, and anything else must equal the object name
// exactly.
bool matches(QWidget* w, const QString& part)
{
    if (part.startsWith(QLatin1Char('~')))
        return w->isWindow() && w->windowTitle().contains(part.mid(1));
    if (part.startsWith(QLatin1Char('%')))
        return w->inherits(part.mid(1).toLatin1().constData());
    return w->objectName() == part;
}

// Work that may open a modal window runs after the reply, so the script is never blocked.
template <typename F> void later(QWidget* w, F f)
{
    // The widget may be destroyed before the timer fires; the guard then turns null and the work
    // is dropped.
    QPointer<QWidget> guard(w);
    // The timer fires on a later pass of the event loop, after poll has returned and the reply
    // file exists.
    QTimer::singleShot(0, qApp, [guard, f] {
        if (guard)
            f(guard.data());
    });
}

} // namespace

Driver::Driver(const QString& baseDir, QObject* parent) : QObject(parent)
{
    const QStringList args = QCoreApplication::arguments();
    // A program started as kelmline DRUX10_1 gets the directory kelmline-DRUX10_1. Instances with
    // different first arguments are thereby kept apart, while an argument starting with "-" is
    // left out.
    QString name = QFileInfo(args.value(0)).baseName();
    if (args.size() > 1 && !args[1].startsWith(QLatin1Char('-')))
        name += QLatin1Char('-') + args[1];
    m_dir = baseDir + QLatin1Char('/') + name;
    QDir().mkpath(m_dir);
    // A command left over from an earlier run is removed so it is not executed at start-up.
    QFile::remove(m_dir + QLatin1String("/cmd"));
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &Driver::poll);
    m_timer.start();
}

void Driver::poll()
{
    QFile cmd(m_dir + QLatin1String("/cmd"));
    // A file that exists but cannot be opened yet is retried on the next tick.
    if (!cmd.exists() || !cmd.open(QIODevice::ReadOnly))
        return;
    const QString line = QString::fromUtf8(cmd.readAll()).trimmed();
    cmd.close();
    // Removing the file before answering means each command runs only once.
    cmd.remove();
    const QString answer = run(line.split(QLatin1Char('\t')));
    // QSaveFile writes to a temporary file and renames it on commit, so the script never reads a
    // half-written reply.
    QSaveFile reply(m_dir + QLatin1String("/reply"));
    if (reply.open(QIODevice::WriteOnly)) {
        reply.write(answer.toUtf8() + '\n');
        reply.commit();
    }
}

// "@active" prefers the active modal widget over the active window, and "@popup" is the open
// popup. Any other selector is a ">"-separated path: each part is searched among the previous
// match and all its descendants, starting from every top-level widget. An example is
// "~Settings>okButton".
QWidget* Driver::find(const QString& selector) const
{
    if (selector == QLatin1String("@active")) {
        if (QWidget* w = QApplication::activeModalWidget())
            return w;
        return QApplication::activeWindow();
    }
    if (selector == QLatin1String("@popup"))
        return QApplication::activePopupWidget();
    QList<QWidget*> scope = QApplication::topLevelWidgets();
    QWidget* found = nullptr;
    for (const QString& part : selector.split(QLatin1Char('>'))) {
        // Reset for each part, so a part without any hit ends the search with nullptr.
        found = nullptr;
        QList<QWidget*> hits;
        for (QWidget* top : scope) {
            if (matches(top, part))
                hits << top;
            for (QWidget* w : top->findChildren<QWidget*>())
                if (matches(w, part))
                    hits << w;
        }
        // A visible widget wins over a hidden one of the same name.
        for (QWidget* w : hits)
            if (w->isVisible()) {
                found = w;
                break;
            }
        // Only hidden widgets matched, so the first of them is taken.
        if (!found && !hits.isEmpty())
            found = hits.first();
        if (!found)
            return nullptr;
        // The next part is searched only within the widget just found, which itself can match
        // again.
        scope = {found};
    }
    return found;
}

QAction* Driver::findAction(QWidget* scope, const QString& text) const
{
    // Actions added to the widget come first, then QAction children. The first whose object name
    // or ampersand-free text equals the argument wins.
    QList<QAction*> actions = scope->actions();
    actions += scope->findChildren<QAction*>();
    for (QAction* a : actions)
        if (a->objectName() == text || plain(a->text()) == text)
            return a;
    return nullptr;
}

// The fields are verb, selector, and argument. Missing ones read as empty strings through value(),
// and "ping" and "windows" need no widget at all.
QString Driver::run(const QStringList& f)
{
    const QString verb = f.value(0);
    const QString arg = f.value(2);
    if (verb == QLatin1String("ping"))
        return QStringLiteral("ok ") + QString::number(QCoreApplication::applicationPid());
    if (verb == QLatin1String("windows")) {
        QStringList lines{QStringLiteral("ok")};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                lines << w->objectName() + QLatin1Char('\t') + w->metaObject()->className() +
                             QLatin1Char('\t') + w->windowTitle();
        return lines.join(QLatin1Char('\n'));
    }
    QWidget* w = find(f.value(1));
    if (verb == QLatin1String("find"))
        return w && w->isVisible() ? QStringLiteral("ok") : QStringLiteral("error not shown");
    if (!w)
        return QStringLiteral("error no widget ") + f.value(1);
    if (verb == QLatin1String("get")) {
        // The property is read by name. An invalid QVariant means the widget has no property of
        // that name.
        const QVariant v = w->property(arg.toLatin1().constData());
        return v.isValid() ? QStringLiteral("ok ") + v.toString()
                           : QStringLiteral("error no property ") + arg;
    }
    if (verb == QLatin1String("grab")) {
        // Pending paint events are handled first, so the picture shows the current state.
        // QPixmap::save picks the image format from the file suffix.
        QApplication::processEvents();
        return w->grab().save(arg) ? QStringLiteral("ok") : QStringLiteral("error cannot save");
    }
    if (verb == QLatin1String("click")) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (!b)
            return QStringLiteral("error not a button");
        if (!b->isEnabled())
            return QStringLiteral("error disabled");
        // The click is deferred because the button may open a modal dialog whose exec would keep
        // poll from writing the reply.
        later(b, [](QWidget* x) { static_cast<QAbstractButton*>(x)->click(); });
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("dblclick")) {
        later(w, [](QWidget* x) { QTest::mouseDClick(x, Qt::LeftButton, {}, x->rect().center()); });
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("clickat")) {
        // "x,y" in pixels of the widget; a negative value counts from the right or bottom.
        const QStringList xy = arg.split(QLatin1Char(','));
        // For "-10,5" on a widget 200 pixels wide, x becomes 190 and y stays 5.
        int x = xy.value(0).toInt(), y = xy.value(1).toInt();
        if (x < 0)
            x += w->width();
        if (y < 0)
            y += w->height();
        later(w, [x, y](QWidget* t) { QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(x, y)); });
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("context")) {
        later(w, [](QWidget* x) {
            const QPoint p = x->rect().center();
            // The event carries the global position as well, so a menu the widget opens appears at
            // the widget's centre.
            QContextMenuEvent e(QContextMenuEvent::Mouse, p, x->mapToGlobal(p));
            QApplication::sendEvent(x, &e);
        });
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("menu")) {
        // Chooses an entry of the open context menu as the operator would, with Return.
        auto* menu = qobject_cast<QMenu*>(w);
        QAction* a = menu ? findAction(menu, arg) : nullptr;
        if (!a)
            return QStringLiteral("error no entry ") + arg;
        // The entry is made active first, so the deferred Return key triggers exactly this entry
        // and closes the menu.
        menu->setActiveAction(a);
        later(menu, [](QWidget* x) { QTest::keyClick(x, Qt::Key_Return); });
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("trigger")) {
        QAction* a = findAction(w, arg);
        if (!a)
            return QStringLiteral("error no action ") + arg;
        // Actions are guarded by QPointer like widgets, since the triggered work may run after the
        // action is gone.
        QPointer<QAction> guard(a);
        QTimer::singleShot(0, qApp, [guard] {
            if (guard)
                guard->trigger();
        });
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("set")) {
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            int at = combo->findText(arg, Qt::MatchExactly);
            if (at < 0) {
                // Lists that fill themselves when opened.
                combo->showPopup();
                combo->hidePopup();
                at = combo->findText(arg, Qt::MatchExactly);
            }
            // An editable combo box accepts text not in its list through setEditText, without the
            // activation signals.
            if (at < 0 && !combo->isEditable())
                return QStringLiteral("error not in list ") + arg;
            later(combo, [at, arg](QWidget* x) {
                auto* c = static_cast<QComboBox*>(x);
                if (at < 0) {
                    c->setEditText(arg);
                    return;
                }
                c->setCurrentIndex(at);
                // setCurrentIndex emits neither activated nor textActivated, so both are emitted
                // by hand for slots that react only to a user's choice.
                emit c->activated(at);
                emit c->textActivated(arg);
            });
            return QStringLiteral("ok");
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            later(edit, [arg](QWidget* x) {
                auto* e = static_cast<QLineEdit*>(x);
                e->setFocus();
                // Selecting all first makes the typed text replace the old contents. The final
                // Return reaches handlers of returnPressed or editingFinished.
                e->selectAll();
                QTest::keyClicks(e, arg);
                QTest::keyClick(e, Qt::Key_Return);
            });
            return QStringLiteral("ok");
        }
        return QStringLiteral("error cannot set text");
    }
    if (verb == QLatin1String("key")) {
        // Only the first key of the sequence is used, so "Ctrl+S" works but any further keys are
        // ignored.
        const QKeyCombination k = QKeySequence::fromString(arg)[0];
        if (k.key() == Qt::Key_unknown)
            return QStringLiteral("error unknown key ") + arg;
        later(w, [k](QWidget* x) { QTest::keyClick(x, k.key(), k.keyboardModifiers()); });
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("invoke")) {
        const QByteArray method = arg.toLatin1();
        // The slot is called by name without arguments. The reply is "ok" without checking whether
        // such a method exists.
        later(w, [method](QWidget* x) { QMetaObject::invokeMethod(x, method.constData()); });
        return QStringLiteral("ok");
    }
    return QStringLiteral("error unknown command ") + verb;
}
