/*
 * Holds the table of the elements that make up the program's look and loads the built-in pictures
 * they refer to. An element's index is its identity, so the order of the rows matters: row 0 has
 * to stay the splash element. Rows 1 to 35 each skin a control of their own, while from row 36 on
 * several rows share one control and supply its different pictures, as rows 36 to 39 do for
 * TopHidePic. The picture names in the table are keys into the hash that Tdefimage fills when it
 * is constructed.
 */
#include "defaultlook.h"

namespace zorvo {

using C = MainControl;

// Element 0's control is not used: its picture goes to the splash window.
const std::array<LookElement, 52> LookElements = { {
    { u"Сплэш заставка", C::Count, "splash" },
    { u"Верхняя панель - левый верхний угол", C::TopTopLeftRound, "NoImage" },
    { u"Верхняя панель - верхняя полоса", C::TopTopLine, "tbl" },
    { u"Верхняя панель - правый верхний угол", C::TopTopRightRound, "NoImage" },
    { u"Верхняя панель - правая полоса", C::TopRightLine, "NoImage" },
    { u"Верхняя панель - правый нижний угол", C::TopDownRightRound, "NoImage" },
    { u"Верхняя панель - нижняя полоса", C::TopDownLine, "tbl" },
    { u"Верхняя панель - левый нижний угол", C::TopDownLeftRound, "NoImage" },
    { u"Верхняя панель - левая полоса", C::TopLeftLine, "lbl" },
    { u"Верхняя панель - верхняя часть выступа", C::TopAddTop, "rtlr" },
    { u"Верхняя панель - наполнитель выступа", C::TopAddmidle, "fill" },
    { u"Верхняя панель - нижняя часть выступа", C::TopAddDown, "rtdr" },
    { u"Верхняя панель - основная тема", C::ThemeImage, "Themepic" },
    { u"Верхняя панель - фон", C::FonImage, "NoImage" },
    { u"Левая панель - левый верхний угол", C::TreeTopLeftRound, "NoImage" },
    { u"Левая панель - верхняя полоса", C::TreeTopLine, "tbl" },
    { u"Левая панель - правый верхний угол", C::TreeTopRightRound, "NoImage" },
    { u"Левая панель - правая сторона", C::TreeRightLine, "NoImage" },
    { u"Левая панель - правый нижний угол", C::TreeDownRightRound, "NoImage" },
    { u"Левая панель - нижняя полоса", C::TreeDownLine, "tbl" },
    { u"Левая панель - левый нижний угол", C::TreeDownLeftRound, "NoImage" },
    { u"Левая панель - левая полоса", C::TreeLeftLine, "lbl" },
    { u"Левая панель - верхняя часть выступа", C::TreeAddTop, "rtlr" },
    { u"Левая панель - содержание", C::TreeAddCont, "cont" },
    { u"Левая панель - наполнитель выступа", C::TreeAddMidle, "fill" },
    { u"Левая панель - нижняя часть выступа", C::TreeAddDown, "rtdr" },
    { u"Левая панель - тематика", C::BookImage, "Theme" },
    { u"Левая панель - логотип", C::KelName, "kel" },
    { u"Обозреватель - левый верхний угол", C::BrowserTopLeftRound, "ltbr" },
    { u"Обозреватель - верхняя полоса", C::BrowserTopLine, "tbl" },
    { u"Обозреватель - правый верхний угол", C::BrowserTopRightRound, "rtbr" },
    { u"Обозреватель - правая полоса", C::BrowserRightLine, "lbl" },
    { u"Обозреватель - правый нижний угол", C::BrowserDownRightRound, "rdbr" },
    { u"Обозреватель - нижняя полоса", C::BrowserDownLine, "tbl" },
    { u"Обозреватель - левый нижний угол", C::BrowserDownLeftRound, "ldbr" },
    { u"Обозреватель - левая полоса", C::BrowserLeftLine, "lbl" },
    { u"Минимизация верхней панели - актив", C::TopHidePic, "hideac" },
    { u"Минимизация верхней панели - пассив", C::TopHidePic, "hidepas" },
    { u"Востановление верхней панели - актив", C::TopHidePic, "maxac" },
    { u"Востановление верхней панели - пассив", C::TopHidePic, "maxpas" },
    { u"Закрытие - актив", C::ClosePic, "closeac" },
    { u"Закрытие - пассив", C::ClosePic, "closepas" },
    { u"Минимизация программы - актив", C::MinPic, "minac" },
    { u"Минимизация программы - пассив", C::MinPic, "minpas" },
    { u"Помощь - актив", C::HelpPic, "helpac" },
    { u"Помощь - пассив", C::HelpPic, "helppas" },
    { u"Тест - актив", C::TestPic, "testac" },
    { u"Тест - пассив", C::TestPic, "testpas" },
    { u"Минимизация левой панели - актив", C::TreeHidePic, "hideac" },
    { u"Минимизация левой панели - пассив", C::TreeHidePic, "hidepas" },
    { u"Востановление левой панели - актив", C::TreeHidePic, "maxac" },
    { u"Востановление левой панели - пассив", C::TreeHidePic, "maxpas" },
} };

// The names to load, which are both the resource file names and the keys for picture(). Every
// default picture named in LookElements has to be listed here, spelled with the same case, or its
// lookup gives a null image. The list may hold more than the table uses: "NavBut" belongs to no
// element.
QStringList Tdefimage::pictureNames()
{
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

// Loads every picture once, up front; afterwards picture() only looks up the hash and hands out
// implicitly shared copies, so asking for the same picture repeatedly costs no further decoding.
Tdefimage::Tdefimage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("defimage"));
    setWindowTitle(QStringLiteral("Здесь храним внешнее оформление"));
    for (const QString &name : pictureNames()) {
        // The name is put between the prefix and the extension, so "tbl" is read from
        // ":/look/tbl.png".
        QImage image(QStringLiteral(":/look/") + name + QStringLiteral(".png"));
        // A name whose resource can't be read is left out without an error. picture() then returns
        // the hash's default value, a null image, just as it does for a name that was never
        // listed.
        if (!image.isNull()) {
            // Brings every picture to one format with alpha, whatever the PNG's own depth, and one
            // that QPainter draws quickly.
            m_pictures.insert(name, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
}

} // namespace zorvo
