// A program that calls MiscKit's GUI part as the shells do, run by the tests from a program
// folder of their own. One command per run; the answer is printed as one JSON line.
//   misckit_gui_host palette <quote|trade> <config type 0|1> <key>...
//   misckit_gui_host hashlist <file name> <write 0|1> <path>...
//   misckit_gui_host dpi      the primary screen's DPI as the shells get it, and as Qt has it
#include <QGuiApplication>
#include <QScreen>

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MiscKit.h"
#include "platform/win32.h"

namespace {

void Print(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  std::printf("%s\n", Json::writeString(builder, value).c_str());
  std::fflush(stdout);
}

std::wstring Wide(const char* text) { return win32::Utf8ToWide(text); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "dpi") {
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    Json::Value answer(Json::objectValue);
    answer["dpi"] = QZDPI::GetMainMonitorDPI();
    answer["screen"] = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    Print(answer);
    return 0;
  }
  if (argc < 4) return 2;
  std::string command = argv[1];
  Json::Value answer(Json::objectValue);
  if (command == "palette") {
    ModulePath::SetAppConfigType(std::atoi(argv[3]));
    auto* palette =
        new CQZPalette(std::string(argv[2]) == "trade" ? CQZPalette::PALETTE_TRADE : CQZPalette::PALETTE_QUOTE);
    palette->AddRef();
    answer["colors"] = Json::Value(Json::objectValue);
    for (int i = 4; i < argc; ++i)
      answer["colors"][argv[i]] =
          static_cast<Json::Int64>(palette->GetColor(Wide(argv[i]).c_str(), CLightCanvas::NO_COLOR));
    palette->Release();
  } else if (command == "hashlist") {
    std::vector<std::wstring> paths;
    for (int i = 4; i < argc; ++i) paths.push_back(Wide(argv[i]));
    std::vector<std::wstring> list{L"left over"};
    answer["ok"] = CFrameCenter::MakeFileHashList(paths, std::atoi(argv[3]), Wide(argv[2]).c_str(), list) != FALSE;
    answer["list"] = Json::Value(Json::arrayValue);
    for (const std::wstring& line : list) answer["list"].append(win32::WideToUtf8(line));
  } else {
    return 2;
  }
  Print(answer);
  return 0;
}
