#pragma once

#include <QLineEdit>
#include <QListWidget>

namespace zorvo {

// The search field of the top panel, drawn like the shell's frames: a white
// box in the colour of the frame lines with a magnifier, in the shell's
// font; a thin line along its foot shows how far the index has got.
class SearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

    // The colour of the frame, taken from the look's frame line picture.
    void setFrameColour(const QColor &colour);
    // 0..1 while the index is being brought up to date; below 0 when not.
    void setProgress(double progress);

signals:
    void downPressed();
    void escapePressed();
    void focused();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QColor m_frame { 0xA9, 0xB8, 0xC8 };
    double m_progress = -1;
};

// The list shown in place of the tree: search results (a caption over a
// snippet with its matches in bold) or the tree's items that the filter
// keeps (their parents' captions over their own).
class SearchResults : public QListWidget {
    Q_OBJECT

public:
    enum Role { HeadRole = Qt::UserRole + 1, TextRole, TargetRole, StrongHeadRole };

    explicit SearchResults(QWidget *parent = nullptr);

    // A line above the rows: what was found, or why nothing is shown.
    void setStatus(const QString &status);
    // A row: the head in small grey (may be empty), the text below; text is
    // plain except for the matches, marked as the index marks them.
    void addRow(const QString &head, const QString &text, bool headFirst, const QVariant &target);
    // The first row that leads somewhere, below the status line; -1 if none.
    int firstChoosableRow() const;

signals:
    void chosen(const QVariant &target);
    void upFromTop();
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
};

} // namespace zorvo
