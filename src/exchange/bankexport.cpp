/*
 * Turns each test of a package into a bank category, question by question. The writer pairs each
 * check box or radio button with its caption or the rich text beside it, gathers the remaining
 * rich text and the pictures in reading order, and gives each choice its fraction of the mark. A
 * question that cannot be expressed yields nothing but a note in the report, and a test left
 * without questions makes no category. rightChoiceShares supplies the positive fractions when the
 * choices are not all radio buttons.
 */
#include "bankexport.h"

#include "questiontext.h"

#include "quiz/componentrules.h"
#include "rtf/rtfcodec.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace zorvo {

namespace {

// The grades a Moodle question's choice may carry, in percent.
constexpr double MoodleGrades[] = { 100,      90, 83.33333, 80, 75,       70,       66.66667, 60,       50, 40,
                                    33.33333, 30, 25,       20, 16.66667, 14.28571, 12.5,     11.11111, 10, 5 };
// Moodle takes the shares of a question's right choices when they make the
// whole mark to two places of its fractions.
constexpr double ShareTolerance = 0.4;

// A choice and, when it has no caption, the rich text beside it.
struct PlacedChoice {
    // Both fields index the question's component list. The second stays -1 for a box with a
    // caption of its own and for one with no free text near it.
    int record = -1;
    int text = -1;
};

bool isChoice(const ComponentRecord &r)
{
    return r.kind() == ComponentKind::CheckBox || r.kind() == ComponentKind::RadioButton;
}

bool isRichText(const ComponentRecord &r)
{
    return r.kind() == ComponentKind::Edit || r.kind() == ComponentKind::Label;
}

bool hasCaption(const ComponentRecord &r)
{
    return !textFromCaption(r.caption.text()).trimmed().isEmpty();
}

// The rich text that stands for a box without a caption: to its right, on
// its line, the nearest one not taken yet.
int textBeside(const ComponentRecords &records, const ComponentRecord &box, const QList<bool> &taken)
{
    constexpr int Reach = 40; // from the box's right edge to the text
    int best = -1;
    for (int i = 0; i < records.size(); ++i) {
        const ComponentRecord &r = records[i];
        // Only the text's left edge is tested, so a text may overlap the box. For a box at left 10
        // and 20 wide, left edges from 11 to 70 pass.
        if (!isRichText(r) || taken[i] || r.left <= box.left || r.left - (box.left + box.width) > Reach) {
            continue;
        }
        const int middle = box.top + box.height / 2;
        // The box's middle may lie up to one box height above the text's top, or below it by the
        // greater of the two heights. For a box at top 100 and 20 high the middle is 110, so a
        // text 16 high passes with its top from 90 to 130.
        if (middle < r.top - box.height || middle > r.top + std::max(r.height, box.height)) {
            continue;
        }
        if (best < 0 || r.left < records[best].left) {
            best = i;
        }
    }
    return best;
}

// Holds references to the package and the report, so both must outlive it. It keeps nothing from
// one question to the next.
class BankWriter {
public:
    BankWriter(const TestPackage &package, ImportReport &report)
        : m_package(package)
        , m_report(report)
    {
    }

    // Each early return without a question notes the reason first, so the report accounts for
    // every question that does not go out. The number counts from one and also serves as the name
    // of an unnamed question.
    std::optional<BankQuestion> question(const Question &stored, int number, const QString &testLabel)
    {
        BankQuestion q;
        q.number = number;
        q.name = stored.name.text().trimmed();
        if (q.name.isEmpty()) {
            q.name = QStringLiteral("Вопрос %1").arg(number);
        }
        const QString label = QStringLiteral("%1, question %2 \"%3\"").arg(testLabel, QString::number(number), q.name);
        const ComponentRecords &records = stored.components;
        // Indexes are sorted rather than records, because the taken flags and the placed choices
        // refer to components by their stored index. Reading order is by top, then by left, and
        // the stable sort keeps components at the same point in stored order.
        QList<int> order(records.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::pair(records[a].top, records[a].left) < std::pair(records[b].top, records[b].left);
        });

        // Marks the texts claimed by boxes. Boxes claim in reading order, and all of them must be
        // done before the question's text is gathered below, or a choice's text would appear in
        // the question as well.
        QList<bool> taken(records.size(), false);
        QList<PlacedChoice> choices;
        for (const int i : std::as_const(order)) {
            if (!isChoice(records[i])) {
                continue;
            }
            PlacedChoice c { i, -1 };
            if (!hasCaption(records[i])) {
                c.text = textBeside(records, records[i], taken);
                if (c.text >= 0) {
                    taken[c.text] = true;
                }
            }
            choices.append(c);
        }
        if (choices.isEmpty()) {
            m_report.note(QStringLiteral("%1: left out: Moodle has no form for a question without check boxes "
                                         "or radio buttons")
                              .arg(label));
            return std::nullopt;
        }
        if (choices.size() < 2) {
            // GIFT would read it back as a question with a typed answer.
            m_report.note(
                QStringLiteral("%1: left out: Moodle takes a question of choices only with two or more").arg(label));
            return std::nullopt;
        }

        // The text: every rich text that is no choice's, then the pictures.
        QTextDocument text;
        text.setDefaultFont(exchangeFont());
        QTextCursor cursor(&text);
        for (const int i : std::as_const(order)) {
            const ComponentRecord &r = records[i];
            if (isRichText(r) && !taken[i]) {
                appendRtf(cursor, r);
            } else if (r.kind() == ComponentKind::Image) {
                appendPicture(q, r, label);
            }
        }
        q.html = text.isEmpty() ? QString() : exchangeHtml(text);

        // Each kind of box clears the other's flag, so a question that mixes them ends with both
        // false and is treated as one of check boxes.
        bool radios = true;
        bool checkBoxes = true;
        int right = 0;
        for (const PlacedChoice &c : std::as_const(choices)) {
            const ComponentRecord &r = records[c.record];
            radios = radios && r.kind() == ComponentKind::RadioButton;
            checkBoxes = checkBoxes && r.kind() == ComponentKind::CheckBox;
            right += r.checked ? 1 : 0;
            BankChoice choice;
            // A text beside the box that leads to no RTF document, or to a blank one, leaves the
            // choice's HTML empty, and the check below then leaves out the whole question.
            if (c.text >= 0) {
                QTextDocument beside;
                beside.setDefaultFont(exchangeFont());
                if (const RtfDocument *rtf = rtfOf(records[c.text])) {
                    readRtf(*rtf, beside);
                }
                choice.html = beside.toPlainText().trimmed().isEmpty() ? QString() : exchangeHtml(beside);
            } else if (hasCaption(r)) {
                choice.html = plainTextToHtml(textFromCaption(r.caption.text()).trimmed());
            }
            if (choice.html.isEmpty()) {
                m_report.note(QStringLiteral("%1: left out: choice %2 has no text, and Moodle drops a choice "
                                             "without one")
                                  .arg(label, QString::number(q.choices.size() + 1)));
                return std::nullopt;
            }
            q.choices.append(choice);
        }
        if (right == 0) {
            m_report.note(
                radios ? QStringLiteral("%1: left out: none of its radio buttons is chosen as the answer").arg(label)
                       : QStringLiteral("%1: left out: none of its check boxes is ticked as the answer, "
                                        "and Moodle needs a right choice")
                             .arg(label));
            return std::nullopt;
        }
        q.single = radios;
        // Radio buttons need no shares: they get 100 or 0 and return here, before the notes that
        // concern check boxes.
        if (radios) {
            for (int k = 0; k < choices.size(); ++k) {
                q.choices[k].fraction = records[choices[k].record].checked ? 100 : 0;
            }
            return q;
        }
        const QList<double> shares = rightChoiceShares(right);
        if (shares.isEmpty()) {
            m_report.note(QStringLiteral("%1: left out: Moodle's grades cannot share the mark among %2 right choices")
                              .arg(label, QString::number(right)));
            return std::nullopt;
        }
        // The shares are as many as the checked boxes counted above, so nextShare stays within the
        // list. Boxes that are checked, unchecked and checked get 50, -100 and 50.
        for (int k = 0, nextShare = 0; k < choices.size(); ++k) {
            q.choices[k].fraction = records[choices[k].record].checked ? shares[nextShare++] : -100;
        }
        if (!checkBoxes) {
            m_report.note(
                QStringLiteral("%1: its radio buttons go out as check boxes beside its check boxes").arg(label));
        }
        if (right > 1) {
            m_report.note(QStringLiteral("%1: Moodle gives part of the mark for some of its %2 right choices ticked, "
                                         "where a run here gives none")
                              .arg(label, QString::number(right)));
        }
        return q;
    }

private:
    // The record's caption holds the number of its RTF document. The result is null when the
    // caption gives no valid number; otherwise it points into the package's own list, and nothing
    // is copied.
    const RtfDocument *rtfOf(const ComponentRecord &r) const
    {
        const std::optional<int> n = captionListIndex(r.caption, int(m_package.rtfDocuments.size()));
        return n ? &m_package.rtfDocuments[*n] : nullptr;
    }

    void appendRtf(QTextCursor &cursor, const ComponentRecord &r)
    {
        const RtfDocument *rtf = rtfOf(r);
        if (!rtf) {
            return;
        }
        // The RTF is read into a document of its own first, so that a blank one can be skipped
        // before it adds an empty paragraph to the question.
        QTextDocument part;
        part.setDefaultFont(exchangeFont());
        readRtf(*rtf, part);
        if (part.toPlainText().trimmed().isEmpty()) {
            return;
        }
        // The first part fills the block that an empty document already has. Later parts each
        // start a new block, so that texts from separate components do not run together.
        if (!cursor.document()->isEmpty()) {
            cursor.insertBlock();
        }
        cursor.insertFragment(QTextDocumentFragment(&part));
    }

    void appendPicture(BankQuestion &q, const ComponentRecord &r, const QString &label)
    {
        const std::optional<int> n = captionListIndex(r.caption, m_package.pictures.size());
        // A caption without a valid number and a picture that cannot be had both end as a null
        // image, so one test covers the two cases.
        const QImage picture = n ? m_package.pictures.picture(*n) : QImage();
        if (picture.isNull()) {
            m_report.note(
                QStringLiteral("%1: a picture that names no readable picture of the package is left out").arg(label));
            return;
        }
        q.pictures.append(picture);
    }

    const TestPackage &m_package;
    ImportReport &m_report;
};

} // namespace

QList<double> rightChoiceShares(int count)
{
    if (count <= 0) {
        return {};
    }
    // Two grades at most, as near each other as they can be: 11 right choices
    // take 10 % nine times and 5 % twice.
    std::optional<std::tuple<double, int, int, int>> best; // spread, larger grade, its count, smaller grade
    // The grades fall along the array, so g is the larger grade and h the smaller or the same.
    // Each pair is tried with each split of the count, and the fitting one with the least spread
    // is kept. For three choices, three times 33.33333 makes 99.99999, which is within the
    // tolerance with a spread of 0.
    for (int g = 0; g < int(std::size(MoodleGrades)); ++g) {
        for (int h = g; h < int(std::size(MoodleGrades)); ++h) {
            // With g equal to h the split makes no difference, so the loop runs once with all
            // choices on that grade. Otherwise both grades are used at least once, from count - 1
            // of the larger down to 1. For a count of 1 the mixed loop is empty and only the grade
            // 100 fits.
            for (int a = g == h ? count : count - 1; a >= (g == h ? count : 1); --a) {
                const double sum = a * MoodleGrades[g] + (count - a) * MoodleGrades[h];
                if (std::abs(sum - 100) > ShareTolerance) {
                    continue;
                }
                const double spread = MoodleGrades[g] - MoodleGrades[h];
                // The strict comparison keeps the earlier find on a tie, which is the pair with
                // the larger first grade.
                if (!best || spread < std::get<0>(*best)) {
                    best = std::tuple(spread, g, a, h);
                }
            }
        }
    }
    if (!best) {
        return {};
    }
    const auto [spread, g, a, h] = *best;
    // The larger shares come first, so they go to the right choices that come first in reading
    // order.
    QList<double> shares(a, MoodleGrades[g]);
    shares += QList<double>(count - a, MoodleGrades[h]);
    return shares;
}

QuestionBank packageToBank(const TestPackage &package, ImportReport &report)
{
    QuestionBank bank;
    BankWriter writer(package, report);
    for (int t = 0; t < package.tests.size(); ++t) {
        const Test &test = package.tests[t];
        BankCategory category;
        category.name = test.name.text().trimmed();
        if (category.name.isEmpty()) {
            category.name = QStringLiteral("Тест %1").arg(t + 1);
        }
        const QString label = QStringLiteral("test %1 \"%2\"").arg(t + 1).arg(category.name);
        for (int i = 0; i < test.questions.size(); ++i) {
            // The number is the question's place in its test, not among those that go out, so the
            // numbers in the bank have gaps where questions were left out.
            if (std::optional<BankQuestion> q = writer.question(test.questions[i], i + 1, label)) {
                category.questions.append(*q);
            }
        }
        if (category.questions.isEmpty()) {
            report.note(QStringLiteral("%1: no question goes out; it makes no category").arg(label));
            continue;
        }
        bank.categories.append(category);
    }
    return bank;
}

} // namespace zorvo
