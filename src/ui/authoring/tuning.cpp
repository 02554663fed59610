/*
 * Edits the book's name, button switches, hints and navigation colour in a form over a
 * BookSettings reference, which must outlive the dialog. readSettings fills the controls whenever
 * the dialog is shown, and writeSettings copies them back only on "Ok", so "Cancel" leaves the
 * settings as they were. The navigation colour takes a path of its own: m_navColor holds it in
 * stored form, while the field shows a QColor made from it.
 */
#include "tuning.h"

#include "book/bookrecords.h"
#include "buttonedit.h"
#include "records/colour.h"
#include "widgets/fonts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zorvo {

namespace {

// The box belongs to its parent. Controls put into it are placed in its own coordinates, so the
// same { 8, 22 } means another spot of the window in another box.
QGroupBox *groupBox(const QString &title, const QRect &geometry, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setGeometry(geometry);
    return box;
}

// Returns the pointer it was given, with its own type, so that a control can be created, named,
// placed and assigned to its member in one expression.
template<typename Control> Control *named(Control *control, const char *name, const QRect &geometry)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

// Takes zero-terminated UTF-16, which lets row() use one literal twice: in quotes as the check box
// text and bare as the accessible name of the field.
QString quoted(const char16_t *text)
{
    return QLatin1Char('"') + QString::fromUtf16(text) + QLatin1Char('"');
}

} // namespace

TuningDialog::TuningDialog(BookSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Tuning"));
    setWindowTitle(QStringLiteral("Тонкая настройка"));
    setFont(windowFont());
    setFixedSize(540, 302);
    setModal(true);
    setupControls();
}

void TuningDialog::setupControls()
{
    QGroupBox *name = groupBox(QStringLiteral("Название учебника"), { 16, 16, 193, 57 }, this);
    m_bookName = named(new QLineEdit(name), "BookNameEdit", { 8, 22, 177, 21 });
    m_bookName->setAccessibleName(QStringLiteral("Название учебника"));

    QGroupBox *navigator = groupBox(QStringLiteral("Навигатор"), { 16, 80, 193, 97 }, this);
    m_navigationColour = named(new ButtonEdit(QStringLiteral("Цвет"), navigator), "ButColorEdit", { 8, 20, 177, 21 });
    m_navigationColour->setAccessibleName(QStringLiteral("Цвет кнопок навигации"));
    connect(m_navigationColour, &ButtonEdit::buttonClicked, this, &TuningDialog::chooseColor);
    auto *hintLabel = new QLabel(QStringLiteral("Подсказка"), navigator);
    hintLabel->setGeometry(8, 46, 177, 16);
    m_navigationHint = named(new QLineEdit(navigator), "ButHint", { 8, 64, 177, 21 });
    // The buddy label gives this field its accessible name; the other line edits are given theirs
    // directly.
    hintLabel->setBuddy(m_navigationHint);

    QGroupBox *splash = groupBox(QStringLiteral("Сплэш заставка"), { 16, 185, 193, 72 }, this);
    m_splashCheck
        = named(new QCheckBox(QStringLiteral("Показывать заставку"), splash), "SplashCheckBox", { 8, 28, 177, 17 });

    QGroupBox *buttons
        = groupBox(QStringLiteral("Наличие системных кнопок и всплывающие подсказки"), { 216, 16, 313, 161 }, this);
    // Makes one switch and its hint field side by side. check and edit are references to the
    // member pointers, so the call itself fills the members. The field starts 2 higher because it
    // is 21 high against 17: with top 24 the check box spans 24 to 40 and the field 22 to 42, both
    // with the same middle.
    const auto row = [buttons](const char16_t *caption, const char *checkName, const char *editName, int top,
                               QCheckBox *&check, QLineEdit *&edit) {
        check = named(new QCheckBox(quoted(caption), buttons), checkName, { 8, top, 96, 17 });
        edit = named(new QLineEdit(buttons), editName, { 108, top - 2, 193, 21 });
        edit->setAccessibleName(QString::fromUtf16(caption));
    };
    row(u"Закрыть", "CloseCheckBox", "CloseEdit", 24, m_closeCheck, m_closeEdit);
    row(u"Свернуть", "MinCheckBox", "MinEdit", 58, m_minCheck, m_minEdit);
    row(u"Помощь", "HelpCheckBox", "HelpEdit", 92, m_helpCheck, m_helpEdit);
    row(u"Тест", "TestCheckBox", "TestEdit", 126, m_testCheck, m_testEdit);
    m_closeCheck->setChecked(true);
    m_closeCheck->setEnabled(false); // the close button is always shown

    QGroupBox *hiding
        = groupBox(QStringLiteral("Наличие скрывающих кнопок и всплывающие подсказки"), { 216, 185, 313, 112 }, this);
    auto *openLabel = new QLabel(QStringLiteral("Панель открыта"), hiding);
    openLabel->setGeometry(80, 18, 110, 16);
    auto *closedLabel = new QLabel(QStringLiteral("Панель скрыта"), hiding);
    closedLabel->setGeometry(196, 18, 110, 16);
    m_topCheck = named(new QCheckBox(QStringLiteral("Верхняя "), hiding), "TopCheckBox", { 8, 44, 70, 17 });
    m_topOpenHint = named(new QLineEdit(hiding), "TopOpenHintEdit", { 80, 42, 110, 21 });
    m_topCloseHint = named(new QLineEdit(hiding), "TopCloseHintEdit", { 196, 42, 110, 21 });
    m_leftCheck = named(new QCheckBox(QStringLiteral("Левая "), hiding), "leftCheckBox", { 8, 78, 70, 17 });
    m_treeOpenHint = named(new QLineEdit(hiding), "TreeOpenHintEdit", { 80, 76, 110, 21 });
    m_treeCloseHint = named(new QLineEdit(hiding), "TreeCloseHintEdit", { 196, 76, 110, 21 });
    // These ticks, like that of the close box, last only until readSettings puts in the stored
    // flags. As the boxes are disabled, the user cannot change them, and writeSettings gives back
    // the flags that were read.
    for (QCheckBox *stored : { m_topCheck, m_leftCheck }) {
        stored->setChecked(true);
        stored->setEnabled(false); // stored only
    }
    m_topOpenHint->setAccessibleName(QStringLiteral("Верхняя панель открыта"));
    m_topCloseHint->setAccessibleName(QStringLiteral("Верхняя панель скрыта"));
    m_treeOpenHint->setAccessibleName(QStringLiteral("Левая панель открыта"));
    m_treeCloseHint->setAccessibleName(QStringLiteral("Левая панель скрыта"));

    m_ok = named(new QPushButton(QStringLiteral("Ok"), this), "OkButton", { 40, 272, 75, 25 });
    m_ok->setDefault(true);
    m_cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton", { 128, 272, 75, 25 });
    // The settings are complete before settingsChanged is emitted, so its slots can read them at
    // once. The signal follows every "Ok", whether or not anything was edited.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        writeSettings();
        accept();
        emit settingsChanged();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Down the left column, then down the right one, then the buttons.
    const QList<QWidget *> order
        = { m_bookName,     m_navigationColour, m_navigationHint, m_splashCheck, m_minCheck, m_closeEdit,
            m_minEdit,      m_helpCheck,        m_helpEdit,       m_testCheck,   m_testEdit, m_topOpenHint,
            m_topCloseHint, m_treeOpenHint,     m_treeCloseHint,  m_ok,          m_cancel };
    // Each call puts the second control right after the first, so the pairs must be linked in list
    // order, starting at 1 to have a predecessor. The three disabled check boxes are left out, as
    // they cannot take the focus.
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TuningDialog::showEvent(QShowEvent *event)
{
    // Filling the controls at each showing drops edits left over from a cancelled one.
    readSettings();
    QDialog::showEvent(event);
    m_bookName->setFocus();
}

// Must cover the same fields as writeSettings. A control written there but not filled here would
// replace the stored value with whatever it happened to hold, such as an empty text.
void TuningDialog::readSettings()
{
    const BookSettings &s = m_settings;
    m_bookName->setText(s.bookName.text());
    m_closeCheck->setChecked(s.closeButtonShown);
    m_closeEdit->setText(s.closeButtonHint.text());
    m_minCheck->setChecked(s.minimizeButtonShown);
    m_minEdit->setText(s.minimizeButtonHint.text());
    m_helpCheck->setChecked(s.helpButtonShown);
    m_helpEdit->setText(s.helpButtonHint.text());
    m_testCheck->setChecked(s.testButtonShown);
    m_testEdit->setText(s.testButtonHint.text());
    m_topCheck->setChecked(s.topHideButtonShown);
    m_topOpenHint->setText(s.topHideHintOpen.text());
    m_topCloseHint->setText(s.topHideHintHidden.text());
    m_leftCheck->setChecked(s.treeHideButtonShown);
    m_treeOpenHint->setText(s.treeHideHintOpen.text());
    m_treeCloseHint->setText(s.treeHideHintHidden.text());
    // Kept as stored, so "Ok" without a new colour writes back the very value read, with no round
    // trip through QColor.
    m_navColor = s.navButtonsColor;
    m_navigationColour->setColor(StoredColour::toQColor(m_navColor));
    m_navigationHint->setText(s.navButtonsHint.text()); // its line break (CR) stays in the text
    m_splashCheck->setChecked(s.showSplash);
}

// Writes every field, changed or not, so anything that altered the settings while the dialog was
// open is overwritten with the controls' values.
void TuningDialog::writeSettings()
{
    BookSettings &s = m_settings;
    s.bookName.setText(m_bookName->text());
    s.closeButtonShown = m_closeCheck->isChecked();
    s.closeButtonHint.setText(m_closeEdit->text());
    s.minimizeButtonShown = m_minCheck->isChecked();
    s.minimizeButtonHint.setText(m_minEdit->text());
    s.helpButtonShown = m_helpCheck->isChecked();
    s.helpButtonHint.setText(m_helpEdit->text());
    s.testButtonShown = m_testCheck->isChecked();
    s.testButtonHint.setText(m_testEdit->text());
    s.topHideButtonShown = m_topCheck->isChecked();
    s.topHideHintOpen.setText(m_topOpenHint->text());
    // The "close" fields hold the hints for a hidden panel, the "open" fields those for a visible
    // one; the tree pair below follows the same rule.
    s.topHideHintHidden.setText(m_topCloseHint->text());
    s.treeHideButtonShown = m_leftCheck->isChecked();
    s.treeHideHintOpen.setText(m_treeOpenHint->text());
    s.treeHideHintHidden.setText(m_treeCloseHint->text());
    s.navButtonsColor = m_navColor;
    s.navButtonsHint.setText(m_navigationHint->text());
    s.showSplash = m_splashCheck->isChecked();
}

// The dialog is a child of this one and is kept, so later calls return the same object.
QColorDialog *TuningDialog::colorDialog()
{
    // Made when first wanted: it reads and writes settings of its own.
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(this);
        m_colorDialog->setObjectName(QStringLiteral("ColorDialog"));
        m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
    }
    return m_colorDialog;
}

// Changes only m_navColor and the field showing it; the settings get the colour when "Ok" runs
// writeSettings.
void TuningDialog::chooseColor()
{
    QColorDialog *colors = colorDialog();
    colors->setCurrentColor(m_navigationColour->color());
    if (colors->exec() == QDialog::Accepted) {
        // Confirming the colour already shown leaves the stored value exactly as it was instead of
        // converting it anew.
        if (colors->currentColor() != m_navigationColour->color()) {
            m_navColor = StoredColour::fromQColor(colors->currentColor());
        }
        // The field is set from the stored form and not from the dialog's colour, so it shows what
        // will be saved, including anything the conversion changed.
        m_navigationColour->setColor(StoredColour::toQColor(m_navColor));
    }
}

} // namespace zorvo
