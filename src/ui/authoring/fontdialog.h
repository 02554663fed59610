#pragma once

#include "records/fontrecord.h"

#include <QDialog>

class QColorDialog;
class QFontDialog;

namespace zorvo {

class ButtonEdit;

// The font of a caption: face, size and style from the toolkit's font
// chooser, and the text's colour from its colour dialog. The charset and a
// face left as it was keep what the stored font had.
class FontColourDialog : public QDialog {
    Q_OBJECT

public:
    explicit FontColourDialog(QWidget *parent = nullptr);

    void setFontRec(const FontRecord &font);
    FontRecord fontRec() const;

    QFontDialog *fontChooser() const { return m_chooser; }
    ButtonEdit *colorField() const { return m_color; }
    QColorDialog *colorDialog();

private:
    void chooseColor();

    QFontDialog *m_chooser = nullptr;
    ButtonEdit *m_color = nullptr;
    QColorDialog *m_colorDialog = nullptr;
    FontRecord m_original {};
    std::int32_t m_colorValue = 0;
};

} // namespace zorvo
