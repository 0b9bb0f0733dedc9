#include "application_events.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

ApplicationEvents::ApplicationEvents(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

ApplicationEvents::~ApplicationEvents() { qApp->removeEventFilter(this); }

QString HintOf(const QWidget* part) {
  for (; part != nullptr; part = part->parentWidget())
    if (!part->statusTip().isEmpty()) return part->statusTip();
  return {};
}

bool ApplicationEvents::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* receiver = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::Enter:
      setHint(HintOf(receiver));
      break;
    case QEvent::MouseMove:
      // While a button is held the pressed part keeps the mouse, wherever the
      // pointer goes: then the part under the pointer is looked up.
      if (QApplication::mouseButtons() == Qt::NoButton)
        setHint(HintOf(receiver));
      else
        setHint(HintOf(QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())));
      break;
    case QEvent::MouseButtonRelease:
      // A drag ends where the pointer is, maybe over another part.
      setHint(HintOf(QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())));
      break;
    case QEvent::Leave:
      if (receiver->isWindow()) setHint({});  // the pointer left the program's window
      break;
    default:
      break;
  }
  return false;
}

void ApplicationEvents::setHint(const QString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  emit hintChanged(hint_);
}
