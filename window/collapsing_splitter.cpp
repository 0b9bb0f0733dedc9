/*
 * Drags the handle by its own mouse handling. A left press records where in the handle it was
 * grabbed. Each move turns the pointer into the handle's left edge in splitter coordinates and
 * hands that to dragTo, which sets both pane widths in one call.
 */
#include "collapsing_splitter.h"

#include <QChildEvent>
#include <QMouseEvent>

#include <algorithm>

CollapsingSplitter::CollapsingSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
  setOpaqueResize(true);
}

void CollapsingSplitter::childEvent(QChildEvent* event) {
  QSplitter::childEvent(event);
  // Only the right pane closes, and only by the rule of dragTo.
  if (event->added() && count() == 2) {
    // Runs once the second pane arrives, so both indexes exist.
    setCollapsible(0, false);
    setCollapsible(1, true);
  }
}

void CollapsingSplitter::dragTo(int x) {
  const int total = width() - handleWidth();
  int right = total - x;
  // Width 500 and handle 5 give total 495. An x of 480 leaves right 15, which is at most 30, so
  // sizes become {495, 0}. An x of 10 leaves right 485, which is cut to 465 so the left pane keeps
  // 30.
  right = std::min(right, total - minimumPane);  // the left pane keeps its minimum
  if (right <= minimumPane) right = 0;
  setSizes({total - right, right});
}

QSplitterHandle* CollapsingSplitter::createHandle() { return new CollapsingSplitterHandle(this); }

CollapsingSplitterHandle::CollapsingSplitterHandle(CollapsingSplitter* parent)
    : QSplitterHandle(Qt::Horizontal, parent), splitter_(parent) {}

void CollapsingSplitterHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) grabOffset_ = event->position().toPoint().x();
}

void CollapsingSplitterHandle::mouseMoveEvent(QMouseEvent* event) {
  if (grabOffset_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
  // Subtracting the grab offset places the handle's edge, not the pointer, at x, so the handle
  // does not jump on the first move.
  const int x = mapTo(splitter_, event->position().toPoint()).x() - grabOffset_;
  splitter_->dragTo(x);
}

void CollapsingSplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) grabOffset_ = -1;
}
