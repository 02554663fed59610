/*
 * Lets the user choose a picture for each look element of a book and passes the result to the
 * windows that wear it. The book stores one number per element, either a marker for the default or
 * no picture, or an index into its picture store; lookPicture turns it into an image. A change is
 * written to the book first, then applied to preview and target, and then announced by
 * lookChanged. List rows, LookId values and positions in the stored array are used
 * interchangeably, so their order must agree.
 */
#include "lookconfig.h"

#include "book/book.h"
#include "defaultlook.h"
#include "records/rounding.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>

#include <algorithm>

namespace zorvo {

namespace {

// The preview: a click on it chooses a picture, like the menu entry.
class PreviewLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A plain callback, as this class declares no Q_OBJECT for a signal of its own. It may be
    // empty.
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && clicked) {
            clicked();
        }
        QLabel::mousePressEvent(event);
    }
};

} // namespace

LookWindow::LookWindow(Book &book, const DefaultPictures &defaults, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_book(book)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("outimageform"));
    setWindowTitle(QStringLiteral("Настройка внешнего вида"));
    setFixedSize(409, 328);
    // The controls come first, because setupMenu attaches the menu to the preview box and label
    // made there.
    setupControls();
    setupMenu();
}

void LookWindow::setupControls()
{
    auto *group = new QGroupBox(QStringLiteral("Элементы использующие изображение"), this);
    group->setGeometry(8, 16, 393, 305);

    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("ImageListBox"));
    m_list->setGeometry(16, 24, 361, 81);
    // The row is cast straight to a LookId, so sorting or filtering the list would select the
    // wrong element. A click also applies the element again, not just its preview.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { applyLookElementAndLayout(LookId(m_list->row(item))); });

    m_previewBox = new QScrollArea(group);
    m_previewBox->setObjectName(QStringLiteral("PreviewScrollBox"));
    m_previewBox->setGeometry(16, 120, 361, 169);
    m_previewBox->setFrameShape(QFrame::NoFrame);
    m_previewBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // a preview is never wider than the box
    // Made without a parent because setWidget takes ownership of it.
    auto *canvas = new QWidget;
    canvas->resize(m_previewBox->size());
    m_previewBox->setWidget(canvas);

    auto *preview = new PreviewLabel(canvas);
    preview->setObjectName(QStringLiteral("PreviewImage"));
    // The label stretches its pixmap to the geometry set in applyLookElement, so the image itself
    // is not resized there.
    preview->setScaledContents(true);
    preview->resize(0, 0);
    preview->clicked = [this] { choosePicture(); };
    m_preview = preview;
}

void LookWindow::setupMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *remove = m_menu->addAction(QStringLiteral("убрать картинку"));
    remove->setObjectName(QStringLiteral("N1"));
    QAction *restore = m_menu->addAction(QStringLiteral("картинка по умолчанию"));
    restore->setObjectName(QStringLiteral("N2"));
    QAction *add = m_menu->addAction(QStringLiteral("добавить картинку"));
    add->setObjectName(QStringLiteral("N3"));
    connect(remove, &QAction::triggered, this, [this] { assignSelected(NoPicture); });
    connect(restore, &QAction::triggered, this, [this] { assignSelected(DefaultPicture); });
    connect(add, &QAction::triggered, this, &LookWindow::choosePicture);

    // The whole box offers the menu: the empty canvas around the picture
    // too, so it is still there after the picture was taken away.
    for (QWidget *w : { static_cast<QWidget *>(m_previewBox), static_cast<QWidget *>(m_previewBox->viewport()),
                        m_previewBox->widget(), static_cast<QWidget *>(m_preview) }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the coordinates of the widget that sent it, so each connection
        // keeps its own w for the mapping.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { m_menu->popup(w->mapToGlobal(at)); });
    }
}

QImage LookWindow::lookPicture(LookId element) const
{
    const int r = m_book.look.pictures[std::size_t(element)];
    // The default marker is no index into the store, so it is handled before the lookup.
    if (r == DefaultPicture) {
        return m_defaults.picture(QString::fromLatin1(lookElement(element).defaultPicture));
    }
    return m_book.pictures.picture(r); // null for none, or for a picture the store cannot show
}

void LookWindow::clearPreview()
{
    m_preview->setPixmap(QPixmap());
    m_preview->setGeometry(0, 0, 0, 0);
    // Back to the size of the box, so no scroll range remains from a tall picture.
    m_preview->parentWidget()->resize(m_previewBox->size());
}

void LookWindow::applyLookElement(LookId element, LookApply mode)
{
    // Callers cast plain integers to LookId; a value outside the table would index past the
    // arrays.
    if (int(element) < 0 || int(element) >= LookElementCount) {
        return;
    }
    m_tempImage = lookPicture(element);

    if (mode == LookApply::WithPreview) {
        // Cleared before the test, so an element without a picture shows an empty preview instead
        // of the last one.
        clearPreview();
        if (!m_tempImage.isNull() && m_tempImage.width() > 0 && m_tempImage.height() > 0) {
            m_preview->setPixmap(QPixmap::fromImage(m_tempImage));
            const QRect placed = fitPlacement(m_tempImage.size(), m_previewBox->size());
            m_preview->setGeometry(placed);
            // A taller picture scrolls in the box.
            m_preview->parentWidget()->resize(m_previewBox->width(),
                                              std::max(m_previewBox->height(), placed.bottom() + 1));
        }
    }

    // Either target may be unset; the preview works without it. A null image is passed on as well,
    // so the target learns that its picture was removed.
    LookTarget *target = element == LookId::Splash ? m_splash : m_main;
    if (target) {
        target->setLookPicture(element, m_tempImage);
    }
}

void LookWindow::applyLookElementAndLayout(LookId element)
{
    applyLookElement(element, LookApply::WithPreview);
    if (m_main) {
        m_main->positionControlsExecute();
    }
}

void LookWindow::applyAllLookElements()
{
    // Starts at 1 to leave out the splash element, which belongs to another target. Each pass also
    // fills the preview, so it is cleared after the loop.
    for (int i = int(LookId::Splash) + 1; i < LookElementCount; ++i) {
        applyLookElementAndLayout(LookId(i));
    }
    clearPreview();
}

void LookWindow::fillLookElementList()
{
    applyLookDefaults(m_book.look);
    // Emptied first, so filling again does not double the rows.
    m_list->clear();
    for (const LookElement &element : LookElements) {
        m_list->addItem(QString::fromUtf16(element.caption));
    }
}

void LookWindow::assignSelected(int pictureIndex)
{
    // The current row is -1 while nothing is selected.
    const int s = m_list->currentRow();
    if (s < 0) {
        return;
    }
    // Stored before applying, because lookPicture reads the number back from the book.
    m_book.look.pictures[s] = pictureIndex;
    applyLookElementAndLayout(LookId(s));
    emit lookChanged();
}

void LookWindow::choosePicture()
{
    const int s = m_list->currentRow();
    if (s < 0 || !m_chooser) {
        return;
    }
    const int chosen = m_chooser(m_book.look.pictures[s], QStringLiteral("imadd"));
    // A negative result or the same number leaves the book untouched and sends no lookChanged.
    if (chosen != m_book.look.pictures[s] && chosen >= 0) {
        assignSelected(chosen);
    }
}

} // namespace zorvo
