// Building the themes tree of a 100,000-record book (a chapter of 5,000
// sections with 9 sub-sections each, and more chapters; every list closed)
// against filling a QTreeWidget with the same captions nested the same way.
//
// Both sides start from the tree records in memory and build into a widget
// that is not shown yet; then each is shown once and the event loop runs
// once (processEvents), so both pay for their first layout and paint of the
// rows that are visible. Both windows have the same size. The order of the
// two sides alternates from run to run.
//
//   zorvo_bench_treebuild [runs]

#include "benchutil.h"
#include "synthetic.h"

#include "book/session.h"
#include "shell/booktree.h"

#include <QApplication>
#include <QScrollArea>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <malloc.h>
#include <unistd.h>

using namespace zorvo;

namespace {

constexpr int Records = 100000;
constexpr int BigSections = 5000;
constexpr int SubSections = 9;
constexpr QSize WindowSize(240, 700);

long long residentBytes()
{
    long long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

long long heapBytes()
{
    return static_cast<long long>(mallinfo2().uordblks);
}

// The themes tree in a scroll box set up as the main window sets up ThemesList.
struct TreeSide {
    AppState state;
    QScrollArea area;
    std::unique_ptr<BookTree> tree;

    explicit TreeSide(const TreeItems &items)
    {
        state.book.tree = items;
        state.book.tree.detach(); // the book owns its records, as in the program
        area.setProperty("tag", -1);
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(WindowSize);
    }

    void build()
    {
        tree = std::make_unique<BookTree>(state.book, state.session, &area);
        tree->build();
    }
    void show()
    {
        area.show();
        QApplication::processEvents();
    }
};

// The same records as a QTreeWidget: one item per row, nested by the lists.
struct WidgetSide {
    const TreeItems &items;
    std::unique_ptr<QTreeWidget> view;

    explicit WidgetSide(const TreeItems &records)
        : items(records)
    {
    }

    void build()
    {
        view = std::make_unique<QTreeWidget>();
        view->setHeaderHidden(true);
        view->resize(WindowSize);
        QList<QTreeWidgetItem *> top;
        struct Step {
            int r;
            QTreeWidgetItem *parent;
        };
        QList<Step> pending { { 0, nullptr } };
        QList<bool> seen(items.size(), false);
        while (!pending.isEmpty()) {
            const Step step = pending.takeLast();
            if (step.r < 0 || step.r >= items.size() || seen[step.r]) {
                continue;
            }
            seen[step.r] = true;
            const TreeItem &record = items[step.r];
            QTreeWidgetItem *parent = step.parent;
            if (record.kind == KindContainer) {
                pending.append({ record.next, parent }); // a list holds no row of its own
                continue;
            }
            auto *item = parent ? new QTreeWidgetItem(parent, QStringList { record.caption.text() })
                                : new QTreeWidgetItem(QStringList { record.caption.text() });
            if (!parent) {
                top.append(item);
            }
            pending.append({ record.next, parent });
            pending.append({ record.first, item });
        }
        view->addTopLevelItems(top);
    }
    void show()
    {
        view->show();
        QApplication::processEvents();
    }
};

struct Figures {
    double build = 0; // seconds to build, unshown
    double total = 0; // seconds to build, show and run the loop once
};

template<typename Side> Figures measure(Side &side)
{
    Figures f;
    f.total = bench::secondsOf([&] {
        f.build = bench::secondsOf([&] { side.build(); });
        side.show();
    });
    return f;
}

// The memory the side's build and first show take, per record.
template<typename Side> double bytesPerRecord(long long (*meter)(), const TreeItems &items)
{
    auto side = std::make_unique<Side>(items);
    malloc_trim(0);
    const long long before = meter();
    measure(*side);
    return double(meter() - before) / Records;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    const TreeItems items = makeBigTree(Records, BigSections, SubSections);
    if (items.size() != Records) {
        std::fprintf(stderr, "error: the synthetic tree has %lld records\n", static_cast<long long>(items.size()));
        return 1;
    }

    // One of each first, so that styles, fonts and the classes' first-use
    // costs are paid before anything is measured.
    {
        TreeItems few = items.mid(0, 1);
        few[0].first = -1;
        few[0].next = -1;
        TreeSide tree(few);
        WidgetSide widget(few);
        measure(tree);
        measure(widget);
    }

    const double treeRss = bytesPerRecord<TreeSide>(residentBytes, items);
    const double widgetRss = bytesPerRecord<WidgetSide>(residentBytes, items);
    const double treeHeap = bytesPerRecord<TreeSide>(heapBytes, items);
    const double widgetHeap = bytesPerRecord<WidgetSide>(heapBytes, items);

    // What both sides spend on turning the stored captions into text.
    std::vector<double> decoding;
    for (int r = 0; r < runs; ++r) {
        qsizetype characters = 0;
        decoding.push_back(bench::secondsOf([&] {
            for (const TreeItem &item : items) {
                characters += item.caption.text().size();
            }
        }));
        if (characters == 0) {
            return 1;
        }
    }

    std::vector<double> treeBuild, treeTotal, widgetTotal;
    for (int r = 0; r < runs; ++r) {
        auto tree = std::make_unique<TreeSide>(items);
        auto widget = std::make_unique<WidgetSide>(items);
        Figures t, w;
        if (r % 2) {
            w = measure(*widget);
            t = measure(*tree);
        } else {
            t = measure(*tree);
            w = measure(*widget);
        }
        treeBuild.push_back(t.build);
        treeTotal.push_back(t.total);
        widgetTotal.push_back(w.total);
    }

    std::printf("records   %d (a chapter of %d sections with %d sub-sections each, lists closed)\n", Records,
                BigSections, SubSections);
    bench::printTimes("Build", treeBuild);
    bench::printTimes("tree", treeTotal);
    bench::printTimes("QTreeWidget", widgetTotal);
    bench::printTimes("captions", decoding);
    std::printf(
        "memory    tree %.0f B/record resident (%.0f B heap), QTreeWidget %.0f B/record resident (%.0f B heap)\n",
        treeRss, treeHeap, widgetRss, widgetHeap);
    bench::printResult("tree-build", "ratio", bench::median(treeTotal) / bench::median(widgetTotal), 2);
    return 0;
}
