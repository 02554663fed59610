/*
 * Edits one string, either as plain text or as a formatted document, and puts the outcome in a
 * line edit. edit() takes the field and a tag: for CaptionText the field's own text is edited,
 * otherwise the document goes through RtfStore and on Ok the field gets the number that
 * storeEdited returns. m_field is set only while edit() runs its modal loop. The format bar's
 * actions change the text in m_memo, and changes of caret or format come back through
 * showCurrentFormat, which sets the buttons and lists without triggering the actions again.
 */
#include "stringeditor.h"

#include "quiz/componentrules.h"
#include "quiz/rtfstore.h"
#include "records/fontrecord.h"
#include "widgets/fonts.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorvo {

namespace {

// Fixed height of the bar, also added to the dialog's initial and minimum heights.
constexpr int FormatBarHeight = 26;
constexpr int MaxTableRows = 50;
constexpr int MaxTableColumns = 20;
// Must stay in ascending order: showCurrentFormat finds the place for an unlisted size by stopping
// at the first entry that is not smaller.
constexpr int FontSizes[] = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };

enum class FormatGlyph { Bold, Italic, Underline, Color, Left, Center, Right, Justify, Sub, Super, Table };

// The pictures of the format bar, drawn so that they need no theme.
QIcon glyphIcon(FormatGlyph glyph, const QColor &color = Qt::black)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink(0x20, 0x20, 0x20);
    const auto letter = [&](const QString &text, bool bold, bool italic, bool underline, const QRect &box) {
        QFont f = windowFont(13);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, text);
    };
    // Four strokes that stand for lines of text, at y 3.5, 6.5, 9.5 and 12.5; starts and ends give
    // the left and right x of each. Left, for example, keeps every start at 2 and lets the ends
    // vary from 8 to 14.
    const auto lines = [&](const int(&starts)[4], const int(&ends)[4]) {
        p.setPen(QPen(ink, 1.5));
        for (int k = 0; k < 4; ++k) {
            p.drawLine(QPointF(starts[k], 3.5 + 3 * k), QPointF(ends[k], 3.5 + 3 * k));
        }
    };
    switch (glyph) {
    case FormatGlyph::Bold:
        letter(QStringLiteral("Ж"), true, false, false, picture.rect());
        break;
    case FormatGlyph::Italic:
        letter(QStringLiteral("К"), false, true, false, picture.rect());
        break;
    case FormatGlyph::Underline:
        letter(QStringLiteral("Ч"), false, false, true, picture.rect());
        break;
    case FormatGlyph::Color:
        // The box is raised by two pixels, which leaves room under the letter for the strip in the
        // given colour, at y 12 to 14.
        letter(QStringLiteral("А"), false, false, false, { 0, -2, 16, 15 });
        p.fillRect(QRect(2, 12, 12, 3), color);
        break;
    case FormatGlyph::Left:
        lines({ 2, 2, 2, 2 }, { 14, 10, 14, 8 });
        break;
    case FormatGlyph::Center:
        lines({ 2, 4, 2, 5 }, { 14, 12, 14, 11 });
        break;
    case FormatGlyph::Right:
        lines({ 2, 6, 2, 8 }, { 14, 14, 14, 14 });
        break;
    case FormatGlyph::Justify:
        lines({ 2, 2, 2, 2 }, { 14, 14, 14, 14 });
        break;
    case FormatGlyph::Sub:
    case FormatGlyph::Super: {
        letter(QStringLiteral("x"), false, false, false, { 0, 1, 11, 13 });
        QFont f = windowFont(9);
        p.setFont(f);
        p.drawText(glyph == FormatGlyph::Sub ? QRect(9, 7, 7, 9) : QRect(9, 0, 7, 9), Qt::AlignCenter,
                   QStringLiteral("2"));
        break;
    }
    case FormatGlyph::Table:
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
        p.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
        p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
        p.drawLine(QPointF(10.5, 2.5), QPointF(10.5, 13.5));
        break;
    }
    return QIcon(picture);
}

} // namespace

// Asks for a table's rows and columns, 2 by 2 to begin with. It only collects the numbers;
// chooseTable reads the spin boxes after the dialog is accepted.
TableSizeDialog::TableSizeDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TableSizeDialog"));
    setWindowTitle(QStringLiteral("Вставить таблицу"));
    setFont(windowFont());
    m_rows = new QSpinBox(this);
    m_rows->setObjectName(QStringLiteral("Rows"));
    m_rows->setRange(1, MaxTableRows);
    m_rows->setValue(2);
    m_columns = new QSpinBox(this);
    m_columns->setObjectName(QStringLiteral("Columns"));
    m_columns->setRange(1, MaxTableColumns);
    m_columns->setValue(2);
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Строк:"), m_rows);
    fields->addRow(QStringLiteral("Столбцов:"), m_columns);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Keeps a reference to the caller's list of documents, which must outlive the editor, since edit()
// and okClicked() open a store on it.
StringEditor::StringEditor(QList<RtfDocument> &rtfStrings, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_strings(rtfStrings)
{
    setObjectName(QStringLiteral("StringEditor"));
    setWindowTitle(QStringLiteral("String Editor"));
    setFont(windowFont());

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_memo = new QTextEdit(m_group);
    m_memo->setObjectName(QStringLiteral("MemoEditor"));
    // The font that components take, so the text looks as it will on the
    // question window.
    m_memo->setFont(fontFromRec(questionWindowFontRecord()).font);
    m_memo->setTabChangesFocus(true); // Tab leads on to "Ok"; tables are walked with the arrows
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->setContentsMargins(3, 8, 3, 3);
    groupLayout->addWidget(m_memo);

    m_footnote = new QLabel(QStringLiteral("* RTF формат поддерживают поле ввода и надпись "), this);
    m_footnote->setObjectName(QStringLiteral("Label1"));
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setFixedSize(75, 25);
    m_ok->setToolTip(QStringLiteral("Ctrl+Enter"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Button2"));
    m_cancel->setFixedSize(75, 25);
    // Push buttons in a QDialog are auto-default otherwise, and Enter pressed in another control,
    // such as the font list, could close the editor.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &StringEditor::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter makes a new paragraph in the text; Ctrl+Enter is "Ok".
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &StringEditor::okClicked);
    }

    // Needs m_memo, whose signals it connects, and makes m_formatBar, which the layout below takes
    // in.
    setupFormatBar();

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 3, 0);
    bottom->addWidget(m_footnote, 1);
    bottom->addWidget(m_ok);
    bottom->addSpacing(13);
    bottom->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 2, 5, 9);
    layout->setSpacing(6);
    layout->addWidget(m_formatBar);
    layout->addWidget(m_group, 1);
    layout->addLayout(bottom);
    resize(518, 202 + FormatBarHeight);
    setMinimumSize(420, 160 + FormatBarHeight);

    setTabOrder(m_memo, m_ok);
    setTabOrder(m_ok, m_cancel);

    // Made once and reused, so the numbers last entered are offered again.
    m_tableDialog = new TableSizeDialog(this);
}

void StringEditor::setupFormatBar()
{
    m_formatBar = new QToolBar(this);
    m_formatBar->setObjectName(QStringLiteral("FormatBar"));
    m_formatBar->setIconSize(QSize(16, 16));
    m_formatBar->setFixedHeight(FormatBarHeight);

    m_fontName = new QFontComboBox(m_formatBar);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setToolTip(QStringLiteral("Шрифт"));
    m_fontName->setMaximumWidth(150);
    m_fontName->setEditable(false);
    m_formatBar->addWidget(m_fontName);
    // activated comes only from a choice by the user, not from setCurrentFont in
    // showCurrentFormat, so showing a format does not write it into the text.
    connect(m_fontName, &QFontComboBox::activated, this, [this] {
        QTextCharFormat f;
        f.setFontFamilies({ m_fontName->currentFont().family() });
        mergeFormat(f);
    });

    m_fontSize = new QComboBox(m_formatBar);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setToolTip(QStringLiteral("Размер"));
    for (const int size : FontSizes) {
        m_fontSize->addItem(QString::number(size), size);
    }
    m_formatBar->addWidget(m_fontSize);
    connect(m_fontSize, &QComboBox::activated, this, [this] {
        QTextCharFormat f;
        f.setFontPointSize(m_fontSize->currentData().toInt());
        mergeFormat(f);
    });
    m_formatBar->addSeparator();

    // Makes one button of the bar. Its object name is the key that formatAction searches by, so
    // renaming an action means renaming it in showCurrentFormat too.
    const auto action = [this](const char *name, FormatGlyph glyph, const QString &hint, const QKeySequence &keys) {
        QAction *a = m_formatBar->addAction(glyphIcon(glyph), hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setToolTip(keys.isEmpty() ? hint : hint + QStringLiteral(" (") + keys.toString() + QLatin1Char(')'));
        // With this context a shortcut works while the focus is inside a widget that has the
        // action. Adding the action to the dialog as well makes the keys work from the text, which
        // is not a child of the bar.
        addAction(a);
        return a;
    };
    QAction *bold = action("Bold", FormatGlyph::Bold, QStringLiteral("Полужирный"), QKeySequence::Bold);
    QAction *italic = action("Italic", FormatGlyph::Italic, QStringLiteral("Курсив"), QKeySequence::Italic);
    QAction *underline
        = action("Underline", FormatGlyph::Underline, QStringLiteral("Подчёркнутый"), QKeySequence::Underline);
    for (QAction *a : { bold, italic, underline }) {
        a->setCheckable(true);
    }
    // triggered, not toggled: showCurrentFormat calls setChecked, which emits toggled, and that
    // would reapply a format that is only being shown.
    connect(bold, &QAction::triggered, this, &StringEditor::setBold);
    connect(italic, &QAction::triggered, this, &StringEditor::setItalic);
    connect(underline, &QAction::triggered, this, &StringEditor::setUnderline);
    QAction *color = action("TextColor", FormatGlyph::Color, QStringLiteral("Цвет текста"), {});
    connect(color, &QAction::triggered, this, &StringEditor::chooseTextColor);
    m_formatBar->addSeparator();

    // Exclusive by default, so checking one alignment clears the other three; showCurrentFormat
    // relies on this and checks just one.
    auto *alignments = new QActionGroup(this);
    const struct {
        const char *name;
        FormatGlyph glyph;
        const char16_t *hint;
        Qt::Key key;
        // AlignAbsolute pins left and right to their sides; without it Qt swaps them in
        // right-to-left paragraphs.
        Qt::Alignment alignment;
    } places[] = {
        { "AlignLeft", FormatGlyph::Left, u"По левому краю", Qt::Key_L, Qt::AlignLeft | Qt::AlignAbsolute },
        { "AlignCenter", FormatGlyph::Center, u"По центру", Qt::Key_E, Qt::AlignHCenter },
        { "AlignRight", FormatGlyph::Right, u"По правому краю", Qt::Key_R, Qt::AlignRight | Qt::AlignAbsolute },
        { "AlignJustify", FormatGlyph::Justify, u"По ширине", Qt::Key_J, Qt::AlignJustify },
    };
    for (const auto &place : places) {
        QAction *a
            = action(place.name, place.glyph, QString::fromUtf16(place.hint), QKeySequence(Qt::CTRL | place.key));
        a->setCheckable(true);
        alignments->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, alignment = place.alignment] { setParagraphAlignment(alignment); });
    }
    m_formatBar->addSeparator();

    QAction *sub
        = action("Subscript", FormatGlyph::Sub, QStringLiteral("Подстрочный"), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    QAction *super = action("Superscript", FormatGlyph::Super, QStringLiteral("Надстрочный"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal));
    // Shift with "=" gives "+" on most keyboards.
    super->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus) });
    sub->setCheckable(true);
    super->setCheckable(true);
    // Subscript and superscript are two values of one property, so turning one on replaces the
    // other, and turning it off gives normal text. No group ties the two buttons;
    // showCurrentFormat releases the one that was replaced.
    connect(sub, &QAction::triggered, this, [this](bool on) {
        setVerticalPosition(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    });
    connect(super, &QAction::triggered, this, [this](bool on) {
        setVerticalPosition(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    });
    m_formatBar->addSeparator();
    QAction *table = action("InsertTable", FormatGlyph::Table, QStringLiteral("Вставить таблицу"), {});
    connect(table, &QAction::triggered, this, &StringEditor::chooseTable);

    // The bar's buttons are reached with Tab as well.
    for (QAction *a : m_formatBar->actions()) {
        // Only the tool buttons pass the cast; the font and size lists and the separators keep
        // their own focus settings. The buttons show just a picture, so the action's text becomes
        // their accessible name.
        if (QWidget *button = m_formatBar->widgetForAction(a); qobject_cast<QToolButton *>(button)) {
            button->setFocusPolicy(Qt::TabFocus);
            button->setAccessibleName(a->text());
        }
    }
    // Both signals are needed: a move to a paragraph with the same character format but another
    // alignment gives only the second.
    connect(m_memo, &QTextEdit::currentCharFormatChanged, this, &StringEditor::showCurrentFormat);
    connect(m_memo, &QTextEdit::cursorPositionChanged, this, &StringEditor::showCurrentFormat);
}

QAction *StringEditor::formatAction(const QString &name) const
{
    // Gives null for an unknown name, so the names used in showCurrentFormat must match those
    // given in setupFormatBar.
    return m_formatBar->findChild<QAction *>(name);
}

// Blocks until the dialog closes. The field is borrowed for that time and must survive it, as
// okClicked writes to it before exec returns.
void StringEditor::edit(QLineEdit &field, int tag)
{
    m_field = &field;
    m_tag = tag;
    if (tag == CaptionText) {
        m_memo->setAcceptRichText(false);
        m_memo->setPlainText(field.text());
    } else {
        m_memo->setAcceptRichText(true);
        if (tag >= 0) {
            RtfStore(m_strings).read(tag, *m_memo->document());
        }
    }
    enableFormatting(tag != CaptionText);
    // Called outright, as loading a text need not move the caret or change its format, and the
    // buttons could still show the state of the text edited before.
    showCurrentFormat();
    exec();
    m_field = nullptr;
}

void StringEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_memo->setFocus(Qt::OtherFocusReason);
}

void StringEditor::okClicked()
{
    if (!m_field) {
        reject();
        return;
    }
    if (m_tag == CaptionText) {
        m_field->setText(m_memo->toPlainText());
        accept();
        return;
    }
    const int n = RtfStore(m_strings).storeEdited(m_tag, *m_memo->document());
    // Through "" so that the field's change handling runs even for the
    // number it already held.
    m_field->setText(QString());
    m_field->setText(QString::number(n));
    accept();
    // The same number means that the field reads as before although its document was written anew,
    // so a signal has to tell of it. Editing 3 and getting back 3 emits; getting back 4 does not,
    // since the field's new number already shows the change.
    if (n == m_tag) {
        emit documentRewritten(n);
    }
}

void StringEditor::enableFormatting(bool on)
{
    m_formatBar->setEnabled(on);
}

// Shared last step of all character formatting. Merging changes only the properties set in the
// format, so bold laid over italic text leaves it bold and italic.
void StringEditor::mergeFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = m_memo->textCursor();
    if (!cursor.hasSelection()) {
        // At the caret the format applies to what is typed next.
        m_memo->mergeCurrentCharFormat(format);
    } else {
        cursor.mergeCharFormat(format);
        m_memo->mergeCurrentCharFormat(format);
    }
    // A click on the bar may have taken the focus; it goes back so that typing continues in the
    // text.
    m_memo->setFocus(Qt::OtherFocusReason);
}

// on is the action's new checked state. Normal is written out for off, because a format without a
// weight would leave bold text bold.
void StringEditor::setBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void StringEditor::setItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f);
}

void StringEditor::setUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

void StringEditor::setTextColor(const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeFormat(f);
}

void StringEditor::setVerticalPosition(int alignment)
{
    QTextCharFormat f;
    f.setVerticalAlignment(QTextCharFormat::VerticalAlignment(alignment));
    mergeFormat(f);
}

void StringEditor::setParagraphAlignment(Qt::Alignment alignment)
{
    // Alignment belongs to whole paragraphs, those the caret or the selection touches, so it does
    // not go through mergeFormat.
    m_memo->setAlignment(alignment);
    m_memo->setFocus(Qt::OtherFocusReason);
}

void StringEditor::insertTable(int rows, int columns)
{
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    QTextCursor cursor = m_memo->textCursor();
    // Clamped here for callers that do not come through the dialog: 0 rows become 1, and 60 become
    // 50.
    cursor.insertTable(std::clamp(rows, 1, MaxTableRows), std::clamp(columns, 1, MaxTableColumns), format);
    m_memo->setTextCursor(cursor); // the caret in the first cell
    m_memo->setFocus(Qt::OtherFocusReason);
}

void StringEditor::chooseTextColor()
{
    const QColor current = m_memo->currentCharFormat().foreground().color();
    const QColor color = QColorDialog::getColor(current.isValid() ? current : QColor(Qt::black), this,
                                                QStringLiteral("Цвет текста"), QColorDialog::DontUseNativeDialog);
    // Cancel gives an invalid colour, and the text then keeps the one it has.
    if (color.isValid()) {
        setTextColor(color);
    }
    m_memo->setFocus(Qt::OtherFocusReason);
}

void StringEditor::chooseTable()
{
    if (m_tableDialog->exec() == QDialog::Accepted) {
        insertTable(m_tableDialog->rowsBox()->value(), m_tableDialog->columnsBox()->value());
    } else {
        // insertTable returns the focus itself; after Cancel it has to be done here.
        m_memo->setFocus(Qt::OtherFocusReason);
    }
}

void StringEditor::showCurrentFormat()
{
    const QTextCharFormat f = m_memo->currentCharFormat();
    // The character format holds just the properties set on the text; resolve fills in the rest
    // from the memo's font, so unformatted text shows that font's family and size.
    const QFont font = f.font().resolve(m_memo->font());
    formatAction(QStringLiteral("Bold"))->setChecked(font.bold());
    formatAction(QStringLiteral("Italic"))->setChecked(font.italic());
    formatAction(QStringLiteral("Underline"))->setChecked(font.underline());
    formatAction(QStringLiteral("Subscript"))->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    formatAction(QStringLiteral("Superscript"))->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    const QColor color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(Qt::black);
    formatAction(QStringLiteral("TextColor"))->setIcon(glyphIcon(FormatGlyph::Color, color));

    const Qt::Alignment a = m_memo->alignment();
    const char *aligned = a & Qt::AlignHCenter ? "AlignCenter"
        : a & Qt::AlignRight                   ? "AlignRight"
        : a & Qt::AlignJustify                 ? "AlignJustify"
                                               : "AlignLeft";
    formatAction(QString::fromLatin1(aligned))->setChecked(true);

    // The two blockers last to the end of the method and so cover the insertion and the index
    // change below: the lists send out no signals while they are being set.
    const QSignalBlocker nameBlocker(m_fontName);
    m_fontName->setCurrentFont(font);
    const QSignalBlocker sizeBlocker(m_fontSize);
    // A font given in pixels shows its size in points, as the list does.
    const double points
        = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / std::max(1, m_memo->logicalDpiY());
    // 16 pixels at 96 dpi give 16 * 72 / 96 = 12 points. A fractional size is rounded for the list
    // only: 10.5 shows as 11, and the text keeps its 10.5.
    const int size = std::max(1, qRound(points));
    int index = m_fontSize->findData(size);
    if (index < 0) {
        // A size the list lacks, from a stored document, joins it in its place.
        index = 0;
        // 13, for example, stops at 14 and goes in at index 5, right after 12; a size above 72
        // runs to the end. It stays in the list, so the next search finds it.
        while (index < m_fontSize->count() && m_fontSize->itemData(index).toInt() < size) {
            ++index;
        }
        m_fontSize->insertItem(index, QString::number(size), size);
    }
    m_fontSize->setCurrentIndex(index);
}

} // namespace zorvo
