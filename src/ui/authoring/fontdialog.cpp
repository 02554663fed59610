/*
 * Edits one stored font record with the toolkit's font chooser and a colour field. The caller
 * loads the record with setFontRec, runs the dialog and reads the result with fontRec. m_original
 * keeps the loaded record, so that fontRec can give back stored values which the chooser would
 * otherwise turn into resolved ones, and m_colorValue keeps the stored colour apart from the
 * colour shown.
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
    m_color = new ButtonEdit(QStringLiteral("Цвет"), this);
    m_color->setObjectName(QStringLiteral("FontColorEdit"));
    m_color->setAccessibleName(QStringLiteral("Цвет шрифта"));
    connect(m_color, &ButtonEdit::buttonClicked, this, &FontColourDialog::chooseColor);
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

void FontColourDialog::setFontRec(const FontRecord &font)
{
    m_original = font;
    // The chooser lists installed faces: it is shown the face a stored
    // name resolves to.
    QFont shown = fontFromRec(font).font;
    const QFontInfo resolved(shown);
    shown.setFamily(resolved.family());
    shown.setStyleName(resolved.styleName());
    // pointSize is -1 for a font set in pixels, so the chooser gets the resolved point size
    // instead.
    if (shown.pointSize() <= 0) {
        shown.setPointSizeF(resolved.pointSizeF()); // a size stored in pixels
    }
    m_chooser->setCurrentFont(shown);
    m_colorValue = font.color;
    m_color->setColor(StoredColour::toQColor(m_colorValue));
}

FontRecord FontColourDialog::fontRec() const
{
    ControlFont f;
    f.font = m_chooser->currentFont();
    f.charset = m_original.charset;
    FontRecord rec = fontToRec(f);
    // The chooser was given the resolved face and size, so its answer is compared with what the
    // stored font resolves to, not with the stored name or number. Without this, pressing Ok
    // unchanged could replace the stored name of a substituted face or turn a pixel size into
    // points.
    const ControlFont original = fontFromRec(m_original);
    if (f.font.family() == QFontInfo(original.font).family()) {
        rec.name = m_original.name; // a face left as it was keeps its stored name
    }
    if (QFontInfo(f.font).pointSizeF() == QFontInfo(original.font).pointSizeF()) {
        rec.size = m_original.size; // and a size left as it was its stored size
    }
    rec.color = m_colorValue;
    return rec;
}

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
    // An unchanged colour leaves m_colorValue alone, so a system colour is not flattened to the
    // plain colour it stands for now.
    if (colors->exec() == QDialog::Accepted && colors->currentColor() != m_color->color()) {
        m_colorValue = StoredColour::fromQColor(colors->currentColor());
        m_color->setColor(StoredColour::toQColor(m_colorValue));
    }
}

} // namespace zorvo
