/*
 * Edits a stored font: setFontRec() loads the record into the font chooser and the colour field,
 * fontRec() builds a record from them. The original record is kept, because the chooser works with
 * installed faces and point sizes; a name or size that the user left alone is taken from it
 * instead of being converted there and back. The colour is held as its stored number beside the
 * field.
 */
#include "fontdialog.h"

#include "buttonedit.h"
#include "records/colour.h"
#include "widgets/fontchooser.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorvo {

FontColourDialog::FontColourDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Шрифт"));
    setModal(true);
    m_chooser = new EmbeddedFontChooser(this);
    m_chooser->setObjectName(QStringLiteral("FontChooser"));
    m_color = new TButtonEdit(QStringLiteral("Цвет"), this);
    m_color->setObjectName(QStringLiteral("FontColorEdit"));
    m_color->setAccessibleName(QStringLiteral("Цвет шрифта"));
    connect(m_color, &TButtonEdit::buttonClicked, this, &FontColourDialog::chooseColor);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true); // Enter anywhere in the dialog
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *colorRow = new QFormLayout;
    colorRow->addRow(QStringLiteral("Цвет:"), m_color);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_chooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

void FontColourDialog::setFontRec(const TFontRec &font)
{
    m_original = font;
    // The chooser lists installed faces: it is shown the face a stored
    // name resolves to.
    QFont shown = FontFromRec(font).font;
    // QFontInfo tells which font is really used, which may be a substitute for the one asked for.
    const QFontInfo resolved(shown);
    shown.setFamily(resolved.family());
    shown.setStyleName(resolved.styleName());
    // pointSize() is -1 for a font sized in pixels.
    if (shown.pointSize() <= 0) {
        shown.setPointSizeF(resolved.pointSizeF()); // a size stored in pixels
    }
    m_chooser->setCurrentFont(shown);
    m_colorValue = font.Color;
    m_color->setColor(TColor::toQColor(m_colorValue));
}

TFontRec FontColourDialog::fontRec() const
{
    TFont f;
    f.font = m_chooser->currentFont();
    f.charset = m_original.Charset;
    TFontRec rec = FontToRec(f);
    const TFont original = FontFromRec(m_original);
    // Compared with the resolved family, the one setFontRec() showed: a substitute left in place
    // does not replace the stored name.
    if (f.font.family() == QFontInfo(original.font).family()) {
        rec.Name = m_original.Name; // a face left as it was keeps its stored name
    }
    // Resolved point sizes are compared, so a size stored in pixels can match too.
    if (QFontInfo(f.font).pointSizeF() == QFontInfo(original.font).pointSizeF()) {
        rec.Size = m_original.Size; // and a size left as it was its stored size
    }
    rec.Color = m_colorValue;
    return rec;
}

// Made on first use and then reused; this dialog is its parent and deletes it.
QColorDialog *FontColourDialog::colorDialog()
{
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(this);
        m_colorDialog->setObjectName(QStringLiteral("ColorDialog"));
        m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
    }
    return m_colorDialog;
}

void FontColourDialog::chooseColor()
{
    QColorDialog *colors = colorDialog();
    colors->setCurrentColor(m_color->color());
    // The shown colours are compared, so an unchanged one leaves m_colorValue alone; a stored
    // system colour would otherwise become a plain one.
    if (colors->exec() == QDialog::Accepted && colors->currentColor() != m_color->color()) {
        m_colorValue = TColor::fromQColor(colors->currentColor());
        m_color->setColor(TColor::toQColor(m_colorValue));
    }
}

} // namespace zorvo
