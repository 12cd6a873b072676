// A module of its own, built with hidden symbols as the outside libraries are, that makes the
// stock comparison's packagers the way a host and the market-data centre do: each left at a
// count of 0 for its receiver.
#include <string>
#include <vector>

#include "CPackager.h"
#include "StockDefine.h"
#include "datahub/AnswerRecords.h"
#include "datahub/RequestRecords.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int s_endedStockPackagers = 0;

// Counts its end, so the test sees the receiver's Release delete it.
class CTrackedStockPackager : public CPackager<_STOCK_DEFINE> {
 public:
  ~CTrackedStockPackager() override { ++s_endedStockPackagers; }
};

}  // namespace

MODULE_EXPORT int EndedStockPackagers() { return s_endedStockPackagers; }

// The stock a host opens the PK dialog with.
MODULE_EXPORT IUnknown* MakeStockPackager(unsigned char market, const char* code) {
  auto* packager = new CTrackedStockPackager();
  packager->m_data.market = market;
  std::string text(code);
  text.copy(packager->m_data.code, sizeof(packager->m_data.code));
  return packager;
}

// The caller's vector, in and out, as the comparison table hands it to the add-stocks dialog.
MODULE_EXPORT IUnknown* MakeStocksPackager(std::vector<_STOCK_DEFINE>* stocks) {
  return new CPackager<std::vector<_STOCK_DEFINE>*>(stocks);
}

// An HTTP answer as the market-data centre delivers it: the body and the echo of the request.
MODULE_EXPORT IUnknown* MakeUrlAnswer(int status, const char* body, const wchar_t* url, const wchar_t* key) {
  auto* data = new CPackager<URL_DATA_SAFE_TAG>();
  data->m_data.nStatus = status;
  data->m_data.vecData.assign(body, body + std::char_traits<char>::length(body));
  data->m_data.nLength = static_cast<int32_t>(data->m_data.vecData.size());
  auto* apply = new CPackager<_APPLY_URL>();
  apply->m_data.strUrl = url;
  apply->m_data.strKey = key;
  auto* answer = new CPackager<_NEEDDATA_SAFE>();
  answer->m_data.spData = data;  // the answer holds the only reference to each
  answer->m_data.spApply = apply;
  return answer;
}
