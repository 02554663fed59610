/*
 * Builds books, test packages and pictures in memory from sizes and seeds. makeSyntheticBook
 * passes one generator through the pictures, then the tree, then the test package, so the order of
 * draws is part of the result and a new draw shifts everything after it. Trees are flat lists
 * linked by index: next leads to the following record of a chain, and first leads to a container
 * record whose next starts the chain of children. A record is therefore appended before anything
 * links to it. makeBigTree draws nothing at random, and the two picture makers run generators of
 * their own on the seed they are given.
 */
#include "synthetic.h"

#include "quiz/componentrecord.h"
#include "records/colour.h"
#include "records/shortstring.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zorvo {

namespace {

// A small generator with a fixed output on every platform (the standard
// distributions are not portable, so none of them is used).
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }

    // The state only moves on by a constant, wrapping at 64 bits, and the output is a mix of the
    // new state. A seed of 0 therefore works like any other, which a plain xorshift could not
    // offer.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // 0 .. n-1
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    // below(100) gives 0 to 99, so 30 is true for 0 to 29, 0 is never true and 100 is always true.
    // One number is drawn whatever the percentage.
    bool chance(int percent) { return below(100) < percent; }

    // The list must not be empty: below(0) returns 0, and element 0 would not exist. The result
    // refers into the list and lives as long as it does.
    template<typename List> const auto &pick(const List &list) { return list[below(int(std::size(list)))]; }

private:
    std::uint64_t m_state;
};

// Taken by chapter number modulo the size, so topics repeat after 24 chapters. The lists here are
// built during static initialisation, so the functions that use them must not be called from
// static initialisers in other source files.
const QStringList ChapterTopics = {
    QStringLiteral("Кинематика материальной точки"),
    QStringLiteral("Динамика"),
    QStringLiteral("Законы сохранения в механике"),
    QStringLiteral("Статика и гидростатика"),
    QStringLiteral("Молекулярно-кинетическая теория"),
    QStringLiteral("Основы термодинамики"),
    QStringLiteral("Электростатика"),
    QStringLiteral("Законы постоянного тока"),
    QStringLiteral("Электрический ток в различных средах"),
    QStringLiteral("Магнитное поле"),
    QStringLiteral("Электромагнитная индукция"),
    QStringLiteral("Механические колебания"),
    QStringLiteral("Электромагнитные колебания"),
    QStringLiteral("Механические волны"),
    QStringLiteral("Электромагнитные волны"),
    QStringLiteral("Геометрическая оптика"),
    QStringLiteral("Волновая оптика"),
    QStringLiteral("Элементы теории относительности"),
    QStringLiteral("Световые кванты"),
    QStringLiteral("Физика атома"),
    QStringLiteral("Физика атомного ядра"),
    QStringLiteral("Элементарные частицы"),
    QStringLiteral("Строение Вселенной"),
    QStringLiteral("Физика и методы научного познания"),
};

// Taken by chapter plus section number modulo 10, so neighbouring chapters start at different
// titles.
const QStringList SectionTitles = {
    QStringLiteral("Основные понятия и определения"),
    QStringLiteral("Опытные факты"),
    QStringLiteral("Теоретическое обоснование"),
    QStringLiteral("Примеры решения задач"),
    QStringLiteral("Лабораторная работа"),
    QStringLiteral("Техническое применение"),
    QStringLiteral("Исторический очерк"),
    QStringLiteral("Вопросы для самоконтроля"),
    QStringLiteral("Задачи повышенной сложности"),
    QStringLiteral("Обобщение и систематизация"),
};

const QStringList PageHeads = {
    QStringLiteral("Определение"),       QStringLiteral("Свойства"),         QStringLiteral("Вывод формулы"),
    QStringLiteral("Графики"),           QStringLiteral("Измерение"),        QStringLiteral("Единицы измерения"),
    QStringLiteral("Опыт с измерением"), QStringLiteral("Задачи на расчёт"), QStringLiteral("Зависимость"),
    QStringLiteral("Закон изменения"),   QStringLiteral("Применение"),       QStringLiteral("Оценка"),
};

// All in the genitive, since they complete a PageHeads entry, as in «Определение скорости». The
// question texts of buildPackage use them unchanged, so a new term has to keep that case.
const QStringList Terms = {
    QStringLiteral("скорости"),
    QStringLiteral("ускорения"),
    QStringLiteral("силы трения"),
    QStringLiteral("импульса тела"),
    QStringLiteral("кинетической энергии"),
    QStringLiteral("давления газа"),
    QStringLiteral("температуры"),
    QStringLiteral("внутренней энергии"),
    QStringLiteral("электрического заряда"),
    QStringLiteral("напряжённости поля"),
    QStringLiteral("ёмкости конденсатора"),
    QStringLiteral("сопротивления проводника"),
    QStringLiteral("силы Ампера"),
    QStringLiteral("магнитного потока"),
    QStringLiteral("периода колебаний"),
    QStringLiteral("длины волны"),
    QStringLiteral("показателя преломления"),
    QStringLiteral("фокусного расстояния"),
    QStringLiteral("энергии фотона"),
    QStringLiteral("периода полураспада"),
};

// Each completes «величина …» in a choice's caption, so a new one has to be a predicate that
// agrees with a feminine noun.
const QStringList AnswerPhrases = {
    QStringLiteral("прямо пропорциональна массе тела"),
    QStringLiteral("не зависит от выбора системы отсчёта"),
    QStringLiteral("измеряется в джоулях"),
    QStringLiteral("является векторной величиной"),
    QStringLiteral("сохраняется в замкнутой системе"),
    QStringLiteral("обратно пропорциональна квадрату расстояния"),
    QStringLiteral("зависит от температуры среды"),
    QStringLiteral("равна нулю при равновесии"),
    QStringLiteral("определяется свойствами вещества"),
    QStringLiteral("изменяется по гармоническому закону"),
};

// Ends with a line break because buildTree joins twelve copies into the help text.
const QString HelpParagraph = QStringLiteral(
    "Учебник состоит из глав, разделов и уроков. Выберите урок в оглавлении слева, чтобы открыть его страницу. "
    "Кнопки навигации в нижней части окна позволяют переходить к предыдущему и следующему уроку. "
    "Для проверки знаний нажмите кнопку «Тестирование» и выберите тест из списка; "
    "в конце теста будет показан результат и разбор ошибок.\r\n");

// Fields not set here are zero. The name is stored as raw bytes without conversion, so it should
// be plain ASCII, as the font names passed in this file are.
FontRecord fontRec(const char *name, int size, std::int32_t color, std::uint8_t style = 0)
{
    FontRecord f {};
    f.charset = 204;
    f.color = color;
    f.name.setRawText(QByteArray(name));
    f.size = size;
    f.style = style;
    return f;
}

// Turns text into a complete RTF document that is pure ASCII: bytes from 0x80 up become \'xx in
// the Windows-1251 code page the header declares. «я» is 0xFF there and is written as \'ff.
QByteArray rtfDocument(const QString &text)
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
                   "\\viewkind4\\uc1\\pard\\f0\\fs24 ");
    static const char Hex[] = "0123456789abcdef";
    for (const char c : toCp1251(text)) {
        // char may be signed; without the cast a Cyrillic byte would be negative, fail the
        // comparison with 0x80 and never be escaped.
        const auto b = std::uint8_t(c);
        if (b >= 0x80) {
            rtf.append("\\'");
            rtf.append(Hex[b >> 4]);
            rtf.append(Hex[b & 15]);
        } else {
            // These three characters are RTF syntax and need a backslash to count as text; an
            // unescaped brace would unbalance the groups.
            if (c == '\\' || c == '{' || c == '}') {
                rtf.append('\\');
            }
            rtf.append(c);
        }
    }
    // The last brace closes the group that the header opened.
    rtf.append("\\par\r\n}\r\n");
    return rtf;
}

// Items of the tree start from the root's defaults: no links, default pictures.
TreeItem treeItem(std::int32_t kind)
{
    TreeItem item = TreeItem::newRoot();
    item.kind = kind;
    // A container only heads a chain and keeps the root's defaults; the fonts and colours below
    // are for items.
    if (kind == KindContainer) {
        return item;
    }
    item.normalFont = fontRec("Tahoma", 10, StoredColour::Black);
    item.hoverFont = fontRec("Tahoma", 10, StoredColour::fromRgb(0, 0, 255), StyleUnderline);
    item.normalColor = StoredColour::WindowText;
    item.selectedColor = StoredColour::fromRgb(0, 0, 128);
    return item;
}

// Makes exactly max(1, size.treeItems) chapters, sections and pages together; the root and the
// containers come on top. For 1,000 items, 10 chapters and 5 sections each, 50 sections and 1,000
// - 10 - 50 = 940 pages result.
void buildTree(Book &book, const SyntheticSize &size, Random &rng)
{
    const int items = std::max(1, size.treeItems);
    const int chapters = std::clamp(size.chapters, 1, items);
    // Limited to what is left after the chapters, so pageCount below can't become negative. With
    // 30 items and 10 chapters at most (30 - 10) / 10 = 2 sections fit, whatever was asked for.
    const int sections = std::max(0, std::min(size.sectionsPerChapter, (items - chapters) / chapters));
    const int sectionCount = chapters * sections;
    // Without sections every item is a chapter.
    const int chapterCount = sectionCount == 0 ? items : chapters;
    const int pageCount = sectionCount == 0 ? 0 : items - chapters - sectionCount;

    TreeItems &tree = book.tree;
    tree.clear();
    // An upper bound: the root, the items, and one container for each chapter and section.
    // Sections without pages get no container, so fewer may be used.
    tree.reserve(1 + items + chapterCount + sectionCount);

    // Returns the index of the new record. The list holds a copy, so once an item is appended its
    // links have to be set through tree[index], not through the local variable.
    auto append = [&tree](const TreeItem &item) {
        tree.append(item);
        return std::int32_t(tree.size() - 1);
    };
    // With no pictures the test stops before chance, so nothing is drawn and every field gets
    // DefaultPicture. Otherwise the index is from 0 to size.pictures - 1.
    auto picture = [&](int percent) {
        return size.pictures > 0 && rng.chance(percent) ? std::int32_t(rng.below(size.pictures)) : DefaultPicture;
    };

    // The root holds the start page; the chapters make the top chain after it.
    TreeItem root = TreeItem::newRoot();
    root.page.setText(QStringLiteral("pages/index.html"));
    root.caption.setText(QStringLiteral("Синтетический учебник"));
    std::int32_t previousChapter = append(root);
    int globalSection = 0;
    for (int c = 0; c < chapterCount; ++c) {
        const int chapterNo = c + 1;
        TreeItem chapter = treeItem(KindItem);
        chapter.caption.setText(
            QStringLiteral("Глава %1. %2").arg(chapterNo).arg(ChapterTopics[c % ChapterTopics.size()]));
        chapter.page.setText(QStringLiteral("pages/ch%1/index.html").arg(chapterNo, 3, 10, QLatin1Char('0')));
        chapter.state = sections > 0 ? StateClosed : StateLeaf;
        chapter.openPicture = picture(20);
        chapter.closedPicture = picture(20);
        chapter.leafPicture = picture(5);
        const std::int32_t chapterIndex = append(chapter);
        // For the first chapter previousChapter is the root, so the top chain starts at the root's
        // next.
        tree[previousChapter].next = chapterIndex;
        previousChapter = chapterIndex;
        if (sections == 0) {
            continue;
        }

        // The container serves as the first "previous" record, so the loop links the first section
        // like all the others: chapter.first leads to the container, container.next to section 1,
        // and so on.
        const std::int32_t sectionList = append(treeItem(KindContainer));
        tree[chapterIndex].first = sectionList;
        std::int32_t previousSection = sectionList;
        int pageNo = 0;
        for (int s = 0; s < sections; ++s, ++globalSection) {
            const int sectionNo = s + 1;
            // Spreads the pages evenly and gives the remainder to the first sections of the book.
            // With 940 pages in 50 sections each gets 18, and sections 0 to 39 one more: 50 * 18 +
            // 40 = 940.
            const int pages = pageCount / sectionCount + (globalSection < pageCount % sectionCount ? 1 : 0);
            TreeItem section = treeItem(KindItem);
            section.caption.setText(QStringLiteral("§ %1.%2. %3")
                                        .arg(chapterNo)
                                        .arg(sectionNo)
                                        .arg(SectionTitles[(c + s) % SectionTitles.size()]));
            section.page.setText(QStringLiteral("pages/ch%1/s%2.html")
                                     .arg(chapterNo, 3, 10, QLatin1Char('0'))
                                     .arg(sectionNo, 2, 10, QLatin1Char('0')));
            section.state = pages > 0 ? StateClosed : StateLeaf;
            section.openPicture = picture(10);
            section.closedPicture = picture(10);
            const std::int32_t sectionIndex = append(section);
            tree[previousSection].next = sectionIndex;
            previousSection = sectionIndex;
            if (pages == 0) {
                continue;
            }

            const std::int32_t pageList = append(treeItem(KindContainer));
            tree[sectionIndex].first = pageList;
            std::int32_t previousPage = pageList;
            for (int p = 0; p < pages; ++p) {
                // Counts through the whole chapter, not the section, because the file name holds
                // only the chapter and this number and would otherwise repeat.
                ++pageNo;
                TreeItem page = treeItem(KindItem);
                page.caption.setText(
                    QStringLiteral("Урок %1. %2 %3").arg(pageNo).arg(rng.pick(PageHeads), rng.pick(Terms)));
                page.page.setText(QStringLiteral("pages/ch%1/p%2.html")
                                      .arg(chapterNo, 3, 10, QLatin1Char('0'))
                                      .arg(pageNo, 4, 10, QLatin1Char('0')));
                page.state = StateLeaf;
                page.leafPicture = picture(10);
                page.cursor = -21; // crHandPoint
                // The last lesson of a section leads to its test.
                if (p == pages - 1 && size.tests > 0) {
                    // Sections take the tests in turn: with 3 tests, sections 0, 1, 2, 3 link to
                    // tests 0, 1, 2, 0. buildPackage makes size.tests tests, so the index exists
                    // there.
                    page.testLink = std::int32_t(globalSection % size.tests);
                }
                const std::int32_t pageIndex = append(page);
                tree[previousPage].next = pageIndex;
                previousPage = pageIndex;
            }
        }
    }

    QString help;
    for (int i = 0; i < 12; ++i) {
        help += HelpParagraph;
    }
    book.helpText = help;
    // The root record has room for a short string only and gets the beginning of the text;
    // book.helpText holds all of it.
    tree[0].helpCopy.setText(help.left(ShortString::MaxLength));
}

// The hover font is copied here, so a caller that changes c.font afterwards leaves the hover font
// as it was, and the other way round.
ComponentRecord component(ComponentKind kind, int left, int top, int width, int height)
{
    ComponentRecord c {};
    c.setKind(kind);
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.font = fontRec("Arial", 10, StoredColour::Black);
    c.hoverFont = c.font;
    c.controlIndex = -1;
    return c;
}

// Questions are shared out like the pages of buildTree: 10 questions in 3 tests give 4, 3 and 3.
// With no tests the loop never starts, so the division by tests is never reached.
void buildPackage(TestPackage &package, const SyntheticSize &size, Random &rng)
{
    resetTestPackage(package);
    for (int i = 0; i < size.testPictures; ++i) {
        package.pictures.append(makeSyntheticPicture(size.pictureSide, rng.next()));
    }

    const int tests = std::max(0, size.tests);
    const int perQuestion = std::max(0, size.componentsPerQuestion);
    package.tests.resize(tests);
    // Runs on across the tests. Its parity decides between check boxes and radio buttons.
    int questionNo = 0;
    for (int t = 0; t < tests; ++t) {
        Test &test = package.tests[t];
        const int questions = size.questions / tests + (t < size.questions % tests ? 1 : 0);
        test.name.setText(QStringLiteral("Тест %1. %2").arg(t + 1).arg(ChapterTopics[t % ChapterTopics.size()]));
        // Every fifth test has a password, the first being test 5 with «физика5».
        if (t % 5 == 4) {
            test.password.setText(QStringLiteral("физика%1").arg(t + 1));
        }
        test.timeMode = t % 3;
        // One minute for each question, and one minute for a test without questions.
        test.testTime = 60 * std::max(1, questions);
        test.randomOrder = std::uint8_t(t % 2);

        test.questions.resize(questions);
        for (Question &question : test.questions) {
            ++questionNo;
            const QString term = rng.pick(Terms);
            question.name.setText(QStringLiteral("Вопрос %1").arg(questionNo));
            question.formWidth = 640 + 40 * rng.below(5);
            question.answerTime = DefaultAnswerTime;

            // Top to bottom: the question text, the choices (the picture beside
            // them), the answer field, the buttons.
            enum Role { Text, Picture, Answer, NextButton, QuitButton, Choice };
            // The order of the checks settles small sizes: the text comes before the buttons, and
            // the buttons before the picture and the answer field. With 8 components and pictures
            // the roles are text, picture, answer, three choices, next, quit; with 3 they are
            // text, next, quit. Without pictures, component 1 becomes a choice.
            auto roleOf = [&](int i) {
                if (i == 0) {
                    return Text;
                }
                if (i == perQuestion - 1) {
                    return QuitButton;
                }
                if (i == perQuestion - 2) {
                    return NextButton;
                }
                if (i == 1 && size.testPictures > 0) {
                    return Picture;
                }
                return i == 2 ? Answer : Choice;
            };
            // The choices are counted first because the answer field and the buttons lie below
            // them. Calling roleOf in both loops keeps the count and the components in step.
            int choices = 0;
            for (int i = 0; i < perQuestion; ++i) {
                choices += roleOf(i) == Choice ? 1 : 0;
            }
            const int choicesTop = 96;
            // 26 is the row step of the choices below, 48 the height of the answer field and 32
            // that of the buttons; they have to change together. Three choices give 96 + 78 + 8 =
            // 182 here and 246 for the buttons, so the form keeps its minimum height of 480.
            const int answerTop = choicesTop + 26 * choices + 8;
            const int buttonsTop = answerTop + 48 + 16;
            question.formHeight = std::max(480, buttonsTop + 32 + 16);

            const bool multiple = questionNo % 2 == 0;
            int choiceNo = 0;
            question.components.reserve(perQuestion);
            for (int i = 0; i < perQuestion; ++i) {
                ComponentRecord c;
                switch (roleOf(i)) {
                case Text: {
                    // The question itself, a rich-text string.
                    c = component(ComponentKind::Label, 16, 16, question.formWidth - 32, 72);
                    c.font.color = StoredColour::BtnFace; // background of the rich text
                    // The caption holds the index of a document in rtfDocuments, written as text.
                    // It has to be read before the append below, while the size is still the index
                    // the new document will get.
                    c.caption.setText(QString::number(package.rtfDocuments.size()));
                    QString text = QStringLiteral("%1. Какие из приведённых утверждений о величине «%2» верны? ")
                                       .arg(questionNo)
                                       .arg(term);
                    text
                        += QStringLiteral("Отметьте все подходящие варианты и проверьте размерность каждой величины. ");
                    package.rtfDocuments.append(rtfDocument(text));
                    break;
                }
                case Picture:
                    // Keeps 16 units free at the right edge. On the narrowest form, 640 wide, the
                    // picture starts at 424, clear of the choices, which end at 16 + 360 = 376.
                    c = component(ComponentKind::Image, question.formWidth - 216, choicesTop, 200, 150);
                    // An index into package.pictures as text. This role occurs only when there are
                    // test pictures, so the index exists.
                    c.caption.setText(QString::number(rng.below(size.testPictures)));
                    c.hint.setText(QStringLiteral("Рисунок к вопросу %1").arg(questionNo));
                    break;
                case Answer:
                    c = component(ComponentKind::Edit, 16, answerTop, 400, 48);
                    c.font.color = StoredColour::White;
                    c.caption.setText(QString::number(package.rtfDocuments.size()));
                    package.rtfDocuments.append(rtfDocument(QStringLiteral("Запишите формулу для %1:").arg(term)));
                    break;
                case NextButton:
                case QuitButton: {
                    const bool next = roleOf(i) == NextButton;
                    // On a form 640 wide the first button covers 408 to 512 and the second 520 to
                    // 624, which leaves 8 units between them and 16 at the edge.
                    c = component(ComponentKind::Button, next ? question.formWidth - 232 : question.formWidth - 120,
                                  buttonsTop, 104, 32);
                    c.caption.setText(next ? QStringLiteral("Далее") : QStringLiteral("Завершить"));
                    c.hint.setText(next ? QStringLiteral("Перейти к следующему вопросу")
                                        : QStringLiteral("Закончить тестирование"));
                    c.action.setRawText(next ? QByteArray("NextQ") : QByteArray("Quit"));
                    c.cursor = -21; // crHandPoint
                    c.hoverFont.style = StyleBold;
                    break;
                }
                case Choice:
                    c = component(multiple ? ComponentKind::CheckBox : ComponentKind::RadioButton, 16,
                                  choicesTop + 26 * choiceNo, 360, 22);
                    // Raised after the position is computed and before the caption is made: the
                    // first choice sits at choicesTop and is numbered 1.
                    ++choiceNo;
                    c.caption.setText(QStringLiteral("%1) величина %2").arg(choiceNo).arg(rng.pick(AnswerPhrases)));
                    c.hint.setText(multiple ? QStringLiteral("Можно выбрать несколько вариантов")
                                            : QStringLiteral("Выберите один вариант"));
                    c.hoverFont.color = StoredColour::fromRgb(0, 0, 192);
                    // Check boxes are marked at random, about 30 in 100. Radio buttons belong to
                    // odd questions, where questionNo % 4 is 1 or 3, so choice 2 is marked in
                    // question 1 and choice 4 in question 3.
                    c.checked = multiple ? std::uint8_t(rng.chance(30)) : std::uint8_t(choiceNo == 1 + questionNo % 4);
                    break;
                }
                question.components.append(c);
            }
        }
    }
}

} // namespace

// Layers a diagonal gradient, cells with inverted red, six discs and fine noise. The same side and
// seed give the same image; a side of 0 gives a null image, as none of the loops over pixels runs.
QImage makeSyntheticPicture(int side, std::uint64_t seed)
{
    Random rng(seed);
    QImage image(side, side, QImage::Format_RGB32);
    const int r0 = rng.below(256), g0 = rng.below(256), b0 = rng.below(256);
    const int r1 = rng.below(256), g1 = rng.below(256), b1 = rng.below(256);
    struct Disc {
        int x, y, radius;
        QRgb colour;
    };
    Disc discs[6];
    for (Disc &d : discs) {
        // The centre lies inside the image and the radius is at least 4. The mask makes the random
        // colour opaque.
        d = { rng.below(side), rng.below(side), 4 + rng.below(std::max(1, side / 4)), QRgb(rng.next()) | 0xFF000000u };
    }
    const int stripe = 3 + rng.below(12);
    std::uint64_t noise = rng.next();
    for (int y = 0; y < side; ++y) {
        // Format_RGB32 stores each pixel as one 32-bit QRgb, so rows can be written directly.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Runs from 0 in the top left corner to 255 in the bottom right: for side 256 that is
            // 510 * 255 / 510. A single pixel would divide by zero, hence the test.
            const int t = side > 1 ? (x + y) * 255 / (2 * (side - 1)) : 0;
            int r = r0 + (r1 - r0) * t / 255;
            int g = g0 + (g1 - g0) * t / 255;
            int b = b0 + (b1 - b0) * t / 255;
            // Divides the image into square cells of 3 to 14 pixels and picks those whose column
            // and row add up to a multiple of 7, which form diagonal lines.
            if ((x / stripe + y / stripe) % 7 == 0) {
                r = 255 - r;
            }
            QRgb pixel = qRgb(r, g, b);
            // There is no break, so where discs overlap the last one in the array shows.
            for (const Disc &d : discs) {
                const int dx = x - d.x, dy = y - d.y;
                if (dx * dx + dy * dy <= d.radius * d.radius) {
                    pixel = d.colour;
                }
            }
            noise ^= noise << 13;
            noise ^= noise >> 7;
            noise ^= noise << 17;
            // The low three bits give 0 to 7, so the noise is from -4 to 3, the same for all three
            // channels of a pixel.
            const int n = int(noise & 7) - 4;
            // qRgb keeps only the low 8 bits of each channel; without the clamp 255 + 3 would turn
            // into 2.
            line[x] = qRgb(std::clamp(qRed(pixel) + n, 0, 255), std::clamp(qGreen(pixel) + n, 0, 255),
                           std::clamp(qBlue(pixel) + n, 0, 255));
        }
    }
    return image;
}

// records counts everything, containers and the root included, unlike the item count of buildTree.
// Chapter 1 is made in full whatever the limit; if that already reaches it, the tree ends there
// and may be larger than asked for.
TreeItems makeBigTree(int records, int bigSections, int subSections)
{
    TreeItems tree;
    tree.reserve(records);
    auto append = [&tree](const TreeItem &item) {
        tree.append(item);
        return std::int32_t(tree.size() - 1);
    };
    TreeItem root = TreeItem::newRoot();
    root.page.setText(QStringLiteral("pages/index.html"));
    root.caption.setText(QStringLiteral("Большой учебник"));
    std::int32_t previousChapter = append(root);

    // Rows on white, the selected ones light blue, as an author colours them.
    auto treeItem = [](std::int32_t kind) {
        // The qualified name reaches the function at namespace level, which this lambda hides.
        TreeItem item = zorvo::treeItem(kind);
        if (kind != KindContainer) {
            item.normalColor = StoredColour::White;
            item.selectedColor = StoredColour::fromRgb(214, 228, 248);
        }
        return item;
    };
    // A chapter of `sections` sections with `subs` sub-sections each.
    auto chapter = [&](int number, int sections, int subs) {
        TreeItem item = treeItem(KindItem);
        item.caption.setText(
            QStringLiteral("Глава %1. %2").arg(number).arg(ChapterTopics[number % ChapterTopics.size()]));
        item.page.setText(QStringLiteral("pages/ch%1/index.html").arg(number));
        item.state = sections > 0 ? StateClosed : StateLeaf;
        const std::int32_t at = append(item);
        tree[previousChapter].next = at;
        previousChapter = at;
        if (sections == 0) {
            return;
        }
        // A container again stands in as the previous record, so the first section needs no case
        // of its own.
        std::int32_t previousSection = append(treeItem(KindContainer));
        tree[at].first = previousSection;
        for (int s = 1; s <= sections; ++s) {
            TreeItem section = treeItem(KindItem);
            section.caption.setText(QStringLiteral("§ %1.%2. %3")
                                        .arg(number)
                                        .arg(s)
                                        .arg(SectionTitles[(number + s) % SectionTitles.size()]));
            section.page.setText(QStringLiteral("pages/ch%1/s%2.html").arg(number).arg(s));
            section.state = subs > 0 ? StateClosed : StateLeaf;
            const std::int32_t sectionAt = append(section);
            tree[previousSection].next = sectionAt;
            previousSection = sectionAt;
            if (subs == 0) {
                continue;
            }
            std::int32_t previousSub = append(treeItem(KindContainer));
            tree[sectionAt].first = previousSub;
            for (int k = 1; k <= subs; ++k) {
                TreeItem sub = treeItem(KindItem);
                sub.caption.setText(QStringLiteral("%1.%2.%3. %4 %5")
                                        .arg(number)
                                        .arg(s)
                                        .arg(k)
                                        .arg(PageHeads[k % PageHeads.size()], Terms[(s + k) % Terms.size()]));
                sub.page.setText(QStringLiteral("pages/ch%1/s%2/%3.html").arg(number).arg(s).arg(k));
                sub.state = StateLeaf;
                sub.cursor = -21;
                const std::int32_t subAt = append(sub);
                tree[previousSub].next = subAt;
                previousSub = subAt;
            }
        }
    };

    chapter(1, bigSections, subSections);
    // What one section costs: its own record, its container and its sub-sections.
    const int perSection = 2 + subSections;
    for (int number = 2; tree.size() < records; ++number) {
        const int room = int(records - tree.size());
        // Two records go to the chapter and its container. With 8 sub-sections and room for 57,
        // (57 - 2) / 10 = 5 sections use 52 records; the 5 left are too few for a section and
        // become plain chapters of one record each. The tree thus fills up to exactly the limit.
        const int sections = std::min(100, (room - 2) / perSection);
        chapter(number, std::max(0, sections), sections > 0 ? subSections : 0);
    }
    return tree;
}

SyntheticBook makeSyntheticBook(const SyntheticSize &size)
{
    SyntheticBook result;
    Random rng(size.seed);
    Book &book = result.book;

    book.settings.bookName.setText(QStringLiteral("Физика. Электронный учебник для 10–11 классов"));
    for (int i = 0; i < size.pictures; ++i) {
        // Each picture takes one number from the shared generator as its seed, so changing
        // pictureSide changes the images but not the tree or the tests.
        book.pictures.append(makeSyntheticPicture(size.pictureSide, rng.next()));
    }
    // A few elements of the window take pictures from the store.
    for (int i = 0; i < LookElementCount; ++i) {
        // Every fourth element gets a picture: with 3 pictures, elements 0, 4, 8 and 12 take 0, 1,
        // 2 and 0.
        book.look.pictures[i] = size.pictures > 0 && i % 4 == 0 ? std::int32_t(i % size.pictures) : DefaultPicture;
    }
    // Counts the assignments made above, so it has to come after the loop.
    book.look.count = book.look.assignedCount();

    buildTree(book, size, rng);
    buildPackage(result.package, size, rng);
    book.loaded = true;
    return result;
}

// Writes an 8-bit, run-length coded BMP of diagonal colour bands by hand. The seed affects only
// the palette: pictures of the same size have identical pixel data.
QByteArray makeRlePicture(int width, int height, std::uint64_t seed)
{
    Random rng(seed);
    constexpr int Colours = 16;
    const int band = std::max(1, std::min(width, height) / 8);
    QByteArray pixels;
    auto put = [&pixels](int a, int b) { pixels.append(char(a)).append(char(b)); };
    for (int y = 0; y < height; ++y) { // bottom-up, as BMP rows lie
        for (int x = 0; x < width;) {
            const int colour = ((x + y) / band) % Colours;
            // The column where the current band ends in this row. With bands 8 wide in row 3, x =
            // 0 gives 8 - 3 = 5, so the first run is 5 long and the next one starts colour 1.
            const int bandEnd = ((x + y) / band + 1) * band - y;
            // The count is a single byte, so longer bands are split at 255. It must not be 0
            // either, because a zero count introduces an escape code in RLE8.
            int run = std::min({ 255, width - x, std::max(1, bandEnd - x) });
            put(run, colour);
            x += run;
        }
        put(0, 0); // end of the row
    }
    put(0, 1); // end of the picture

    QByteArray bmp;
    // BMP fields are little-endian; writing byte by byte keeps that independent of the machine.
    auto put16 = [&bmp](int v) { bmp.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto put32 = [&bmp](qint64 v) {
        for (int i = 0; i < 4; ++i) {
            bmp.append(char((v >> (8 * i)) & 0xFF));
        }
    };
    // File header, info header and four bytes for each palette entry: 14 + 40 + 64 = 118, which is
    // also the offset of the pixel data.
    const int headers = 14 + 40 + 4 * Colours;
    bmp.append("BM");
    put32(headers + pixels.size());
    put32(0);
    put32(headers);
    put32(40);
    put32(width);
    // A positive height declares the rows as bottom-up.
    put32(height);
    put16(1);
    put16(8);
    put32(1); // BI_RLE8
    put32(pixels.size());
    put32(2835);
    put32(2835);
    put32(Colours);
    put32(0);
    for (int i = 0; i < Colours; ++i) {
        // Palette entries are blue, green, red and a reserved zero byte.
        bmp.append(char(rng.below(256))).append(char(rng.below(256))).append(char(rng.below(256))).append('\0');
    }
    return bmp + pixels;
}

// Makes a book whose pictures are small as stored and huge when decoded: at side 8000 a row of
// 8,000 pixels takes under 70 bytes. The tree is only the root with its page.
SyntheticBook makePictureBomb(int count, int side)
{
    SyntheticBook result;
    Book &book = result.book;
    book.tree.append(TreeItem::newRoot());
    book.tree[0].page.setText(QStringLiteral("index.html"));
    for (int i = 0; i < count; ++i) {
        // Hands over the encoded bytes, not an image. The seeds start at 1 and differ, so each
        // picture has a palette of its own.
        book.pictures.appendStored(makeRlePicture(side, side, std::uint64_t(i) + 1));
    }
    for (int i = 0; i < LookElementCount; ++i) {
        // Every element of the window uses the first picture, or the default when count is 0 and
        // index 0 would not exist.
        book.look.pictures[i] = count > 0 ? 0 : DefaultPicture;
    }
    book.look.count = book.look.assignedCount();
    resetTestPackage(result.package);
    book.loaded = true;
    return result;
}

} // namespace zorvo
