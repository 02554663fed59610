#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers modal windows opened by the code under test: polls for the next
// visible top-level window of the wanted type and acts on it.
namespace zorvo::testing {

// Owns the helpers still waiting, so a test's cleanup can cancel them
// before the state they write to goes away.
inline QObject &pendingAnswers()
{
    static QObject owner;
    return owner;
}

inline void cancelPendingAnswers()
{
    qDeleteAll(pendingAnswers().children());
}

template<typename Window> void answerNext(std::function<void(Window *)> action, int timeoutMs = 10000)
{
    auto *timer = new QTimer(&pendingAnswers());
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<Window *>(w);
            if (window && window->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(window);
                return;
            }
        }
        if (clock.elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Types text as key presses, Cyrillic included.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clicks the entry of a pop-up menu named `name` once the menu shows.
inline bool menuEntry(QMenu *menu, const char *name)
{
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) {
        return false;
    }
    QAction *action = menu->findChild<QAction *>(QString::fromLatin1(name));
    if (!action) {
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return true;
}

// Chooses a file in the toolkit's own file dialog as an author types its
// name, and confirms it.
inline void acceptFileDialog(QFileDialog *dialog, const QString &path)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
    QMetaObject::invokeMethod(dialog, "accept");
}

// What a message box said before the helper pressed its "OK".
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool seen = false;
};

inline void answerNextBox(SeenBox *seen)
{
    answerNext<QMessageBox>([seen](QMessageBox *box) {
        seen->seen = true;
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace zorvo::testing
