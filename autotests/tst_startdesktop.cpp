// Reading mode started where there is no book, on a desktop of its own
// (Xvfb with openbox, and with --compositor a compositing manager): the box
// that says so, the folder chooser it opens and the message about a folder
// without a book each come up painted, in front of the window that opened
// them and with the keyboard, which goes back to the box when they go; the
// reader gets through by keyboard alone, to the sample book.

#include "modalhelper.h"
#include "xdisplay.h"

#include "book/session.h"
#include "shell/authoringpassword.h"
#include "shell/mainwindow.h"
#include "shell/missingbook.h"
#include "shell/startup.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

template<typename T> T *visibleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
            return t;
        }
    }
    return nullptr;
}

// The share of dark pixels: a window not yet painted shows black.
double blackShare(const QImage &image)
{
    if (image.isNull()) {
        return 1.0;
    }
    qsizetype black = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            black += qRed(line[x]) < 24 && qGreen(line[x]) < 24 && qBlue(line[x]) < 24;
        }
    }
    return double(black) / double(qsizetype(image.width()) * image.height());
}

} // namespace

class TestStartDesktop : public QObject {
    Q_OBJECT

private slots:
    void missingBook_everyWindowComesUpInFrontWithTheKeyboard();

private:
    // What is wrong with the window as the reader sees it: empty when it is
    // shown, painted, above its opener (transient for it) and active, with
    // the keyboard on one of its controls.
    QString inFront(const QWidget *w, const QWidget *opener) const;
    bool waitInFront(const QWidget *w, const QWidget *opener, QString *why) const;

    XDisplay m_display;
};

QString TestStartDesktop::inFront(const QWidget *w, const QWidget *opener) const
{
    if (!m_display.viewable(idOf(w))) {
        return QStringLiteral("not on the screen");
    }
    if (opener) {
        if (m_display.property(idOf(w), "WM_TRANSIENT_FOR") != QList<quint32> { idOf(opener) }) {
            return QStringLiteral("not transient for its opener");
        }
        const QList<quint32> stacking = m_display.stacking();
        if (stacking.indexOf(idOf(w)) < stacking.indexOf(idOf(opener))) {
            return QStringLiteral("below its opener");
        }
    }
    if (m_display.active() != idOf(w)) {
        return QStringLiteral("not active");
    }
    if (!w->isActiveWindow() || !QApplication::focusWidget() || QApplication::focusWidget()->window() != w) {
        return QStringLiteral("active, but the keyboard is not on it");
    }
    const double black = blackShare(m_display.pixels(idOf(w)));
    if (black > 0.5) {
        return QStringLiteral("%1% black").arg(int(black * 100));
    }
    return {};
}

bool TestStartDesktop::waitInFront(const QWidget *w, const QWidget *opener, QString *why) const
{
    return QTest::qWaitFor([&] { return (*why = inFront(w, opener)).isEmpty(); }, 10000);
}

void TestStartDesktop::missingBook_everyWindowComesUpInFrontWithTheKeyboard()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    const QString emptyFolder = dir.filePath(QStringLiteral("empty"));
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    AuthoringPassword authoringPassword(settings);
    AppState state;
    Startup startup(state, authoringPassword);
    Startup::Options options;
    options.bookDir = dir.path();
    options.sampleBookDir = QStringLiteral(ZORVO_SAMPLE_BOOK);

    // Each window is checked as it comes and answered by keyboard; a
    // failure is kept and the windows are sent away, so start-up ends.
    QStringList faults;
    const auto expect = [&faults](const QString &window, const QString &why) {
        if (!why.isEmpty()) {
            faults << window + QStringLiteral(": ") + why;
        }
    };
    MissingBookDialog *box = nullptr;
    answerNext<MissingBookDialog>([&](MissingBookDialog *shown) {
        box = shown;
        QString why;
        waitInFront(box, nullptr, &why);
        expect(QStringLiteral("the box"), why);
        expect(QStringLiteral("the box's keyboard"),
               QApplication::focusWidget() == box->findChild<QPushButton *>(QStringLiteral("OkButton"))
                   ? QString()
                   : QStringLiteral("not on OK"));

        answerNext<QFileDialog>([&](QFileDialog *chooser) {
            QString why;
            waitInFront(chooser, box, &why);
            expect(QStringLiteral("the folder chooser"), why);
            // The message about the folder comes over the box.
            answerNext<QMessageBox>([&](QMessageBox *message) {
                QString why;
                waitInFront(message, box, &why);
                expect(QStringLiteral("the message"), why);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(emptyFolder);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // Shift+Tab twice from "OK" to "Открыть учебник…".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

        // The box again, with the keyboard; Tab on to "Пример учебника".
        waitInFront(box, nullptr, &why);
        expect(QStringLiteral("the box again"), why);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });

    const bool started = startup.run(options);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(box);
    QVERIFY(started);
    QCOMPARE(state.session.bookDir, QStringLiteral(ZORVO_SAMPLE_BOOK "/"));
    QVERIFY(!visibleWindow<MissingBookDialog>());

    // The reader opens on the sample book, in front and with the keyboard.
    MainWindow *main = startup.mainWindow();
    main->showOnScreen();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QTRY_VERIFY_WITH_TIMEOUT(m_display.active() == idOf(main) && main->isActiveWindow(), 10000);
}

QTEST_MAIN(TestStartDesktop)
#include "tst_startdesktop.moc"
