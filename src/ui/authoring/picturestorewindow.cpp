/*
 * A modal window that shows the pictures of a store and lets the user choose, load, save and
 * delete them; one subclass works on the book's store, the other on the test package's. Selections
 * go through selectPicture(), which keeps m_selected, the large view, the size label and the list
 * in step. The list model is not told of changes by the store, so code that changes the store must
 * call appended(), removed() or reset() right after. Pictures are referred to by position:
 * linkCount() blocks the deletion of one in use, and renumberAfterDelete() corrects the numbers
 * held elsewhere.
 */
#include "picturestorewindow.h"

#include "book/book.h"
#include "book/picturelinks.h"
#include "itemdialog.h"
#include "pictureview.h"
#include "questions/answermarks.h"
#include "questions/questionwindow.h"
#include "quiz/picturelinks.h"
#include "quiz/testrecords.h"
#include "records/picturestore.h"
#include "records/rounding.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace zorvo {

namespace {

const QString UnsupportedFormatMessage = QStringLiteral("Неподдерживаемый формат файла");
const QString FileSystemErrorMessage = QStringLiteral("Ошибка файловой системы");
const QString LinkedMessage = QStringLiteral("Рисунок нельзя удалить т.к. имеется связь с объектом. Всего объектов - ");

constexpr int SpacerHeight = 5;
// The client area the stored places are counted in; the window grows from it.
constexpr QSize BaseClientSize { 594, 254 };

// A holder is as wide as the list; the thumbnail is a band across it,
// w - round(w / 1.7) high, with a 5-pixel spacer below the holder.
int bandHeight(int width)
{
    // A width of 145 gives 145 - 85 = 60. The lower bound of 1 keeps the height valid for a width
    // of 0.
    return std::max(1, width - roundHalfEven(width / 1.7));
}

} // namespace

// The store's pictures as the rows of the list: each row's thumbnail is made
// the first time the row is painted and kept small.
class PictureThumbnails : public QAbstractListModel {
public:
    explicit PictureThumbnails(PictureStore &store, QObject *parent)
        : QAbstractListModel(parent)
        , m_store(store)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_store.size(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The count comes straight from the store, which changes before the model announces it, so
        // an index may briefly name a row that is gone.
        if (!index.isValid() || index.row() >= m_store.size()) {
            return {};
        }
        if (role == Qt::DecorationRole) {
            return thumbnail(index.row());
        }
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
            const QSize size = m_store.pictureSize(index.row());
            return QString(QStringLiteral("Рисунок ") + QString::number(index.row()) + QStringLiteral(", ")
                           + QString::number(size.width()) + QStringLiteral(" x ") + QString::number(size.height()));
        }
        return {};
    }

    void setThumbnailSize(const QSize &size)
    {
        // An unchanged size keeps the cache, so repeated resize events do not make the thumbnails
        // again. With no rows there is no first or last index to report.
        if (size != m_size) {
            m_size = size;
            m_thumbnails.clear();
            if (rowCount() > 0) {
                emit dataChanged(index(0), index(rowCount() - 1));
            }
        }
    }
    QSize thumbnailSize() const { return m_size; }

    void appended()
    {
        // Called after the store has grown: the new picture is already its last one, and the cache
        // needs no change because no other row moved.
        const int row = m_store.size() - 1;
        beginInsertRows({}, row, row);
        endInsertRows();
    }
    void removed(int row)
    {
        beginRemoveRows({}, row, row);
        // The rows below moved up a place: their thumbnails with them.
        QHash<int, QImage> moved;
        // When row 2 goes, the thumbnail of row 1 stays, that of row 2 is dropped and that of row
        // 3 is kept under 2. Without this shift the rows below would show their neighbours'
        // pictures.
        for (auto it = m_thumbnails.cbegin(); it != m_thumbnails.cend(); ++it) {
            if (it.key() != row) {
                moved.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
            }
        }
        m_thumbnails = std::move(moved);
        endRemoveRows();
    }
    void reset()
    {
        beginResetModel();
        m_thumbnails.clear();
        endResetModel();
    }

private:
    QImage thumbnail(int row) const
    {
        // Made on demand from a const method, hence the mutable cache. The entry is found by row
        // alone, so the cache must be cleared or shifted whenever the size or the row numbers
        // change.
        auto found = m_thumbnails.constFind(row);
        if (found == m_thumbnails.cend()) {
            found = m_thumbnails.insert(row, m_store.thumbnail(row, m_size));
        }
        return *found;
    }

    PictureStore &m_store;
    QSize m_size { 100, 40 };
    mutable QHash<int, QImage> m_thumbnails;
};

namespace {

// Draws a row: the holder framed (highlighted when selected), the thumbnail
// centred in its band, and the spacer below.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const int width = option.rect.width() > 0 ? option.rect.width() : 120;
        // The 4 extra pixels are what paint() takes off again for the frame: a width of 120 gives
        // 49 + 4 + 5 = 58, the holder is 52 high, and the band inside it is 49.
        return { width, bandHeight(width) + 4 + SpacerHeight };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // One pixel less each way, because drawRect() with a thin pen reaches one pixel beyond the
        // rectangle's width and height.
        const QRect holder = option.rect.adjusted(0, 0, -1, -SpacerHeight - 1);
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(holder, selected ? option.palette.highlight() : option.palette.base());
        const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
        if (!thumbnail.isNull()) {
            const QRect band = holder.adjusted(2, 2, -1, -1);
            // The bound keeps small thumbnails from being enlarged: 20 x 20 in a band of 116 x 49
            // scales to 49 x 49 and is cut back to 20 x 20. Larger ones shrink with their
            // proportions kept.
            const QSize size = thumbnail.size().scaled(band.size(), Qt::KeepAspectRatio).boundedTo(thumbnail.size());
            const QRect at(band.left() + (band.width() - size.width()) / 2,
                           band.top() + (band.height() - size.height()) / 2, size.width(), size.height());
            painter->drawImage(at, thumbnail);
        }
        painter->setPen(option.palette.color(selected ? QPalette::Highlight : QPalette::Mid));
        painter->drawRect(holder);
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            painter->drawRect(holder.adjusted(1, 1, -1, -1));
        }
    }
};

QPushButton *button(const QString &text, const char *name, const QRect &geometry, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}

// The label is not meant to be seen: it holds a picture under an object name, by which findChild()
// can fetch it, as defaultImage() does.
QLabel *hiddenPicture(const char *name, const QImage &picture, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(QPixmap::fromImage(picture));
    label->resize(picture.size());
    label->hide();
    return label;
}

} // namespace

PictureStoreWindow::PictureStoreWindow(PictureStore &store, const QString &bookDir, const ButtonPlaces &buttons,
                                       QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_store(store)
{
    setWindowTitle(QStringLiteral("Add and select image"));
    setFont(windowFont());
    setModal(true);
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent() runs
    // when setupControls() has already made the controls it moves.
    resize(BaseClientSize);
    setMinimumSize(BaseClientSize);
    setupControls(buttons);
    m_openFolder = bookDir;
    m_saveFolder = bookDir;
}

PictureStoreWindow::~PictureStoreWindow() = default;

void PictureStoreWindow::setupControls(const ButtonPlaces &buttons)
{
    m_listGroup = new QGroupBox(QStringLiteral("ImageList"), this);
    m_listGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_listGroup->setGeometry(8, 8, 161, 233);

    m_thumbnails = new PictureThumbnails(m_store, this);
    m_list = new QListView(m_listGroup);
    m_list->setObjectName(QStringLiteral("ImageScrollBox"));
    m_list->setGeometry(8, 16, 145, 177);
    // setModel() gives the view a new selection model, so the connection to selectionChanged below
    // has to come after it.
    m_list->setModel(m_thumbnails);
    m_list->setItemDelegate(new ThumbnailDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // the holders keep their width
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("ImageList"));
    // A click or the keyboard selects; the focus alone marks a row without choosing it.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_list->selectionModel()->selectedIndexes();
        // selectPicture() sets m_selected before it moves the list's selection, so the signal it
        // causes stops here instead of calling it again. An empty selection is ignored and leaves
        // m_selected alone.
        if (!rows.isEmpty() && rows.constFirst().row() != m_selected) {
            selectPicture(rows.constFirst().row());
        }
    });

    m_list->installEventFilter(this); // Delete deletes the selected picture
    m_load = button(QStringLiteral("Load"), "LoadButton", buttons.load, m_listGroup);
    m_save = button(QStringLiteral("Save"), "Button1", buttons.save, m_listGroup);
    m_delete = button(QStringLiteral("Delete"), "DeleteButton", buttons.remove, m_listGroup);
    connect(m_load, &QPushButton::clicked, this, &PictureStoreWindow::chooseFileToLoad);
    connect(m_save, &QPushButton::clicked, this, &PictureStoreWindow::chooseFileToSave);
    connect(m_delete, &QPushButton::clicked, this, &PictureStoreWindow::deleteSelected);

    m_selectedGroup = new QGroupBox(QStringLiteral("SelectedImage"), this);
    m_selectedGroup->setObjectName(QStringLiteral("GroupBox2"));
    m_selectedGroup->setGeometry(176, 8, 409, 233);
    m_selectedImage = new PictureView(m_selectedGroup);
    m_selectedImage->setObjectName(QStringLiteral("SelectedImageScroll"));
    m_selectedImage->setGeometry(8, 16, 393, 177);
    m_selectedImage->image()->setObjectName(QStringLiteral("SelectedImage"));
    m_selectedImage->setFocusPolicy(Qt::NoFocus);
    m_sizeLabel = new QLabel(m_selectedGroup);
    m_sizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    m_sizeLabel->setGeometry(88, 204, 150, 16);

    m_ok = button(QStringLiteral("OK"), "OkButton", { 248, 200, 75, 25 }, m_selectedGroup);
    m_ok->setDefault(true);
    m_cancel = button(QStringLiteral("Cancel"), "CencelButton", { 328, 200, 75, 25 }, m_selectedGroup);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_defaultImage = hiddenPicture("DefaultImage", QuestionWindow::drawDefaultPicture(), this);

    setTabOrder(m_list, m_load);
    setTabOrder(m_load, m_save);
    setTabOrder(m_save, m_delete);
    setTabOrder(m_delete, m_ok);
    setTabOrder(m_ok, m_cancel);
}

// The file dialogs are made when first wanted: they read and write settings
// of their own.
QFileDialog *PictureStoreWindow::openDialog()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setObjectName(QStringLiteral("ImageOpenDialog"));
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setNameFilter(QStringLiteral("*.bmp,*.jpg (*.bmp *.jpg *.jpeg *.BMP *.JPG *.JPEG)"));
    }
    m_openDialog->setDirectory(m_openFolder);
    return m_openDialog;
}

QFileDialog *PictureStoreWindow::saveDialog()
{
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this);
        m_saveDialog->setObjectName(QStringLiteral("ImageSaveDialog"));
        m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setFileMode(QFileDialog::AnyFile);
        // A name typed without an extension gets one: "plan" is saved as "plan.bmp", which fits
        // the BMP bytes that are written.
        m_saveDialog->setDefaultSuffix(QStringLiteral("bmp"));
        m_saveDialog->setNameFilter(QStringLiteral("Bitmap files (*.bmp)"));
    }
    m_saveDialog->setDirectory(m_saveFolder);
    return m_saveDialog;
}

void PictureStoreWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The list grows down, the large view across and down; the buttons keep
    // to the bottom of their groups.
    const int dw = std::max(0, width() - BaseClientSize.width());
    const int dh = std::max(0, height() - BaseClientSize.height());
    m_listGroup->resize(161, 233 + dh);
    m_list->resize(145, 177 + dh);
    for (QPushButton *b : { m_load, m_save, m_delete }) {
        // The x places differ between the two subclasses, so each button keeps its own and only y
        // is set.
        b->move(b->x(), 200 + dh);
    }
    m_selectedGroup->resize(409 + dw, 233 + dh);
    m_selectedImage->resize(393 + dw, 177 + dh);
    m_sizeLabel->move(88, 204 + dh);
    m_ok->move(248 + dw, 200 + dh);
    m_cancel->move(328 + dw, 200 + dh);

    const int width = m_list->maximumViewportSize().width() - m_list->verticalScrollBar()->sizeHint().width();
    // A resize that leaves the list's width alone gives the same size again, and the thumbnails
    // already made are kept.
    m_thumbnails->setThumbnailSize({ std::max(1, width - 3), std::max(1, bandHeight(width) - 3) });
    m_list->doItemsLayout();
}

bool PictureStoreWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PictureStoreWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_list->setFocus();
}

bool PictureStoreWindow::openOn(int index, bool clearSizeLabel)
{
    // The package may have been read again or emptied since the last opening.
    m_thumbnails->reset();
    // Remembered for the subclasses, which use it after the dialog closes to tell whether another
    // picture was chosen or what to give back on "Cancel".
    m_opening = index;
    // selectPicture() does not touch the label for an index without a picture, so unless it is
    // cleared here the size of the last picture shown stays.
    if (clearSizeLabel) {
        m_sizeLabel->clear();
    }
    selectPicture(index);
    return exec() == QDialog::Accepted;
}

void PictureStoreWindow::selectPicture(int index)
{
    // Kept even when it names no picture, which is why saving and deleting test contains() first.
    m_selected = index;
    if (!m_store.contains(index)) {
        // None, or a number that names no picture: nothing is read.
        m_selectedImage->clear();
        m_list->selectionModel()->clearSelection();
        m_list->setCurrentIndex(QModelIndex());
        return;
    }
    const QImage picture = m_store.picture(index);
    m_selectedImage->setPicture(picture);
    // A picture that cannot be decoded still gets a size, the one the store reports for it.
    const QSize size = picture.isNull() ? m_store.pictureSize(index) : picture.size();
    m_sizeLabel->setText(QStringLiteral("Size ") + QString::number(size.width()) + QStringLiteral(" x ")
                         + QString::number(size.height()) + QStringLiteral(" pixels"));
    const QModelIndex row = m_thumbnails->index(index);
    m_list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(row);
}

void PictureStoreWindow::chooseFileToLoad()
{
    QFileDialog *files = openDialog();
    if (files->exec() == QDialog::Accepted && !files->selectedFiles().isEmpty()) {
        const QString path = files->selectedFiles().constFirst();
        m_openFolder = QFileInfo(path).absolutePath();
        loadPictureFile(path);
    }
}

bool PictureStoreWindow::loadPictureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showErrorBox(FileSystemErrorMessage, this);
        return false;
    }
    QImageReader reader(&file);
    // The content decides, not the extension: a PNG file named .bmp is refused below, and a JPEG
    // file named .bmp loads.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    // Pictures as the book keeps them: bitmaps, read from BMP or JPEG files,
    // no larger than any store will decode.
    if ((format != "bmp" && format != "jpeg")
        || (size.isValid() && qint64(size.width()) * size.height() > PictureLimits::MaxPixels)) {
        showInformationBox(UnsupportedFormatMessage, this);
        return false;
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        // Tells a failing disk from a damaged picture, since each has its own message.
        if (reader.error() == QImageReader::DeviceError || file.error() != QFileDevice::NoError) {
            showErrorBox(FileSystemErrorMessage, this);
        } else {
            showInformationBox(UnsupportedFormatMessage, this);
        }
        return false;
    }
    // Grey and paletted pictures without alpha become 32-bit too; a bitmap with an alpha channel
    // keeps its format.
    if (format == "jpeg" || !picture.hasAlphaChannel()) {
        picture.convertTo(QImage::Format_RGB32); // a bitmap of the same size
    }
    // The order matters: the store grows first, then the model announces the row, and only then
    // can that row be selected.
    m_store.append(picture);
    m_thumbnails->appended();
    selectPicture(m_store.size() - 1);
    emit picturesChanged();
    return true;
}

void PictureStoreWindow::chooseFileToSave()
{
    // Tested before the dialog opens, so the user is not asked for a file name when there is
    // nothing to save.
    if (!m_store.contains(m_selected)) {
        return;
    }
    QFileDialog *files = saveDialog();
    if (files->exec() == QDialog::Accepted && !files->selectedFiles().isEmpty()) {
        const QString path = files->selectedFiles().constFirst();
        m_saveFolder = QFileInfo(path).absolutePath();
        saveSelectedPicture(path);
    }
}

bool PictureStoreWindow::saveSelectedPicture(const QString &path)
{
    if (!m_store.contains(m_selected)) {
        return false;
    }
    // The stored bytes are the BMP file.
    const QByteArray bmp = m_store.bytes(m_selected);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure at any
    // of these steps leaves an existing file as it was. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bmp) != bmp.size() || !file.commit()) {
        showErrorBox(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString(), this);
        return false;
    }
    return true;
}

void PictureStoreWindow::deleteSelected()
{
    // A copy, because the list may move its selection while the row is removed, and that changes
    // m_selected.
    const int d = m_selected;
    if (!m_store.contains(d)) {
        return;
    }
    const int count = linkCount(d);
    if (count > 0) {
        showInformationBox(LinkedMessage + QString::number(count), this);
        return;
    }
    m_store.remove(d);
    m_thumbnails->removed(d);
    // Runs after the store has dropped the picture. The link count was zero, so no counted
    // reference to d itself is left; the numbers above it have to follow their pictures.
    renumberAfterDelete(d);
    // The opening number must stay in step as well, as it is compared with the selection, or given
    // back, when the window closes.
    m_opening = pictureIndexAfterDelete(m_opening, d);
    int selected = d;
    // The picture that moved into the gap is selected. After the last of three goes, d is 2 and so
    // is the size, so 1 is taken; after the only one goes, -1 is left and the view is cleared.
    if (selected == m_store.size()) {
        --selected;
    }
    selectPicture(selected);
    emit picturesChanged();
}

// For a store whose contents were replaced from outside: old row numbers mean nothing then, so the
// thumbnails, selection and large view are all dropped. It emits no picturesChanged().
void PictureStoreWindow::storeReset()
{
    m_thumbnails->reset();
    m_selected = -1;
    m_selectedImage->clear();
    m_sizeLabel->clear();
}

BookPictureStoreWindow::BookPictureStoreWindow(Book &book, const QString &bookDir, QWidget *parent)
    : PictureStoreWindow(book.pictures, bookDir, { { 8, 200, 43, 25 }, { 56, 200, 46, 25 }, { 106, 200, 45, 25 } },
                         parent)
    , m_book(book)
{
    setObjectName(QStringLiteral("ImageStoreForm"));
}

std::optional<int> BookPictureStoreWindow::openBookPictureStore(int index, const QString &mode)
{
    m_mode = mode;
    const bool ok = openOn(index < -1 ? -1 : index, true);
    // Gives a number only for "OK" on an existing picture other than the opening one. "Cancel"
    // does not undo anything: pictures loaded or deleted while the window was open stay so.
    if (ok && selectedIndex() != openingIndex() && store().contains(selectedIndex())) {
        return selectedIndex();
    }
    return std::nullopt;
}

int BookPictureStoreWindow::linkCount(int d) const
{
    // The dialog's working pictures belong to an item not yet in the tree, so the book's records
    // do not show them. They count only while that dialog is open for adding and this store was
    // opened in the "punktadd" mode.
    if (m_itemDialog && m_itemDialog->isVisible() && m_itemDialog->adding() && m_mode == QLatin1String("punktadd")) {
        return bookPictureLinkCount(m_book, d, m_itemDialog->workingPictures());
    }
    return bookPictureLinkCount(m_book, d);
}

void BookPictureStoreWindow::renumberAfterDelete(int d)
{
    // Unlike the count, this asks neither for the mode nor for visibility: the working pictures
    // are renumbered whenever there is a dialog, so they do not point at a wrong picture later.
    if (m_itemDialog) {
        renumberBookPictures(m_book, d, m_itemDialog->workingPictures());
    } else {
        renumberBookPictures(m_book, d);
    }
}

TestPictureStoreWindow::TestPictureStoreWindow(TestPackage &tests, const QString &bookDir, QWidget *parent)
    : PictureStoreWindow(tests.pictures, bookDir, { { 9, 200, 46, 25 }, { 59, 200, 42, 25 }, { 104, 200, 48, 25 } },
                         parent)
    , m_tests(tests)
{
    setObjectName(QStringLiteral("TestImageStoreForm"));
    m_blue = hiddenPicture("BlueImage", tickPicture(AnswerMark::Missed), selectedGroup());
    m_green = hiddenPicture("GreenImage", tickPicture(AnswerMark::Right), selectedGroup());
    m_red = hiddenPicture("RedImage", tickPicture(AnswerMark::Wrong), selectedGroup());
}

QImage TestPictureStoreWindow::defaultImage() const
{
    const auto *label = findChild<QLabel *>(QStringLiteral("DefaultImage"));
    return label ? label->pixmap().toImage() : QImage();
}

int TestPictureStoreWindow::openTestPictureStore(int index)
{
    const bool ok = openOn(index, false);
    // After "Cancel" the result may differ from the index passed in, because deletions adjust the
    // opening number; callers should store what is returned.
    return ok ? selectedIndex() : openingIndex();
}

int TestPictureStoreWindow::linkCount(int d) const
{
    // The open question window holds live records besides the package's own, so a picture used
    // just there also counts as linked. Without a window a null pointer is passed.
    return testPictureLinkCount(m_tests, m_questionWindow ? &m_questionWindow->liveComponents() : nullptr, d);
}

void TestPictureStoreWindow::renumberAfterDelete(int d)
{
    if (!m_questionWindow) {
        renumberTestPictures(m_tests, nullptr, d);
        return;
    }
    renumberTestPictures(m_tests, &m_questionWindow->liveComponents(), d);
    // The pictures on the window keep their own copy of the number.
    for (TestImage *image : m_questionWindow->testImages()) {
        const ComponentRecords &live = m_questionWindow->liveComponents();
        // The record's caption holds the picture number as text. It is read after
        // renumberTestPictures() has corrected it; images without a valid record keep what they
        // have.
        if (image->recordIndex >= 0 && image->recordIndex < live.size()) {
            image->pictureIndex = live[image->recordIndex].caption.text();
        }
    }
}

} // namespace zorvo
