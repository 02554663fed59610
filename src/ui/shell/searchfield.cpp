/*
 * Paints the search box and the list of found rows itself, and turns keys, focus and clicks into
 * signals for whoever connects to them; no searching happens here. The list's addRow and setStatus
 * store strings and flags under item roles, and the row delegate reads them back to build a small
 * rich-text document, once to measure a row and again to paint it. The status line is a row like
 * the others except that it cannot be selected, and clicks, keys and focus use that flag to tell
 * it from rows that lead somewhere. setStatus empties the list, so it has to come before the rows
 * are added.
 */
#include "searchfield.h"

#include "search/searchindex.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <cmath>

namespace zorvo {

namespace {

// Left text margin in pixels. The magnifier's handle ends at x = 15.5, so the text starts clear of
// it.
constexpr int IconWidth = 20;

// Plain text with the index's match marks as bold, for rich text.
QString markedToHtml(const QString &text)
{
    // Escaping comes first: after the marks are replaced it would turn the inserted tags into
    // visible text. A less-than sign in the book's own text still shows as itself.
    QString html = text.toHtmlEscaped();
    html.replace(QChar(search::MatchStart), QLatin1String("<b style=\"background:#ffe36e\">"));
    html.replace(QChar(search::MatchEnd), QLatin1String("</b>"));
    html.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return html;
}

// Paints and measures rows through the same layout(), so the height given by sizeHint fits what
// paint draws. The parent must be the list, since sizeHint takes its width from there.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // The base class's paint is not called, so background, selection and focus mark are all
        // drawn here.
        painter->fillRect(option.rect, selected ? QColor(0xDD, 0xE8, 0xF4) : QColor(Qt::white));
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QColor(0x8C, 0xA6, 0xC4));
            // A one-pixel outline reaches one pixel past the rectangle's size; the -1 keeps it
            // inside the row, clear of its neighbours.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        QTextDocument doc;
        layout(doc, option, index);
        // Three pixels on the left match the 6 that layout() takes off the width; two above leave
        // four below of the 6 that sizeHint adds.
        painter->translate(option.rect.topLeft() + QPoint(3, 2));
        doc.drawContents(painter);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Rows span the list: each is as tall as its text at the list's width,
        // the width it is painted at.
        QStyleOptionViewItem row = option;
        if (const auto *view = qobject_cast<const QAbstractItemView *>(parent())) {
            row.rect.setWidth(view->viewport()->width());
        }
        QTextDocument doc;
        layout(doc, row, index);
        // Rounded up so that the last line is not cut: text 31.2 high gives 32 + 6 = 38.
        return QSize(row.rect.width(), int(std::ceil(doc.size().height())) + 6);
    }

private:
    static void layout(QTextDocument &doc, const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        doc.setDefaultFont(option.font);
        doc.setDocumentMargin(0);
        const QString head = index.data(SearchResults::HeadRole).toString();
        const QString text = index.data(SearchResults::TextRole).toString();
        const bool headFirst = index.data(Qt::UserRole).toBool();
        // A row that never had this role set reads as false and gets the small grey head.
        const bool strong = index.data(SearchResults::StrongHeadRole).toBool();
        // An empty head adds no block at all, so the row has no blank line in its place.
        const QString small = head.isEmpty() ? QString()
            : strong ? QStringLiteral("<div style=\"color:#2a5a8c;font-weight:bold\">%1</div>").arg(markedToHtml(head))
                     : QStringLiteral("<div style=\"color:#6b7a8c;font-size:small\">%1</div>").arg(markedToHtml(head));
        const QString main = QStringLiteral("<div style=\"color:#1c2a3a\">%1</div>").arg(markedToHtml(text));
        doc.setHtml(headFirst ? small + main : main + small);
        // Without a width yet, 200 is assumed, giving text 194 wide. A very narrow list, say 30,
        // would leave 24, so the floor of 40 applies.
        const int width = option.rect.width() > 0 ? option.rect.width() : 200;
        doc.setTextWidth(std::max(40, width - 6));
    }
};

} // namespace

SearchField::SearchField(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("SearchField"));
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
    setPlaceholderText(QStringLiteral("Поиск по книге (/ — по содержанию)"));
    setAccessibleName(QStringLiteral("Поиск по книге"));
    setToolTip(QStringLiteral("Поиск по тексту страниц (Ctrl+Shift+F). Слова в любой форме, \"фраза в кавычках\", "
                              "начало слова со звёздочкой: маршрут*. С косой черты \"/\" — поиск по содержанию."));
    setTextMargins(IconWidth, 0, 4, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = palette();
    // paintEvent draws the white box before QLineEdit draws its text; an opaque base colour would
    // cover that box.
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

// An invalid colour leaves the last one in place, and an unchanged one causes no repaint.
void SearchField::setFrameColour(const QColor &colour)
{
    if (colour.isValid() && colour != m_frame) {
        m_frame = colour;
        update();
    }
}

// Stored as given: paintEvent draws the line only from 0 up to but not including 1, so a finished
// 1 hides it just as a negative value does.
void SearchField::setProgress(double progress)
{
    m_progress = progress;
    update();
}

void SearchField::paintEvent(QPaintEvent *event)
{
    {
        // This painter ends with the inner block, because QLineEdit opens its own on the same
        // widget below and two may not be active at once.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel pen on whole pixels, so straight edges stay
        // sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outline;
        outline.addRoundedRect(box, 5, 5);
        p.fillPath(outline, Qt::white);
        if (hasFocus()) {
            // Where the keyboard is: a ring in the colour of the style's focus marks.
            QPainterPath ring;
            ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4.5, 4.5);
            p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
            p.drawPath(ring);
        } else {
            p.setPen(QPen(m_frame, 1));
            p.drawPath(outline);
        }
        // The magnifier.
        const QColor ink = m_frame.darker(160);
        p.setPen(QPen(ink, 1.6));
        const qreal cy = height() / 2.0;
        p.drawEllipse(QPointF(9, cy - 1), 4, 4);
        p.drawLine(QPointF(12, cy + 2), QPointF(15.5, cy + 5.5));
        if (m_progress >= 0 && m_progress < 1) {
            p.setClipPath(outline);
            // The track leaves 4 pixels at each side: a field 208 wide has a track of 200, and
            // progress 0.25 fills 50 of it.
            const qreal w = (width() - 8) * m_progress;
            p.fillRect(QRectF(4, height() - 3, width() - 8, 2), m_frame.lighter(120));
            p.fillRect(QRectF(4, height() - 3, w, 2), QColor(40, 100, 200));
        }
    }
    QLineEdit::paintEvent(event);
}

// Down and Escape stop here and only emit their signals; other keys, Enter included, keep
// QLineEdit's handling.
void SearchField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down) {
        emit downPressed();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Emitted last, so that a slot which changes the selection or focus acts after QLineEdit's own
    // focus handling.
    emit focused();
}

SearchResults::SearchResults(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("SearchResults"));
    setAccessibleName(QStringLiteral("Найденное"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(true);
    setUniformItemSizes(false);
    // Lays the rows out again on a resize, since their heights depend on the width the text wraps
    // at.
    setResizeMode(QListView::Adjust);
    setItemDelegate(new RowDelegate(this));
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 10px; background: white; border: none; }"
                       "QScrollBar::handle:vertical { background: #c8cfd8; min-height: 20px; border-radius: 3px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
    // The flag check keeps the status line from being chosen.
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (item && item->flags() & Qt::ItemIsSelectable) {
            emit chosen(item->data(TargetRole));
        }
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item && item->flags() & Qt::ItemIsSelectable) {
            emit chosen(item->data(TargetRole));
        }
    });
}

void SearchResults::setStatus(const QString &status)
{
    clear();
    auto *item = new QListWidgetItem(this);
    // Enabled but not selectable: this is what marks the row as the status line for the rest of
    // the class.
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(HeadRole, QString());
    item->setData(TextRole, status);
    item->setData(Qt::UserRole, true);
    item->setData(Qt::DisplayRole, QString());
    item->setData(Qt::AccessibleTextRole, status);
}

void SearchResults::addRow(const QString &head, const QString &text, bool headFirst, const QVariant &target)
{
    auto *item = new QListWidgetItem(this);
    item->setData(HeadRole, head);
    item->setData(TextRole, text);
    item->setData(Qt::UserRole, headFirst);
    item->setData(TargetRole, target);
    // The spoken text is kept apart from the painted one, without the match marks and in the order
    // seen: head A and text B give "A — B" with the head first, otherwise "B — A".
    QString spoken = text;
    spoken.remove(QChar(search::MatchStart));
    spoken.remove(QChar(search::MatchEnd));
    QString spokenHead = head;
    spokenHead.remove(QChar(search::MatchStart));
    spokenHead.remove(QChar(search::MatchEnd));
    const QString said = spokenHead.isEmpty() ? spoken
        : headFirst                           ? spokenHead + QStringLiteral(" — ") + spoken
                                              : spoken + QStringLiteral(" — ") + spokenHead;
    item->setData(Qt::AccessibleTextRole, said);
}

int SearchResults::firstChoosableRow() const
{
    for (int i = 0; i < count(); ++i) {
        if (item(i)->flags() & Qt::ItemIsSelectable) {
            return i;
        }
    }
    return -1;
}

void SearchResults::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    // With a status line at row 0 and results from row 1, Up on row 1 leaves the list, while on
    // row 2 it moves up as usual. With nothing to choose, the -1 is raised to 0.
    if (event->key() == Qt::Key_Up && currentRow() <= std::max(0, firstChoosableRow())) {
        emit upFromTop();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SearchResults::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    // More below: the rows fade out at the foot rather than end cut through a line.
    const QScrollBar *bar = verticalScrollBar();
    if (bar->value() < bar->maximum()) {
        QPainter p(viewport());
        // At most a quarter of the view, so that a short list stays readable: 80 high fades over
        // 20, 400 over 28.
        const int height = std::min(28, viewport()->height() / 4);
        const int top = viewport()->height() - height;
        QLinearGradient fade(0, top, 0, top + height);
        fade.setColorAt(0, QColor(255, 255, 255, 0));
        fade.setColorAt(1, Qt::white);
        p.fillRect(QRect(0, top, viewport()->width(), height), fade);
    }
}

void SearchResults::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    viewport()->update(); // the fade stays at the foot, not moved with the rows
}

void SearchResults::focusInEvent(QFocusEvent *event)
{
    // Reached by Tab: the keyboard is on a row, where its mark shows.
    if (!currentItem() || !(currentItem()->flags() & Qt::ItemIsSelectable)) {
        // Set before the base class handles the focus, as it picks a current row itself when there
        // is none. If there is only a status line, row 0 takes the mark.
        const int first = firstChoosableRow();
        setCurrentRow(first >= 0 ? first : 0);
    }
    QListWidget::focusInEvent(event);
}

} // namespace zorvo
