#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

class QTextDocument;

// Where the parts of an imported question go on the question window: its
// text in a rich-text field at the top, its pictures below it, one check box
// or radio button a choice below them and the "Далее" button last. The
// window is made to fit within PreferredOuterSize where the question allows,
// and never beyond the largest window a question may ask for.

namespace zorvo {

namespace QuestionLayoutMetrics {
inline constexpr QSize PreferredOuterSize(640, 480);
// The widths tried, narrowest first, for a question too high for the
// preferred size; then wider ones, only for a question too high for the
// largest window.
inline constexpr int WiderOuterWidths[] = { 800, 960 };
inline constexpr int WidestOuterWidths[] = { 1280, 1600, 2048, 4096 };
// What the window manager's frame around the question window takes: a
// question's size is its outer size.
inline constexpr QMargins AssumedFrame(2, 24, 2, 2);
inline constexpr int Margin = 8; // around the window's content
inline constexpr int Gap = 8; // between the text, the pictures and the choices
inline constexpr int ChoiceGap = 4; // between two choices
inline constexpr int MinContentWidth = 280;
// A check box's or radio button's mark and the gap after it, as a caption
// needs them; the text of a choice without a caption starts at RichIndent,
// level with the captions' text.
inline constexpr int IndicatorWidth = 24;
inline constexpr int RichIndent = 18;
inline constexpr int ChoiceMinHeight = 17;
// Text is measured as on a screen of this resolution, a little above the
// common one, so that it still fits where the screen's fonts come out larger.
inline constexpr int MeasureDpi = 120;
// A rich-text field's frame on each side; a label has none.
inline constexpr int FieldFrame = 2;
inline constexpr int FieldMargin = 4; // the field's own margin around its text
inline constexpr int LabelMargin = 1;
inline constexpr QSize NextButtonSize(75, 25);
} // namespace QuestionLayoutMetrics

// A choice's text: a caption, or a rich text beside a box without one.
struct ChoiceLayoutInput {
    QString caption; // as shown, when richText is null
    const QTextDocument *richText = nullptr;
};

enum class ChoiceTextKind {
    Caption, // on the check box or radio button itself
    Label, // one line: a rich-text label beside it
    Field, // several lines: a rich-text field beside it
};

// Client coordinates of the question window.
struct QuestionLayout {
    struct Choice {
        QRect box;
        QRect text; // empty for a caption
        ChoiceTextKind textKind = ChoiceTextKind::Caption;
    };

    QRect text; // empty when the question has no text
    QList<QRect> pictures; // at the size each picture is shown
    QList<Choice> choices;
    QRect nextButton;
    QSize outerSize; // the window's, frame included
    bool cut = false; // higher than the largest window: the end is not shown
};

// Whether a caption of this text fits on one line of a window of the
// preferred width; a longer text goes beside its box, where it wraps.
bool captionFitsOneLine(const QString &caption);

// `text` may be null for a question without text. Every document is
// measured as it is, with the program's default font where it names none.
QuestionLayout layOutQuestion(const QTextDocument *text, const QList<QSize> &pictures,
                              const QList<ChoiceLayoutInput> &choices);

} // namespace zorvo
