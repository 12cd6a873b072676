// The sample installation's library: the quote formatting that the sample client's data uses.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int SampleKitFormatPrice(long long fen, char* out, int size) {
  const long long yuan = fen / 100;
  const long long rest = fen % 100 < 0 ? -(fen % 100) : fen % 100;
  return std::snprintf(out, static_cast<size_t>(size), "%lld.%02lld", yuan, rest);
}
