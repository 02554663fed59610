#pragma once

#include "quiz/componentrecord.h"
#include "quiz/testrecords.h"
#include "records/fontrecord.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <array>

class QFontDialog;
class QLabel;
class QTabWidget;
class QToolButton;

namespace zorvo {

class CaptionField;
class ObjectInspector;
class QuestionWindow;

// The choosers that the "Caption/Image" row opens. The picture store and
// the string editor fill it in; until then a click opens nothing.
class InspectorChoosers {
public:
    virtual ~InspectorChoosers() = default;
    // The test picture store as a modal chooser, opened with the current
    // picture index (-1 for the default picture). It writes the chosen
    // index into the field, or on cancel the index it was opened with.
    virtual void chooseTestPicture(CaptionField &field, int current)
    {
        Q_UNUSED(field)
        Q_UNUSED(current)
    }
    // The string editor, modal, in the mode of its tag: -2 the plain caption
    // text in the field, -1 a new RTF document, n RTF document n. After "Ok"
    // it writes the caption or the document's number into the field.
    virtual void editString(CaptionField &field, int tag)
    {
        Q_UNUSED(field)
        Q_UNUSED(tag)
    }
};

// The inspector's font dialog: face, size, style and one of the sixteen
// standard colours (or the colour the font had), as a Windows font dialog
// offers them. The charset stays what it was.
class InspectorFontDialog : public QDialog {
    Q_OBJECT

public:
    explicit InspectorFontDialog(QWidget *parent = nullptr);

    void setComponentFont(const FontRecord &font);
    FontRecord componentFont() const;

    QFontDialog *fontChooser() const { return m_chooser; }
    QComboBox *colorChooser() const { return m_colors; }

private:
    QFontDialog *m_chooser;
    QComboBox *m_colors;
    FontRecord m_original {};
};

// "Caption/Image": any text for the caption kinds, an RTF index for the
// rich-text kinds, read-only for a picture; a click opens the chooser.
class CaptionField : public QLineEdit {
    Q_OBJECT

public:
    CaptionField(ObjectInspector &inspector, QWidget *parent);
    void change();
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ObjectInspector &m_inspector;
};

// A read-only field showing "Шрифт" in the font it holds, with a button
// that opens the font dialog.
class FontField : public QWidget {
    Q_OBJECT

public:
    FontField(ObjectInspector &inspector, QWidget *parent);

    const FontRecord &componentFont() const { return m_font; }
    void setComponentFont(const FontRecord &font);
    QLineEdit *field() const { return m_field; }
    QToolButton *button() const { return m_button; }

private:
    ObjectInspector &m_inspector;
    QLineEdit *m_field;
    QToolButton *m_button;
    FontRecord m_font {};
};

class HoverFontField : public FontField {
    Q_OBJECT

public:
    using FontField::FontField;
};

// A number field: only digits, "0" when empty.
class NumberField : public QLineEdit {
    Q_OBJECT

public:
    NumberField(ObjectInspector &inspector, QWidget *parent);
    void change();

private:
    ObjectInspector &m_inspector;
};

class TextField : public QLineEdit {
    Q_OBJECT

public:
    TextField(ObjectInspector &inspector, QWidget *parent);
};

// A drop-down list without typing.
class ChoiceField : public QComboBox {
    Q_OBJECT

public:
    ChoiceField(ObjectInspector &inspector, QWidget *parent);
};

// The object inspector: the ten properties of one component of the question
// window. Its refresh, which every change of a component ends with, loads
// the record into the editors, writes them back and applies the record to
// its control: that is how content, pictures and check states reach the
// controls, in every mode and also while the window is hidden.
class ObjectInspector : public QWidget {
    Q_OBJECT

public:
    enum Row {
        ActionRow,
        CaptionRow,
        CursorRow,
        FontRow,
        FontOnEnterRow,
        HeightRow,
        HintRow,
        LeftRow,
        TopRow,
        WidthRow
    };
    static constexpr int RowCount = 10;

    // rtfStrings is the package's store of rich-text strings, whose count
    // the caption field offers.
    ObjectInspector(const QList<RtfDocument> &rtfStrings, QuestionWindow &form, QWidget *parent = nullptr);
    ~ObjectInspector() override;

    void setChoosers(InspectorChoosers *choosers) { m_choosers = choosers ? choosers : &m_noChoosers; }

    void inspectComponent(int recIndex, ComponentRecords &list);
    void fillComponentNames(int recIndex, const ComponentRecords &list);
    void loadInspector();
    void applyInspector();
    void enableInspector(bool on);

    int inspectedIndex() const { return m_inspectedIndex; }
    bool inspectorLive() const { return m_live; }
    // The inspected record, or null when there is none.
    const ComponentRecord *inspectedRecord() const;
    int rtfCount() const;

    QComboBox *componentList() const { return m_componentList; }
    QTabWidget *pages() const { return m_pages; }
    InspectorFontDialog *fontDialog() const { return m_fontDialog; }
    // The rows exist from the first inspectComponent on.
    bool rowsCreated() const { return m_rowsCreated; }
    QLabel *rowName(Row row) const { return m_names[row]; }
    QWidget *rowEditor(Row row) const { return m_editors[row]; }
    ChoiceField *actionCombo() const { return m_action; }
    CaptionField *captionField() const { return m_caption; }
    ChoiceField *cursorCombo() const { return m_cursor; }
    FontField *fontButton() const { return m_font; }
    HoverFontField *fontOnEnterButton() const { return m_fontOnEnter; }
    NumberField *heightEdit() const { return m_height; }
    TextField *hintEdit() const { return m_hint; }
    NumberField *leftEdit() const { return m_left; }
    NumberField *topEdit() const { return m_top; }
    NumberField *widthEdit() const { return m_width; }

    // The handlers of the editors.
    void captionClick();
    void fontButtonPressed(FontField *editor);

private:
    void createRows();
    void componentChosen(int index);

    const QList<RtfDocument> &m_rtfStrings;
    QuestionWindow &m_form;
    InspectorChoosers m_noChoosers;
    InspectorChoosers *m_choosers = &m_noChoosers;
    ComponentRecords *m_inspectedList = nullptr;
    int m_inspectedIndex = 0;
    bool m_live = false;
    bool m_rowsCreated = false;

    QComboBox *m_componentList = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_propertyName = nullptr;
    QWidget *m_propertyValue = nullptr;
    InspectorFontDialog *m_fontDialog = nullptr;
    std::array<QLabel *, RowCount> m_names {};
    std::array<QWidget *, RowCount> m_editors {};
    ChoiceField *m_action = nullptr;
    CaptionField *m_caption = nullptr;
    ChoiceField *m_cursor = nullptr;
    FontField *m_font = nullptr;
    HoverFontField *m_fontOnEnter = nullptr;
    NumberField *m_height = nullptr;
    TextField *m_hint = nullptr;
    NumberField *m_left = nullptr;
    NumberField *m_top = nullptr;
    NumberField *m_width = nullptr;
};

} // namespace zorvo
