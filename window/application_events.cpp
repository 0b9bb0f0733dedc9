#include "application_events.h"

#include <QApplication>
#include <QEnterEvent>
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
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter: {
      // The part under the pointer, which is not always the receiver: a
      // pressed button keeps the mouse while the pointer moves on.
      const QPointF global = event->type() == QEvent::Enter ? static_cast<QEnterEvent*>(event)->globalPosition()
                                                            : static_cast<QMouseEvent*>(event)->globalPosition();
      setHint(HintOf(QApplication::widgetAt(global.toPoint())));
      break;
    }
    case QEvent::Leave:
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        setHint(HintOf(QApplication::widgetAt(QCursor::pos())));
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
