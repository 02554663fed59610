#pragma once

#include "jsonreader.h"

#include <QByteArray>
#include <QJsonObject>

#include <vector>

// The "raw" object of a manifest record: the stored bytes that its readable
// fields do not give back (padding and reserved bytes that are not zero, the
// bytes left after a shorter text, values out of range). Keys name the
// record's fields; for a text field the value is the bytes after its text,
// and the key "<field>.text" replaces the text's own bytes.

namespace zorvo::booktool {

struct RawField {
    QString name;
    int offset;
    int size;
    bool text; // a 256-byte short string
};

class RawLayout {
public:
    RawLayout(int recordSize, std::vector<RawField> fields);

    int recordSize() const { return m_recordSize; }
    const std::vector<RawField> &fields() const { return m_fields; }
    const RawField *find(const QString &name) const;
    // Every byte of the record belongs to exactly one field.
    bool coversRecord() const;

private:
    int m_recordSize;
    std::vector<RawField> m_fields;
};

const RawLayout &settingsLayout();
const RawLayout &treeItemLayout();
const RawLayout &lookLayout();
const RawLayout &packageHeaderLayout();
const RawLayout &testLayout();
const RawLayout &questionLayout();
const RawLayout &componentLayout();

// The parsed "raw" object of one record, applied after its readable fields.
class RawPatch {
public:
    bool isEmpty() const { return m_entries.empty(); }
    void applyTo(void *record) const;

    // Reads and checks the record's "raw" key; an absent key gives an empty patch.
    static RawPatch read(JsonObject &record, const RawLayout &layout);

private:
    struct Entry {
        const RawField *field;
        bool textBytes; // "<field>.text"
        QByteArray bytes;
    };
    std::vector<Entry> m_entries;
};

// The raw object that turns `packed` (what the readable fields give) into
// `stored`; empty when they are equal.
QJsonObject rawDifference(const RawLayout &layout, const void *stored, const void *packed);

} // namespace zorvo::booktool
