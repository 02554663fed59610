/*
 * Translates between a component record and the text an inspector's editors hold.
 * LoadInspectorFields fills the fields through the digit and lookup helpers, and
 * ApplyInspectorFields turns them back into numbers, codes and texts. The way there can lose
 * something, so loading a record and applying the result at once may change it.
 */
#include "inspectorrules.h"

#include <limits>

namespace zorvo {

namespace {

QString DigitsOf(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        // The range test admits ASCII digits alone, not those of other scripts, so
        // NumericFieldValue reads each kept character.
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    return digits;
}

bool IsRichText(ComponentKind kind)
{
    return kind == ComponentKind::Edit || kind == ComponentKind::Label;
}

} // namespace

QString NumericFieldText(const QString &text)
{
    const QString digits = DigitsOf(text);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString CaptionFieldText(const QString &text, ComponentKind kind, int rtfCount)
{
    if (!IsRichText(kind)) {
        return text;
    }
    const QString digits = DigitsOf(text);
    // With an rtfCount of 3, "2" stays and "3" is cleared; with 0 even "0" is cleared.
    if (!digits.isEmpty() && qint64(NumericFieldValue(digits)) > qint64(rtfCount) - 1) {
        return QString();
    }
    return digits;
}

std::int32_t NumericFieldValue(const QString &digits)
{
    constexpr qint64 max = std::numeric_limits<std::int32_t>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            continue;
        }
        value = value * 10 + (c.unicode() - u'0');
        // Testing after each digit keeps the 64-bit value from overflowing, however long the text
        // is.
        if (value > max) {
            return std::int32_t(max);
        }
    }
    return std::int32_t(value);
}

std::optional<std::int16_t> CursorCodeOfName(const QString &name)
{
    for (const CursorCode &c : CursorCodes) {
        if (name == QLatin1String(c.name)) {
            return c.code;
        }
    }
    return std::nullopt;
}

QString CursorNameOfCode(std::int16_t code)
{
    for (const CursorCode &c : CursorCodes) {
        if (c.code == code) {
            return QString::fromLatin1(c.name);
        }
    }
    return QString();
}

InspectorFields LoadInspectorFields(const TComponentRec &rec, int rtfCount)
{
    InspectorFields f;
    const QString action = rec.Action.text();
    for (const char *name : ActionNames) {
        // An action that matches no item leaves f.action empty, and ApplyInspectorFields then
        // writes that empty text over the record's.
        if (action == QLatin1String(name)) {
            f.action = action;
        }
    }
    f.caption = CaptionFieldText(rec.Caption.text(), rec.kind(), rtfCount);
    f.cursor = CursorNameOfCode(rec.Cursor);
    f.font = rec.Font;
    f.fontOnEnter = rec.FontOnEnter;
    // A minus sign is not a digit: a negative value loses it.
    f.height = NumericFieldText(QString::number(rec.Height));
    f.hint = rec.Hint.text();
    f.left = NumericFieldText(QString::number(rec.Left));
    f.top = NumericFieldText(QString::number(rec.Top));
    f.width = NumericFieldText(QString::number(rec.Width));
    return f;
}

void ApplyInspectorFields(const InspectorFields &f, TComponentRec &rec)
{
    rec.Action.setText(f.action);
    rec.Caption.setText(f.caption);
    if (const auto code = CursorCodeOfName(f.cursor)) {
        rec.Cursor = *code;
    }
    rec.Height = NumericFieldValue(f.height);
    rec.Hint.setText(f.hint);
    // A Left of -15 was loaded as "15" and comes back as 15.
    rec.Left = NumericFieldValue(f.left);
    rec.Font = f.font;
    rec.FontOnEnter = f.fontOnEnter;
    rec.Top = NumericFieldValue(f.top);
    rec.Width = NumericFieldValue(f.width);
}

} // namespace zorvo
