// Fuzzes what an opened book or test package does to the windows: the tree's
// rows are built, clicked and hovered, the look is put on the main window,
// and every question is shown on the question window while editing and while
// taking the test, each window drawn offscreen. The input is a plain book
// file (made stored as in fuzz_bookfile) or, when it is not one, a plain test
// package. The windows are made once, as the program makes them.

#include "fuzzsupport.h"

#include "book/session.h"
#include "questions/questionwindow.h"
#include "quiz/testpackage.h"
#include "shell/booktree.h"
#include "shell/contentbrowser.h"
#include "shell/defaultlook.h"
#include "shell/lookconfig.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace zorvo;

namespace {

// Enough of every list to reach each kind of row and component, few enough
// to keep an input quick.
constexpr int MaxClickedRows = 48;
constexpr int MaxShownQuestions = 12;
// Room for one large decoded picture beside the built-in look.
constexpr qint64 DecodedBudget = qint64(160) << 20;

// Pages are never loaded: a browser pane that shows nothing.
class NoBrowser : public PagelessBrowser {
public:
    using PagelessBrowser::PagelessBrowser;

protected:
    void navigate(const QUrl &) override { }
};

struct Windows {
    AppState state;
    DefaultPictures defaults;
    LookWindow look { state.book, defaults };
    MainWindow main { state.book, state.session, look, [](QWidget *parent) { return new NoBrowser(parent); } };
    BookTree tree { state.book, state.session, main.themesList() };
    QuestionWindow question { state.tests, state.session, state.run };

    Windows()
    {
        look.setMainTarget(&main);
        main.resize(640, 480);
    }
};

Windows *windows = nullptr;

// Paints a window into a picture of a fixed size, as the screen would.
void draw(QWidget &widget)
{
    QImage canvas(320, 240, QImage::Format_RGB32);
    QPainter painter(&canvas);
    widget.render(&painter);
}

void useTree(Windows &w)
{
    BookTree &tree = w.tree;
    tree.build();
    const int rows = int(std::min<qsizetype>(w.state.book.tree.size(), MaxClickedRows));
    for (int r = 0; r < rows; ++r) {
        tree.click(r);
        if (TreeRow *row = tree.row(r)) {
            tree.rowHovered(*row, true);
            tree.rowHovered(*row, false);
        }
    }
    tree.forward();
    tree.back();
    tree.contents();
    draw(w.main);
}

void useLook(Windows &w)
{
    w.look.fillLookElementList();
    w.look.applyAllLookElements();
    w.look.applyLookElement(LookId::Splash, LookApply::WithPreview);
    draw(w.main);
}

void showQuestions(Windows &w, bool editing)
{
    AppState &state = w.state;
    state.session.editingTests = editing;
    int shown = 0;
    for (int t = 0; t < state.tests.tests.size(); ++t) {
        const Questions &questions = state.tests.tests[t].questions;
        for (int q = 0; q < questions.size() && shown < MaxShownQuestions; ++q, ++shown) {
            state.tests.currentTest = t;
            state.tests.currentQuestion = q;
            w.question.parkedComponents = questions[q].components;
            w.question.restoreComponents();
            if (editing) {
                w.question.show(); // takes the question's size
                w.question.hide();
            }
            draw(w.question);
            w.question.parkComponents();
        }
    }
    state.tests.currentTest = -1;
    state.tests.currentQuestion = -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = { (*argv)[0], nullptr };
    Q_UNUSED(argc)
    new QApplication(qtArgc, qtArgv);
    PictureStore::setDecodedBudget(DecodedBudget);
    windows = new Windows;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray plain(reinterpret_cast<const char *>(data), qsizetype(size));
    Book book;
    TestPackage package;
    if (loadBookBytes(book, package, fuzz::storedBook(plain)) != BookLoadResult::Loaded) {
        const QByteArray stored = fuzz::storedPackage(plain);
        std::vector<char> buffer(stored.cbegin(), stored.cend());
        if (loadTestPackageInPlace(package, buffer.data(), qsizetype(buffer.size())) != PackageReadResult::Loaded) {
            return 0;
        }
    }

    Windows &w = *windows;
    w.state.book = std::move(book);
    w.state.tests = std::move(package);
    useTree(w);
    useLook(w);
    showQuestions(w, true);
    showQuestions(w, false);

    // Nothing of this input stays for the next one.
    w.state.book = Book();
    resetTestPackage(w.state.tests);
    w.tree.build();
    w.look.applyAllLookElements();
    return 0;
}
