/*
 * Builds the page's script call from the flood's numbers, runs it, and pumps the event loop until
 * the host's shown address ends with the last taken entry's number, reading the UI thread's CPU
 * time and stillness meanwhile. The page's result comes back through runJavaScript's callback into
 * CPageAnswer, which the pump checks on each pass. The bare-view run adds a timed close after the
 * flood.
 */
#include "testsupport/web/AddressFlood.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/qt/UiThreadWatch.h"
#include "testsupport/web/PageLoad.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// The page's answer: [calls made, entries taken, the number of the last one taken, its ms].
struct CPageAnswer {
  bool given = false;
  int calls = 0;
  int taken = 0;
  int lastTaken = -1;
  // The page's own calling time, from its milliseconds figure; it is subtracted from the total
  // wall time to give afterLastCall.
  std::chrono::nanoseconds calling{0};
};

// Each entry's path ends in "/<its number>", after the path of the flood's length.
bool ShowsEntry(const QString& address, int entry, int pathCharacters) {
  // The length check turns away a short address that happens to end in the number: with entry 7
  // and 100 path characters, a 50-character address ending "/7" is not the entry.
  return address.size() > pathCharacters && address.endsWith(QLatin1Char('/') + QString::number(entry));
}

// The page asked to close, as a browser window closes it: until the engine lets it go.
std::chrono::nanoseconds TimeClose(QWebEnginePage& page, std::chrono::milliseconds limit) {
  bool closing = false;
  auto connection = QObject::connect(&page, &QWebEnginePage::windowCloseRequested, [&closing] { closing = true; });
  const Clock::time_point asked = Clock::now();
  page.triggerAction(QWebEnginePage::RequestClose);
  const bool closed = PumpUntil([&] { return closing; }, limit);
  QObject::disconnect(connection);
  // -1 when the engine never asked for the window to close within the limit.
  return closed ? std::chrono::nanoseconds(Clock::now() - asked) : std::chrono::nanoseconds(-1);
}

}  // namespace

CPushes PushMany(int calls, int pathCharacters) {
  return {QStringLiteral("pushMany(%1, %2)").arg(calls).arg(pathCharacters), pathCharacters};
}

CPushes PushFor(int seconds, int pathCharacters) {
  return {QStringLiteral("pushFor(%1, %2)").arg(seconds).arg(pathCharacters), pathCharacters};
}

CAddressFlood FloodAddresses(QWebEnginePage& page, const CPushes& flood, const std::function<QString()>& shown,
                             std::chrono::milliseconds limit) {
  CAddressFlood result;
  auto counting = QObject::connect(&page, &QWebEnginePage::urlChanged, [&result] { ++result.heard; });
  CPageAnswer answer;
  CUiThreadWatch watch;
  const std::chrono::nanoseconds cpuBefore = ThreadCpuTime();
  const Clock::time_point asked = Clock::now();
  page.runJavaScript(flood.script, [&answer](const QVariant& value) {
    const QVariantList list = value.toList();
    // An answer that is not four values leaves given false, so the pump runs to the limit and
    // ended stays false.
    if (list.size() != 4) return;
    answer = {true, list[0].toInt(), list[1].toInt(), list[2].toInt(),
              std::chrono::nanoseconds(static_cast<long long>(1e6 * list[3].toDouble()))};
  });
  // shown is called on every pass, so the host's own view of the address decides when the flood
  // has ended.
  result.ended =
      PumpUntil([&] { return answer.given && ShowsEntry(shown(), answer.lastTaken, flood.pathCharacters); }, limit);
  result.cpu = ThreadCpuTime() - cpuBefore;
  // Example: 900 ms from asking to the shown address, with 600 ms of calling, gives 300 ms; with
  // no answer, calling is zero and the whole time is counted.
  result.afterLastCall = Clock::now() - asked - answer.calling;
  // Must come before Longest, which leaves out the stretch still open.
  watch.CloseGap();  // the gap the flood ended in
  result.longestStill = watch.Longest();
  result.calls = answer.calls;
  result.taken = answer.taken;
  QObject::disconnect(counting);
  return result;
}

CAddressFlood FloodInBareView(const QString& url, const CPushes& flood, const std::string& folder,
                              std::chrono::milliseconds limit) {
  QWebEngineProfile profile(QStringLiteral("BareAddressFlood"));
  profile.setPersistentStoragePath(QString::fromStdString(folder + "/storage"));
  profile.setCachePath(QString::fromStdString(folder + "/cache"));
  // Declared after the profile, so it is destroyed first, and the page, its child, goes with it
  // while the profile still exists.
  QWebEngineView view;  // goes before its profile
  auto* page = new QWebEnginePage(&profile, &view);
  view.setPage(page);
  view.resize(800, 600);
  view.show();
  // A failed load gives a default result, whose ended is false and whose close is -1.
  if (!LoadPage(*page, url)) return {};
  CAddressFlood result = FloodAddresses(
      *page, flood, [page] { return page->url().toString(); }, limit);
  // Timed after the flood's figures are taken, so the close does not add to them.
  result.close = TimeClose(*page, limit);
  return result;
}

}  // namespace testsupport
