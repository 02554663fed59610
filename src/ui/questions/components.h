#pragma once

#include "quiz/componentlinks.h"
#include "quiz/componentrules.h"
#include "records/fontrecord.h"

#include <QByteArray>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <cstdint>

class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

namespace zorvo {

class QuestionWindow;

// The part every question component shares: its link to its record, its
// pointer shape and font kept as the record stores them, and the mouse,
// keyboard, focus and hover handling in the editor and during a test. The
// kinds differ only by their traits (componentrules.h) and a few hooks.
class TestComponent : public ComponentLink {
public:
    virtual ~TestComponent();

    ComponentKind kind() const { return m_kind; }
    const ComponentKindTraits &traits() const { return kindTraits(m_kind); }
    QWidget *widget() const { return m_widget; }
    // Where the pointer is: the control, or the viewport of a rich-text box.
    // Mouse coordinates are this widget's.
    QWidget *mouseSurface() const { return m_surface; }

    std::int16_t cursorCode() const { return m_cursorCode; }
    void setCursorCode(std::int16_t code);
    const FontRecord &componentFont() const { return m_font; }
    void setComponentFont(const FontRecord &font);
    QString hintText() const;
    void setHintText(const QString &hint);

    ComponentBounds bounds() const;
    // Pictures keep the size of their picture and labels the height of their
    // font, whatever is asked.
    virtual void setBounds(const ComponentBounds &bounds);

    // The caption kinds' text, a picture's index; nothing for rich text.
    virtual QString captionText() const { return QString(); }
    virtual void setCaptionText(const QString &text) { Q_UNUSED(text) }
    virtual bool checkState() const { return false; }
    virtual void setCheckState(bool checked) { Q_UNUSED(checked) }

protected:
    TestComponent(QuestionWindow &form, ComponentKind kind, QWidget *self, QWidget *surface);

    void setMouseSurface(QWidget *surface);

    // The key handlers return whether the platform's own handling follows.
    void componentMousePress(QMouseEvent *event);
    void componentMouseMove(QMouseEvent *event);
    void componentMouseRelease(QMouseEvent *event);
    void componentEnter();
    void componentLeave();
    bool componentKeyPress(QKeyEvent *event);
    bool componentKeyRelease(QKeyEvent *event);
    void componentFocusIn();
    void componentFocusOut(QFocusEvent *event);
    // A check box or radio button clicked during a test, by mouse or keys.
    void componentAnswered();
    void componentMenuKey();

    bool editing() const;
    // The live record, or null when the link is stale.
    const ComponentRecord *record() const;
    // The text colour of a font goes to the control's palette; the rich-text
    // kinds take their colour as background instead.
    virtual void applyFontColor(const QColor &color);

    QuestionWindow &m_form;

private:
    ComponentKind m_kind;
    QWidget *m_widget;
    QWidget *m_surface;
    std::int16_t m_cursorCode = 0;
    FontRecord m_font {};
    bool m_focused = false;
};

// One control class per kind on its platform control; every handler goes to
// the shared part.
template<class Base> class TestControl : public Base, public TestComponent {
protected:
    TestControl(QuestionWindow &form, ComponentKind kind, QWidget *parent)
        : Base(parent)
        , TestComponent(form, kind, this, this)
    {
    }

    // A component takes its own presses: they never reach the window, where
    // a press places a new component.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!traits().richText) {
            Base::mousePressEvent(event);
        }
        componentMousePress(event);
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!traits().richText) {
            Base::mouseMoveEvent(event);
        }
        componentMouseMove(event);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QPointer<QWidget> alive(this);
        if (!traits().richText) {
            Base::mouseReleaseEvent(event); // a click may end the question
        }
        if (alive) {
            componentMouseRelease(event);
        }
        event->accept();
    }
    void enterEvent(QEnterEvent *event) override
    {
        Base::enterEvent(event);
        componentEnter();
    }
    void leaveEvent(QEvent *event) override
    {
        Base::leaveEvent(event);
        componentLeave();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (componentKeyPress(event)) {
            Base::keyPressEvent(event);
        }
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        if (componentKeyRelease(event)) {
            Base::keyReleaseEvent(event);
        }
    }
    void focusInEvent(QFocusEvent *event) override
    {
        Base::focusInEvent(event);
        componentFocusIn();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        Base::focusOutEvent(event);
        componentFocusOut(event);
    }
    // The question window's pop-up menu is the only one; the right button
    // opens it on its press, the menu key here.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (event->reason() == QContextMenuEvent::Keyboard) {
            componentMenuKey();
        }
        event->accept();
    }
};

// A push button; during a test its record's Action runs on a click.
class TestButton : public TestControl<QPushButton> {
    Q_OBJECT

public:
    explicit TestButton(QuestionWindow &form, QWidget *parent);

    QString captionText() const override { return text(); }
    void setCaptionText(const QString &text) override { setText(text); }

    void runAction();
};

class TestCheckBox : public TestControl<QCheckBox> {
    Q_OBJECT

public:
    explicit TestCheckBox(QuestionWindow &form, QWidget *parent);

    QString captionText() const override { return text(); }
    void setCaptionText(const QString &text) override { setText(text); }
    bool checkState() const override { return isChecked(); }
    void setCheckState(bool checked) override { setChecked(checked); }
};

// All the radio buttons of a question are one group: they share the window.
class TestRadioButton : public TestControl<QRadioButton> {
    Q_OBJECT

public:
    explicit TestRadioButton(QuestionWindow &form, QWidget *parent);

    QString captionText() const override { return text(); }
    void setCaptionText(const QString &text) override { setText(text); }
    bool checkState() const override { return isChecked(); }
    void setCheckState(bool checked) override;
};

// What the two rich-text kinds share: a read-only box whose content is an
// RTF document of the package and whose font colour is its background.
class TestRichText : public TestControl<QTextEdit> {
public:
    // Shows the RTF document; the same bytes again change nothing.
    void showRtf(const QByteArray &rtf);
    void clearContent();
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

protected:
    TestRichText(QuestionWindow &form, ComponentKind kind, QWidget *parent);
    void applyFontColor(const QColor &color) override { Q_UNUSED(color) }

private:
    QByteArray m_shownRtf;
    bool m_showsRtf = false;
};

class TestEdit : public TestRichText {
    Q_OBJECT

public:
    explicit TestEdit(QuestionWindow &form, QWidget *parent);
};

// A borderless rich-text line whose height follows its font.
class TestLabel : public TestRichText {
    Q_OBJECT

public:
    explicit TestLabel(QuestionWindow &form, QWidget *parent);

    void setBounds(const ComponentBounds &bounds) override;
    int autoHeight() const;

protected:
    void changeEvent(QEvent *event) override;
};

// A picture that takes the size of its picture; not focusable.
class TestImage : public TestControl<QLabel> {
    Q_OBJECT

public:
    explicit TestImage(QuestionWindow &form, QWidget *parent);

    // The control's copy of its record's Caption: the picture's index.
    QString pictureIndex;

    QString captionText() const override { return pictureIndex; }
    void setCaptionText(const QString &text) override { pictureIndex = text; }
    void setBounds(const ComponentBounds &bounds) override;
    void showPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

private:
    QImage m_picture;
};

} // namespace zorvo
