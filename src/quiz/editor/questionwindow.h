#pragma once

#include "components.h"

#include "quiz/model/componentlinks.h"
#include "quiz/model/componentrules.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;

namespace zorvo {

struct AppState;
class TObjectInspector;

// What the question window asks of the test editor while questions are
// designed. The editor fills it in; until then nothing is placed or docked.
class DesignFormEditor {
public:
    virtual ~DesignFormEditor() = default;
    // The kind (0-5) of the palette button that is down, which the editor
    // then releases; -1 when none is down.
    virtual int TakePaletteKind() { return -1; }
    // Where the window goes to stay docked under the editor, or none.
    virtual std::optional<QPoint> DockPosition() const { return std::nullopt; }
};

// The question window: one question at a time, as records in LiveComponents
// paired with live controls in six arrays, one per kind. The same window is
// the design surface of the test editor and the question of a test run.
class Tdesignform : public QWidget {
    Q_OBJECT

public:
    explicit Tdesignform(AppState &state, QWidget *parent = nullptr);
    ~Tdesignform() override;

    AppState &state() const { return m_state; }
    void setRunActions(TestRunActions *actions) { m_actions = actions ? actions : &m_noActions; }
    TestRunActions &runActions() const { return *m_actions; }
    void setEditor(DesignFormEditor *editor) { m_editor = editor ? editor : &m_noEditor; }
    // The inspector that every change of a component refreshes; it lives
    // as long as the window.
    TObjectInspector &objectInspector() const { return *m_inspector; }

    // The records of the components on the window, in placement order.
    Tcomponents &LiveComponents() { return m_links.records(); }
    const Tcomponents &LiveComponents() const { return m_links.records(); }
    // The transfer list: the last question after ParkComponents, the next
    // one before RestoreComponents.
    Tcomponents ParkedComponents;

    int controlCount(ComponentKind kind) const { return m_links.controlCount(kind); }
    TestComponent *control(ComponentKind kind, int c) const;
    TestComponent *controlOfRecord(int i) const;
    QList<testButton *> TestButtons() const { return controls<testButton>(ComponentKind::Button); }
    QList<testCheckbox *> TestCheckBoxes() const { return controls<testCheckbox>(ComponentKind::CheckBox); }
    QList<testRadioButton *> TestRadioButtons() const { return controls<testRadioButton>(ComponentKind::RadioButton); }
    QList<TestEdit *> TestEdits() const { return controls<TestEdit>(ComponentKind::Edit); }
    QList<TestLabel *> TestLabels() const { return controls<TestLabel>(ComponentKind::Label); }
    QList<TestImage *> TestImages() const { return controls<TestImage>(ComponentKind::Image); }
    // True when every record and control link holds.
    bool linksConsistent() const { return m_links.consistent(); }

    // A component of kind 0-5 with its defaults, top-left at x, y.
    int PlaceNewComponent(int kind, int x, int y);
    // Appends the record, creates its control and reads it back; returns
    // its record index.
    int AddComponent(const TComponentRec &record);
    // The control of a record of one of the six kinds; returns its index in
    // its kind's array.
    int CreateControl(const TComponentRec &record, int recIndex);
    // Control to record, then the inspector's refresh.
    void ReadComponentRec(int recIndex, TestComponent *control);
    // Record to control, and the record stored at its index.
    void ApplyComponentRec(int recIndex, TComponentRec record);
    void DeleteComponent(int recIndex);
    void RemoveControl(ComponentKind kind, int controlIndex);
    // ParkedComponents := a private copy of the window's records; then the
    // window is emptied.
    void ParkComponents();
    // Adds every record of ParkedComponents, in order.
    void RestoreComponents();

    // The mouse and keyboard state of the editor, shared by all components.
    ComponentEditState &editState() { return m_editState; }
    bool Frozen() const { return m_editState.Frozen; }
    void setFrozen(bool frozen) { m_editState.Frozen = frozen; }

    // The font placed components take, and the window's colour.
    const TFontRec &windowFontRec() const { return m_windowFont; }
    QColor windowColor() const;
    // The test picture store's default picture, shown for "-1" and for an
    // index that names no picture.
    const QImage &defaultPicture() const { return m_defaultPicture; }
    void setDefaultPicture(const QImage &picture) { m_defaultPicture = picture; }
    static QImage drawDefaultPicture();

    QMenu *PopupMenu1() const { return m_popupMenu; }
    QAction *N1() const { return m_deleteAction; }
    // The record index that the last right-click stored; -1 = none.
    int popupTag() const { return m_popupTag; }
    void popupComponentMenu(int recIndex, const QPoint &globalPos);

    // The time strip and the question timer of a run; hidden and stopped
    // until a timed run uses them.
    QFrame *TimePanel() const { return m_timePanel; }
    QLabel *Label1() const { return m_timeLabel; }
    QTimer *QuestionTimer() const { return m_questionTimer; }
    int questionTimerTag = 0; // remaining seconds
    QTimer *designformtimer() const { return m_dockTimer; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    template<class C> QList<C *> controls(ComponentKind kind) const
    {
        QList<C *> list;
        for (int c = 0; c < m_links.controlCount(kind); ++c) {
            list.append(static_cast<C *>(control(kind, c)));
        }
        return list;
    }
    TestComponent *newControl(ComponentKind kind);
    void applyRichText(TestRichText &box, const TComponentRec &record);
    void applyPicture(TestImage &image, const TComponentRec &record);
    QColor richBackground(ComponentKind kind, const TComponentRec &record) const;
    void dock();

    AppState &m_state;
    TestRunActions m_noActions;
    TestRunActions *m_actions = &m_noActions;
    DesignFormEditor m_noEditor;
    DesignFormEditor *m_editor = &m_noEditor;
    ComponentLinks m_links;
    ComponentEditState m_editState;
    TFontRec m_windowFont;
    QImage m_defaultPicture;
    QMenu *m_popupMenu = nullptr;
    QAction *m_deleteAction = nullptr;
    int m_popupTag = -1;
    QFrame *m_timePanel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QTimer *m_questionTimer = nullptr;
    QTimer *m_dockTimer = nullptr;
    std::unique_ptr<TObjectInspector> m_inspector;
};

} // namespace zorvo
