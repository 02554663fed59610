// The two programs the start-up benchmark times: the reader starting on a
// book ("shell DIR"), and a bare web view showing the same start page
// ("bare FILE"). Each quits as soon as its page has finished loading.

#include "book/session.h"
#include "shell/authoringpassword.h"
#include "shell/contentbrowser.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 3 || (std::strcmp(argv[1], "shell") != 0 && std::strcmp(argv[1], "bare") != 0)) {
        std::fprintf(stderr, "usage: %s shell BOOK_DIR | bare PAGE_FILE\n", argv[0]);
        return 2;
    }
    const bool shell = std::strcmp(argv[1], "shell") == 0;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString target = QString::fromLocal8Bit(argv[2]);

    if (!shell) {
        QWebEngineView view;
        QObject::connect(&view, &QWebEngineView::loadFinished, &app, [] { QCoreApplication::exit(0); });
        view.resize(1024, 768);
        view.show();
        view.load(QUrl::fromLocalFile(target));
        return QApplication::exec();
    }

    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("zorvo.ini")), QSettings::IniFormat);
    const zorvo::AuthoringPassword authoringPassword(settings);
    zorvo::Startup startup(zorvo::app(), authoringPassword);
    zorvo::Startup::Options options;
    options.programDir = target;
    if (!startup.run(options)) {
        return 1;
    }
    zorvo::TMainForm *form = startup.mainForm();
    QObject::connect(form->contentBrowser(), &zorvo::ContentBrowser::navigationComplete, &app,
                     [] { QCoreApplication::exit(0); });
    form->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form->showMaximized();
    return QApplication::exec();
}
