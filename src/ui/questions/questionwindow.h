#pragma once

#include "components.h"

#include "quiz/componentlinks.h"
#include "quiz/componentrules.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QWindow;

namespace zorvo {

struct Session;
struct TestPackage;
struct TestRun;
class ObjectInspector;

// What the question window asks of the test editor while questions are
// designed. Without one nothing is placed or docked.
class QuestionWindowHost {
public:
    virtual ~QuestionWindowHost() = default;
    // The kind of the palette button that is down, which the editor then
    // releases; none when no button is down.
    virtual std::optional<ComponentKind> takePaletteKind() = 0;
    // Where the window goes to stay docked under the editor, or none.
    virtual std::optional<QPoint> dockPosition() const = 0;
};

// What the question window asks before it closes while tests are taken (its
// close box, a "Quit" button, the organizer's close). Returning false keeps
// it open; without a rule it closes.
class QuestionCloseRule {
public:
    virtual ~QuestionCloseRule() = default;
    virtual bool questionWindowCloseRequested() = 0;
};

// The question window: one question at a time, as records in liveComponents
// paired with live controls in six arrays, one per kind. The same window is
// the design surface of the test editor and the question of a test run.
class QuestionWindow : public QWidget {
    Q_OBJECT

public:
    // It shows the package's questions, pictures and rich text; the session
    // tells editing from taking, the run whether the analysis is shown.
    QuestionWindow(const TestPackage &tests, const Session &session, const TestRun &run, QWidget *parent = nullptr);
    ~QuestionWindow() override;

    // Tests are being edited rather than taken.
    bool editing() const;
    void setCloseRule(QuestionCloseRule *rule) { m_closeRule = rule; }
    void setEditor(QuestionWindowHost *editor) { m_editor = editor; }
    // The inspector that every change of a component refreshes; it lives
    // as long as the window.
    ObjectInspector &objectInspector() const { return *m_inspector; }

    // The records of the components on the window, in placement order.
    ComponentRecords &liveComponents() { return m_links.records(); }
    const ComponentRecords &liveComponents() const { return m_links.records(); }
    // The transfer list: the last question after parkComponents, the next
    // one before restoreComponents.
    ComponentRecords parkedComponents;

    int controlCount(ComponentKind kind) const { return m_links.controlCount(kind); }
    TestComponent *control(ComponentKind kind, int c) const;
    TestComponent *controlOfRecord(int i) const;
    QList<TestButton *> testButtons() const { return controls<TestButton>(ComponentKind::Button); }
    QList<TestCheckBox *> testCheckBoxes() const { return controls<TestCheckBox>(ComponentKind::CheckBox); }
    QList<TestRadioButton *> testRadioButtons() const { return controls<TestRadioButton>(ComponentKind::RadioButton); }
    QList<TestEdit *> testEdits() const { return controls<TestEdit>(ComponentKind::Edit); }
    QList<TestLabel *> testLabels() const { return controls<TestLabel>(ComponentKind::Label); }
    QList<TestImage *> testImages() const { return controls<TestImage>(ComponentKind::Image); }
    // True when every record and control link holds.
    bool linksConsistent() const { return m_links.consistent(); }

    // A component of the kind with its defaults, top-left at x, y; returns
    // its record index.
    int placeNewComponent(ComponentKind kind, int x, int y);
    // Appends the record, creates its control and reads it back; returns
    // its record index.
    int addComponent(const ComponentRecord &record);
    // The control of a record of one of the six kinds; returns its index in
    // its kind's array.
    int createControl(const ComponentRecord &record, int recIndex);
    // Control to record, then the inspector's refresh.
    void readComponentRecord(int recIndex, TestComponent *control);
    // Record to control, and the record stored at its index.
    void applyComponentRecord(int recIndex, ComponentRecord record);
    void deleteComponent(int recIndex);
    void removeControl(ComponentKind kind, int controlIndex);
    // parkedComponents := a private copy of the window's records; then the
    // window is emptied.
    void parkComponents();
    // Adds every record of parkedComponents, in order.
    void restoreComponents();
    // The author changed the components since the window last took them from
    // a question (restoreComponents) or gave them up (parkComponents).
    bool componentsChanged() const { return !sameDesign(liveComponents(), m_transferred); }

    // The mouse and keyboard state of the editor, shared by all components.
    ComponentEditState &editState() { return m_editState; }
    bool frozen() const { return m_editState.frozen; }
    void setFrozen(bool frozen) { m_editState.frozen = frozen; }

    // The font placed components take, and the window's colour.
    const FontRecord &windowFontRec() const { return m_windowFont; }
    QColor windowColor() const;
    // The test picture store's default picture, shown for "-1" and for an
    // index that names no picture.
    const QImage &defaultPicture() const { return m_defaultPicture; }
    void setDefaultPicture(const QImage &picture) { m_defaultPicture = picture; }
    static QImage drawDefaultPicture();

    QMenu *popupMenu() const { return m_popupMenu; }
    QAction *deleteAction() const { return m_deleteAction; }
    // The record index that the last right-click stored; -1 = none.
    int popupTag() const { return m_popupTag; }
    void popupComponentMenu(int recIndex, const QPoint &globalPos);

    // The time strip of a run; hidden until a timed run shows it.
    QFrame *timePanel() const { return m_timePanel; }
    QLabel *timeLabel() const { return m_timeLabel; }

    // Moves the window to where the editor docks it, while tests are edited.
    // The editor calls it when it moves or changes its size.
    void dockToEditor();

    // A button whose Action is "NextQ" was clicked during a run.
    void pressNextQuestion() { emit nextQuestionClicked(); }

    // A question's size is the window's outer size, its frame included: the
    // client area is what the window manager's frame leaves of it. A window
    // not yet framed counts as having none; once its frame is drawn (or
    // changes) the client area is put right and frameArrived() says so.
    void setOuterSize(QSize outer, bool fixed);
    // The frame the window manager draws around the window now.
    QMargins windowFrame() const;
    // RTF document n was rewritten in place: every input field and label
    // on the window that shows it shows it anew.
    void showRewrittenRtf(int n);

signals:
    void nextQuestionClicked();
    void frameArrived();
    // The window is being shown; while editing it has taken the current
    // question's size already.
    void showing();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyOuterSize();
    template<class C> QList<C *> controls(ComponentKind kind) const
    {
        QList<C *> list;
        for (int c = 0; c < m_links.controlCount(kind); ++c) {
            list.append(static_cast<C *>(control(kind, c)));
        }
        return list;
    }
    TestComponent *newControl(ComponentKind kind);
    void applyRichText(TestRichText &box, const ComponentRecord &record);
    void applyPicture(TestImage &image, const ComponentRecord &record);
    QColor richBackground(ComponentKind kind, const ComponentRecord &record) const;
    bool showsAnswers() const;

    const TestPackage &m_tests;
    const Session &m_session;
    const TestRun &m_run;
    QuestionCloseRule *m_closeRule = nullptr;
    QuestionWindowHost *m_editor = nullptr;
    ComponentLinks m_links;
    ComponentRecords m_transferred; // the components as the last park or restore left them
    ComponentEditState m_editState;
    FontRecord m_windowFont;
    QImage m_defaultPicture;
    QMenu *m_popupMenu = nullptr;
    QAction *m_deleteAction = nullptr;
    int m_popupTag = -1;
    QFrame *m_timePanel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QSize m_outerSize; // the question's, while one is shown
    bool m_fixedSize = false;
    QMargins m_frameUsed; // the frame the client area was last fitted to
    QPointer<QWindow> m_watchedHandle; // told when the window comes on screen
    std::unique_ptr<ObjectInspector> m_inspector;
};

} // namespace zorvo
