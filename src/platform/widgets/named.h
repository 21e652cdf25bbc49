#pragma once

#include <QAnyStringView>

namespace velmora {

// A control made in code, given the name (objectName) that tests and the
// program's own lookups find it by; returns the control for chaining into
// a layout or a member.
template <typename Object>
Object* named(Object* object, QAnyStringView name)
{
    object->setObjectName(name);
    return object;
}

} // namespace velmora
