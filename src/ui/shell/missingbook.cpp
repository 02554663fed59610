/*
 * Builds a modal message box that ends in one of two ways: accepted with m_chosen set, or rejected
 * with m_chosen still empty. The sample button stores its folder and accepts at once. The open
 * button goes through chooseFolder, which accepts only a folder that holdsBook approves and
 * otherwise leaves the box up for another try. Callers read chosenFolder after acceptance.
 */
#include "missingbook.h"

#include "book/bookfile.h"
#include "widgets/messageboxes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace zorvo {

namespace {

// True only for a file: a missing path or a directory of that name both give false. The file's
// contents are not read here.
bool holdsBook(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(BookFileName)).isFile();
}

} // namespace

MissingBookDialog::MissingBookDialog(const QString &missingFile, const QString &sampleBookDir, QWidget *parent)
    : QDialog(parent)
    , m_sampleBookDir(sampleBookDir)
{
    setObjectName(QStringLiteral("MissingBookDialog"));
    setWindowTitle(QStringLiteral("Information"));
    setModal(true);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);
    m_text = new QLabel(QStringLiteral("Не найден конфигурационный файл ") + missingFile, this);
    m_text->setObjectName(QStringLiteral("MessageText"));
    // A path may contain characters such as < or &, which the label's automatic format detection
    // could take for markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Made in their order on the screen, which Tab follows.
    m_open = new QPushButton(QStringLiteral("Открыть учебник…"), this);
    m_open->setObjectName(QStringLiteral("OpenBookButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_open);
    // With no sample folder the button is not made and m_sample stays null, so code that uses it
    // must check first.
    if (!m_sampleBookDir.isEmpty()) {
        m_sample = new QPushButton(QStringLiteral("Пример учебника"), this);
        m_sample->setObjectName(QStringLiteral("SampleBookButton"));
        buttons->addWidget(m_sample);
        connect(m_sample, &QPushButton::clicked, this, [this] {
            m_chosen = m_sampleBookDir;
            accept();
        });
    }
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);

    auto *layout = new QGridLayout(this);
    // Keeps the box at the size its contents ask for, so a long path widens it and the reader
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(16);

    connect(m_open, &QPushButton::clicked, this, &MissingBookDialog::chooseFolder);
    // OK gives up, so it rejects and ends the same way as Escape.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);
    m_ok->setFocus();
}

// Made when first wanted: the toolkit's file dialog reads and writes
// settings of its own.
QFileDialog *MissingBookDialog::folderChooser()
{
    // The chooser is kept for later calls and belongs to the dialog, which deletes it as its
    // child.
    if (!m_chooser) {
        m_chooser = new QFileDialog(this, QStringLiteral("Открыть учебник"), QDir::homePath());
        m_chooser->setObjectName(QStringLiteral("BookFolderDialog"));
        m_chooser->setOption(QFileDialog::DontUseNativeDialog);
        m_chooser->setFileMode(QFileDialog::Directory);
        m_chooser->setOption(QFileDialog::ShowDirsOnly);
        m_chooser->setAcceptMode(QFileDialog::AcceptOpen);
    }
    return m_chooser;
}

void MissingBookDialog::chooseFolder()
{
    QFileDialog *chooser = folderChooser();
    // The empty check guards constFirst below, which needs at least one entry.
    if (chooser->exec() != QDialog::Accepted || chooser->selectedFiles().isEmpty()) {
        return;
    }
    const QString folder = chooser->selectedFiles().constFirst();
    if (!holdsBook(folder)) {
        showInformationBox(QStringLiteral("В выбранной папке нет учебника.\nНе найден конфигурационный файл ")
                               + QDir(folder).filePath(BookFileName),
                           this);
        return;
    }
    // Set before accept, which emits the dialog's signals and ends its exec, so whoever reacts
    // already finds the folder.
    m_chosen = folder;
    accept();
}

} // namespace zorvo
