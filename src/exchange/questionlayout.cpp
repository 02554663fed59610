/*
 * Places the parts of a question by measuring them at one window width after another. For each
 * outer width the Layouter first finds the content width the parts need, then stacks text,
 * pictures, choices and button down one running y. All measuring goes through a Measurer, in the
 * exchange font and at a fixed resolution. A wider window is taken only when it comes out lower,
 * and a result still too high at the end is cut to the largest extent.
 */
#include "questionlayout.h"

#include "questiontext.h"

#include "records/controlvalues.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zorvo {

namespace {

namespace M = QuestionLayoutMetrics;

// Rounds a measured size up to whole pixels. The small allowance keeps 20.0000001 at 20, where a
// bare ceiling would give 21; 20.1 still gives 21.
int up(double v)
{
    return int(std::ceil(v - 1e-6));
}

struct TextMeasure {
    double height = 0;
    double idealWidth = 0;
    int lines = 0;
};

// Text measured on a device of a fixed resolution, so that every machine,
// and the book tool without a screen, lays a question out alike.
class Measurer {
public:
    Measurer()
        : m_device(1, 1, QImage::Format_RGB32)
    {
        // An image keeps its resolution in dots per metre: 120 / 0.0254 rounds to 4724.
        const int dotsPerMeter = qRound(M::MeasureDpi / 0.0254);
        m_device.setDotsPerMeterX(dotsPerMeter);
        m_device.setDotsPerMeterY(dotsPerMeter);
    }

    TextMeasure text(const QTextDocument &document, int width, int margin)
    {
        // Font, device, margin and width are set on a copy, so the caller's document stays as it
        // was.
        std::unique_ptr<QTextDocument> copy(document.clone());
        copy->setDefaultFont(exchangeFont());
        copy->documentLayout()->setPaintDevice(&m_device);
        copy->setDocumentMargin(margin);
        // A negative text width would turn wrapping off, so the width is held at 1 or more.
        copy->setTextWidth(std::max(1, width));
        TextMeasure m;
        m.height = copy->size().height();
        m.idealWidth = copy->idealWidth();
        for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
            m.lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
        }
        return m;
    }

    double captionWidth(const QString &caption) const
    {
        return QFontMetricsF(exchangeFont(), &m_device).horizontalAdvance(caption);
    }

    double lineHeight() const { return QFontMetricsF(exchangeFont(), &m_device).height(); }

private:
    QImage m_device;
};

int frameWidth()
{
    return M::AssumedFrame.left() + M::AssumedFrame.right();
}

int frameHeight()
{
    return M::AssumedFrame.top() + M::AssumedFrame.bottom();
}

// The tallest picture that leaves room for the "Далее" button in the
// largest window.
int maxPictureHeight()
{
    // Takes off 26 for the frame, 24 for the margins and the gap before the button, and 25 for the
    // button, 75 in all. The question's text and choices are not counted.
    return ControlLimits::MaxWindowExtent - frameHeight() - 3 * M::Margin - M::NextButtonSize.height();
}

QSize fittedPicture(QSize picture, int contentWidth)
{
    // An empty picture still gets its rectangle, so the layout's pictures match the input list
    // index by index.
    if (picture.isEmpty()) {
        return QSize(0, 0);
    }
    // The smallest ratio wins, so the picture keeps its shape and is not enlarged: 1240 by 400 in
    // a content width of 620 becomes 620 by 200 if the height allows. The lower bound of 1 below
    // keeps a very thin picture from vanishing.
    const double scale
        = std::min({ 1.0, double(contentWidth) / picture.width(), double(maxPictureHeight()) / picture.height() });
    if (scale >= 1.0) {
        return picture;
    }
    return QSize(std::max(1, int(picture.width() * scale)), std::max(1, int(picture.height() * scale)));
}

bool hasText(const QTextDocument *text)
{
    return text && !text->isEmpty();
}

// Lays the same question out at whatever width it is asked for. It holds the text by pointer and
// the lists by reference, so they must outlive it; one call of at() leaves nothing behind for the
// next.
class Layouter {
public:
    Layouter(const QTextDocument *text, const QList<QSize> &pictures, const QList<ChoiceLayoutInput> &choices)
        : m_text(text)
        , m_pictures(pictures)
        , m_choices(choices)
    {
    }

    QuestionLayout at(int outerWidth)
    {
        // An outer width of 640 leaves 640 - 4 - 16 = 620. The window then shrinks to what the
        // parts need, so the outer width is a ceiling and not the final size.
        const int contentMax = outerWidth - frameWidth() - 2 * M::Margin;
        const int content = std::min(contentMax, neededWidth(contentMax));
        const double line = m_measure.lineHeight();
        const int labelHeight = up(line + 2 * M::LabelMargin);
        const int captionHeight = std::max(M::ChoiceMinHeight, up(line) + 4);

        QuestionLayout layout;
        int y = M::Margin;
        if (hasText(m_text)) {
            const int h = fieldHeight(*m_text, content);
            layout.text = QRect(M::Margin, y, content, h);
            y += h + M::Gap;
        }
        for (const QSize &p : m_pictures) {
            // Fitted to contentMax and not to content, as neededWidth does it, so the picture has
            // the very size that content was made wide enough for.
            const QSize shown = fittedPicture(p, contentMax);
            layout.pictures.append(QRect(QPoint(M::Margin, y), shown));
            y += shown.height() + M::Gap;
        }
        for (const ChoiceLayoutInput &c : m_choices) {
            QuestionLayout::Choice placed;
            int row = captionHeight;
            if (!c.richText) {
                placed.box = QRect(M::Margin, y, content, captionHeight);
            } else {
                const int width = content - M::RichIndent;
                const TextMeasure asLabel = m_measure.text(*c.richText, width, M::LabelMargin);
                const QSize box(M::RichIndent, M::ChoiceMinHeight);
                // A label has room for one line of the exchange font, with half a pixel for
                // rounding. A single line that is higher, such as one in larger type, goes into a
                // field.
                if (asLabel.lines == 1 && asLabel.height <= labelHeight + 0.5) {
                    placed.textKind = ChoiceTextKind::Label;
                    placed.text = QRect(M::Margin + M::RichIndent, y, width, labelHeight);
                    placed.box = QRect(QPoint(M::Margin, y), box);
                    row = std::max(labelHeight, box.height());
                } else {
                    placed.textKind = ChoiceTextKind::Field;
                    row = fieldHeight(*c.richText, width);
                    placed.text = QRect(M::Margin + M::RichIndent, y, width, row);
                    // Level with the field's first line.
                    placed.box = QRect(QPoint(M::Margin, y + M::FieldFrame + M::FieldMargin - 2), box);
                }
            }
            layout.choices.append(placed);
            y += row + M::ChoiceGap;
        }
        if (!m_choices.isEmpty()) {
            // The loop left a ChoiceGap of 4 after the last choice; this brings it up to the Gap
            // of 8 before the button.
            y += M::Gap - M::ChoiceGap;
        }
        layout.nextButton = QRect(QPoint(M::Margin + content - M::NextButtonSize.width(), y), M::NextButtonSize);
        y += M::NextButtonSize.height() + M::Margin;
        layout.outerSize = QSize(content + 2 * M::Margin + frameWidth(), y + frameHeight());
        return layout;
    }

private:
    int fieldHeight(const QTextDocument &document, int width)
    {
        // The text wraps within the frame, so the frame comes off the width before measuring and
        // is added to the height after it.
        const TextMeasure m = m_measure.text(document, width - 2 * M::FieldFrame, M::FieldMargin);
        return up(m.height) + 2 * M::FieldFrame;
    }

    int neededWidth(int contentMax)
    {
        int needed = std::max(M::MinContentWidth, M::NextButtonSize.width());
        if (hasText(m_text)) {
            // Measured at the full width, the ideal width tells how much of it the wrapped text
            // really uses; a short text lets the window narrow down to MinContentWidth.
            const TextMeasure m = m_measure.text(*m_text, contentMax - 2 * M::FieldFrame, M::FieldMargin);
            needed = std::max(needed, up(m.idealWidth) + 2 * M::FieldFrame);
        }
        for (const QSize &p : m_pictures) {
            needed = std::max(needed, fittedPicture(p, contentMax).width());
        }
        for (const ChoiceLayoutInput &c : m_choices) {
            if (!c.richText) {
                needed = std::max(needed, M::IndicatorWidth + up(m_measure.captionWidth(c.caption)));
            } else {
                const int width = contentMax - M::RichIndent;
                // Measured as a field even if it ends up as a label: a field's frame and margin
                // take more room than a label's margin, so the width does for both.
                const TextMeasure m = m_measure.text(*c.richText, width - 2 * M::FieldFrame, M::FieldMargin);
                needed = std::max(needed, M::RichIndent + up(m.idealWidth) + 2 * M::FieldFrame);
            }
        }
        return needed;
    }

    const QTextDocument *m_text;
    const QList<QSize> &m_pictures;
    const QList<ChoiceLayoutInput> &m_choices;
    Measurer m_measure;
};

} // namespace

bool captionFitsOneLine(const QString &caption)
{
    const int contentWidth = M::PreferredOuterSize.width() - frameWidth() - 2 * M::Margin;
    // The preferred width leaves 620 for content; less 24 for the mark, a caption may be up to 596
    // wide.
    return M::IndicatorWidth + Measurer().captionWidth(caption) <= contentWidth;
}

QuestionLayout layOutQuestion(const QTextDocument *text, const QList<QSize> &pictures,
                              const QList<ChoiceLayoutInput> &choices)
{
    Layouter layouter(text, pictures, choices);
    QuestionLayout best = layouter.at(M::PreferredOuterSize.width());
    // Stops as soon as the best layout is low enough. Only a strictly lower one replaces it, so at
    // equal heights the narrower window stays.
    const auto tryWidths = [&](const auto &widths, int enough) {
        for (const int w : widths) {
            if (best.outerSize.height() <= enough) {
                return;
            }
            QuestionLayout wider = layouter.at(w);
            if (wider.outerSize.height() < best.outerSize.height()) {
                best = std::move(wider);
            }
        }
    };
    // The first widths aim at the preferred height of 480. The widest are tried only if the best
    // so far is still higher than the largest window.
    tryWidths(M::WiderOuterWidths, M::PreferredOuterSize.height());
    tryWidths(M::WidestOuterWidths, ControlLimits::MaxWindowExtent);
    if (best.outerSize.height() > ControlLimits::MaxWindowExtent) {
        // What does not fit is not shown; the button that goes on still is.
        best.cut = true;
        best.outerSize.setHeight(ControlLimits::MaxWindowExtent);
        // The button's position is in client coordinates, so the frame comes off the outer height
        // along with the margin and the button itself. The other parts keep their places, even
        // those below the cut.
        best.nextButton.moveTop(ControlLimits::MaxWindowExtent - frameHeight() - M::Margin
                                - M::NextButtonSize.height());
    }
    return best;
}

} // namespace zorvo
