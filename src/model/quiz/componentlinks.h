#pragma once

#include "componentrecord.h"

#include <QList>

#include <array>
#include <cstdint>

namespace zorvo {

// A control's side of its link to its record: the record's position in the
// list, and the control's own position in the array of its kind (its tag).
struct ComponentLink {
    std::int32_t recordIndex = -1;
    std::int32_t tag = -1;

protected:
    ~ComponentLink() = default;
};

// The records of the components on the question window and the six dense
// control arrays, kept in step: for record i, the control at controlIndex in
// its kind's array has recordIndex i and tag controlIndex. Removing an element
// moves the last one into the hole and repairs both sides. The controls are
// not owned here: a removal hands the control back to be destroyed.
class ComponentLinks {
public:
    ComponentRecords &records() { return m_records; }
    const ComponentRecords &records() const { return m_records; }
    int recordCount() const { return int(m_records.size()); }

    int controlCount(ComponentKind kind) const;
    ComponentLink *control(ComponentKind kind, int c) const;
    // The control of record i, or null when it has none.
    ComponentLink *controlOf(int i) const;

    // Appends a copy of the record without a control; returns its index.
    int appendRecord(const ComponentRecord &rec);
    // Appends the control of record i to its kind's array and links both;
    // returns the control's index. Record i must be of one of the six kinds.
    int attachControl(int i, ComponentLink *control);

    // Takes control c out of its kind's array, moving the last control of
    // the kind into its place. Returns the control taken, or null when c is
    // out of range.
    ComponentLink *takeControl(ComponentKind kind, int c);
    // Removes record i, moving the last record into its place and repairing
    // the recordIndex of that record's control. Record i's own control is to be
    // taken first.
    void removeRecord(int i);
    // Both: takes record i's control, if it has one, and removes the record.
    // Returns the control taken, or null.
    ComponentLink *takeComponent(int i);

    // True when every link holds; for checks.
    bool consistent() const;

private:
    QList<ComponentLink *> &array(ComponentKind kind) { return m_controls[std::size_t(kind)]; }
    const QList<ComponentLink *> &array(ComponentKind kind) const { return m_controls[std::size_t(kind)]; }

    ComponentRecords m_records;
    std::array<QList<ComponentLink *>, 6> m_controls;
};

} // namespace zorvo
