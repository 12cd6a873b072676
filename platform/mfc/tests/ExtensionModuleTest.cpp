// An MFC extension library records itself at its attach and is taken off the process's
// chain of libraries at its detach, as MFC does.
#include <gtest/gtest.h>

#include "platform/mfc.h"

namespace {

class CCountedLibrary : public CDynLinkLibrary {
 public:
  CCountedLibrary(AFX_EXTENSION_MODULE& state, int& deleted) : CDynLinkLibrary(state), m_deleted(deleted) {}
  ~CCountedLibrary() override { ++m_deleted; }

 private:
  int& m_deleted;
};

TEST(ExtensionModule, InitialisingWithoutAModuleFailsAndTermDeletesOnlyThatModulesLibraries) {
  AFX_EXTENSION_MODULE none;
  EXPECT_FALSE(AfxInitExtensionModule(none, nullptr));
  EXPECT_FALSE(none.bInitialized);
  AfxTermExtensionModule(none);  // a record never initialised: nothing happens

  AFX_EXTENSION_MODULE program, other;
  ASSERT_TRUE(AfxInitExtensionModule(program, GetModuleHandleW(nullptr)));
  EXPECT_TRUE(program.bInitialized);
  EXPECT_EQ(program.hModule, GetModuleHandleW(nullptr));
  HMODULE libc = LoadLibraryW(L"/lib/x86_64-linux-gnu/libc.so.6");
  ASSERT_TRUE(AfxInitExtensionModule(other, libc));

  int deletedProgram = 0, deletedOther = 0;
  new CCountedLibrary(program, deletedProgram);
  new CCountedLibrary(program, deletedProgram);
  auto* otherLibrary = new CCountedLibrary(other, deletedOther);
  EXPECT_EQ(otherLibrary->m_hModule, libc);

  AfxTermExtensionModule(program);
  EXPECT_EQ(deletedProgram, 2);
  EXPECT_EQ(deletedOther, 0);
  EXPECT_FALSE(program.bInitialized);
  AfxTermExtensionModule(program);  // twice: nothing more
  EXPECT_EQ(deletedProgram, 2);

  AfxTermExtensionModule(other);
  EXPECT_EQ(deletedOther, 1);
  FreeLibrary(libc);
}

}  // namespace
