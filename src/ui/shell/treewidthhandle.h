#pragma once

#include <QWidget>

#include <functional>

namespace zorvo {

// The edge between the tree and the page: dragging it asks for a new width
// of the tree, the width it had when the drag began plus the distance dragged.
class TreeWidthHandle : public QWidget {
    Q_OBJECT

public:
    explicit TreeWidthHandle(QWidget *parent = nullptr);

    // The tree's width when a drag begins.
    void setWidthAtStart(std::function<int()> width) { m_widthAtStart = std::move(width); }

signals:
    void widthDragged(int width);
    void dragFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<int()> m_widthAtStart;
    int m_startX = 0;
    int m_startWidth = 0;
    bool m_dragging = false;
};

} // namespace zorvo
