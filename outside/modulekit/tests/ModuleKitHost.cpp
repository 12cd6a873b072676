// A program that drives ModuleKit as a shell does, without linking EnvKit itself: it loads
// modules by name and asks them for class ids. Run by the tests from program folders of
// their own. Each argument is one step; each step prints one JSON line:
//   add:<file name>   AddMoudle
//   get:<class id>    GetClassObject; the object is kept for the next steps
//   qt:<0|1>          m_bQtModuleAllowed
//   initroot          InitEnvRoot on the object when it is EnvKit's root
//   end               releases the object and the loader
#include <QApplication>

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <string>

#include "ClassIds.h"
#include "EnvKit.h"
#include "ModuleKit.h"
#include "platform/win32.h"

namespace {

void Print(const Json::Value& line) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  std::printf("%s\n", Json::writeString(builder, line).c_str());
  std::fflush(stdout);
}

Json::Value Step(const char* name) {
  Json::Value line(Json::objectValue);
  line["step"] = name;
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // the environment's windows need one, as in a shell
  auto* manager = new CModuleLoaderManager();
  manager->AddRef();
  IUnknown* object = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string step = argv[i];
    std::string value = step.find(':') == std::string::npos ? "" : step.substr(step.find(':') + 1);
    std::wstring wide = win32::Utf8ToWide(value);
    if (step.rfind("add:", 0) == 0) {
      Json::Value line = Step("add");
      line["name"] = value;
      line["result"] = manager->AddMoudle(wide.c_str());
      Print(line);
    } else if (step.rfind("get:", 0) == 0) {
      if (object) object->Release();
      object = nullptr;
      int result = manager->GetClassObject(wide.c_str(), reinterpret_cast<void**>(&object));
      auto* named = dynamic_cast<CUnknown*>(object);
      std::string name = named && named->GetName() ? win32::WideToUtf8(named->GetName()) : "";
      Json::Value line = Step("get");
      line["result"] = result;
      line["object"] = object != nullptr;
      line["root"] = dynamic_cast<CEnvRoot*>(object) != nullptr;
      line["name"] = name;
      Print(line);
    } else if (step.rfind("qt:", 0) == 0) {
      manager->m_bQtModuleAllowed = value == "1" ? 1 : 0;
    } else if (step == "initroot") {
      auto* root = dynamic_cast<CEnvRoot*>(object);
      Json::Value line = Step("initroot");
      line["result"] = root ? root->InitEnvRoot() : -1;
      Print(line);
    } else if (step == "end") {
      if (object) object->Release();
      object = nullptr;
      if (manager) manager->Release();
      manager = nullptr;
      Print(Step("end"));
    } else {
      return 2;
    }
  }
  if (object) object->Release();
  if (manager) manager->Release();
  return 0;
}
