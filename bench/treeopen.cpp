// Using the themes tree of a 100,000-record book: open its chapter of 5,000
// sections, click the chapter's last section, go back (the back button's
// move, into the previous section's sub-sections), each timed until the
// tree has settled (the events it caused handled and the view painted).
// Against a QTreeWidget holding the same tree that expands the same item
// and selects its last child, settled the same way.
//
// Pages go to a stand-in browser that reports each navigation as complete
// on the next turn of the loop, so the tree's browser sync runs but no page
// load is timed. Each run starts from a tree freshly built and shown.
//
//   zorvo_bench_treeopen [runs]

#include "benchutil.h"
#include "synthetic.h"

#include "book/session.h"
#include "shell/booktree.h"
#include "shell/contentbrowser.h"

#include <QApplication>
#include <QScrollArea>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace zorvo;

namespace {

constexpr int Records = 100000;
constexpr int BigSections = 5000;
constexpr int SubSections = 9;
constexpr QSize WindowSize(240, 700);

// Runs the loop until the work that the last action queued (layout,
// navigation notices, painting) is done.
void settle()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class StandInBrowser : public PagelessBrowser {
public:
    using PagelessBrowser::PagelessBrowser;

protected:
    void navigate(const QUrl &url) override
    {
        QTimer::singleShot(0, this, [this, url] { emit navigationComplete(pageTextFromUrl(url)); });
    }
};

struct TreeSide {
    AppState state;
    QScrollArea area;
    StandInBrowser browser;
    std::unique_ptr<BookTree> tree;
    int lastSection = -1;

    explicit TreeSide(const TreeItems &items)
    {
        state.book.tree = items;
        state.book.tree.detach();
        state.session.bookDir = QStringLiteral("/book/");
        area.setProperty("tag", -1);
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(WindowSize);
        tree = std::make_unique<BookTree>(state.book, state.session, &area);
        QObject::connect(tree.get(), &BookTree::pageRequested, &browser, &StandInBrowser::showPage);
        QObject::connect(&browser, &ContentBrowser::navigationComplete, tree.get(), &BookTree::browserSync);
        tree->build();
        area.show();
        tree->contents(); // as the main window does after the build
        settle();
        for (int x = state.book.tree[state.book.tree[BigChapter].first].next; x >= 0; x = state.book.tree[x].next) {
            lastSection = x;
        }
    }

    double open()
    {
        return bench::secondsOf([&] {
            tree->click(BigChapter);
            settle();
        });
    }
    double clickLast()
    {
        return bench::secondsOf([&] {
            tree->click(lastSection);
            settle();
        });
    }
    double back()
    {
        return bench::secondsOf([&] {
            tree->back();
            settle();
        });
    }
};

struct WidgetSide {
    QTreeWidget view;
    QTreeWidgetItem *chapter = nullptr;

    explicit WidgetSide(const TreeItems &items)
    {
        view.setHeaderHidden(true);
        view.resize(WindowSize);
        QList<QTreeWidgetItem *> top;
        struct Step {
            int r;
            QTreeWidgetItem *parent;
        };
        QList<Step> pending { { items[0].next, nullptr } };
        while (!pending.isEmpty()) {
            const Step step = pending.takeLast();
            if (step.r < 0) {
                continue;
            }
            const TreeItem &record = items[step.r];
            if (record.kind == KindContainer) {
                pending.append({ record.next, step.parent });
                continue;
            }
            auto *item = step.parent ? new QTreeWidgetItem(step.parent, QStringList { record.caption.text() })
                                     : new QTreeWidgetItem(QStringList { record.caption.text() });
            if (!step.parent) {
                top.append(item);
            }
            if (step.r == BigChapter) {
                chapter = item;
            }
            pending.append({ record.next, step.parent });
            pending.append({ record.first, item });
        }
        view.addTopLevelItems(top);
        view.show();
        settle();
    }

    double open()
    {
        return bench::secondsOf([&] {
            view.expandItem(chapter);
            settle();
        });
    }
    double selectLast()
    {
        return bench::secondsOf([&] {
            QTreeWidgetItem *last = chapter->child(chapter->childCount() - 1);
            view.setCurrentItem(last);
            view.scrollToItem(last);
            settle();
        });
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const TreeItems items = makeBigTree(Records, BigSections, SubSections);

    // One of each first: styles, fonts and first uses are paid before timing.
    {
        TreeSide tree(items);
        tree.open();
        WidgetSide widget(items);
        widget.open();
    }

    std::vector<double> opens, clicks, backs, treeTotal, widgetOpens, widgetSelects, widgetTotal;
    for (int r = 0; r < runs; ++r) {
        auto tree = std::make_unique<TreeSide>(items);
        auto widget = std::make_unique<WidgetSide>(items);
        double o = 0, c = 0, b = 0, wo = 0, ws = 0;
        const auto treeRun = [&] {
            o = tree->open();
            c = tree->clickLast();
            b = tree->back();
        };
        const auto widgetRun = [&] {
            wo = widget->open();
            ws = widget->selectLast();
        };
        if (r % 2) {
            widgetRun();
            treeRun();
        } else {
            treeRun();
            widgetRun();
        }
        if (tree->tree->currentItem == tree->lastSection || !tree->tree->row(tree->lastSection)) {
            std::fprintf(stderr, "error: the tree did not go back from the last section\n");
            return 1;
        }
        opens.push_back(o);
        clicks.push_back(c);
        backs.push_back(b);
        treeTotal.push_back(o + c + b);
        widgetOpens.push_back(wo);
        widgetSelects.push_back(ws);
        widgetTotal.push_back(wo + ws);
    }

    std::printf("records   %d (a chapter of %d sections with %d sub-sections each)\n", Records, BigSections,
                SubSections);
    bench::printTimes("open", opens);
    bench::printTimes("click", clicks);
    bench::printTimes("back", backs);
    bench::printTimes("tree", treeTotal);
    bench::printTimes("expand", widgetOpens);
    bench::printTimes("select", widgetSelects);
    bench::printTimes("widget", widgetTotal);
    bench::printResult("tree-open", "ratio", bench::median(treeTotal) / bench::median(widgetTotal), 3);
    return 0;
}
