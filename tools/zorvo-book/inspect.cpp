/*
 * Reads a stored book or test package and reports on it in two ways: info lists the contents as
 * indented text, and check gathers faults as problems and out-of-range values as warnings. Both
 * call readStoredFile first and throw InputError when it gives an error. The Info helpers append
 * lines to one list, while the check and warning helpers append to the two lists of a CheckReport.
 * In a book, the tree, look, pictures and package are reported only when the reader's flag for
 * that section is set. checkStored does the checking itself and also takes a file already in
 * memory.
 */
#include "commands.h"
#include "treeshape.h"

#include "records/controlvalues.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace zorvo::booktool {

namespace {

QString quoted(const QString &text)
{
    QString shown = text;
    // The backslash goes first, since the later replacements add backslashes of their own, which
    // would otherwise be doubled. The escapes for CR and LF keep a stored text on one output line.
    shown.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}
QString quoted(const ShortString &text)
{
    return quoted(text.text());
}

QString shown(std::uint8_t flag)
{
    return flag ? QStringLiteral("shown") : QStringLiteral("hidden");
}

QString colorText(std::int32_t color)
{
    return colorToJson(color).toString();
}

// An index outside the book's pictures is printed like a valid one, since no picture count is at
// hand here; checkTree and checkStored judge the range.
QString pictureText(std::int32_t index)
{
    switch (index) {
    case DefaultPicture:
        return QStringLiteral("built-in");
    case NoPicture:
        return QStringLiteral("none");
    default:
        return QStringLiteral("picture %1").arg(index);
    }
}

QString pictureSummary(const QByteArray &bmp)
{
    if (bmp.isEmpty()) {
        return QStringLiteral("empty");
    }
    QBuffer buffer;
    buffer.setData(bmp);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    // The size comes from the picture's header without decoding the pixels, so a picture whose
    // pixel data is cut short can still print its dimensions here.
    const QSize size = reader.size();
    if (!size.isValid()) {
        return QStringLiteral("not a readable BMP, %1 bytes").arg(bmp.size());
    }
    return QStringLiteral("%1×%2, %3 bytes").arg(size.width()).arg(size.height()).arg(bmp.size());
}

void settingsInfo(const BookSettings &s, QStringList &out)
{
    // The password is reported only as set or none; its text does not reach the listing. Hints go
    // into the same arg call as the values beside them, which fills the places in one pass, so a
    // %1 inside a hint stays text.
    out << QStringLiteral("Settings:") << QStringLiteral("  book name: ") + quoted(s.bookName)
        << QStringLiteral("  book password: ")
            + (s.bookPassword.isEmpty() ? QStringLiteral("none") : QStringLiteral("set"))
        << QStringLiteral("  splash: ") + shown(s.showSplash)
        << QStringLiteral("  test button: %1, hint %2").arg(shown(s.testButtonShown), quoted(s.testButtonHint))
        << QStringLiteral("  help button: %1, hint %2").arg(shown(s.helpButtonShown), quoted(s.helpButtonHint))
        << QStringLiteral("  minimize button: %1, hint %2")
               .arg(shown(s.minimizeButtonShown), quoted(s.minimizeButtonHint))
        << QStringLiteral("  close button: %1, hint %2").arg(shown(s.closeButtonShown), quoted(s.closeButtonHint))
        << QStringLiteral("  top panel hide button: %1, hints %2 / %3")
               .arg(shown(s.topHideButtonShown), quoted(s.topHideHintOpen), quoted(s.topHideHintHidden))
        << QStringLiteral("  tree panel hide button: %1, hints %2 / %3")
               .arg(shown(s.treeHideButtonShown), quoted(s.treeHideHintOpen), quoted(s.treeHideHintHidden))
        << QStringLiteral("  navigation buttons: colour %1, hint %2")
               .arg(colorText(s.navButtonsColor), quoted(s.navButtonsHint));
}

// The result starts with a comma so that itemLine can append it as it is, and is empty for
// NoTestLink. AllTestsLink is tested first, then the valid range, and what is left over counts as
// missing. With 3 tests, link 2 prints the name of the last test and link 3 prints "test 3
// (missing)".
QString testLinkText(std::int32_t link, const StoredPackage &package)
{
    if (link == AllTestsLink) {
        return QStringLiteral(", all tests");
    }
    if (link >= 0 && link < package.tests.size()) {
        return QStringLiteral(", test %1 %2").arg(link).arg(quoted(package.tests[link].name));
    }
    if (link != NoTestLink) {
        return QStringLiteral(", test %1 (missing)").arg(link);
    }
    return QString();
}

// Separators, picture rows and containers have short forms of their own. Items and records of an
// unknown kind share the caption form, so a damaged kind still prints a line. An item at index 4
// may give: [4] "Chapter 2", page ch2.htm, test 0 "Final".
QString itemLine(const TreeItems &tree, int i, const StoredPackage &package)
{
    const TreeItem &r = tree[i];
    switch (r.kind) {
    case KindSeparator:
        return QStringLiteral("[%1] ---- separator, colour %2").arg(i).arg(colorText(r.normalColor));
    case KindPictureRow:
        return QStringLiteral("[%1] picture row, %2").arg(i).arg(pictureText(r.leafPicture));
    case KindContainer:
        return QStringLiteral("[%1] container").arg(i);
    default:
        break;
    }
    QString line = QStringLiteral("[%1] %2").arg(i).arg(quoted(r.caption));
    if (!r.page.isEmpty()) {
        line += QStringLiteral(", page ") + r.page.text();
    }
    return line + testLinkText(r.testLink, package);
}

// Record 0 is the root: it supplies the start page and caption and gets no row of its own. An
// empty tree returns before tree[0] is read.
void treeInfo(const TreeItems &tree, const StoredPackage &package, QStringList &out)
{
    out << QStringLiteral("Tree: %1 records").arg(tree.size());
    if (tree.isEmpty()) {
        return;
    }
    const TreeShape shape = analyzeTree(tree);
    const TreeItem &root = tree[0];
    out << QStringLiteral("  start page: %1, caption %2")
               .arg(root.page.isEmpty() ? QStringLiteral("none") : root.page.text(), quoted(root.caption));
    // The walk below follows next and first as indexes, with no range check and no mark on visited
    // records, so it relies on walkable(). Otherwise the records are listed flat by index, which
    // needs no links.
    if (!shape.walkable()) {
        out << QStringLiteral("  (not a well-formed tree, see check; the records in file order)");
        for (int i = 1; i < tree.size(); ++i) {
            out << QStringLiteral("  ") + itemLine(tree, i, package);
        }
        return;
    }
    // Display order, with the containers left out: a record, its sub-list, then its next.
    struct Frame {
        int record;
        int level;
    };
    QList<Frame> stack;
    // Pushes a chain of siblings backwards, because takeLast pops from the end: the chain 3, 5, 8
    // goes on as 8, 5, 3 and comes off as 3, 5, 8. A start of -1 pushes nothing.
    auto pushChain = [&](int start, int level) {
        QList<Frame> chain;
        for (int i = start; i != -1; i = tree[i].next) {
            chain.append({ i, level });
        }
        for (qsizetype k = chain.size(); k-- > 0;) {
            stack.append(chain[k]);
        }
    };
    // The root's own chain is pushed first and so waits at the bottom of the stack. The hidden
    // sub-list, pushed after it, is printed first, straight under its heading; swapping the two
    // would put that heading over the wrong rows.
    pushChain(root.next, 1);
    if (root.first != -1) {
        out << QStringLiteral("  hidden sub-list of the root:");
        pushChain(tree[root.first].next, 2);
    }
    while (!stack.isEmpty()) {
        const Frame f = stack.takeLast();
        out << QString(2 * f.level, QLatin1Char(' ')) + itemLine(tree, f.record, package);
        // first leads to a container, which is skipped by starting at its next. The sub-list lands
        // on top of the record's remaining siblings, so it is printed whole before them and one
        // level deeper: rows at level 1 are indented by 2 spaces, rows at level 3 by 6.
        const int c = tree[f.record].first;
        if (c != -1) {
            pushChain(tree[c].next, f.level + 1);
        }
    }
}

// The number in the heading comes from assignedCount, not from the stored count, which checkStored
// compares with it. An element at DefaultPicture gets no line, while one at NoPicture is listed as
// "none".
void lookInfo(const LookAssignments &look, QStringList &out)
{
    out << QStringLiteral("Look: %1 of %2 elements assigned").arg(look.assignedCount()).arg(LookElementCount);
    for (int i = 0; i < LookElementCount; ++i) {
        if (look.pictures[i] != DefaultPicture) {
            out << QStringLiteral("  element %1: %2").arg(i).arg(pictureText(look.pictures[i]));
        }
    }
}

void picturesInfo(const QString &title, const QList<QByteArray> &pictures, QStringList &out)
{
    out << QStringLiteral("%1: %2").arg(title).arg(pictures.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        out << QStringLiteral("  %1: %2").arg(i).arg(pictureSummary(pictures[i]));
    }
}

// What the caption means depends on the kind: a picture number for an image, with -1 for the
// default; an RTF string number for an edit or label; plain text otherwise. The numbers are
// printed as stored, without parsing, so a bad one shows up as it is. A label with caption 4 reads
// "RTF string 4 at 10,20 100×15" after its index and kind name.
QString componentLine(qsizetype index, const ComponentRecord &c)
{
    const ComponentKind kind = c.kind();
    QString line = QStringLiteral("%1 %2").arg(index).arg(kind == ComponentKind::Unknown ? quoted(c.kindName)
                                                                                         : c.kindName.text());
    const QString caption = c.caption.text();
    if (kind == ComponentKind::Image) {
        line += caption == QLatin1String("-1") ? QStringLiteral(" default picture")
                                               : QStringLiteral(" picture ") + caption;
    } else if (kind == ComponentKind::Edit || kind == ComponentKind::Label) {
        line += caption.isEmpty() ? QStringLiteral(" no text") : QStringLiteral(" RTF string ") + caption;
    } else {
        line += QLatin1Char(' ') + quoted(caption);
    }
    line += QStringLiteral(" at %1,%2 %3×%4").arg(c.left).arg(c.top).arg(c.width).arg(c.height);
    if (c.checked) {
        line += QStringLiteral(", checked");
    }
    if (!c.action.isEmpty()) {
        line += QStringLiteral(", action ") + c.action.text();
    }
    return line;
}

// Serves both a package file and the package inside a book. A limit for the whole test is printed
// on the test's line; with time per question, the seconds appear on the question lines instead. A
// time mode other than the three known ones is printed by its number.
void packageInfo(const StoredPackage &p, QStringList &out)
{
    out << QStringLiteral("Tests: %1, package password %2")
               .arg(p.tests.size())
               .arg(p.header.packagePassword.isEmpty() ? QStringLiteral("none") : QStringLiteral("set"));
    for (qsizetype t = 0; t < p.tests.size(); ++t) {
        const Test &test = p.tests[t];
        QString time;
        switch (test.timeMode) {
        case TimeWholeTest:
            time = QStringLiteral("%1 s for the whole test").arg(test.testTime);
            break;
        case TimePerQuestion:
            time = QStringLiteral("time per question");
            break;
        case TimeUnlimited:
            time = QStringLiteral("no time limit");
            break;
        default:
            time = QStringLiteral("time mode %1").arg(test.timeMode);
        }
        out << QStringLiteral("  test %1 %2: %3, %4%5, %6 questions")
                   .arg(t)
                   .arg(quoted(test.name), time,
                        test.randomOrder ? QStringLiteral("random order") : QStringLiteral("stored order"),
                        test.password.isEmpty() ? QString() : QStringLiteral(", password set"))
                   .arg(test.questions.size());
        for (qsizetype q = 0; q < test.questions.size(); ++q) {
            const Question &question = test.questions[q];
            QString line = QStringLiteral("    question %1 %2: window %3×%4")
                               .arg(q)
                               .arg(quoted(question.name))
                               .arg(question.formWidth)
                               .arg(question.formHeight);
            if (test.timeMode == TimePerQuestion) {
                line += QStringLiteral(", %1 s to answer").arg(question.answerTime);
            }
            out << line;
            for (qsizetype c = 0; c < question.components.size(); ++c) {
                out << QStringLiteral("      ") + componentLine(c, question.components[c]);
            }
        }
    }
    picturesInfo(QStringLiteral("Test pictures"), p.pictures, out);
    out << QStringLiteral("RTF strings: %1").arg(p.rtfStrings.size());
    for (qsizetype i = 0; i < p.rtfStrings.size(); ++i) {
        out << QStringLiteral("  %1: %2 bytes").arg(i).arg(p.rtfStrings[i].size());
    }
}

// Looks for the page's file after cutting the anchor and turning backslashes into the forward
// slashes that Qt uses on every platform: ch1\intro.htm#top is looked up as ch1/intro.htm in the
// folder. A page that is empty, or only an anchor such as #top, names no file and counts as
// present. A directory of that name does not.
bool pageExists(const QString &page, const QDir &folder)
{
    QString path = page;
    const qsizetype anchor = path.indexOf(QLatin1Char('#'));
    if (anchor >= 0) {
        path.truncate(anchor);
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) {
        return true;
    }
    return QFileInfo(QDir::isAbsolutePath(path) ? path : folder.filePath(path)).isFile();
}

QString hex(std::int32_t value)
{
    // The cast to unsigned makes a negative value print as its 32-bit pattern rather than with a
    // minus sign: -1 gives 0xffffffff, and 255 is padded to 0x000000ff.
    return QStringLiteral("0x%1").arg(std::uint32_t(value), 8, 16, QLatin1Char('0'));
}

bool knownCursor(std::int16_t code)
{
    return std::any_of(CursorCodes.begin(), CursorCodes.end(), [code](const CursorCode &c) { return c.code == code; });
}

// Values that the program brings into range before it shows them: each is
// a warning, not a fault of the file.
void colourWarning(std::int32_t colour, const QString &where, QStringList &warnings)
{
    if (!StoredColour::isKnown(colour)) {
        warnings << where
                + QStringLiteral(": colour %1 is neither a colour nor a known system colour").arg(hex(colour));
    }
}

// The sign of the size chooses its unit, so 12 means points and -16 means pixels, each with a
// limit of its own. One font can bring two warnings, for its size and for its colour.
void fontWarnings(const FontRecord &font, const QString &where, QStringList &warnings)
{
    if (!fontSizeInRange(font.size)) {
        warnings << where
                + QStringLiteral(": font size %1 out of range (1 to %2 points, or -1 to -%3 for pixels)")
                      .arg(font.size)
                      .arg(ControlLimits::MaxFontPoints)
                      .arg(ControlLimits::MaxFontPixels);
    }
    colourWarning(font.color, where + QStringLiteral(" font"), warnings);
}

void cursorWarning(std::int16_t cursor, const QString &where, QStringList &warnings)
{
    if (!knownCursor(cursor)) {
        warnings << where + QStringLiteral(": cursor %1 is not a cursor code").arg(cursor);
    }
}

void timeWarning(std::int32_t seconds, const QString &where, QStringList &warnings)
{
    if (!timeLimitInRange(seconds)) {
        warnings << where
                + QStringLiteral(": time %1 s out of range (0 to %2)").arg(seconds).arg(ControlLimits::MaxSeconds);
    }
}

// The index in the message counts from 0, as info prints it. Only a picture that is too large has
// its size read again, to put the numbers into the message.
void pictureWarnings(const QList<QByteArray> &pictures, const QString &what, QStringList &warnings)
{
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QString where = QStringLiteral("%1 %2").arg(what).arg(i);
        switch (checkStoredPicture(pictures[i])) {
        case StoredPictureState::Readable:
            break;
        case StoredPictureState::Empty:
            warnings << where + QStringLiteral(": no bytes, shown empty");
            break;
        case StoredPictureState::Undecodable:
            warnings << where + QStringLiteral(": not a readable BMP, shown empty");
            break;
        case StoredPictureState::TooLarge: {
            const QSize size = storedPictureSize(pictures[i].constData(), pictures[i].size());
            warnings << where
                    + QStringLiteral(": %1×%2 is more than %3 pixels, shown empty")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(PictureLimits::MaxPixels);
            break;
        }
        }
    }
}

// A text the program shows with U+FFFD for each control character in it.
void controlWarning(const ShortString &text, const QString &where, QStringList &warnings,
                    LineBreaks lineBreaks = LineBreaks::Replace)
{
    if (hasControlCharacters(text.text(), lineBreaks)) {
        warnings << where + QStringLiteral(": control characters in %1, shown as \uFFFD").arg(quoted(text));
    }
}

// A time is checked only where the test's mode uses it: testTime for the whole test, or each
// question's answerTime. A wild value in the field that the mode ignores brings no warning, and an
// unlimited test brings none about time.
void packageWarnings(const StoredPackage &package, QStringList &warnings)
{
    for (qsizetype t = 0; t < package.tests.size(); ++t) {
        const Test &test = package.tests[t];
        const QString testName = QStringLiteral("test %1").arg(t);
        controlWarning(test.name, testName + QStringLiteral(" name"), warnings);
        if (test.timeMode == TimeWholeTest) {
            timeWarning(test.testTime, testName, warnings);
        }
        for (qsizetype q = 0; q < test.questions.size(); ++q) {
            const Question &question = test.questions[q];
            const QString questionName = testName + QStringLiteral(" question %1").arg(q);
            controlWarning(question.name, questionName + QStringLiteral(" name"), warnings);
            if (!windowExtentInRange(question.formWidth) || !windowExtentInRange(question.formHeight)) {
                warnings << questionName
                        + QStringLiteral(": window %1×%2 out of range (0 to %3)")
                              .arg(question.formWidth)
                              .arg(question.formHeight)
                              .arg(ControlLimits::MaxWindowExtent);
            }
            if (test.timeMode == TimePerQuestion) {
                timeWarning(question.answerTime, questionName, warnings);
            }
            for (qsizetype c = 0; c < question.components.size(); ++c) {
                const ComponentRecord &r = question.components[c];
                const QString where = questionName + QStringLiteral(" component %1").arg(c);
                if (!controlGeometryInRange(r.left, r.top, r.width, r.height)) {
                    warnings << where
                            + QStringLiteral(": place %1,%2 size %3×%4 out of range")
                                  .arg(r.left)
                                  .arg(r.top)
                                  .arg(r.width)
                                  .arg(r.height);
                }
                controlWarning(r.caption, where + QStringLiteral(" caption"), warnings);
                controlWarning(r.hint, where + QStringLiteral(" hint"), warnings);
                fontWarnings(r.font, where, warnings);
                fontWarnings(r.hoverFont, where + QStringLiteral(" hover"), warnings);
                cursorWarning(r.cursor, where, warnings);
            }
        }
    }
    pictureWarnings(package.pictures, QStringLiteral("test picture"), warnings);
}

void treeWarnings(const TreeItems &tree, QStringList &warnings)
{
    for (int i = 1; i < tree.size(); ++i) { // the root's row is never shown
        const TreeItem &r = tree[i];
        const QString name = QStringLiteral("tree ") + recordName(tree, i);
        controlWarning(r.caption, name + QStringLiteral(" caption"), warnings, LineBreaks::Keep);
        // This must stay ahead of the test for item rows below, which skips separators: a
        // separator shows no font or cursor, but its line is drawn in normalColor.
        if (r.kind == KindSeparator) {
            colourWarning(r.normalColor, name, warnings);
        }
        if (r.kind != KindItem) {
            continue; // only item rows show fonts, colours and cursors
        }
        fontWarnings(r.normalFont, name, warnings);
        fontWarnings(r.hoverFont, name + QStringLiteral(" hover"), warnings);
        colourWarning(r.normalColor, name, warnings);
        colourWarning(r.selectedColor, name + QStringLiteral(" selected"), warnings);
        cursorWarning(r.cursor, name, warnings);
    }
}

// Tests only what a component refers to, while packageWarnings looks at sizes, fonts and other
// shown values. The counts give captionFault the lengths of the package's two lists, against which
// it can judge a caption that holds an index.
void checkPackage(const StoredPackage &package, QStringList &problems)
{
    Counts counts;
    counts.testPictures = int(package.pictures.size());
    counts.rtfStrings = int(package.rtfStrings.size());
    for (qsizetype t = 0; t < package.tests.size(); ++t) {
        const Test &test = package.tests[t];
        for (qsizetype q = 0; q < test.questions.size(); ++q) {
            const ComponentRecords &components = test.questions[q].components;
            for (qsizetype c = 0; c < components.size(); ++c) {
                const ComponentRecord &component = components[c];
                const QString where = QStringLiteral("test %1 question %2 component %3").arg(t).arg(q).arg(c);
                const ComponentKind kind = component.kind();
                // The kind comes first because it decides how the caption is read; a component of
                // unknown kind therefore gets this one problem and no caption check.
                if (kind == ComponentKind::Unknown) {
                    problems << where + QStringLiteral(": unknown kind ") + quoted(component.kindName);
                } else if (const auto fault = captionFault(kind, component.caption.text(), counts)) {
                    problems << where + QStringLiteral(" (%1): ").arg(component.kindName.text()) + *fault;
                }
            }
        }
    }
}

// The two flags tell whether the pictures and the tests were read from the file. When they were
// not, the lists here do not show what the book holds, and comparing indexes with their sizes
// would report good records as faulty, so those checks are left out. Links, kinds and pages are
// checked either way.
void checkTree(const StoredBook &book, const QDir &folder, bool picturesKnown, bool testsKnown, QStringList &problems)
{
    const TreeItems &tree = book.tree;
    const TreeShape shape = analyzeTree(tree);
    problems << shape.linkProblems << shape.shapeProblems;
    const int pictures = int(book.pictures.size());
    const int tests = int(book.package.tests.size());
    // Unlike treeWarnings, this starts at the root, because the root's page is the book's start
    // page and has to exist too.
    for (int i = 0; i < tree.size(); ++i) {
        const TreeItem &r = tree[i];
        const QString name = QStringLiteral("tree ") + recordName(tree, i);
        if (r.kind < KindItem || r.kind > KindSeparator) {
            problems << name + QStringLiteral(": unknown kind %1").arg(r.kind);
        }
        if (picturesKnown) {
            for (const auto &[label, index] :
                 { std::pair { "leaf picture", r.leafPicture }, std::pair { "open picture", r.openPicture },
                   std::pair { "closed picture", r.closedPicture } }) {
                // The lowest value allowed is DefaultPicture and the highest is the last index:
                // with 5 pictures, 4 passes and 5 is reported as "5 out of range (5 pictures)".
                if (index < DefaultPicture || index >= pictures) {
                    problems << name
                            + QStringLiteral(": %1 %2 out of range (%3)")
                                  .arg(QLatin1String(label))
                                  .arg(index)
                                  .arg(counted(pictures, "picture"));
                }
            }
        }
        if (r.kind != KindItem) {
            continue; // only item rows have a page and a test link
        }
        // NoTestLink is the lower bound, so an item without a test passes. With 3 tests, link 2
        // passes and link 3 is a problem; in a book with no tests, link 0 is one already.
        if (testsKnown && (r.testLink < NoTestLink || r.testLink >= tests)) {
            problems << name
                    + QStringLiteral(": test link %1 out of range (%2)").arg(r.testLink).arg(counted(tests, "test"));
        }
        if (!pageExists(r.page.text(), folder)) {
            problems << name + QStringLiteral(": page %1 is not beside the book").arg(r.page.text());
        }
    }
}

} // namespace

// The report opens with the problems the reader found, and the checks here add to them. A package
// needs no folder, since its components have no pages; a file of unknown kind returns with the
// reader's problems alone. bookFolder is used only to look for the pages of tree items.
CheckReport checkStored(const StoredFile &stored, const QString &bookFolder)
{
    CheckReport report;
    report.problems = stored.problems;
    QStringList &problems = report.problems;
    QStringList &warnings = report.warnings;
    if (stored.kind == StoredKind::Package) {
        checkPackage(stored.package, problems);
        packageWarnings(stored.package, warnings);
        return report;
    }
    if (stored.kind != StoredKind::Book) {
        return report;
    }
    const StoredBook &book = stored.book;
    // The expected length is the size of the record in memory, while the message spells out 212,
    // so a change to LookAssignments has to be made in both.
    if (stored.lookRead && book.lookSize != qint32(sizeof(LookAssignments))) {
        problems << QStringLiteral("framing: the look block has %1 bytes, not 212").arg(book.lookSize);
    }
    if (stored.treeRead) {
        checkTree(book, QDir(bookFolder), stored.picturesRead, stored.packageRead, problems);
    }
    // Both sections are needed here: the look supplies the indexes and the picture list their
    // upper bound. If either was not read, there is nothing sound to compare.
    if (stored.lookRead && stored.picturesRead) {
        const int pictures = int(book.pictures.size());
        for (int i = 0; i < LookElementCount; ++i) {
            const std::int32_t index = book.look.pictures[i];
            if (index < DefaultPicture || index >= pictures) {
                problems << QStringLiteral("look element %1: picture %2 out of range (%3)")
                                .arg(i)
                                .arg(index)
                                .arg(counted(pictures, "picture"));
            }
        }
    }
    // The block stores its own count beside the assignments, so the two can disagree: a count of 5
    // with 4 elements assigned is reported.
    if (stored.lookRead && book.look.count != book.look.assignedCount()) {
        problems << QStringLiteral("look: the count is %1 but %2 elements are assigned")
                        .arg(book.look.count)
                        .arg(book.look.assignedCount());
    }
    if (stored.packageRead) {
        checkPackage(book.package, problems);
        packageWarnings(book.package, warnings);
    }
    colourWarning(book.settings.navButtonsColor, QStringLiteral("settings: navigation buttons"), warnings);
    if (stored.treeRead) {
        treeWarnings(book.tree, warnings);
    }
    if (stored.picturesRead) {
        pictureWarnings(book.pictures, QStringLiteral("picture"), warnings);
    }
    return report;
}

// An error from the reader ends the command with InputError, while damage in a file that could
// still be read comes back in the report. The folder is taken from the file's absolute path, so
// pages are looked for beside the file and not in the current directory.
CheckReport check(const QString &file)
{
    QString error;
    const StoredFile stored = readStoredFile(file, &error);
    if (!error.isEmpty()) {
        throw InputError { file + QStringLiteral(": ") + error };
    }
    return checkStored(stored, QFileInfo(file).absolutePath());
}

QStringList info(const QString &file)
{
    QString error;
    const StoredFile stored = readStoredFile(file, &error);
    if (!error.isEmpty()) {
        throw InputError { file + QStringLiteral(": ") + error };
    }
    // Nothing can be listed for a file of unknown kind, so this is an error here, where check
    // would return a report. The reader's first problem serves as the message; value(0) gives an
    // empty string when there is none, where an index would be out of range.
    if (stored.kind == StoredKind::Unknown) {
        throw InputError { file + QStringLiteral(": ") + stored.problems.value(0) };
    }
    QStringList out;
    const qint64 size = QFileInfo(file).size();
    if (stored.kind == StoredKind::Package) {
        out << QStringLiteral("Test package %1, %2 bytes").arg(file).arg(size);
        packageInfo(stored.package, out);
        return out;
    }
    const StoredBook &book = stored.book;
    out << QStringLiteral("Book file %1, %2 bytes").arg(file).arg(size);
    // Damage does not stop the listing of a book: the problems come first, and the sections that
    // were read follow, so a missing heading below means that its section was not read.
    for (const QString &problem : stored.problems) {
        out << QStringLiteral("Damaged: ") + problem;
    }
    settingsInfo(book.settings, out);
    // The text is held as Windows-1251 bytes and decoded first, so the number is the length of the
    // resulting QString.
    out << QStringLiteral("Help text: %1 characters").arg(fromCp1251(book.helpText).size());
    if (stored.treeRead) {
        treeInfo(book.tree, book.package, out);
    }
    if (stored.lookRead) {
        lookInfo(book.look, out);
    }
    if (stored.picturesRead) {
        picturesInfo(QStringLiteral("Pictures"), book.pictures, out);
    }
    if (stored.packageRead) {
        packageInfo(book.package, out);
    }
    return out;
}

} // namespace zorvo::booktool
