// Building a question of 60 components on the question window during a test
// (restoreComponents: records to controls, each read back and refreshed
// through the inspector) against creating the same 60 plain Qt controls
// directly with the same texts, fonts, rich text and pictures.
//
// There are 10 components of each kind; every input field and label shows
// an RTF paragraph of its own. Both sides build into a shown window of the
// same size, and the event loop then runs once, so both pay for the first
// layout and paint. The order of the two sides alternates from run to run.
//
//   zorvo_bench_questionbuild [runs]

#include "benchutil.h"

#include "book/session.h"
#include "questions/objectinspector.h"
#include "questions/questionwindow.h"
#include "rtf/rtfcodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace zorvo;

namespace {

constexpr int PerKind = 10;

QByteArray paragraph(int n)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Вопрос %1. ").arg(n), bold);
    cursor.insertText(QStringLiteral("Какой из протоколов работает на транспортном уровне модели OSI и "
                                     "обеспечивает надёжную доставку данных с подтверждением приёма? "
                                     "Выберите один ответ и нажмите «Далее»."),
                      QTextCharFormat());
    return writeRtf(doc);
}

// The package and the question: 60 records placed in a grid.
ComponentRecords buildQuestion(TestPackage &package)
{
    ComponentRecords components;
    for (int n = 0; n < PerKind; ++n) {
        QImage picture(48 + n, 36, QImage::Format_RGB32);
        picture.fill(QColor(40 * (n % 6), 90, 200));
        package.pictures.append(picture);
    }
    for (int k = 0; k < 6; ++k) {
        for (int n = 0; n < PerKind; ++n) {
            ComponentRecord rec
                = newComponentRec(ComponentKind(k), 10 + 70 * n, 10 + 60 * k, n, questionWindowFontRecord());
            rec.hint.setText(QStringLiteral("Подсказка %1").arg(n));
            if (k == int(ComponentKind::Edit) || k == int(ComponentKind::Label)) {
                package.rtfDocuments.append(paragraph(int(package.rtfDocuments.size())));
                rec.caption.setText(QString::number(package.rtfDocuments.size() - 1));
            } else if (k == int(ComponentKind::Image)) {
                rec.caption.setText(QString::number(n));
            }
            if (k == int(ComponentKind::Button) && n == 0) {
                rec.action.setText(QStringLiteral("NextQ"));
            }
            components.append(rec);
        }
    }
    return components;
}

// The same controls made directly: what showing the question costs without
// records, links and the inspector's refresh.
void buildDirect(QWidget &window, const TestPackage &package, const ComponentRecords &components)
{
    for (const ComponentRecord &rec : components) {
        const ControlFont font = fontFromRec(rec.font);
        QWidget *w = nullptr;
        switch (rec.kind()) {
        case ComponentKind::Button:
            w = new QPushButton(rec.caption.text(), &window);
            break;
        case ComponentKind::CheckBox:
            w = new QCheckBox(rec.caption.text(), &window);
            break;
        case ComponentKind::RadioButton:
            w = new QRadioButton(rec.caption.text(), &window);
            break;
        case ComponentKind::Edit:
        case ComponentKind::Label: {
            auto *box = new QTextEdit(&window);
            box->setReadOnly(true);
            box->setTextInteractionFlags(Qt::NoTextInteraction);
            if (rec.kind() == ComponentKind::Label) {
                box->setFrameShape(QFrame::NoFrame);
            }
            box->setFont(font.font);
            readRtf(package.rtfDocuments.at(rec.caption.text().toInt()), *box->document());
            QPalette p = box->palette();
            p.setColor(QPalette::Base, StoredColour::toQColor(rec.font.color));
            box->setPalette(p);
            w = box;
            break;
        }
        case ComponentKind::Image: {
            auto *label = new QLabel(&window);
            label->setPixmap(QPixmap::fromImage(package.pictures.picture(rec.caption.text().toInt())));
            label->resize(label->pixmap().size());
            w = label;
            break;
        }
        case ComponentKind::Unknown:
            continue;
        }
        if (rec.kind() != ComponentKind::Edit && rec.kind() != ComponentKind::Label) {
            w->setFont(font.font);
            QPalette p = w->palette();
            p.setColor(QPalette::ButtonText, font.color);
            p.setColor(QPalette::WindowText, font.color);
            w->setPalette(p);
        }
        if (rec.kind() == ComponentKind::Image) {
            w->move(rec.left, rec.top);
        } else {
            w->setGeometry(rec.left, rec.top, rec.width, rec.height);
        }
        w->setToolTip(rec.hint.text());
        w->show();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;

    AppState state;
    state.session.editingTests = false; // a test run shows the question
    const ComponentRecords question = buildQuestion(state.tests);

    QuestionWindow form(state.tests, state.session, state.run);
    form.resize(760, 400);
    form.show();
    QWidget direct;
    direct.resize(form.size());
    direct.show();
    QApplication::processEvents();

    auto ours = [&] {
        form.parkedComponents = question;
        form.restoreComponents();
        QApplication::processEvents();
    };
    auto plain = [&] {
        buildDirect(direct, state.tests, question);
        QApplication::processEvents();
    };
    auto clear = [&] {
        form.parkComponents();
        qDeleteAll(direct.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        QApplication::processEvents();
    };

    // One of each first: fonts, styles and the codec warm up.
    ours();
    plain();
    if (form.liveComponents().size() != question.size() || !form.linksConsistent()) {
        std::fprintf(stderr, "question-build: the question was not built\n");
        return 1;
    }
    clear();

    std::vector<double> oursTimes, plainTimes;
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            oursTimes.push_back(bench::secondsOf(ours));
            plainTimes.push_back(bench::secondsOf(plain));
        } else {
            plainTimes.push_back(bench::secondsOf(plain));
            oursTimes.push_back(bench::secondsOf(ours));
        }
        clear();
    }

    std::printf("60 components (10 of each kind), %d runs\n", runs);
    bench::printTimes("restore", oursTimes);
    bench::printTimes("direct", plainTimes);
    bench::printResult("question-build", "ratio", bench::median(oursTimes) / bench::median(plainTimes), 3);
    return 0;
}
