/*
 * Links component records and their controls both ways by position: a record holds its control's
 * index, the control its record's index and its own tag. Additions go at the end and removals fill
 * the hole with the last element, so one other link at most needs rewriting. appendRecord() comes
 * before attachControl(); takeComponent() undoes both.
 */
#include "componentlinks.h"

namespace zorvo {

int ComponentLinks::controlCount(ComponentKind kind) const
{
    return kind == ComponentKind::Unknown ? 0 : int(array(kind).size());
}

ComponentLink *ComponentLinks::control(ComponentKind kind, int c) const
{
    if (kind == ComponentKind::Unknown || c < 0 || c >= array(kind).size()) {
        return nullptr;
    }
    return array(kind).at(c);
}

ComponentLink *ComponentLinks::controlOf(int i) const
{
    if (i < 0 || i >= m_records.size()) {
        return nullptr;
    }
    const ComponentRecord &rec = m_records.at(i);
    ComponentLink *c = control(rec.kind(), rec.controlIndex);
    // A record whose control was taken keeps its old controlIndex, where another control may have
    // moved in; the recordIndex check rejects that one.
    return c && c->recordIndex == i ? c : nullptr;
}

int ComponentLinks::appendRecord(const ComponentRecord &rec)
{
    m_records.append(rec);
    return int(m_records.size() - 1);
}

int ComponentLinks::attachControl(int i, ComponentLink *c)
{
    const ComponentKind kind = m_records.at(i).kind();
    if (kind == ComponentKind::Unknown) {
        return -1;
    }
    QList<ComponentLink *> &controls = array(kind);
    const int index = int(controls.size());
    controls.append(c);
    c->tag = index;
    c->recordIndex = i;
    m_records[i].controlIndex = index;
    return index;
}

ComponentLink *ComponentLinks::takeControl(ComponentKind kind, int c)
{
    if (kind == ComponentKind::Unknown || c < 0 || c >= array(kind).size()) {
        return nullptr;
    }
    QList<ComponentLink *> &controls = array(kind);
    ComponentLink *taken = controls.at(c);
    const int last = int(controls.size() - 1);
    // With four controls, taking 1 puts control 3 there and writes 1 into its tag and its record's
    // controlIndex. The taken control keeps its old numbers.
    if (c != last) {
        ComponentLink *moved = controls.at(last);
        controls[c] = moved;
        moved->tag = c;
        if (moved->recordIndex >= 0 && moved->recordIndex < m_records.size()) {
            m_records[moved->recordIndex].controlIndex = c;
        }
    }
    controls.removeLast();
    return taken;
}

void ComponentLinks::removeRecord(int i)
{
    const int n = int(m_records.size());
    if (i < 0 || i >= n) {
        return;
    }
    const int last = n - 1;
    if (i != last) {
        // Found before removeLast(), because controlOf() answers null for an index past the end.
        ComponentLink *moved = controlOf(last);
        m_records[i] = m_records.at(last);
        if (moved) {
            moved->recordIndex = i;
        }
    }
    m_records.removeLast();
}

ComponentLink *ComponentLinks::takeComponent(int i)
{
    ComponentLink *taken = nullptr;
    if (controlOf(i)) {
        // Goes first: removeRecord() overwrites slot i or drops it, and with it the controlIndex
        // needed here.
        taken = takeControl(m_records.at(i).kind(), m_records.at(i).controlIndex);
    }
    removeRecord(i);
    return taken;
}

bool ComponentLinks::consistent() const
{
    std::array<int, 6> linked {};
    for (int i = 0; i < m_records.size(); ++i) {
        const ComponentRecord &rec = m_records.at(i);
        const ComponentKind kind = rec.kind();
        if (kind == ComponentKind::Unknown) {
            continue;
        }
        const ComponentLink *c = control(kind, rec.controlIndex);
        if (!c || c->recordIndex != i || c->tag != rec.controlIndex) {
            return false;
        }
        ++linked[std::size_t(kind)];
    }
    // The loop above starts from the records, so a control that no record points to shows up only
    // as a difference in the counts.
    for (std::size_t k = 0; k < m_controls.size(); ++k) {
        if (linked[k] != m_controls[k].size()) {
            return false;
        }
    }
    return true;
}

} // namespace zorvo
