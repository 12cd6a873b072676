// Broadcasts per second through CKWBroadcastManager to 1, 10 and 100 receivers, each with a
// freshly made payload as QLinkCore's broadcastMsg makes it, against a Qt signal with a direct
// connection to the same receivers. Prints both rates and how many times longer a broadcast
// takes than the signal (bus time / Qt time; above 1: the bus is slower).
//
// qshellkit_broadcast_bench [messages]: messages per run to one receiver (default 2000000);
// fewer suit a profiler.
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchArgs.h"
#include "qshellkit/CKWBroadcastManager.h"
#include "qshellkit/IBroadcastClass.h"

namespace {

constexpr int kType = 135;
constexpr int kRepeats = 5;

class BenchReceiver : public QObject, public IBroadcastClass {
  Q_OBJECT

 public:
  bool recvBroadcast(int type, BROADCAST_DATA data) override {
    take(type, data);
    return true;
  }

 public slots:
  void onMessage(int type, BROADCAST_DATA data) { take(type, data); }

 public:
  long long sum = 0;

 private:
  void take(int type, const BROADCAST_DATA& data) {
    if (auto* value = dynamic_cast<IBroadcastLParam*>(data.data())) sum += value->m_lParam + type;
  }
};

class BenchSender : public QObject {
  Q_OBJECT

 signals:
  void message(int type, BROADCAST_DATA data);
};

BROADCAST_DATA Payload(long long i) { return BROADCAST_DATA(new IBroadcastLParam(i)); }

// Messages per second of one run.
template <typename Send>
double Rate(long long messages, Send send) {
  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < messages; ++i) send(i);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return messages / took.count();
}

}  // namespace

int main(int argc, char** argv) {
  // Each receiver count gets the same number of receiver calls per run.
  const CBenchArgs args(
      argc, argv, "[messages]",
      "Broadcasts through the bus to 1, 10 and 100 receivers (default 2000000 receiver calls a run;\n"
      "fewer suit a profiler) against a direct Qt signal-slot connection to the same receivers: both\n"
      "rates and their time ratio (bus / Qt).",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  long long total = 2000000;
  if (!args.Known() || !args.Number(0, "number of messages", 100, 1000000000000, total))
    return CBenchArgs::kBadArguments;
  std::printf("%10s %18s %18s %12s\n", "receivers", "bus msgs/s", "Qt signal msgs/s", "bus/Qt time");
  int type = kType;
  for (int count : {1, 10, 100}) {
    ++type;  // a type of its own for each receiver count
    std::vector<std::unique_ptr<BenchReceiver>> receivers;
    BenchSender sender;
    for (int i = 0; i < count; ++i) {
      receivers.push_back(std::make_unique<BenchReceiver>());
      receivers.back()->addRegisterBroadType(type);
      QObject::connect(&sender, &BenchSender::message, receivers.back().get(), &BenchReceiver::onMessage,
                       Qt::DirectConnection);
    }
    const long long messages = total / count;
    CKWBroadcastManager& bus = CKWBroadcastManager::getInstance();
    // Best of several runs each, the two sides taking turns so that both meet the same load.
    double busRate = 0;
    double qtRate = 0;
    for (int run = 0; run < kRepeats; ++run) {
      busRate = std::max(busRate, Rate(messages, [&](long long i) { bus.broadcastMsg(type, Payload(i)); }));
      qtRate = std::max(qtRate, Rate(messages, [&](long long i) { emit sender.message(type, Payload(i)); }));
    }
    std::printf("%10d %18.0f %18.0f %12.3f\n", count, busRate, qtRate, qtRate / busRate);

    long long expected = 0;
    for (long long i = 0; i < messages; ++i) expected += i + type;
    for (auto& r : receivers) {
      if (r->sum != 2LL * kRepeats * expected) {
        std::fprintf(stderr, "a receiver missed messages\n");
        return 1;
      }
    }
  }
  return 0;
}

#include "qshellkit_broadcast.moc"
