#pragma once

#include <QColor>
#include <QLineEdit>

class QAction;

namespace zorvo {

// A field with a button at its right end: the colour, font and page
// pickers of the authoring windows. A colour field shows its colour as its
// background; a font field shows its text in its font. The text cannot be
// typed into; the button (or Space, F4 or Alt+Down while the field has the
// keyboard) asks for a new value.
class ButtonEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit ButtonEdit(const QString &text, QWidget *parent = nullptr);

    // A page field takes typing as well as the button.
    void setEditable(bool editable);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QAction *buttonAction() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *m_button = nullptr;
    QColor m_color;
};

} // namespace zorvo
