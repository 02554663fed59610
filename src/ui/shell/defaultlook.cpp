/*
 * Holds the fixed table that ties each element of the window's look to its Russian caption, the
 * control that shows it and the name of its default picture, and loads those pictures from the
 * resources. The table's order is checked while compiling, so an element's id serves as its index.
 * DefaultPictures reads its pictures once, in its constructor, and keeps them under the same names
 * the table uses. A name therefore has to agree in three places: the table, pictureNames and the
 * resource file.
 */
#include "defaultlook.h"

namespace zorvo {

using C = MainControl;

namespace {

// The splash element's control is not used: its picture goes to the splash window.
constexpr std::array<LookElement, LookElementCount> Table = { {
    { LookId::Splash, u"Сплэш заставка", C::Count, "splash" },
    { LookId::TopTopLeftRound, u"Верхняя панель - левый верхний угол", C::TopTopLeftRound, "NoImage" },
    { LookId::TopTopLine, u"Верхняя панель - верхняя полоса", C::TopTopLine, "tbl" },
    { LookId::TopTopRightRound, u"Верхняя панель - правый верхний угол", C::TopTopRightRound, "NoImage" },
    { LookId::TopRightLine, u"Верхняя панель - правая полоса", C::TopRightLine, "NoImage" },
    { LookId::TopDownRightRound, u"Верхняя панель - правый нижний угол", C::TopDownRightRound, "NoImage" },
    { LookId::TopDownLine, u"Верхняя панель - нижняя полоса", C::TopDownLine, "tbl" },
    { LookId::TopDownLeftRound, u"Верхняя панель - левый нижний угол", C::TopDownLeftRound, "NoImage" },
    { LookId::TopLeftLine, u"Верхняя панель - левая полоса", C::TopLeftLine, "lbl" },
    { LookId::TopAddTop, u"Верхняя панель - верхняя часть выступа", C::TopAddTop, "rtlr" },
    { LookId::TopAddMiddle, u"Верхняя панель - наполнитель выступа", C::TopAddMiddle, "fill" },
    { LookId::TopAddDown, u"Верхняя панель - нижняя часть выступа", C::TopAddDown, "rtdr" },
    { LookId::Theme, u"Верхняя панель - основная тема", C::ThemeImage, "Themepic" },
    { LookId::TopBackground, u"Верхняя панель - фон", C::BackgroundImage, "NoImage" },
    { LookId::TreeTopLeftRound, u"Левая панель - левый верхний угол", C::TreeTopLeftRound, "NoImage" },
    { LookId::TreeTopLine, u"Левая панель - верхняя полоса", C::TreeTopLine, "tbl" },
    { LookId::TreeTopRightRound, u"Левая панель - правый верхний угол", C::TreeTopRightRound, "NoImage" },
    { LookId::TreeRightLine, u"Левая панель - правая сторона", C::TreeRightLine, "NoImage" },
    { LookId::TreeDownRightRound, u"Левая панель - правый нижний угол", C::TreeDownRightRound, "NoImage" },
    { LookId::TreeDownLine, u"Левая панель - нижняя полоса", C::TreeDownLine, "tbl" },
    { LookId::TreeDownLeftRound, u"Левая панель - левый нижний угол", C::TreeDownLeftRound, "NoImage" },
    { LookId::TreeLeftLine, u"Левая панель - левая полоса", C::TreeLeftLine, "lbl" },
    { LookId::TreeAddTop, u"Левая панель - верхняя часть выступа", C::TreeAddTop, "rtlr" },
    { LookId::TreeContents, u"Левая панель - содержание", C::TreeAddCont, "cont" },
    { LookId::TreeAddMiddle, u"Левая панель - наполнитель выступа", C::TreeAddMiddle, "fill" },
    { LookId::TreeAddDown, u"Левая панель - нижняя часть выступа", C::TreeAddDown, "rtdr" },
    { LookId::BookImage, u"Левая панель - тематика", C::BookImage, "Theme" },
    { LookId::Logo, u"Левая панель - логотип", C::BookNameLabel, "kel" },
    { LookId::BrowserTopLeftRound, u"Обозреватель - левый верхний угол", C::BrowserTopLeftRound, "ltbr" },
    { LookId::BrowserTopLine, u"Обозреватель - верхняя полоса", C::BrowserTopLine, "tbl" },
    { LookId::BrowserTopRightRound, u"Обозреватель - правый верхний угол", C::BrowserTopRightRound, "rtbr" },
    { LookId::BrowserRightLine, u"Обозреватель - правая полоса", C::BrowserRightLine, "lbl" },
    { LookId::BrowserDownRightRound, u"Обозреватель - правый нижний угол", C::BrowserDownRightRound, "rdbr" },
    { LookId::BrowserDownLine, u"Обозреватель - нижняя полоса", C::BrowserDownLine, "tbl" },
    { LookId::BrowserDownLeftRound, u"Обозреватель - левый нижний угол", C::BrowserDownLeftRound, "ldbr" },
    { LookId::BrowserLeftLine, u"Обозреватель - левая полоса", C::BrowserLeftLine, "lbl" },
    { LookId::TopHideActive, u"Минимизация верхней панели - актив", C::TopHidePicture, "hideac" },
    { LookId::TopHidePassive, u"Минимизация верхней панели - пассив", C::TopHidePicture, "hidepas" },
    { LookId::TopRestoreActive, u"Востановление верхней панели - актив", C::TopHidePicture, "maxac" },
    { LookId::TopRestorePassive, u"Востановление верхней панели - пассив", C::TopHidePicture, "maxpas" },
    { LookId::CloseActive, u"Закрытие - актив", C::ClosePicture, "closeac" },
    { LookId::ClosePassive, u"Закрытие - пассив", C::ClosePicture, "closepas" },
    { LookId::MinimizeActive, u"Минимизация программы - актив", C::MinimizePicture, "minac" },
    { LookId::MinimizePassive, u"Минимизация программы - пассив", C::MinimizePicture, "minpas" },
    { LookId::HelpActive, u"Помощь - актив", C::HelpPicture, "helpac" },
    { LookId::HelpPassive, u"Помощь - пассив", C::HelpPicture, "helppas" },
    { LookId::TestActive, u"Тест - актив", C::TestPicture, "testac" },
    { LookId::TestPassive, u"Тест - пассив", C::TestPicture, "testpas" },
    { LookId::TreeHideActive, u"Минимизация левой панели - актив", C::TreeHidePicture, "hideac" },
    { LookId::TreeHidePassive, u"Минимизация левой панели - пассив", C::TreeHidePicture, "hidepas" },
    { LookId::TreeRestoreActive, u"Востановление левой панели - актив", C::TreeHidePicture, "maxac" },
    { LookId::TreeRestorePassive, u"Востановление левой панели - пассив", C::TreeHidePicture, "maxpas" },
} };

// The table's rows lie in the order of their names.
constexpr bool inIdOrder()
{
    // Row i must carry the id with the value i. If the rows of TopTopLine and TopTopRightRound
    // changed places, row 2 would hold the id 3 and the result would be false. A row left out in
    // the middle fails as well, since those after it move up by one.
    for (std::size_t i = 0; i < Table.size(); ++i) {
        if (Table[i].id != LookId(i)) {
            return false;
        }
    }
    return true;
}
// Stops the build when a row is out of place, so the order needs no check at run time. A new
// element needs its row at the position of its id, not simply at the end.
static_assert(inIdOrder());

} // namespace

// The table itself is local to this source and constexpr, which the check above needs; this copy
// is what the rest of the program links to. Several elements may name one control: TopHidePicture
// has four rows, for hiding and restoring, each active and passive. Code that goes from a control
// back to its element must expect more than one match.
const std::array<LookElement, LookElementCount> LookElements = Table;

QStringList DefaultPictures::pictureNames()
{
    // Each name is at once the file name without its ending and the key in m_pictures, so case
    // matters: "Theme" and "Themepic" are two pictures, and "theme" would be neither. Every
    // picture named in the table has to be here too, or it is not loaded; the compiler does not
    // check this. "NoImage" is a picture like the others, with a file of its own to load, and
    // "NavBut" is listed although no row of the table names it. The order has no effect on what is
    // loaded.
    return {
        QStringLiteral("ltbr"),     QStringLiteral("rtbr"),    QStringLiteral("ldbr"),     QStringLiteral("rdbr"),
        QStringLiteral("tbl"),      QStringLiteral("lbl"),     QStringLiteral("cont"),     QStringLiteral("rtlr"),
        QStringLiteral("fill"),     QStringLiteral("rtdr"),    QStringLiteral("testpas"),  QStringLiteral("testac"),
        QStringLiteral("helppas"),  QStringLiteral("helpac"),  QStringLiteral("minpas"),   QStringLiteral("minac"),
        QStringLiteral("closepas"), QStringLiteral("closeac"), QStringLiteral("hidepas"),  QStringLiteral("hideac"),
        QStringLiteral("maxpas"),   QStringLiteral("maxac"),   QStringLiteral("splash"),   QStringLiteral("NoImage"),
        QStringLiteral("Theme"),    QStringLiteral("kel"),     QStringLiteral("Themepic"), QStringLiteral("NavBut")
    };
}

DefaultPictures::DefaultPictures(QWidget *parent)
    : QWidget(parent)
{
    // The object name lets findChild and style sheets reach this widget.
    setObjectName(QStringLiteral("defimage"));
    setWindowTitle(QStringLiteral("Здесь храним внешнее оформление"));
    // All pictures are read here, so later use needs no file access, and they stay in memory as
    // long as this object does.
    for (const QString &name : pictureNames()) {
        // The name "tbl" gives ":/look/tbl.png", a path inside the program's resources and not on
        // the disk.
        QImage image(QStringLiteral(":/look/") + name + QStringLiteral(".png"));
        // A file that is absent or cannot be decoded gives a null image and gets no entry. The
        // constructor goes on without a message, so whoever looks a name up must allow for its
        // absence.
        if (!image.isNull()) {
            // One format for all, whatever the PNG files use, and one that QPainter blends
            // quickly. The colours are stored multiplied by the alpha: a red of 255 at alpha 128
            // is kept as 128. Code that reads the raw pixels has to reckon with that.
            m_pictures.insert(name, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
}

} // namespace zorvo
