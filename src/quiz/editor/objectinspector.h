#pragma once

#include "quiz/model/componentrecord.h"
#include "quiz/model/testrecords.h"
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

class TCaptionCombo;
class TObjectInspector;
class Tdesignform;

// The choosers that the "Caption/Image" row opens. The picture store and
// the string editor fill it in; until then a click opens nothing.
class InspectorChoosers {
public:
    virtual ~InspectorChoosers() = default;
    // The test picture store as a modal chooser, opened with the current
    // picture index (-1 for the default picture). It writes the chosen
    // index into the field, or on cancel the index it was opened with.
    virtual void ChooseTestPicture(TCaptionCombo &field, int current)
    {
        Q_UNUSED(field)
        Q_UNUSED(current)
    }
    // The string editor, modal, in the mode of its tag: -2 the plain caption
    // text in the field, -1 a new RTF document, n RTF document n. After "Ok"
    // it writes the caption or the document's number into the field.
    virtual void EditString(TCaptionCombo &field, int tag)
    {
        Q_UNUSED(field)
        Q_UNUSED(tag)
    }
};

// The inspector's font dialog: face, size, style and one of the sixteen
// standard colours (or the colour the font had), as a Windows font dialog
// offers them. The charset stays what it was.
class TFontDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFontDialog(QWidget *parent = nullptr);

    void setComponentFont(const TFontRec &font);
    TFontRec componentFont() const;

    QFontDialog *fontChooser() const { return m_chooser; }
    QComboBox *colorChooser() const { return m_colors; }

private:
    QFontDialog *m_chooser;
    QComboBox *m_colors;
    TFontRec m_original {};
};

// "Caption/Image": any text for the caption kinds, an RTF index for the
// rich-text kinds, read-only for a picture; a click opens the chooser.
class TCaptionCombo : public QLineEdit {
    Q_OBJECT

public:
    TCaptionCombo(TObjectInspector &inspector, QWidget *parent);
    void Change();
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TObjectInspector &m_inspector;
};

// A read-only field showing "Шрифт" in the font it holds, with a button
// that opens the font dialog.
class TObjFontButton : public QWidget {
    Q_OBJECT

public:
    TObjFontButton(TObjectInspector &inspector, QWidget *parent);

    const TFontRec &componentFont() const { return m_font; }
    void setComponentFont(const TFontRec &font);
    QLineEdit *field() const { return m_field; }
    QToolButton *button() const { return m_button; }

private:
    TObjectInspector &m_inspector;
    QLineEdit *m_field;
    QToolButton *m_button;
    TFontRec m_font {};
};

class TObjFontButtonEnter : public TObjFontButton {
    Q_OBJECT

public:
    using TObjFontButton::TObjFontButton;
};

// A number field: only digits, "0" when empty.
class TObjEdit : public QLineEdit {
    Q_OBJECT

public:
    TObjEdit(TObjectInspector &inspector, QWidget *parent);
    void Change();

private:
    TObjectInspector &m_inspector;
};

class TSimpleEdit : public QLineEdit {
    Q_OBJECT

public:
    TSimpleEdit(TObjectInspector &inspector, QWidget *parent);
};

// A drop-down list without typing.
class TSimpleCombo : public QComboBox {
    Q_OBJECT

public:
    TSimpleCombo(TObjectInspector &inspector, QWidget *parent);
};

// The object inspector: the ten properties of one component of the question
// window. Its refresh, which every change of a component ends with, loads
// the record into the editors, writes them back and applies the record to
// its control: that is how content, pictures and check states reach the
// controls, in every mode and also while the window is hidden.
class TObjectInspector : public QWidget {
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
    TObjectInspector(const QList<stringstream> &rtfStrings, Tdesignform &form, QWidget *parent = nullptr);
    ~TObjectInspector() override;

    void setChoosers(InspectorChoosers *choosers) { m_choosers = choosers ? choosers : &m_noChoosers; }

    void InspectComponent(int recIndex, Tcomponents &list);
    void FillComponentNames(int recIndex, const Tcomponents &list);
    void LoadInspector();
    void ApplyInspector();
    void EnableInspector(bool on);

    int InspectedIndex() const { return m_inspectedIndex; }
    bool InspectorLive() const { return m_live; }
    // The inspected record, or null when there is none.
    const TComponentRec *inspectedRecord() const;
    int rtfCount() const;

    QComboBox *compname() const { return m_compname; }
    QTabWidget *pages() const { return m_pages; }
    TFontDialog *OblinspFontDialog() const { return m_fontDialog; }
    // The rows exist from the first InspectComponent on.
    bool rowsCreated() const { return m_rowsCreated; }
    QLabel *rowName(Row row) const { return m_names[row]; }
    QWidget *rowEditor(Row row) const { return m_editors[row]; }
    TSimpleCombo *actionCombo() const { return m_action; }
    TCaptionCombo *captionField() const { return m_caption; }
    TSimpleCombo *cursorCombo() const { return m_cursor; }
    TObjFontButton *fontButton() const { return m_font; }
    TObjFontButtonEnter *fontOnEnterButton() const { return m_fontOnEnter; }
    TObjEdit *heightEdit() const { return m_height; }
    TSimpleEdit *hintEdit() const { return m_hint; }
    TObjEdit *leftEdit() const { return m_left; }
    TObjEdit *topEdit() const { return m_top; }
    TObjEdit *widthEdit() const { return m_width; }

    // The handlers of the editors.
    void CaptionClick();
    void FontButtonPressed(TObjFontButton *editor);

private:
    void createRows();
    void compnameChange(int index);

    const QList<stringstream> &m_rtfStrings;
    Tdesignform &m_form;
    InspectorChoosers m_noChoosers;
    InspectorChoosers *m_choosers = &m_noChoosers;
    Tcomponents *m_inspectedList = nullptr;
    int m_inspectedIndex = 0;
    bool m_live = false;
    bool m_rowsCreated = false;

    QComboBox *m_compname = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_propertyName = nullptr;
    QWidget *m_propertyValue = nullptr;
    TFontDialog *m_fontDialog = nullptr;
    std::array<QLabel *, RowCount> m_names {};
    std::array<QWidget *, RowCount> m_editors {};
    TSimpleCombo *m_action = nullptr;
    TCaptionCombo *m_caption = nullptr;
    TSimpleCombo *m_cursor = nullptr;
    TObjFontButton *m_font = nullptr;
    TObjFontButtonEnter *m_fontOnEnter = nullptr;
    TObjEdit *m_height = nullptr;
    TSimpleEdit *m_hint = nullptr;
    TObjEdit *m_left = nullptr;
    TObjEdit *m_top = nullptr;
    TObjEdit *m_width = nullptr;
};

} // namespace zorvo
