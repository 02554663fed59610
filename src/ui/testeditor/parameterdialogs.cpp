/*
 * Two modal forms, one for a test's parameters and one for a question's, that turn a parameter
 * block into fields and back. In both, showFor clears m_result, fills the fields and runs the
 * dialog; okClicked builds a new block from the fields and closes the dialog only if the
 * conversion succeeds. m_result carries that block from okClicked to showFor, so an empty one
 * means the dialog was cancelled or closed. The caller's block is never written to.
 */
#include "parameterdialogs.h"

#include "widgets/fonts.h"
#include "widgets/messageboxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zorvo {

namespace {

// CustomizeWindowHint turns off the default title bar hints, so the title and the close button
// have to be named.
constexpr Qt::WindowFlags DialogFlags
    = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The geometry is relative to the parent: a field placed in a group box counts from that box's
// corner. The parent also owns the widget, so nothing here is deleted by hand.
QGroupBox *group(QWidget *parent, const char *name, const QString &title, const QRect &geometry)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(geometry);
    return g;
}

QLineEdit *edit(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(geometry);
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}

// Shows the conversion error and hands the field back to the author.
void refuseTime(QWidget *dialog, QLineEdit *field, const QString &error)
{
    showErrorBox(error, dialog);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

} // namespace

TestParametersDialog::TestParametersDialog(QWidget *parent)
    : QDialog(parent, DialogFlags)
{
    setObjectName(QStringLiteral("testconfigform"));
    setWindowTitle(QStringLiteral("Параметры теста"));
    setFont(windowFont());
    setFixedSize(449, 207);

    QGroupBox *names = group(this, "GroupBox1", QStringLiteral("Название теста/пароль"), { 16, 8, 217, 89 });
    m_name = edit(names, "TestNameEdit", { 16, 24, 185, 21 });
    m_password = edit(names, "TestPasswordEdit", { 16, 56, 185, 21 });
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"

    QGroupBox *time = group(this, "GroupBox2", QStringLiteral("Время теста, сек"), { 240, 8, 201, 57 });
    m_time = edit(time, "TestTimeEdit", { 16, 24, 145, 21 });

    QGroupBox *order = group(this, "GroupBox3", QStringLiteral("Порядок вопросов"), { 16, 104, 217, 57 });
    m_random = new QCheckBox(QStringLiteral("случайный порядок"), order);
    m_random->setObjectName(QStringLiteral("RandomQCheckBox"));
    m_random->setGeometry(16, 24, 161, 17);
    m_random->setChecked(true);

    m_factor = group(this, "FactorRadioGroup", QStringLiteral("Общее время теста определяется"), { 240, 72, 201, 89 });
    m_timeModeButtons = new QButtonGroup(this);
    const QString items[] = { QStringLiteral("временем теста"), QStringLiteral("суммой времени вопросов"),
                              QStringLiteral("неограничено ") };
    // A button's id in the group is its index, which timeModeIndex returns and timeModeButton
    // looks up. The items lie 22 pixels apart, at y 18, 40 and 62.
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(items[i], m_factor);
        item->setObjectName(QStringLiteral("FactorItem") + QString::number(i));
        item->setGeometry(8, 18 + i * 22, 185, 17);
        m_timeModeButtons->addButton(item, i);
    }

    m_ok = button(this, "Button1", QStringLiteral("Ok"), { 272, 176, 75, 25 });
    m_ok->setDefault(true);
    m_cancel = button(this, "Button2", QStringLiteral("Cancel"), { 360, 176, 75, 25 });
    connect(m_ok, &QPushButton::clicked, this, &TestParametersDialog::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_time);
    setTabOrder(m_time, m_random);
    setTabOrder(m_random, timeModeButton(0));
    setTabOrder(timeModeButton(0), timeModeButton(1));
    setTabOrder(timeModeButton(1), timeModeButton(2));
    setTabOrder(timeModeButton(2), m_ok);
    setTabOrder(m_ok, m_cancel);
    // The time modes are one stop of Tab, at the chosen item; the arrows
    // choose among them.
    for (int i = 0; i < 3; ++i) {
        // All three start out of the Tab order, since none is checked until showFor picks one.
        timeModeButton(i)->setFocusPolicy(Qt::ClickFocus);
    }
    // In an exclusive group a new choice toggles two buttons: the old one drops to ClickFocus and
    // the new one becomes the Tab stop. This also runs when showFor checks an item from code.
    connect(m_timeModeButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        timeModeButton(id)->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
}

QRadioButton *TestParametersDialog::timeModeButton(int index) const
{
    return qobject_cast<QRadioButton *>(m_timeModeButtons->button(index));
}

// Gives -1 while no mode is checked, as before the first showFor.
int TestParametersDialog::timeModeIndex() const
{
    return m_timeModeButtons->checkedId();
}

std::optional<TestParameters> TestParametersDialog::showFor(int mode, const TestParameters &block)
{
    m_mode = mode;
    // The dialog can be shown again, and Cancel does not touch m_result; without this reset a
    // cancelled dialog would return the block confirmed on an earlier showing.
    m_result.reset();
    m_name->setText(block.name.text());
    m_password->setText(block.password.text());
    m_time->setText(QString::number(block.testTime));
    m_random->setChecked(block.randomOrder != 0);
    // timeModeItem turns the stored mode into a button index, which has to be 0 to 2 here, as
    // timeModeButton gives null for any other.
    timeModeButton(timeModeItem(block.timeMode))->setChecked(true);
    exec();
    return m_result;
}

void TestParametersDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    m_name->setFocus(Qt::OtherFocusReason);
    // With the name selected, typing replaces it at once.
    m_name->selectAll();
}

void TestParametersDialog::okClicked()
{
    QString error;
    // An empty result means the fields did not convert, and error then holds the message to show.
    // The dialog stays open with the fields as typed, and the focus goes to the time.
    m_result = testParametersFromFields(m_name->text(), m_password->text(), m_time->text(), m_random->isChecked(),
                                        timeModeIndex(), &error);
    if (!m_result) {
        refuseTime(this, m_time, error);
        return;
    }
    accept();
}

// The question window is only read, and not before Ok, so it must still exist whenever the dialog
// is confirmed; its size is taken as it stands at that moment.
QuestionParametersDialog::QuestionParametersDialog(const QWidget &questionWindow, QWidget *parent)
    : QDialog(parent, DialogFlags)
    , m_questionWindow(questionWindow)
{
    setObjectName(QStringLiteral("qconfigform"));
    setWindowTitle(QStringLiteral("Параметры вопроса"));
    setFont(windowFont());
    setFixedSize(232, 161);

    QGroupBox *name = group(this, "GroupBox1", QStringLiteral("Название вопроса"), { 8, 8, 217, 49 });
    m_name = edit(name, "QNameEdit", { 8, 16, 201, 21 });
    QGroupBox *time = group(this, "GroupBox2", QStringLiteral("Время подготовки к ответу, сек"), { 8, 64, 217, 49 });
    m_time = edit(time, "QTimeEdit", { 8, 16, 201, 21 });
    // Replaced by the block's own time when showFor runs.
    m_time->setText(QStringLiteral("300"));

    m_ok = button(this, "Button1", QStringLiteral("Ok"), { 56, 128, 75, 25 });
    m_ok->setDefault(true);
    m_cancel = button(this, "Button2", QStringLiteral("Cancel"), { 144, 128, 75, 25 });
    connect(m_ok, &QPushButton::clicked, this, &QuestionParametersDialog::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_name, m_time);
    setTabOrder(m_time, m_ok);
    setTabOrder(m_ok, m_cancel);
}

std::optional<QuestionParameters> QuestionParametersDialog::showFor(int mode, const QuestionParameters &block)
{
    m_mode = mode;
    // Without this, Cancel would hand back the block confirmed last time.
    m_result.reset();
    m_name->setText(block.name.text());
    m_time->setText(QString::number(block.answerTime));
    exec();
    return m_result;
}

void QuestionParametersDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void QuestionParametersDialog::okClicked()
{
    QString error;
    // The window's outer size, its frame included, as a question is shown at.
    const QSize size = m_questionWindow.frameGeometry().size();
    m_result = questionParametersFromFields(m_name->text(), m_time->text(), size.width(), size.height(), &error);
    if (!m_result) {
        refuseTime(this, m_time, error);
        return;
    }
    accept();
}

} // namespace zorvo
