/*
 * Builds one test for each bank category, with one question for each bank question that has a
 * usable answer key. The builder drops choices without text, works out the key on those that
 * remain, has layOutQuestion place everything, and then emits the components in order: text,
 * pictures, choices, button. RTF documents and pictures go into the package's own lists, and a
 * component refers to its document or picture by the number in its caption.
 */
#include "bankimport.h"

#include "questionlayout.h"
#include "questiontext.h"

#include "quiz/componentrules.h"
#include "rtf/rtfcodec.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>

#include <memory>
#include <vector>

namespace zorvo {

namespace {

// New tests and questions take the defaults the organizer gives them.
constexpr std::int32_t NewTestTime = 300;

// Text that shows as well on a caption: one run of the default look, no
// list, table or line break.
bool isPlainRun(const QTextDocument &document)
{
    // A table is a child frame in a Qt document, so it is caught by the frame test. A list can
    // have a single item, which is one block, so it needs a test of its own.
    if (document.blockCount() != 1 || !document.rootFrame()->childFrames().isEmpty()
        || document.firstBlock().textList()) {
        return false;
    }
    const QFont base = document.defaultFont();
    for (auto it = document.firstBlock().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        // A size that is set but equals the default still counts as plain. A text or background
        // colour, in contrast, makes the run rich merely by being set, whatever its value.
        const bool sized = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() != base.pointSizeF();
        if (f.fontWeight() > QFont::Normal || f.fontItalic() || f.fontUnderline() || f.fontStrikeOut()
            || f.verticalAlignment() != QTextCharFormat::AlignNormal || f.hasProperty(QTextFormat::ForegroundBrush)
            || f.hasProperty(QTextFormat::BackgroundBrush) || f.isImageFormat() || sized) {
            return false;
        }
    }
    return true;
}

// One form is filled at a time: a caption leaves the RTF empty and the document null, and rich
// text leaves the caption empty.
struct ChoiceText {
    QString caption; // when rtf is empty
    QByteArray rtf;
    std::unique_ptr<QTextDocument> shown; // the RTF as a control shows it, for the layout
};

// The RTF is read back instead of reusing the document it was written from, so that the layout
// measures what survived the writing.
std::unique_ptr<QTextDocument> shownRtf(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(exchangeFont());
    readRtf(rtf, *document);
    return document;
}

ChoiceText choiceText(const QString &html)
{
    QTextDocument document;
    setExchangeHtml(document, html);
    ChoiceText out;
    const QString plain = document.toPlainText().trimmed();
    const QString caption = captionFromText(plain);
    // The length is tested on the converted caption, the form that is stored, while the code page
    // and the width are tested on the plain text. Failing any one of these tests sends the choice
    // to RTF.
    if (isPlainRun(document) && !plain.contains(u'\n') && fitsCp1251(plain) && caption.size() <= ShortString::MaxLength
        && captionFitsOneLine(plain)) {
        out.caption = caption;
        return out;
    }
    out.rtf = writeRtf(document);
    out.shown = shownRtf(out.rtf);
    return out;
}

bool hasNoText(const QString &html)
{
    return htmlPlainText(html).trimmed().isEmpty();
}

QString percent(double fraction)
{
    // Six significant digits at most, without trailing zeros: 33.33333 gives "33.3333%" and 50
    // gives "50%".
    return QString::number(fraction, 'g', 6) + u'%';
}

QString shortText(const QString &html)
{
    QString plain = htmlPlainText(html).simplified();
    // A text of more than 40 characters keeps 39 and gains an ellipsis, so it is 40 long again
    // before the quotes.
    if (plain.size() > 40) {
        plain = plain.left(39) + QChar(0x2026);
    }
    return u'"' + plain + u'"';
}

class QuestionBuilder {
public:
    QuestionBuilder(TestPackage &package, ImportReport &report)
        : m_package(package)
        , m_report(report)
    {
    }

    // The question, or none when it is left out.
    std::optional<Question> build(const BankQuestion &q)
    {
        const QString label = questionLabel(q);
        QList<BankChoice> choices;
        // Choices without text are dropped, but only one that carried a share of the mark is
        // reported. The number in the note is the place in the bank's question; from here on,
        // indexes refer to the filtered list.
        for (qsizetype i = 0; i < q.choices.size(); ++i) {
            if (!hasNoText(q.choices[i].html)) {
                choices.append(q.choices[i]);
            } else if (q.choices[i].fraction > 0) {
                m_report.note(
                    QStringLiteral("%1: choice %2 has no text and is left out").arg(label, QString::number(i + 1)));
            }
        }
        if (choices.isEmpty()) {
            m_report.note(QStringLiteral("%1: left out: it has no choices").arg(label));
            return std::nullopt;
        }
        // The key is settled before anything is stored. No later step gives the question up, so
        // one that is left out leaves no unused RTF document or picture behind in the package.
        const std::optional<QList<bool>> key = answerKey(q, choices, label);
        if (!key) {
            return std::nullopt;
        }

        Question question;
        question.name.setText(q.name);
        // The name is read back and compared, so that any change made by storing it is reported.
        if (question.name.text() != q.name) {
            m_report.note(QStringLiteral("%1: its name is stored as \"%2\"").arg(label, question.name.text()));
        }
        question.answerTime = DefaultAnswerTime;

        // Stays null for a question without text. The layout is then given a null pointer, and no
        // text component is added below.
        std::unique_ptr<QTextDocument> text;
        QByteArray textRtf;
        if (!hasNoText(q.html)) {
            QTextDocument document;
            setExchangeHtml(document, q.html);
            textRtf = writeRtf(document);
            text = shownRtf(textRtf);
        }
        QList<QSize> pictureSizes;
        for (const QImage &p : q.pictures) {
            pictureSizes.append(p.size());
        }
        std::vector<ChoiceText> texts; // each holds a document: not copied
        QList<ChoiceLayoutInput> inputs;
        for (const BankChoice &c : std::as_const(choices)) {
            texts.push_back(choiceText(c.html));
            // The input holds a bare pointer to the document, so the texts must live until the
            // layout is done. When the vector grows it moves its elements, but the documents
            // themselves stay where they are and the pointers remain good.
            inputs.append({ textFromCaption(texts.back().caption), texts.back().shown.get() });
        }
        // The layout's pictures and choices are read below by the same index as the lists passed
        // in here.
        const QuestionLayout layout = layOutQuestion(text.get(), pictureSizes, inputs);
        if (layout.cut) {
            m_report.note(
                QStringLiteral("%1: higher than the largest question window; its end is not shown").arg(label));
        }
        question.formWidth = layout.outerSize.width();
        question.formHeight = layout.outerSize.height();

        if (text) {
            question.components.append(rich(ComponentKind::Edit, layout.text, textRtf));
        }
        for (qsizetype i = 0; i < q.pictures.size(); ++i) {
            const QRect at = layout.pictures[i];
            // A picture that was given another size is scaled to exactly that size before it is
            // stored, so the stored image and its component agree. One that already fits is stored
            // as it is.
            const QImage shown = at.size() == q.pictures[i].size()
                ? q.pictures[i]
                : q.pictures[i].scaled(at.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            ComponentRecord picture = component(ComponentKind::Image, at);
            picture.caption.setText(QString::number(m_package.pictures.append(shown)));
            question.components.append(picture);
        }
        const ComponentKind kind = q.single ? ComponentKind::RadioButton : ComponentKind::CheckBox;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const QuestionLayout::Choice &at = layout.choices[qsizetype(i)];
            ComponentRecord box = component(kind, at.box);
            // This caption is empty for a rich choice, whose text goes into a component of its own
            // right after the box.
            box.caption.setText(texts[i].caption);
            box.checked = (*key)[qsizetype(i)] ? 1 : 0;
            question.components.append(box);
            if (at.textKind != ChoiceTextKind::Caption) {
                question.components.append(
                    rich(at.textKind == ChoiceTextKind::Label ? ComponentKind::Label : ComponentKind::Edit, at.text,
                         texts[i].rtf));
            }
        }
        ComponentRecord next = component(ComponentKind::Button, layout.nextButton);
        next.caption.setText(QStringLiteral("Далее"));
        next.action.setText(QStringLiteral("NextQ"));
        question.components.append(next);
        return question;
    }

private:
    // The key has one entry for each choice of the filtered list. With a single answer exactly one
    // entry is true; otherwise each choice with a positive fraction is. No positive fraction at
    // all gives no key.
    std::optional<QList<bool>> answerKey(const BankQuestion &q, const QList<BankChoice> &choices, const QString &label)
    {
        QList<bool> key(choices.size(), false);
        if (q.single) {
            qsizetype best = 0;
            for (qsizetype i = 1; i < choices.size(); ++i) {
                // The strict comparison keeps the first of equal choices. With fractions 50, 100
                // and 100 the second becomes the key, and the first and third are reported as
                // counting for nothing.
                if (choices[i].fraction > choices[best].fraction) {
                    best = i;
                }
            }
            if (choices[best].fraction <= 0) {
                m_report.note(QStringLiteral("%1: left out: no choice is right").arg(label));
                return std::nullopt;
            }
            key[best] = true;
            for (qsizetype i = 0; i < choices.size(); ++i) {
                if (i != best && choices[i].fraction > 0) {
                    m_report.note(QStringLiteral("%1: only %2 is right here; %3 (%4 of the mark) counts as wrong")
                                      .arg(label, shortText(choices[best].html), shortText(choices[i].html),
                                           percent(choices[i].fraction)));
                }
            }
            return key;
        }
        bool partial = false;
        bool any = false;
        for (qsizetype i = 0; i < choices.size(); ++i) {
            key[i] = choices[i].fraction > 0;
            any = any || key[i];
            // Two right choices of 50 each set this flag; right choices that each carry the full
            // 100 do not.
            partial = partial || (choices[i].fraction > 0 && choices[i].fraction < 100);
        }
        if (!any) {
            m_report.note(QStringLiteral("%1: left out: no choice is right").arg(label));
            return std::nullopt;
        }
        if (partial) {
            m_report.note(QStringLiteral("%1: partial credit is lost: it counts as right only when every right "
                                         "choice and no other is ticked")
                              .arg(label));
        }
        return key;
    }

    ComponentRecord component(ComponentKind kind, const QRect &at) const
    {
        ComponentRecord rec = newComponentRec(kind, at.x(), at.y(), 0, questionWindowFontRecord());
        rec.width = at.width();
        rec.height = at.height();
        // Callers start from an empty caption, whatever the new record came with, and fill it
        // where they need one.
        rec.caption.setText(QString());
        return rec;
    }

    ComponentRecord rich(ComponentKind kind, const QRect &at, const QByteArray &rtf)
    {
        ComponentRecord rec = component(kind, at);
        m_package.rtfDocuments.append(rtf);
        // The document was appended just before, so its index is the new size less one: the first
        // RTF document in an empty package gets the caption "0".
        rec.caption.setText(QString::number(m_package.rtfDocuments.size() - 1));
        return rec;
    }

    TestPackage &m_package;
    ImportReport &m_report;
};

} // namespace

ImportSummary appendQuestionBank(TestPackage &package, const QuestionBank &bank, ImportReport &report)
{
    ImportSummary summary;
    QuestionBuilder builder(package, report);
    for (const BankCategory &category : bank.categories) {
        Test test;
        test.name.setText(category.name);
        if (test.name.text() != category.name) {
            report.note(
                QStringLiteral("category \"%1\": its test is named \"%2\"").arg(category.name, test.name.text()));
        }
        test.testTime = NewTestTime;
        test.timeMode = TimeUnlimited;
        test.randomOrder = 1;
        for (const BankQuestion &q : category.questions) {
            if (std::optional<Question> question = builder.build(q)) {
                test.questions.append(*question);
            }
        }
        // A test without questions is simply not appended. Nothing in the package has to be
        // undone, since the builder stores documents and pictures only for questions it returns.
        if (test.questions.isEmpty()) {
            report.note(QStringLiteral("category \"%1\": no question is left; it makes no test").arg(category.name));
            continue;
        }
        // The summary counts what went into the package, not what the bank held.
        summary.questions += int(test.questions.size());
        ++summary.tests;
        package.tests.append(test);
    }
    return summary;
}

} // namespace zorvo
