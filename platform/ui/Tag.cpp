/*
 * Keeps an integer on a QObject as a property; a null object reads as 0 and ignores writes.
 */
#include "platform/ui/Tag.h"

#include <QObject>
#include <QVariant>

namespace ui {

int TagOf(const QObject* object) {
  if (!object) return 0;
  return object->property(kTagProperty).toInt();
}

void SetTag(QObject* object, int tag) {
  if (object) object->setProperty(kTagProperty, tag);
}

}  // namespace ui
