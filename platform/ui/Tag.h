#pragma once
// The integer tag that screens give their controls to treat groups of them
// alike (locking the edits of a record page, binding an action to a function).

class QObject;

namespace ui {

inline constexpr const char* kTagProperty = "tag";

int TagOf(const QObject* object);  // 0 when the object has no tag
void SetTag(QObject* object, int tag);

}  // namespace ui
