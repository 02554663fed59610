/*
 * Converts a component record to the texts of the inspector's editors and back. Loading passes the
 * numbers and the caption through filters that drop what an editor may not hold, and applying
 * parses those texts again, so loading and then applying a record leaves it in a normal form. The
 * digit filter and the capped parser serve both the caption check and the numeric fields.
 */
#include "inspectorrules.h"

#include <limits>

namespace zorvo {

namespace {

QString digitsOf(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    return digits;
}

bool isRichText(ComponentKind kind)
{
    return kind == ComponentKind::Edit || kind == ComponentKind::Label;
}

} // namespace

QString numericFieldText(const QString &text)
{
    const QString digits = digitsOf(text);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString captionFieldText(const QString &text, ComponentKind kind, int rtfCount)
{
    if (!isRichText(kind)) {
        return text;
    }
    const QString digits = digitsOf(text);
    // Document numbers run from 0 to rtfCount - 1: with three documents "2" stays and "3" is
    // cleared, and with none any number is cleared. The digits are returned as typed, so leading
    // zeros survive.
    if (!digits.isEmpty() && qint64(numericFieldValue(digits)) > qint64(rtfCount) - 1) {
        return QString();
    }
    return digits;
}

std::int32_t numericFieldValue(const QString &digits)
{
    constexpr qint64 max = std::numeric_limits<std::int32_t>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            continue;
        }
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so value stays small enough that the next multiplication by
        // ten cannot overflow 64 bits; "2147483648" gives 2147483647.
        if (value > max) {
            return std::int32_t(max);
        }
    }
    return std::int32_t(value);
}

std::optional<std::int16_t> cursorCodeOfName(const QString &name)
{
    for (const CursorCode &c : CursorCodes) {
        if (name == QLatin1String(c.name)) {
            return c.code;
        }
    }
    return std::nullopt;
}

QString cursorNameOfCode(std::int16_t code)
{
    for (const CursorCode &c : CursorCodes) {
        if (c.code == code) {
            return QString::fromLatin1(c.name);
        }
    }
    return QString();
}

InspectorFields loadInspectorFields(const ComponentRecord &rec, int rtfCount)
{
    InspectorFields f;
    const QString action = rec.action.text();
    for (const char *name : ActionNames) {
        if (action == QLatin1String(name)) {
            f.action = action;
        }
    }
    f.caption = captionFieldText(rec.caption.text(), rec.kind(), rtfCount);
    f.cursor = cursorNameOfCode(rec.cursor);
    f.font = rec.font;
    f.fontOnEnter = rec.hoverFont;
    // A minus sign is not a digit: a negative value loses it.
    f.height = numericFieldText(QString::number(rec.height));
    f.hint = rec.hint.text();
    f.left = numericFieldText(QString::number(rec.left));
    f.top = numericFieldText(QString::number(rec.top));
    f.width = numericFieldText(QString::number(rec.width));
    return f;
}

void applyInspectorFields(const InspectorFields &f, ComponentRecord &rec)
{
    rec.action.setText(f.action);
    rec.caption.setText(f.caption);
    // Loading leaves the text empty for a code outside the list; keeping the record's own code
    // here lets such a cursor survive, as long as no listed name is empty.
    if (const auto code = cursorCodeOfName(f.cursor)) {
        rec.cursor = *code;
    }
    rec.height = numericFieldValue(f.height);
    rec.hint.setText(f.hint);
    rec.left = numericFieldValue(f.left);
    rec.font = f.font;
    rec.hoverFont = f.fontOnEnter;
    rec.top = numericFieldValue(f.top);
    rec.width = numericFieldValue(f.width);
}

} // namespace zorvo
