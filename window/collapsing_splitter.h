#pragma once

#include <QSplitter>
#include <QSplitterHandle>

// A splitter between a pane on the left and one on the right. Dragging it
// gives the right pane the new width and the left pane the rest. Neither pane
// can be dragged narrower than minimumPane pixels; a drag that would leave the
// right pane at minimumPane or less closes it (width 0), and dragging the
// splitter back opens it again.
class CollapsingSplitter : public QSplitter {
  Q_OBJECT

 public:
  static constexpr int minimumPane = 30;

  explicit CollapsingSplitter(QWidget* parent = nullptr);

  // Moves the splitter's left edge to x (in the splitter's coordinates), as a
  // drag does, with the rule above.
  void dragTo(int x);

 protected:
  QSplitterHandle* createHandle() override;
  void childEvent(QChildEvent* event) override;
};

class CollapsingSplitterHandle : public QSplitterHandle {
  Q_OBJECT

 public:
  explicit CollapsingSplitterHandle(CollapsingSplitter* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CollapsingSplitter* splitter_;
  int grabOffset_ = -1;  // where in the handle the drag took it; -1: no drag
};
