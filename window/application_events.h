#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The application's current hint: the hint (status tip) of the part of a
// window under the mouse pointer, or of its nearest parent that has one;
// empty when none has one or the pointer is outside the program's windows.
// It is taken afresh on every move of the pointer, and hintChanged tells when
// it changes. Tooltips play no part: a part may have a hint and no tooltip.
class ApplicationEvents : public QObject {
  Q_OBJECT

 public:
  explicit ApplicationEvents(QObject* parent);
  ~ApplicationEvents() override;

  const QString& hint() const { return hint_; }

 signals:
  void hintChanged(const QString& hint);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHint(const QString& hint);
  QString hint_;
};

// The hint of a part: its own, or its nearest parent's that is not empty.
QString HintOf(const QWidget* part);
