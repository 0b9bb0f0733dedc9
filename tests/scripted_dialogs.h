#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "file_dialog.h"
#include "user_dialogs.h"

// Dialogs that answer from a script and remember what they were shown, in
// place of the real, modal ones.
class ScriptedDialogs final : public UserDialogs {
 public:
  // What a file dialog showed when it opened.
  struct Shown {
    FileDialog::Kind kind;
    QString title, filter, defaultExt, fileName;
  };
  struct Box {
    QString text, caption;
    bool error;
  };

  // The next file dialog confirms this name, or is cancelled (std::nullopt).
  void answer(std::optional<QString> name) { answers.push_back(std::move(name)); }

  // Called when a file dialog has been confirmed, after it closed and before
  // the window goes on: what another program might do meanwhile.
  std::function<void()> afterConfirm;

  bool execute(FileDialog& dialog, QWidget*) override {
    shown.push_back({dialog.kind(), dialog.title, dialog.filter, dialog.defaultExt, dialog.fileName});
    if (answers.empty()) return false;
    const std::optional<QString> name = answers.front();
    answers.pop_front();
    if (!name) return false;
    dialog.fileName = *name;
    if (afterConfirm) afterConfirm();
    return true;
  }
  void message(const QString& text, const QString& caption, QWidget*) override {
    boxes.push_back({text, caption, false});
  }
  void error(const QString& text, const QString& caption, QWidget*) override { boxes.push_back({text, caption, true}); }

  std::deque<std::optional<QString>> answers;
  std::vector<Shown> shown;
  std::vector<Box> boxes;
};
