/*
 * Builds the main window and runs its commands: import, compile, export report, export HTML, exit.
 * The constructor makes the button bar, the file dialogs, the splitter with the source and results
 * panes, the optional precise-check action and the status line, and then wires signals and event
 * filters. Each command returns at once while busy_ reports work in progress. Otherwise it
 * snapshots what it needs on the window and hands the slow part to BusyWork. Any QTextDocument
 * made there is moved to the application's thread, and a second callback applies the result.
 * imported_ collects every imported path, so no export overwrites one.
 */
#include "tform1.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QSettings>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "application_events.h"
#include "busy_work.h"
#include "collapsing_splitter.h"
#include "compile_work.h"
#include "encoding.h"
#include "file_dialog.h"
#include "file_writing.h"
#include "files.h"
#include "qt_text.h"
#include "results_list.h"
#include "source_editor.h"
#include "source_loading.h"
#include "user_dialogs.h"

namespace {

// Sizes of the layout, in pixels at 96 dots per inch.
constexpr int kButtonBarHeight = 27;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// With width 75 and step 72, the buttons sit at x 0, 72, 144 and 216, and the last one ends at
// 291.
constexpr int kButtonStep = 72;  // each button overlaps its left neighbour by 3 pixels
constexpr int kStatusLineHeight = 19;
constexpr int kPaneTitleHeight = 24;
constexpr int kResultsPaneWidth = 307;
constexpr int kSplitterWidth = 32;

// Character heights of the fonts: the window's, and the two panes' text.
constexpr int kWindowFontPixels = 11;
constexpr int kTextFontPixels = 17;

// A face that shows Chinese; the first one installed is taken.
QFont chineseFont(int pixels) {
  QFont font;
  font.setFamilies({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback", "AR PL UMing CN", "sans-serif"});
  font.setPixelSize(pixels);
  return font;
}

void raiseBevel(QFrame* frame) {
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setLineWidth(1);
}

// The first local file that a drag carries, or an empty text.
QString localFileOf(const QMimeData* data) {
  // A null mime data or one without URLs gives an empty text; so does a drag that carries only
  // remote URLs.
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

// QFile::encodeName gives the name in the local file-name encoding, which is how the file
// functions taking std::string receive paths.
std::string pathOf(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The setting of "精确检查", kept in the user's settings of the program under
// its name (on Linux ~/.config/NAME/NAME.conf).
constexpr char kPreciseCheckKey[] = "preciseCheck";

// A document made on a worker, handed to the window's thread.
template <typename Document>
void moveHome(Document& document) {
  // Qt lets only the thread an object lives on push it to another thread, so this runs inside the
  // worker's lambda, before the document is handed back. A null document, as from a failed import,
  // is left alone.
  if (document) document->moveToThread(QCoreApplication::instance()->thread());
}

}  // namespace

// CannotRead and NotText share one message; None, and any value not listed, give an empty text.
QString ErrorTextOf(Failure failure, const QString& name, const QString& cause) {
  switch (failure) {
    case Failure::None: break;
    case Failure::CannotOpen: return QString("Cannot open file \"%1\". %2").arg(name, cause);
    case Failure::CannotRead:
    case Failure::NotText: return "Failed to Load Stream";
    case Failure::CannotCreate: return QString("Cannot create file \"%1\". %2").arg(name, cause);
    case Failure::CannotWrite: return "Stream write error";
  }
  return {};
}

QString ErrorBoxText(const QString& text) {
  // The last UTF-16 unit is compared with '.' (0x2E): letters, digits and Chinese characters lie
  // above it, so "Stream write error" gains a stop. A text ending in '!' (0x21), ')' or '.' itself
  // is left as it is.
  if (!text.isEmpty() && text.back() > u'.') return text + u'.';
  return text;
}

// The order of the steps matters: createPreciseCheck adds its action to Memo2, so it runs after
// createPanes, and BusyWork is given StatusBar1 and the panes, so it is made after all of them.
// Drag events over a text pane go to that pane's viewport, not to the window, so both viewports
// are filtered as well. Button4 (exit) is left out of the widgets handed to BusyWork.
TForm1::TForm1(const AnalyzerProfile& profile, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), profile_(profile), dialogs_(dialogs) {
  setObjectName("Form1");
  setWindowTitle(QStringOfUtf8(profile_.windowCaption));
  setFont(chineseFont(kWindowFontPixels));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  createButtonBar();
  OpenDialog1 = new FileDialog(FileDialog::Kind::Open, dialogs_, this, "OpenDialog1");
  OpenDialog1->filter = QStringOfUtf8(profile_.openFilter);
  OpenDialog1->defaultExt = QStringOfUtf8(profile_.openDefaultExt);
  SaveDialog1 = new FileDialog(FileDialog::Kind::Save, dialogs_, this, "SaveDialog1");
  SavePageDialog = new FileDialog(FileDialog::Kind::Save, dialogs_, this, "SavePageDialog");
  SavePageDialog->title = "导出为 HTML";
  SavePageDialog->filter = "HTML 网页|*.html;*.htm";
  SavePageDialog->defaultExt = "html";
  createPanes();
  createPreciseCheck();
  createStatusLine();
  layout->addWidget(Panel1);
  layout->addWidget(Splitter1, 1);
  layout->addWidget(StatusBar1);

  ApplicationEvents1 = new ApplicationEvents(this);
  ApplicationEvents1->setObjectName("ApplicationEvents1");
  connect(ApplicationEvents1, &ApplicationEvents::hintChanged, this, &TForm1::ApplicationEvents1Hint);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Memo2, &ResultsList::jumpRequested, this, &TForm1::showSourceOf);
  connect(RichEdit1, &SourceEditor::exportHtmlRequested, this, &TForm1::exportHtml);
  setTabOrder();
  busy_ = new BusyWork(this, StatusBar1, {Button1, Button2, Button3}, {RichEdit1, Memo2});
  connect(busy_, &BusyWork::finished, this, &TForm1::workFinished);
  // Enter presses the button that has the focus, as Space does.
  for (QPushButton* button : {Button1, Button2, Button3, Button4}) button->installEventFilter(this);

  // Files dropped anywhere on the window are imported.
  setAcceptDrops(true);
  installEventFilter(this);
  RichEdit1->viewport()->installEventFilter(this);
  Memo2->viewport()->installEventFilter(this);

  // At the designed place and size, which is also the smallest; the window
  // may be maximised or made larger, the parts keeping their alignments.
  move(profile_.left, profile_.top);
  resize(profile_.clientWidth, profile_.clientHeight);
  // The designed client size is also the minimum, so the window can only grow from it.
  setMinimumSize(profile_.clientWidth, profile_.clientHeight);
}

TForm1::~TForm1() = default;

void TForm1::createButtonBar() {
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  raiseBevel(Panel1);
  Panel1->setFixedHeight(kButtonBarHeight);
  // The bar's buttons, left to right; their hints reach the status line only.
  Button1 = createButton("Button1", "导入", "导入源代码", 0);
  // The bar reads import, compile, export, exit, left to right, which is not the order of the
  // buttons' numbers; setTabOrder follows the bar's order.
  Button3 = createButton("Button3", "编译", "词法编译", kButtonStep);
  Button2 = createButton("Button2", "导出", "保存编译结果", 2 * kButtonStep);
  Button4 = createButton("Button4", "退出", "退出程序", 3 * kButtonStep);
}

QPushButton* TForm1::createButton(const char* objectName, const QString& caption, const QString& hint, int x) {
  auto* button = new QPushButton(caption, Panel1);
  button->setObjectName(objectName);
  button->setStatusTip(hint);
  // Not auto-default, so Return does not go to a default button; eventFilter instead clicks
  // whichever button has the focus.
  button->setAutoDefault(false);
  button->setGeometry(x, 1, kButtonWidth, kButtonHeight);
  return button;
}

void TForm1::createPanes() {
  Splitter1 = new CollapsingSplitter(this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setHandleWidth(kSplitterWidth);

  RichEdit1 = new SourceEditor;
  RichEdit1->setObjectName("RichEdit1");
  RichEdit1->setFont(chineseFont(kTextFontPixels));
  RichEdit1->setStatusTip("源代码编辑区");
  RichEdit1->setToolTip("源代码编辑区");
  RichEdit1->setTabChangesFocus(true);
  Panel2 = createPane("Panel2", Panel4, "Panel4", QStringOfUtf8(profile_.sourcePaneTitle), RichEdit1);

  Memo2 = new ResultsList;
  Memo2->setObjectName("Memo2");
  Memo2->setFont(chineseFont(kTextFontPixels));
  Memo2->setStatusTip("分析结果区");
  Memo2->setToolTip("分析结果区");
  Memo2->setTabChangesFocus(true);
  Panel3 = createPane("Panel3", Panel5, "Panel5", "分析结果", Memo2);

  Splitter1->addWidget(Panel2);
  Splitter1->addWidget(Panel3);
  // The results pane keeps its width when the window's size changes.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({profile_.clientWidth - kSplitterWidth - kResultsPaneWidth, kResultsPaneWidth});
}

QFrame* TForm1::createPane(const char* objectName, QLabel*& title, const char* titleName, const QString& caption,
                           QWidget* content) {
  auto* pane = new QFrame;
  pane->setObjectName(objectName);
  raiseBevel(pane);
  pane->setMinimumWidth(1);  // the splitter, not the content, decides how narrow it gets
  title = new QLabel(caption, pane);
  title->setObjectName(titleName);
  raiseBevel(title);
  title->setAlignment(Qt::AlignCenter);
  title->setFixedHeight(kPaneTitleHeight);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);  // inside the one-pixel bevel
  layout->setSpacing(0);
  layout->addWidget(title);
  layout->addWidget(content, 1);
  // A minimum width of 1 on both the pane and its content lets the splitter narrow a pane almost
  // to nothing without a widget's own minimum getting in the way.
  content->setMinimumWidth(1);
  return pane;
}

void TForm1::createStatusLine() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setFixedHeight(kStatusLineHeight);
}

// The setting is stored under the profile's id as both organisation and application name. It is
// read once here, defaulting to unchecked, and written on every toggle. The lambda keeps its own
// copy of the name.
void TForm1::createPreciseCheck() {
  if (profile_.preciseScan == nullptr) return;
  const QString name = QStringOfUtf8(profile_.id);
  PreciseCheck = new QAction("精确检查", this);
  PreciseCheck->setObjectName("PreciseCheck");
  PreciseCheck->setCheckable(true);
  PreciseCheck->setChecked(QSettings(name, name).value(kPreciseCheckKey, false).toBool());
  connect(PreciseCheck, &QAction::toggled, this,
          [name](bool checked) { QSettings(name, name).setValue(kPreciseCheckKey, checked); });
  Memo2->addAction(PreciseCheck);
}

// When the program has no precise scan, PreciseCheck is null and the normal scan is chosen.
const Scan& TForm1::chosenScan() const { return profile_.scanFor(PreciseCheck != nullptr && PreciseCheck->isChecked()); }

void TForm1::setTabOrder() {
  QWidget::setTabOrder(Button1, Button3);
  QWidget::setTabOrder(Button3, Button2);
  QWidget::setTabOrder(Button2, Button4);
  QWidget::setTabOrder(Button4, Memo2);
  QWidget::setTabOrder(Memo2, RichEdit1);
}

bool TForm1::busy() const { return busy_->busy(); }

void TForm1::Button1Click() {
  if (busy_->busy()) return;
  // The title is set on every click, because openFile uses the same dialog without setting it. A
  // non-empty import filter replaces the open filter and remains on the dialog afterwards.
  OpenDialog1->title = "选择原程序";
  if (!profile_.importFilter.empty()) OpenDialog1->filter = QStringOfUtf8(profile_.importFilter);
  if (!OpenDialog1->execute()) return;
  importFile(OpenDialog1->fileName);
}

void TForm1::openFile(const QString& path) {
  if (busy_->busy()) return;
  // The absolute path is kept on the dialog, so the next import dialog starts at this file, and it
  // is also what imported_ records.
  OpenDialog1->fileName = QFileInfo(path).absoluteFilePath();
  importFile(OpenDialog1->fileName);
}

void TForm1::importFile(const QString& path) {
  // The file is read, decoded and made into a document away from the window;
  // the editor changes only when that succeeded.
  busy_->start(
      [path](const std::stop_token& stop) {
        // The path is copied into the worker's lambda; nothing of the window is touched there.
        std::optional<ImportedSource> imported = ImportSource(path, stop);
        if (imported) moveHome(imported->document);
        return imported;
      },
      [this, path](std::optional<ImportedSource> imported) {
        // A cancelled import (nullopt) changes nothing, and neither does a failed one, apart from
        // the error box.
        if (!imported) return;
        if (imported->failure != Failure::None) {
          showError(ErrorTextOf(imported->failure, path, imported->cause));
          return;
        }
        RichEdit1->setSourceDocument(std::move(imported->document));
        // The path is appended even when it is already in the list, so the last entry always names
        // the file now in the editor.
        imported_.append(path);
      });
}

void TForm1::Button3Click() {
  if (busy_->busy()) return;
  // The text is read here, on the window, because a QTextDocument may not be used from another
  // thread. The worker works only on this copy, so edits made while it runs do not reach the
  // compile.
  RawPieces raw = RawPiecesOf(*RichEdit1->document());
  // A text of nothing but line breaks clears the old results and asks for source code instead of
  // compiling.
  if (HoldsOnlyLineBreaks(raw)) {
    Memo2->clear();
    dialogs_.message("请输入源代码", "提示", this);
    return;
  }
  // The text is analysed, and the list's document made, away from the window;
  // the list and the editor's mark-up change together when that is done.
  busy_->start(
      [raw = std::move(raw), &scan = chosenScan()](const std::stop_token& stop) mutable {
        std::optional<CompiledSource> compiled = CompileSource(std::move(raw), scan, stop);
        if (compiled) moveHome(compiled->results);
        return compiled;
      },
      [this](std::optional<CompiledSource> compiled) {
        if (!compiled) return;
        Memo2->setResultsDocument(std::move(compiled->results));
        RichEdit1->showMarkUp(std::move(compiled->markUp));
      });
}

void TForm1::showSourceOf(DocSpan span) {
  switch (RichEdit1->selectFromCompile(span)) {
    case SourceEditor::CompiledPlace::Selected:
      // Re-showing the current hint replaces any earlier "edited" or "earlier file" message in the
      // status line.
      ApplicationEvents1Hint(ApplicationEvents1->hint());  // no word of an earlier line that led nowhere
      return;
    case SourceEditor::CompiledPlace::Edited:
      StatusBar1->showMessage("该结果所指的源代码已被修改");
      return;
    case SourceEditor::CompiledPlace::AnotherDocument:
      StatusBar1->showMessage("该结果属于之前的文件");
      return;
  }
}

// This runs before any write starts. It compares the target with every file imported in this run,
// including ones the editor no longer shows.
bool TForm1::replacesImportedSource(const QString& name) const {
  const std::string target = pathOf(name);
  return std::any_of(imported_.begin(), imported_.end(),
                     [&](const QString& source) { return SameFile(target, pathOf(source)); });
}

void TForm1::showWriteFailure(const WrittenFile& written, const QString& name) {
  if (written.failure != Failure::None)
    showError(ErrorTextOf(written.failure, name, QString::fromStdString(written.cause)));
}

void TForm1::Button2Click() {
  if (busy_->busy()) return;
  if (!SaveDialog1->execute()) return;
  QString name = SaveDialog1->fileName;
  if (!profile_.exportFilter.empty()) SaveDialog1->filter = QStringOfUtf8(profile_.exportFilter);
  const QString extension = QStringOfUtf8(profile_.exportExtension);
  // The comparison is case-sensitive: with an extension ".log", "a" becomes "a.log", and "A.LOG"
  // becomes "A.LOG.log".
  if (!name.endsWith(extension)) name += extension;

  if (replacesImportedSource(name)) {
    showError(QString("Cannot create file \"%1\". The report would replace the source that was imported").arg(name));
    return;
  }
  // The list's text is encoded and written away from the window.
  busy_->start(
      [text = Memo2->document()->toRawText(), path = pathOf(name)](const std::stop_token& stop) {
        return WriteReportFile(text, path, stop);
      },
      [this, name](std::optional<WrittenFile> written) {
        if (written) showWriteFailure(*written, name);
      });
}

void TForm1::exportHtml() {
  if (busy_->busy()) return;
  // The same empty-text check as compiling, but the results list is left untouched here.
  RawPieces raw = RawPiecesOf(*RichEdit1->document());
  if (HoldsOnlyLineBreaks(raw)) {
    dialogs_.message("请输入源代码", "提示", this);
    return;
  }
  if (!SavePageDialog->execute()) return;
  const QString name = SavePageDialog->fileName;
  if (replacesImportedSource(name)) {
    showError(QString("Cannot create file \"%1\". The page would replace the source that was imported").arg(name));
    return;
  }
  // The page of this text, as the console tool writes it, made and written
  // away from the window.
  const std::string title = imported_.isEmpty() ? "未命名" : QFileInfo(imported_.back()).fileName().toStdString();
  busy_->start(
      [raw = std::move(raw), title, path = pathOf(name), &scan = chosenScan()](const std::stop_token& stop) mutable {
        return WriteSourcePage(std::move(raw), title, path, scan, stop);
      },
      [this, name](std::optional<WrittenFile> written) {
        if (written) showWriteFailure(*written, name);
      });
}

// Exit is not guarded by busy_, so it works while a command's work is still running.
void TForm1::Button4Click() { QApplication::quit(); }

void TForm1::ApplicationEvents1Hint(const QString& hint) {
  if (hint.isEmpty())
    StatusBar1->clearMessage();
  else
    StatusBar1->showMessage(hint);
}

// The filter sees the four buttons, the window and both viewports. Key presses act only on a
// button, and only for Return or Enter. A drag that carries no local file falls through to normal
// handling, so text can still be dragged inside the editor.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* button = qobject_cast<QPushButton*>(watched);
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (button == nullptr || (key != Qt::Key_Return && key != Qt::Key_Enter)) break;
      button->click();
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (localFileOf(drag->mimeData()).isEmpty()) break;
      // While busy, a file drag is refused but still consumed, so the text pane does not take the
      // file itself.
      if (busy_->busy())
        drag->ignore();
      else
        drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = localFileOf(drop->mimeData());
      if (path.isEmpty()) break;
      // The drop is accepted and consumed even while busy, so the text pane never inserts the
      // file's URL; the file is then simply not imported.
      drop->acceptProposedAction();
      if (!busy_->busy()) openFile(path);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// Every error box takes the profile's application title as its caption and passes its text through
// ErrorBoxText.
void TForm1::showError(const QString& text) { dialogs_.error(ErrorBoxText(text), QStringOfUtf8(profile_.applicationTitle), this); }
