// The programs the start-up benchmarks run, each a fresh process:
//
//   shell DIR    the reader starting on the book in DIR; quits when its page has loaded
//   bare FILE    a bare web view showing the same start page; quits when it has loaded
//   reader DIR   the reader starting on the book in DIR, then running on
//   floor DIR    what any program showing the book needs: the book file read with the
//                project's reader, its tree in a QTreeWidget and the start page in a
//                QWebEngineView, then running on
//
// The last two never quit: their parent watches their CPU time and ends them.

#include "book/bookfile.h"
#include "book/session.h"
#include "shell/authoringpassword.h"
#include "shell/contentbrowser.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>

namespace {

int runReader(QApplication &app, const QString &dir, bool quitWhenLoaded)
{
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("zorvo.ini")), QSettings::IniFormat);
    const zorvo::AuthoringPassword authoringPassword(settings);
    zorvo::Startup startup(zorvo::app(), authoringPassword);
    zorvo::Startup::Options options;
    options.bookDir = dir;
    if (!startup.run(options)) {
        return 1;
    }
    zorvo::MainWindow *form = startup.mainWindow();
    if (quitWhenLoaded) {
        QObject::connect(form->contentBrowser(), &zorvo::ContentBrowser::navigationComplete, &app,
                         [] { QCoreApplication::exit(0); });
    }
    form->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form->showMaximized();
    return QApplication::exec();
}

int runFloor(const QString &dir)
{
    zorvo::Book book;
    zorvo::TestPackage package;
    if (zorvo::loadBook(book, package, dir + QStringLiteral("/bookconfig.ful")) != zorvo::BookLoadResult::Loaded) {
        return 1;
    }
    QWidget window;
    auto *tree = new QTreeWidget(&window);
    tree->setHeaderHidden(true);
    auto *view = new QWebEngineView(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(tree, 1);
    layout->addWidget(view, 4);

    const zorvo::TreeItems &items = book.tree;
    QList<QTreeWidgetItem *> top;
    struct Step {
        int r;
        QTreeWidgetItem *parent;
    };
    QList<Step> pending { { items.isEmpty() ? -1 : items[0].next, nullptr } };
    while (!pending.isEmpty()) {
        const Step step = pending.takeLast();
        if (step.r < 0 || step.r >= items.size()) {
            continue;
        }
        const zorvo::TreeItem &record = items[step.r];
        if (record.kind == zorvo::KindContainer) {
            pending.append({ record.next, step.parent });
            continue;
        }
        auto *item = step.parent ? new QTreeWidgetItem(step.parent, QStringList { record.caption.text() })
                                 : new QTreeWidgetItem(QStringList { record.caption.text() });
        if (!step.parent) {
            top.append(item);
        }
        pending.append({ record.next, step.parent });
        pending.append({ record.first, item });
    }
    tree->addTopLevelItems(top);

    view->load(QUrl::fromLocalFile(dir + QLatin1Char('/') + items[0].page.text()));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const char *modes[] = { "shell", "bare", "reader", "floor" };
    const bool known = argc == 3
        && std::any_of(std::begin(modes), std::end(modes), [&](const char *m) { return std::strcmp(argv[1], m) == 0; });
    if (!known) {
        std::fprintf(stderr, "usage: %s shell BOOK_DIR | bare PAGE_FILE | reader BOOK_DIR | floor BOOK_DIR\n", argv[0]);
        return 2;
    }
    const QByteArray mode(argv[1]);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString target = QString::fromLocal8Bit(argv[2]);

    if (mode == "bare") {
        QWebEngineView view;
        QObject::connect(&view, &QWebEngineView::loadFinished, &app, [] { QCoreApplication::exit(0); });
        view.resize(1024, 768);
        view.show();
        view.load(QUrl::fromLocalFile(target));
        return QApplication::exec();
    }
    if (mode == "floor") {
        return runFloor(target);
    }
    return runReader(app, target, mode == "shell");
}
