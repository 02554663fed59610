/*
 * Supplies the fonts of the program's windows, maps Windows font names to free families and shows
 * stored font records on widgets. The substitutions go into Qt's application-wide table, so they
 * affect every font that is asked for by one of those names, including fonts built from records.
 */
#include "fonts.h"

#include "records/fontrecord.h"

#include <QFont>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace zorvo {

QFont windowFont(int pixelSize)
{
    QFont f(windowFontFamily());
    // A size in pixels does not change with the screen's DPI, which suits windows laid out at
    // fixed pixel positions.
    f.setPixelSize(pixelSize);
    return f;
}

void installFontSubstitutions()
{
    const QString sans = QStringLiteral("Liberation Sans");
    const QString serif = QStringLiteral("Liberation Serif");
    const QString mono = QStringLiteral("Liberation Mono");
    const QString dejavu = QStringLiteral("DejaVu Sans");
    const struct {
        const char *windowsFont;
        // In order of preference: Tahoma tries DejaVu Sans Condensed first, then DejaVu Sans, then
        // Liberation Sans.
        QStringList substitutes;
    } table[] = {
        { "MS Sans Serif", { sans, dejavu } },
        { "Microsoft Sans Serif", { sans, dejavu } },
        { "MS Shell Dlg", { sans, dejavu } },
        { "MS Shell Dlg 2", { sans, dejavu } },
        { "Arial", { sans, dejavu } },
        { "Arial Cyr", { sans, dejavu } },
        { "Helvetica", { sans, dejavu } },
        { "Tahoma", { QStringLiteral("DejaVu Sans Condensed"), dejavu, sans } },
        { "Verdana", { dejavu, sans } },
        { "Times New Roman", { serif, QStringLiteral("DejaVu Serif") } },
        { "Times New Roman Cyr", { serif, QStringLiteral("DejaVu Serif") } },
        { "MS Serif", { serif, QStringLiteral("DejaVu Serif") } },
        { "Courier New", { mono, QStringLiteral("DejaVu Sans Mono") } },
        { "Courier", { mono, QStringLiteral("DejaVu Sans Mono") } },
    };
    for (const auto &entry : table) {
        QFont::insertSubstitutions(QString::fromLatin1(entry.windowsFont), entry.substitutes);
    }
}

void showStoredFont(QWidget *field, const FontRecord &font)
{
    const ControlFont shown = fontFromRec(font);
    field->setFont(shown.font);
    // Starting from the field's own palette keeps its other colours, such as the background.
    QPalette p = field->palette();
    p.setColor(QPalette::Text, shown.color);
    field->setPalette(p);
}

} // namespace zorvo
