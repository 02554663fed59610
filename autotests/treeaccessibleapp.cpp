// The themes tree of the shared test outline in a window of its own, for a
// screen reader to read: a button, then the tree, so that Tab reaches it.
// Prints "ready" once the window is shown.

#include "treefixture.h"

#include "book/session.h"
#include "shell/booktree.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace zorvo;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppState state;
    state.session.bookDir = QStringLiteral("/книга/");
    state.book.tree = testing::fixtureTree();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Учебник"));
    auto *button = new QPushButton(QStringLiteral("Начало"), &window);
    auto *area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(button);
    layout->addWidget(area);
    BookTree tree(state.book, state.session, area);
    tree.build();
    tree.contents();
    window.resize(300, 500);
    window.show();
    window.activateWindow();
    button->setFocus();
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
