// GetModuleHandleExW: a loaded module by name, never a file loaded for the asking; a pinned
// module stays loaded whatever FreeLibrary calls follow.
#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

const std::wstring kLibrary = win32::Utf8ToWide(SUITE_TEST_BIN_DIR "/platform-test-library.dll");

bool Loaded() { return GetModuleHandleW(kLibrary.c_str()) != nullptr; }

TEST(Module, GetModuleHandleExFindsOnlyLoadedModulesAndAPinnedOneOutlivesFreeLibrary) {
  HMODULE found = nullptr;
  EXPECT_FALSE(GetModuleHandleExW(0, kLibrary.c_str(), &found));  // not loaded: never loads it
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(Loaded());

  // A reference of its own unless UNCHANGED_REFCOUNT: two FreeLibrary calls unload it.
  HMODULE module = LoadLibraryW(kLibrary.c_str());
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(GetModuleHandleExW(0, kLibrary.c_str(), &found));
  EXPECT_EQ(found, module);
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, kLibrary.c_str(), &found));
  EXPECT_EQ(found, module);
  FreeLibrary(module);
  EXPECT_TRUE(Loaded());
  FreeLibrary(module);
  EXPECT_FALSE(Loaded());

  // Pinned: it stays for the life of the process.
  module = LoadLibraryW(kLibrary.c_str());
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, kLibrary.c_str(), &found));
  EXPECT_EQ(found, module);
  FreeLibrary(module);
  FreeLibrary(module);
  EXPECT_TRUE(Loaded());
  using ValueFn = int (*)();
  auto value =
      reinterpret_cast<ValueFn>(reinterpret_cast<void (*)()>(GetProcAddress(module, "PlatformTestLibraryValue")));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value(), 42);

  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  kLibrary.c_str(), &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(found, nullptr);
}

}  // namespace
